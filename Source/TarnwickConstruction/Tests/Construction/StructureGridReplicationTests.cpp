/*
 * Checks that a grid's structure records travel from a server world to a client world, and that
 * they do so only for a runtime chunk. The fixture spawns one grid in each world, and Send writes
 * the server grid's properties into an in-memory bit buffer that the client's replicator reads
 * back, so no connection is needed. Each test changes Server, calls Send, then reads Client, whose
 * Events list logs the record callbacks in order.
 */
#include "ConstructionTestTypes.h"
#include "Engine/World.h"
#include "Net/DataReplication.h"
#include "Net/RepLayout.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace
{
FStructureRecord WirePiece(int32 Id, double X)
{
    FStructureRecord Record;
    Record.StructureId = FStructureId(Id);
    Record.AssetId = FPrimaryAssetId(FPrimaryAssetType(TEXT("StructureDefinition")), FName(TEXT("Floor")));
    Record.Transform.SetTranslation(FVector(X, 2.0, 3.0));
    Record.bGroundingClassified = true;
    return Record;
}

// A server world's chunk and its copy in a client world, joined by one replicator pair.
class FStructureGridReplication : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServerWorld = MakeWorld("GridReplicationServer");
        ClientWorld = MakeWorld("GridReplicationClient");
        ASSERT_NE(UTarnwickConstructionSubsystem::Get(ClientWorld), nullptr);
        Server = ServerWorld->SpawnActor<ATestStructureGrid>(ATestStructureGrid::StaticClass());
        // Set on the server grid alone, so the client can only show these two values if they were
        // replicated.
        Server->bIsRuntimeChunk = true;
        Server->ChunkSerial = 1;
        Client = ClientWorld->SpawnActor<ATestStructureGrid>(ATestStructureGrid::StaticClass());
        // A locally spawned actor starts with authority; the role is lowered so that this copy
        // behaves as a replica.
        Client->SetRole(ROLE_SimulatedProxy);
        Sender.InitWithObject(Server, true);
        Receiver.InitWithObject(Client, false);
    }
    void TearDown() override
    {
        // A world pointer is still null if SetUp stopped early, hence the check.
        for (UWorld* World : {ServerWorld, ClientWorld})
            if (World && IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
    }
    static UWorld* MakeWorld(const char* Name)
    {
        UWorld* World = UWorld::CreateWorld(EWorldType::Editor, false, FName(Name));
        World->InitWorld();
        return World;
    }

    // One update from the server's copy to the client's, with the client's notifications; false
    // when nothing was sent.
    bool Send(bool bInitial = false)
    {
        // Must run before ReplicateProperties, which is handed the same tracker and so sees what
        // the grid set there.
        Server->PreReplication(Tracker);
        FReplicationFlags Flags;
        Flags.bNetSimulated = true;
        Flags.bNetInitial = bInitial;
        FBitWriter Writer;
        if (!Sender.ReplicateProperties(Writer, Flags, nullptr, &Tracker)) return false;
        FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
        bool bUnmapped = false;
        // A bunch the receiver refuses also gives false, so true means that both ends did their
        // part.
        if (!Receiver.ReceivedBunch(Reader, nullptr, bUnmapped)) return false;
        Receiver.CallRepNotifies();
        return true;
    }

    UWorld* ServerWorld = nullptr;
    UWorld* ClientWorld = nullptr;
    ATestStructureGrid* Server = nullptr;
    ATestStructureGrid* Client = nullptr;
    FObjectReplicator Sender;
    FObjectReplicator Receiver;
    FRepChangedPropertyTracker Tracker;
};

TEST_F(FStructureGridReplication, AClientSeesRecordsArriveChangeAndLeave)
{
    Server->RecordAdded(WirePiece(1, 10.0));
    Server->RecordAdded(WirePiece(2, 20.0));
    Server->MarkAllRecordsDirty();
    ASSERT_TRUE(Send(true));
    EXPECT_TRUE(Client->bIsRuntimeChunk);
    EXPECT_EQ(Client->ChunkSerial, 1);
    EXPECT_TRUE(Client->HasReceivedInitialRecords());
    EXPECT_EQ(Client->Events, (TArray<FString>{FString(TEXT("added 1")), FString(TEXT("added 2"))}));
    ASSERT_EQ(Client->GetStructureRecordCount(), 2);
    EXPECT_EQ(Client->StructureRecords.Items[1].AssetId, WirePiece(2, 0.0).AssetId);
    EXPECT_EQ(Client->StructureRecords.Items[1].Transform.GetTranslation(), FVector(20.0, 2.0, 3.0));
    EXPECT_EQ(UTarnwickConstructionSubsystem::Get(ClientWorld)->FindRecordGrid(FStructureId(2)), Client);

    Client->Events.Reset();
    // Changing a record that the client already holds shows up there as a removal followed by an
    // addition, and the record keeps its index 1.
    Server->SetRecordGrounding(FStructureId(2), true, false);
    ASSERT_TRUE(Send());
    EXPECT_EQ(Client->Events, (TArray<FString>{FString(TEXT("removed 2")), FString(TEXT("added 2"))})) << *FString::Join(Client->Events, TEXT(", "));
    EXPECT_TRUE(Client->StructureRecords.Items[1].bGrounded);

    Client->Events.Reset();
    ASSERT_TRUE(Server->RemoveStructureRecord(FStructureId(1)));
    ASSERT_TRUE(Send());
    EXPECT_EQ(Client->Events, TArray<FString>{FString(TEXT("removed 1"))});
    EXPECT_EQ(Client->GetStructureRecordCount(), 1);
}

TEST_F(FStructureGridReplication, OnlyRuntimeChunksSendTheirRecords)
{
    Server->bIsRuntimeChunk = false;
    Server->RecordAdded(WirePiece(1, 10.0));
    // The result is ignored because other properties may still be sent; what matters is that no
    // record arrives.
    Send(true);
    EXPECT_EQ(Client->GetStructureRecordCount(), 0);
    EXPECT_TRUE(Client->Events.IsEmpty());
}
}
