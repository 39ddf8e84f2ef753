// The record coders of the debugger's report: the bytes of every record kind, which bit each field
// travels under, the masks a reader refuses, what each array charges the decode budget, the
// decoder's record streams, and a seeded round trip over frames with every part filled.

#include "Transport/RZ_WorldDebugReportCodec.h"

#include "Model/RZ_WorldDebugStats.h"
#include "Model/RZ_WorldDebugTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
// Budget for reads that are not about charging. It is 24 * 1024 * 1024, and ReadRecord takes it
// unless a test passes its own figure, so a refusal in those reads comes from the bytes and not
// from an exhausted budget.
constexpr int64 FullBudget = 25165824;

// Little-endian bytes built by hand.
struct FWire
{
    // Holds the bytes appended so far. The append calls return the same object, so an expected
    // record is spelled as one chain ending in .Data. Copy that member into a value, as the tests
    // do: a reference kept to the Data of a temporary FWire would dangle after the statement.
    TArray<uint8> Data;

    // The single-byte append under the integer, double and text writers below. They split their
    // value and end up here, so the byte order is decided in U16, U32 and F64 alone.
    FWire& U8(uint8 Value)
    {
        Data.Add(Value);
        return *this;
    }
    // Low half first at each width: U32(0x00000180) appends 80 01 00 00. The narrowing casts drop
    // the upper bits on purpose, because the shifted call that follows writes them.
    FWire& U16(uint16 Value) { return U8(static_cast<uint8>(Value)).U8(static_cast<uint8>(Value >> 8)); }
    FWire& U32(uint32 Value) { return U16(static_cast<uint16>(Value)).U16(static_cast<uint16>(Value >> 16)); }
    FWire& I32(int32 Value) { return U32(static_cast<uint32>(Value)); }
    // Writes the bit pattern of the double, not a converted number. memcpy takes the 64 bits
    // without breaking aliasing rules, and the low word goes first: 1.0 is 0x3FF0000000000000, so
    // its bytes are 00 00 00 00 00 00 F0 3F.
    FWire& F64(double Value)
    {
        uint64 Bits = 0;
        std::memcpy(&Bits, &Value, sizeof(Bits));
        return U32(static_cast<uint32>(Bits)).U32(static_cast<uint32>(Bits >> 32));
    }
    // Used for masks with no bit set (ten bytes for the five parts of an entry, fourteen for a
    // whole default entry) and for the sixteen bytes that stand before the frame body in a report.
    FWire& Zeros(int32 Count)
    {
        for (int32 Index = 0; Index < Count; ++Index) U8(0);
        return *this;
    }
    // A text new to the table: its reference (position with bit 31), its length and its bytes.
    FWire& NewText(uint32 Position, const std::string& Text)
    {
        // Positions count from 1 in order of first use within one stream. NewText(1, "Seed") gives
        // 01 00 00 80, then 04 00 00 00, then the four letters with no terminator. A later use of
        // the same text is only U32(1), without bit 31, length or bytes.
        U32(Position | 0x80000000u).U32(static_cast<uint32>(Text.size()));
        for (const char C : Text) U8(static_cast<uint8>(C));
        return *this;
    }
    FWire& Append(const TArray<uint8>& Other)
    {
        Data.Append(Other);
        return *this;
    }
};

// Takes the record by value because SerializeRecord serves both directions and so needs a
// reference it may change. The caller's record stays as it was. bOk is the archive's verdict; the
// bytes come back even when it is false, and the tests that expect a failure look at bOk only.
template <typename T>
TArray<uint8> WriteRecord(T Record, bool& bOk)
{
    FRZ_WorldDebugReportArchive Ar;
    SerializeRecord(Ar, Record);
    bOk = Ar.IsOk();
    return Ar.TakeBytes();
}

// For records that have to be writable. The check is an EXPECT because gtest's ASSERT macros can
// only be used in functions that return void; after a failure the bytes still go back, and the
// caller's comparison reports its own difference.
template <typename T>
TArray<uint8> WriteRecord(T Record)
{
    bool bOk = false;
    TArray<uint8> Bytes = WriteRecord(MoveTemp(Record), bOk);
    EXPECT_TRUE(bOk) << "the record could not be written";
    return Bytes;
}

// Reads one record stream exactly; false when it failed or left bytes over.
template <typename T>
bool ReadRecord(const TArray<uint8>& Bytes, T& Out, int64 Budget = FullBudget)
{
    // A new budget for each call, so charges of one record never carry over into the next. The
    // archive is given a view of Bytes rather than a copy, so the array has to outlive this call.
    // Out keeps what the caller put in it wherever the stream has a clear bit, which is why
    // callers pass freshly made records.
    FBinaryDecodeBudget DecodeBudget(Budget);
    FRZ_WorldDebugReportArchive Ar(TConstArrayView<uint8>(Bytes), DecodeBudget);
    SerializeRecord(Ar, Out);
    return Ar.IsConsumed();
}

// Exactly one parameter, so that Accepts<SomeRecord> can be put straight into the std::function
// members of the refusal tables. ReadRecord itself does not fit there: its default budget argument
// is not part of what a function pointer offers. The decoded record is thrown away.
template <typename T>
bool Accepts(const TArray<uint8>& Bytes)
{
    T Out;
    return ReadRecord(Bytes, Out);
}

// The record written again after a read: equal bytes mean every written field came back.
template <typename T>
TArray<uint8> RoundTrip(const TArray<uint8>& Bytes, bool& bRead)
{
    // Decoded starts fresh, so a field that the reader skipped would be at its default when
    // written again and the bytes would differ. The second write happens even if the read failed;
    // callers therefore check bRead as well as the bytes. T cannot be deduced from the arguments
    // and must be named in the call.
    T Decoded;
    bRead = ReadRecord(Bytes, Decoded);
    return WriteRecord(MoveTemp(Decoded));
}

// Joins the first Width bytes, low byte first: 80 01 with Width 2 gives 0x0180. The second loop
// condition keeps a record shorter than its mask from being read past its end. Width may be at
// most 4, since the result has 32 bits. It also reads text references, which have the same byte
// order.
uint32 MaskOf(const TArray<uint8>& Bytes, int32 Width)
{
    uint32 Mask = 0;
    for (int32 Index = 0; Index < Width && Index < Bytes.Num(); ++Index) Mask |= static_cast<uint32>(Bytes[Index]) << (8 * Index);
    return Mask;
}

// The issue that costs only its mask byte. A default-made one differs from the wire's defaults in
// two fields and takes six bytes: the mask, a state byte and a four-byte count. Tests that need an
// issue to add nothing of its own start from this one.
FRZ_WorldDebugCaptureIssue WireDefaultIssue()
{
    FRZ_WorldDebugCaptureIssue Issue;
    Issue.State = ERZ_WorldDebugCaptureState::Unavailable;
    Issue.Count = 1;
    return Issue;
}

FString Text(const char* Value)
{
    return FString(Value);
}
}

// ---------------------------------------------------------------------------------------------
// Records at their defaults

TEST(WorldDebugReportRecords, EveryRecordAtItsDefaultsIsItsMaskAlone)
{
    // Write is a function because the record types differ while the table needs one type. Bytes is
    // the width of the masks: one byte for up to 8 fields, two for up to 16, four for up to 32.
    struct FCase
    {
        const char* Kind;
        std::function<TArray<uint8>()> Write;
        int32 Bytes;
    };
    // The entry is the only record here with more than one mask: 4 for PCG, 2 for replication, 2
    // for location, 1 for population and 1 for spatial make 10 bytes, and its own 28 fields add a
    // mask of 4, giving 14. The row needs two bytes because it has ten fields.
    const FCase Cases[] = {
        {"fact", [] { return WriteRecord(FRZ_WorldDebugFact()); }, 1},
        {"PCG part", [] { return WriteRecord(FRZ_WorldDebugPCGData()); }, 4},
        {"grid preview", [] { return WriteRecord(FRZ_WorldDebugPCGGridPreview()); }, 1},
        {"content element", [] { return WriteRecord(FRZ_WorldDebugPCGOutput()); }, 1},
        {"replication part", [] { return WriteRecord(FRZ_WorldDebugReplicationData()); }, 2},
        {"location part", [] { return WriteRecord(FRZ_WorldDebugLocationData()); }, 2},
        {"location rule", [] { return WriteRecord(FRZ_WorldDebugLocationRule()); }, 1},
        {"population part", [] { return WriteRecord(FRZ_WorldDebugPopulationData()); }, 1},
        {"spatial part", [] { return WriteRecord(FRZ_WorldDebugSpatialData()); }, 1},
        {"entry", [] { return WriteRecord(FRZ_WorldDebugEntry()); }, 14},
        {"frame body", [] { return WriteRecord(FRZ_WorldDebugFrame()); }, 2},
        {"query", [] { return WriteRecord(FRZ_WorldDebugQuery()); }, 2},
        {"statistics table", [] { return WriteRecord(FRZ_WorldDebugStatGroup()); }, 2},
        {"column", [] { return WriteRecord(FRZ_WorldDebugStatColumn()); }, 1},
        {"row", [] { return WriteRecord(FRZ_WorldDebugStatRow()); }, 2},
        {"finding", [] { return WriteRecord(FRZ_WorldDebugStatFinding()); }, 1},
        {"capture issue (Unavailable, count 1)", [] { return WriteRecord(WireDefaultIssue()); }, 1},
        {"capture source", [] { return WriteRecord(FRZ_WorldDebugCaptureSource()); }, 1},
    };
    for (const FCase& Case : Cases)
    {
        const TArray<uint8> Bytes = Case.Write();
        EXPECT_EQ(Bytes.Num(), Case.Bytes) << Case.Kind;
        // The length alone would not notice a bit set for a field whose bytes are missing, so the
        // mask bytes are checked to be zero too.
        for (const uint8 Byte : Bytes) EXPECT_EQ(Byte, 0) << Case.Kind;
    }
}

TEST(WorldDebugReportRecords, DefaultsThatAreNotZeroReadBackFromAnEmptyMask)
{
    // Readers fill records their callers made fresh; a clear bit leaves the field as made.
    FRZ_WorldDebugEntry Entry;
    // Fourteen zero bytes are the six empty masks of an entry. A reader that cleared absent fields
    // instead of leaving them would turn both flags below to false.
    ASSERT_TRUE(ReadRecord(FWire().Zeros(14).Data, Entry));
    EXPECT_TRUE(Entry.bHasPosition);
    EXPECT_TRUE(Entry.bDetailsAvailable);

    FRZ_WorldDebugFact Fact;
    ASSERT_TRUE(ReadRecord(FWire().U8(0).Data, Fact));
    EXPECT_TRUE(Fact.bShowInInspector);

    FRZ_WorldDebugQuery Query;
    ASSERT_TRUE(ReadRecord(FWire().U16(0).Data, Query));
    // Both defaults are non-zero, so a zero in the stream would be a real difference and has to be
    // written. 0x7FFFF has its 19 low bits set, as many as there are layer numbers from 0 to 18 in
    // the frame's layer map.
    EXPECT_EQ(Query.ObservationLimit, 16384);
    EXPECT_EQ(Query.LayerMask, 0x7FFFFu);

    FRZ_WorldDebugStatGroup Group;
    ASSERT_TRUE(ReadRecord(FWire().U16(0).Data, Group));
    EXPECT_TRUE(Group.bFollowSelection);
    EXPECT_TRUE(Group.bComplete);

    FRZ_WorldDebugStatColumn Column;
    ASSERT_TRUE(ReadRecord(FWire().U8(0).Data, Column));
    EXPECT_TRUE(Column.bInitiallyAvailable);

    FRZ_WorldDebugStatRow Row;
    ASSERT_TRUE(ReadRecord(FWire().U16(0).Data, Row));
    // A row and a finding start at severity 1, not 0. A severity of 0 therefore sets a bit and
    // costs a byte, while 1 costs nothing.
    EXPECT_EQ(Row.Severity, 1);

    FRZ_WorldDebugStatFinding Finding;
    ASSERT_TRUE(ReadRecord(FWire().U8(0).Data, Finding));
    EXPECT_EQ(Finding.Severity, 1);

    // A default-made issue starts Complete with count 0; the wire's default is Unavailable, 1.
    FRZ_WorldDebugCaptureIssue Issue;
    // The exception to the rule at the top of this test: for State and Count a clear bit makes the
    // reader assign the wire's default. If it left the fields as made, an issue written as
    // Unavailable with count 1 would come back as Complete with count 0.
    ASSERT_TRUE(ReadRecord(FWire().U8(0).Data, Issue));
    EXPECT_EQ(Issue.State, ERZ_WorldDebugCaptureState::Unavailable);
    EXPECT_EQ(Issue.Count, 1);
}

