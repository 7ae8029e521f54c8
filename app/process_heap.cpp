#include "app/process_heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fw {

void setUpProcessHeap() {
#if defined(__GLIBC__)
  // The software renderer's many threads would otherwise each get a heap of their own, holding
  // megabytes it has freed, for no frame or start-up time that shows.
  mallopt(M_ARENA_MAX, 2);
  // The software renderer frees what it binned for a frame's draws (tens of MB at a show's
  // peak) and takes it again for the next: handed back at each frame's end, every page of it
  // was faulted in and cleared again on the drawing thread.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace fw
