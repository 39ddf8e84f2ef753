// The report's archive: the bytes of every primitive kind, the string table, the decode budget, the
// changed-field mask and the refusals a peer's bytes meet, with a small record of the tests' own.

#include "Model/RZ_WorldDebugStats.h"
#include "TempSavedFolder.h"
#include "Transport/RZ_WorldDebugReportCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>

namespace ReportArchiveTest
{
using FReportArchive = FRZ_WorldDebugReportArchive;

// Takes the values as uint8, so an expected stream can be spelled out in a row as hex literals and
// character literals together. An empty list gives an empty array.
TArray<uint8> Bytes(std::initializer_list<uint8> Values)
{
    TArray<uint8> Out;
    for (const uint8 Value : Values) Out.Add(Value);
    return Out;
}

// Shifts the value out lowest byte first instead of copying memory, so the expected bytes do not
// depend on the byte order of the machine that runs the tests. 0x01020304 becomes 04 03 02 01. The
// expected streams here are built from this helper and not from the archive, which keeps the two
// sides of a comparison independent.
void AppendU32(TArray<uint8>& Out, uint32 Value)
{
    for (int32 Byte = 0; Byte < 4; ++Byte) Out.Add(static_cast<uint8>(Value >> (8 * Byte)));
}

// Works on the bit pattern, so the sign of zero, infinities and NaNs pass through unchanged. The
// refusal tests rely on that to plant values the archive itself would not write. 1.5 has the
// pattern 0x3FF8000000000000 and becomes 00 00 00 00 00 00 F8 3F.
void AppendDouble(TArray<uint8>& Out, double Value)
{
    const uint64 Bits = std::bit_cast<uint64>(Value);
    for (int32 Byte = 0; Byte < 8; ++Byte) Out.Add(static_cast<uint8>(Bits >> (8 * Byte)));
}

// Builds the long form of a string: its position in the stream's table with the top bit set, its
// length in bytes, then the bytes without a terminator. Positions count from 1, since a plain 0
// stands for the empty string. Position 1 with "abc" gives 01 00 00 80, 03 00 00 00, 61 62 63,
// which is 11 bytes; a later repeat is the bare position in 4. The helper checks nothing, so a
// test can pass a wrong position or malformed text on purpose.
void AppendNewText(TArray<uint8>& Out, uint32 Position, const std::string& Text)
{
    AppendU32(Out, Position | 0x80000000u);
    AppendU32(Out, static_cast<uint32>(Text.size()));
    for (const char C : Text) Out.Add(static_cast<uint8>(C));
}

// Turns bytes into text so that a failed comparison prints both streams in full. The separator is
// added before each byte except the first, so {0x05, 0xAB} reads "05 ab" with no trailing space,
// and an empty array gives an empty string.
std::string Hex(const TArray<uint8>& Data)
{
    static const char* Digits = "0123456789abcdef";
    std::string Out;
    for (const uint8 Byte : Data)
    {
        if (!Out.empty()) Out += ' ';
        Out += Digits[Byte >> 4];
        Out += Digits[Byte & 15];
    }
    return Out;
}

// A reader over a copy of some bytes with a budget of its own.
struct FReader
{
    // Must stay declared before Ar: members are built in declaration order, and the archive's
    // constructor is handed this budget. Reads through Ar draw on this object, so a test can look
    // at GetRemaining() between two reads to see what each one cost.
    FBinaryDecodeBudget Budget;
    FReportArchive Ar;
    explicit FReader(const TArray<uint8>& Data, int64 BudgetBytes = FRZ_WorldDebugReportCodec::DecodeBudgetBytes)
        : Budget(BudgetBytes), Ar(TConstArrayView<uint8>(Data), Budget)
    {
    }
};

// A record of the tests' own: five fields of different kinds and an array of itself's kind.
struct FSampleItem
{
    // The initialisers of both sample records double as their wire defaults: SerializeRecord
    // compares each field with a default-built record and leaves out those that match. Changing an
    // initialiser here changes which values travel and so the exact bytes the mask test expects.
    int32 Count = 0;
    FString Text;
    // True by default so that the value worth sending is false. That shows the mask bit means
    // "differs from the default" and not "is non-zero".
    bool bFlag = true;
    double Age = 0.0;
    TArray<FString> Tags;
};

struct FSampleRecord
{
    uint32 Size = 0;
    FName Id;
    FVector Position = FVector::ZeroVector;
    TArray<FSampleItem> Items;
    ERZ_WorldDebugLayer Layer = ERZ_WorldDebugLayer::Streaming;
    TArray<ERZ_WorldDebugState> States;
    FVector2D Extent = FVector2D(0.0, 0.0);
    TMap<ERZ_WorldDebugLayer, int32> Omissions;
    TArray<FVector> Path;
};

// One function serves both directions, depending on how the archive was made. The Mark calls come
// first because Serialize puts the finished mask ahead of the fields; Field then moves a value
// only where its bit is set. When reading, a field with a clear bit keeps what the record held
// before, so a reader wanting defaults must start from a default record. The Field order is the
// wire order, and each index must name the same member in Mark and in Field.
void SerializeRecord(FReportArchive& Ar, FSampleItem& Item)
{
    // Built once and shared by all calls, as an array runs this function for each of its elements.
    static const FSampleItem Default;
    // The count fixes both the mask's width and which bits a reader accepts: 5 fields take one
    // byte, with bits 0 to 4 allowed. A field added to the record has to raise it as well.
    FRZ_WorldDebugReportMask Mask(Ar, 5);
    Mask.Mark(0, Item.Count, Default.Count);
    Mask.Mark(1, Item.Text, Default.Text);
    Mask.Mark(2, Item.bFlag, Default.bFlag);
    Mask.Mark(3, Item.Age, Default.Age);
    Mask.Mark(4, Item.Tags, Default.Tags);
    Mask.Serialize();
    Mask.Field(0, Item.Count);
    Mask.Field(1, Item.Text);
    Mask.Field(2, Item.bFlag);
    Mask.Field(3, Item.Age);
    Mask.Field(4, Item.Tags);
}

void SerializeRecord(FReportArchive& Ar, FSampleRecord& Record)
{
    static const FSampleRecord Default;
    // Nine fields are one more than a byte holds, so this record's mask takes two bytes and covers
    // the wider form beside the item's single byte.
    FRZ_WorldDebugReportMask Mask(Ar, 9);
    Mask.Mark(0, Record.Size, Default.Size);
    Mask.Mark(1, Record.Id, Default.Id);
    Mask.Mark(2, Record.Position, Default.Position);
    Mask.Mark(3, Record.Items, Default.Items);
    Mask.Mark(4, Record.Layer, Default.Layer);
    Mask.Mark(5, Record.States, Default.States);
    Mask.Mark(6, Record.Extent, Default.Extent);
    Mask.Mark(7, Record.Omissions, Default.Omissions);
    Mask.Mark(8, Record.Path, Default.Path);
    Mask.Serialize();
    Mask.Field(0, Record.Size);
    Mask.Field(1, Record.Id);
    Mask.Field(2, Record.Position);
    // Written out instead of using Field because the array needs a budget cost per element, here
    // 40, which the caller chooses. Has keeps the rule Field applies: without bit 3 there is no
    // count and no element in the stream. The cost is drawn before the elements are made, so two
    // items ask for 80.
    if (Mask.Has(3)) Ar.SerializeArray(Record.Items, 40);
    Mask.Field(4, Record.Layer);
    Mask.Field(5, Record.States);
    Mask.Field(6, Record.Extent);
    Mask.Field(7, Record.Omissions);
    Mask.Field(8, Record.Path);
}

// Takes its argument by value so that a literal or a temporary can be passed while SerializeField
// still gets a variable to work on. The check inside is an EXPECT because an ASSERT returns
// without a value, which GoogleTest allows only in void functions.
template <typename T>
TArray<uint8> WriteOne(T Value)
{
    FReportArchive Ar;
    Ar.SerializeField(Value);
    EXPECT_TRUE(Ar.IsOk());
    return Ar.TakeBytes();
}

}

class WorldDebugReportArchive : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so this member is made before a test
    // body runs and destroyed after it.
    FTempSavedFolder Saved{"WorldDebugReportArchive"};
};

