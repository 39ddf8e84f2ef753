/*
 * Checks FBitWriter and FBitReader against each other, against fixed byte values and against slow
 * reference writers that put out single bits or seven-bit groups. For the round trips, one field
 * list runs through either archive, and a sample is written after some leading bits, read back and
 * compared field by field. The other tests call the archives directly to pin down bit order,
 * sizes, limits, reuse after Reset and the error state. Where a reader follows a writer it gets
 * the exact bit count, not whole bytes, so that AtEnd can show a read of the wrong width. Each
 * test builds its own archives, so their order does not matter.
 */
#include "Serialization/BitReader.h"
#include "Serialization/BitWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Every kind of value the archives carry, written and read by the same function.
struct FSample
{
    bool bFlag = false;
    int8 I8 = 0;
    uint8 U8 = 0;
    int16 I16 = 0;
    uint16 U16 = 0;
    int32 I32 = 0;
    uint32 U32 = 0;
    int64 I64 = 0;
    uint64 U64 = 0;
    float F = 0.0f;
    double D = 0.0;
    uint32 Ranged = 0;
    // The exclusive bound of Ranged. It is not part of the stream, so the loading side has to set
    // it before reading. The default of 1 leaves 0 as the one legal value, which takes no bits.
    uint32 RangeMax = 1;
    uint32 Packed = 0;
    uint64 Packed64 = 0;
    FString Text;
    FName Name;
};

// The order of these calls is the whole layout of the stream: nothing in it names a field or its
// width. A new field needs a line here and one in ExpectSame, or its loss would go unnoticed.
void Serialize(FBitArchive& Ar, FSample& S)
{
    Ar << S.bFlag << S.I8 << S.U8 << S.I16 << S.U16 << S.I32 << S.U32 << S.I64 << S.U64 << S.F << S.D;
    Ar.SerializeInt(S.Ranged, S.RangeMax);
    Ar.SerializeIntPacked(S.Packed);
    Ar.SerializeIntPacked64(S.Packed64);
    Ar << S.Text << S.Name;
}

// Writes the sample after LeadingBits filler bits, reads both back and returns what came out. The
// sample is taken by value because the archive operators need a non-const reference even when
// saving.
FSample RoundTrip(FSample In, int32 LeadingBits)
{
    FBitWriter Writer;
    Writer.WriteBits(0x5A5A, LeadingBits); // shifts everything off byte boundaries
    Serialize(Writer, In);
    EXPECT_FALSE(Writer.IsError());

    FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
    // The mask keeps the bits that were really written: for 3 leading bits it is 7, and 0x5A5A & 7
    // is 2. LeadingBits must stay below 32, or the shift of 1u is undefined.
    EXPECT_EQ(Reader.ReadBits(LeadingBits), 0x5A5Au & ((1u << LeadingBits) - 1u));
    FSample Out;
    // Both sides must agree on the bound beforehand, since it decides how many bits the ranged
    // value takes. With a different one, every later field would be read from the wrong position.
    Out.RangeMax = In.RangeMax;
    Serialize(Reader, Out);
    EXPECT_FALSE(Reader.IsError());
    // AtEnd is also true after an error, so it proves an exact fit only together with the IsError
    // check before it.
    EXPECT_TRUE(Reader.AtEnd());
    return Out;
}

void ExpectSame(const FSample& A, const FSample& B)
{
    EXPECT_EQ(A.bFlag, B.bFlag);
    EXPECT_EQ(A.I8, B.I8);
    EXPECT_EQ(A.U8, B.U8);
    EXPECT_EQ(A.I16, B.I16);
    EXPECT_EQ(A.U16, B.U16);
    EXPECT_EQ(A.I32, B.I32);
    EXPECT_EQ(A.U32, B.U32);
    EXPECT_EQ(A.I64, B.I64);
    EXPECT_EQ(A.U64, B.U64);
    // Floating-point values are compared by their bits: NaN is not equal to itself, and -0.0
    // equals 0.0, so a plain comparison would fail on the first and miss a lost sign on the
    // second.
    EXPECT_EQ(std::bit_cast<uint32>(A.F), std::bit_cast<uint32>(B.F));
    EXPECT_EQ(std::bit_cast<uint64>(A.D), std::bit_cast<uint64>(B.D));
    EXPECT_EQ(A.Ranged, B.Ranged);
    EXPECT_EQ(A.Packed, B.Packed);
    EXPECT_EQ(A.Packed64, B.Packed64);
    EXPECT_TRUE(A.Text.Equals(B.Text, ESearchCase::CaseSensitive)) << *A.Text << " vs " << *B.Text;
    EXPECT_EQ(A.Name, B.Name);
    // Compares the spelling as well, so a name that came back with its letters in another case is
    // caught.
    EXPECT_TRUE(A.Name.ToString().Equals(B.Name.ToString(), ESearchCase::CaseSensitive));
}
}