TEST(WorldDebugReportRecords, FieldsSetToTheirDefaultsCostNothing)
{
    FRZ_WorldDebugEntry Entry;
    Entry.Key = TEXT("");
    Entry.bHasPosition = true;
    Entry.bDetailsAvailable = true;
    // NaN compares unequal to everything, itself included, so a plain comparison with the default
    // would set the bit. The writer counts it as nothing to send, and the reader keeps the value
    // the field was made with.
    Entry.Yaw = std::numeric_limits<double>::quiet_NaN();
    Entry.PCG.PCGEventAge = std::numeric_limits<double>::quiet_NaN();
    // Negative zero equals zero, so the position counts as the default and sets no bit. The sign
    // is not carried: the reader is left with the position its record was made with.
    Entry.Position = FVector(0.0, -0.0, 0.0);
    EXPECT_EQ(WriteRecord(Entry), FWire().Zeros(14).Data);

    FRZ_WorldDebugFrame Frame;
    // These two assignments repeat the query's own defaults. The frame sends its nested query
    // under bit 10 only if it differs from a default query, so here not even the query's two mask
    // bytes appear.
    Frame.Query.LayerMask = 0x7FFFF;
    Frame.Query.ObservationLimit = 16384;
    Frame.WorldSize = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(WriteRecord(Frame), FWire().U16(0).Data) << "the default query by its equality sets no bit";

    FRZ_WorldDebugStatRow Row;
    Row.Severity = 1;
    EXPECT_EQ(WriteRecord(Row), FWire().U16(0).Data);
}

TEST(WorldDebugReportRecords, ANaNIsNotWrittenAndAnInfinityFailsTheRecord)
{
    FRZ_WorldDebugPCGData NaN;
    NaN.PCGEventAge = std::numeric_limits<double>::quiet_NaN();
    // The NaN is lost in transit and shows up as the default 0.0. A reader cannot tell from this
    // field alone whether the age was NaN or zero.
    FRZ_WorldDebugPCGData Read;
    ASSERT_TRUE(ReadRecord(WriteRecord(NaN), Read));
    EXPECT_EQ(Read.PCGEventAge, 0.0);

    FRZ_WorldDebugPCGData Infinite;
    Infinite.PCGEventAge = std::numeric_limits<double>::infinity();
    // Set to true first, so that the false expected below can only have come from the write.
    bool bOk = true;
    WriteRecord(Infinite, bOk);
    EXPECT_FALSE(bOk) << "+infinity sets bit 27 and the double refuses it";

    FRZ_WorldDebugEntry Path;
    // The NaN rule covers single fields at the top of a record, not the inside of an array. A path
    // that is not empty is written point by point, and the NaN in the second point fails the whole
    // record although the first point is fine.
    Path.FeaturePath = {FVector(1.0, 2.0, 3.0), FVector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0)};
    bOk = true;
    WriteRecord(Path, bOk);
    EXPECT_FALSE(bOk) << "a NaN inside a written point";
}

// ---------------------------------------------------------------------------------------------
// Byte-exact records

TEST(WorldDebugReportRecords, FactsCarryOnlyWhatDiffers)
{
    // The mask 0x06 is bits 1 and 2, label and value. The texts follow in bit order and are
    // numbered as they are met, so "Seed" is text 1 and "42" is text 2. The id, bit 0, is unset
    // and takes no number.
    FRZ_WorldDebugFact Labelled(Text("Seed"), Text("42"));
    EXPECT_EQ(WriteRecord(Labelled), FWire().U8(0x06).NewText(1, "Seed").NewText(2, "42").Data);

    FRZ_WorldDebugFact Hidden;
    // This flag starts as true, so it is the value false that has to travel: bit 4 in the mask and
    // then a byte 0. A set bit says that the field is present, not that the flag is on.
    Hidden.bShowInInspector = false;
    EXPECT_EQ(WriteRecord(Hidden), FWire().U8(0x10).U8(0).Data);

    FRZ_WorldDebugFact Retained;
    Retained.bRetainInSummary = true;
    EXPECT_EQ(WriteRecord(Retained), FWire().U8(0x20).U8(1).Data);

    FRZ_WorldDebugFact Named;
    // Names go through the same text table as strings and look the same on the wire. The mask 0x09
    // is bits 0 and 3, so the id comes first and the severity byte, 2 for Error, follows.
    Named.Id = FName(TEXT("Grid"));
    Named.Severity = ERZ_WorldDebugSeverity::Error;
    EXPECT_EQ(WriteRecord(Named), FWire().U8(0x09).NewText(1, "Grid").U8(2).Data);
}

TEST(WorldDebugReportRecords, EntryOwnFieldsInBitOrderAfterTheFiveParts)
{
    // The masks of the five parts, left empty. They precede the entry's own mask, so the expected
    // bytes of a case are these ten followed by Own.
    const TArray<uint8> Parts = FWire().Zeros(10).Data;
    struct FCase
    {
        const char* What;
        std::function<void(FRZ_WorldDebugEntry&)> Set;
        TArray<uint8> Own;
    };
    // In the first case 0x180 is bits 7 and 8, so the layer byte (18 for Paths) comes before the
    // state byte (3 for Present). A vector is sent whole once it differs at all: the extent (8, 0)
    // writes its zero as well. The path of two points is a count and six doubles, 4 + 48 bytes
    // after the four of the mask.
    const FCase Cases[] = {
        {"layer Paths, state Present", [](FRZ_WorldDebugEntry& E) { E.Layer = ERZ_WorldDebugLayer::Paths; E.State = ERZ_WorldDebugState::Present; },
         FWire().U32(0x00000180).U8(0x12).U8(0x03).Data},
        {"bStatsSummary alone", [](FRZ_WorldDebugEntry& E) { E.bStatsSummary = true; }, FWire().U32(0x01000000).U8(1).Data},
        {"no position", [](FRZ_WorldDebugEntry& E) { E.bHasPosition = false; }, FWire().U32(1u << 15).U8(0).Data},
        {"no details", [](FRZ_WorldDebugEntry& E) { E.bDetailsAvailable = false; }, FWire().U32(1u << 25).U8(0).Data},
        {"a path of two points", [](FRZ_WorldDebugEntry& E) { E.FeaturePath = {FVector(1.0, 2.0, 3.0), FVector(-4.0, 5.5, 0.25)}; },
         FWire().U32(1u << 5).I32(2).F64(1.0).F64(2.0).F64(3.0).F64(-4.0).F64(5.5).F64(0.25).Data},
        {"three indicators, one out of range",
         [](FRZ_WorldDebugEntry& E) { E.Indicators = {ERZ_WorldDebugState::Present, ERZ_WorldDebugState::Pending, static_cast<ERZ_WorldDebugState>(7)}; },
         FWire().U32(1u << 23).I32(3).U8(3).U8(2).U8(7).Data},
        {"extent and yaw", [](FRZ_WorldDebugEntry& E) { E.Extent = FVector2D(8.0, 0.0); E.Yaw = 90.0; },
         FWire().U32((1u << 11) | (1u << 12)).F64(8.0).F64(0.0).F64(90.0).Data},
    };
    // Checked in both directions: the bytes written must match the hand-built ones, and reading
    // those bytes and writing the result must give them again. The indicator with value 7 passes
    // through unchanged, so range checks on such values have to happen after decoding.
    for (const FCase& Case : Cases)
    {
        FRZ_WorldDebugEntry Entry;
        Case.Set(Entry);
        const TArray<uint8> Expected = FWire().Append(Parts).Append(Case.Own).Data;
        const TArray<uint8> Bytes = WriteRecord(Entry);
        EXPECT_EQ(Bytes, Expected) << Case.What;
        bool bRead = false;
        EXPECT_EQ(RoundTrip<FRZ_WorldDebugEntry>(Bytes, bRead), Expected) << Case.What;
        EXPECT_TRUE(bRead) << Case.What << ": the coder checks no ranges";
    }
}

TEST(WorldDebugReportRecords, ATextUsedTwiceInAnEntryIsWrittenOnceAndReadInItsFirstCase)
{
    FRZ_WorldDebugEntry Entry;
    // The text table ignores letter case, so "ABC" finds the entry made for "abc". The mask 0x5 is
    // bits 0 and 2: the key is spelled out as text 1 and the label is only the reference 1. The
    // capitals are nowhere in the stream, so the label comes back in lower case.
    Entry.Key = TEXT("abc");
    Entry.Label = TEXT("ABC");
    const TArray<uint8> Bytes = WriteRecord(Entry);
    EXPECT_EQ(Bytes, FWire().Zeros(10).U32(0x5).NewText(1, "abc").U32(1).Data);

    FRZ_WorldDebugEntry Read;
    ASSERT_TRUE(ReadRecord(Bytes, Read));
    EXPECT_EQ(Read.Key, Text("abc"));
    EXPECT_EQ(Read.Label, Text("abc"));
}

TEST(WorldDebugReportRecords, PartsAndNestedRecordsByteForByte)
{
    FRZ_WorldDebugPCGData Grids;
    // An array of records is a 32-bit count followed by its elements, and each element starts with
    // its own mask. Two default previews are therefore one zero byte each after the count of 2.
    Grids.PCGPreviewGrids.SetNum(2);
    EXPECT_EQ(WriteRecord(Grids), FWire().U32(1u << 7).I32(2).U8(0).U8(0).Data) << "two default previews: their own empty masks";

    FRZ_WorldDebugLocationData Rules;
    FRZ_WorldDebugLocationRule Rule;
    // The rule's mask 0x19 is bits 0, 3 and 4: kind, radius and label. Its position and extent
    // stay at their defaults and are absent. The label takes number 1 because nested records share
    // the text table of the stream they are in.
    Rule.Kind = 2;
    Rule.Radius = 150.0;
    Rule.Label = TEXT("Origin");
    Rules.LocationRules.Add(Rule);
    EXPECT_EQ(WriteRecord(Rules), FWire().U16(1u << 4).I32(1).U8(0x19).U8(2).F64(150.0).NewText(1, "Origin").Data);

    FRZ_WorldDebugReplicationData Net;
    // The mask 0x0013 is bits 0, 1 and 4: the flag, the kind (8 for Vehicle) and the cull
    // distance. Bits 2 and 3 belong to the two texts left empty, and nothing marks their place
    // between the kind and the distance.
    Net.bNetActor = true;
    Net.NetKind = ERZ_WorldDebugNetKind::Vehicle;
    Net.NetCullDistance = 1500.0;
    EXPECT_EQ(WriteRecord(Net), FWire().U16(0x0013).U8(1).U8(8).F64(1500.0).Data);

    FRZ_WorldDebugPCGOutput Output;
    Output.Position = FVector(1.0, 0.0, -1.0);
    EXPECT_EQ(WriteRecord(Output), FWire().U8(0x10).F64(1.0).F64(0.0).F64(-1.0).Data);
}

TEST(WorldDebugReportRecords, ReadersTakeEveryBitOfTheirFieldCount)
{
    FRZ_WorldDebugSpatialData Spatial;
    // One stream with the eight fields in bit order: three flags, the integers 7 and 3, a fourth
    // flag, the age 2.5 and an array with one text. That is 41 bytes in all. A field read out of
    // order or at the wrong width would shift what follows, and the values below would not match.
    const TArray<uint8> AllEight = FWire().U8(0xFF).U8(1).U8(1).U8(1).I32(7).I32(3).U8(1).F64(2.5).I32(1).NewText(1, "player:0").Data;
    ASSERT_TRUE(ReadRecord(AllEight, Spatial));
    EXPECT_TRUE(Spatial.bNativeSource && Spatial.bNativeTarget && Spatial.bTargetsObserved && Spatial.bDemandObserved);
    EXPECT_EQ(Spatial.NativeTargets, 7);
    EXPECT_EQ(Spatial.NativeLoaded, 3);
    EXPECT_EQ(Spatial.NativeDemandAge, 2.5);
    ASSERT_EQ(Spatial.NativeSources.Num(), 1);
    EXPECT_EQ(Spatial.NativeSources[0], Text("player:0"));

    FRZ_WorldDebugLocationData Location;
    // A writer leaves this bit clear for an empty array, as the default records show. The reader
    // still takes the longer form, a set bit with a count of 0, and gives an empty array.
    ASSERT_TRUE(ReadRecord(FWire().U16(1u << 5).I32(0).Data, Location)) << "bit 5 with count 0";
    EXPECT_EQ(Location.LocationRuleSummary.Num(), 0);

    FRZ_WorldDebugReplicationData Net;
    // The byte 200 is kept in the enum as it is. Code that switches on the kind after a bare
    // decode has to expect values without a name.
    ASSERT_TRUE(ReadRecord(FWire().U16(0x0002).U8(200).Data, Net)) << "an out-of-range kind is the validation's business";
    EXPECT_EQ(static_cast<uint8>(Net.NetKind), 200);
}