TEST_F(WorldDebugReportArchive, EveryPrimitiveKindWritesItsLittleEndianBytes)
{
    using namespace ReportArchiveTest;
    // One wire form to check: the bytes the archive wrote and the bytes spelled out by hand. What
    // goes into the failure message, since the loop over the rows would otherwise not tell which
    // kind broke.
    struct FRow
    {
        const char* What;
        TArray<uint8> Written;
        TArray<uint8> Expected;
    };
    TArray<uint8> OneAndAHalf;
    AppendDouble(OneAndAHalf, 1.5);
    TArray<uint8> Vector;
    AppendDouble(Vector, 1.0);
    AppendDouble(Vector, -2.0);
    AppendDouble(Vector, 0.25);
    TArray<uint8> Vector2;
    AppendDouble(Vector2, 3.0);
    AppendDouble(Vector2, 4.0);
    TMap<ERZ_WorldDebugLayer, int32> Omissions;
    Omissions.Add(ERZ_WorldDebugLayer::Paths, 7);
    // The rows pin the format byte by byte. An enumeration travels as its value in one byte, so
    // Paths, layer 18, is 0x12. Empty strings and names are the bare position 0 and take no place
    // in the table. Counts are 4 bytes ahead of the elements, and a layer map pair is one layer
    // byte plus an int32, which makes a map of one pair 4 + 5 = 9 bytes.
    const FRow Rows[] = {
        {"bool true", WriteOne(true), Bytes({0x01})},
        {"bool false", WriteOne(false), Bytes({0x00})},
        {"byte", WriteOne(uint8(0xAB)), Bytes({0xAB})},
        {"enumeration byte", WriteOne(ERZ_WorldDebugLayer::Paths), Bytes({0x12})},
        {"int32", WriteOne(int32(-2)), Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {"uint32", WriteOne(uint32(0x01020304)), Bytes({0x04, 0x03, 0x02, 0x01})},
        {"double", WriteOne(1.5), OneAndAHalf},
        {"vector", WriteOne(FVector(1.0, -2.0, 0.25)), Vector},
        {"vector2", WriteOne(FVector2D(3.0, 4.0)), Vector2},
        {"empty string", WriteOne(FString()), Bytes({0x00, 0x00, 0x00, 0x00})},
        {"new string", WriteOne(FString(TEXT("abc"))), Bytes({0x01, 0x00, 0x00, 0x80, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'})},
        {"empty name", WriteOne(FName()), Bytes({0x00, 0x00, 0x00, 0x00})},
        {"name", WriteOne(FName(TEXT("Id"))), Bytes({0x01, 0x00, 0x00, 0x80, 0x02, 0x00, 0x00, 0x00, 'I', 'd'})},
        {"byte array", WriteOne(Bytes({5, 6})), Bytes({0x02, 0x00, 0x00, 0x00, 0x05, 0x06})},
        {"empty array", WriteOne(TArray<FString>()), Bytes({0x00, 0x00, 0x00, 0x00})},
        {"layer map", WriteOne(Omissions), Bytes({0x01, 0x00, 0x00, 0x00, 0x12, 0x07, 0x00, 0x00, 0x00})},
    };
    for (const FRow& Row : Rows) EXPECT_EQ(Hex(Row.Written), Hex(Row.Expected)) << Row.What;
}

// Writes one value of each kind and reads them back in the same order. The stream holds no type
// tags, so the order of the calls is the only thing that tells a reader what comes next; swapping
// two calls on one side would misread the rest.
TEST_F(WorldDebugReportArchive, WrittenPrimitivesReadBackAndConsumeTheirBytesExactly)
{
    using namespace ReportArchiveTest;
    FReportArchive Writer;
    bool Flag = true;
    uint8 Raw = 200;
    int32 Signed = std::numeric_limits<int32>::min();
    uint32 Unsigned = 0xFFFFFFFFu;
    // Compared by sign bit further down, because -0.0 == 0.0 holds and an equality check would
    // pass with the sign lost.
    double Value = -0.0;
    // Both magnitudes lie outside what a float can hold: narrowing would turn the first into
    // infinity and the second into zero. Reading them back exactly shows that vectors keep full
    // doubles.
    FVector Position(1e300, -1e-300, 5.0);
    // The literal is split before the "e" because a hex escape takes in all the hex digits that
    // follow it; unsplit, \x9Fe would be read as one escape instead of the byte 9F and a letter.
    FString Text = TEXT("Stra\xC3\x9F" "e");
    FName Name(TEXT("Rule_3"));
    // Holds a repeat and an empty text, so the array read meets all three string forms: new text,
    // position 0 and a reference back to the first element.
    TArray<FString> Texts = {TEXT("a"), TEXT(""), TEXT("a")};
    TArray<FName> Names = {FName(TEXT("Halls")), FName()};
    TArray<ERZ_WorldDebugState> States = {ERZ_WorldDebugState::Present, ERZ_WorldDebugState::Different};
    Writer.SerializeBool(Flag);
    Writer.SerializeByte(Raw);
    Writer.SerializeInt32(Signed);
    Writer.SerializeUInt32(Unsigned);
    Writer.SerializeDouble(Value);
    Writer.SerializeVector(Position);
    Writer.SerializeString(Text);
    Writer.SerializeName(Name);
    Writer.SerializeStrings(Texts);
    Writer.SerializeNames(Names);
    Writer.SerializeByteArray(States);
    ASSERT_TRUE(Writer.IsOk());

    FReader Reader(Writer.GetBytes());
    // The scalar targets start with values other than the written ones, such as false against true
    // and 1.0 against -0.0, so a read that did nothing would show.
    bool ReadFlag = false;
    uint8 ReadRaw = 0;
    int32 ReadSigned = 0;
    uint32 ReadUnsigned = 0;
    double ReadValue = 1.0;
    FVector ReadPosition;
    FString ReadText;
    FName ReadName;
    TArray<FString> ReadTexts;
    TArray<FName> ReadNames;
    TArray<ERZ_WorldDebugState> ReadStates;
    Reader.Ar.SerializeBool(ReadFlag);
    Reader.Ar.SerializeByte(ReadRaw);
    Reader.Ar.SerializeInt32(ReadSigned);
    Reader.Ar.SerializeUInt32(ReadUnsigned);
    Reader.Ar.SerializeDouble(ReadValue);
    Reader.Ar.SerializeVector(ReadPosition);
    Reader.Ar.SerializeString(ReadText);
    Reader.Ar.SerializeName(ReadName);
    Reader.Ar.SerializeStrings(ReadTexts);
    Reader.Ar.SerializeNames(ReadNames);
    Reader.Ar.SerializeByteArray(ReadStates);
    // Stronger than IsOk: the reads must also have used the stream to its last byte. A kind that
    // wrote more than it reads back would leave bytes over and fail here, and the ASSERT stops
    // before the values are compared.
    ASSERT_TRUE(Reader.Ar.IsConsumed());
    EXPECT_TRUE(ReadFlag);
    EXPECT_EQ(ReadRaw, 200);
    EXPECT_EQ(ReadSigned, Signed);
    EXPECT_EQ(ReadUnsigned, Unsigned);
    EXPECT_TRUE(std::signbit(ReadValue)) << "-0 keeps its sign";
    EXPECT_EQ(ReadPosition.X, 1e300);
    EXPECT_EQ(ReadPosition.Y, -1e-300);
    EXPECT_TRUE(ReadText.Equals(Text, ESearchCase::CaseSensitive));
    EXPECT_EQ(ReadName.ToString(), FString(TEXT("Rule_3")));
    ASSERT_EQ(ReadTexts.Num(), 3);
    EXPECT_EQ(ReadTexts[2], FString(TEXT("a")));
    ASSERT_EQ(ReadNames.Num(), 2);
    EXPECT_TRUE(ReadNames[1].IsNone());
    ASSERT_EQ(ReadStates.Num(), 2);
    EXPECT_EQ(ReadStates[1], ERZ_WorldDebugState::Different);
}

// Covers the table that belongs to one stream. A text that matches an earlier one, ignoring the
// case of ASCII letters, is written as that one's position, so the second spelling is lost: "ABC"
// comes back as "abc". Only new texts take a position, which is why the third string gets 2 and
// not 3.
TEST_F(WorldDebugReportArchive, TheStringTableStoresATextOnceIgnoringAsciiCaseWithinOneStream)
{
    using namespace ReportArchiveTest;
    FReportArchive Writer;
    FString First = TEXT("abc");
    FString Second = TEXT("ABC");
    FString Third = TEXT("\xC3\x89t\xC3\xA9");  // differs from the next only outside ASCII
    FString Fourth = TEXT("\xC3\xA9t\xC3\xA9");
    Writer.SerializeString(First);
    Writer.SerializeString(Second);
    Writer.SerializeString(Third);
    Writer.SerializeString(Fourth);
    ASSERT_TRUE(Writer.IsOk());
    TArray<uint8> Expected;
    // The four strings take 11, 4, 13 and 13 bytes: 8 bytes of position and length plus 3 or 5
    // bytes of text for the new ones, and 4 for the reference. The accented texts are 3 characters
    // but 5 bytes, and the length field counts bytes.
    AppendNewText(Expected, 1, "abc");
    AppendU32(Expected, 1);
    AppendNewText(Expected, 2, "\xC3\x89t\xC3\xA9");
    AppendNewText(Expected, 3, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(Hex(Writer.GetBytes()), Hex(Expected)) << "\"ABC\" is a 4-byte reference to \"abc\"; non-ASCII letters stay apart";

    FReader Reader(Writer.GetBytes());
    FString A, B, C, D;
    Reader.Ar.SerializeString(A);
    Reader.Ar.SerializeString(B);
    Reader.Ar.SerializeString(C);
    Reader.Ar.SerializeString(D);
    ASSERT_TRUE(Reader.Ar.IsConsumed());
    EXPECT_TRUE(A.Equals(TEXT("abc"), ESearchCase::CaseSensitive));
    EXPECT_TRUE(B.Equals(TEXT("abc"), ESearchCase::CaseSensitive)) << "the repeat reads in the first text's letter case";
    EXPECT_TRUE(D.Equals(Fourth, ESearchCase::CaseSensitive));

    // A second stream has a table of its own: the text is written whole again.
    FReportArchive Other;
    FString Again = TEXT("abc");
    Other.SerializeString(Again);
    TArray<uint8> Whole;
    AppendNewText(Whole, 1, "abc");
    EXPECT_EQ(Hex(Other.GetBytes()), Hex(Whole));
}

// Checks that positions stay right once the table has grown, and that nothing of one stream's
// table survives into the next when a single writer makes several. Expected is never cleared
// between the streams, because the writer keeps appending to the same bytes.
TEST_F(WorldDebugReportArchive, ManyTextsInOneStreamKeepTheirReferencesAndEachNewStreamStartsEmpty)
{
    using namespace ReportArchiveTest;
    // More texts than a stream looks up its first ones among, half of them alike in their first
    // eight bytes and length, half short; then every one again in capitals, last first.
    TArray<FString> Texts;
    // The even texts share a long prefix and differ only in their last two digits, so a lookup
    // that compared just the start and the length would mix them up. The odd ones run from "t1" to
    // "t69" and are at most three bytes long.
    for (int32 Index = 0; Index < 70; ++Index) Texts.Add(Index % 2 == 0 ? FString::Printf("/Script/Tarnwick.Piece%02d", Index) : FString::Printf("t%d", Index));
    FReportArchive Writer;
    TArray<uint8> Expected;
    for (int32 Index = 0; Index < Texts.Num(); ++Index)
    {
        Writer.SerializeString(Texts[Index]);
        AppendNewText(Expected, static_cast<uint32>(Index + 1), Texts[Index].ToStdString());
    }
    // Goes backwards so that the first reference is 70 and the last is 1; a lookup that found
    // merely the latest or the next text would not produce that order. Each one is written in
    // capitals and must still come out as 4 bytes.
    for (int32 Index = Texts.Num() - 1; Index >= 0; --Index)
    {
        FString Capitals = Texts[Index].ToUpper();
        Writer.SerializeString(Capitals);
        AppendU32(Expected, static_cast<uint32>(Index + 1));
    }
    ASSERT_TRUE(Writer.IsOk());
    // The 70 capitals added nothing: the table counts distinct texts, not calls.
    EXPECT_EQ(Writer.GetStringTableNum(), 70);

    // A stream after it, and one after a stream of few texts: each starts with an empty table.
    const int32 Streams[2][3] = {{0, 1, 0}, {1, 0, 1}};
    // Each order has two new texts and a repeat of its first. The second order swaps them, so
    // Texts[1], which was position 2 a moment ago, must now become position 1. An entry left from
    // the stream before would show up as a bare reference where a whole text is expected.
    for (const auto& Order : Streams)
    {
        // The finished stream is committed before the next one begins. The position numbers then
        // start from 1 again while the bytes written so far stay in place ahead of the new ones.
        Writer.CommitStream();
        Writer.BeginWriteStream(FReportArchive::RecordLimit);
        for (const int32 Index : Order) Writer.SerializeString(Texts[Index]);
        AppendNewText(Expected, 1, Texts[Order[0]].ToStdString());
        AppendNewText(Expected, 2, Texts[Order[1]].ToStdString());
        AppendU32(Expected, 1);
        EXPECT_EQ(Writer.GetStringTableNum(), 2);
    }
    ASSERT_TRUE(Writer.IsOk());
    EXPECT_EQ(Hex(Writer.GetBytes()), Hex(Expected));
}

// Each row is built to break one rule while the rest of its bytes are in order, so that the
// refusal can be put down to that rule. The valid cases after the loop sit right at the limits and
// guard against a reader that is too strict.
TEST_F(WorldDebugReportArchive, ReadingRefusesMalformedPrimitives)
{
    using namespace ReportArchiveTest;
    // Pairs the bytes with the call that reads them. The reader is a plain function pointer, which
    // the lambdas below convert to because they capture nothing.
    struct FRow
    {
        const char* What;
        TArray<uint8> Data;
        // Reads one value of the kind; the archive must fail.
        void (*Read)(FReportArchive&);
    };
    auto ReadBool = [](FReportArchive& Ar) { bool V = false; Ar.SerializeBool(V); };
    auto ReadDouble = [](FReportArchive& Ar) { double V = 0; Ar.SerializeDouble(V); };
    auto ReadInt = [](FReportArchive& Ar) { int32 V = 0; Ar.SerializeInt32(V); };
    auto ReadString = [](FReportArchive& Ar) { FString V; Ar.SerializeString(V); };
    // Needed for faults in a second string: the first read must succeed and fill position 1, so
    // that the reference to 2 is the value out of range.
    auto ReadTwoStrings = [](FReportArchive& Ar) { FString V; Ar.SerializeString(V); Ar.SerializeString(V); };
    auto ReadName = [](FReportArchive& Ar) { FName V; Ar.SerializeName(V); };
    auto ReadStrings = [](FReportArchive& Ar) { TArray<FString> V; Ar.SerializeStrings(V); };
    auto ReadMap = [](FReportArchive& Ar) { TMap<ERZ_WorldDebugLayer, int32> V; Ar.SerializeLayerMap(V); };

    TArray<uint8> Infinity;
    AppendDouble(Infinity, std::numeric_limits<double>::infinity());
    TArray<uint8> NaN;
    AppendDouble(NaN, std::numeric_limits<double>::quiet_NaN());
    // The text itself is fine, but a new text must announce the next free position. With an empty
    // table that is 1, so 0x80000002 is out of step.
    TArray<uint8> SecondFirst;
    AppendNewText(SecondFirst, 2, "x");
    TArray<uint8> PositiveTooFar;
    AppendNewText(PositiveTooFar, 1, "x");
    AppendU32(PositiveTooFar, 2);
    // Announces 5 bytes of text where only 2 follow.
    TArray<uint8> LengthPastEnd = Bytes({0x01, 0x00, 0x00, 0x80, 0x05, 0x00, 0x00, 0x00, 'a', 'b'});
    TArray<uint8> BadUtf8;
    // C3 opens a two-byte sequence and the text ends there. The length is given explicitly here
    // and in the rows below; for the texts with a NUL that is essential, since a string built from
    // the bare literal would stop at it.
    AppendNewText(BadUtf8, 1, std::string("a\xC3", 2));
    TArray<uint8> Overlong;
    // C0 AF spells "/" (0x2F) in two bytes, although UTF-8 demands the shortest form, which is the
    // single byte.
    AppendNewText(Overlong, 1, std::string("\xC0\xAF", 2));
    TArray<uint8> EmbeddedNul;
    AppendNewText(EmbeddedNul, 1, std::string("a\0b", 3));
    TArray<uint8> TrailingNul;
    AppendNewText(TrailingNul, 1, std::string("ab\0", 3));
    TArray<uint8> LongName;
    AppendNewText(LongName, 1, std::string(129, 'n'));
    TArray<uint8> NegativeReference;
    // With the top bit set this has the form of a new text, but its low 31 bits give 0x7FFFFFFF as
    // the position, far from the 1 that an empty table expects.
    AppendU32(NegativeReference, 0xFFFFFFFFu);
    TArray<uint8> TooMany;
    // All 65,537 elements are really present, 4 zero bytes each, and at 16 budget bytes apiece
    // they need about 1 MB. Neither the bytes left nor the default budget is short, so the count
    // itself is what gets refused.
    AppendU32(TooMany, 65537);
    for (int32 Index = 0; Index < 65537; ++Index) AppendU32(TooMany, 0);
    TArray<uint8> NegativeCount;
    AppendU32(NegativeCount, 0xFFFFFFFFu);
    TArray<uint8> MoreThanBytesLeft;
    // Claims 3 strings with 2 bytes left, while even an empty string takes 4. The count can be
    // turned down before any element is read.
    AppendU32(MoreThanBytesLeft, 3);
    MoreThanBytesLeft.Add(0);
    MoreThanBytesLeft.Add(0);
    TArray<uint8> MapOfTwenty;
    // There are 19 layers, so 20 pairs cannot all differ; the modulo keeps each layer byte in
    // range and makes the last pair repeat layer 0.
    AppendU32(MapOfTwenty, 20);
    for (int32 Index = 0; Index < 20; ++Index)
    {
        MapOfTwenty.Add(static_cast<uint8>(Index % 19));
        AppendU32(MapOfTwenty, 0);
    }
    // Valid layers run from 0 to 18, which makes 19 the first value out of range. The next two
    // arrays keep a valid layer 3 and break other rules: a value of -1, and the same layer given
    // twice with 1 and then 2.
    TArray<uint8> MapLayer19 = Bytes({0x01, 0, 0, 0, 19, 0, 0, 0, 0});
    TArray<uint8> MapNegative = Bytes({0x01, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF});
    TArray<uint8> MapRepeated = Bytes({0x02, 0, 0, 0, 3, 1, 0, 0, 0, 3, 2, 0, 0, 0});
    TArray<uint8> MapNegativeCount = Bytes({0xFF, 0xFF, 0xFF, 0xFF});

    const FRow Rows[] = {
        {"a bool of 2", Bytes({0x02}), ReadBool},
        {"a short int32", Bytes({0x01, 0x02, 0x03}), ReadInt},
        {"an infinite double", Infinity, ReadDouble},
        {"a NaN double", NaN, ReadDouble},
        {"0x80000002 as the first string", SecondFirst, ReadString},
        {"a reference past the table", PositiveTooFar, ReadTwoStrings},
        {"a negative reference that is no new text", NegativeReference, ReadString},
        {"a text length past the end", LengthPastEnd, ReadString},
        {"cut UTF-8", BadUtf8, ReadString},
        {"an overlong UTF-8 form", Overlong, ReadString},
        {"an embedded NUL", EmbeddedNul, ReadString},
        {"a trailing NUL", TrailingNul, ReadString},
        {"a name of 129 characters", LongName, ReadName},
        {"an array count of 65,537", TooMany, ReadStrings},
        {"a negative array count", NegativeCount, ReadStrings},
        {"an array count above the bytes left", MoreThanBytesLeft, ReadStrings},
        {"a layer map of 20 pairs", MapOfTwenty, ReadMap},
        {"a layer map with layer 19", MapLayer19, ReadMap},
        {"a layer map with a negative value", MapNegative, ReadMap},
        {"a layer map with a repeated layer", MapRepeated, ReadMap},
        {"a layer map with a negative count", MapNegativeCount, ReadMap},
    };
    for (const FRow& Row : Rows)
    {
        // A new reader for each row, because an archive that has failed stays failed and would
        // make the following rows pass without being tested.
        FReader Reader(Row.Data);
        Row.Read(Reader.Ar);
        EXPECT_FALSE(Reader.Ar.IsOk()) << Row.What;
    }

    // The controls beside them: 128 characters, a bool of 1 and a full layer map of 19 are taken.
    TArray<uint8> Name128;
    AppendNewText(Name128, 1, std::string(128, 'n'));
    FReader NameReader(Name128);
    FName Name;
    NameReader.Ar.SerializeName(Name);
    EXPECT_TRUE(NameReader.Ar.IsConsumed());
    EXPECT_EQ(Name.ToString().Len(), 128);
    TArray<uint8> Map19;
    AppendU32(Map19, 19);
    // Writes the layers from 18 down to 0, so this also shows that a map's pairs are accepted in
    // descending order; they must be distinct but not sorted upwards.
    for (int32 Index = 0; Index < 19; ++Index)
    {
        Map19.Add(static_cast<uint8>(18 - Index));
        AppendU32(Map19, static_cast<uint32>(Index));
    }
    FReader MapReader(Map19);
    TMap<ERZ_WorldDebugLayer, int32> Map;
    MapReader.Ar.SerializeLayerMap(Map);
    EXPECT_TRUE(MapReader.Ar.IsConsumed());
    EXPECT_EQ(Map.Num(), 19);
}

// The writer applies the same rules as the reader, so a bad value stops the sender at once. The
// cases mirror those of the reading test: non-finite numbers, names over 128 characters, a NUL or
// invalid UTF-8 in a text, more than 65,536 elements and a negative count in a layer map.
TEST_F(WorldDebugReportArchive, WritingRefusesWhatNoReaderWouldTake)
{
    using namespace ReportArchiveTest;
    // Gives each case an archive of its own, since the first failure sticks. It is generic over
    // the callable so that each lambda can create the variable that the by-reference Serialize
    // calls need.
    auto Fails = [](auto&& Write) {
        FReportArchive Ar;
        Write(Ar);
        return !Ar.IsOk();
    };
    EXPECT_TRUE(Fails([](FReportArchive& Ar) { double V = std::numeric_limits<double>::infinity(); Ar.SerializeDouble(V); }));
    EXPECT_TRUE(Fails([](FReportArchive& Ar) { double V = std::nan(""); Ar.SerializeDouble(V); })) << "a written NaN fails; the mask keeps NaNs out";
    // Only the middle component is infinite, so every component has to be checked and not just the
    // first.
    EXPECT_TRUE(Fails([](FReportArchive& Ar) { FVector V(0.0, -std::numeric_limits<double>::infinity(), 0.0); Ar.SerializeVector(V); }));
    EXPECT_TRUE(Fails([](FReportArchive& Ar) { FName V(FString(129, 'n')); Ar.SerializeName(V); }));
    EXPECT_FALSE(Fails([](FReportArchive& Ar) { FName V(FString(128, 'n')); Ar.SerializeName(V); }));
    EXPECT_TRUE(Fails([](FReportArchive& Ar) { FString V(std::string("a\0b", 3)); Ar.SerializeString(V); }));
    // The byte FF occurs in no UTF-8 sequence, which makes this the shortest invalid text.
    EXPECT_TRUE(Fails([](FReportArchive& Ar) { FString V(std::string("\xFF", 1)); Ar.SerializeString(V); }));
    EXPECT_TRUE(Fails([](FReportArchive& Ar) {
        TArray<uint8> V;
        V.SetNum(65537);
        Ar.SerializeByteArray(V);
    }));
    EXPECT_TRUE(Fails([](FReportArchive& Ar) {
        TMap<ERZ_WorldDebugLayer, int32> V;
        V.Add(ERZ_WorldDebugLayer::Caves, -1);
        Ar.SerializeLayerMap(V);
    }));
}

TEST_F(WorldDebugReportArchive, TheLimitBoundsTheCursorAndTheFirstFailureSticks)
{
    using namespace ReportArchiveTest;
    // A limit of 6 lies between one int32 and two. The first ends at 4; the second would end at 8
    // and is refused whole, without its first 2 bytes being written.
    FReportArchive Writer(6);
    int32 Value = 1;
    Writer.SerializeInt32(Value);
    EXPECT_TRUE(Writer.IsOk());
    Writer.SerializeInt32(Value);
    EXPECT_FALSE(Writer.IsOk()) << "8 bytes do not fit a limit of 6";
    EXPECT_EQ(Writer.GetBytes().Num(), 4) << "a refused write appends nothing";
    bool Flag = true;
    // One byte would still fit, as 4 + 1 is below the limit of 6. That it is not written shows
    // that the earlier failure blocks it and not the limit.
    Writer.SerializeBool(Flag);
    EXPECT_EQ(Writer.GetBytes().Num(), 4) << "nothing is written after a failure";

    // Reading: after the refused bool, the int32 that follows stays as it was.
    FReader Reader(Bytes({0x02, 0x05, 0x00, 0x00, 0x00}));
    // Starts as true, and the refused byte 2 must leave it so: a failed read does not touch its
    // target. The four bytes behind it are a sound int32 of 5, so 42 surviving shows that reading
    // really stopped.
    bool ReadFlag = true;
    int32 ReadValue = 42;
    Reader.Ar.SerializeBool(ReadFlag);
    Reader.Ar.SerializeInt32(ReadValue);
    EXPECT_FALSE(Reader.Ar.IsOk());
    EXPECT_TRUE(ReadFlag);
    EXPECT_EQ(ReadValue, 42);

    // A reader's own limit bounds it below its bytes.
    FBinaryDecodeBudget Budget(1000);
    const TArray<uint8> Five = Bytes({1, 0, 0, 0, 9});
    // Five bytes are there but the limit is 4. The int32 uses the limit up, and the fifth byte is
    // out of reach although it exists. The value read before the failure stays in First.
    FReportArchive Limited(TConstArrayView<uint8>(Five), Budget, 4);
    int32 First = 0;
    uint8 Next = 0;
    Limited.SerializeInt32(First);
    Limited.SerializeByte(Next);
    EXPECT_FALSE(Limited.IsOk());
    EXPECT_EQ(First, 1);
}

// The budget bounds the memory a small stream can ask for. Each block gives the reader a known
// amount and checks the remainder after a read, or hands it one byte too few and checks that
// nothing was made.
TEST_F(WorldDebugReportArchive, TheDecodeBudgetIsChargedBeforeAnythingIsAllocated)
{
    using namespace ReportArchiveTest;
    // A new text costs 4 x its bytes + 20, a repeat 2 x (characters + 1).
    TArray<uint8> Texts;
    AppendNewText(Texts, 1, "\xC3\xA9t\xC3\xA9");  // 5 bytes, 3 characters
    AppendU32(Texts, 1);
    {
        FReader Reader(Texts, 1000);
        FString A, B;
        Reader.Ar.SerializeString(A);
        // 4 x 5 + 20 = 40 leaves 960. The repeat then costs 2 x (3 + 1) = 8, counted in characters
        // and not bytes, and leaves 952. A repeat is only 4 bytes in the stream yet still makes a
        // string, so it has to cost something.
        EXPECT_EQ(Reader.Budget.GetRemaining(), 1000 - (4 * 5 + 20));
        Reader.Ar.SerializeString(B);
        EXPECT_EQ(Reader.Budget.GetRemaining(), 1000 - (4 * 5 + 20) - 2 * (3 + 1));
        EXPECT_TRUE(Reader.Ar.IsConsumed());
    }
    {
        // A budget of 47: the first text takes 40 and leaves 7, one short of what the repeat
        // needs.
        FReader Reader(Texts, 4 * 5 + 20 + 7);
        FString A, B;
        Reader.Ar.SerializeString(A);
        Reader.Ar.SerializeString(B);
        EXPECT_FALSE(Reader.Ar.IsOk()) << "the repeat needs 8 of the 7 left";
        EXPECT_TRUE(B.IsEmpty());
    }

    // An array charges count x cost before it is resized: a count the budget cannot pay makes no
    // elements at all.
    TArray<uint8> Strings;
    AppendU32(Strings, 1000);
    // Empty strings, so the elements add no text cost of their own and the 16 bytes per element
    // are the whole charge. That is why the exact budget ends at 0 in the next block.
    for (int32 Index = 0; Index < 1000; ++Index) AppendU32(Strings, 0);
    {
        FReader Reader(Strings, 16 * 1000);
        TArray<FString> Read;
        Reader.Ar.SerializeStrings(Read);
        EXPECT_TRUE(Reader.Ar.IsConsumed());
        EXPECT_EQ(Read.Num(), 1000);
        EXPECT_EQ(Reader.Budget.GetRemaining(), 0);
    }
    {
        FReader Reader(Strings, 16 * 1000 - 1);
        TArray<FString> Read;
        Reader.Ar.SerializeStrings(Read);
        EXPECT_FALSE(Reader.Ar.IsOk());
        EXPECT_EQ(Read.Num(), 0);
        EXPECT_EQ(Reader.Budget.GetRemaining(), 16 * 1000 - 1) << "a refused charge takes nothing";
    }
    // Costs per element: vector 24, name 8, byte 1.
    const struct
    {
        const char* What;
        int64 Cost;
        void (*Read)(FReportArchive&);
    } Costs[] = {
        {"vectors", 24, [](FReportArchive& Ar) { TArray<FVector> V; Ar.SerializeVectors(V); }},
        {"names", 8, [](FReportArchive& Ar) { TArray<FName> V; Ar.SerializeNames(V); }},
        {"bytes", 1, [](FReportArchive& Ar) { TArray<uint8> V; Ar.SerializeByteArray(V); }},
    };
    // The 64 zero bytes cover two elements of any of the kinds; two vectors need the most, 48.
    // What is left over does not matter, because only the budget is checked: 952 remain after
    // vectors, 984 after names and 998 after bytes.
    for (const auto& Row : Costs)
    {
        TArray<uint8> Count;
        AppendU32(Count, 2);
        for (int32 Index = 0; Index < 64; ++Index) Count.Add(0);
        FReader Reader(Count, 1000);
        Row.Read(Reader.Ar);
        EXPECT_EQ(Reader.Budget.GetRemaining(), 1000 - 2 * Row.Cost) << Row.What;
    }
}

TEST_F(WorldDebugReportArchive, AMaskCarriesOnlyTheChangedFieldsInItsWidth)
{
    using namespace ReportArchiveTest;
    // At its defaults a record is its mask alone: 1 byte for 5 fields, 2 for 9.
    FReportArchive Writer;
    FSampleItem Item;
    SerializeRecord(Writer, Item);
    FSampleRecord Record;
    SerializeRecord(Writer, Record);
    // One byte for the item and two for the record, with no field behind either.
    EXPECT_EQ(Hex(Writer.GetBytes()), "00 00 00");

    // A NaN never differs, so it is not written; a false bool against a true default is.
    FReportArchive Changed;
    FSampleItem Odd;
    Odd.Age = std::nan("");
    Odd.bFlag = false;
    Odd.Count = 5;
    SerializeRecord(Changed, Odd);
    // The mask is 05, bits 0 and 2. Count follows as 05 00 00 00 and bFlag as 00. Age would be bit
    // 3, which stays clear because Mark does not count a NaN as a change; otherwise the archive
    // would refuse the NaN and the whole record would fail with it.
    EXPECT_EQ(Hex(Changed.GetBytes()), "05 05 00 00 00 00");
    FReader Reader(Changed.GetBytes());
    FSampleItem Read;
    Read.Age = 1.0;  // not a default record, to show that bit 3 is not read
    SerializeRecord(Reader.Ar, Read);
    EXPECT_TRUE(Reader.Ar.IsConsumed());
    EXPECT_FALSE(Read.bFlag);
    EXPECT_EQ(Read.Count, 5);
    EXPECT_EQ(Read.Age, 1.0);

    // Widths: 4 bytes for 17 to 32 fields.
    EXPECT_EQ(FRZ_WorldDebugReportMask::WidthFor(8), 1);
    EXPECT_EQ(FRZ_WorldDebugReportMask::WidthFor(9), 2);
    EXPECT_EQ(FRZ_WorldDebugReportMask::WidthFor(16), 2);
    EXPECT_EQ(FRZ_WorldDebugReportMask::WidthFor(17), 4);
    EXPECT_EQ(FRZ_WorldDebugReportMask::WidthFor(29), 4);
}

// A set bit without a field behind it would announce data the reader cannot interpret, so the mask
// is refused before any field is read.
TEST_F(WorldDebugReportArchive, AMaskBitAtOrAboveTheFieldCountIsRefused)
{
    using namespace ReportArchiveTest;
    struct FRow
    {
        int32 Fields;
        TArray<uint8> Mask;
        bool bAccepted;
    };
    // The refused masks set a bit just past the last field, with the lowest byte first: for 6
    // fields 0x40 is bit 6, for 9 fields 00 02 is bit 9, and for 29 fields 0x20 in the fourth byte
    // is bit 29. Where the count fills the width, at 8 and 32 fields, there is no bit to spare and
    // all ones are valid.
    const FRow Rows[] = {
        {6, Bytes({0x40}), false},
        {6, Bytes({0x3F}), true},
        {8, Bytes({0xFF}), true},
        {9, Bytes({0x00, 0x02}), false},
        {13, Bytes({0x00, 0x20}), false},
        {29, Bytes({0x00, 0x00, 0x00, 0x20}), false},
        {28, Bytes({0x00, 0x00, 0x00, 0x10}), false},
        {32, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), true},
    };
    for (const FRow& Row : Rows)
    {
        FReader Reader(Row.Mask);
        FRZ_WorldDebugReportMask Mask(Reader.Ar, Row.Fields);
        // Serialize returns whether the mask was accepted, so a caller can stop right there; the
        // archive must be left in the matching state.
        EXPECT_EQ(Mask.Serialize(), Row.bAccepted) << Row.Fields << " fields, mask " << Hex(Row.Mask);
        EXPECT_EQ(Reader.Ar.IsOk(), Row.bAccepted);
    }
}

// Sends records inside a record through one archive. The table is shared across the levels, so a
// text in a nested item can refer to one written by the outer record. Reading restores the letters
// of the first spelling, which is why "layer" comes back as "Layer".
TEST_F(WorldDebugReportArchive, NestedRecordsRoundTripThroughOneStringTable)
{
    using namespace ReportArchiveTest;
    FSampleRecord Record;
    Record.Size = 7;
    Record.Id = FName(TEXT("Layer"));
    Record.Position = FVector(1.0, 2.0, 3.0);
    Record.Layer = ERZ_WorldDebugLayer::Caves;
    Record.States = {ERZ_WorldDebugState::Pending};
    Record.Extent = FVector2D(5.0, 6.0);
    Record.Omissions.Add(ERZ_WorldDebugLayer::PCG, 3);
    Record.Path = {FVector(1.0, 1.0, 1.0), FVector(2.0, 2.0, 2.0)};
    // This reference points into the array, and the next AddDefaulted may move the elements, so
    // First is filled completely before that call and not used after it.
    FSampleItem& First = Record.Items.AddDefaulted_GetRef();
    First.Text = TEXT("layer");  // the name's text again, in other letters: a reference
    First.Tags = {TEXT("x"), TEXT("X")};
    Record.Items.AddDefaulted();  // at its defaults: one mask byte

    FReportArchive Writer;
    SerializeRecord(Writer, Record);
    ASSERT_TRUE(Writer.IsOk());
    EXPECT_EQ(Writer.GetStringTableNum(), 2) << "\"Layer\" and \"x\"";

    FReader Reader(Writer.GetBytes());
    FSampleRecord Read;
    SerializeRecord(Reader.Ar, Read);
    ASSERT_TRUE(Reader.Ar.IsConsumed());
    EXPECT_EQ(Read.Size, 7u);
    EXPECT_EQ(Read.Id, FName(TEXT("Layer")));
    EXPECT_EQ(Read.Position, FVector(1.0, 2.0, 3.0));
    EXPECT_EQ(Read.Layer, ERZ_WorldDebugLayer::Caves);
    ASSERT_EQ(Read.States.Num(), 1);
    EXPECT_EQ(Read.Extent, FVector2D(5.0, 6.0));
    EXPECT_EQ(Read.Omissions.FindRef(ERZ_WorldDebugLayer::PCG), 3);
    EXPECT_EQ(Read.Path.Num(), 2);
    ASSERT_EQ(Read.Items.Num(), 2);
    EXPECT_TRUE(Read.Items[0].Text.Equals(TEXT("Layer"), ESearchCase::CaseSensitive));
    EXPECT_TRUE(Read.Items[0].Tags[1].Equals(TEXT("x"), ESearchCase::CaseSensitive));
    EXPECT_TRUE(Read.Items[1].bFlag) << "a default element reads back at its defaults";

    // The element records are charged at the caller's cost (40 each here) before they are read.
    FReader Poor(Writer.GetBytes(), 100);
    FSampleRecord NotRead;
    SerializeRecord(Poor.Ar, NotRead);
    EXPECT_FALSE(Poor.Ar.IsOk());
}

// ---------------------------------------------------------------------------------------------
// Whole reports: the header, the encoder's priority, fitting and trimming, and the decoder's
// refusals.

namespace ReportCodecTest
{
using FCodec = FRZ_WorldDebugReportCodec;
using ReportArchiveTest::AppendDouble;
using ReportArchiveTest::AppendNewText;
using ReportArchiveTest::AppendU32;
using ReportArchiveTest::Hex;

// Leaves the other fields at their defaults, so a test's report carries just what the test adds to
// the entry.
FRZ_WorldDebugEntry MakeEntry(const FString& Key, ERZ_WorldDebugLayer Layer)
{
    FRZ_WorldDebugEntry Entry;
    Entry.Key = Key;
    Entry.Layer = Layer;
    return Entry;
}

// A report from its parts: the header, the body and each entry behind its length.
TArray<uint8> MakeReport(const TArray<uint8>& Body, const TArray<TArray<uint8>>& Entries, uint32 Magic = FCodec::Magic, uint32 Version = FCodec::Version,
                         int64 AnnouncedEntries = -1)
{
    // The header is four uint32 values, 16 bytes in all: magic at offset 0, version at 4, body
    // length at 8 and entry count at 12. The body starts at 16. Some refusal rows patch single
    // bytes of a finished report, so they depend on these offsets.
    TArray<uint8> Report;
    AppendU32(Report, Magic);
    AppendU32(Report, Version);
    AppendU32(Report, static_cast<uint32>(Body.Num()));
    // A negative argument means the true number of entries. A test passes its own number to
    // announce entries that are not there.
    AppendU32(Report, static_cast<uint32>(AnnouncedEntries >= 0 ? AnnouncedEntries : Entries.Num()));
    Report.Append(Body);
    for (const TArray<uint8>& Entry : Entries)
    {
        AppendU32(Report, static_cast<uint32>(Entry.Num()));
        Report.Append(Entry);
    }
    return Report;
}

// The 14 zeros are empty masks: 10 bytes that come ahead of the entry's own mask, then that mask
// in 4 bytes. The entry rows of the decoder tests rely on this layout when they set a bit at a
// certain offset. A field added to an entry or its parts can widen a mask and so change this
// number.
TArray<uint8> DefaultEntryBytes()
{
    TArray<uint8> Entry;
    Entry.SetNumZeroed(14);
    return Entry;
}

// The body's own two-byte mask with no bit set, which is a frame body at its defaults.
TArray<uint8> DefaultBody()
{
    return ReportArchiveTest::Bytes({0x00, 0x00});
}

// Failure is printed with the check, so a refusal names its reason in the test log. After one the
// caller still goes on, with whatever the encoder left in Report.
TArray<uint8> Encoded(const FRZ_WorldDebugFrame& Frame, bool bStripDetails = false)
{
    TArray<uint8> Report;
    FString Failure;
    EXPECT_TRUE(FCodec::Encode(Frame, Report, bStripDetails, &Failure)) << *Failure;
    return Report;
}

// Encodes and decodes in one step, so the result shows what a receiver would see: entries trimmed,
// details stripped and NaNs replaced. If decoding fails the frame comes back at its defaults,
// which is why callers ASSERT the number of entries before they index them.
FRZ_WorldDebugFrame RoundTrip(const FRZ_WorldDebugFrame& Frame, bool bStripDetails = false)
{
    FRZ_WorldDebugFrame Out;
    FString Failure;
    EXPECT_TRUE(FCodec::Decode(Encoded(Frame, bStripDetails), Out, &Failure)) << *Failure;
    return Out;
}

int32 SumOf(const TMap<ERZ_WorldDebugLayer, int32>& Map)
{
    int32 Sum = 0;
    for (const auto& Pair : Map) Sum += Pair.Value;
    return Sum;
}
}

class WorldDebugReportCodec : public ::testing::Test
{
protected:
    FTempSavedFolder Saved{"WorldDebugReportCodec"};
};

TEST_F(WorldDebugReportCodec, ADefaultFrameIsItsHeaderAndATwoByteBody)
{
    using namespace ReportCodecTest;
    const TArray<uint8> Report = Encoded(FRZ_WorldDebugFrame());
    // The 18 bytes in order: the magic, version 0x13 = 19, a body length of 2, an entry count of 0
    // and the two mask bytes. Any change to the format shows up here first.
    EXPECT_EQ(Hex(Report), "57 44 42 47 13 00 00 00 02 00 00 00 00 00 00 00 00 00");

    // A default entry is 14 zero bytes behind its length.
    FRZ_WorldDebugFrame OneEntry;
    OneEntry.Entries.AddDefaulted();
    EXPECT_EQ(Hex(Encoded(OneEntry)), Hex(MakeReport(DefaultBody(), {DefaultEntryBytes()})));

    FRZ_WorldDebugFrame Decoded;
    // The body has no Observer bit, so nothing in the bytes overwrites this text. It goes only if
    // decoding replaces the frame as a whole instead of filling in the fields that travelled.
    Decoded.Observer = TEXT("replaced");
    ASSERT_TRUE(FCodec::Decode(MakeReport(DefaultBody(), {DefaultEntryBytes()}), Decoded));
    ASSERT_EQ(Decoded.Entries.Num(), 1);
    EXPECT_TRUE(Decoded.Entries[0].bHasPosition);
    EXPECT_TRUE(Decoded.Entries[0].bDetailsAvailable);
    EXPECT_TRUE(Decoded.Observer.IsEmpty()) << "the decoded frame replaces the old one whole";
    EXPECT_FALSE(Decoded.bLocalCapture) << "a frame from a peer is never a local capture";
}

// Decode must be all or nothing: a refused report may not leave part of itself in the frame. Most
// of the bad rows have a neighbour just inside the rule, such as 1,537 entries or a name of 128
// characters, to show that the rule and not the layout caused the refusal.
TEST_F(WorldDebugReportCodec, TheDecoderRefusesBadReportsAndLeavesTheFrameAlone)
{
    using namespace ReportCodecTest;
    // 16 bytes of header, 2 of body and two entries of 4 + 14, which is 54 bytes.
    const TArray<uint8> Good = MakeReport(DefaultBody(), {DefaultEntryBytes(), DefaultEntryBytes()});

    TArray<uint8> Short = Good;
    // One byte less than the header.
    Short.SetNum(15);
    TArray<uint8> Long = Good;
    // 768 x 1024 is 786,432, so this is one byte more.
    Long.SetNum(786433);
    TArray<uint8> Trailing = Good;
    Trailing.Add(0);
    TArray<uint8> PastTheEnd = Good;
    PastTheEnd[16 + 2] = 15;  // the first entry announces 15 bytes, and the second's length is read as its last
    // Cuts the report behind the first entry's 14 bytes. Offset 18 held the low byte of that
    // entry's length, so it now asks for 15 bytes where 14 are left.
    PastTheEnd.SetNum(16 + 2 + 4 + 14);
    TArray<uint8> BodyPastTheEnd = MakeReport(DefaultBody(), {});
    // Offset 8 is the low byte of the body length; 3 are announced and 2 follow the header.
    BodyPastTheEnd[8] = 3;
    TArray<TArray<uint8>> Many;
    for (int32 Index = 0; Index < 1538; ++Index) Many.Add(DefaultEntryBytes());
    TArray<TArray<uint8>> Most = Many;
    // Differs from the refused list by one default entry. The encoder stops at 1,536, as the
    // trimming test shows, so this tests the decoder's own limit and not a size the encoder
    // produces.
    Most.Pop();
    // An entry whose bStatsSummary (own bit 24) holds the byte 2.
    TArray<uint8> BoolOfTwo = ReportArchiveTest::Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x01, 0x02});
    // The same entry with a valid bool. It proves that the mask and its offset are right, so the
    // row with the 2 fails for its value alone.
    TArray<uint8> BoolOfOne = ReportArchiveTest::Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x01, 0x01});
    // A body whose Availability holds one fact named by a text of 129 (and, as control, 128) characters.
    auto NamedFactBody = [](int32 Length) {
        // Bit 2 of the body mask, a count of one, then the fact's own mask with bit 0 for its
        // name. The string follows as the first new text of the body.
        TArray<uint8> Body = ReportArchiveTest::Bytes({0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01});
        AppendNewText(Body, 1, std::string(static_cast<size_t>(Length), 'n'));
        return Body;
    };
    // A body whose StatsCapturedAt (bit 1) is infinite, and one that is 2.5.
    auto TimedBody = [](double Value) {
        TArray<uint8> Body = ReportArchiveTest::Bytes({0x02, 0x00});
        AppendDouble(Body, Value);
        return Body;
    };
    // A body whose query (bit 10) has a client id (bit 7) without bHasClient: a validation refusal.
    TArray<uint8> ClientWithoutFlag = ReportArchiveTest::Bytes({0x00, 0x04, 0x80, 0x00, 0x03, 0x00, 0x00, 0x00});

    struct FRow
    {
        const char* What;
        TArray<uint8> Report;
        bool bAccepted;
    };
    // The wrong magic differs from the right one only in its lowest byte, 58 for 57, and version
    // 18 is one below the current 19, so a near match is not enough for either.
    const FRow Rows[] = {
        {"a good report", Good, true},
        {"15 bytes", Short, false},
        {"786,433 bytes", Long, false},
        {"a wrong magic", MakeReport(DefaultBody(), {}, 0x47424458), false},
        {"version 18", MakeReport(DefaultBody(), {}, FCodec::Magic, 18), false},
        {"1,538 entries", MakeReport(DefaultBody(), Many), false},
        {"1,537 entries", MakeReport(DefaultBody(), Most), true},
        {"more entries announced than the bytes hold", MakeReport(DefaultBody(), {DefaultEntryBytes()}, FCodec::Magic, FCodec::Version, 2), false},
        {"a byte after the last entry", Trailing, false},
        {"an entry length past the end", PastTheEnd, false},
        {"a body length past the end", BodyPastTheEnd, false},
        {"a bool of 2", MakeReport(DefaultBody(), {BoolOfTwo}), false},
        {"a bool of 1", MakeReport(DefaultBody(), {BoolOfOne}), true},
        {"a name of 129 characters", MakeReport(NamedFactBody(129), {}), false},
        {"a name of 128 characters", MakeReport(NamedFactBody(128), {}), true},
        {"an infinite double", MakeReport(TimedBody(std::numeric_limits<double>::infinity()), {}), false},
        {"a finite double", MakeReport(TimedBody(2.5), {}), true},
        {"a client id without a client", MakeReport(ClientWithoutFlag, {}), false},
    };
    for (const FRow& Row : Rows)
    {
        FRZ_WorldDebugFrame Frame;
        // A marker, refreshed for each row: if it is still there after a refusal, the decoder did
        // not write into the caller's frame.
        Frame.Observer = TEXT("untouched");
        FString Failure;
        EXPECT_EQ(FCodec::Decode(Row.Report, Frame, &Failure), Row.bAccepted) << Row.What << ": " << *Failure;
        if (!Row.bAccepted)
        {
            EXPECT_TRUE(Frame.Observer.Equals(TEXT("untouched"), ESearchCase::CaseSensitive)) << Row.What;
            EXPECT_FALSE(Failure.IsEmpty()) << Row.What << ": the refusal is named";
        }
    }
    // A one-byte body shorter than its mask: the exact body length is what the record must fill.
    FRZ_WorldDebugFrame Frame;
    // The length field and the bytes agree here, so the framing is in order; the body ends after
    // one of the two mask bytes.
    EXPECT_FALSE(FCodec::Decode(MakeReport(ReportArchiveTest::Bytes({0x00}), {}), Frame));
}