TEST(BitStream, RoundTripsEveryKindOfValue)
{
    FSample Zero;

    FSample Max;
    Max.bFlag = true;
    Max.I8 = std::numeric_limits<int8>::max();
    Max.U8 = 0xFF;
    Max.I16 = std::numeric_limits<int16>::max();
    Max.U16 = 0xFFFF;
    Max.I32 = std::numeric_limits<int32>::max();
    Max.U32 = 0xFFFFFFFFu;
    Max.I64 = std::numeric_limits<int64>::max();
    Max.U64 = ~0ull;
    Max.F = std::numeric_limits<float>::max();
    Max.D = std::numeric_limits<double>::max();
    Max.RangeMax = 0xFFFFFFFFu;
    // The bound is exclusive, so this is the highest value that the widest range can carry.
    Max.Ranged = 0xFFFFFFFEu;
    Max.Packed = 0xFFFFFFFFu;
    Max.Packed64 = ~0ull;
    // Long enough that its length, 5000, no longer fits one seven-bit group and takes two.
    Max.Text = FString(std::string(5000, 'x'));
    Max.Name = FName(TEXT("Longest_Name_Here_12"));

    FSample Min;
    Min.I8 = std::numeric_limits<int8>::min();
    Min.I16 = std::numeric_limits<int16>::min();
    Min.I32 = std::numeric_limits<int32>::min();
    Min.I64 = std::numeric_limits<int64>::min();
    // The smallest negative denormal, and the negative zero after it, would be lost by any step
    // that rounds or normalises values on the way.
    Min.F = -std::numeric_limits<float>::denorm_min();
    Min.D = -0.0;
    Min.RangeMax = 6;
    Min.Ranged = 5;
    // 128 is the first value to need a second group; bit 63 of the 64-bit value below falls in the
    // tenth and last group, since nine groups cover bits 0 to 62.
    Min.Packed = 128;
    Min.Packed64 = 1ull << 63;
    // The text holds two-byte UTF-8 sequences, so its byte length is greater than its number of
    // characters. The letter t is no hex digit and so ends the escape before it.
    Min.Text = FString(TEXT("Mixed Case \xC3\xA9t\xC3\xA9"));
    Min.Name = FName(TEXT("Seed"));

    FSample Special;
    Special.I32 = -1;
    Special.I64 = -2;
    Special.F = std::numeric_limits<float>::quiet_NaN();
    Special.D = -std::numeric_limits<double>::infinity();
    Special.RangeMax = 2;
    Special.Ranged = 1;
    // 127 is the last value that fits one group, and 16384, or 2^14, is the first to need three.
    Special.Packed = 127;
    Special.Packed64 = 16384;
    // The explicit length of 10 keeps the text whole; built from the literal alone, the
    // std::string would end at the embedded NUL after three characters.
    Special.Text = FString(std::string("nul\0inside", 10));

    const FSample Table[] = {Zero, Max, Min, Special};
    for (const FSample& In : Table)
    {
        for (const int32 LeadingBits : {0, 1, 3, 7})
        {
            SCOPED_TRACE(LeadingBits);
            ExpectSame(In, RoundTrip(In, LeadingBits));
        }
    }
}

TEST(BitStream, BitsAreStoredLeastSignificantFirst)
{
    FBitWriter Writer;
    Writer.WriteBit(true);
    Writer.WriteBit(false);
    Writer.WriteBit(true);
    Writer.WriteBits(0x1F, 5);
    Writer.WriteBits(0x1234, 16);
    ASSERT_EQ(Writer.GetNumBytes(), 3);
    // The three single bits 1, 0, 1 make 5, and five ones shifted up by three make 0xF8, together
    // 0xFD. That fills the byte, so the 16-bit value after it starts on a boundary and its low
    // byte comes first.
    EXPECT_EQ(Writer.GetData()[0], 0xFD);
    EXPECT_EQ(Writer.GetData()[1], 0x34);
    EXPECT_EQ(Writer.GetData()[2], 0x12);

    uint32 Value = 0x11223344u;
    FBitWriter Ints;
    Ints << Value;
    EXPECT_EQ(Ints.GetBuffer(), (TArray<uint8>{0x44, 0x33, 0x22, 0x11}));
}

