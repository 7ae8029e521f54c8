#pragma once
// Whether this build may start threads. A web page served by a plain static file server has no
// shared memory, so its build has none: work meant for a worker runs in turn on the main thread.
#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace fw {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHaveThreads = false;
#else
inline constexpr bool kHaveThreads = true;
#endif

// Calls work(i) for every i below `count`, on up to `maxThreads` threads counting the caller's
// (in turn on the caller's where there are none). The calls must not depend on one another.
template <class Work>
void parallelFor(size_t count, size_t maxThreads, const Work& work) {
  size_t threads = 1;
  if constexpr (kHaveThreads)
    threads = std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(), maxThreads), 1,
                                 std::max<size_t>(count, 1));
  const auto every = [&](size_t first) {
    for (size_t i = first; i < count; i += threads) work(i);
  };
  std::vector<std::thread> pool;
  if constexpr (kHaveThreads)
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(every, t);
  every(0);
  for (std::thread& t : pool) t.join();
}

}  // namespace fw
