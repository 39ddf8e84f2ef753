#pragma once

#include "CoreTypes.h"

#include <array>
#include <cstddef>

// The BLAKE3 hash (unkeyed), written from the algorithm's reference description: input is split
// into 1024-byte chunks compressed block by block, chunk chaining values are merged pairwise into
// a binary tree, and the root can be read out to any length. Feed bytes with Update, then read the
// digest with Finalize (which leaves the hasher as it was, so more input may follow).
class FBlake3
{
public:
    static constexpr int32 OutLen = 32;
    using FDigest = std::array<uint8, OutLen>;

    FBlake3();

    void Update(const void* Data, size_t Length);
    // Writes OutLength bytes of output (the first 32 are the digest).
    void Finalize(uint8* Out, size_t OutLength) const;
    FDigest Finalize() const;

    // The 32-byte digest of one block of bytes.
    static FDigest HashBytes(const void* Data, size_t Length);

private:
    static constexpr int32 BlockLen = 64;
    static constexpr int32 ChunkLen = 1024;
    // Enough for 2^54 chunks, far beyond any input this is used for.
    static constexpr int32 MaxStackDepth = 54;

    struct FOutput
    {
        std::array<uint32, 8> InputChainingValue{};
        std::array<uint32, 16> BlockWords{};
        uint64 Counter = 0;
        uint32 BlockLength = 0;
        uint32 Flags = 0;

        std::array<uint32, 8> ChainingValue() const;
        void RootBytes(uint8* Out, size_t OutLength) const;
    };

    struct FChunkState
    {
        std::array<uint32, 8> ChainingValue{};
        uint64 ChunkCounter = 0;
        std::array<uint8, BlockLen> Block{};
        uint32 BlockLength = 0;
        uint32 BlocksCompressed = 0;

        size_t Length() const { return size_t(BlockLen) * BlocksCompressed + BlockLength; }
        uint32 StartFlag() const;
        void Update(const uint8* Input, size_t Length);
        FOutput Output() const;
    };

    static FOutput ParentOutput(const std::array<uint32, 8>& Left, const std::array<uint32, 8>& Right);
    void PushChunkChainingValue(std::array<uint32, 8> ChainingValue, uint64 TotalChunks);

    FChunkState Chunk;
    std::array<std::array<uint32, 8>, MaxStackDepth> ChainingValueStack{};
    int32 StackLength = 0;
};