// Details travel only for the entry whose key is Query.SelectedKey. The three entries are filled
// alike, so whatever differs afterwards comes from the selection: "abc" is primary, "second" is in
// SelectedKeys and "third" is in neither.
TEST_F(WorldDebugReportCodec, AFrameRoundTripsWithTheDetailsOfThePrimarySelectionOnly)
{
    using namespace ReportCodecTest;
    FRZ_WorldDebugFrame Frame;
    Frame.Observer = TEXT("Host");
    Frame.CapturedAt = 3.25;
    Frame.CoverageCenter = FVector2D(10.0, -20.0);
    Frame.CoverageExtent = FVector2D(500.0, 400.0);
    Frame.WorldSize = 8192.0;
    Frame.Query.SelectedKey = TEXT("abc");
    Frame.Query.SelectedKeys = {TEXT("second")};
    Frame.Query.ObservationLimit = 4096;
    for (const TCHAR* Key : {TEXT("abc"), TEXT("second"), TEXT("third")})
    {
        FRZ_WorldDebugEntry Entry = MakeEntry(Key, ERZ_WorldDebugLayer::Locations);
        Entry.Label = TEXT("ABC");  // the key's text in other letters: one table entry, read back as "abc"
        Entry.Position = FVector(1.0, 2.0, 3.0);
        Entry.Yaw = std::nan("");   // not written; reads back as 0
        Entry.AddFact(TEXT("Detail"), TEXT("only for the primary"));
        FRZ_WorldDebugFact Kept(TEXT("Summary"), TEXT("always"));
        // This flag is what carries a fact through for an entry that loses its details, so the
        // others arrive with one fact and the primary with two.
        Kept.bRetainInSummary = true;
        Entry.Facts.Add(Kept);
        Entry.Command = TEXT("tw.Something");
        Entry.Location.LocationRules.AddDefaulted(3);
        Entry.PCG.PCGContent.AddDefaulted(2);
        Entry.PCG.bPCGContentSampled = true;
        Frame.Entries.Add(MoveTemp(Entry));
    }

    const FRZ_WorldDebugFrame Read = RoundTrip(Frame);
    EXPECT_TRUE(Read.Observer.Equals(TEXT("Host"), ESearchCase::CaseSensitive));
    EXPECT_EQ(Read.CapturedAt, 3.25);
    EXPECT_EQ(Read.CoverageExtent, FVector2D(500.0, 400.0));
    EXPECT_EQ(Read.Query.ObservationLimit, 4096);
    ASSERT_EQ(Read.Entries.Num(), 3);
    const FRZ_WorldDebugEntry& Primary = Read.Entries[0];
    EXPECT_TRUE(Primary.Label.Equals(TEXT("abc"), ESearchCase::CaseSensitive));
    EXPECT_EQ(Primary.Yaw, 0.0);
    EXPECT_EQ(Primary.Facts.Num(), 2);
    EXPECT_TRUE(Primary.bDetailsAvailable);
    EXPECT_EQ(Primary.Command, FString(TEXT("tw.Something")));
    EXPECT_EQ(Primary.Location.LocationRules.Num(), 3);
    EXPECT_EQ(Primary.PCG.PCGContent.Num(), 2);
    // The others lose their details; a member of SelectedKeys keeps its generated content.
    for (int32 Index : {1, 2})
    {
        const FRZ_WorldDebugEntry& Other = Read.Entries[Index];
        ASSERT_EQ(Other.Facts.Num(), 1) << Index;
        EXPECT_TRUE(Other.Facts[0].Label.Equals(TEXT("Summary"), ESearchCase::CaseSensitive));
        EXPECT_TRUE(Other.Command.IsEmpty());
        EXPECT_FALSE(Other.bDetailsAvailable);
        EXPECT_EQ(Other.Location.LocationRules.Num(), 0);
    }
    EXPECT_EQ(Read.Entries[1].PCG.PCGContent.Num(), 2);
    EXPECT_TRUE(Read.Entries[1].PCG.bPCGContentSampled);
    EXPECT_EQ(Read.Entries[2].PCG.PCGContent.Num(), 0);
    EXPECT_FALSE(Read.Entries[2].PCG.bPCGContentSampled);

    // Stripping the details strips the primary's too, and every entry's content.
    const FRZ_WorldDebugFrame Stripped = RoundTrip(Frame, true);
    ASSERT_EQ(Stripped.Entries.Num(), 3);
    EXPECT_FALSE(Stripped.Entries[0].bDetailsAvailable);
    EXPECT_EQ(Stripped.Entries[0].Facts.Num(), 1);
    EXPECT_EQ(Stripped.Entries[1].PCG.PCGContent.Num(), 0);
}

