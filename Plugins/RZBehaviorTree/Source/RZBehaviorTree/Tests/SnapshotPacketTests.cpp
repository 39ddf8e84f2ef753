/*
 * Tests the binary packet that carries a behavior tree's debug snapshot: what Write produces, what
 * Read accepts, and how WriteBounded and Chunks deal with snapshots too big to go out whole.
 * SampleSnapshot builds a filled snapshot and SamplePacket writes it; many tests take one of the
 * two, spoil a single detail and check the answer. Raw bytes are spoiled through OwnerNameOffset
 * and PutInt32 or by counting back from the packet's end, so these places must follow the layout
 * when fields move. One test spells that layout out by hand, which catches a mistake that Write
 * and Read share and a round trip can't show.
 */
#include "BehaviorTree/BtSnapshot.h"
#include "CoreMinimal.h"
#include "LittleEndianBytes.h"
#include "UObject/Class.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// All fields but Detail are the same for each caller, so Detail alone tells which list of the
// sample an event belongs to.
FBtTraceEvent Event(const TCHAR* Detail)
{
    FBtTraceEvent Result;
    // The token holds the instance, occurrence 7 and activation 9; the round-trip test looks for
    // the 9 as Token.Activation.
    Result.Token = {FGuid(1, 2, 3, 4), 7, 9};
    Result.TickNumber = 12;
    Result.GameTime = 0.5;
    Result.Kind = EBtTraceKind::ProviderRead;
    Result.Result = EBtResult::Failure;
    Result.Reason = EBtExitReason::Cancelled;
    Result.Detail = Detail;
    return Result;
}

// Fills texts, numbers, enums, flags and all three lists of a node, so a byte lost or shifted in
// the packet disturbs some later field. Each call builds a new snapshot, so a test may change its
// copy and call again for an unchanged one.
FBtDebugSnapshot SampleSnapshot()
{
    FBtDebugSnapshot Snapshot;
    Snapshot.Instance = FGuid(10, 20, 30, 40);
    Snapshot.DefinitionVersion = FGuid(5, 6, 7, 8);
    Snapshot.Revision = 3;
    Snapshot.TickNumber = 99;
    Snapshot.GameTime = 12.25;
    Snapshot.State = EBtInstanceState::Running;
    Snapshot.OwnerName = TEXT("/Game/Map.Map:Gnome_1");
    Snapshot.WorldName = TEXT("Map");
    Snapshot.ComponentName = TEXT("None");
    // The ü and the ß take two bytes each in UTF-8, so a length counted in characters instead of
    // bytes would misplace everything after this text.
    Snapshot.Error = TEXT("Grüße: a fault");
    Snapshot.TotalNodes = 2;
    Snapshot.bCapturedValues = true;
    // Node refers into the Nodes array, and adding an element may move that array. The second node
    // is therefore added only after the last use of Node.
    FBtDebugNode& Node = Snapshot.Nodes.AddDefaulted_GetRef();
    Node.Index = 0;
    Node.Label = TEXT("Root");
    Node.Path = TEXT("Root");
    Node.Bindings = TEXT("N <- Constant\n");
    Node.Phase = EBtPhase::Stopping;
    Node.bAwaitingAcknowledgement = true;
    Node.CancellationAge = 1.5;
    Node.Resource = TEXT("None");
    // The fifth member is SampleTick: 98, one tick before the snapshot's own 99.
    Node.Values.Add({TEXT("Entry interval"), TEXT(""), 4.0, 2.0, 98, 1, 12.0});
    Node.Decisions.Add(Event(TEXT("UBtTestGuard")));
    Node.Observations.Add(Event(TEXT("EBtTraceKind::Tick: path = 2.500000")));
    // Nothing is set on this node, so it shows how default values travel through the packet.
    Snapshot.Nodes.AddDefaulted();
    Snapshot.Events.Add(Event(TEXT("last")));
    return Snapshot;
}

