#pragma once
// The fixed scene of the render tests and a headless context made the way they all need it.
#include <memory>
#include <string>

#include "platform/render/draw_list.h"
#include "platform/render/graphics_context.h"

namespace fw::test {

// Sky, ground with a scorch decal, three lit bodies (per-pixel and per-vertex lights), additive
// dots, stretched sparks, alpha smoke and a UI panel with text.
DrawList referenceScene(int width, int height);

// A headless, software-rendered context; null and *error set when EGL surfaceless fails.
std::unique_ptr<GraphicsContext> makeHeadlessContext(int width, int height, std::string* error);

}  // namespace fw::test
