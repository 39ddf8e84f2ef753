/*
 * Defines the fixed-width integer, pointer-sized and character aliases, and the small macros and
 * tag types, that other code builds on.
 */
#pragma once

#include <cstddef>
#include <cstdint>

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using SIZE_T = std::size_t;
using SSIZE_T = std::ptrdiff_t;
using UPTRINT = std::uintptr_t;
using PTRINT = std::intptr_t;

// Text is UTF-8 throughout; TCHAR is a byte of it.
using TCHAR = char;
using ANSICHAR = char;
using UTF8CHAR = char;
using UTF16CHAR = char16_t;
using UTF32CHAR = char32_t;

#define TEXT(x) x
// Plain inline permits a definition in several translation units; the compiler may still emit a
// call.
#define FORCEINLINE inline
#define FORCENOINLINE __attribute__((noinline))

// Signed, so compare it with signed indices: converted to uint32 it becomes 4294967295.
inline constexpr int32 INDEX_NONE = -1;

enum EForceInit { ForceInit, ForceInitToZero };
enum ENoInit { NoInit };
