#pragma once

#include <new>
#include <utility>

// Holds a process-wide object that is built on first use and never destroyed, so that it can be
// used from any static initializer and from any static destructor. The log's and the console's
// registries live in these.
template <typename T>
struct TLogNeverDestroyed
{
    TLogNeverDestroyed() { new (&Value) T(); }
    ~TLogNeverDestroyed() {}
    TLogNeverDestroyed(const TLogNeverDestroyed&) = delete;
    TLogNeverDestroyed& operator=(const TLogNeverDestroyed&) = delete;

    union
    {
        T Value;
    };
};
