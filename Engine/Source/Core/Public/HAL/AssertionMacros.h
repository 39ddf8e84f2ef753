#pragma once

#include <cstdio>
#include <cstdlib>

namespace TW::Private
{
[[noreturn]] void AssertFailed(const char* Expr, const char* File, int Line, const char* Message);
void EnsureFailed(const char* Expr, const char* File, int Line);
}

// check: a broken invariant of the program; stops it with the expression and place.
#define check(expr) \
    do { if (!(expr)) ::TW::Private::AssertFailed(#expr, __FILE__, __LINE__, ""); } while (0)
#define checkf(expr, msg, ...) \
    do { if (!(expr)) ::TW::Private::AssertFailed(#expr, __FILE__, __LINE__, msg); } while (0)
#define checkNoEntry() ::TW::Private::AssertFailed("unreachable", __FILE__, __LINE__, "")
// ensure: reports a failed expectation once per place and carries on; yields the expression's value.
#define ensure(expr) \
    ([&]() -> bool { const bool _ok = static_cast<bool>(expr); \
        if (!_ok) { static bool _once = false; if (!_once) { _once = true; ::TW::Private::EnsureFailed(#expr, __FILE__, __LINE__); } } \
        return _ok; }())
#define ensureMsgf(expr, msg, ...) ensure(expr)
#define verify(expr) check(expr)

// Container checks (array bounds, iteration while the array changes) cost a test on every element
// access, so they are on in debug and sanitizer builds and off in optimised builds (NDEBUG), as the
// engine's shipping builds do. A build may force them either way with -DTW_CHECK_SLOW=0/1.
#ifndef TW_CHECK_SLOW
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TW_CHECK_SLOW 1
#else
#define TW_CHECK_SLOW 0
#endif
#endif
#if TW_CHECK_SLOW
#define checkSlow(expr) check(expr)
#define checkfSlow(expr, msg, ...) checkf(expr, msg)
#else
#define checkSlow(expr) do { } while (0)
#define checkfSlow(expr, msg, ...) do { } while (0)
#endif
