/*
 * Pins down the wire format and the refusal rules of FBoundedBinaryWriter and
 * FBoundedBinaryReader. Expected and damaged inputs are built with FLittleEndianBytes,
 * independently of the writer, and table-driven cases run one operation each on a fresh reader or
 * writer. Both sides share one failure model: the first refused value leaves position and output
 * where they were, and later operations fail too. A reader may also charge an FBinaryDecodeBudget,
 * which several readers can share, and Finish accepts a message only when it was read to its end.
 */
#include "CoreMinimal.h"
#include "LittleEndianBytes.h"
#include "Serialization/BoundedBinary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace
{
// Its values run from 0 to 2 without a gap, so 3 is the first value past the last one.
enum class EBinaryTestColour : uint8
{
    Red,
    Green,
    Blue,
};

// Large does not fit in a byte and the underlying type is signed, which lets the tests try a wire
// type that is too narrow and a negative value.
enum class EBinaryTestWide : int32
{
    Small,
    Large = 300,
};

using FBytes = FLittleEndianBytes;

using FReadFn = std::function<void(FBoundedBinaryReader&)>;

// So large that the budget cannot be what refuses a read; cases about the budget set a small one
// of their own.
constexpr int64 AmpleBudget = int64{1} << 40;
}

// Compares the writer's output with bytes spelled out by hand, so a mistake made alike in writer
// and reader would still show here, which a round trip could not reveal.
TEST(BoundedBinary, EachValueIsWrittenInItsWireLayout)
{
    struct FCase
    {
        const char* Name;
        std::function<bool(FBoundedBinaryWriter&)> Write;
        FBytes Expected;
    };
    // Raw needs an explicit string_view length where the bytes contain zeros, as a plain literal
    // would end at the first one. The doubles are their IEEE 754 bits, low byte first: 1.0 is
    // 0x3FF0000000000000, so F0 3F come last. The count 258 is 0x102 and gives 02 01 00 00.
    const FCase Cases[] = {
        {"bool true", [](FBoundedBinaryWriter& W) { return W.WriteBool(true); }, FBytes().Le(uint8{1})},
        {"bool false", [](FBoundedBinaryWriter& W) { return W.WriteBool(false); }, FBytes().Le(uint8{0})},
        {"bool32 true", [](FBoundedBinaryWriter& W) { return W.WriteBool32(true); }, FBytes().Le(uint32{1})},
        {"uint8", [](FBoundedBinaryWriter& W) { return W.WriteUInt8(0xAB); }, FBytes().Raw("\xAB")},
        {"int32", [](FBoundedBinaryWriter& W) { return W.WriteInt32(-2); }, FBytes().Raw("\xFE\xFF\xFF\xFF")},
        {"uint32", [](FBoundedBinaryWriter& W) { return W.WriteUInt32(0x01020304u); }, FBytes().Raw("\x04\x03\x02\x01")},
        {"int64", [](FBoundedBinaryWriter& W) { return W.WriteInt64(-0x0102030405060708); },
         FBytes().Le(-int64{0x0102030405060708})},
        {"uint64", [](FBoundedBinaryWriter& W) { return W.WriteUInt64(0x1122334455667788ull); },
         FBytes().Raw("\x88\x77\x66\x55\x44\x33\x22\x11")},
        {"double", [](FBoundedBinaryWriter& W) { return W.WriteDouble(1.0); }, FBytes().Raw(std::string_view("\0\0\0\0\0\0\xF0\x3F", 8))},
        {"finite double", [](FBoundedBinaryWriter& W) { return W.WriteFiniteDouble(-2.0); },
         FBytes().Raw(std::string_view("\0\0\0\0\0\0\0\xC0", 8))},
        {"enum in a byte", [](FBoundedBinaryWriter& W) { return W.WriteEnum(EBinaryTestColour::Blue, EBinaryTestColour::Blue); },
         FBytes().Le(uint8{2})},
        {"enum in a uint16",
         [](FBoundedBinaryWriter& W) { return W.WriteEnum<uint16>(EBinaryTestWide::Large, EBinaryTestWide::Large); },
         FBytes().Le(uint16{300})},
        {"count", [](FBoundedBinaryWriter& W) { return W.WriteCount(258, 1000); }, FBytes().Le(uint32{258})},
        {"string", [](FBoundedBinaryWriter& W) { return W.WriteString("Grüße", 16); }, FBytes().Text("Grüße")},
        {"empty string", [](FBoundedBinaryWriter& W) { return W.WriteString("", 0); }, FBytes().Le(uint32{0})},
        {"bytes", [](FBoundedBinaryWriter& W) { return W.WriteBytes("\x01\x00\x02", 3); }, FBytes().Raw(std::string_view("\x01\x00\x02", 3))},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TArray<uint8> Out;
        FBoundedBinaryWriter Writer(Out);
        EXPECT_TRUE(Case.Write(Writer));
        EXPECT_TRUE(Writer.IsOk());
        EXPECT_EQ(Out, Case.Expected.Bytes);
        // Num matches the whole array only because Out started empty; it counts what this writer
        // appended.
        EXPECT_EQ(Writer.Num(), Case.Expected.Bytes.Num());
    }
}