// 1,600 entries are 64 too many. They must not vanish silently: Omitted grows by 64, and so does
// the sum over the layers.
TEST_F(WorldDebugReportCodec, SixteenHundredEntriesAreTrimmedTo1536WithEveryOmissionCounted)
{
    using namespace ReportCodecTest;
    FRZ_WorldDebugFrame Frame;
    // The frame arrives with five omissions already counted, so the encoder has to add to both
    // counters and not overwrite them: 5 + 64 = 69.
    Frame.Omitted = 5;
    Frame.LayerOmissions.Add(ERZ_WorldDebugLayer::PCG, 5);
    std::array<int32, RZWorldDebug::LayerCount> Sent{};
    for (int32 Index = 0; Index < 1600; ++Index)
    {
        // Every seventh entry goes to layer 3 and the rest are spread by the remainder of 19.
        // Layer 3 is thus much fuller than the others, and the cut does not fall evenly on them.
        const ERZ_WorldDebugLayer Layer = static_cast<ERZ_WorldDebugLayer>(Index % 7 == 0 ? 3 : Index % 19);
        Frame.Entries.Add(MakeEntry(FString::Printf(TEXT("entry:%d"), Index), Layer));
        ++Sent[static_cast<uint8>(Layer)];
    }
    const FRZ_WorldDebugFrame Read = RoundTrip(Frame);
    ASSERT_EQ(Read.Entries.Num(), 1536);
    EXPECT_EQ(Read.Omitted, 5 + 64);
    EXPECT_EQ(SumOf(Read.LayerOmissions), 5 + 64);
    std::array<int32, RZWorldDebug::LayerCount> Received{};
    for (const FRZ_WorldDebugEntry& Entry : Read.Entries) ++Received[static_cast<uint8>(Entry.Layer)];
    for (int32 Layer = 0; Layer < RZWorldDebug::LayerCount; ++Layer)
    {
        const int32 Earlier = Layer == 1 ? 5 : 0;
        // For each layer, what arrived plus what was newly omitted must equal what was sent. The
        // five earlier omissions belong to layer 1 and are taken off first, since no entry of this
        // frame stood behind them.
        EXPECT_EQ(Received[Layer] + Read.LayerOmissions.FindRef(static_cast<ERZ_WorldDebugLayer>(Layer)) - Earlier, Sent[Layer]) << "layer " << Layer;
    }
}

