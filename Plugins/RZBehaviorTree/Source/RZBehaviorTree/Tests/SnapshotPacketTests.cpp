#include "BehaviorTree/BtSnapshot.h"
#include "CoreMinimal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
FBtTraceEvent Event(const TCHAR* Detail)
{
    FBtTraceEvent Result;
    Result.Token = {FGuid(1, 2, 3, 4), 7, 9};
    Result.TickNumber = 12;
    Result.GameTime = 0.5;
    Result.Kind = EBtTraceKind::ProviderRead;
    Result.Result = EBtResult::Failure;
    Result.Reason = EBtExitReason::Cancelled;
    Result.Detail = Detail;
    return Result;
}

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
    Snapshot.Error = TEXT("Grüße: a fault");
    Snapshot.TotalNodes = 2;
    Snapshot.bCapturedValues = true;
    FBtDebugNode& Node = Snapshot.Nodes.AddDefaulted_GetRef();
    Node.Index = 0;
    Node.Label = TEXT("Root");
    Node.Path = TEXT("Root");
    Node.Bindings = TEXT("N <- Constant\n");
    Node.Phase = EBtPhase::Stopping;
    Node.bAwaitingAcknowledgement = true;
    Node.CancellationAge = 1.5;
    Node.Resource = TEXT("None");
    Node.Values.Add({TEXT("Entry interval"), TEXT(""), 4.0, 2.0, 98, 1, 12.0});
    Node.Decisions.Add(Event(TEXT("UBtTestGuard")));
    Node.Observations.Add(Event(TEXT("EBtTraceKind::Tick: path = 2.500000")));
    Snapshot.Nodes.AddDefaulted();
    Snapshot.Events.Add(Event(TEXT("last")));
    return Snapshot;
}

TArray<uint8> SamplePacket()
{
    TArray<uint8> Bytes;
    EXPECT_TRUE(BtSnapshotPacket::Write(SampleSnapshot(), Bytes));
    return Bytes;
}

// Offset of the first string of the header (the owner name's byte count).
constexpr int32 OwnerNameOffset = 4 + 4 + 16 + 16 + 8 + 8 + 8 + 8 + 8 + 1;

void PutInt32(TArray<uint8>& Bytes, int32 Offset, int32 Value)
{
    std::memcpy(Bytes.GetData() + Offset, &Value, sizeof(Value));
}
}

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
    EXPECT_EQ(Read.Nodes[1].SourceLine, 1);
    ASSERT_EQ(Read.Events.Num(), 1);
    EXPECT_EQ(Read.Events[0].Kind, EBtTraceKind::ProviderRead);
    EXPECT_EQ(Read.Events[0].Reason, EBtExitReason::Cancelled);
}

TEST(BtSnapshotPacket, TheReaderRefusesMalformedPackets)
{
    struct FCase
    {
        const char* Name;
        std::function<void(TArray<uint8>&)> Spoil;
    };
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
             TArray<uint8> Packet;
             FBtDebugSnapshot Snapshot = SampleSnapshot();
             Snapshot.OwnerName = FString(std::string(1024, 'a'));
             ASSERT_TRUE(BtSnapshotPacket::Write(Snapshot, Packet));
             // 1025 characters in the owner name, the byte count mended to match.
             PutInt32(Packet, OwnerNameOffset, 1025);
             Packet.Insert(static_cast<uint8>('a'), OwnerNameOffset + 4);
             Bytes = Packet;
         }},
        {"a NUL inside a string", [](TArray<uint8>& Bytes) { Bytes[OwnerNameOffset + 4] = 0; }},
        {"a bool of 2",
         [](TArray<uint8>& Bytes) {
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
             FBtDebugSnapshot Snapshot = SampleSnapshot();
             Snapshot.Nodes.Empty();
             Snapshot.Events.Empty();
             Bytes.Reset();
             ASSERT_TRUE(BtSnapshotPacket::Write(Snapshot, Bytes));
             PutInt32(Bytes, Bytes.Num() - 8, 513);
         }},
        {"a negative event count",
         [](TArray<uint8>& Bytes) {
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
        TArray<uint8> Bytes = SamplePacket();
        Case.Spoil(Bytes);
        FBtDebugSnapshot Read;
        const bool bControl = std::strcmp(Case.Name, "the good packet (control)") == 0;
        EXPECT_EQ(BtSnapshotPacket::Read(Bytes.GetData(), Bytes.Num(), Read), bControl);
    }
    FBtDebugSnapshot Read;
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
    Snapshot.Error += TEXT("x");
    Bytes.Reset();
    EXPECT_FALSE(BtSnapshotPacket::Write(Snapshot, Bytes));
    EXPECT_TRUE(Bytes.IsEmpty());

    Snapshot = SampleSnapshot();
    Snapshot.Nodes[0].Values.SetNum(17);
    EXPECT_FALSE(BtSnapshotPacket::Write(Snapshot, Bytes));
}

TEST(BtSnapshotPacket, AnOversizeSnapshotIsSentReducedAndInChunks)
{
    FBtDebugSnapshot Snapshot = SampleSnapshot();
    Snapshot.TotalNodes = 600;
    Snapshot.DroppedEvents = 4;
    Snapshot.Error = FString(std::string(1000, 'e'));
    // A text over its bound makes the full packet fail; the reduced copy cuts the error.
    Snapshot.Nodes[0].Path = FString(std::string(2000, 'p'));
    TArray<uint8> Bytes;
    ASSERT_TRUE(BtSnapshotPacket::WriteBounded(Snapshot, Bytes));
    FBtDebugSnapshot Read;
    ASSERT_TRUE(BtSnapshotPacket::Read(Bytes.GetData(), Bytes.Num(), Read));
    EXPECT_TRUE(Read.Nodes.IsEmpty());
    EXPECT_TRUE(Read.Events.IsEmpty());
    EXPECT_EQ(Read.DroppedNodes, 600);
    EXPECT_EQ(Read.DroppedEvents, 5);
    const std::string Error(*Read.Error);
    ASSERT_GE(Error.size(), 900u);
    EXPECT_EQ(Error.substr(0, 900), std::string(900, 'e'));
    EXPECT_EQ(Error.substr(900), " Diagnostic packet exceeded its bounds; node data omitted.");

    Snapshot.OwnerName = FString(std::string(1025, 'o'));
    Bytes.Reset();
    EXPECT_FALSE(BtSnapshotPacket::WriteBounded(Snapshot, Bytes));

    const TArray<BtSnapshotPacket::FChunk> Chunks = BtSnapshotPacket::Chunks(100000);
    ASSERT_EQ(Chunks.Num(), 3);
    EXPECT_EQ(Chunks[0].Offset, 0u);
    EXPECT_EQ(Chunks[1].Offset, 48000u);
    EXPECT_EQ(Chunks[2].Offset, 96000u);
    EXPECT_EQ(Chunks[2].Size, 4000u);
    EXPECT_EQ(BtSnapshotPacket::Chunks(48000).Num(), 1);
}
