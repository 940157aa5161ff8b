#pragma once
// One place for the coroutine header: the web toolchain's clang only has the experimental form.
#if __has_include(<coroutine>) && !defined(ZEST_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace zest::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace zest::coro
#else
#include <experimental/coroutine>
namespace zest::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace zest::coro
#endif