TEST_F(WorldDebugReportCodec, EntriesThatDoNotFitAreOmittedInPriorityOrderAndReportsKeepFrameOrder)
{
    using namespace ReportCodecTest;
    // Three selected entries of 300,000 bytes each: two fit. The primary (the second) goes first,
    // then the first; the third is omitted and counted. The report keeps the frame's order.
    FRZ_WorldDebugFrame Frame;
    // The primary is given as "TWO" while the entry's key is "two", so the selection has to match
    // without regard to case.
    Frame.Query.SelectedKeys = {TEXT("one"), TEXT("two"), TEXT("three")};
    Frame.Query.SelectedKey = TEXT("TWO");
    for (const TCHAR* Key : {TEXT("one"), TEXT("two"), TEXT("three")})
    {
        FRZ_WorldDebugEntry Entry = MakeEntry(Key, ERZ_WorldDebugLayer::Biomes);
        // Three of these make 900,000 bytes against the 786,432 a report may hold; two make
        // 600,000. Each text is one long string, so the table cannot shorten it.
        Entry.ContentSummary = FString(300000, Key[1]);
        Frame.Entries.Add(MoveTemp(Entry));
    }
    // And a small unselected entry, placed after every selected one.
    Frame.Entries.Add(MakeEntry(TEXT("small"), ERZ_WorldDebugLayer::Paths));
    FRZ_WorldDebugFrame Read = RoundTrip(Frame);
    ASSERT_EQ(Read.Entries.Num(), 3);
    EXPECT_EQ(Read.Entries[0].Key, FString(TEXT("one")));
    EXPECT_EQ(Read.Entries[1].Key, FString(TEXT("two")));
    EXPECT_EQ(Read.Entries[2].Key, FString(TEXT("small")));
    EXPECT_EQ(Read.Omitted, 1);
    EXPECT_EQ(Read.LayerOmissions.FindRef(ERZ_WorldDebugLayer::Biomes), 1);

    // Unselected entries take turns by layer: with room for one of two Paths entries and one Caves
    // entry, the first of each layer wins over the second Paths entry.
    FRZ_WorldDebugFrame Layers;
    for (const auto& [Key, Layer] : {std::pair{TEXT("p1"), ERZ_WorldDebugLayer::Paths}, std::pair{TEXT("p2"), ERZ_WorldDebugLayer::Paths},
                                     std::pair{TEXT("c1"), ERZ_WorldDebugLayer::Caves}})
    {
        FRZ_WorldDebugEntry Entry = MakeEntry(Key, Layer);
        // Two of these are 700,000 bytes and fit, three are 1,050,000 and do not. Taking turns
        // gives each layer one entry before Paths gets its second, so "p2" is the one left over.
        // By plain frame order "c1" would have been.
        Entry.ContentSummary = FString(350000, 'x');
        Entry.Label = FString(Key);  // texts differ per entry; each entry has its own table anyway
        Layers.Entries.Add(MoveTemp(Entry));
    }
    Read = RoundTrip(Layers);
    ASSERT_EQ(Read.Entries.Num(), 2);
    EXPECT_EQ(Read.Entries[0].Key, FString(TEXT("p1")));
    EXPECT_EQ(Read.Entries[1].Key, FString(TEXT("c1")));
    EXPECT_EQ(Read.LayerOmissions.FindRef(ERZ_WorldDebugLayer::Paths), 1);
}