// Writes one stream with many kinds of value and reads it back in the same order. The format
// carries no type tags, so a read added or moved here must be matched by the same change among the
// writes.
TEST(BoundedBinary, EveryValueReadsBackAsItWasWritten)
{
    // Mixes characters of one, two and four UTF-8 bytes, and is long enough to have stretches of
    // plain ASCII.
    const std::string Text = "Grüße, 𝄞 and plain ASCII past eight bytes";
    const uint8 Raw[] = {0, 1, 2, 0xFF};
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    TArray<uint8> Out;
    FBoundedBinaryWriter Writer(Out);
    Writer.WriteBool(true);
    Writer.WriteBool(false);
    Writer.WriteBool32(true);
    Writer.WriteUInt8(255);
    Writer.WriteInt32(std::numeric_limits<int32>::min());
    Writer.WriteInt32(std::numeric_limits<int32>::max());
    Writer.WriteUInt32(std::numeric_limits<uint32>::max());
    Writer.WriteInt64(std::numeric_limits<int64>::min());
    Writer.WriteUInt64(std::numeric_limits<uint64>::max());
    // WriteDouble takes NaN, infinities and negative zero; only WriteFiniteDouble restricts its
    // value.
    Writer.WriteDouble(NaN);
    Writer.WriteDouble(-0.0);
    Writer.WriteDouble(-std::numeric_limits<double>::infinity());
    Writer.WriteFiniteDouble(std::numeric_limits<double>::denorm_min());
    Writer.WriteEnum(EBinaryTestColour::Green, EBinaryTestColour::Blue);
    Writer.WriteEnum<uint32>(EBinaryTestWide::Large, EBinaryTestWide::Large);
    Writer.WriteCount(2, 2);
    Writer.WriteString(Text, 64);
    Writer.WriteString("", 64);
    Writer.WriteString("view", 4);
    Writer.WriteBytes(Raw, 4);
    Writer.WriteBytes(TConstArrayView<uint8>(Raw, 2));
    ASSERT_TRUE(Writer.IsOk());

    // The final check expects the budget to be lower by the length of Text and by the 4 bytes of
    // "view". The empty string, the raw bytes and the count with no element cost take nothing.
    FBinaryDecodeBudget Budget(AmpleBudget);
    FBoundedBinaryReader Reader(Out, &Budget);
    EXPECT_TRUE(Reader.ReadBool());
    EXPECT_FALSE(Reader.ReadBool());
    EXPECT_TRUE(Reader.ReadBool32());
    EXPECT_EQ(Reader.ReadUInt8(), 255);
    EXPECT_EQ(Reader.ReadInt32(), std::numeric_limits<int32>::min());
    EXPECT_EQ(Reader.ReadInt32(), std::numeric_limits<int32>::max());
    EXPECT_EQ(Reader.ReadUInt32(), std::numeric_limits<uint32>::max());
    EXPECT_EQ(Reader.ReadInt64(), std::numeric_limits<int64>::min());
    EXPECT_EQ(Reader.ReadUInt64(), std::numeric_limits<uint64>::max());
    // Compared as bits because NaN is unequal to itself, and because -0.0 == 0.0 would hide a lost
    // sign in the next check.
    EXPECT_EQ(std::bit_cast<uint64>(Reader.ReadDouble()), std::bit_cast<uint64>(NaN));
    EXPECT_EQ(std::bit_cast<uint64>(Reader.ReadDouble()), std::bit_cast<uint64>(-0.0));
    EXPECT_EQ(Reader.ReadDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(Reader.ReadFiniteDouble(), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(Reader.ReadEnum(EBinaryTestColour::Blue), EBinaryTestColour::Green);
    EXPECT_EQ(Reader.ReadEnum<uint32>(EBinaryTestWide::Large), EBinaryTestWide::Large);
    // The count must be at most 2 and leave at least one byte of input per element; the strings
    // that follow supply those bytes.
    EXPECT_EQ(Reader.ReadCount(2, 1), 2);
    EXPECT_EQ(Reader.ReadString(64).ToStdString(), Text);
    EXPECT_TRUE(Reader.ReadString(64).IsEmpty());
    EXPECT_EQ(Reader.ReadStringView(4), "view");
    uint8 Copied[4] = {};
    EXPECT_TRUE(Reader.ReadBytes(Copied, 4));
    EXPECT_EQ(std::memcmp(Copied, Raw, 4), 0);
    // The view has length 2 though the array behind it had 4 bytes, since only the first two were
    // written the second time.
    const TConstArrayView<uint8> View = Reader.ReadByteView(2);
    ASSERT_EQ(View.Num(), 2);
    EXPECT_EQ(View[1], 1);
    EXPECT_TRUE(Reader.IsOk());
    EXPECT_EQ(Reader.GetPosition(), Out.Num());
    EXPECT_EQ(Reader.GetRemaining(), 0);
    EXPECT_TRUE(Reader.Finish());
    // The strings took their bytes from the budget.
    EXPECT_EQ(Budget.GetRemaining(), AmpleBudget - static_cast<int64>(Text.size()) - 4);
}

TEST(BoundedBinary, TheReaderRefusesEachValueOutsideItsBounds)
{
    // Each case reads the same way from a good input (the control) and from a bad one. The bad input is
    // refused by its first read, which takes nothing from the budget and leaves the position at 0.
    struct FCase
    {
        const char* Name;
        FBytes Good;
        FBytes Bad;
        FReadFn Read;
        // Cases that name no budget get the ample one, so their refusal comes from the value's own
        // bounds.
        int64 Budget = AmpleBudget;
    };
    // Makes a read of a count followed by its elements. Reading the elements uses up a good input,
    // so that Finish can succeed: a count of 4 with 2 bytes each takes the 8 bytes of "abcdefgh".
    // After a refused count the product is 0 and no element is asked for.
    const auto Count = [](int32 Max, int64 MinBytes, int64 Cost = 0) {
        // The elements themselves: the count times their size (a byte at least).
        return [=](FBoundedBinaryReader& R) { R.ReadByteView(static_cast<int32>(R.ReadCount(Max, MinBytes, Cost) * std::max<int64>(MinBytes, 1))); };
    };
    const auto String = [](int32 Max) { return [=](FBoundedBinaryReader& R) { R.ReadString(Max); }; };
    // Good and bad inputs mostly sit on either side of one limit. With 2-byte elements a count of
    // 4 needs 8 bytes and finds 7; at a cost of 10 a budget of 30 admits 3 elements but not 4. The
    // enum value 0x100000000 - 300 is -300 when seen as an int32, so a signed comparison with the
    // last value would let it through. A count of -1 arrives as 4294967295, above even the largest
    // int32. ED A0 80 encodes U+D800, the first surrogate, and F4 90 80 80 encodes U+110000.
    const FCase Cases[] = {
        {"bool of 2", FBytes().Le(uint8{1}), FBytes().Le(uint8{2}), [](FBoundedBinaryReader& R) { R.ReadBool(); }},
        {"bool of 255", FBytes().Le(uint8{0}), FBytes().Le(uint8{255}), [](FBoundedBinaryReader& R) { R.ReadBool(); }},
        {"bool32 of 2", FBytes().Le(uint32{1}), FBytes().Le(uint32{2}), [](FBoundedBinaryReader& R) { R.ReadBool32(); }},
        {"bool32 of 256", FBytes().Le(uint32{0}), FBytes().Le(uint32{256}), [](FBoundedBinaryReader& R) { R.ReadBool32(); }},
        {"enum one past its last", FBytes().Le(uint8{2}), FBytes().Le(uint8{3}),
         [](FBoundedBinaryReader& R) { R.ReadEnum(EBinaryTestColour::Blue); }},
        {"enum in a uint32 far past its last", FBytes().Le(uint32{300}), FBytes().Le(uint32{0x100000000ull - 300}),
         [](FBoundedBinaryReader& R) { R.ReadEnum<uint32>(EBinaryTestWide::Large); }},
        {"count above its max", FBytes().Le(uint32{4}).Raw("abcdefgh"), FBytes().Le(uint32{5}).Raw("abcdefghij"), Count(4, 2)},
        {"count above the bytes left", FBytes().Le(uint32{3}).Raw("abcdef"), FBytes().Le(uint32{4}).Raw("abcdefg"), Count(100, 2)},
        {"count of one-byte elements above the bytes left", FBytes().Le(uint32{3}).Raw("abc"), FBytes().Le(uint32{4}).Raw("abc"),
         Count(100, 0)},
        {"count above the budget", FBytes().Le(uint32{3}).Raw("abc"), FBytes().Le(uint32{4}).Raw("abcd"), Count(100, 1, 10), 30},
        {"negative count, read as a large unsigned one", FBytes().Le(int32{3}).Raw("abc"), FBytes().Le(int32{-1}).Raw("abc"),
         Count(std::numeric_limits<int32>::max(), 1)},
        {"string above its max", FBytes().Text("abcd"), FBytes().Text("abcde"), String(4)},
        {"string above the bytes left", FBytes().Text("abcd"), FBytes().Le(uint32{5}).Raw("abcd"), String(100)},
        {"string above the budget", FBytes().Text("abcd"), FBytes().Text("abcde"), String(100), 4},
        {"negative string length", FBytes().Le(int32{0}), FBytes().Le(int32{-1}), String(std::numeric_limits<int32>::max())},
        {"string with a NUL", FBytes().Text("a b"), FBytes().Text(std::string_view("a\0b", 3)), String(100)},
        {"string of a lone continuation byte", FBytes().Text("\xC3\xA9"), FBytes().Text("\xA9"), String(100)},
        {"string with an overlong slash", FBytes().Text("/"), FBytes().Text("\xC0\xAF"), String(100)},
        {"string with an overlong three-byte form", FBytes().Text("\xE0\xA0\x80"), FBytes().Text("\xE0\x9F\xBF"), String(100)},
        {"string with a surrogate", FBytes().Text("\xED\x9F\xBF"), FBytes().Text("\xED\xA0\x80"), String(100)},
        {"string above U+10FFFF", FBytes().Text("\xF4\x8F\xBF\xBF"), FBytes().Text("\xF4\x90\x80\x80"), String(100)},
        {"string with a lead byte above F4", FBytes().Text("\xF0\x9D\x84\x9E"), FBytes().Text("\xF5\x80\x80\x80"), String(100)},
        {"string cut inside a character", FBytes().Text("a\xE2\x82\xAC"), FBytes().Text("ab\xE2\x82"), String(100)},
        {"string with a bad byte after eight good ones", FBytes().Text("abcdefgh\xC3\xA9"), FBytes().Text("abcdefgh\xC3("), String(100)},
        {"NaN where a finite double goes", FBytes().Le(1.5), FBytes().Le(std::numeric_limits<double>::quiet_NaN()),
         [](FBoundedBinaryReader& R) { R.ReadFiniteDouble(); }},
        {"infinity where a finite double goes", FBytes().Le(-1.5), FBytes().Le(std::numeric_limits<double>::infinity()),
         [](FBoundedBinaryReader& R) { R.ReadFiniteDouble(); }},
        {"int32 past the end", FBytes().Raw("abcd"), FBytes().Raw("abc"), [](FBoundedBinaryReader& R) { R.ReadInt32(); }},
        {"int64 past the end", FBytes().Raw("abcdefgh"), FBytes().Raw("abcdefg"), [](FBoundedBinaryReader& R) { R.ReadInt64(); }},
        {"byte view past the end", FBytes().Raw("abcde"), FBytes().Raw("abcd"), [](FBoundedBinaryReader& R) { R.ReadByteView(5); }},
        {"bytes past the end", FBytes().Raw("abcde"), FBytes().Raw("abcd"),
         [](FBoundedBinaryReader& R) {
             uint8 Copy[5];
             R.ReadBytes(Copy, 5);
         }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        {
            // The good input gets a budget of its own in an inner scope, so what it spends cannot
            // lower the one the bad input is measured against.
            FBinaryDecodeBudget Budget(Case.Budget);
            FBoundedBinaryReader Good(Case.Good.Bytes, &Budget);
            Case.Read(Good);
            EXPECT_TRUE(Good.IsOk());
            // Finish also proves that the control was consumed to its last byte, and so that the
            // read took as much as the case supplies.
            EXPECT_TRUE(Good.Finish());
            EXPECT_GE(Budget.GetRemaining(), 0);
        }
        FBinaryDecodeBudget Budget(Case.Budget);
        FBoundedBinaryReader Bad(Case.Bad.Bytes, &Budget);
        Case.Read(Bad);
        EXPECT_FALSE(Bad.IsOk());
        // This holds for strings and counts too: their four length bytes may be well-formed, yet
        // the position goes back to before them when the value is refused.
        EXPECT_EQ(Bad.GetPosition(), 0);
        // An input that is refused must not use up allowance that other readers of the same
        // message depend on.
        EXPECT_EQ(Budget.GetRemaining(), Case.Budget);
        EXPECT_FALSE(Bad.Finish());
    }
}

// Failure is sticky, so a caller can make a run of reads and check once at the end. That works
// only if later reads return harmless defaults and do not resume in the middle of the data.
TEST(BoundedBinary, AFailedReaderStaysFailedAndEveryLaterReadGivesTheDefault)
{
    FBytes Bytes;
    Bytes.Le(uint8{2}); // a bool of 2
    // The values follow the order of the reads below, so a reader that wrongly carried on would
    // return these non-default values and fail the checks.
    Bytes.Le(uint8{1}).Le(uint32{1}).Le(uint8{7}).Le(int32{-5}).Le(uint32{9}).Le(int64{-6}).Le(uint64{8}).Le(2.5).Le(3.5);
    Bytes.Le(uint8{1}).Le(uint32{1}).Text("text").Text("view").Raw("abcdef");
    FBinaryDecodeBudget Budget(AmpleBudget);
    FBoundedBinaryReader Reader(Bytes.Bytes, &Budget);
    EXPECT_FALSE(Reader.ReadBool());
    ASSERT_FALSE(Reader.IsOk());

    // Every value after the bad bool is well-formed, and none of them is read.
    EXPECT_FALSE(Reader.ReadBool());
    EXPECT_FALSE(Reader.ReadBool32());
    EXPECT_EQ(Reader.ReadUInt8(), 0);
    EXPECT_EQ(Reader.ReadInt32(), 0);
    EXPECT_EQ(Reader.ReadUInt32(), 0u);
    EXPECT_EQ(Reader.ReadInt64(), 0);
    EXPECT_EQ(Reader.ReadUInt64(), 0u);
    EXPECT_EQ(Reader.ReadDouble(), 0.0);
    EXPECT_EQ(Reader.ReadFiniteDouble(), 0.0);
    // The default is the enumerator with value 0.
    EXPECT_EQ(Reader.ReadEnum(EBinaryTestColour::Blue), EBinaryTestColour::Red);
    EXPECT_EQ(Reader.ReadCount(10, 1, 1), 0);
    EXPECT_TRUE(Reader.ReadString(10).IsEmpty());
    EXPECT_TRUE(Reader.ReadStringView(10).empty());
    // Filled with non-zero values to show that a failed ReadBytes clears the destination.
    uint8 Copy[3] = {1, 2, 3};
    EXPECT_FALSE(Reader.ReadBytes(Copy, 3));
    // The bytes are added as int and cannot wrap, so a sum of 0 means that all three are 0.
    EXPECT_EQ(Copy[0] + Copy[1] + Copy[2], 0);
    EXPECT_TRUE(Reader.ReadByteView(3).IsEmpty());
    EXPECT_FALSE(Reader.IsOk());
    EXPECT_EQ(Reader.GetPosition(), 0);
    // Failing does not discard the input: the position is still 0, so the remaining count is the
    // full size.
    EXPECT_EQ(Reader.GetRemaining(), Bytes.Bytes.Num());
    EXPECT_EQ(Budget.GetRemaining(), AmpleBudget);
    EXPECT_FALSE(Reader.Finish());

    // A check of the caller's own fails a reader just the same.
    FBoundedBinaryReader Checked(Bytes.Bytes);
    // Takes the leading 2 as a plain byte, which is valid where a bool of 2 was not; the position
    // moves to 1.
    Checked.ReadUInt8();
    // SetError returns false, so a caller's own check can fail the reader and return the result in
    // one statement.
    EXPECT_FALSE(Checked.SetError());
    // The next byte is 1, so a result of 0 shows that it was not read.
    EXPECT_EQ(Checked.ReadUInt8(), 0);
    EXPECT_EQ(Checked.GetPosition(), 1);
}

// The budget limits what a whole message may cost however many readers split it up. Failure, by
// contrast, belongs to one reader: B is refused here while A and C go on.
TEST(BoundedBinary, ReadersOfOneMessageShareTheirBudget)
{
    FBytes First;
    First.Text("abcdef").Le(uint32{3}).Raw("xyz");
    FBytes Second;
    Second.Le(uint32{2}).Raw("pq").Le(uint32{1}).Raw("r");
    // 6 for the string "abcdef", 3 * 10 for A's elements and 10 for the single element C reads at
    // the end.
    FBinaryDecodeBudget Budget(6 + 3 * 10 + 10);
    FBoundedBinaryReader A(First.Bytes, &Budget);
    FBoundedBinaryReader B(Second.Bytes, &Budget);
    EXPECT_EQ(A.ReadString(16).ToStdString(), "abcdef");
    EXPECT_EQ(Budget.GetRemaining(), 3 * 10 + 10);
    EXPECT_EQ(A.ReadCount(8, 1, 10), 3);
    EXPECT_EQ(Budget.GetRemaining(), 10);
    // Both readers hand out the same budget object, so nested decoding can pass it on.
    EXPECT_EQ(A.GetBudget(), B.GetBudget());

    // Two elements of 10 would take the budget below zero: refused, and nothing taken.
    EXPECT_EQ(B.ReadCount(8, 1, 10), 0);
    // B's count of 2 is within its maximum and its two bytes are there; only the cost of 20
    // against the 10 left refuses it.
    EXPECT_FALSE(B.IsOk());
    EXPECT_EQ(Budget.GetRemaining(), 10);
    // The first reader is still good and may take the rest to exactly zero.
    A.ReadByteView(3);
    // Skips B's count and its two bytes "pq", leaving the count 1 and the byte "r".
    FBoundedBinaryReader C(TConstArrayView<uint8>(Second.Bytes).Slice(4 + 2, 5), &Budget);
    EXPECT_EQ(C.ReadCount(1, 1, 10), 1);
    EXPECT_EQ(Budget.GetRemaining(), 0);
    // A has read its string, its count and the three bytes, and B's failure has not touched it.
    EXPECT_TRUE(A.Finish());

    struct FTake
    {
        const char* Name;
        int64 Count;
        int64 Cost;
        bool bTaken;
    };
    // 4 * 25 takes exactly 100. The overflowing product would be 2^80, which no int64 can hold, so
    // it has to be detected before it is compared with the budget. A count of zero costs nothing
    // whatever the cost per element.
    const FTake Takes[] = {
        {"all of it", 4, 25, true},
        {"one more than all", 101, 1, false},
        {"a negative count", -1, 1, false},
        {"a negative cost", 1, -1, false},
        {"a product that overflows", int64{1} << 40, int64{1} << 40, false},
        {"nothing", 0, int64{1} << 62, true},
    };
    for (const FTake& Take : Takes)
    {
        SCOPED_TRACE(Take.Name);
        FBinaryDecodeBudget Hundred(100);
        EXPECT_EQ(Hundred.TakeElements(Take.Count, Take.Cost), Take.bTaken);
        // The product is evaluated only for accepted cases; multiplying the overflowing pair here
        // would itself be undefined behaviour.
        EXPECT_EQ(Hundred.GetRemaining(), Take.bTaken ? 100 - Take.Count * Take.Cost : 100);
    }
    FBinaryDecodeBudget Hundred(100);
    // The two refusals must leave the full 100 in place, or the exact take after them would fail.
    EXPECT_FALSE(Hundred.Take(101));
    EXPECT_FALSE(Hundred.Take(-1));
    EXPECT_TRUE(Hundred.Take(100));
    EXPECT_EQ(Hundred.GetRemaining(), 0);
    // A negative starting amount counts as an empty budget.
    EXPECT_EQ(FBinaryDecodeBudget(-5).GetRemaining(), 0);
}

// Bytes after the last expected value mean that sender and receiver disagree about the format, so
// Finish treats them as an error even though every read succeeded.
TEST(BoundedBinary, FinishRefusesBytesLeftOver)
{
    struct FCase
    {
        const char* Name;
        int32 Trailing;
        bool bFinished;
    };
    const FCase Cases[] = {{"read to the end (control)", 0, true}, {"one byte left", 1, false}, {"five bytes left", 5, false}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FBytes Bytes;
        Bytes.Le(int32{7});
        for (int32 Index = 0; Index < Case.Trailing; ++Index) Bytes.Le(uint8{0});
        FBoundedBinaryReader Reader(Bytes.Bytes);
        EXPECT_EQ(Reader.GetSize(), 4 + Case.Trailing);
        EXPECT_EQ(Reader.ReadInt32(), 7);
        EXPECT_EQ(Reader.GetPosition(), 4);
        EXPECT_EQ(Reader.GetRemaining(), Case.Trailing);
        // IsAtEnd only reports the state, whereas Finish on the next line changes it.
        EXPECT_EQ(Reader.IsAtEnd(), Case.bFinished);
        EXPECT_EQ(Reader.Finish(), Case.bFinished);
        // Checked after Finish on purpose: with bytes left over, Finish itself puts the reader
        // into the failed state.
        EXPECT_EQ(Reader.IsOk(), Case.bFinished);
    }

    // What the reader is given: nothing at all is a whole message; bytes it cannot see are not.
    const uint8 Byte = 0;
    // A null pointer is accepted with size 0, as an empty array may have no storage.
    FBoundedBinaryReader Empty(nullptr, 0);
    EXPECT_TRUE(Empty.Finish());
    // A null pointer with a size fails in the constructor, before the first read, and reports 0
    // bytes remaining so that the claimed 4 are not believed.
    FBoundedBinaryReader Null(nullptr, 4);
    EXPECT_FALSE(Null.IsOk());
    EXPECT_EQ(Null.GetRemaining(), 0);
    // The pointer is valid here, so the negative size alone causes the failure.
    FBoundedBinaryReader Negative(&Byte, -1);
    EXPECT_FALSE(Negative.IsOk());
    EXPECT_EQ(Negative.GetRemaining(), 0);
}

// The writer applies bounds like the reader's, so a bad value fails where it is produced and not
// at the receiver. One accepted case shows that the harness can tell the two outcomes apart.
TEST(BoundedBinary, TheWriterRefusesValuesOutsideTheirBoundsAndWritesNothingOfThem)
{
    struct FCase
    {
        const char* Name;
        std::function<bool(FBoundedBinaryWriter&)> Write;
        bool bWritten;
    };
    // The wire type defaults to a byte whatever the enum's underlying type, so 300 needs an
    // explicit uint16 or wider. As a uint32 the enum value -1 would be 4294967295. The count 2^32
    // is within its maximum of 2^40 but would be cut to 0 in the 32-bit field.
    const FCase Cases[] = {
        {"a value within its bounds (control)", [](FBoundedBinaryWriter& W) { return W.WriteString("abcd", 4); }, true},
        {"an enum past its last",
         [](FBoundedBinaryWriter& W) { return W.WriteEnum(static_cast<EBinaryTestColour>(3), EBinaryTestColour::Blue); }, false},
        {"an enum its wire type cannot hold", [](FBoundedBinaryWriter& W) { return W.WriteEnum(EBinaryTestWide::Large, EBinaryTestWide::Large); },
         false},
        {"a negative enum", [](FBoundedBinaryWriter& W) { return W.WriteEnum<uint32>(static_cast<EBinaryTestWide>(-1), EBinaryTestWide::Large); },
         false},
        {"a count above its max", [](FBoundedBinaryWriter& W) { return W.WriteCount(5, 4); }, false},
        {"a negative count", [](FBoundedBinaryWriter& W) { return W.WriteCount(-1, 4); }, false},
        {"a count a UInt32 cannot hold", [](FBoundedBinaryWriter& W) { return W.WriteCount(int64{1} << 32, int64{1} << 40); }, false},
        {"a string above its max", [](FBoundedBinaryWriter& W) { return W.WriteString("abcde", 4); }, false},
        {"a string with a NUL", [](FBoundedBinaryWriter& W) { return W.WriteString(std::string_view("a\0b", 3), 4); }, false},
        {"a string that is not UTF-8", [](FBoundedBinaryWriter& W) { return W.WriteString("\xC3(", 4); }, false},
        {"NaN as a finite double", [](FBoundedBinaryWriter& W) { return W.WriteFiniteDouble(std::nan("")); }, false},
        {"infinity as a finite double",
         [](FBoundedBinaryWriter& W) { return W.WriteFiniteDouble(-std::numeric_limits<double>::infinity()); }, false},
        {"a negative number of bytes", [](FBoundedBinaryWriter& W) { return W.WriteBytes("ab", -1); }, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // The two bytes already present show that the writer appends and that a refusal does not
        // disturb them.
        TArray<uint8> Out = {9, 9};
        FBoundedBinaryWriter Writer(Out);
        EXPECT_EQ(Case.Write(Writer), Case.bWritten);
        EXPECT_EQ(Writer.IsOk(), Case.bWritten);
        // An accepted "abcd" adds a four-byte count and four characters to the two bytes; a
        // refused value must not leave its count behind.
        EXPECT_EQ(Out.Num(), Case.bWritten ? 2 + 4 + 4 : 2);
        // A failed writer takes nothing more, even a value that would do.
        EXPECT_EQ(Writer.WriteUInt8(1), Case.bWritten);
        EXPECT_EQ(Out.Num(), Case.bWritten ? 2 + 4 + 4 + 1 : 2);
        EXPECT_EQ(Out[0], 9);
    }
}

// The limit is checked for a value as a whole before any of it is written, so output never ends in
// half a value.
TEST(BoundedBinary, TheWriterStopsAtItsLimit)
{
    // The limit counts what this writer appends, not what the array held before.
    TArray<uint8> Out = {1, 2, 3};
    FBoundedBinaryWriter Writer(Out, 10);
    EXPECT_EQ(Writer.GetMaxBytes(), 10);
    EXPECT_TRUE(Writer.WriteInt64(-1));
    // 10 - 8 = 2, although the array by now holds 11 bytes.
    EXPECT_EQ(Writer.GetRemaining(), 2);
    // A string of one byte needs five, its count and its byte: none of them is written.
    EXPECT_FALSE(Writer.WriteString("a", 10));
    // Running out of room is a failure like a bad value, and it persists even for values that
    // would still fit.
    EXPECT_FALSE(Writer.IsOk());
    EXPECT_EQ(Out.Num(), 3 + 8);
    // Out has 11 bytes but Num reports 8, leaving out the three that were there before.
    EXPECT_EQ(Writer.Num(), 8);
    // Two bytes are left, but the writer has failed.
    EXPECT_FALSE(Writer.WriteUInt8(0));
    EXPECT_FALSE(Writer.WriteBool(true));
    EXPECT_EQ(Out.Num(), 3 + 8);

    struct FCase
    {
        const char* Name;
        int64 Limit;
        bool bWritten;
    };
    // A UInt32 needs four bytes, so 4 is the smallest limit that lets it through. A negative limit
    // behaves like no room.
    const FCase Cases[] = {{"a limit that fits (control)", 4, true}, {"a byte short", 3, false}, {"no room", 0, false}, {"a negative limit", -4, false}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TArray<uint8> Bytes;
        FBoundedBinaryWriter Limited(Bytes, Case.Limit);
        EXPECT_EQ(Limited.WriteUInt32(7), Case.bWritten);
        EXPECT_EQ(Bytes.Num(), Case.bWritten ? 4 : 0);
    }

    // No bytes fit anywhere, even in no room and with no data.
    TArray<uint8> Empty;
    // Writing zero bytes succeeds with a null pointer and a limit of 0, so callers need no special
    // case for empty data.
    FBoundedBinaryWriter Closed(Empty, 0);
    EXPECT_TRUE(Closed.WriteBytes(nullptr, 0));
    EXPECT_TRUE(Closed.WriteBytes(TConstArrayView<uint8>()));
    EXPECT_TRUE(Closed.IsOk());
    EXPECT_TRUE(Empty.IsEmpty());
}

// Tests the text rule by itself, apart from length prefixes, maximum lengths and budgets.
TEST(BoundedBinary, WireTextIsUtf8WithoutNul)
{
    struct FCase
    {
        const char* Name;
        std::string_view Text;
        bool bValid;
    };
    // Texts with a NUL need an explicit length, since a string_view made from a bare literal stops
    // at the NUL and the case would pass a shorter, valid text. C0 80 is an overlong form of NUL
    // and C1 BF one of U+007F; both could be written in a single byte, which UTF-8 requires. ED BF
    // BF encodes U+DFFF, the last surrogate, and so complements the two valid neighbours of the
    // surrogate range. In the last case C3 A9 is complete and the second A9 has no lead byte.
    const FCase Cases[] = {
        {"empty", "", true},
        {"ASCII longer than a word", "The quick brown fox jumps", true},
        {"two, three and four bytes", "é€𝄞", true},
        {"the last before the surrogates", "\xED\x9F\xBF", true},
        {"the first after the surrogates", "\xEE\x80\x80", true},
        {"the last code point", "\xF4\x8F\xBF\xBF", true},
        {"a NUL at the start", std::string_view("\0abc", 4), false},
        {"a NUL inside a long ASCII run", std::string_view("abcdefghij\0klmnop", 17), false},
        {"a NUL at the end", std::string_view("abc\0", 4), false},
        {"C0 lead", "\xC0\x80", false},
        {"C1 lead", "\xC1\xBF", false},
        {"a surrogate", "\xED\xBF\xBF", false},
        {"F5 lead", "\xF5\x80\x80\x80", false},
        {"FF", "\xFF", false},
        {"a missing continuation", "\xE2\x82x", false},
        {"a sequence cut at the end", "abcdefgh\xF0\x9D\x84", false},
        {"a continuation after a complete character", "\xC3\xA9\xA9", false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(BoundedBinary::IsValidWireText(Case.Text), Case.bValid);
    }
}