TEST(WorldDebugReportRecords, FrameBodyAndQueryBytes)
{
    FRZ_WorldDebugFrame Limited;
    // Two masks in a row: bit 10 of the frame announces the query, and the query opens with its
    // own mask, 0x0002 for the limit. After these four bytes comes 4096 as a 32-bit integer.
    Limited.Query.ObservationLimit = 4096;
    EXPECT_EQ(WriteRecord(Limited), FWire().U16(1u << 10).U16(0x0002).I32(4096).Data);

    FRZ_WorldDebugFrame Covered;
    // The fields come in bit order, 4, 6, 8 and 9, whatever the order of the assignments. The
    // layer map is a count of pairs and then, for each pair, one byte for the layer (4 for
    // Foliage) and a 32-bit count.
    Covered.CapturedAt = 12.5;
    Covered.CoverageExtent = FVector2D(100.0, 50.0);
    Covered.Omitted = 3;
    Covered.LayerOmissions.Add(ERZ_WorldDebugLayer::Foliage, 3);
    EXPECT_EQ(WriteRecord(Covered),
              FWire().U16((1u << 4) | (1u << 6) | (1u << 8) | (1u << 9)).F64(12.5).F64(100.0).F64(50.0).I32(3).I32(1).U8(4).I32(3).Data);

    FRZ_WorldDebugQuery Query;
    // The mask 0x00D0 is bits 4, 6 and 7. The array of keys is a count of 2 with two new texts,
    // then the client flag and the client id 2 follow. The limit and the layer mask keep their
    // defaults and take no bytes.
    Query.SelectedKeys = {TEXT("a"), TEXT("b")};
    Query.bHasClient = true;
    Query.ClientId = 2;
    EXPECT_EQ(WriteRecord(Query), FWire().U16(0x00D0).I32(2).NewText(1, "a").NewText(2, "b").U8(1).I32(2).Data);

    FRZ_WorldDebugFrame CaseOnly;
    // An empty string is the default of both fields, so assigning one leaves the query equal to a
    // default query, and the frame writes its mask and nothing else.
    CaseOnly.Query.SelectedKey = TEXT("");
    CaseOnly.Query.Grid = TEXT("");
    EXPECT_EQ(WriteRecord(CaseOnly), FWire().U16(0).Data);
}

TEST(WorldDebugReportRecords, StatisticsTablesByteForByte)
{
    FRZ_WorldDebugStatGroup Incomplete;
    Incomplete.bComplete = false;
    EXPECT_EQ(WriteRecord(Incomplete), FWire().U16(0x0080).U8(0).Data);

    FRZ_WorldDebugStatGroup Named;
    // The mask 0x0009 is bits 0 and 3, id and label. bFollowSelection, bit 1, and bComplete, bit
    // 7, start as true and are absent here, so a clear bit must not be taken for false.
    Named.Id = TEXT("layer:3");
    Named.Label = TEXT("Construction");
    EXPECT_EQ(WriteRecord(Named), FWire().U16(0x0009).NewText(1, "layer:3").NewText(2, "Construction").Data);

    const std::string Reason = "Remote report limit reached. Open the local debugger.";
    FRZ_WorldDebugCaptureIssue Limit;
    Limit.State = ERZ_WorldDebugCaptureState::ReportLimit;
    // A count of 1 is the wire's default for an issue, so bit 1 stays clear although the field was
    // assigned: 0x0D is bits 0, 2 and 3. The state byte 7 is ReportLimit, and unit and reason are
    // texts 1 and 2.
    Limit.Count = 1;
    Limit.Unit = TEXT("tables");
    Limit.Reason = FString(Reason.c_str());
    EXPECT_EQ(WriteRecord(Limit), FWire().U8(0x0D).U8(7).NewText(1, "tables").NewText(2, Reason).Data);
    // Adding a source changes the mask from 0x0D to 0x1D and puts the array at the end. The
    // source's path continues the numbering of the issue as text 3, since both are in one stream.
    Limit.Sources.AddDefaulted_GetRef().Path = TEXT("Caves");
    EXPECT_EQ(WriteRecord(Limit), FWire().U8(0x1D).U8(7).NewText(1, "tables").NewText(2, Reason).I32(1).U8(0x01).NewText(3, "Caves").Data);

    FRZ_WorldDebugCaptureIssue Merged;
    EXPECT_EQ(WriteRecord(Merged), FWire().U8(0x03).U8(0).I32(0).Data) << "a default-made issue (Complete, 0) differs from the wire default";

    FRZ_WorldDebugStatColumn Helped;
    Helped.HelpText = TEXT("Help");
    EXPECT_EQ(WriteRecord(Helped), FWire().U8(0x40).NewText(1, "Help").Data) << "HelpText travels last";

    FRZ_WorldDebugStatRow Cells;
    // Each cell has a mask of its own. 0x03 is kind and count (1, then 5), 0x05 is kind and
    // measurement (2, then 2.5), and the untouched third cell is a single 0x00. The empty cell
    // must still take its byte, or the cells after it would move to the wrong columns.
    Cells.Values.SetNum(3);
    Cells.Values[0].Kind = ERZ_WorldDebugStatValueKind::Count;
    Cells.Values[0].Count = 5;
    Cells.Values[1].Kind = ERZ_WorldDebugStatValueKind::Measurement;
    Cells.Values[1].Measurement = 2.5;
    EXPECT_EQ(WriteRecord(Cells), FWire().U16(1u << 2).I32(3).U8(0x03).U8(1).I32(5).U8(0x05).U8(2).F64(2.5).U8(0x00).Data);

    FRZ_WorldDebugStatFinding Finding;
    // The mask 0x37 is bits 0, 1, 2, 4 and 5; the numerator, bit 3, is still 0 and is left out.
    // The second column differs from the rule id only in case, so it is written as the reference
    // 1, while "Placed" becomes text 2.
    Finding.RuleId = FName(TEXT("Placement"));
    Finding.Severity = 3;
    Finding.bHasRatio = true;
    Finding.Denominator = 4;
    Finding.Columns = {FName(TEXT("Placed")), FName(TEXT("placement"))};
    EXPECT_EQ(WriteRecord(Finding),
              FWire().U8(0x37).NewText(1, "Placement").U8(3).U8(1).I32(4).I32(2).NewText(2, "Placed").U32(1).Data);
}

// ---------------------------------------------------------------------------------------------
// Which bit each field travels under

namespace
{
template <typename T>
struct FFieldCase
{
    // The bit that Set is expected to turn on. Set must change one field to something other than
    // its default, otherwise the mask stays empty and the case fails.
    int32 Bit;
    std::function<void(T&)> Set;
};

// Each setter alone must give exactly its bit, and the record must read back to the same bytes.
template <typename T>
void ExpectEachFieldOnItsBit(const char* Kind, int32 FieldCount, const std::vector<FFieldCase<T>>& Cases, const T& Start = T())
{
    // The width rule for masks: 1 byte up to 8 fields, 2 up to 16, otherwise 4. A record that
    // grows from 8 to 9 fields thus changes the length of its mask and the place of all that
    // follows it.
    const int32 Width = FieldCount <= 8 ? 1 : FieldCount <= 16 ? 2 : 4;
    // A new field needs a new case and a higher FieldCount in the calling test. The ASSERT leaves
    // this function before the loop, so a table of the wrong size gives one message instead of
    // many.
    ASSERT_EQ(static_cast<int32>(Cases.size()), FieldCount) << Kind << ": one case per field";
    uint32 Seen = 0;
    for (const FFieldCase<T>& Case : Cases)
    {
        // Each case begins again from Start, so bits do not pile up from one case to the next.
        // Start has to be a record that writes an empty mask, which is why capture issues pass
        // their own.
        T Record = Start;
        Case.Set(Record);
        const TArray<uint8> Bytes = WriteRecord(Record);
        EXPECT_EQ(MaskOf(Bytes, Width), 1u << Case.Bit) << Kind << " bit " << Case.Bit;
        // A mask with the right bit but no bytes after it would pass the check above. The record
        // has to be longer than its mask.
        EXPECT_GT(Bytes.Num(), Width) << Kind << " bit " << Case.Bit << ": the field follows its mask";
        bool bRead = false;
        EXPECT_EQ(RoundTrip<T>(Bytes, bRead), Bytes) << Kind << " bit " << Case.Bit;
        EXPECT_TRUE(bRead) << Kind << " bit " << Case.Bit;
        Seen |= 1u << Case.Bit;
    }
    // With as many cases as fields, a full pattern also proves that no bit was used twice: 29
    // fields must give 0x1FFFFFFF. Thirty-two fields are handled apart because shifting a 32-bit
    // one by 32 is undefined.
    EXPECT_EQ(Seen, FieldCount == 32 ? 0xFFFFFFFFu : (1u << FieldCount) - 1u) << Kind;
}
}