// A selected entry is not dropped for its size as long as its lists can be cut. The encoder halves
// the location rules, adds what it removed to their own omission counter, and leaves the frame's
// Omitted at 0 because the entry itself arrives.
TEST_F(WorldDebugReportCodec, ASelectedEntryTooLargeIsHalvedUntilItFitsAndCountsWhatWent)
{
    using namespace ReportCodecTest;
    FRZ_WorldDebugFrame Frame;
    Frame.Query.SelectedKey = TEXT("location:big");
    FRZ_WorldDebugEntry Entry = MakeEntry(TEXT("location:big"), ERZ_WorldDebugLayer::Locations);
    for (int32 Index = 0; Index < 4000; ++Index)
    {
        FRZ_WorldDebugLocationRule& Rule = Entry.Location.LocationRules.AddDefaulted_GetRef();
        Rule.Position = FVector(Index, 0.0, 0.0);
        // The number in front makes each label different. With equal labels the string table would
        // store the text once and turn the rest into 4-byte references, and the entry would fit
        // uncut. A label is 254 bytes plus 8 of position and length, and the position vector adds
        // 24.
        Rule.Label = FString::Printf(TEXT("%04d"), Index) + FString(250, 'r');
    }
    Entry.Location.LocationRulesOmitted = 7;
    for (int32 Index = 0; Index < 100; ++Index) Entry.PCG.PCGContent.AddDefaulted_GetRef().Key = FString::Printf(TEXT("out:%d"), Index);
    Frame.Entries.Add(MoveTemp(Entry));
    const FRZ_WorldDebugFrame Read = RoundTrip(Frame);
    ASSERT_EQ(Read.Entries.Num(), 1);
    const FRZ_WorldDebugLocationData& Location = Read.Entries[0].Location;
    EXPECT_EQ(Location.LocationRules.Num(), 2000) << "4000 rules of some 300 bytes do not fit; 2000 do";
    // The 7 counted before the encoder saw the entry stay in, and the 2,000 it removed are added,
    // so the receiver learns the true total of 2,007.
    EXPECT_EQ(Location.LocationRulesOmitted, 7 + 2000);
    EXPECT_EQ(Location.LocationRules.Last().Position.X, 1999.0) << "the first half stays";
    EXPECT_EQ(Read.Entries[0].PCG.PCGContent.Num(), 100) << "the content is not cut while rules remain to halve";
    EXPECT_EQ(Read.Omitted, 0);
}

