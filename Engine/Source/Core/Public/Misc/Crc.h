#pragma once

#include "CoreTypes.h"

#include <type_traits>

// Checksums and the engine's older string hash.
struct FCrc
{
    // The standard CRC-32 (reflected polynomial 0xEDB88320, as zlib's): the running value is
    // inverted on entry and on exit, so CRCs of consecutive blocks chain.
    static uint32 MemCrc32(const void* Data, int32 Length, uint32 CRC = 0);

    // The engine's older CRC-32, most significant bit first (polynomial 0x04C11DB7, not reflected),
    // the running value inverted on entry and on exit: from 0 it is CRC-32/BZIP2.
    static uint32 MemCrc_DEPRECATED(const void* Data, int32 Length, uint32 CRC = 0);

    // CRC-32 of a string's characters, each taken as a 32-bit little-endian unit (four bytes), without
    // the terminator. UTF-8 text is read as UTF-16 units, the engine's characters.
    static uint32 StrCrc32(const char* Data, uint32 CRC = 0);
    static uint32 StrCrc32(const char16_t* Data, uint32 CRC = 0);
    static uint32 StrCrc32(const char32_t* Data, uint32 CRC = 0);

    // CRC-32 of a value's bytes.
    template <typename T>
    static uint32 TypeCrc32(const T& Data, uint32 CRC = 0)
    {
        static_assert(std::is_trivially_copyable_v<T>, "TypeCrc32 reads the value's bytes");
        return MemCrc32(&Data, static_cast<int32>(sizeof(T)), CRC);
    }

    // The engine's case-insensitive string hash (also FString's type hash): from 0, each UTF-16 unit
    // with a-z upper-cased is fed low byte first through the most-significant-bit-first table of the
    // polynomial 0x04C11DB7, with no final inversion.
    static uint32 Strihash_DEPRECATED(const char* Data);
    static uint32 Strihash_DEPRECATED(int32 Length, const char* Data);
    static uint32 Strihash_DEPRECATED(const char16_t* Data);
};