TEST(BitStream, RangedIntsUseJustEnoughBitsAndNeverReadTheMaximum)
{
    struct FCase
    {
        uint32 Value;
        uint32 Max;
        int64 Bits;
    };
    const FCase Cases[] = {
        {0, 1, 0}, {0, 2, 1}, {1, 2, 1}, {2, 3, 2}, {5, 6, 3}, {7, 8, 3}, {8, 9, 4},
        {255, 256, 8}, {256, 257, 9}, {0, 0x80000000u, 31}, {0xFFFFFFFEu, 0xFFFFFFFFu, 32},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.Value << " of " << Case.Max);
        FBitWriter Writer;
        Writer.WriteInt(Case.Value, Case.Max);
        EXPECT_FALSE(Writer.IsError());
        // An upper bound, because the number of bits can depend on the value and not on the range
        // alone. Below 3, the value 2 takes two bits, but 1 takes one: after its first bit, adding
        // 2 would reach the maximum, so no second bit is needed.
        EXPECT_LE(Writer.GetNumBits(), Case.Bits);
        FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
        EXPECT_EQ(Reader.ReadInt(Case.Max), Case.Value);
        EXPECT_FALSE(Reader.IsError());
    }

    // All bits set: the reader stops short of the maximum rather than yield it.
    const TArray<uint8> Ones{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // For a maximum of 6, bits of 1 and 2 give 3; a further 4 would make 7, so reading stops
    // there. These maximums are not powers of two, so a plain read of the same width could
    // overshoot them.
    for (const uint32 Max : {3u, 5u, 6u, 100u, 1000u})
    {
        FBitReader Reader(Ones);
        EXPECT_LT(Reader.ReadInt(Max), Max);
    }

    FBitWriter Bad;
    // The maximum itself is out of range, and the writer must report it instead of storing some
    // other value.
    Bad.WriteInt(6, 6);
    EXPECT_TRUE(Bad.IsError());
}

TEST(BitStream, PackedIntsTakeOneByteForEverySevenBits)
{
    struct FCase
    {
        uint64 Value;
        int64 Bytes;
    };
    const FCase Cases[] = {
        {0, 1}, {1, 1}, {127, 1}, {128, 2}, {16383, 2}, {16384, 3}, {0xFFFFFFFFull, 5},
        {1ull << 35, 6}, {~0ull, 10},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Value);
        FBitWriter Writer;
        Writer.WriteIntPacked64(Case.Value);
        EXPECT_EQ(Writer.GetNumBits(), Case.Bytes * 8);
        FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
        EXPECT_EQ(Reader.ReadIntPacked64(), Case.Value);
        EXPECT_TRUE(Reader.AtEnd());
        EXPECT_FALSE(Reader.IsError());
        // Values that fit 32 bits have the same packed form whichever width wrote them, so the
        // narrow read must accept the bytes of the wide write.
        if (Case.Value <= 0xFFFFFFFFull)
        {
            FBitReader Narrow(Writer.GetData(), Writer.GetNumBits());
            EXPECT_EQ(Narrow.ReadIntPacked(), static_cast<uint32>(Case.Value));
        }
    }
}