TEST(WorldDebugReportRecords, EveryFieldOfTheFactAndTheFivePartsTravelsUnderItsBit)
{
    using FFact = FRZ_WorldDebugFact;
    // The setter for bit 4 assigns false, since that flag starts as true. Giving true there would
    // leave the fact at its default and its mask at zero.
    ExpectEachFieldOnItsBit<FFact>("fact", 6,
                                   {{0, [](FFact& R) { R.Id = FName(TEXT("Id")); }},
                                    {1, [](FFact& R) { R.Label = TEXT("L"); }},
                                    {2, [](FFact& R) { R.Value = TEXT("V"); }},
                                    {3, [](FFact& R) { R.Severity = ERZ_WorldDebugSeverity::Warning; }},
                                    {4, [](FFact& R) { R.bShowInInspector = false; }},
                                    {5, [](FFact& R) { R.bRetainInSummary = true; }}});

    using FPCG = FRZ_WorldDebugPCGData;
    // With 29 fields this part fills most of a four-byte mask. Arrays get one default element,
    // because an empty array is the default and sets no bit, and a single non-zero component is
    // enough to send a whole vector. The output count of -1 shows that the sign survives the trip.
    ExpectEachFieldOnItsBit<FPCG>("PCG part", 29,
                                  {{0, [](FPCG& R) { R.PCGScope = ERZ_WorldDebugPCGScope::LocalComponent; }},
                                   {1, [](FPCG& R) { R.PCGTrigger = ERZ_WorldDebugPCGTrigger::Runtime; }},
                                   {2, [](FPCG& R) { R.PCGProfile = TEXT("p"); }},
                                   {3, [](FPCG& R) { R.PCGIdentity = TEXT("i"); }},
                                   {4, [](FPCG& R) { R.PCGOriginal = TEXT("o"); }},
                                   {5, [](FPCG& R) { R.PCGOriginalLabel = TEXT("ol"); }},
                                   {6, [](FPCG& R) { R.PCGGridSize = 25600; }},
                                   {7, [](FPCG& R) { R.PCGPreviewGrids.AddDefaulted(); }},
                                   {8, [](FPCG& R) { R.PCGPreviewOmitted = 2; }},
                                   {9, [](FPCG& R) { R.PCGCellCoordinates = TEXT("1,2"); }},
                                   {10, [](FPCG& R) { R.bPCGDomain = true; }},
                                   {11, [](FPCG& R) { R.bPCGCell = true; }},
                                   {12, [](FPCG& R) { R.bPCGPartitionBoundsOnly = true; }},
                                   {13, [](FPCG& R) { R.PCGPlacementIssue = TEXT("x"); }},
                                   {14, [](FPCG& R) { R.bPCGBrushBounds = true; }},
                                   {15, [](FPCG& R) { R.PCGBrushCenter = FVector(0.0, 0.0, 1.0); }},
                                   {16, [](FPCG& R) { R.PCGBrushExtent = FVector(1.0, 0.0, 0.0); }},
                                   {17, [](FPCG& R) { R.bPCGGenerated = true; }},
                                   {18, [](FPCG& R) { R.PCGOutputs = -1; }},
                                   {19, [](FPCG& R) { R.bResourcesAvailable = true; }},
                                   {20, [](FPCG& R) { R.PCGResources = 9; }},
                                   {21, [](FPCG& R) { R.PCGContent.AddDefaulted(); }},
                                   {22, [](FPCG& R) { R.PCGContentOmitted = 1; }},
                                   {23, [](FPCG& R) { R.PCGContentUnresolved = 1; }},
                                   {24, [](FPCG& R) { R.bPCGContentSampled = true; }},
                                   {25, [](FPCG& R) { R.PCGLastEvent = TEXT("Generated"); }},
                                   {26, [](FPCG& R) { R.bHasEventAge = true; }},
                                   {27, [](FPCG& R) { R.PCGEventAge = 0.5; }},
                                   {28, [](FPCG& R) { R.PCGCompletions = 3; }}});

    using FGrid = FRZ_WorldDebugPCGGridPreview;
    // Min and Max each differ from zero in only one component, a different one in each case. A
    // comparison that looked at a single component would miss one of them and leave its bit clear.
    ExpectEachFieldOnItsBit<FGrid>("grid preview", 6,
                                   {{0, [](FGrid& R) { R.GridSize = 3200; }},
                                    {1, [](FGrid& R) { R.Min = FVector2D(-1.0, 0.0); }},
                                    {2, [](FGrid& R) { R.Max = FVector2D(0.0, 1.0); }},
                                    {3, [](FGrid& R) { R.Original = TEXT("o"); }},
                                    {4, [](FGrid& R) { R.Profile = TEXT("p"); }},
                                    {5, [](FGrid& R) { R.DomainProfile = TEXT("d"); }}});

    using FOut = FRZ_WorldDebugPCGOutput;
    // Only the middle component of the position is set, which complements the brush center and
    // extent above that use the third and the first.
    ExpectEachFieldOnItsBit<FOut>("content element", 5,
                                  {{0, [](FOut& R) { R.Key = TEXT("k"); }},
                                   {1, [](FOut& R) { R.Label = TEXT("l"); }},
                                   {2, [](FOut& R) { R.Kind = TEXT("Mesh"); }},
                                   {3, [](FOut& R) { R.Resource = TEXT("r"); }},
                                   {4, [](FOut& R) { R.Position = FVector(0.0, 2.0, 0.0); }}});

    using FNet = FRZ_WorldDebugReplicationData;
    // Nine fields are the first number that needs a two-byte mask. The client text travels under
    // bit 8, the lowest bit of the second byte, so the two lower cases of the width rule meet
    // here.
    ExpectEachFieldOnItsBit<FNet>("replication part", 9,
                                  {{0, [](FNet& R) { R.bNetActor = true; }},
                                   {1, [](FNet& R) { R.NetKind = ERZ_WorldDebugNetKind::Effect; }},
                                   {2, [](FNet& R) { R.NetActorClass = TEXT("c"); }},
                                   {3, [](FNet& R) { R.NetRelevancyPolicy = TEXT("p"); }},
                                   {4, [](FNet& R) { R.NetCullDistance = 10.0; }},
                                   {5, [](FNet& R) { R.bNetDistanceRelevancy = true; }},
                                   {6, [](FNet& R) { R.bNetClientObserved = true; }},
                                   {7, [](FNet& R) { R.NetConnectionState = TEXT("Open acknowledged"); }},
                                   {8, [](FNet& R) { R.NetClient = TEXT("player:1"); }}});

    using FLoc = FRZ_WorldDebugLocationData;
    // Bits 4 and 5 are both arrays, of rules and of facts, and one default element in each adds
    // just a one-byte mask after the count. The flags for distance and nearest source have bits
    // apart from their values, and the coder does not link them.
    ExpectEachFieldOnItsBit<FLoc>("location part", 13,
                                  {{0, [](FLoc& R) { R.LocationContext = TEXT("c"); }},
                                   {1, [](FLoc& R) { R.LocationType = TEXT("t"); }},
                                   {2, [](FLoc& R) { R.bLocationOwned = true; }},
                                   {3, [](FLoc& R) { R.bLocationAlwaysLoaded = true; }},
                                   {4, [](FLoc& R) { R.LocationRules.AddDefaulted(); }},
                                   {5, [](FLoc& R) { R.LocationRuleSummary.AddDefaulted(); }},
                                   {6, [](FLoc& R) { R.LocationRulesOmitted = 4; }},
                                   {7, [](FLoc& R) { R.bHasDistance = true; }},
                                   {8, [](FLoc& R) { R.LocationDistance = 120; }},
                                   {9, [](FLoc& R) { R.bSourcesObserved = true; }},
                                   {10, [](FLoc& R) { R.LocationSourcesInRange = 2; }},
                                   {11, [](FLoc& R) { R.bHasNearestSource = true; }},
                                   {12, [](FLoc& R) { R.LocationNearestSource = 33.0; }}});

    using FRule = FRZ_WorldDebugLocationRule;
    // Five fields fit one byte and leave bits 5 to 7 unused. A reader refuses those, as the test
    // of refused masks shows with 0x20.
    ExpectEachFieldOnItsBit<FRule>("location rule", 5,
                                   {{0, [](FRule& R) { R.Kind = 4; }},
                                    {1, [](FRule& R) { R.Position = FVector(1.0, 1.0, 1.0); }},
                                    {2, [](FRule& R) { R.Extent = FVector2D(3.0, 4.0); }},
                                    {3, [](FRule& R) { R.Radius = 5.0; }},
                                    {4, [](FRule& R) { R.Label = TEXT("Start"); }}});

    using FPop = FRZ_WorldDebugPopulationData;
    // The flag for the sample age and the age itself are independent on the wire: bit 5 is written
    // here while the flag stays false.
    ExpectEachFieldOnItsBit<FPop>("population part", 6,
                                  {{0, [](FPop& R) { R.PopulationType = TEXT("Deer"); }},
                                   {1, [](FPop& R) { R.bPopulationSource = true; }},
                                   {2, [](FPop& R) { R.bPopulationCell = true; }},
                                   {3, [](FPop& R) { R.PopulationRequests = 6; }},
                                   {4, [](FPop& R) { R.bHasSampleAge = true; }},
                                   {5, [](FPop& R) { R.PopulationSampleAge = 1.25; }}});

    using FSpatial = FRZ_WorldDebugSpatialData;
    // Eight fields use up the one-byte mask, so this part has no spare bit and no mask value that
    // its reader could refuse. A ninth field would widen the mask to two bytes, and with it the
    // run of ten bytes before an entry's own mask.
    ExpectEachFieldOnItsBit<FSpatial>("spatial part", 8,
                                      {{0, [](FSpatial& R) { R.bNativeSource = true; }},
                                       {1, [](FSpatial& R) { R.bNativeTarget = true; }},
                                       {2, [](FSpatial& R) { R.bTargetsObserved = true; }},
                                       {3, [](FSpatial& R) { R.NativeTargets = 11; }},
                                       {4, [](FSpatial& R) { R.NativeLoaded = 10; }},
                                       {5, [](FSpatial& R) { R.bDemandObserved = true; }},
                                       {6, [](FSpatial& R) { R.NativeDemandAge = 0.75; }},
                                       {7, [](FSpatial& R) { R.NativeSources = {TEXT("player:0")}; }}});
}

TEST(WorldDebugReportRecords, EveryOwnFieldOfTheEntryTravelsUnderItsBit)
{
    // The own mask follows the ten bytes of the five default parts.
    using FEntry = FRZ_WorldDebugEntry;
    // The shared helper looks for the mask at the start of a record, but an entry starts with the
    // masks of its parts. The loop below repeats the helper's checks at offset 10. Two of the
    // setters, bits 15 and 25, assign false because those flags start as true.
    const std::vector<FFieldCase<FEntry>> Cases = {
        {0, [](FEntry& R) { R.Key = TEXT("k"); }},
        {1, [](FEntry& R) { R.ReceiptKey = TEXT("r"); }},
        {2, [](FEntry& R) { R.Label = TEXT("l"); }},
        {3, [](FEntry& R) { R.ContextName = TEXT("c"); }},
        {4, [](FEntry& R) { R.ContentSummary = TEXT("s"); }},
        {5, [](FEntry& R) { R.FeaturePath = {FVector(1.0, 2.0, 3.0)}; }},
        {6, [](FEntry& R) { R.bTerrainSpline = true; }},
        {7, [](FEntry& R) { R.Layer = ERZ_WorldDebugLayer::Caves; }},
        {8, [](FEntry& R) { R.State = ERZ_WorldDebugState::Different; }},
        {9, [](FEntry& R) { R.bCampDetail = true; }},
        {10, [](FEntry& R) { R.Position = FVector(0.0, 0.0, -5.0); }},
        {11, [](FEntry& R) { R.Extent = FVector2D(0.0, 2.0); }},
        {12, [](FEntry& R) { R.Yaw = -45.0; }},
        {13, [](FEntry& R) { R.Radius = 100.0; }},
        {14, [](FEntry& R) { R.OuterRadius = 200.0; }},
        {15, [](FEntry& R) { R.bHasPosition = false; }},
        {16, [](FEntry& R) { R.bCell = true; }},
        {17, [](FEntry& R) { R.bActive = true; }},
        {18, [](FEntry& R) { R.bDemanded = true; }},
        {19, [](FEntry& R) { R.Grid = TEXT("Grid128"); }},
        {20, [](FEntry& R) { R.Parent = TEXT("p"); }},
        {21, [](FEntry& R) { R.Requesters = {TEXT("player:0"), TEXT("player:1")}; }},
        {22, [](FEntry& R) { R.AddFact(TEXT("Seed"), TEXT("1")); }},
        {23, [](FEntry& R) { R.Indicators = {ERZ_WorldDebugState::Absent}; }},
        {24, [](FEntry& R) { R.bStatsSummary = true; }},
        {25, [](FEntry& R) { R.bDetailsAvailable = false; }},
        {26, [](FEntry& R) { R.Command = TEXT("tw.Construction.DumpStructureGrid"); }},
        {27, [](FEntry& R) { R.Arguments = {TEXT("7")}; }},
    };
    uint32 Seen = 0;
    for (const FFieldCase<FEntry>& Case : Cases)
    {
        FEntry Entry;
        Case.Set(Entry);
        const TArray<uint8> Bytes = WriteRecord(Entry);
        // Fatal, because the code below reads bytes 0 to 13 by index. Being longer than 14 also
        // shows that the field itself follows its mask.
        ASSERT_GT(Bytes.Num(), 14) << "bit " << Case.Bit;
        for (int32 Index = 0; Index < 10; ++Index) EXPECT_EQ(Bytes[Index], 0) << "bit " << Case.Bit << ": the parts stay at their defaults";
        // Copies bytes 10 to 13, the entry's own mask, so that MaskOf can read them from the
        // front.
        const uint32 Own = MaskOf(TArray<uint8>(Bytes.GetData() + 10, 4), 4);
        EXPECT_EQ(Own, 1u << Case.Bit) << "bit " << Case.Bit;
        bool bRead = false;
        EXPECT_EQ(RoundTrip<FEntry>(Bytes, bRead), Bytes) << "bit " << Case.Bit;
        EXPECT_TRUE(bRead) << "bit " << Case.Bit;
        Seen |= 1u << Case.Bit;
    }
    // Twenty-eight fields give 0x0FFFFFFF. The first mask value beyond them is 0x10000000, the one
    // the reader is shown to refuse.
    EXPECT_EQ(Seen, (1u << 28) - 1u);

    // Members that stay in this process do not travel.
    FEntry Local;
    // Each of these members is given a value that differs from an empty one, and the entry still
    // writes fourteen zero bytes. A decoded entry therefore has them as made, and whoever needs
    // them after a transfer has to fill them again.
    Local.StatsRowKey = TEXT("row");
    Local.StatsActive = true;
    Local.UnavailableNote = TEXT("note");
    Local.RuleIds = {FName(TEXT("Rule"))};
    EXPECT_EQ(WriteRecord(Local), FWire().Zeros(14).Data);
}

