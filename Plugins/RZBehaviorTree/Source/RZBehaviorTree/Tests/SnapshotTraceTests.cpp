// Snapshots in the trace stream: packets cut into chunks of the "Snapshot" event while the channel
// is enabled, for the instances "bt.Trace.Filter" names.

#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtSnapshot.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "ProfilingDebugging/ObjectTrace.h"
#include "ProfilingDebugging/TraceEvents.h"
#include "RZBehaviorTreeTrace.h"
#include "RZ_BehaviorTreeConsoleVariables.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
struct FChunkEvent
{
    uint64 Cycle = 0;
    uint64 OwnerId = 0;
    uint64 ComponentId = 0;
    uint64 Packet = 0;
    uint64 Offset = 0;
    uint64 Total = 0;
    TArray<uint8> Data;
};

// Keeps the snapshot chunks and the object records the stream carries; can switch the channel off
// after a number of chunks.
struct FSnapshotSink final : UE::Trace::IEventSink
{
    void OnTraceEvent(const UE::Trace::FEventRecord& Event) override
    {
        if (Event.Logger == "Object") ObjectIds.push_back(Event.FindField("Id")->Value);
        if (Event.Logger != "RZBehaviorTree" || Event.Event != "Snapshot") return;
        FChunkEvent Chunk;
        Chunk.Cycle = Event.FindField("Cycle")->Value;
        Chunk.OwnerId = Event.FindField("OwnerId")->Value;
        Chunk.ComponentId = Event.FindField("ComponentId")->Value;
        Chunk.Packet = Event.FindField("Packet")->Value;
        Chunk.Offset = Event.FindField("Offset")->Value;
        Chunk.Total = Event.FindField("Total")->Value;
        Chunk.Data = Event.FindField("Data")->Bytes;
        Chunks.push_back(Chunk);
        if (--ChunksBeforeSwitchOff == 0) RZBehaviorTreeChannel.Toggle(false);
    }
    // The chunks of the last packet, in order.
    std::vector<FChunkEvent> LastPacket() const
    {
        std::vector<FChunkEvent> Result;
        for (const FChunkEvent& Chunk : Chunks)
        {
            if (Chunk.Packet == Chunks.back().Packet) Result.push_back(Chunk);
        }
        return Result;
    }
    std::vector<FChunkEvent> Chunks;
    std::vector<uint64> ObjectIds;
    int32 ChunksBeforeSwitchOff = -1;
};

class FBtSnapshotTraceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UE::Trace::AddEventSink(&Sink);
        RZBehaviorTreeChannel.Toggle(true);
    }
    void TearDown() override
    {
        RZBehaviorTreeChannel.Toggle(false);
        ObjectChannel.Toggle(false);
        UE::Trace::RemoveEventSink(&Sink);
        RZ_BehaviorTreeCVars::TraceFilter->Set(TEXT(""));
    }
    // A started parallel tree of Leaves scripted tasks whose context's owner is named OwnerName.
    static BtTest::FRunningTree StartOwnedTree(int32 Leaves, const TCHAR* OwnerName)
    {
        UBtNodeDefinition* Root = UBtNodeDefinition::MakeCollection(EBtNodeKind::ParallelAll, TEXT("P"));
        UBtNodeDefinition* Leaf = BtTest::ScriptedTask();
        for (int32 Index = 0; Index < Leaves; ++Index) Root->AddChild(Leaf);
        BtTest::FRunningTree Tree = BtTest::StartTree(Root);
        Tree.Context->Owner = NewObject<UBtContext>(GetTransientPackage(), OwnerName);
        return Tree;
    }
    FSnapshotSink Sink;
};

TArray<uint8> Assemble(const std::vector<FChunkEvent>& Chunks)
{
    TArray<uint8> Bytes;
    for (const FChunkEvent& Chunk : Chunks) Bytes.Append(Chunk.Data);
    return Bytes;
}
}

