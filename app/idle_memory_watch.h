#pragma once
// Every few seconds, from a thread of its own, lets go of resident code pages (see
// platform/core/idle_memory.h): what start-up loaded, and what the driver's shader compiler ran
// for something drawn for the first time, do not stay resident for the rest of the run.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/core/idle_memory.h"
#include "platform/core/jthread.h"

namespace fw {

class IdleMemoryWatch {
 public:
  explicit IdleMemoryWatch(std::chrono::milliseconds period = std::chrono::seconds(4));
  // Stops the watch at once, whatever is left of its wait.
  ~IdleMemoryWatch();
  IdleMemoryWatch(const IdleMemoryWatch&) = delete;
  IdleMemoryWatch& operator=(const IdleMemoryWatch&) = delete;

 private:
  void run();

  const std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  jthread thread_;  // last: it starts once everything it uses is there, and is joined first
};

}  // namespace fw