TEST(WorldDebugReportRecords, EveryFieldOfTheFrameBodyAndItsTablesTravelsUnderItsBit)
{
    using FFrame = FRZ_WorldDebugFrame;
    // The entries of a frame have no bit here: they travel in streams of their own after the body.
    // Bit 10 is reached by changing one field inside the nested query, since the frame compares
    // the query as a whole.
    ExpectEachFieldOnItsBit<FFrame>("frame body", 11,
                                    {{0, [](FFrame& R) { R.Stats.AddDefaulted(); }},
                                     {1, [](FFrame& R) { R.StatsCapturedAt = 3.0; }},
                                     {2, [](FFrame& R) { R.Availability.Emplace(Text("Editor")); }},
                                     {3, [](FFrame& R) { R.Observer = TEXT("player:0"); }},
                                     {4, [](FFrame& R) { R.CapturedAt = 9.5; }},
                                     {5, [](FFrame& R) { R.CoverageCenter = FVector2D(1.0, 0.0); }},
                                     {6, [](FFrame& R) { R.CoverageExtent = FVector2D(0.0, 1.0); }},
                                     {7, [](FFrame& R) { R.WorldSize = 409600.0; }},
                                     {8, [](FFrame& R) { R.Omitted = 12; }},
                                     {9, [](FFrame& R) { R.LayerOmissions.Add(ERZ_WorldDebugLayer::Paths, 2); }},
                                     {10, [](FFrame& R) { R.Query.SelectedKey = TEXT("player:0"); }}});

    using FQuery = FRZ_WorldDebugQuery;
    // The limit and the layer mask have non-zero defaults, so their cases only need other values,
    // here 1 and 0x3. The ninth field, Grid, falls into the second byte of the mask.
    ExpectEachFieldOnItsBit<FQuery>("query", 9,
                                    {{0, [](FQuery& R) { R.bStats = true; }},
                                     {1, [](FQuery& R) { R.ObservationLimit = 1; }},
                                     {2, [](FQuery& R) { R.LayerMask = 0x3; }},
                                     {3, [](FQuery& R) { R.SelectedKey = TEXT("k"); }},
                                     {4, [](FQuery& R) { R.SelectedKeys = {TEXT("k")}; }},
                                     {5, [](FQuery& R) { R.SelectedLocation = TEXT("loc"); }},
                                     {6, [](FQuery& R) { R.bHasClient = true; }},
                                     {7, [](FQuery& R) { R.ClientId = 4; }},
                                     {8, [](FQuery& R) { R.Grid = TEXT("Grid256"); }}});

    using FGroup = FRZ_WorldDebugStatGroup;
    // The issue added for bit 8 is at the wire's defaults and so contributes one zero byte. The
    // table's bit is set because the array is not empty, whatever its elements contain. Both flags
    // that start as true are set to false.
    ExpectEachFieldOnItsBit<FGroup>("statistics table", 9,
                                    {{0, [](FGroup& R) { R.Id = TEXT("layer:16"); }},
                                     {1, [](FGroup& R) { R.bFollowSelection = false; }},
                                     {2, [](FGroup& R) { R.Layer = 16; }},
                                     {3, [](FGroup& R) { R.Label = TEXT("Caves"); }},
                                     {4, [](FGroup& R) { R.Scope = TEXT("Loaded"); }},
                                     {5, [](FGroup& R) { R.Columns.AddDefaulted(); }},
                                     {6, [](FGroup& R) { R.Rows.AddDefaulted(); }},
                                     {7, [](FGroup& R) { R.bComplete = false; }},
                                     {8, [](FGroup& R) { R.CaptureIssues.Add(WireDefaultIssue()); }}});

    using FColumn = FRZ_WorldDebugStatColumn;
    // bInitiallyAvailable starts as true, so false is what sets bit 4. HelpText has the highest
    // bit, 6, and is thus the last field in a column's bytes.
    ExpectEachFieldOnItsBit<FColumn>("column", 7,
                                     {{0, [](FColumn& R) { R.Id = FName(TEXT("Halls")); }},
                                      {1, [](FColumn& R) { R.Label = TEXT("Halls"); }},
                                      {2, [](FColumn& R) { R.bSummary = true; }},
                                      {3, [](FColumn& R) { R.Decimals = 1; }},
                                      {4, [](FColumn& R) { R.bInitiallyAvailable = false; }},
                                      {5, [](FColumn& R) { R.EquivalentSummary = FName(TEXT("Observed")); }},
                                      {6, [](FColumn& R) { R.HelpText = TEXT("Native cave hall actors."); }}});

    using FRow = FRZ_WorldDebugStatRow;
    // A row has ten fields and a two-byte mask. Position and its flag have separate bits, 8 and 9,
    // and each is written here without the other.
    ExpectEachFieldOnItsBit<FRow>("row", 10,
                                  {{0, [](FRow& R) { R.Key = TEXT("k"); }},
                                   {1, [](FRow& R) { R.Label = TEXT("l"); }},
                                   {2, [](FRow& R) { R.Values.AddDefaulted(); }},
                                   {3, [](FRow& R) { R.Findings.AddDefaulted(); }},
                                   {4, [](FRow& R) { R.Severity = 4; }},
                                   {5, [](FRow& R) { R.Note = TEXT("n"); }},
                                   {6, [](FRow& R) { R.SelectionKey = TEXT("stats:a:b"); }},
                                   {7, [](FRow& R) { R.ObjectPath = TEXT("/Game/A.A"); }},
                                   {8, [](FRow& R) { R.Position = FVector(1.0, 0.0, 0.0); }},
                                   {9, [](FRow& R) { R.bHasPosition = true; }}});

    using FFinding = FRZ_WorldDebugStatFinding;
    // Severity 2 is used because a finding starts at 1. The ratio flag, the numerator and the
    // denominator travel separately, so a denominator can arrive without the flag that goes with
    // it.
    ExpectEachFieldOnItsBit<FFinding>("finding", 7,
                                      {{0, [](FFinding& R) { R.RuleId = FName(TEXT("Placement")); }},
                                       {1, [](FFinding& R) { R.Severity = 2; }},
                                       {2, [](FFinding& R) { R.bHasRatio = true; }},
                                       {3, [](FFinding& R) { R.Numerator = 1; }},
                                       {4, [](FFinding& R) { R.Denominator = 2; }},
                                       {5, [](FFinding& R) { R.Columns = {FName(TEXT("Placed"))}; }},
                                       {6, [](FFinding& R) { R.Message = TEXT("m"); }}});

    using FIssue = FRZ_WorldDebugCaptureIssue;
    // The last argument is the starting record. Begun from a default-made issue, each case would
    // also have bits 0 and 1 set for its state and count, and no mask would show a single bit.
    ExpectEachFieldOnItsBit<FIssue>("capture issue", 5,
                                    {{0, [](FIssue& R) { R.State = ERZ_WorldDebugCaptureState::RequiresPIE; }},
                                     {1, [](FIssue& R) { R.Count = 2; }},
                                     {2, [](FIssue& R) { R.Unit = TEXT("tables"); }},
                                     {3, [](FIssue& R) { R.Reason = TEXT("r"); }},
                                     {4, [](FIssue& R) { R.Sources.AddDefaulted(); }}},
                                    WireDefaultIssue());

    using FSource = FRZ_WorldDebugCaptureSource;
    ExpectEachFieldOnItsBit<FSource>("capture source", 3,
                                     {{0, [](FSource& R) { R.Path = TEXT("p"); }},
                                      {1, [](FSource& R) { R.Context = TEXT("c"); }},
                                      {2, [](FSource& R) { R.Type = TEXT("t"); }}});
}

TEST(WorldDebugReportRecords, CellValueFieldsTravelUnderTheirBitsInsideARow)
{
    struct FCase
    {
        FRZ_WorldDebugStatValue Value;
        TArray<uint8> Bytes;
    };
    // Three cells with one field set in each, so a count can be sent while the kind is at its
    // default: the coder does not check that the value suits the kind. The count -3 travels as FD
    // FF FF FF.
    FRZ_WorldDebugStatValue Kind;
    Kind.Kind = ERZ_WorldDebugStatValueKind::Count;
    FRZ_WorldDebugStatValue Count;
    Count.Count = -3;
    FRZ_WorldDebugStatValue Measurement;
    Measurement.Measurement = 0.125;
    const FCase Cases[] = {
        {Kind, FWire().U8(0x01).U8(1).Data},
        {Count, FWire().U8(0x02).I32(-3).Data},
        {Measurement, FWire().U8(0x04).F64(0.125).Data},
    };
    for (const FCase& Case : Cases)
    {
        // A cell is written here as the only element of a row. The expected record is the row's
        // mask 0x0004 and a count of 1, six bytes together, and then the bytes of the cell alone.
        FRZ_WorldDebugStatRow Row;
        Row.Values.Add(Case.Value);
        const TArray<uint8> Bytes = WriteRecord(Row);
        EXPECT_EQ(Bytes, FWire().U16(1u << 2).I32(1).Append(Case.Bytes).Data);
        FRZ_WorldDebugStatRow Read;
        ASSERT_TRUE(ReadRecord(Bytes, Read));
        ASSERT_EQ(Read.Values.Num(), 1);
        EXPECT_EQ(Read.Values[0].Kind, Case.Value.Kind);
        EXPECT_EQ(Read.Values[0].Count, Case.Value.Count);
        EXPECT_EQ(Read.Values[0].Measurement, Case.Value.Measurement);
    }
}

// ---------------------------------------------------------------------------------------------
// What readers refuse

TEST(WorldDebugReportRecords, MasksWithBitsBeyondTheFieldCountAreRefused)
{
    // Valid empty masks for the five parts, so that the entry case reaches the entry's own mask
    // and is refused for that one.
    const TArray<uint8> Parts = FWire().Zeros(10).Data;
    struct FCase
    {
        // Each refused stream ends right after the bad mask. A reader that merely ignored the
        // unknown bit would find nothing left over and report success, so the expected false has
        // to come from a check of the mask itself.
        const char* What;
        std::function<bool(const TArray<uint8>&)> Read;
        TArray<uint8> Refused;
        TArray<uint8> Accepted;
    };
    // The two sides of a limit: a fact has bits 0 to 5, so 0x40 is refused while 0x20 with its one
    // byte is read. Where the field is a text, the accepted stream has the reference 0 with no
    // length or bytes after it. In the last pair the bad mask belongs to the query, and the frame
    // around it fails too.
    const FCase Cases[] = {
        {"fact from 64", Accepts<FRZ_WorldDebugFact>, FWire().U8(0x40).Data, FWire().U8(0x20).U8(1).Data},
        {"PCG bit 29", Accepts<FRZ_WorldDebugPCGData>, FWire().U32(1u << 29).Data, FWire().U32(1u << 28).I32(1).Data},
        {"PCG bit 31", Accepts<FRZ_WorldDebugPCGData>, FWire().U32(1u << 31).Data, FWire().U32(0).Data},
        {"grid preview from 64", Accepts<FRZ_WorldDebugPCGGridPreview>, FWire().U8(0x40).Data, FWire().U8(0x01).U32(2).Data},
        {"content element from 32", Accepts<FRZ_WorldDebugPCGOutput>, FWire().U8(0x20).Data, FWire().U8(0).Data},
        {"replication 0x0200", Accepts<FRZ_WorldDebugReplicationData>, FWire().U16(0x0200).Data, FWire().U16(0x0001).U8(1).Data},
        {"location bit 13", Accepts<FRZ_WorldDebugLocationData>, FWire().U16(1u << 13).Data, FWire().U16(1u << 12).F64(1.0).Data},
        {"location rule from 32", Accepts<FRZ_WorldDebugLocationRule>, FWire().U8(0x20).Data, FWire().U8(0x01).U8(3).Data},
        {"population 0x40", Accepts<FRZ_WorldDebugPopulationData>, FWire().U8(0x40).Data, FWire().U8(0x20).F64(1.0).Data},
        {"entry own mask 0x10000000 after valid parts", Accepts<FRZ_WorldDebugEntry>, FWire().Append(Parts).U32(0x10000000).Data,
         FWire().Append(Parts).U32(0x08000000).I32(0).Data},
        {"frame body bit 11", Accepts<FRZ_WorldDebugFrame>, FWire().U16(1u << 11).Data, FWire().U16(1u << 8).I32(1).Data},
        {"query 0x0200", Accepts<FRZ_WorldDebugQuery>, FWire().U16(0x0200).Data, FWire().U16(0x0100).U32(0).Data},
        {"statistics table 0x0200", Accepts<FRZ_WorldDebugStatGroup>, FWire().U16(0x0200).Data, FWire().U16(0x0100).I32(0).Data},
        {"column bit 7", Accepts<FRZ_WorldDebugStatColumn>, FWire().U8(0x80).Data, FWire().U8(0x40).U32(0).Data},
        {"row 0x0400", Accepts<FRZ_WorldDebugStatRow>, FWire().U16(0x0400).Data, FWire().U16(0x0200).U8(1).Data},
        {"cell value 0x08", Accepts<FRZ_WorldDebugStatRow>, FWire().U16(1u << 2).I32(1).U8(0x08).Data, FWire().U16(1u << 2).I32(1).U8(0x00).Data},
        {"finding bit 7", Accepts<FRZ_WorldDebugStatFinding>, FWire().U8(0x80).Data, FWire().U8(0x40).U32(0).Data},
        {"capture issue from 32", Accepts<FRZ_WorldDebugCaptureIssue>, FWire().U8(0x20).Data, FWire().U8(0x10).I32(0).Data},
        {"capture source from 8", Accepts<FRZ_WorldDebugCaptureSource>, FWire().U8(0x08).Data, FWire().U8(0x04).U32(0).Data},
        {"a nested record's mask fails its parent", Accepts<FRZ_WorldDebugFrame>, FWire().U16(1u << 10).U16(0x0200).Data,
         FWire().U16(1u << 10).U16(0x0001).U8(1).Data},
    };
    // The accepted stream guards against a test that passes for the wrong reason: a reader that
    // refused everything would satisfy the first line and fail the second.
    for (const FCase& Case : Cases)
    {
        EXPECT_FALSE(Case.Read(Case.Refused)) << Case.What;
        EXPECT_TRUE(Case.Read(Case.Accepted)) << Case.What << ": the highest field bit is accepted";
    }
}

