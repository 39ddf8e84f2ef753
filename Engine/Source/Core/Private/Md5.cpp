/*
 * Computes an MD5 digest over data that may arrive in pieces. Update collects bytes in Buffer
 * until a 64-byte block is full, and Transform mixes each block into State. TotalBytes serves both
 * as the message length and, modulo 64, as the number of pending bytes in Buffer. Finalize adds
 * the padding and reads the digest out of State.
 */
#include "Hash/Md5.h"

#include <cstring>

namespace
{
// Per-step additive constants: floor(abs(sin(i + 1)) * 2^32).
constexpr uint32 StepConstants[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Left rotations, four per round.
constexpr int32 Rotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Bits must be 1 to 31, since a shift by 32 is undefined; the table holds 4 to 23.
constexpr uint32 RotateLeft(uint32 Value, int32 Bits) { return (Value << Bits) | (Value >> (32 - Bits)); }
}

FMd5::FMd5() : State{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u} {}

void FMd5::Transform(const uint8* Block)
{
    uint32 Words[16];
    for (int32 I = 0; I < 16; ++I)
    {
        // Words are built low byte first by shifting, so the result does not depend on the host's
        // byte order. Bytes 01 02 00 00 give 0x201.
        Words[I] = uint32(Block[4 * I]) | (uint32(Block[4 * I + 1]) << 8) | (uint32(Block[4 * I + 2]) << 16) |
                   (uint32(Block[4 * I + 3]) << 24);
    }
    uint32 A = State[0], B = State[1], C = State[2], D = State[3];
    for (int32 Step = 0; Step < 64; ++Step)
    {
        const int32 Round = Step / 16;
        uint32 Mixed = 0;
        int32 WordIndex = 0;
        switch (Round)
        {
        case 0: Mixed = (B & C) | (~B & D); WordIndex = Step; break;
        // From the second round on, the words are read in a different order: step 17 uses word (5
        // * 17 + 1) % 16 = 6.
        case 1: Mixed = (D & B) | (~D & C); WordIndex = (5 * Step + 1) % 16; break;
        case 2: Mixed = B ^ C ^ D; WordIndex = (3 * Step + 5) % 16; break;
        default: Mixed = C ^ (B | ~D); WordIndex = (7 * Step) % 16; break;
        }
        const uint32 Next = B + RotateLeft(A + Mixed + StepConstants[Step] + Words[WordIndex], Rotations[Round][Step % 4]);
        A = D;
        D = C;
        C = B;
        B = Next;
    }
    // The result is added to the old state, not stored over it, which chains each block to those
    // before.
    State[0] += A;
    State[1] += B;
    State[2] += C;
    State[3] += D;
}

void FMd5::Update(const void* Data, size_t Length)
{
    const uint8* Input = static_cast<const uint8*>(Data);
    // Must be read before TotalBytes grows, or it would no longer match what Buffer holds.
    size_t Buffered = static_cast<size_t>(TotalBytes % 64);
    TotalBytes += Length;
    if (Buffered > 0)
    {
        // Tops up a partial block first. With 60 bytes pending and 10 arriving, 4 complete the
        // block and the other 6 start the next one.
        const size_t Take = Length < 64 - Buffered ? Length : 64 - Buffered;
        std::memcpy(Buffer.data() + Buffered, Input, Take);
        Input += Take;
        Length -= Take;
        Buffered += Take;
        if (Buffered < 64) return;
        Transform(Buffer.data());
    }
    for (; Length >= 64; Input += 64, Length -= 64) Transform(Input);
    if (Length > 0) std::memcpy(Buffer.data(), Input, Length);
}

FMd5::FDigest FMd5::Finalize() const
{
    // Padding goes into a copy, so the caller can keep adding data and finalize again later.
    FMd5 Copy = *this;
    const uint64 BitLength = TotalBytes * 8;
    const uint8 Marker = 0x80;
    // Pads with 0x80 and zeros until 8 bytes remain in a block. A 3-byte message gets 52 zeros; a
    // 60-byte one runs on into a second block.
    Copy.Update(&Marker, 1);
    const uint8 Zero = 0;
    while (Copy.TotalBytes % 64 != 56) Copy.Update(&Zero, 1);
    uint8 LengthBytes[8];
    for (int32 I = 0; I < 8; ++I) LengthBytes[I] = static_cast<uint8>(BitLength >> (8 * I));
    // These 8 bytes complete the block, so the last Transform has run before State is read.
    Copy.Update(LengthBytes, 8);
    FDigest Digest{};
    for (int32 I = 0; I < 4; ++I)
        for (int32 Byte = 0; Byte < 4; ++Byte) Digest[4 * I + Byte] = static_cast<uint8>(Copy.State[I] >> (8 * Byte));
    return Digest;
}

FMd5::FDigest FMd5::HashBytes(const void* Data, size_t Length)
{
    FMd5 Hasher;
    if (Length > 0) Hasher.Update(Data, Length);
    return Hasher.Finalize();
}