// A failed write is reported with EXPECT because ASSERT can't be used in a function that returns a
// value. The test then goes on with whatever Bytes holds.
TArray<uint8> SamplePacket()
{
    TArray<uint8> Bytes;
    EXPECT_TRUE(BtSnapshotPacket::Write(SampleSnapshot(), Bytes));
    return Bytes;
}

// Offset of the first string of the header (the owner name's byte count).
constexpr int32 OwnerNameOffset = 4 + 4 + 16 + 16 + 8 + 8 + 8 + 8 + 8 + 1;

// Overwrites four bytes in place and checks no bounds, so Offset + 4 must lie within the array.
// memcpy is needed because offsets such as 81 are not aligned for an int32. The value goes in with
// the host's byte order, which agrees with the packet on a little-endian machine.
void PutInt32(TArray<uint8>& Bytes, int32 Offset, int32 Value)
{
    std::memcpy(Bytes.GetData() + Offset, &Value, sizeof(Value));
}
}

// List sizes are checked with ASSERT before an element is read, as a list that came back too short
// would otherwise be indexed past its end.
TEST(BtSnapshotPacket, ASnapshotSurvivesItsPacket)
{
    const TArray<uint8> Bytes = SamplePacket();
    FBtDebugSnapshot Read;
    ASSERT_TRUE(BtSnapshotPacket::Read(Bytes.GetData(), Bytes.Num(), Read));
    const FBtDebugSnapshot Sample = SampleSnapshot();
    EXPECT_EQ(Read.Instance, Sample.Instance);
    EXPECT_EQ(Read.DefinitionVersion, Sample.DefinitionVersion);
    EXPECT_EQ(Read.TickNumber, 99);
    EXPECT_EQ(Read.GameTime, 12.25);
    EXPECT_EQ(Read.State, EBtInstanceState::Running);
    EXPECT_EQ(Read.OwnerName, Sample.OwnerName);
    EXPECT_EQ(Read.Error, Sample.Error);
    EXPECT_TRUE(Read.bCapturedValues);
    ASSERT_EQ(Read.Nodes.Num(), 2);
    EXPECT_EQ(Read.Nodes[0].Bindings, Sample.Nodes[0].Bindings);
    EXPECT_EQ(Read.Nodes[0].Phase, EBtPhase::Stopping);
    EXPECT_TRUE(Read.Nodes[0].bAwaitingAcknowledgement);
    ASSERT_EQ(Read.Nodes[0].Values.Num(), 1);
    EXPECT_EQ(Read.Nodes[0].Values[0].Name, TEXT("Entry interval"));
    EXPECT_EQ(Read.Nodes[0].Values[0].SampleTick, 98);
    ASSERT_EQ(Read.Nodes[0].Observations.Num(), 1);
    EXPECT_EQ(Read.Nodes[0].Observations[0].Detail, Sample.Nodes[0].Observations[0].Detail);
    EXPECT_EQ(Read.Nodes[0].Observations[0].Token.Activation, 9);
    // The second node was left at its defaults, and the default source line is 1, not 0.
    EXPECT_EQ(Read.Nodes[1].SourceLine, 1);
    ASSERT_EQ(Read.Events.Num(), 1);
    EXPECT_EQ(Read.Events[0].Kind, EBtTraceKind::ProviderRead);
    EXPECT_EQ(Read.Events[0].Reason, EBtExitReason::Cancelled);
}