// When the body is too long, the statistics rows are what gives way. The tables themselves stay
// with their columns, are marked incomplete and each get a capture issue, so a reader can tell an
// emptied table from one that had no rows.
TEST_F(WorldDebugReportCodec, ALongFrameBodyLosesItsStatisticsRowsAndSaysSoInEveryTable)
{
    using namespace ReportCodecTest;
    FRZ_WorldDebugFrame Frame;
    for (const TCHAR* Id : {TEXT("layer:16"), TEXT("players")})
    {
        FRZ_WorldDebugStatGroup& Table = Frame.Stats.Emplace_GetRef(FString(Id), FString(Id) + TEXT(" table"));
        Table.Columns.Add(FRZ_WorldDebugStatColumn(FName(TEXT("Count")), TEXT("Count")));
        for (int32 Index = 0; Index < 1500; ++Index)
        {
            FRZ_WorldDebugStatRow& Row = Table.Rows.AddDefaulted_GetRef();
            Row.Key = FString::Printf(TEXT("%s:%d"), Id, Index);
            // Ending with the row's key keeps the notes distinct, so the string table cannot fold
            // them. The notes of the 3,000 rows alone come to more than 300,000 bytes.
            Row.Note = FString(100, 'n') + Row.Key;
            Row.Values.AddDefaulted();
        }
    }
    Frame.Entries.Add(MakeEntry(TEXT("kept"), ERZ_WorldDebugLayer::Caves));
    const FRZ_WorldDebugFrame Read = RoundTrip(Frame);
    ASSERT_EQ(Read.Stats.Num(), 2);
    for (const FRZ_WorldDebugStatGroup& Table : Read.Stats)
    {
        EXPECT_EQ(Table.Rows.Num(), 0);
        EXPECT_FALSE(Table.bComplete);
        ASSERT_EQ(Table.CaptureIssues.Num(), 1);
        const FRZ_WorldDebugCaptureIssue& Issue = Table.CaptureIssues[0];
        EXPECT_EQ(Issue.State, ERZ_WorldDebugCaptureState::ReportLimit);
        EXPECT_EQ(Issue.Count, 1);
        EXPECT_EQ(Issue.Unit, FString(TEXT("tables")));
        EXPECT_EQ(Issue.Reason, FString(TEXT("Remote report limit reached. Open the local debugger.")));
        ASSERT_EQ(Issue.Sources.Num(), 1);
        // The issue points at its own table by label, so both tables can carry the same reason and
        // still be told apart.
        EXPECT_EQ(Issue.Sources[0].Path, Table.Label);
        EXPECT_TRUE(Table.Schema != nullptr) << "the decoder compiles every table's schema";
    }
    EXPECT_EQ(Read.Entries.Num(), 1);

    // An infinite measurement lies in the rows: the rows go and the report is made.
    FRZ_WorldDebugFrame Infinite;
    FRZ_WorldDebugStatGroup& Table = Infinite.Stats.Emplace_GetRef(TEXT("t"), TEXT("T"));
    Table.Columns.Add(FRZ_WorldDebugStatColumn(FName(TEXT("Length")), TEXT("Length")));
    FRZ_WorldDebugStatRow& Row = Table.Rows.AddDefaulted_GetRef();
    // The archive refuses an infinite double, so the body cannot be written with this row in it.
    // Dropping the rows removes the value, and the second attempt succeeds. The encoder refuses
    // the frame when the infinite value lies outside the rows, as the StatsCapturedAt row of the
    // next test shows.
    Row.Values.Add(FRZ_WorldDebugStatValue{ERZ_WorldDebugStatValueKind::Measurement, 0, std::numeric_limits<double>::infinity()});
    const FRZ_WorldDebugFrame Dropped = RoundTrip(Infinite);
    ASSERT_EQ(Dropped.Stats.Num(), 1);
    EXPECT_EQ(Dropped.Stats[0].Rows.Num(), 0);

    // The same length without tables travels as it is.
    FRZ_WorldDebugFrame NoTables;
    // A body this long is accepted when there are no rows to take out, and the observer's text
    // arrives at its full length.
    NoTables.Observer = FString(300000, 'o');
    NoTables.Entries.Add(MakeEntry(TEXT("kept"), ERZ_WorldDebugLayer::Caves));
    const FRZ_WorldDebugFrame Plain = RoundTrip(NoTables);
    EXPECT_EQ(Plain.Observer.Len(), 300000);
    EXPECT_EQ(Plain.Entries.Num(), 1);
}

// Separates three outcomes: a broken rule that makes Encode fail and name the field, a harmless
// slip that is corrected on the way out, and an entry that cannot be written and is left out with
// a count.
TEST_F(WorldDebugReportCodec, TheEncoderRefusesWhatAReceiverWouldAndNamesTheRule)
{
    using namespace ReportCodecTest;
    // Break spoils one thing in a frame that is otherwise in order; Named is a piece of text the
    // failure must contain, so a refusal for some other reason does not pass.
    struct FRow
    {
        const char* What;
        std::function<void(FRZ_WorldDebugFrame&)> Break;
        const char* Named;
    };
    const FRow Rows[] = {
        {"an entry of layer 19", [](FRZ_WorldDebugFrame& F) { F.Entries.Add(MakeEntry(TEXT("x"), ERZ_WorldDebugLayer::Count)); }, "layer"},
        {"a complete table with a capture issue", [](FRZ_WorldDebugFrame& F) {
             FRZ_WorldDebugStatGroup& Table = F.Stats.Emplace_GetRef(TEXT("t"), TEXT("T"));
             Table.CaptureIssues.AddDefaulted_GetRef().State = ERZ_WorldDebugCaptureState::Unavailable;
             Table.CaptureIssues[0].Count = 1;
         }, "Stats[0].bComplete"},
        {"an infinite statistics time", [](FRZ_WorldDebugFrame& F) { F.StatsCapturedAt = std::numeric_limits<double>::infinity(); }, "Frame body"},
        {"an observation limit of 0", [](FRZ_WorldDebugFrame& F) { F.Query.ObservationLimit = 0; }, "Query.ObservationLimit"},
    };
    for (const FRow& Row : Rows)
    {
        FRZ_WorldDebugFrame Frame;
        Frame.Entries.Add(MakeEntry(TEXT("ok"), ERZ_WorldDebugLayer::Paths));
        Row.Break(Frame);
        TArray<uint8> Report;
        FString Failure;
        EXPECT_FALSE(FRZ_WorldDebugReportCodec::Encode(Frame, Report, false, &Failure)) << Row.What;
        EXPECT_TRUE(Failure.Contains(Row.Named)) << Row.What << ": named \"" << *Failure << "\"";
    }

    // A client id without a client is put right on the way out rather than refused.
    FRZ_WorldDebugFrame Frame;
    // The decoder refuses exactly this pair, as the row "a client id without a client" shows. The
    // encoder sends 0 in its place, which a receiver accepts.
    Frame.Query.ClientId = 3;
    const FRZ_WorldDebugFrame Read = RoundTrip(Frame);
    EXPECT_EQ(Read.Query.ClientId, 0);
    EXPECT_FALSE(Read.Query.bHasClient);

    // An entry whose infinite value cannot be written is omitted and counted, not fatal.
    FRZ_WorldDebugFrame Bad;
    Bad.Entries.Add(MakeEntry(TEXT("good"), ERZ_WorldDebugLayer::Paths));
    // Taken from the last Add on this array, so no later growth can move the entry while the
    // reference is in use.
    FRZ_WorldDebugEntry& Broken = Bad.Entries.Add_GetRef(MakeEntry(TEXT("bad"), ERZ_WorldDebugLayer::Caves));
    Broken.Radius = std::numeric_limits<double>::infinity();
    const FRZ_WorldDebugFrame Survivors = RoundTrip(Bad);
    ASSERT_EQ(Survivors.Entries.Num(), 1);
    EXPECT_EQ(Survivors.LayerOmissions.FindRef(ERZ_WorldDebugLayer::Caves), 1);
}

// The encoder judges a frame by what will arrive and not by what it was given. NaNs have become
// defaults and unwritable entries are gone by then, so an index in a failure is an index into the
// report.
TEST_F(WorldDebugReportCodec, TheEncoderChecksTheEntriesThatTravelAsTheReceiverWillReadThem)
{
    using namespace ReportCodecTest;
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // A NaN travels as its field's default, which passes; the encoder does not refuse it.
    FRZ_WorldDebugFrame Frame;
    Frame.StatsCapturedAt = NaN;
    // One NaN component beside a zero. The extent reads back as (0, 0) without any failure.
    Frame.CoverageExtent = FVector2D(NaN, 0.0);
    FRZ_WorldDebugEntry& Odd = Frame.Entries.Add_GetRef(MakeEntry(TEXT("odd"), ERZ_WorldDebugLayer::PCG));
    Odd.Radius = NaN;
    Odd.Extent = FVector2D(0.0, NaN);
    Odd.PCG.PCGEventAge = NaN;  // without bHasEventAge: only 0 passes, which is what travels
    const FRZ_WorldDebugFrame Read = RoundTrip(Frame);
    ASSERT_EQ(Read.Entries.Num(), 1);
    EXPECT_EQ(Read.StatsCapturedAt, 0.0);
    EXPECT_EQ(Read.CoverageExtent, FVector2D(0.0, 0.0));
    EXPECT_EQ(Read.Entries[0].Radius, 0.0);
    EXPECT_EQ(Read.Entries[0].PCG.PCGEventAge, 0.0);

    // A broken rule is named at the index the receiver would give: the omitted entry is not there.
    struct FRow
    {
        const char* What;
        bool bOmitFirst;
        const char* Named;
    };
    const FRow Rows[] = {
        {"every entry travels", false, "Entries[2].State"},
        {"the first is omitted", true, "Entries[1].State"},
    };
    for (const FRow& Row : Rows)
    {
        FRZ_WorldDebugFrame Broken;
        Broken.Entries.Add(MakeEntry(TEXT("first"), ERZ_WorldDebugLayer::Caves));
        // An infinite yaw cannot be written, so this entry is omitted. "good" then becomes index 0
        // and "bad" moves from 2 to 1, and the failure must give the moved index.
        if (Row.bOmitFirst) Broken.Entries[0].Yaw = std::numeric_limits<double>::infinity();
        Broken.Entries.Add(MakeEntry(TEXT("good"), ERZ_WorldDebugLayer::Paths));
        // The states used elsewhere in these tests go up to 5; the cast makes one beyond them,
        // which fits a byte and is written, but is refused when the frame is checked.
        Broken.Entries.Add_GetRef(MakeEntry(TEXT("bad"), ERZ_WorldDebugLayer::Paths)).State = static_cast<ERZ_WorldDebugState>(6);
        TArray<uint8> Report;
        FString Failure;
        EXPECT_FALSE(FCodec::Encode(Broken, Report, false, &Failure)) << Row.What;
        EXPECT_TRUE(Failure.StartsWith(Row.Named)) << Row.What << ": named \"" << *Failure << "\"";
    }

    // A name kept whole with a text that ends in "_1" reads back as the name "Col_1" splits into, the
    // same as the second column's: the receiver refuses the duplicate, so the encoder does too.
    FRZ_WorldDebugFrame Names;
    FRZ_WorldDebugStatGroup& Table = Names.Stats.Emplace_GetRef(TEXT("t"), TEXT("T"));
    Table.Columns.Add(FRZ_WorldDebugStatColumn(FName("Col_1", 0), TEXT("Whole")));
    Table.Columns.Add(FRZ_WorldDebugStatColumn(FName(TEXT("Col_1")), TEXT("Split")));
    // Makes sure of the premise: as held by the sender the two names differ, so comparing them
    // before encoding would find no duplicate. Only their texts are equal, and texts are all that
    // travels.
    ASSERT_FALSE(Table.Columns[0].Id == Table.Columns[1].Id);
    TArray<uint8> Report;
    FString Failure;
    EXPECT_FALSE(FCodec::Encode(Names, Report, false, &Failure));
    EXPECT_TRUE(Failure.StartsWith(TEXT("Stats[0].Columns[1].Id"))) << *Failure;
}

// Guards against a report that is small enough to send but too costly to read. Six entries are
// about 6 x 65,536 = 393,216 bytes, well below the size limit, so it must be the budget that stops
// them.
TEST_F(WorldDebugReportCodec, TheEncoderRefusesAReportWhoseListsTheReceiversBudgetCannotPay)
{
    using namespace ReportCodecTest;
    // Entries sharing the primary selection's key keep their location rules: 65,536 default rules
    // are 65 KB on the wire but 4,718,592 budget bytes (72 a rule). Five fit the 24 MiB; the sixth
    // does not, and the receiver would refuse it at Entries[5].
    auto FrameOf = [](int32 Count) {
        FRZ_WorldDebugFrame Frame;
        Frame.Query.SelectedKey = TEXT("sel");
        // Five entries charge 23,592,960 of the 25,165,824 bytes and a sixth would bring it to
        // 28,311,552. All use the selected key, as an entry that is not primary would lose its
        // rules and cost far less.
        for (int32 Index = 0; Index < Count; ++Index)
        {
            FRZ_WorldDebugEntry& Entry = Frame.Entries.Add_GetRef(MakeEntry(TEXT("sel"), ERZ_WorldDebugLayer::Locations));
            Entry.Location.LocationRules.SetNum(65536);
        }
        return Frame;
    };
    const FRZ_WorldDebugFrame Five = RoundTrip(FrameOf(5));
    ASSERT_EQ(Five.Entries.Num(), 5);
    EXPECT_EQ(Five.Entries[4].Location.LocationRules.Num(), 65536);

    TArray<uint8> Report;
    FString Failure;
    EXPECT_FALSE(FCodec::Encode(FrameOf(6), Report, false, &Failure));
    EXPECT_TRUE(Failure.StartsWith(TEXT("Entries[5]"))) << *Failure;
}