// Packed and ranged ints are written as whole runs of bits when they fit: the same bits as one group
// or one bit at a time, at every offset in a byte, and where a limited writer runs out partway the
// same groups or bits before the error.
TEST(BitStream, IntsWrittenAtOnceMatchTheirPiecesAtEveryOffsetAndLimit)
{
    // The reference for packed ints, one group for each write. 300 goes out as 0xAC, its low seven
    // bits 0x2C with the continuation bit, and then 0x02. The loop stops at the first group that
    // does not fit.
    const auto PackedByGroups = [](FBitWriter& Writer, uint64 Value)
    {
        do
        {
            const uint64 Group = Value & 0x7F;
            Value >>= 7;
            Writer.WriteBits(Group | (Value != 0 ? 0x80 : 0), 8);
        } while (Value != 0 && !Writer.IsError());
    };
    // The reference for ranged ints: a bit is written only while adding it could still stay below
    // Max. For 5 below 6 it writes 1, 0, 1 and stops at mask 8. The mask has 64 bits so that it
    // moves past 2^31 instead of wrapping to zero, which would keep the loop going.
    const auto RangedByBits = [](FBitWriter& Writer, uint32 Value, uint32 Max)
    {
        uint64 NewValue = 0;
        for (uint64 Mask = 1; NewValue + Mask < Max && Mask <= 0x80000000ull; Mask <<= 1)
        {
            Writer.WriteBit((Value & Mask) != 0);
            if (Value & Mask) NewValue += Mask;
        }
    };
    struct FCase
    {
        uint64 Value;
        uint32 Max;  // 0: a packed int
    };
    // The packed values sit on both sides of 2^56: the largest below it fills eight groups, which
    // just fit a 64-bit word, and 2^56 itself needs nine.
    const FCase Cases[] = {
        {0, 0}, {127, 0}, {128, 0}, {0x3FFF, 0}, {0xFFFFFFFFull, 0}, {(1ull << 56) - 1, 0}, {1ull << 56, 0}, {~0ull, 0},
        {0, 1}, {5, 6}, {255, 256}, {1000, 1001}, {0xFFFFFFFEu, 0xFFFFFFFFu},
    };
    for (const FCase& Case : Cases)
    {
        for (int32 Offset = 0; Offset < 8; ++Offset)
        {
            // No limit, then limits that end before, inside and just after the int's bits.
            for (const int64 Room : {int64{-1}, int64{0}, int64{3}, int64{9}, int64{40}, int64{80}})
            {
                SCOPED_TRACE(testing::Message() << Case.Value << " of " << Case.Max << " at " << Offset << " with room " << Room);
                // Zero means no limit to the writer, so it stands for the room of -1. Otherwise
                // the room is counted from the end of the offset bits, which therefore fit. The
                // value 1000 below 1001 takes ten bits, so with room for 9 nine are kept and the
                // tenth sets the error.
                const int64 Limit = Room < 0 ? 0 : Offset + Room;
                FBitWriter Whole(Limit);
                FBitWriter Pieces(Limit);
                for (FBitWriter* Writer : {&Whole, &Pieces}) Writer->WriteBits(0x55, Offset);
                if (Case.Max == 0)
                {
                    Whole.WriteIntPacked64(Case.Value);
                    PackedByGroups(Pieces, Case.Value);
                }
                else
                {
                    Whole.WriteInt(static_cast<uint32>(Case.Value), Case.Max);
                    RangedByBits(Pieces, static_cast<uint32>(Case.Value), Case.Max);
                }
                EXPECT_EQ(Whole.IsError(), Pieces.IsError());
                EXPECT_EQ(Whole.GetNumBits(), Pieces.GetNumBits());
                EXPECT_EQ(Whole.GetBuffer(), Pieces.GetBuffer());
            }
        }
    }
}

// Sends a run through that neither starts nor ends on a byte boundary, then checks that both sides
// pad by the same amount: 3 + 2395 bits are 2398, so two zero bits follow, and the closing byte
// starts at bit 2400.
TEST(BitStream, UnalignedByteRunsAndAlignment)
{
    TArray<uint8> Bytes;
    for (int32 I = 0; I < 300; ++I)
    {
        Bytes.Add(static_cast<uint8>(I * 7 + 3));
    }
    FBitWriter Writer;
    Writer.WriteBits(5, 3);
    Writer.WriteBitsFrom(Bytes.GetData(), Bytes.Num() * 8 - 5); // ends mid-byte as well
    Writer.WriteAlign();
    EXPECT_EQ(Writer.GetNumBits() % 8, 0);
    Writer.WriteBits(0xAB, 8);

    FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
    EXPECT_EQ(Reader.ReadBits(3), 5u);
    TArray<uint8> Back;
    Back.AddZeroed(Bytes.Num());
    Reader.ReadBitsTo(Back.GetData(), Bytes.Num() * 8 - 5);
    Reader.ReadAlign();
    EXPECT_EQ(Reader.ReadBits(8), 0xABu);
    EXPECT_TRUE(Reader.AtEnd());
    // Stops before the last byte, of which only three bits were sent; it is checked on its own
    // below.
    for (int32 I = 0; I + 1 < Bytes.Num(); ++I)
    {
        ASSERT_EQ(Back[I], Bytes[I]) << I;
    }
    // Eight bits less the five left out makes three, hence the mask 0x07. The upper bits of the
    // destination must be zero.
    EXPECT_EQ(Back.Last(), Bytes.Last() & 0x07);
}

