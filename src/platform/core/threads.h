#pragma once
// Whether this build may start threads. A web page served by a plain static file server has no
// shared memory, so its build has none: work meant for a worker runs in turn on the main thread.
namespace fw {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHaveThreads = false;
#else
inline constexpr bool kHaveThreads = true;
#endif

}  // namespace fw
