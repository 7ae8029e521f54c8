/*
 * A worker thread wakes each period to release code pages, until the destructor sets stopping_
 * under the mutex and notifies it, which ends the wait early.
 */
#include "app/idle_memory_watch.h"

namespace fw {

IdleMemoryWatch::IdleMemoryWatch(std::chrono::milliseconds period) : period_(period), thread_([this] { run(); }) {}

IdleMemoryWatch::~IdleMemoryWatch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
}

void IdleMemoryWatch::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, period_, [this] { return stopping_; })) {
    lock.unlock();
    releaseCodePages();
    lock.lock();
  }
}

}  // namespace fw