TEST(WorldDebugReportRecords, BadFieldBytesFailTheirRecord)
{
    // Two lengths on either side of the limit for a name: 128 characters are read and 129 fail the
    // record.
    const std::string Long(129, 'c');
    const std::string Longest(128, 'c');
    struct FCase
    {
        const char* What;
        std::function<bool(const TArray<uint8>&)> Read;
        TArray<uint8> Bytes;
        bool bAccepted;
    };
    // Bytes whose mask is fine but whose fields are not. A new text must take the next free
    // number, so a first text numbered 2 fails. Five elements cannot fit in the two bytes that
    // remain. In the layer map, layer 18 with a count of 0 is accepted, whereas layer 19, a
    // negative count or a repeated layer is refused.
    const FCase Cases[] = {
        {"a bool of 2", Accepts<FRZ_WorldDebugFact>, FWire().U8(0x20).U8(2).Data, false},
        {"a finding column name of 129 characters", Accepts<FRZ_WorldDebugStatFinding>, FWire().U8(0x20).I32(1).NewText(1, Long).Data, false},
        {"a finding column name of 128 characters", Accepts<FRZ_WorldDebugStatFinding>, FWire().U8(0x20).I32(1).NewText(1, Longest).Data, true},
        {"an infinite double", Accepts<FRZ_WorldDebugPopulationData>, FWire().U8(0x20).F64(std::numeric_limits<double>::infinity()).Data,
         false},
        {"a first text numbered 2", Accepts<FRZ_WorldDebugCaptureSource>, FWire().U8(0x01).NewText(2, "p").Data, false},
        {"a record cut short", Accepts<FRZ_WorldDebugReplicationData>, FWire().U16(0x0010).U32(0).Data, false},
        {"a byte left over", Accepts<FRZ_WorldDebugSpatialData>, FWire().U8(0).U8(0).Data, false},
        {"a negative array count", Accepts<FRZ_WorldDebugEntry>, FWire().Zeros(10).U32(1u << 21).I32(-1).Data, false},
        {"an array count above the bytes left", Accepts<FRZ_WorldDebugPCGData>, FWire().U32(1u << 7).I32(5).U8(0).U8(0).Data, false},
        {"a layer map of 20 pairs", Accepts<FRZ_WorldDebugFrame>, FWire().U16(1u << 9).I32(20).Data, false},
        {"a layer map with layer 19", Accepts<FRZ_WorldDebugFrame>, FWire().U16(1u << 9).I32(1).U8(19).I32(1).Data, false},
        {"a layer map with a negative count", Accepts<FRZ_WorldDebugFrame>, FWire().U16(1u << 9).I32(1).U8(2).I32(-1).Data, false},
        {"a layer map with a layer twice", Accepts<FRZ_WorldDebugFrame>, FWire().U16(1u << 9).I32(2).U8(2).I32(1).U8(2).I32(1).Data, false},
        {"a layer map of two layers", Accepts<FRZ_WorldDebugFrame>, FWire().U16(1u << 9).I32(2).U8(2).I32(1).U8(18).I32(0).Data, true},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(Case.Read(Case.Bytes), Case.bAccepted) << Case.What;

    FRZ_WorldDebugFrame TooManyLayers;
    // Twenty different layers, 0 to 19, so that none replaces another in the map and it really
    // holds 20 pairs. The writer fails here as the reader does, which keeps it from producing a
    // report that its own reader would refuse.
    for (int32 Layer = 0; Layer < 20; ++Layer) TooManyLayers.LayerOmissions.Add(static_cast<ERZ_WorldDebugLayer>(Layer), 1);
    bool bOk = true;
    WriteRecord(TooManyLayers, bOk);
    EXPECT_FALSE(bOk) << "a layer map of 20 pairs is not written";
}

TEST(WorldDebugReportRecords, EachArrayOfRecordsChargesItsElementCostBeforeReading)
{
    // Two default elements, so that nothing but the array's own charge touches the budget.
    struct FCase
    {
        const char* What;
        TArray<uint8> Bytes;
        std::function<bool(const TArray<uint8>&, int64)> Read;
        int64 Cost;
    };
    // Builds a reader for one record type. The pointer is there only so that T can be deduced; it
    // is null and is never dereferenced. The inner lambda captures nothing, so it can be kept in
    // the table after this call has returned.
    auto Reader = []<typename T>(T*) { return [](const TArray<uint8>& Bytes, int64 Budget) { T Out; return ReadRecord(Bytes, Out, Budget); }; };
    // Each record below has one array with two elements and is otherwise at its defaults. The
    // expected charge is then twice the cost of one element, with no texts or inner arrays adding
    // to it.
    FRZ_WorldDebugPCGData Grids;
    Grids.PCGPreviewGrids.SetNum(2);
    FRZ_WorldDebugPCGData Content;
    Content.PCGContent.SetNum(2);
    FRZ_WorldDebugLocationData Rules;
    Rules.LocationRules.SetNum(2);
    FRZ_WorldDebugLocationData Summary;
    Summary.LocationRuleSummary.SetNum(2);
    FRZ_WorldDebugEntry Facts;
    Facts.Facts.SetNum(2);
    FRZ_WorldDebugFrame Tables;
    Tables.Stats.SetNum(2);
    FRZ_WorldDebugFrame Notes;
    Notes.Availability.SetNum(2);
    FRZ_WorldDebugStatGroup Columns;
    Columns.Columns.SetNum(2);
    FRZ_WorldDebugStatGroup Rows;
    Rows.Rows.SetNum(2);
    FRZ_WorldDebugStatGroup Issues;
    // Added one by one instead of by SetNum, so that both issues are bare mask bytes like the
    // elements of the other arrays.
    Issues.CaptureIssues.Add(WireDefaultIssue());
    Issues.CaptureIssues.Add(WireDefaultIssue());
    FRZ_WorldDebugStatRow Values;
    Values.Values.SetNum(2);
    FRZ_WorldDebugStatRow Findings;
    Findings.Findings.SetNum(2);
    FRZ_WorldDebugCaptureIssue Sources = WireDefaultIssue();
    Sources.Sources.SetNum(2);
    // Cost is the charge for one element and has nothing to do with its size on the wire: two
    // default grid previews take two bytes after their count and charge 2 * 88 = 176. Facts cost
    // 48 in each of the three arrays that hold them. A changed cost in the coder has to be changed
    // here too.
    const FCase Cases[] = {
        {"grid previews", WriteRecord(Grids), Reader(static_cast<FRZ_WorldDebugPCGData*>(nullptr)), 88},
        {"content elements", WriteRecord(Content), Reader(static_cast<FRZ_WorldDebugPCGData*>(nullptr)), 88},
        {"location rules", WriteRecord(Rules), Reader(static_cast<FRZ_WorldDebugLocationData*>(nullptr)), 72},
        {"rule summary facts", WriteRecord(Summary), Reader(static_cast<FRZ_WorldDebugLocationData*>(nullptr)), 48},
        {"entry facts", WriteRecord(Facts), Reader(static_cast<FRZ_WorldDebugEntry*>(nullptr)), 48},
        {"statistics tables", WriteRecord(Tables), Reader(static_cast<FRZ_WorldDebugFrame*>(nullptr)), 224},
        {"availability facts", WriteRecord(Notes), Reader(static_cast<FRZ_WorldDebugFrame*>(nullptr)), 48},
        {"columns", WriteRecord(Columns), Reader(static_cast<FRZ_WorldDebugStatGroup*>(nullptr)), 64},
        {"rows", WriteRecord(Rows), Reader(static_cast<FRZ_WorldDebugStatGroup*>(nullptr)), 168},
        {"capture issues", WriteRecord(Issues), Reader(static_cast<FRZ_WorldDebugStatGroup*>(nullptr)), 56},
        {"cell values", WriteRecord(Values), Reader(static_cast<FRZ_WorldDebugStatRow*>(nullptr)), 16},
        {"findings", WriteRecord(Findings), Reader(static_cast<FRZ_WorldDebugStatRow*>(nullptr)), 56},
        {"capture sources", WriteRecord(Sources), Reader(static_cast<FRZ_WorldDebugCaptureIssue*>(nullptr)), 48},
    };
    for (const FCase& Case : Cases)
    {
        // The budget is tried exactly at the limit and one below it. For statistics tables, 2 *
        // 224 = 448 is enough and 447 is not, so a charge that is one too high or one too low
        // would be noticed.
        EXPECT_TRUE(Case.Read(Case.Bytes, 2 * Case.Cost)) << Case.What;
        EXPECT_FALSE(Case.Read(Case.Bytes, 2 * Case.Cost - 1)) << Case.What;
    }
}

// ---------------------------------------------------------------------------------------------
// The decoder's record streams

TEST(WorldDebugReportRecords, FrameBodyAndEntryStreamsAreReadExactlyAtTheCursor)
{
    FRZ_WorldDebugFrame Frame;
    Frame.Observer = TEXT("player:0");
    FRZ_WorldDebugEntry Entry;
    Entry.Key = TEXT("player:0");
    const TArray<uint8> Body = WriteRecord(Frame);
    const TArray<uint8> EntryBytes = WriteRecord(Entry);
    // The layout in numbers: 16 bytes in front, a body of 18 (mask 2, reference 4, length 4, text
    // 8), the entry's length in 4 bytes and an entry of 30 (masks 14, text 16), 68 in all. The
    // first 16 bytes are zero because neither reader called here looks at them.
    const TArray<uint8> Report = FWire().Zeros(16).Append(Body).U32(EntryBytes.Num()).Append(EntryBytes).Data;

    FBinaryDecodeBudget Budget(FullBudget);
    int32 Cursor = 16;
    FRZ_WorldDebugFrame ReadFrame;
    // The body's length is passed in, and the cursor says where it starts. On success the cursor
    // moves past the body, from 16 to 34.
    ASSERT_TRUE(FRZ_WorldDebugReportCodec::ReadFrameBody(Report, Body.Num(), Cursor, Budget, ReadFrame));
    EXPECT_EQ(Cursor, 16 + Body.Num());
    EXPECT_EQ(ReadFrame.Observer, Text("player:0"));
    // ReadEntry begins at the entry's first byte and takes the length as an argument, so the
    // caller steps over the four length bytes, from 34 to 38. The entry then ends at 68, the end
    // of the report.
    Cursor += 4;
    FRZ_WorldDebugEntry ReadEntry;
    ASSERT_TRUE(FRZ_WorldDebugReportCodec::ReadEntry(Report, EntryBytes.Num(), Cursor, Budget, ReadEntry));
    EXPECT_EQ(Cursor, Report.Num());
    EXPECT_EQ(ReadEntry.Key, Text("player:0"));
    EXPECT_LT(Budget.GetRemaining(), FullBudget) << "both streams draw on the shared budget";

    struct FCase
    {
        const char* What;
        uint32 Length;
        bool bEntry;
    };
    // One byte less cuts into the last text, and one byte more leaves a byte unread. 0xFFFFFFF0
    // plus the start at 16 wraps to 0 in 32 bits, so a check on that sum would let it through. A
    // length with bit 31 set turns negative in a signed 32-bit integer. Each of these has to be
    // refused.
    const FCase Refused[] = {
        {"a body one byte short", static_cast<uint32>(Body.Num() - 1), false},
        {"a body one byte long", static_cast<uint32>(Body.Num() + 1), false},
        {"a body past the end", 0xFFFFFFF0u, false},
        {"an entry one byte short", static_cast<uint32>(EntryBytes.Num() - 1), true},
        {"an entry past the end", static_cast<uint32>(EntryBytes.Num() + 1), true},
        {"an entry length with bit 31", 0x80000000u | static_cast<uint32>(EntryBytes.Num()), true},
    };
    for (const FCase& Case : Refused)
    {
        // New budget, cursor and records for each case, so that what one refused read has spent or
        // half filled cannot affect the next.
        FBinaryDecodeBudget Fresh(FullBudget);
        int32 At = Case.bEntry ? 16 + Body.Num() + 4 : 16;
        const int32 Before = At;
        FRZ_WorldDebugFrame OtherFrame;
        FRZ_WorldDebugEntry OtherEntry;
        const bool bRead = Case.bEntry ? FRZ_WorldDebugReportCodec::ReadEntry(Report, Case.Length, At, Fresh, OtherEntry)
                                       : FRZ_WorldDebugReportCodec::ReadFrameBody(Report, Case.Length, At, Fresh, OtherFrame);
        EXPECT_FALSE(bRead) << Case.What;
        // A failed read must not move the cursor, or a caller could go on from the middle of a
        // stream that it had just been told is bad.
        EXPECT_EQ(At, Before) << Case.What << ": the cursor stays";
    }

    // Each stream has its own string table: the entry's first text is new again.
    EXPECT_EQ(MaskOf(TArray<uint8>(EntryBytes.GetData() + 14, 4), 4), 0x80000001u);
}

// ---------------------------------------------------------------------------------------------
// Round trip of random frames

namespace
{
class FRandomFrames
{
public:
    // The seed fixes the whole run, since the values come from this one generator in the order of
    // the calls. Adding or moving a draw changes what follows it. The standard leaves the
    // algorithms of the distributions open, so another standard library may build other frames
    // from the same seed.
    explicit FRandomFrames(uint32 Seed) : Random(Seed) {}

    FRZ_WorldDebugFrame MakeFrame()
    {
        FRZ_WorldDebugFrame Frame;
        // The array stays empty in one case out of three, and the loop after it then does nothing.
        // The loop is outside the condition, so it needs no second check.
        if (Chance()) Frame.Stats.SetNum(Int(1, 3));
        for (FRZ_WorldDebugStatGroup& Group : Frame.Stats) FillGroup(Group);
        if (Chance()) Frame.StatsCapturedAt = Double();
        if (Chance()) Frame.Availability.SetNum(Int(1, 3));
        for (FRZ_WorldDebugFact& Fact : Frame.Availability) FillFact(Fact);
        if (Chance()) Frame.Observer = String();
        if (Chance()) Frame.CapturedAt = Double();
        if (Chance()) Frame.CoverageCenter = Vector2();
        if (Chance()) Frame.CoverageExtent = Vector2();
        if (Chance()) Frame.WorldSize = Double();
        if (Chance()) Frame.Omitted = Int(0, 5000);
        // Up to 19 draws from the 19 layers 0 to 18. A layer drawn twice replaces its earlier
        // count, so the map can end up smaller than Layers but never above the 19 pairs that the
        // coder accepts.
        const int32 Layers = Chance() ? Int(1, 19) : 0;
        for (int32 Layer = 0; Layer < Layers; ++Layer) Frame.LayerOmissions.Add(static_cast<ERZ_WorldDebugLayer>(Int(0, 18)), Int(0, 100));
        FillQuery(Frame.Query);
        // At least one entry, so that each frame exercises the entry stream. Writing the frame
        // body skips this array, and the test writes the entries itself.
        Frame.Entries.SetNum(Int(1, 6));
        for (FRZ_WorldDebugEntry& Entry : Frame.Entries) FillEntry(Entry);
        return Frame;
    }

private:
    // True for 1 and 2 out of 0, 1 and 2, so two times in three. The remaining third leaves fields
    // at their defaults, which gives masks with set and clear bits mixed.
    bool Chance() { return std::uniform_int_distribution<int32>(0, 2)(Random) != 0; }
    int32 Int(int32 Min, int32 Max) { return std::uniform_int_distribution<int32>(Min, Max)(Random); }
    // Max is included and should stay at or below 255, because the cast would wrap a larger value.
    // Callers pass the highest enum value they want.
    uint8 Byte(int32 Max) { return static_cast<uint8>(Int(0, Max)); }
    bool Bool() { return Int(0, 1) == 1; }
    // Finite values only. An infinity would fail the write, and a NaN would be dropped and come
    // back as the default, so either would break the comparison with the source frame.
    double Double() { return std::uniform_real_distribution<double>(-1e6, 1e6)(Random); }
    FVector Vector() { return FVector(Double(), Double(), Double()); }
    FVector2D Vector2() { return FVector2D(Double(), Double()); }
    // Texts that differ in more than letter case (a case-only twin would read back in the first one's
    // case), some repeated, some not ASCII.
    FString String()
    {
        // Int(0, 7) below relies on there being eight texts here; change both together. The text
        // with accents and a check mark takes more bytes than it has characters, which tests
        // lengths beyond ASCII.
        static const char* const Pool[] = {"player:0", "/Game/Maps/Gloom.Gloom:PersistentLevel.Tree_1", "Grid128", "Fern meadow", "Ünïcode ✓",
                                           "layer:3", "stats:layer:3:Wall", "x"};
        // One draw in four makes a numbered text that is probably new to the stream. The other
        // three take from the small pool, so repeats are frequent and both forms of a text,
        // spelled out and by reference, occur.
        if (Int(0, 3) == 0) return FString::Printf(TEXT("text-%d"), Int(0, 1000000));
        return FString(Pool[Int(0, 7)]);
    }
    FName Name()
    {
        // Names share the text table with strings, so the rule about case-only twins holds across
        // both pools: none of these four matches a text above when case is ignored. Keep it so
        // when adding to either pool.
        static const TCHAR* const Pool[] = {TEXT("Observed"), TEXT("Placed"), TEXT("Target"), TEXT("Grid")};
        return FName(Pool[Int(0, 3)]);
    }
    template <typename T, typename FillT>
    void Some(TArray<T>& Values, int32 Max, FillT&& Fill)
    {
        // Leaves the array empty in a third of the calls and otherwise makes 1 to Max elements.
        // Fill receives each element by reference and already default-made, and may itself draw or
        // call Some again, as the findings and the capture issues do.
        if (!Chance()) return;
        Values.SetNum(Int(1, Max));
        for (T& Value : Values) Fill(Value);
    }
    void Strings(TArray<FString>& Values)
    {
        Some(Values, 3, [this](FString& Value) { Value = String(); });
    }

    void FillFact(FRZ_WorldDebugFact& Fact)
    {
        // The condition decides whether the field is touched at all. A drawn value can still equal
        // the default, for instance true for bShowInInspector, and then no bit is written although
        // the field was assigned.
        if (Chance()) Fact.Id = Name();
        if (Chance()) Fact.Label = String();
        if (Chance()) Fact.Value = String();
        if (Chance()) Fact.Severity = static_cast<ERZ_WorldDebugSeverity>(Byte(2));
        if (Chance()) Fact.bShowInInspector = Bool();
        if (Chance()) Fact.bRetainInSummary = Bool();
    }
    void FillQuery(FRZ_WorldDebugQuery& Query)
    {
        if (Chance()) Query.bStats = Bool();
        if (Chance()) Query.ObservationLimit = Int(1, 65536);
        // Stays within the 19 low bits, which are also the default mask. The draw can therefore be
        // the default itself or zero, and zero has to travel because it differs.
        if (Chance()) Query.LayerMask = static_cast<uint32>(Int(0, 0x7FFFF));
        if (Chance()) Query.SelectedKey = String();
        Strings(Query.SelectedKeys);
        if (Chance()) Query.SelectedLocation = String();
        if (Chance()) Query.bHasClient = Bool();
        if (Chance()) Query.ClientId = Int(0, 64);
        if (Chance()) Query.Grid = String();
    }
    void FillGroup(FRZ_WorldDebugStatGroup& Group)
    {
        if (Chance()) Group.Id = String();
        if (Chance()) Group.bFollowSelection = Bool();
        if (Chance()) Group.Layer = Int(0, 18);
        if (Chance()) Group.Label = String();
        if (Chance()) Group.Scope = String();
        // Id and EquivalentSummary come from the same four names, so within a table they often
        // repeat and are written as references.
        Some(Group.Columns, 4,
             [this](FRZ_WorldDebugStatColumn& Column)
             {
                 if (Chance()) Column.Id = Name();
                 if (Chance()) Column.Label = String();
                 if (Chance()) Column.bSummary = Bool();
                 if (Chance()) Column.Decimals = Int(0, 3);
                 if (Chance()) Column.bInitiallyAvailable = Bool();
                 if (Chance()) Column.EquivalentSummary = Name();
                 if (Chance()) Column.HelpText = String();
             });
        Some(Group.Rows, 4, [this](FRZ_WorldDebugStatRow& Row) { FillRow(Row); });
        if (Chance()) Group.bComplete = Bool();
        Some(Group.CaptureIssues, 3,
             [this](FRZ_WorldDebugCaptureIssue& Issue)
             {
                 // State and count are drawn without a condition, so each pair from Complete with
                 // 0 up to state 7 with 9 can occur, including Unavailable with 1, which writes
                 // neither field.
                 Issue.State = static_cast<ERZ_WorldDebugCaptureState>(Byte(7));
                 Issue.Count = Int(0, 9);
                 if (Chance()) Issue.Unit = String();
                 if (Chance()) Issue.Reason = String();
                 Some(Issue.Sources, 3,
                      [this](FRZ_WorldDebugCaptureSource& Source)
                      {
                          if (Chance()) Source.Path = String();
                          if (Chance()) Source.Context = String();
                          if (Chance()) Source.Type = String();
                      });
             });
    }
    void FillRow(FRZ_WorldDebugStatRow& Row)
    {
        if (Chance()) Row.Key = String();
        if (Chance()) Row.Label = String();
        // Kind, count and measurement are drawn independently, so cells arise whose value does not
        // suit their kind. The coder has to carry them as they are.
        Some(Row.Values, 4,
             [this](FRZ_WorldDebugStatValue& Value)
             {
                 if (Chance()) Value.Kind = static_cast<ERZ_WorldDebugStatValueKind>(Byte(2));
                 if (Chance()) Value.Count = Int(-5, 5000);
                 if (Chance()) Value.Measurement = Double();
             });
        // The deepest nesting of a frame body: table, row, finding and column names, with the text
        // numbering running through all of them.
        Some(Row.Findings, 2,
             [this](FRZ_WorldDebugStatFinding& Finding)
             {
                 if (Chance()) Finding.RuleId = Name();
                 if (Chance()) Finding.Severity = Byte(4);
                 if (Chance()) Finding.bHasRatio = Bool();
                 if (Chance()) Finding.Numerator = Int(0, 100);
                 if (Chance()) Finding.Denominator = Int(1, 100);
                 Some(Finding.Columns, 3, [this](FName& Column) { Column = Name(); });
                 if (Chance()) Finding.Message = String();
             });
        if (Chance()) Row.Severity = Byte(4);
        if (Chance()) Row.Note = String();
        if (Chance()) Row.SelectionKey = String();
        if (Chance()) Row.ObjectPath = String();
        if (Chance()) Row.Position = Vector();
        if (Chance()) Row.bHasPosition = Bool();
    }
    void FillEntry(FRZ_WorldDebugEntry& Entry)
    {
        // The enums and most flags of the parts are drawn without Chance, because a random value
        // matches the default often enough to leave some bits clear. Texts, numbers and vectors
        // need the condition, since they would almost never hit their default by themselves.
        FRZ_WorldDebugPCGData& PCG = Entry.PCG;
        PCG.PCGScope = static_cast<ERZ_WorldDebugPCGScope>(Byte(2));
        PCG.PCGTrigger = static_cast<ERZ_WorldDebugPCGTrigger>(Byte(3));
        if (Chance()) PCG.PCGProfile = String();
        if (Chance()) PCG.PCGIdentity = String();
        if (Chance()) PCG.PCGOriginal = String();
        if (Chance()) PCG.PCGOriginalLabel = String();
        if (Chance()) PCG.PCGGridSize = static_cast<uint32>(Int(0, 1 << 20));
        // Grid sizes are drawn as signed integers and cast, and the limits stay far below 2^31, so
        // the cast does not change them.
        Some(PCG.PCGPreviewGrids, 3,
             [this](FRZ_WorldDebugPCGGridPreview& Grid)
             {
                 if (Chance()) Grid.GridSize = static_cast<uint32>(Int(0, 1 << 16));
                 if (Chance()) Grid.Min = Vector2();
                 if (Chance()) Grid.Max = Vector2();
                 if (Chance()) Grid.Original = String();
                 if (Chance()) Grid.Profile = String();
                 if (Chance()) Grid.DomainProfile = String();
             });
        if (Chance()) PCG.PCGPreviewOmitted = Int(0, 9);
        if (Chance()) PCG.PCGCellCoordinates = String();
        PCG.bPCGDomain = Bool();
        PCG.bPCGCell = Bool();
        PCG.bPCGPartitionBoundsOnly = Bool();
        if (Chance()) PCG.PCGPlacementIssue = String();
        PCG.bPCGBrushBounds = Bool();
        if (Chance()) PCG.PCGBrushCenter = Vector();
        if (Chance()) PCG.PCGBrushExtent = Vector();
        PCG.bPCGGenerated = Bool();
        if (Chance()) PCG.PCGOutputs = Int(0, 999);
        PCG.bResourcesAvailable = Bool();
        if (Chance()) PCG.PCGResources = Int(0, 999);
        // Four elements with up to four texts each, drawn mostly from the pool of eight, so texts
        // recur between elements and with the fields of the entry around them.
        Some(PCG.PCGContent, 4,
             [this](FRZ_WorldDebugPCGOutput& Output)
             {
                 if (Chance()) Output.Key = String();
                 if (Chance()) Output.Label = String();
                 if (Chance()) Output.Kind = String();
                 if (Chance()) Output.Resource = String();
                 if (Chance()) Output.Position = Vector();
             });
        if (Chance()) PCG.PCGContentOmitted = Int(0, 9);
        if (Chance()) PCG.PCGContentUnresolved = Int(0, 9);
        PCG.bPCGContentSampled = Bool();
        if (Chance()) PCG.PCGLastEvent = String();
        PCG.bHasEventAge = Bool();
        if (Chance()) PCG.PCGEventAge = Double();
        if (Chance()) PCG.PCGCompletions = Int(0, 9);

        FRZ_WorldDebugReplicationData& Net = Entry.Replication;
        Net.bNetActor = Bool();
        // The kinds go from 0 to 14. The cast would accept more, but these are meant as ordinary
        // values; a kind out of range has a test of its own above.
        Net.NetKind = static_cast<ERZ_WorldDebugNetKind>(Byte(14));
        if (Chance()) Net.NetActorClass = String();
        if (Chance()) Net.NetRelevancyPolicy = String();
        if (Chance()) Net.NetCullDistance = Double();
        Net.bNetDistanceRelevancy = Bool();
        Net.bNetClientObserved = Bool();
        if (Chance()) Net.NetConnectionState = String();
        if (Chance()) Net.NetClient = String();

        FRZ_WorldDebugLocationData& Location = Entry.Location;
        if (Chance()) Location.LocationContext = String();
        if (Chance()) Location.LocationType = String();
        Location.bLocationOwned = Bool();
        Location.bLocationAlwaysLoaded = Bool();
        // The rules, and the summary facts after them, have masks within the location part's
        // stream. A mistake in the length of one rule would shift the rest of the entry, which the
        // comparison of the bytes shows.
        Some(Location.LocationRules, 4,
             [this](FRZ_WorldDebugLocationRule& Rule)
             {
                 if (Chance()) Rule.Kind = Byte(4);
                 if (Chance()) Rule.Position = Vector();
                 if (Chance()) Rule.Extent = Vector2();
                 if (Chance()) Rule.Radius = Double();
                 if (Chance()) Rule.Label = String();
             });
        Some(Location.LocationRuleSummary, 3, [this](FRZ_WorldDebugFact& Fact) { FillFact(Fact); });
        if (Chance()) Location.LocationRulesOmitted = Int(0, 9);
        Location.bHasDistance = Bool();
        if (Chance()) Location.LocationDistance = Int(0, 99999);
        Location.bSourcesObserved = Bool();
        if (Chance()) Location.LocationSourcesInRange = Int(0, 9);
        Location.bHasNearestSource = Bool();
        if (Chance()) Location.LocationNearestSource = Double();

        FRZ_WorldDebugPopulationData& Population = Entry.Population;
        if (Chance()) Population.PopulationType = String();
        Population.bPopulationSource = Bool();
        Population.bPopulationCell = Bool();
        if (Chance()) Population.PopulationRequests = Int(0, 9);
        Population.bHasSampleAge = Bool();
        if (Chance()) Population.PopulationSampleAge = Double();

        FRZ_WorldDebugSpatialData& Spatial = Entry.Spatial;
        Spatial.bNativeSource = Bool();
        Spatial.bNativeTarget = Bool();
        Spatial.bTargetsObserved = Bool();
        if (Chance()) Spatial.NativeTargets = Int(0, 99);
        if (Chance()) Spatial.NativeLoaded = Int(0, 99);
        Spatial.bDemandObserved = Bool();
        if (Chance()) Spatial.NativeDemandAge = Double();
        // An array of texts, which ends the last part. The entry's own mask comes directly after
        // it in the stream, so reading one text too few or too many would be taken for a wrong
        // mask.
        Strings(Spatial.NativeSources);

        if (Chance()) Entry.Key = String();
        if (Chance()) Entry.ReceiptKey = String();
        if (Chance()) Entry.Label = String();
        if (Chance()) Entry.ContextName = String();
        if (Chance()) Entry.ContentSummary = String();
        Some(Entry.FeaturePath, 5, [this](FVector& Point) { Point = Vector(); });
        Entry.bTerrainSpline = Bool();
        // Layer 18 is the highest that the frame's layer map takes, and the same limit is used
        // here, although the entry's own layer byte is not checked by the coder.
        Entry.Layer = static_cast<ERZ_WorldDebugLayer>(Byte(18));
        Entry.State = static_cast<ERZ_WorldDebugState>(Byte(5));
        Entry.bCampDetail = Bool();
        if (Chance()) Entry.Position = Vector();
        if (Chance()) Entry.Extent = Vector2();
        if (Chance()) Entry.Yaw = Double();
        if (Chance()) Entry.Radius = Double();
        if (Chance()) Entry.OuterRadius = Double();
        // Drawn independently of the position set above, so entries occur with a position and no
        // flag, and the other way round. Both have to come back unchanged.
        Entry.bHasPosition = Bool();
        Entry.bCell = Bool();
        Entry.bActive = Bool();
        Entry.bDemanded = Bool();
        if (Chance()) Entry.Grid = String();
        if (Chance()) Entry.Parent = String();
        Strings(Entry.Requesters);
        Some(Entry.Facts, 4, [this](FRZ_WorldDebugFact& Fact) { FillFact(Fact); });
        Some(Entry.Indicators, 3, [this](ERZ_WorldDebugState& State) { State = static_cast<ERZ_WorldDebugState>(Byte(5)); });
        Entry.bStatsSummary = Bool();
        Entry.bDetailsAvailable = Bool();
        if (Chance()) Entry.Command = String();
        Strings(Entry.Arguments);
    }

    // The only state of the class. Each helper that draws advances it, so a copy of the object
    // would repeat the sequence from that point on.
    std::mt19937 Random;
};

// A few fields spelled out, so that a round trip that agrees with itself but drops a field is seen.
void ExpectSameEntry(const FRZ_WorldDebugEntry& A, const FRZ_WorldDebugEntry& B, int32 Frame, int32 Index)
{
    // Compared with the entry that was generated, not with a second encoding. Doubles are compared
    // exactly, because their bits are copied and not rounded. Paths, facts, content and rules are
    // compared by count only; what they contain is covered by the comparison of the bytes. The
    // message gives the frame and the entry within it.
    EXPECT_EQ(A.Key, B.Key) << Frame << "/" << Index;
    EXPECT_EQ(A.Layer, B.Layer) << Frame << "/" << Index;
    EXPECT_EQ(A.Position, B.Position) << Frame << "/" << Index;
    EXPECT_EQ(A.FeaturePath.Num(), B.FeaturePath.Num()) << Frame << "/" << Index;
    EXPECT_EQ(A.Facts.Num(), B.Facts.Num()) << Frame << "/" << Index;
    EXPECT_EQ(A.PCG.PCGContent.Num(), B.PCG.PCGContent.Num()) << Frame << "/" << Index;
    EXPECT_EQ(A.PCG.PCGEventAge, B.PCG.PCGEventAge) << Frame << "/" << Index;
    EXPECT_EQ(A.Location.LocationRules.Num(), B.Location.LocationRules.Num()) << Frame << "/" << Index;
    EXPECT_EQ(A.Spatial.NativeSources, B.Spatial.NativeSources) << Frame << "/" << Index;
    EXPECT_EQ(A.bHasPosition, B.bHasPosition) << Frame << "/" << Index;
    EXPECT_EQ(A.bDetailsAvailable, B.bDetailsAvailable) << Frame << "/" << Index;
    EXPECT_EQ(A.Arguments, B.Arguments) << Frame << "/" << Index;
}
}

TEST(WorldDebugReportRecords, RandomFramesWithEveryPartFilledComeBackWhole)
{
    // A fixed seed, so with the same standard library a failure at a given frame number comes back
    // in the next run.
    FRandomFrames Frames(0x5EED83u);
    for (int32 FrameIndex = 0; FrameIndex < 300; ++FrameIndex)
    {
        const FRZ_WorldDebugFrame Frame = Frames.MakeFrame();
        // The report's layout: the body, then each entry behind its length.
        FWire Report;
        // Room for the 16 bytes in front of the body. They stay zero, and the cursor below starts
        // behind them.
        Report.Zeros(16);
        const TArray<uint8> Body = WriteRecord(Frame);
        Report.Append(Body);
        // The encoded entries are kept for two later uses: their sizes are the lengths handed to
        // ReadEntry, and their bytes are compared with what the decoded entries write.
        TArray<TArray<uint8>> Entries;
        for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
        {
            Entries.Add(WriteRecord(Entry));
            Report.U32(static_cast<uint32>(Entries.Last().Num())).Append(Entries.Last());
        }

        // One budget for the body and the entries of a frame, as in a single decode of a report,
        // and a new one for the next frame so that 300 frames do not add up.
        FBinaryDecodeBudget Budget(FullBudget);
        int32 Cursor = 16;
        FRZ_WorldDebugFrame Decoded;
        ASSERT_TRUE(FRZ_WorldDebugReportCodec::ReadFrameBody(Report.Data, Body.Num(), Cursor, Budget, Decoded)) << FrameIndex;
        for (int32 Index = 0; Index < Entries.Num(); ++Index)
        {
            // Steps over the length in the report. The loop takes the length from the kept entry,
            // which has the same size.
            Cursor += 4;
            // The reference points into the array and is valid only until the next element is
            // added, which may move the storage. It is used within this round of the loop and not
            // beyond.
            FRZ_WorldDebugEntry& Entry = Decoded.Entries.AddDefaulted_GetRef();
            ASSERT_TRUE(FRZ_WorldDebugReportCodec::ReadEntry(Report.Data, Entries[Index].Num(), Cursor, Budget, Entry)) << FrameIndex << "/" << Index;
            EXPECT_EQ(WriteRecord(Entry), Entries[Index]) << FrameIndex << "/" << Index;
            ExpectSameEntry(Frame.Entries[Index], Entry, FrameIndex, Index);
        }
        EXPECT_EQ(Cursor, Report.Data.Num()) << FrameIndex;
        // Decoded has its entries by now, and the body still comes out the same, which shows again
        // that the entries are not part of it. The checks after this compare with the generated
        // frame, since a field missing from both encodings would not show here.
        EXPECT_EQ(WriteRecord(Decoded), Body) << FrameIndex;
        EXPECT_EQ(Decoded.Stats.Num(), Frame.Stats.Num()) << FrameIndex;
        EXPECT_EQ(Decoded.LayerOmissions.Num(), Frame.LayerOmissions.Num()) << FrameIndex;
        EXPECT_EQ(Decoded.Query.ObservationLimit, Frame.Query.ObservationLimit) << FrameIndex;
        EXPECT_EQ(Decoded.Query.SelectedKeys, Frame.Query.SelectedKeys) << FrameIndex;
        if (HasFatalFailure()) return;
    }
}
