#pragma once
// Timed sequences: C++20 coroutines that wait a number of seconds or one frame between steps.
//
//   Sequence Shell() { co_await seconds(ShellWait); play(); co_await nextFrame(); ... }
//
// A sequence runs at once up to its first wait when started; the scheduler resumes it in the
// frame its wait has passed, and destroys it unrun if its owner is destroyed.
#include "platform/scene/coroutine.h"
#include <utility>

namespace fw {

struct SequenceWait {
  enum class Kind { None, Seconds, Frame };
  Kind kind = Kind::None;
  double seconds = 0.0;
};

class Sequence {
 public:
  struct promise_type {
    SequenceWait wait;
    Sequence get_return_object() { return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_never initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { throw; }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Sequence() { reset(); }

  bool done() const { return !h_ || h_.done(); }
  SequenceWait& pendingWait() { return h_.promise().wait; }
  void resume() {
    h_.promise().wait = {};
    h_.resume();
  }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

struct WaitSeconds {
  double s;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept { h.promise().wait = {SequenceWait::Kind::Seconds, s}; }
  void await_resume() const noexcept {}
};

struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept { h.promise().wait = {SequenceWait::Kind::Frame, 0.0}; }
  void await_resume() const noexcept {}
};

inline WaitSeconds seconds(double s) { return {s}; }
inline WaitFrame nextFrame() { return {}; }

}  // namespace fw
