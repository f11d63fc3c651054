// The coroutine header through one door: the browser toolchain's library still names it
// <experimental/coroutine>, so only this file needs to know.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace platform::coro
{
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
} // namespace platform::coro
#else
#include <experimental/coroutine>
namespace platform::coro
{
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace platform::coro
#endif
