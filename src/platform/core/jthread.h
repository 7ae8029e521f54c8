#pragma once
// std::jthread and std::stop_token, or, for a standard library without them (the web build's),
// a small stand-in with the part the app uses: a thread that is asked to stop and joined when
// it is destroyed, and a token its function polls. fw::jthread and fw::stop_token name either.
#include <thread>
#include <version>

#if defined(__cpp_lib_jthread)
#include <stop_token>
namespace fw {
using std::jthread;
using std::stop_token;
}  // namespace fw
#else
#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>

namespace fw {

class stop_token {
 public:
  stop_token() = default;
  explicit stop_token(std::shared_ptr<std::atomic<bool>> flag) : flag_(std::move(flag)) {}
  bool stop_requested() const noexcept { return flag_ && flag_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

class jthread {
 public:
  jthread() = default;
  template <class F>
  explicit jthread(F&& f) : stop_(std::make_shared<std::atomic<bool>>(false)) {
    if constexpr (std::is_invocable_v<F, stop_token>)
      thread_ = std::thread(std::forward<F>(f), stop_token(stop_));
    else
      thread_ = std::thread(std::forward<F>(f));
  }
  jthread(jthread&&) = default;
  jthread& operator=(jthread&& other) noexcept {
    stopAndJoin();
    thread_ = std::move(other.thread_);
    stop_ = std::move(other.stop_);
    return *this;
  }
  ~jthread() { stopAndJoin(); }

  bool joinable() const noexcept { return thread_.joinable(); }
  void join() { thread_.join(); }
  bool request_stop() noexcept {
    if (!stop_) return false;
    return !stop_->exchange(true);
  }

 private:
  void stopAndJoin() {
    if (!thread_.joinable()) return;
    request_stop();
    thread_.join();
  }
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> stop_;
};

}  // namespace fw
#endif