// Values and byte runs at every offset within a byte, with stray bits above the width given, laid
// against the same bits written one at a time: whole bytes may be stored at once, but the buffer
// must hold exactly these bits and zeros after them.
TEST(BitStream, WidthsAndRunsAtEveryOffsetMatchBitByBitWriting)
{
    struct FCase
    {
        uint64 Value;
        int32 Bits;
    };
    // Most of these values have bits set above their width, such as 0xFF in 3 bits. A writer that
    // did not mask them would spill ones into the bits that follow.
    const FCase Cases[] = {
        {0x1, 1}, {0xFF, 3}, {0xFFFF'FFFF'FFFF'FF5A, 7}, {0xA5, 8}, {0xFFFF'FFFF'FFFF'1234, 9}, {0xDEAD'BEEF, 31},
        {0x1'2345'6789, 33}, {0xFEDC'BA98'7654'3210, 57}, {0xFEDC'BA98'7654'3210, 63}, {0xFFFF'FFFF'FFFF'FFFF, 64},
    };
    // Seven bytes, exactly the 56 bits of the longest run below; a longer run would read past the
    // array.
    const uint8 Run[] = {0x81, 0x7E, 0xFF, 0x00, 0x3C, 0xC3, 0x55};
    for (int32 Offset = 0; Offset < 8; ++Offset)
    {
        for (const FCase& Case : Cases)
        {
            for (const int64 RunBits : {int64{0}, int64{5}, int64{8}, int64{37}, int64{56}})
            {
                FBitWriter Fast;
                FBitWriter Slow;
                Fast.WriteBits(0x55, Offset);
                Fast.WriteBits(Case.Value, Case.Bits);
                Fast.WriteBitsFrom(Run, RunBits);
                for (int32 Bit = 0; Bit < Offset; ++Bit) Slow.WriteBit(((0x55u >> Bit) & 1u) != 0);
                for (int32 Bit = 0; Bit < Case.Bits; ++Bit) Slow.WriteBit(((Case.Value >> Bit) & 1u) != 0);
                for (int64 Bit = 0; Bit < RunBits; ++Bit) Slow.WriteBit(((Run[Bit / 8] >> (Bit % 8)) & 1u) != 0);
                // Sizes are asserted first so that the byte loop below stays inside both buffers.
                ASSERT_EQ(Fast.GetNumBits(), Slow.GetNumBits());
                ASSERT_EQ(Fast.GetBuffer().Num(), Slow.GetBuffer().Num());
                for (int32 Byte = 0; Byte < Fast.GetBuffer().Num(); ++Byte)
                {
                    ASSERT_EQ(Fast.GetData()[Byte], Slow.GetData()[Byte])
                        << "offset " << Offset << ", width " << Case.Bits << ", run " << RunBits << ", byte " << Byte;
                }
            }
        }
    }
}

// Runs long enough to be copied eight bytes at a time, at every offset within a byte, after bits
// and followed by more: the same bits as written one at a time, and zeros after them.
TEST(BitStream, LongRunsAtEveryOffsetMatchBitByBitWriting)
{
    uint8 Run[40];
    for (int32 I = 0; I < 40; ++I) Run[I] = static_cast<uint8>(I * 37 + 0x91);
    for (int32 Offset = 0; Offset < 8; ++Offset)
    {
        // The lengths lie on and around multiples of 64 and 8 bits, where whole-word copying hands
        // over to a shorter tail. The longest, 320 bits, uses all 40 bytes of Run, so neither can
        // change alone.
        for (const int64 RunBits : {int64{63}, int64{64}, int64{65}, int64{71}, int64{72}, int64{127}, int64{128}, int64{133}, int64{200}, int64{320}})
        {
            for (const int32 After : {0, 3, 8, 13})
            {
                FBitWriter Fast;
                FBitWriter Slow;
                Fast.WriteBits(0xB6, Offset);
                Fast.WriteBitsFrom(Run, RunBits);
                // 0x1FFF holds thirteen ones, as many as the widest After, which is why the slow
                // side can simply write true. Ones landing right behind the run show any stray bit
                // or wrong position there.
                Fast.WriteBits(0x1FFF, After);
                for (int32 Bit = 0; Bit < Offset; ++Bit) Slow.WriteBit(((0xB6u >> Bit) & 1u) != 0);
                for (int64 Bit = 0; Bit < RunBits; ++Bit) Slow.WriteBit(((Run[Bit / 8] >> (Bit % 8)) & 1u) != 0);
                for (int32 Bit = 0; Bit < After; ++Bit) Slow.WriteBit(true);
                ASSERT_EQ(Fast.GetNumBits(), Slow.GetNumBits());
                ASSERT_EQ(Fast.GetBuffer().Num(), Slow.GetBuffer().Num());
                for (int32 Byte = 0; Byte < Fast.GetBuffer().Num(); ++Byte)
                {
                    ASSERT_EQ(Fast.GetData()[Byte], Slow.GetData()[Byte])
                        << "offset " << Offset << ", run " << RunBits << ", after " << After << ", byte " << Byte;
                }
            }
        }
    }
}

TEST(BitStream, SizesAndPositions)
{
    FBitWriter Writer;
    Writer.WriteBits(0, 13);
    EXPECT_EQ(Writer.GetNumBits(), 13);
    EXPECT_EQ(Writer.GetNumBytes(), 2);

    // The reader gets 13 bits and not the 16 of the two bytes, so it must end inside the second
    // byte: 5 read leave 8, and after those it is at the end without an error.
    FBitReader Reader(Writer.GetData(), 13);
    EXPECT_EQ(Reader.GetNumBits(), 13);
    EXPECT_EQ(Reader.GetNumBytes(), 2);
    Reader.ReadBits(5);
    EXPECT_EQ(Reader.GetPosBits(), 5);
    EXPECT_EQ(Reader.GetBitsLeft(), 8);
    EXPECT_FALSE(Reader.AtEnd());
    Reader.ReadBits(8);
    EXPECT_TRUE(Reader.AtEnd());
    EXPECT_FALSE(Reader.IsError());
}

// A writer keeps its storage from one use to the next: what it held before must never show
// through what it writes after a Reset, nor through what GetBuffer hands out.
TEST(BitStream, AReusedWriterWritesExactlyItsLatestBits)
{
    // The short write: every way bits reach the buffer, ending inside a byte.
    auto WriteShort = [](FBitWriter& Writer)
    {
        Writer.WriteBit(true);
        Writer.WriteBits(0x5, 3);
        Writer.WriteIntPacked(300);
        const uint8 Run[3] = {0x81, 0x00, 0x42};
        Writer.WriteBitsFrom(Run, 21);
        Writer.WriteInt(5, 9);
    };
    // The expected result for each case: 1 + 3 + 16 + 21 + 3 = 44 bits, as 300 packs into two
    // groups and 5 below 9 takes three bits. The last byte is thus half used, and old ones could
    // show in its upper half.
    FBitWriter Fresh;
    WriteShort(Fresh);
    ASSERT_FALSE(Fresh.IsError());

    struct FCase
    {
        const char* Name;
        int64 LongBits;
        int64 MaxBits;
        bool bReadBufferBetween;
    };
    const FCase Cases[] = {
        {"long then short", 20000, 0, false},
        {"long, its bytes read, then short", 20000, 0, true},
        {"a long run of a limited writer, then short", 1500, 1500, false},
        {"a long write that failed at the limit, then short", 4000, 1500, false},
        {"a short one as long as the short one's first byte", 3, 0, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FBitWriter Writer(Case.MaxBits);
        // Every bit set, so any left over would show.
        std::vector<uint8> Ones(static_cast<size_t>((Case.LongBits + 7) / 8), 0xFF);
        Writer.WriteBit(true);
        // With 4000 bits against a limit of 1500 this write is refused whole, leaving the one bit
        // before it and the error state for Reset to clear. With 1500 against 1500 it fits
        // exactly.
        Writer.WriteBitsFrom(Ones.data(), Case.LongBits - 1);
        if (Case.bReadBufferBetween)
        {
            // GetBuffer cuts the array's count down to the written bytes, so the Reset that
            // follows starts from a different state than without this read.
            ASSERT_EQ(Writer.GetBuffer().Num(), Writer.GetNumBytes());
        }
        Writer.Reset();
        EXPECT_EQ(Writer.GetNumBits(), 0);
        WriteShort(Writer);
        ASSERT_FALSE(Writer.IsError());
        ASSERT_EQ(Writer.GetNumBits(), Fresh.GetNumBits());
        EXPECT_EQ(Writer.GetBuffer(), Fresh.GetBuffer());
        EXPECT_EQ(std::memcmp(Writer.GetData(), Fresh.GetData(), static_cast<size_t>(Fresh.GetNumBytes())), 0);

        // Its bytes read out, it goes on writing where it was, as a fresh writer does.
        Writer.WriteBits(0x3FF, 10);
        Fresh.WriteBits(0x3FF, 10);
        EXPECT_EQ(Writer.GetBuffer(), Fresh.GetBuffer());
        // Fresh is shared by all cases, so it goes back to the 44-bit write before the next one
        // compares against it.
        Fresh.Reset();
        WriteShort(Fresh);
    }

    // Emptied, it hands out no bytes.
    FBitWriter Emptied;
    Emptied.WriteBits(0xABCDEF, 24);
    Emptied.Reset();
    EXPECT_EQ(Emptied.GetBuffer().Num(), 0);
}

TEST(BitStream, BoundedWriterRefusesToOverflow)
{
    FBitWriter Writer(20);
    Writer.WriteBits(0xFFFF, 16);
    EXPECT_TRUE(Writer.CanWrite(4));
    EXPECT_FALSE(Writer.CanWrite(5));
    Writer.WriteBits(0xFF, 8);
    EXPECT_TRUE(Writer.IsError());
    // Only four bits were left for eight, and none of them was used: a refused write leaves the
    // position where it was.
    EXPECT_EQ(Writer.GetNumBits(), 16);

    Writer.Reset();
    EXPECT_FALSE(Writer.IsError());
    EXPECT_EQ(Writer.GetNumBits(), 0);
    EXPECT_EQ(Writer.GetMaxBits(), 20);

    // Room for five bytes, against a text of 22 bytes and its length.
    FBitWriter Text(40);
    FString Long(TEXT("longer than five bytes"));
    Text << Long;
    EXPECT_TRUE(Text.IsError());
}

TEST(BitStream, ReaderOverrunSetsErrorAndYieldsZeros)
{
    const TArray<uint8> One{0xFF};
    FBitReader Reader(One);
    EXPECT_EQ(Reader.ReadBits(4), 0xFu);
    EXPECT_EQ(Reader.ReadBits(5), 0u); // one bit short
    EXPECT_TRUE(Reader.IsError());
    // An error counts as the end even with bits left, so a loop that reads until AtEnd finishes on
    // a broken stream too.
    EXPECT_TRUE(Reader.AtEnd());
    EXPECT_EQ(Reader.GetBitsLeft(), 0);
    // The four bits still there are not handed out once in error.
    EXPECT_FALSE(Reader.ReadBit());
    EXPECT_EQ(Reader.ReadBits(1), 0u);

    // This destination and the variables below start with non-zero contents, so the zeros and
    // empty values found afterwards must come from the reader.
    uint8 Dest[4] = {1, 2, 3, 4};
    Reader.ReadBitsTo(Dest, 32);
    EXPECT_EQ(Dest[0] | Dest[1] | Dest[2] | Dest[3], 0);

    int32 I = 7;
    double D = 1.5;
    FString S(TEXT("keep"));
    FName N(TEXT("Keep"));
    Reader << I << D << S << N;
    EXPECT_EQ(I, 0);
    EXPECT_EQ(D, 0.0);
    EXPECT_TRUE(S.IsEmpty());
    EXPECT_TRUE(N.IsNone());

    FBitReader Empty;
    // Having no data is not an error in itself; only the read that follows makes it one.
    EXPECT_TRUE(Empty.AtEnd());
    EXPECT_EQ(Empty.ReadIntPacked(), 0u);
    EXPECT_TRUE(Empty.IsError());
}

// Each case puts together a stream by hand, mostly from raw groups that the writer's own methods
// would not produce, and reads it with the matching call. The value must come back zero or empty
// and the reader must be in error.
TEST(BitStream, HostileLengthsAndIntsAreRefused)
{
    struct FCase
    {
        const char* Name;
        std::function<void(FBitWriter&)> Write;
        std::function<void(FBitReader&)> Read;
    };
    // The name's 2000 bytes are all present and below the default string limit, so only
    // MaxNameLength of 1024 can refuse it. Five groups hold 35 bits, so a 32-bit value may neither
    // go on to a sixth nor set the top three bits of the fifth, as 0x7F does. Ten groups are the
    // most for 64 bits. The lone 0x80 promises a group that never comes.
    const FCase Cases[] = {
        {"string length of four billion",
         [](FBitWriter& W) { W.WriteIntPacked(0xFFFFFFFFu); W.WriteBits(0x41414141, 32); },
         [](FBitReader& R) { FString S; R << S; EXPECT_TRUE(S.IsEmpty()); }},
        {"string length past the end",
         [](FBitWriter& W) { W.WriteIntPacked(100); W.WriteBits(0x414141, 24); },
         [](FBitReader& R) { FString S; R << S; EXPECT_TRUE(S.IsEmpty()); }},
        {"string longer than the limit",
         [](FBitWriter& W) { W.WriteIntPacked(17); for (int32 I = 0; I < 17; ++I) W.WriteBits('a', 8); },
         [](FBitReader& R) { R.SetMaxStringLength(16); FString S; R << S; EXPECT_TRUE(S.IsEmpty()); }},
        {"name longer than a name can be",
         [](FBitWriter& W) { W.WriteIntPacked(2000); for (int32 I = 0; I < 2000; ++I) W.WriteBits('n', 8); },
         [](FBitReader& R) { FName N; R << N; EXPECT_TRUE(N.IsNone()); }},
        {"packed int of six groups",
         [](FBitWriter& W) { for (int32 I = 0; I < 5; ++I) W.WriteBits(0xFF, 8); W.WriteBits(0x01, 8); },
         [](FBitReader& R) { EXPECT_EQ(R.ReadIntPacked(), 0u); }},
        {"packed int wider than 32 bits in five groups",
         [](FBitWriter& W) { for (int32 I = 0; I < 4; ++I) W.WriteBits(0xFF, 8); W.WriteBits(0x7F, 8); },
         [](FBitReader& R) { EXPECT_EQ(R.ReadIntPacked(), 0u); }},
        {"packed 64-bit int of eleven groups",
         [](FBitWriter& W) { for (int32 I = 0; I < 10; ++I) W.WriteBits(0xFF, 8); W.WriteBits(0x01, 8); },
         [](FBitReader& R) { EXPECT_EQ(R.ReadIntPacked64(), 0u); }},
        {"packed int cut off",
         [](FBitWriter& W) { W.WriteBits(0x80, 8); },
         [](FBitReader& R) { EXPECT_EQ(R.ReadIntPacked(), 0u); }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FBitWriter Writer;
        Case.Write(Writer);
        FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
        Case.Read(Reader);
        EXPECT_TRUE(Reader.IsError());
    }
}

TEST(BitStream, NamesTravelAsTheirText)
{
    FName None;
    FName Numbered(TEXT("Chest_7"));
    FName Plain(TEXT("WorldSeed"));
    FBitWriter Writer;
    Writer << None << Numbered << Plain;

    FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
    // A starts as a real name, so None has to come from the stream, where it is an empty text.
    FName A(TEXT("x")), B, C;
    Reader << A << B << C;
    EXPECT_FALSE(Reader.IsError());
    EXPECT_TRUE(A.IsNone());
    EXPECT_EQ(B, Numbered);
    // Checks the number separately, so that the 7 in Chest_7 is known to be split off again when
    // the text is turned back into a name.
    EXPECT_EQ(B.GetNumber(), Numbered.GetNumber());
    EXPECT_EQ(C, Plain);
}

TEST(BitStream, LoadingNeverLooksAtTheDestination)
{
    FBitWriter Writer;
    bool bTrue = true;
    int32 Value = -5;
    Writer << bTrue << Value;

    // A destination holding a byte that is no bool at all: reading it would be undefined.
    bool bOut;
    const uint8 NotABool = 4;
    // The byte is copied in because assigning 4 to a bool would turn it into true.
    std::memcpy(&bOut, &NotABool, 1);
    // Left without a value on purpose: loading may only store here, and must not read first.
    int32 Out;
    FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
    Reader << bOut << Out;
    EXPECT_TRUE(bOut);
    EXPECT_EQ(Out, -5);
}
