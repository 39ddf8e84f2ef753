#pragma once

#include "CoreTypes.h"

#include <array>
#include <cstddef>

// The MD5 message digest, written from its published description (RFC 1321): the input is padded
// to a multiple of 64 bytes with its bit length at the end and each block runs through four rounds
// of sixteen steps. For content identity only (catalog fingerprints), never for security.
class FMd5
{
public:
    static constexpr int32 DigestLen = 16;
    using FDigest = std::array<uint8, DigestLen>;

    FMd5();

    void Update(const void* Data, size_t Length);
    // The digest of everything fed so far; the hasher is left as it was, so more input may follow.
    FDigest Finalize() const;

    static FDigest HashBytes(const void* Data, size_t Length);

private:
    void Transform(const uint8* Block);

    std::array<uint32, 4> State{};
    std::array<uint8, 64> Buffer{};
    uint64 TotalBytes = 0;
};
