/*
 * Computes the unkeyed BLAKE3 hash incrementally. Update fills the current chunk and, once more
 * input follows a full one, pushes its chaining value onto a stack of finished subtrees. Finalize
 * joins the open chunk with that stack and expands the root node into output bytes. It is const
 * and changes no state, so more input may be added afterwards.
 */
#include "Hash/Blake3.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr std::array<uint32, 8> IV = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au, 0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u};
constexpr std::array<uint8, 16> MessagePermutation = {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8};

// These bits are mixed into the compression so that chunk, parent and root nodes with the same
// content give different results.
constexpr uint32 ChunkStart = 1u << 0;
constexpr uint32 ChunkEnd = 1u << 1;
constexpr uint32 Parent = 1u << 2;
constexpr uint32 Root = 1u << 3;

// Bits must be 1 to 31, because a shift by 32 is undefined.
constexpr uint32 RotateRight(uint32 Value, int Bits) { return (Value >> Bits) | (Value << (32 - Bits)); }

void G(std::array<uint32, 16>& S, int A, int B, int C, int D, uint32 X, uint32 Y)
{
    S[A] = S[A] + S[B] + X;
    S[D] = RotateRight(S[D] ^ S[A], 16);
    S[C] = S[C] + S[D];
    S[B] = RotateRight(S[B] ^ S[C], 12);
    S[A] = S[A] + S[B] + Y;
    S[D] = RotateRight(S[D] ^ S[A], 8);
    S[C] = S[C] + S[D];
    S[B] = RotateRight(S[B] ^ S[C], 7);
}

// Mixes the four columns of the 4x4 state, then its four diagonals; each message word is used
// once.
void Round(std::array<uint32, 16>& S, const std::array<uint32, 16>& M)
{
    G(S, 0, 4, 8, 12, M[0], M[1]);
    G(S, 1, 5, 9, 13, M[2], M[3]);
    G(S, 2, 6, 10, 14, M[4], M[5]);
    G(S, 3, 7, 11, 15, M[6], M[7]);
    G(S, 0, 5, 10, 15, M[8], M[9]);
    G(S, 1, 6, 11, 12, M[10], M[11]);
    G(S, 2, 7, 8, 13, M[12], M[13]);
    G(S, 3, 4, 9, 14, M[14], M[15]);
}

std::array<uint32, 16> Compress(const std::array<uint32, 8>& ChainingValue, const std::array<uint32, 16>& BlockWords, uint64 Counter,
                                uint32 BlockLength, uint32 Flags)
{
    std::array<uint32, 16> S = {ChainingValue[0], ChainingValue[1], ChainingValue[2], ChainingValue[3], ChainingValue[4], ChainingValue[5],
                                ChainingValue[6], ChainingValue[7], IV[0],          IV[1],          IV[2],          IV[3],
                                static_cast<uint32>(Counter), static_cast<uint32>(Counter >> 32), BlockLength, Flags};
    std::array<uint32, 16> M = BlockWords;
    for (int R = 0; R < 7; ++R)
    {
        Round(S, M);
        if (R == 6) break;
        std::array<uint32, 16> Permuted;
        for (int I = 0; I < 16; ++I) Permuted[I] = M[MessagePermutation[I]];
        M = Permuted;
    }
    // The first eight words form the chaining value. The last eight matter only for root output,
    // which uses all sixteen.
    for (int I = 0; I < 8; ++I)
    {
        S[I] ^= S[I + 8];
        S[I + 8] ^= ChainingValue[I];
    }
    return S;
}

std::array<uint32, 16> WordsFromBytes(const uint8* Bytes)
{
    std::array<uint32, 16> Words;
    for (int I = 0; I < 16; ++I)
    {
        const uint8* P = Bytes + 4 * I;
        // Assembling the word by shifts gives little-endian order on any host.
        Words[I] = uint32(P[0]) | (uint32(P[1]) << 8) | (uint32(P[2]) << 16) | (uint32(P[3]) << 24);
    }
    return Words;
}

std::array<uint32, 8> First8(const std::array<uint32, 16>& Words)
{
    std::array<uint32, 8> Result;
    std::copy_n(Words.begin(), 8, Result.begin());
    return Result;
}
}

std::array<uint32, 8> FBlake3::FOutput::ChainingValue() const
{
    return First8(Compress(InputChainingValue, BlockWords, Counter, BlockLength, Flags));
}

// Output can be of any length: the root node is compressed again with a rising counter, 64 bytes
// at a time. For 100 bytes, the second pass supplies 36. A shorter output is a prefix of a longer
// one.
void FBlake3::FOutput::RootBytes(uint8* Out, size_t OutLength) const
{
    uint64 OutputBlockCounter = 0;
    while (OutLength > 0)
    {
        const std::array<uint32, 16> Words = Compress(InputChainingValue, BlockWords, OutputBlockCounter, BlockLength, Flags | Root);
        for (const uint32 Word : Words)
        {
            for (int Byte = 0; Byte < 4 && OutLength > 0; ++Byte, --OutLength) *Out++ = static_cast<uint8>(Word >> (8 * Byte));
            if (OutLength == 0) break;
        }
        ++OutputBlockCounter;
    }
}