// Spoils a good packet in one way per case and expects the reader to refuse it. The control case
// changes nothing and must be read, which shows that the refusals come from the spoiling and not
// from the sample.
TEST(BtSnapshotPacket, TheReaderRefusesMalformedPackets)
{
    struct FCase
    {
        const char* Name;
        // Changes the packet in place. An ASSERT that fails in here returns from the lambda only,
        // so the loop still goes on to the read.
        std::function<void(TArray<uint8>&)> Spoil;
    };
    // The owner name's byte count sits at 4 + 4 + 16 + 16 + 5 * 8 + 1 = 81 and its text at 85. The
    // two large counts lie on either side of 4 * 1024 = 4096: 4000 is below it but more than the
    // packet has left, and 4097 is one above.
    const FCase Cases[] = {
        {"the good packet (control)", [](TArray<uint8>&) {}},
        {"another magic", [](TArray<uint8>& Bytes) { Bytes[0] ^= 0xFF; }},
        {"another schema version", [](TArray<uint8>& Bytes) { PutInt32(Bytes, 4, 2); }},
        {"an empty packet", [](TArray<uint8>& Bytes) { Bytes.Reset(); }},
        {"cut inside the header", [](TArray<uint8>& Bytes) { Bytes.SetNum(OwnerNameOffset + 2); }},
        {"cut before the last byte", [](TArray<uint8>& Bytes) { Bytes.Pop(); }},
        {"a byte too many", [](TArray<uint8>& Bytes) { Bytes.Add(0); }},
        {"a negative string length", [](TArray<uint8>& Bytes) { PutInt32(Bytes, OwnerNameOffset, -1); }},
        {"a string longer than the bytes left", [](TArray<uint8>& Bytes) { PutInt32(Bytes, OwnerNameOffset, 4000); }},
        {"a string over four bytes per character", [](TArray<uint8>& Bytes) { PutInt32(Bytes, OwnerNameOffset, 4097); }},
        {"a string over its character bound",
         [](TArray<uint8>& Bytes) {
             // The writer refuses a name of 1025 characters, so one of 1024 is written and the
             // last character is added to the bytes. 1025 bytes are far below 4096, which leaves
             // the character bound as the only one broken.
             TArray<uint8> Packet;
             FBtDebugSnapshot Snapshot = SampleSnapshot();
             Snapshot.OwnerName = FString(std::string(1024, 'a'));
             ASSERT_TRUE(BtSnapshotPacket::Write(Snapshot, Packet));
             // 1025 characters in the owner name, the byte count mended to match.
             PutInt32(Packet, OwnerNameOffset, 1025);
             // The new byte goes right behind the four-byte count, so count and text agree again
             // and the fields after them can still be found.
             Packet.Insert(static_cast<uint8>('a'), OwnerNameOffset + 4);
             Bytes = Packet;
         }},
        {"a NUL inside a string", [](TArray<uint8>& Bytes) { Bytes[OwnerNameOffset + 4] = 0; }},
        {"a bool of 2",
         [](TArray<uint8>& Bytes) {
             // With both lists empty the packet ends in three four-byte fields: the flag at Num()
             // - 12, the node count at Num() - 8 and the event count at Num() - 4.
             FBtDebugSnapshot Snapshot = SampleSnapshot();
             Snapshot.Nodes.Empty();
             Snapshot.Events.Empty();
             Bytes.Reset();
             ASSERT_TRUE(BtSnapshotPacket::Write(Snapshot, Bytes));
             // The flag sits before the node count and the event count.
             PutInt32(Bytes, Bytes.Num() - 12, 2);
         }},
        {"513 nodes",
         [](TArray<uint8>& Bytes) {
             // Both lists have to be empty here too, or the node count would not be eight bytes
             // from the end.
             FBtDebugSnapshot Snapshot = SampleSnapshot();
             Snapshot.Nodes.Empty();
             Snapshot.Events.Empty();
             Bytes.Reset();
             ASSERT_TRUE(BtSnapshotPacket::Write(Snapshot, Bytes));
             PutInt32(Bytes, Bytes.Num() - 8, 513);
         }},
        {"a negative event count",
         [](TArray<uint8>& Bytes) {
             // The nodes can stay: they come before the event count, which is the last four bytes
             // once the events are gone.
             FBtDebugSnapshot Snapshot = SampleSnapshot();
             Snapshot.Events.Empty();
             Bytes.Reset();
             ASSERT_TRUE(BtSnapshotPacket::Write(Snapshot, Bytes));
             PutInt32(Bytes, Bytes.Num() - 4, -1);
         }},
        {"over the size limit", [](TArray<uint8>& Bytes) { Bytes.SetNumZeroed(BtSnapshotPacket::MaxPacketBytes + 1); }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A new packet for each case, so no case sees the damage done by the one before.
        TArray<uint8> Bytes = SamplePacket();
        Case.Spoil(Bytes);
        FBtDebugSnapshot Read;
        // The control is recognised by its name, so this string has to change together with the
        // one in the table.
        const bool bControl = std::strcmp(Case.Name, "the good packet (control)") == 0;
        EXPECT_EQ(BtSnapshotPacket::Read(Bytes.GetData(), Bytes.Num(), Read), bControl);
    }
    FBtDebugSnapshot Read;
    // A null pointer is refused even with a nonzero size. The empty packet above has size 0 and
    // doesn't cover this.
    EXPECT_FALSE(BtSnapshotPacket::Read(nullptr, 10, Read));
}

TEST(BtSnapshotPacket, TheWriterRefusesTextsAndListsOverTheirBounds)
{
    TArray<uint8> Bytes;
    FBtDebugSnapshot Snapshot = SampleSnapshot();
    // 1024 characters of two bytes each fit; one more does not.
    FString Long;
    for (int32 Index = 0; Index < 1024; ++Index) Long += TEXT("ü");
    Snapshot.Error = Long;
    EXPECT_TRUE(BtSnapshotPacket::Write(Snapshot, Bytes));
    // This letter adds one byte, 2048 to 2049, still far below four bytes per character. What
    // refuses the text is the count of characters, now 1025.
    Snapshot.Error += TEXT("x");
    // Emptied first, so the check after the refused write shows that it left nothing behind.
    Bytes.Reset();
    EXPECT_FALSE(BtSnapshotPacket::Write(Snapshot, Bytes));
    EXPECT_TRUE(Bytes.IsEmpty());

    // Back to a good snapshot, so the long error can't be the cause of the next refusal.
    Snapshot = SampleSnapshot();
    Snapshot.Nodes[0].Values.SetNum(17);
    EXPECT_FALSE(BtSnapshotPacket::Write(Snapshot, Bytes));
}

// When the full packet can't be written, WriteBounded sends one without nodes and events and
// counts what it left out in the dropped fields. It still fails if a header text that the reduced
// packet keeps is over its bound.
TEST(BtSnapshotPacket, AnOversizeSnapshotIsSentReducedAndInChunks)
{
    FBtDebugSnapshot Snapshot = SampleSnapshot();
    Snapshot.TotalNodes = 600;
    Snapshot.DroppedEvents = 4;
    // 1000 characters are within the bound of 1024, so the cut to 900 belongs to the reduced
    // packet: 900 plus the 58 characters of its note make 958, which fits.
    Snapshot.Error = FString(std::string(1000, 'e'));
    // A text over its bound makes the full packet fail; the reduced copy cuts the error.
    Snapshot.Nodes[0].Path = FString(std::string(2000, 'p'));
    TArray<uint8> Bytes;
    ASSERT_TRUE(BtSnapshotPacket::WriteBounded(Snapshot, Bytes));
    FBtDebugSnapshot Read;
    ASSERT_TRUE(BtSnapshotPacket::Read(Bytes.GetData(), Bytes.Num(), Read));
    EXPECT_TRUE(Read.Nodes.IsEmpty());
    EXPECT_TRUE(Read.Events.IsEmpty());
    // This is the tree's TotalNodes of 600, not the two nodes the sample holds.
    EXPECT_EQ(Read.DroppedNodes, 600);
    // The 4 events dropped earlier and the one left out now make 5.
    EXPECT_EQ(Read.DroppedEvents, 5);
    const std::string Error(*Read.Error);
    ASSERT_GE(Error.size(), 900u);
    EXPECT_EQ(Error.substr(0, 900), std::string(900, 'e'));
    EXPECT_EQ(Error.substr(900), " Diagnostic packet exceeded its bounds; node data omitted.");

    // The reduced packet carries the owner name as well, so there is nothing to fall back on.
    Snapshot.OwnerName = FString(std::string(1025, 'o'));
    Bytes.Reset();
    EXPECT_FALSE(BtSnapshotPacket::WriteBounded(Snapshot, Bytes));

    // 100000 bytes give 48000, 48000 and a rest of 4000. An exact multiple must not end in an
    // empty chunk, hence the single chunk for 48000 below.
    const TArray<BtSnapshotPacket::FChunk> Chunks = BtSnapshotPacket::Chunks(100000);
    ASSERT_EQ(Chunks.Num(), 3);
    EXPECT_EQ(Chunks[0].Offset, 0u);
    EXPECT_EQ(Chunks[1].Offset, 48000u);
    EXPECT_EQ(Chunks[2].Offset, 96000u);
    EXPECT_EQ(Chunks[2].Size, 4000u);
    EXPECT_EQ(BtSnapshotPacket::Chunks(48000).Num(), 1);
}

namespace
{
// A trace event's bytes as the packet lays them out, spelled out without the packet's writer.
FLittleEndianBytes& AppendEvent(FLittleEndianBytes& Bytes, const FBtTraceEvent& Value, const char* Detail)
{
    // Value.Detail is not read here: the caller passes the same text again as plain bytes, so the
    // expected packet doesn't depend on FString.
    Bytes.Guid(Value.Token.Instance).Le(Value.Token.Occurrence).Le(Value.Token.Activation).Le(Value.TickNumber).Le(Value.GameTime);
    return Bytes.Le(static_cast<uint8>(Value.Kind)).Le(static_cast<uint8>(Value.Result)).Le(static_cast<uint8>(Value.Reason)).Text(Detail);
}
}

// Compares the whole packet with one put together by hand. Moving, adding or widening a field
// fails here, as a reader of the old layout would misread the new one.
TEST(BtSnapshotPacket, ThePacketLaysOutEachFieldInItsOrderAndWidth)
{
    FBtDebugSnapshot Snapshot;
    Snapshot.Instance = FGuid(0x01020304, 5, 6, 0xA0B0C0D0);
    Snapshot.DefinitionVersion = FGuid(7, 8, 9, 10);
    Snapshot.Revision = -3;
    // All eight bytes differ, so a wrong byte order can't go unnoticed.
    Snapshot.TickNumber = 0x1122334455667788;
    Snapshot.GameTime = 2.5;
    Snapshot.TickMilliseconds = -0.125;
    Snapshot.SnapshotMilliseconds = 1e-3;
    Snapshot.State = EBtInstanceState::Faulted;
    Snapshot.OwnerName = TEXT("Owner");
    Snapshot.ComponentName = TEXT("Grüße");
    Snapshot.Error = TEXT("E");
    Snapshot.TotalNodes = 40;
    Snapshot.DroppedNodes = 39;
    // The reader accepts a negative value here, as this is a plain number. The count in front of a
    // list is different and must not be negative.
    Snapshot.DroppedEvents = -1;
    Snapshot.DroppedValues = 2;
    Snapshot.bCapturedValues = true;
    FBtDebugNode& Node = Snapshot.Nodes.AddDefaulted_GetRef();
    Node.Index = 4;
    Node.Parent = -1;
    Node.Scope = 2;
    Node.Label = TEXT("L");
    Node.ClassPath = TEXT("/Script/C");
    Node.SourceLine = 77;
    Node.Bindings = TEXT("B\n");
    Node.Phase = EBtPhase::Complete;
    Node.Result = EBtResult::Failure;
    Node.ExitReason = EBtExitReason::Faulted;
    Node.Activation = 12;
    Node.bProtected = true;
    Node.CancellationAge = 0.75;
    Node.WorkMilliseconds = 3.0;
    Node.Resource = TEXT("R");
    Node.Values.Add({TEXT("N"), TEXT("V"), -1.0, 0.5, 6, 7, 8.0});
    Node.Observations.Add(Event(TEXT("o")));
    Snapshot.Events.Add(Event(TEXT("")));

    // The packet's bytes spelled out field by field.
    FLittleEndianBytes Expected;
    // The version follows the first four bytes, which is why the malformed-packet test patches it
    // at offset 4.
    Expected.Le(0x42545331u).Le(int32{1}).Guid(Snapshot.Instance).Guid(Snapshot.DefinitionVersion);
    Expected.Le(int64{-3}).Le(int64{0x1122334455667788}).Le(2.5).Le(-0.125).Le(1e-3).Le(uint8{4});
    // The second text is empty because WorldName was left unset.
    Expected.Text("Owner").Text("").Text("Grüße").Text("E");
    // The flag takes four bytes, not one; the 1 after it is the node count.
    Expected.Le(int32{40}).Le(int32{39}).Le(int32{-1}).Le(int32{2}).Le(uint32{1}).Le(int32{1});
    Expected.Le(int32{4}).Le(int32{-1}).Le(int32{2}).Text("L").Text("").Text("/Script/C").Text("").Le(int32{77});
    // Enums take one byte each and flags four. The first flag is bProtected; the one after it was
    // left unset.
    Expected.Text("").Text("B\n").Le(uint8{3}).Le(uint8{2}).Le(uint8{6}).Le(int64{12}).Le(uint32{1}).Le(uint32{0});
    Expected.Le(0.75).Le(3.0).Text("R");
    Expected.Le(int32{1}).Text("N").Text("V").Le(-1.0).Le(0.5).Le(int64{6}).Le(int64{7}).Le(8.0);
    // The 0 counts the decisions, which are empty, and the 1 counts the observations. Both are
    // appended before the event because they are part of AppendEvent's argument.
    AppendEvent(Expected.Le(int32{0}).Le(int32{1}), Node.Observations[0], "o");
    AppendEvent(Expected.Le(int32{1}), Snapshot.Events[0], "");

    TArray<uint8> Bytes;
    ASSERT_TRUE(BtSnapshotPacket::Write(Snapshot, Bytes));
    EXPECT_EQ(Bytes, Expected.Bytes);
    FBtDebugSnapshot Read;
    EXPECT_TRUE(BtSnapshotPacket::Read(Bytes.GetData(), Bytes.Num(), Read));
}

TEST(BtSnapshotPacket, ListsOfTheSmallestEntriesAreReadToTheLastByte)
{
    // Default nodes, values and events with empty texts take the least bytes each can. In each case the
    // full list ends the packet (but for the counts of the empty lists after it), so a reader that took
    // an entry for more bytes than it needs would find too few left and refuse the packet.
    struct FCase
    {
        const char* Name;
        std::function<void(FBtDebugSnapshot&)> Fill;
    };
    // The sizes come from the packet's own bounds, so these lists are also the longest allowed,
    // and each such packet still has to fit the size limit for Write to succeed.
    const FCase Cases[] = {
        {"nodes", [](FBtDebugSnapshot& Snapshot) { Snapshot.Nodes.SetNum(BtSnapshotPacket::MaxNodes); }},
        {"values", [](FBtDebugSnapshot& Snapshot) { Snapshot.Nodes.AddDefaulted_GetRef().Values.SetNum(BtSnapshotPacket::MaxNodeEntries); }},
        {"decisions", [](FBtDebugSnapshot& Snapshot) { Snapshot.Nodes.AddDefaulted_GetRef().Decisions.SetNum(BtSnapshotPacket::MaxNodeEntries); }},
        {"observations",
         [](FBtDebugSnapshot& Snapshot) { Snapshot.Nodes.AddDefaulted_GetRef().Observations.SetNum(BtSnapshotPacket::MaxNodeEntries); }},
        {"events", [](FBtDebugSnapshot& Snapshot) { Snapshot.Events.SetNum(BtSnapshotPacket::MaxEvents); }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FBtDebugSnapshot Snapshot;
        Case.Fill(Snapshot);
        TArray<uint8> Bytes;
        ASSERT_TRUE(BtSnapshotPacket::Write(Snapshot, Bytes));
        FBtDebugSnapshot Read;
        ASSERT_TRUE(BtSnapshotPacket::Read(Bytes.GetData(), Bytes.Num(), Read));
        // Writing the snapshot just read and comparing the bytes covers each field in the packet
        // without naming it.
        TArray<uint8> Again;
        ASSERT_TRUE(BtSnapshotPacket::Write(Read, Again));
        EXPECT_EQ(Again, Bytes);
    }
}

namespace
{
// The highest value the enum registers (its generated _MAX entry left out).
template <typename EnumT>
int64 HighestValue()
{
    const UEnum* Enum = StaticEnum<EnumT>();
    // Stays -1 for an enum without entries, which the test's check for more than 0 then catches.
    int64 Highest = -1;
    for (int32 Index = 0; Index < Enum->NumEnums(); ++Index)
    {
        // The _MAX entry lies above the real values; if it counted, the test would expect a value
        // to be accepted that the packet must refuse.
        if (!Enum->GetNameStringByIndex(Index).EndsWith(TEXT("_MAX"), ESearchCase::CaseSensitive))
        {
            Highest = FMath::Max(Highest, Enum->GetValueByIndex(Index));
        }
    }
    return Highest;
}
}

// The limits come from reflection, so a value added to an enum fails here if the reader or the
// writer still stops at the old highest one.
TEST(BtSnapshotPacket, EachEnumGoesUpToItsHighestValueAndNoFurther)
{
    struct FCase
    {
        const char* Name;
        int64 Highest;
        // Puts a raw number into one field. The cases rely on the sample's first node having a
        // decision and an observation, and on the sample having an event.
        std::function<void(FBtDebugSnapshot&, int64)> Set;
    };
    const FCase Cases[] = {
        {"instance state", HighestValue<EBtInstanceState>(),
         [](FBtDebugSnapshot& S, int64 V) { S.State = static_cast<EBtInstanceState>(V); }},
        {"node phase", HighestValue<EBtPhase>(), [](FBtDebugSnapshot& S, int64 V) { S.Nodes[0].Phase = static_cast<EBtPhase>(V); }},
        {"node result", HighestValue<EBtResult>(), [](FBtDebugSnapshot& S, int64 V) { S.Nodes[0].Result = static_cast<EBtResult>(V); }},
        {"node exit reason", HighestValue<EBtExitReason>(),
         [](FBtDebugSnapshot& S, int64 V) { S.Nodes[0].ExitReason = static_cast<EBtExitReason>(V); }},
        {"decision kind", HighestValue<EBtTraceKind>(),
         [](FBtDebugSnapshot& S, int64 V) { S.Nodes[0].Decisions[0].Kind = static_cast<EBtTraceKind>(V); }},
        {"observation result", HighestValue<EBtResult>(),
         [](FBtDebugSnapshot& S, int64 V) { S.Nodes[0].Observations[0].Result = static_cast<EBtResult>(V); }},
        {"event kind", HighestValue<EBtTraceKind>(), [](FBtDebugSnapshot& S, int64 V) { S.Events[0].Kind = static_cast<EBtTraceKind>(V); }},
        {"event exit reason", HighestValue<EBtExitReason>(),
         [](FBtDebugSnapshot& S, int64 V) { S.Events[0].Reason = static_cast<EBtExitReason>(V); }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // With a highest value of 0 the one below would be -1, which is no value to compare with.
        ASSERT_GT(Case.Highest, 0);
        // The highest value and the one below it: the packets differ in that field's byte alone.
        FBtDebugSnapshot Highest = SampleSnapshot();
        Case.Set(Highest, Case.Highest);
        FBtDebugSnapshot Lower = SampleSnapshot();
        Case.Set(Lower, Case.Highest - 1);
        TArray<uint8> Bytes;
        TArray<uint8> LowerBytes;
        ASSERT_TRUE(BtSnapshotPacket::Write(Highest, Bytes));
        ASSERT_TRUE(BtSnapshotPacket::Write(Lower, LowerBytes));
        ASSERT_EQ(Bytes.Num(), LowerBytes.Num());
        // Becomes the index of the differing byte. A first difference at 40 sets 40, a second sets
        // -2, and later ones keep -2. With no difference it stays INDEX_NONE, so 0 or more means
        // exactly one.
        int32 Field = INDEX_NONE;
        for (int32 Index = 0; Index < Bytes.Num(); ++Index)
        {
            if (Bytes[Index] != LowerBytes[Index]) Field = Field == INDEX_NONE ? Index : -2;
        }
        ASSERT_GE(Field, 0);
        // Makes sure the byte found holds the enum's value itself before it is patched below.
        ASSERT_EQ(Bytes[Field], Case.Highest);

        FBtDebugSnapshot Read;
        ASSERT_TRUE(BtSnapshotPacket::Read(Bytes.GetData(), Bytes.Num(), Read));
        TArray<uint8> Again;
        ASSERT_TRUE(BtSnapshotPacket::Write(Read, Again));
        EXPECT_EQ(Again, Bytes);

        // Only this byte changes, so it alone can cause the refusal: a highest value of 5 would
        // become 6.
        Bytes[Field] = static_cast<uint8>(Case.Highest + 1);
        EXPECT_FALSE(BtSnapshotPacket::Read(Bytes.GetData(), Bytes.Num(), Read));
        // The far end of the byte's range, which would slip under an upper limit if it were taken
        // as a signed -1.
        Bytes[Field] = 0xFF;
        EXPECT_FALSE(BtSnapshotPacket::Read(Bytes.GetData(), Bytes.Num(), Read));
        // Nor does the writer put such a value in a packet.
        FBtDebugSnapshot Past = SampleSnapshot();
        Case.Set(Past, Case.Highest + 1);
        TArray<uint8> Refused;
        EXPECT_FALSE(BtSnapshotPacket::Write(Past, Refused));
        EXPECT_TRUE(Refused.IsEmpty());
    }
}

TEST(BtSnapshotPacket, TextThatIsNotUtf8IsNeitherWrittenNorRead)
{
    struct FCase
    {
        const char* Name;
        const char* Text;
        bool bValid;
    };
    // A hex escape takes in every hex digit that follows it, and e is one. The literals are split
    // before the e so that it stays a letter.
    const FCase Cases[] = {
        {"UTF-8 (control)", "Gr\xC3\xBC\xC3\x9F""e", true},
        {"a lone continuation byte", "Gr\xBC""e", false},
        {"a cut sequence", "Gr\xC3", false},
        {"an overlong form", "Gr\xC0\xAF", false},
        {"a surrogate", "Gr\xED\xA0\x80", false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // In the owner name no packet can be sent; in a node's path the reduced packet goes instead.
        FBtDebugSnapshot Owner = SampleSnapshot();
        Owner.OwnerName = Case.Text;
        TArray<uint8> Bytes;
        EXPECT_EQ(BtSnapshotPacket::Write(Owner, Bytes), Case.bValid);
        EXPECT_EQ(BtSnapshotPacket::WriteBounded(Owner, Bytes), Case.bValid);

        FBtDebugSnapshot Path = SampleSnapshot();
        Path.Nodes[0].Path = Case.Text;
        Bytes.Reset();
        ASSERT_TRUE(BtSnapshotPacket::WriteBounded(Path, Bytes));
        FBtDebugSnapshot Read;
        ASSERT_TRUE(BtSnapshotPacket::Read(Bytes.GetData(), Bytes.Num(), Read));
        // Two nodes mean that the full packet was written, none that the reduced one took its
        // place.
        EXPECT_EQ(Read.Nodes.Num(), Case.bValid ? 2 : 0);

        // The same bytes put into a packet by hand are refused.
        const int32 Length = static_cast<int32>(std::strlen(Case.Text));
        Bytes = SamplePacket();
        // Count and text have to be exchanged together, or the packet would be refused for its
        // length and not for its text. For the control the count becomes 7, the old 21 bytes go
        // out and 7 go in; that it is then read shows the exchange itself is sound.
        PutInt32(Bytes, OwnerNameOffset, Length);
        const int32 OldLength = SampleSnapshot().OwnerName.NumBytes();
        Bytes.RemoveAt(OwnerNameOffset + 4, OldLength);
        Bytes.Insert(reinterpret_cast<const uint8*>(Case.Text), Length, OwnerNameOffset + 4);
        EXPECT_EQ(BtSnapshotPacket::Read(Bytes.GetData(), Bytes.Num(), Read), Case.bValid);
    }
}
