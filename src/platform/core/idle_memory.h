#pragma once
// Program code that loading and shader compiling ran and the frames do not run, given back to
// the system. On a software renderer most of it is the shader compiler's, tens of megabytes,
// which the driver runs again, in bursts, whenever something is drawn for the first time. Only
// code pages that are still exactly the file's are let go; they stay in the system's file cache
// and come back on their next use for the price of a minor page fault, so the code the frames
// do run (a few megabytes) is back within a frame. Reading the process's memory map takes
// milliseconds, so this does not belong on a frame's path. Linux only.
#include <cstddef>

namespace fw {

struct IdleCodeReleased {
  size_t bytes = 0;  // resident code let go
  int mappings = 0;  // mappings it was in
};

// Lets go of the resident pages of every code mapping read from a file and never written to.
IdleCodeReleased releaseCodePages();

}  // namespace fw