// The decoder's side of the same sum, with bytes made by hand so that the encoder cannot step in
// first. Both sides must blame the same entry, index 5.
TEST_F(WorldDebugReportCodec, AReportWhoseListsWouldPassTheBudgetIsRefusedBeforeTheyAreMade)
{
    using namespace ReportCodecTest;
    // Each entry announces 65,536 location rules, each a one-byte default record: well formed, but
    // 4,718,592 budget bytes an entry (72 a rule). Five fit the 24 MiB; the sixth is refused.
    TArray<uint8> Entry = ReportArchiveTest::Bytes({0, 0, 0, 0, 0, 0, 0x10, 0x00});
    AppendU32(Entry, 65536);
    // Each zero is the empty mask of one rule, so a single byte in the stream stands for 72 bytes
    // of budget.
    Entry.AddZeroed(65536);
    Entry.Append(ReportArchiveTest::Bytes({0, 0, 0, 0, 0, 0}));
    TArray<TArray<uint8>> Five = {Entry, Entry, Entry, Entry, Entry};
    TArray<TArray<uint8>> Six = Five;
    Six.Add(Entry);

    FRZ_WorldDebugFrame Frame;
    ASSERT_TRUE(FCodec::Decode(MakeReport(DefaultBody(), Five), Frame));
    ASSERT_EQ(Frame.Entries.Num(), 5);
    EXPECT_EQ(Frame.Entries[4].Location.LocationRules.Num(), 65536);
    FRZ_WorldDebugFrame Refused;
    FString Failure;
    EXPECT_FALSE(FCodec::Decode(MakeReport(DefaultBody(), Six), Refused, &Failure));
    EXPECT_TRUE(Failure.StartsWith(TEXT("Entries[5]"))) << *Failure;
    // The five entries that could be paid for are not kept either.
    EXPECT_EQ(Refused.Entries.Num(), 0);
}

namespace ReportCodecTest
{
// Valid frames of varied shapes for the decoder that reads over a kept frame: 0 to 40 entries with
// texts, facts, paths, indicators and parts set or left at their defaults by chance, and a body
// with or without a statistics table, availability and omissions.
FRZ_WorldDebugFrame MakeVariedFrame(std::mt19937& Random)
{
    const auto Chance = [&Random] { return (Random() & 1u) != 0; };
    // Both ends are included: Int(0, 3) takes the remainder by 4. Plain arithmetic on the
    // generator's output gives the same frames with every standard library, which the library's
    // own distributions do not promise.
    const auto Int = [&Random](int32 Low, int32 High) { return Low + static_cast<int32>(Random() % static_cast<uint32>(High - Low + 1)); };
    FRZ_WorldDebugFrame Frame;
    if (Chance()) Frame.Observer = FString::Printf(TEXT("player:%d"), Int(0, 3));
    if (Chance()) Frame.CapturedAt = Int(1, 500) * 0.5;
    if (Chance()) Frame.Availability.Emplace(FString(TEXT("Capture")), FString(TEXT("Server")));
    if (Chance())
    {
        // The same number goes into the layer map, so the total and the sum over the layers agree.
        Frame.Omitted = Int(1, 9);
        Frame.LayerOmissions.Add(ERZ_WorldDebugLayer::Foliage, Frame.Omitted);
    }
    if (Chance())
    {
        FRZ_WorldDebugStatGroup& Group = Frame.Stats.AddDefaulted_GetRef();
        Group.Id = TEXT("layer:0");
        Group.Label = TEXT("Table");
        Group.Columns.Add(FRZ_WorldDebugStatColumn(FName(TEXT("Observed")), TEXT("Pieces")));
        // The number of rows is drawn once, in the loop's first part. Drawn in the condition it
        // would change on each pass and use up the generator. The loops below do the same.
        for (int32 Row = 0, Rows = Int(0, 4); Row < Rows; ++Row)
        {
            FRZ_WorldDebugStatRow& Added = Group.Rows.AddDefaulted_GetRef();
            Added.Key = FString::Printf(TEXT("/Script/Tarnwick.Piece%d"), Row);
            Added.Values.SetNum(1);
            Added.Values[0].Kind = ERZ_WorldDebugStatValueKind::Count;
            Added.Values[0].Count = Int(0, 99);
        }
    }
    for (int32 Index = 0, Count = Int(0, 40); Index < Count; ++Index)
    {
        FRZ_WorldDebugEntry& Entry = Frame.Entries.AddDefaulted_GetRef();
        Entry.Key = FString::Printf(TEXT("/Game/Maps/Gloom.Gloom:PersistentLevel.FernMeadow_%d"), Index);
        Entry.Layer = static_cast<ERZ_WorldDebugLayer>(Int(0, RZWorldDebug::LayerCount - 1));
        Entry.State = static_cast<ERZ_WorldDebugState>(Int(0, 5));
        if (Chance()) Entry.Label = FString::Printf(TEXT("Fern %d"), Index);
        if (Chance()) Entry.Position = FVector(Index * 37.5, Index * -12.25, 150.0);
        if (Chance()) Entry.bHasPosition = false;
        if (Chance()) Entry.Grid = TEXT("Grid128");
        for (int32 Fact = 0, Facts = Int(0, 3); Fact < Facts; ++Fact)
        {
            FRZ_WorldDebugFact& Added = Entry.Facts.AddDefaulted_GetRef();
            Added.Id = FName(*FString::Printf(TEXT("Fact%d"), Fact));
            Added.Label = FString::Printf(TEXT("A fact that is longer than fifteen bytes %d"), Fact);
            Added.Value = FString::Printf(TEXT("%d"), Int(0, 999));
            // No entry here is selected, so a fact without this flag is dropped by the encoder.
            // Chance decides how many of them arrive.
            Added.bRetainInSummary = Chance();
        }
        for (int32 Point = 0, Points = Int(0, 3); Point < Points; ++Point) Entry.FeaturePath.Add(FVector(Index, Point * 50.0, 10.0));
        for (int32 Slot = 0, Slots = Int(0, 3); Slot < Slots; ++Slot) Entry.Indicators.Add(static_cast<ERZ_WorldDebugState>(Int(0, 5)));
        if (Chance()) Entry.PCG.PCGProfile = TEXT("Meadow");
        if (Chance())
        {
            Entry.Replication.bNetActor = true;
            Entry.Replication.NetActorClass = TEXT("/Script/Tarnwick.FernHarvestable");
        }
        if (Chance()) Entry.Spatial.NativeSources = {FString(TEXT("player:0")), FString(TEXT("a source whose name is long"))};
    }
    return Frame;
}
}

// DecodeInPlace reuses a frame the caller keeps, so the risk is that something of the previous
// report shines through. Each report is read into a new frame and into the kept one, and the two
// must agree. Sizes vary from report to report, so the kept arrays have to shrink as well as grow.
TEST_F(WorldDebugReportCodec, ReportsDecodedInPlaceIntoOneKeptFrameReadAsIntoAFreshOne)
{
    using namespace ReportCodecTest;
    // A fixed seed, so each run makes the same 60 frames and a failure can be repeated by its
    // index.
    std::mt19937 Random(0x1DEC0DEu);
    FRZ_WorldDebugFrame Kept;
    for (int32 FrameIndex = 0; FrameIndex < 60; ++FrameIndex)
    {
        const TArray<uint8> Report = Encoded(MakeVariedFrame(Random));
        FRZ_WorldDebugFrame Fresh;
        FString Failure;
        ASSERT_TRUE(FCodec::Decode(Report, Fresh, &Failure)) << FrameIndex << ": " << *Failure;

        // What the last report left behind, including what never travels, is all read over.
        Kept.bLocalCapture = true;
        // Dirties the kept entries with fields no report carries. The bytes cannot overwrite them,
        // so the decoder has to clear them itself, and the checks below find them empty.
        for (FRZ_WorldDebugEntry& Left : Kept.Entries)
        {
            Left.StatsRowKey = TEXT("row");
            Left.RuleIds.Add(FName(TEXT("Rule")));
        }
        ASSERT_TRUE(FCodec::DecodeInPlace(Report, Kept, &Failure)) << FrameIndex << ": " << *Failure;
        ASSERT_EQ(Kept.Entries.Num(), Fresh.Entries.Num()) << FrameIndex;
        EXPECT_FALSE(Kept.bLocalCapture) << FrameIndex;
        for (int32 Index = 0; Index < Kept.Entries.Num(); ++Index)
        {
            const FRZ_WorldDebugEntry& A = Kept.Entries[Index];
            const FRZ_WorldDebugEntry& B = Fresh.Entries[Index];
            EXPECT_TRUE(A.StatsRowKey.IsEmpty()) << FrameIndex << "/" << Index;
            EXPECT_EQ(A.RuleIds.Num(), 0) << FrameIndex << "/" << Index;
            EXPECT_TRUE(A.Label.Equals(B.Label, ESearchCase::CaseSensitive)) << FrameIndex << "/" << Index;
            EXPECT_EQ(A.bHasPosition, B.bHasPosition) << FrameIndex << "/" << Index;
            EXPECT_EQ(A.Facts.Num(), B.Facts.Num()) << FrameIndex << "/" << Index;
            EXPECT_EQ(A.Indicators, B.Indicators) << FrameIndex << "/" << Index;
            EXPECT_EQ(A.Spatial.NativeSources, B.Spatial.NativeSources) << FrameIndex << "/" << Index;
        }
        EXPECT_EQ(Kept.Stats.Num(), Fresh.Stats.Num()) << FrameIndex;
        EXPECT_EQ(SumOf(Kept.LayerOmissions), SumOf(Fresh.LayerOmissions)) << FrameIndex;
        // Every field that travels: the two frames make the same report, the one they came from.
        EXPECT_EQ(Hex(Encoded(Kept)), Hex(Report)) << FrameIndex;
        // Encoding a decoded frame gives the original bytes because the details were already
        // stripped the first time and nothing more is lost. This compares every travelling field
        // at once, including those the loop above does not name.
        EXPECT_EQ(Hex(Encoded(Fresh)), Hex(Report)) << FrameIndex;
        if (HasFatalFailure()) return;
    }

    // A refused report leaves the kept frame a default one, with the reason Decode gives; Decode
    // leaves its frame as it was.
    TArray<uint8> Broken = MakeReport(DefaultBody(), {DefaultEntryBytes()});
    // One byte after the last entry. The entry itself reads well, so the fault appears only at the
    // end, when a decoder working in place has already written into its frame.
    Broken.Add(0);
    FString FreshFailure, KeptFailure;
    FRZ_WorldDebugFrame Untouched;
    Untouched.Observer = TEXT("kept");
    EXPECT_FALSE(FCodec::Decode(Broken, Untouched, &FreshFailure));
    EXPECT_TRUE(Untouched.Observer.Equals(TEXT("kept"), ESearchCase::CaseSensitive));
    // The emptiness checks below would prove nothing on a frame that was empty to begin with.
    ASSERT_GT(Kept.Entries.Num() + Kept.Stats.Num() + (Kept.Observer.IsEmpty() ? 0 : 1), 0) << "the last varied frame left something to clear";
    // The two calls differ in what a refusal leaves behind: Decode keeps the caller's frame, while
    // the in-place form has already overwritten it and resets it to defaults. A caller of the
    // latter loses the previous report.
    EXPECT_FALSE(FCodec::DecodeInPlace(Broken, Kept, &KeptFailure));
    EXPECT_EQ(KeptFailure, FreshFailure);
    EXPECT_EQ(Kept.Entries.Num(), 0);
    EXPECT_EQ(Kept.Stats.Num(), 0);
    EXPECT_TRUE(Kept.Observer.IsEmpty());
}
