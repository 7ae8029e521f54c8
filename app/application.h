#pragma once
#include <memory>
#include <string>

#include "app/options.h"

namespace fw {

// The fireworks app: a window (or an offscreen context), the world with its services and scene
// data, and the frame loop: input, world step, drawing, sound, recording. Returns the exit code.
int runApplication(const Options& options);

}  // namespace fw
