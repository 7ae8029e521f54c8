#pragma once
// The C++20 coroutine support types, from <coroutine> or, with a standard library that has only
// the older <experimental/coroutine> (the web build's), from there: fw::coro names both alike.
#if __has_include(<coroutine>)
#include <coroutine>
namespace fw::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace fw::coro
#else
#include <experimental/coroutine>
namespace fw::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace fw::coro
#endif