uint32 FBlake3::FChunkState::StartFlag() const
{
    return BlocksCompressed == 0 ? ChunkStart : 0;
}

void FBlake3::FChunkState::Update(const uint8* Input, size_t Length)
{
    while (Length > 0)
    {
        // A full block is compressed only once more input shows it is not the chunk's last.
        if (BlockLength == BlockLen)
        {
            ChainingValue = First8(Compress(ChainingValue, WordsFromBytes(Block.data()), ChunkCounter, BlockLen, StartFlag()));
            ++BlocksCompressed;
            // The final block may be short and is hashed with zero padding, so old bytes must not
            // remain.
            Block.fill(0);
            BlockLength = 0;
        }
        const size_t Take = std::min(size_t(BlockLen - BlockLength), Length);
        std::memcpy(Block.data() + BlockLength, Input, Take);
        BlockLength += static_cast<uint32>(Take);
        Input += Take;
        Length -= Take;
    }
}

// Describes the last block without compressing it, because only the caller knows whether this node
// is the root and needs the Root flag.
FBlake3::FOutput FBlake3::FChunkState::Output() const
{
    FOutput Out;
    Out.InputChainingValue = ChainingValue;
    Out.BlockWords = WordsFromBytes(Block.data());
    Out.Counter = ChunkCounter;
    Out.BlockLength = BlockLength;
    Out.Flags = StartFlag() | ChunkEnd;
    return Out;
}

FBlake3::FOutput FBlake3::ParentOutput(const std::array<uint32, 8>& Left, const std::array<uint32, 8>& Right)
{
    FOutput Node;
    Node.InputChainingValue = IV;
    std::copy(Left.begin(), Left.end(), Node.BlockWords.begin());
    std::copy(Right.begin(), Right.end(), Node.BlockWords.begin() + 8);
    Node.BlockLength = BlockLen;
    Node.Flags = Parent;
    return Node;
}

FBlake3::FBlake3()
{
    Chunk.ChainingValue = IV;
}

// TotalChunks counts the chunk being added and must not be 0, which would never leave the loop.
// After 3 chunks the stack holds a pair and a single; the fourth (binary 100) merges twice and
// leaves one entry.
void FBlake3::PushChunkChainingValue(std::array<uint32, 8> ChainingValue, uint64 TotalChunks)
{
    // Each completed subtree (a trailing zero bit of the chunk count) merges with its left neighbour.
    while ((TotalChunks & 1) == 0)
    {
        ChainingValue = ParentOutput(ChainingValueStack[--StackLength], ChainingValue).ChainingValue();
        TotalChunks >>= 1;
    }
    ChainingValueStack[StackLength++] = ChainingValue;
}

void FBlake3::Update(const void* Data, size_t Length)
{
    const uint8* Input = static_cast<const uint8*>(Data);
    while (Length > 0)
    {
        // A full chunk stays open until more input arrives, since it may be the last one and then
        // belongs to Finalize.
        if (Chunk.Length() == ChunkLen)
        {
            const uint64 TotalChunks = Chunk.ChunkCounter + 1;
            // The chaining value must be taken before Chunk is replaced.
            PushChunkChainingValue(Chunk.Output().ChainingValue(), TotalChunks);
            Chunk = FChunkState();
            Chunk.ChainingValue = IV;
            Chunk.ChunkCounter = TotalChunks;
        }
        const size_t Take = std::min(ChunkLen - Chunk.Length(), Length);
        Chunk.Update(Input, Take);
        Input += Take;
        Length -= Take;
    }
}

void FBlake3::Finalize(uint8* Out, size_t OutLength) const
{
    FOutput Node = Chunk.Output();
    // Folds from the newest, smallest subtree to the oldest. With seven chunks, the open seventh
    // joins the pair and the result joins the group of four. Only the last node is expanded as
    // root.
    for (int32 Remaining = StackLength; Remaining > 0; --Remaining)
        Node = ParentOutput(ChainingValueStack[Remaining - 1], Node.ChainingValue());
    Node.RootBytes(Out, OutLength);
}

FBlake3::FDigest FBlake3::Finalize() const
{
    FDigest Digest;
    Finalize(Digest.data(), Digest.size());
    return Digest;
}

FBlake3::FDigest FBlake3::HashBytes(const void* Data, size_t Length)
{
    FBlake3 Hasher;
    Hasher.Update(Data, Length);
    return Hasher.Finalize();
}