// A large tree's snapshot goes out after the tick as one numbered packet in 48000-byte chunks that
// reassemble into the snapshot GetDebugSnapshot returns; the next tick's is the next packet.
TEST_F(FBtSnapshotTraceTest, EachSnapshotIsWrittenAsANumberedPacketInChunks)
{
    ObjectChannel.Toggle(true);
    BtTest::FRunningTree Tree = StartOwnedTree(599, TEXT("TracedGnome"));
    Tree.Instance->Tick(0.1);
    ASSERT_FALSE(Sink.Chunks.empty());
    const std::vector<FChunkEvent> First = Sink.LastPacket();
    ASSERT_GE(First.size(), 2u);
    for (size_t Index = 0; Index < First.size(); ++Index)
    {
        EXPECT_EQ(First[Index].Offset, Index * BtSnapshotPacket::ChunkBytes);
        EXPECT_EQ(First[Index].Total, First[0].Total);
        EXPECT_EQ(First[Index].Cycle, First[0].Cycle);
        EXPECT_EQ(First[Index].OwnerId, UE::Trace::GetObjectId(Tree.Context->Owner.Get()));
        EXPECT_EQ(First[Index].ComponentId, UE::Trace::GetObjectId(Tree.Instance));
    }
    for (size_t Index = 0; Index + 1 < First.size(); ++Index) EXPECT_EQ(First[Index].Data.Num(), BtSnapshotPacket::ChunkBytes);
    const TArray<uint8> Bytes = Assemble(First);
    ASSERT_EQ(static_cast<uint64>(Bytes.Num()), First[0].Total);
    FBtDebugSnapshot Read;
    ASSERT_TRUE(BtSnapshotPacket::Read(Bytes.GetData(), Bytes.Num(), Read));
    const FBtDebugSnapshot Snapshot = Tree.Instance->GetDebugSnapshot();
    EXPECT_EQ(Read.Revision, Snapshot.Revision);
    EXPECT_EQ(Read.TickNumber, 1);
    EXPECT_EQ(Read.Nodes.Num(), 512);
    EXPECT_EQ(Read.OwnerName, Snapshot.OwnerName);
    // The owner's and the instance's object records precede the packet.
    EXPECT_NE(std::find(Sink.ObjectIds.begin(), Sink.ObjectIds.end(), First[0].OwnerId), Sink.ObjectIds.end());
    EXPECT_NE(std::find(Sink.ObjectIds.begin(), Sink.ObjectIds.end(), First[0].ComponentId), Sink.ObjectIds.end());

    Tree.Instance->Tick(0.1);
    EXPECT_EQ(Sink.LastPacket()[0].Packet, First[0].Packet + 1);
}

// The filter compares with the owner's and the component's paths, ignoring case; a snapshot it
// holds back is still there for GetDebugSnapshot.
TEST_F(FBtSnapshotTraceTest, TheFilterLetsThroughOnlyTheInstancesItNames)
{
    BtTest::FRunningTree Tree = StartOwnedTree(2, TEXT("FilteredGnome"));
    RZ_BehaviorTreeCVars::TraceFilter->Set(TEXT("NoSuchOwner"));
    Sink.Chunks.clear();
    Tree.Instance->Tick(0.1);
    EXPECT_TRUE(Sink.Chunks.empty());
    EXPECT_EQ(Tree.Instance->GetDebugSnapshot().TickNumber, 1);
    EXPECT_TRUE(Tree.Instance->GetDebugSnapshot().bCapturedValues);

    RZ_BehaviorTreeCVars::TraceFilter->Set(TEXT("filteredGNOME"));
    Tree.Instance->Tick(0.1);
    ASSERT_EQ(Sink.Chunks.size(), 1u);
    EXPECT_EQ(Sink.Chunks[0].OwnerId, UE::Trace::GetObjectId(Tree.Context->Owner.Get()));
}

// A packet of about 100000 bytes is three chunks at 0, 48000 and 96000; a channel switched off
// after the first chunk leaves the rest unwritten; a disabled channel writes nothing.
TEST_F(FBtSnapshotTraceTest, APacketIsCutAtEvery48000BytesWhileTheChannelStaysEnabled)
{
    FBtDebugSnapshot Snapshot;
    Snapshot.Nodes.SetNum(48);
    for (FBtDebugNode& Node : Snapshot.Nodes) Node.Bindings = FString::ChrN(2048, TEXT('b'));
    TArray<uint8> Bytes;
    ASSERT_TRUE(BtSnapshotPacket::Write(Snapshot, Bytes));
    ASSERT_GT(Bytes.Num(), 2 * BtSnapshotPacket::ChunkBytes);
    ASSERT_LE(Bytes.Num(), 3 * BtSnapshotPacket::ChunkBytes);

    EXPECT_EQ(BtSnapshotPacket::Emit(Snapshot, nullptr, nullptr), 3);
    ASSERT_EQ(Sink.Chunks.size(), 3u);
    EXPECT_EQ(Sink.Chunks[0].Offset, 0u);
    EXPECT_EQ(Sink.Chunks[1].Offset, 48000u);
    EXPECT_EQ(Sink.Chunks[2].Offset, 96000u);
    EXPECT_EQ(Sink.Chunks[2].Data.Num(), Bytes.Num() - 96000);
    EXPECT_EQ(Sink.Chunks[2].Packet, Sink.Chunks[0].Packet);
    EXPECT_EQ(Assemble(Sink.Chunks), Bytes);

    Sink.Chunks.clear();
    Sink.ChunksBeforeSwitchOff = 1;
    EXPECT_EQ(BtSnapshotPacket::Emit(Snapshot, nullptr, nullptr), 1);
    EXPECT_EQ(Sink.Chunks.size(), 1u);
    EXPECT_EQ(BtSnapshotPacket::Emit(Snapshot, nullptr, nullptr), 0);
    EXPECT_EQ(Sink.Chunks.size(), 1u);
}
