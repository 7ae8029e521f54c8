#pragma once
// How the native program's heap is kept (glibc only; elsewhere it does nothing).

namespace fw {

// Two heaps shared by all threads, which keep up to 64 MB that was freed instead of handing it
// back to the system. Called first in main, before any thread starts.
void setUpProcessHeap();

}  // namespace fw
