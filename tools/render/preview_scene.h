#pragma once
// A hand-built night scene: a few firework bursts over a battery standing on the ground.
#include "platform/render/draw_list.h"

namespace fw::preview {

DrawList buildScene(int width, int height);

}  // namespace fw::preview
