/*
 * Checks the record list of a structure grid from the side that owns it and from the side that
 * receives it. In an editor world the grid has authority and takes records directly, which covers
 * adding, removing, grounding, budgets and cull distance. For the receiving side, a second fixture
 * lowers the role to a simulated proxy, fills the replicated arrays by hand and calls the notify,
 * which compares them with what was announced before and raises events. Results are read from the
 * event logs of the test grid and from the construction subsystem's index, so the logs are reset
 * wherever only the next step should count.
 */
#include "ConstructionTestTypes.h"
#include "Engine/World.h"
#include "GameplayTagsManager.h"
#include "UObject/GarbageCollection.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

namespace
{
const FPrimaryAssetId GridWallId(FPrimaryAssetType(TEXT("StructureDefinition")), FName(TEXT("Wall")));

FTransform GridAt(double X, double Y = 0.0, double Z = 0.0)
{
    FTransform Transform;
    Transform.SetTranslation(FVector(X, Y, Z));
    return Transform;
}

// Builds a root record at X that is already classified, so a test about unclassified records has
// to clear that mark itself.
FStructureRecord GridPiece(int32 Id, double X = 0.0)
{
    FStructureRecord Record;
    Record.StructureId = FStructureId(Id);
    Record.AssetId = GridWallId;
    Record.Transform = GridAt(X);
    Record.bGroundingClassified = true;
    return Record;
}

// An editor world: grids there take records directly (game worlds place them on runtime chunks).
class FStructureGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Editor, false, FName(TEXT("StructureGridTestMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        Construction = UTarnwickConstructionSubsystem::Get(World);
        ASSERT_NE(Construction, nullptr);
        Grid = Spawn();
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp has failed, so the world may still be null
        // here.
        if (World && IsValid(World)) World->DestroyWorld(false);
        // Collected after the world is destroyed, so that its objects can be freed before the next
        // test starts.
        CollectGarbage();
    }

    ATestStructureGrid* Spawn() { return World->SpawnActor<ATestStructureGrid>(ATestStructureGrid::StaticClass()); }

    // Adds an ungrounded piece through the grid, with an id given by the subsystem. The result is
    // -1 if the grid refuses it.
    FStructureId Add(double X, FStructureId Parent = FStructureId())
    {
        return Grid->AddStructureRecord(GridWallId, GridAt(X), FGameplayTag(), FGuid(), false, false, Parent, FGameplayTag());
    }

    UWorld* World = nullptr;
    UTarnwickConstructionSubsystem* Construction = nullptr;
    ATestStructureGrid* Grid = nullptr;
};

TEST_F(FStructureGrid, AddedRecordsTakeTheNextIdsAndAreAnnouncedAndIndexed)
{
    const FGameplayTag Socket = [] {
        UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Grid.Socket.Top")));
        return FGameplayTag::RequestGameplayTag(FName(TEXT("Grid.Socket.Top")));
    }();
    const FGuid Compound(9, 8, 7, 6);
    const FStructureId First = Grid->AddStructureRecord(GridWallId, GridAt(100.0), FGameplayTag(), Compound, true, true, FStructureId(), FGameplayTag());
    const FStructureId Second = Grid->AddStructureRecord(GridWallId, GridAt(200.0), FGameplayTag(), FGuid(), false, false, First, Socket);
    EXPECT_EQ(First.Id, 1);
    EXPECT_EQ(Second.Id, 2);

    FStructureRecord Record;
    ASSERT_TRUE(Grid->FindStructureRecord(Second, Record));
    EXPECT_EQ(Record.ParentStructureId, First);
    EXPECT_EQ(Record.SocketTag, Socket);
    // A record added with both grounding arguments false still counts as classified: not grounded
    // is a result, not a gap.
    EXPECT_TRUE(Record.bGroundingClassified);
    EXPECT_FALSE(Record.InstanceId.IsValid());
    EXPECT_EQ(Record.Flags, 0);
    ASSERT_TRUE(Grid->FindStructureRecord(First, Record));
    EXPECT_EQ(Record.CompoundId, Compound);
    EXPECT_TRUE(Record.bGrounded && Record.bGroundedOnActor);

    EXPECT_EQ(Grid->Events, (TArray<FString>{FString(TEXT("added 1")), FString(TEXT("added 2"))}));
    // The announced copy has no replication id yet, while the stored item has received one.
    EXPECT_EQ(Grid->EventRecords[0].ReplicationID, -1);
    EXPECT_NE(Grid->StructureRecords.Items[0].ReplicationID, -1);
    EXPECT_EQ(Grid->GetStructureRecordCount(), 2);
    // Each character of a name counts as four bytes, so the second record is 4 x 11 = 44 bytes
    // larger than the first, and the rest of the two is equal in size.
    EXPECT_EQ(Grid->GetEstimatedRecordBytes(), 2 * EstimateRecordBytes(Grid->StructureRecords.Items[0]) + 4 * (15 - 4)); // the socket tag's 15 characters in place of "None"
    EXPECT_TRUE(Grid->IsCurrentRecordOwner(Second));
    // The second piece is indexed under the root it is attached to.
    EXPECT_EQ(Construction->GetAttachedGridRecords(First).Num(), 1);
}

TEST_F(FStructureGrid, ACopyWithoutAuthorityChangesNothing)
{
    const FStructureId Kept = Add(0.0);
    // The role is lowered only after the first piece is in, because adding needs authority.
    Grid->SetRole(ROLE_SimulatedProxy);
    EXPECT_EQ(Add(50.0).Id, -1);
    EXPECT_FALSE(Grid->RemoveStructureRecord(Kept));
    Grid->SetRecordGrounding(Kept, true, true);
    FStructureRecord Record;
    // Reading still works without authority; only changes are refused.
    ASSERT_TRUE(Grid->FindStructureRecord(Kept, Record));
    EXPECT_FALSE(Record.bGrounded);
    EXPECT_EQ(Grid->GetStructureRecordCount(), 1);
    // The highest id is still 1, so the refused add did not draw one.
    EXPECT_EQ(Construction->GetHighestStructureId(), 1);
}

TEST_F(FStructureGrid, DuplicateIdsActOnTheFirstRecordAndRemovalKeepsTheOrder)
{
    // RecordAdded takes the ids as given, so a duplicate can be set up: ids 4, 5, 4, 6 at X = 1,
    // 2, 3, 4. The X value tells the two records with id 4 apart.
    for (const FStructureRecord& Record : {GridPiece(4, 1.0), GridPiece(5, 2.0), GridPiece(4, 3.0), GridPiece(6, 4.0)}) Grid->RecordAdded(Record);
    FStructureSupportVisual Visual;
    Visual.StructureId = FStructureId(4);
    Grid->SupportVisuals.Items.Add(Visual);
    Visual.StructureId = FStructureId(6);
    Grid->SupportVisuals.Items.Add(Visual);
    Visual.StructureId = FStructureId(4);
    Grid->SupportVisuals.Items.Add(Visual);

    FStructureRecord Found;
    ASSERT_TRUE(Grid->FindStructureRecord(FStructureId(4), Found));
    EXPECT_EQ(Found.Transform.GetTranslation().X, 1.0);

    // A higher replication key is what marks the item as changed for clients, so grounding must
    // raise it along with the flag.
    const int32 KeyBefore = Grid->StructureRecords.Items[0].ReplicationKey;
    Grid->SetRecordGrounding(FStructureId(4), true, false);
    EXPECT_TRUE(Grid->StructureRecords.Items[0].bGrounded);
    EXPECT_FALSE(Grid->StructureRecords.Items[2].bGrounded);
    EXPECT_GT(Grid->StructureRecords.Items[0].ReplicationKey, KeyBefore);

    Grid->Events.Reset();
    // Only the first record with id 4 goes, and the others close up in order as 5, 4, 6. The
    // support visuals behave differently: both entries for id 4 are dropped, although they are not
    // next to each other.
    ASSERT_TRUE(Grid->RemoveStructureRecord(FStructureId(4)));
    ASSERT_EQ(Grid->GetStructureRecordCount(), 3);
    EXPECT_EQ(Grid->StructureRecords.Items[0].StructureId.Id, 5);
    EXPECT_EQ(Grid->StructureRecords.Items[1].Transform.GetTranslation().X, 3.0);
    EXPECT_EQ(Grid->StructureRecords.Items[2].StructureId.Id, 6);
    ASSERT_EQ(Grid->SupportVisuals.Items.Num(), 1);
    EXPECT_EQ(Grid->SupportVisuals.Items[0].StructureId.Id, 6);
    EXPECT_EQ(Grid->Events, TArray<FString>{FString(TEXT("removed 4"))});

    EXPECT_FALSE(Grid->RemoveStructureRecord(FStructureId(40)));
    // A lookup that fails must leave the caller's record as it was.
    FStructureRecord Untouched = GridPiece(99);
    EXPECT_FALSE(Grid->FindStructureRecord(FStructureId(40), Untouched));
    EXPECT_EQ(Untouched.StructureId.Id, 99);
}

TEST_F(FStructureGrid, GroundingAnAuthoredRecordClassifiesIt)
{
    FStructureRecord Authored = GridPiece(3);
    Authored.bGroundingClassified = false;
    Grid->RecordAdded(Authored);
    // The arguments are grounded and grounded on an actor, in that order. Setting them also marks
    // the record as classified.
    Grid->SetRecordGrounding(FStructureId(3), false, true);
    FStructureRecord Record;
    ASSERT_TRUE(Grid->FindStructureRecord(FStructureId(3), Record));
    EXPECT_TRUE(Record.bGroundingClassified);
    EXPECT_TRUE(Record.bGroundedOnActor);
}

TEST_F(FStructureGrid, AChunkHoldsAtMost128RecordsWithinItsByteBudget)
{
    Grid->bIsRuntimeChunk = true;
    // Asking for zero bytes tests the limit on the count alone.
    EXPECT_TRUE(Grid->CanAcceptRecords(128, 0));
    EXPECT_FALSE(Grid->CanAcceptRecords(129, 0));

    // Records of 716 estimated bytes: the byte budget holds 34 of them.
    int32 Id = 0;
    while (Grid->CanAcceptRecords(1, EstimateRecordBytes(GridPiece(Id + 1)))) Grid->RecordAdded(GridPiece(++Id));
    // Integer division rounds down to whole records, just as the loop stops before the one that
    // would not fit. The bytes run out long before the count of 128.
    EXPECT_EQ(Id, ARZ_StructureGridActor::MaxChunkBytes / EstimateRecordBytes(GridPiece(1)));
    EXPECT_EQ(Grid->GetStructureRecordCount(), Id);
    // RecordAdded checks the budget itself: the extra record is not stored, not indexed and not
    // announced.
    Grid->RecordAdded(GridPiece(Id + 1));
    EXPECT_EQ(Grid->GetStructureRecordCount(), Id);
    EXPECT_EQ(Construction->FindRecordGrid(FStructureId(Id + 1)), nullptr);
    EXPECT_TRUE(Grid->Events.Last() == FString::Printf("added %d", Id));

    const int32 Used = Grid->GetEstimatedRecordBytes();
    // The limit is inclusive: exactly the remaining bytes fit, and one more does not.
    EXPECT_TRUE(Grid->CanAcceptRecords(0, ARZ_StructureGridActor::MaxChunkBytes - Used));
    EXPECT_FALSE(Grid->CanAcceptRecords(0, ARZ_StructureGridActor::MaxChunkBytes - Used + 1));
    Grid->bIsRuntimeChunk = false;
    // A grid that is not a runtime chunk refuses even an empty request.
    EXPECT_FALSE(Grid->CanAcceptRecords(0, 0));
}

TEST_F(FStructureGrid, AChunksCullDistanceGrowsWithItsPiecesAndNeverShrinks)
{
    Grid->bIsRuntimeChunk = true;
    // The squared form of 20,000 units, the distance a new chunk starts with.
    Grid->NetCullDistanceSquared = 400000000.0f;
    Grid->RecordAdded(GridPiece(1, 30000.0));
    // The piece lies 30,000 units out, and the distance must reach at least 20,000 beyond it, so
    // 50,000 in all. The factor leaves room for float rounding.
    EXPECT_GE(Grid->NetCullDistanceSquared, 50000.0f * 50000.0f * 0.9999f);
    const float Grown = Grid->NetCullDistanceSquared;
    Grid->RecordAdded(GridPiece(2, 100.0));
    EXPECT_EQ(Grid->NetCullDistanceSquared, Grown);
}

// A client's copy of a runtime chunk, fed as replication would feed it.
class FStructureGridClient : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        Construction = UTarnwickConstructionSubsystem::Get(World);
        ASSERT_NE(Construction, nullptr);
        Chunk = Spawn(1);
    }

    // Spawns a ready chunk without authority. The serial decides which of two chunks is the newer
    // when both hold the same record.
    ATestStructureGrid* Spawn(int32 Serial)
    {
        ATestStructureGrid* Result = World->SpawnActor<ATestStructureGrid>(ATestStructureGrid::StaticClass());
        Result->SetRole(ROLE_SimulatedProxy);
        Result->bIsRuntimeChunk = true;
        Result->ChunkSerial = Serial;
        Result->bChunkReady = true;
        return Result;
    }
    // The server's change as it arrives: the item's replication key moves.
    static void Arrive(ATestStructureGrid* Grid, const FStructureRecord& Record)
    {
        // The stored item has to be marked, not the caller's record, since the new key must end up
        // in the array.
        FStructureRecord& Item = Grid->StructureRecords.Items.Add_GetRef(Record);
        Grid->StructureRecords.MarkItemDirty(Item);
    }

    UTarnwickConstructionSubsystem* Construction = nullptr;
    ATestStructureGrid* Chunk = nullptr;
};

TEST_F(FStructureGridClient, AChangedRecordIsRemovedThenAddedAndAnUnchangedOneRaisesNothing)
{
    Arrive(Chunk, GridPiece(1, 10.0));
    Arrive(Chunk, GridPiece(2, 20.0));
    Chunk->OnRep_ReplicatedRecords();
    EXPECT_EQ(Chunk->Events, (TArray<FString>{FString(TEXT("added 1")), FString(TEXT("added 2"))}));
    EXPECT_EQ(Construction->FindRecordGrid(FStructureId(2)), Chunk);

    Chunk->Events.Reset();
    Chunk->EventRecords.Reset();
    FStructureRecord& Changed = Chunk->StructureRecords.Items[1];
    Changed.bGrounded = true;
    // Without the mark the key would not move, and the key is how a changed item is recognised.
    Chunk->StructureRecords.MarkItemDirty(Changed);
    Chunk->OnRep_ReplicatedRecords();
    EXPECT_EQ(Chunk->Events, (TArray<FString>{FString(TEXT("removed 2")), FString(TEXT("added 2"))}));
    ASSERT_EQ(Chunk->EventRecords.Num(), 2);
    // The removal carries the old values and the addition the new ones. The array holds only the
    // new state by then, so the old one must come from what the grid kept of its last
    // announcement.
    EXPECT_FALSE(Chunk->EventRecords[0].bGrounded);
    EXPECT_TRUE(Chunk->EventRecords[1].bGrounded);

    Chunk->Events.Reset();
    Chunk->OnRep_ReplicatedRecords();
    EXPECT_TRUE(Chunk->Events.IsEmpty());

    // No mark is needed for a removal, because it shows in the record's absence from the array.
    Chunk->StructureRecords.Items.RemoveAt(0);
    Chunk->OnRep_ReplicatedRecords();
    EXPECT_EQ(Chunk->Events, TArray<FString>{FString(TEXT("removed 1"))});
    EXPECT_EQ(Construction->FindRecordGrid(FStructureId(1)), nullptr);
}

TEST_F(FStructureGridClient, NothingIsReconciledBeforeTheChunkIsReady)
{
    Chunk->bChunkReady = false;
    Arrive(Chunk, GridPiece(1));
    EXPECT_FALSE(Chunk->HasReceivedInitialRecords());
    // The notify does nothing while the chunk is not ready, but the record stays in the array for
    // a later call.
    Chunk->OnRep_ReplicatedRecords();
    EXPECT_TRUE(Chunk->Events.IsEmpty());
    EXPECT_EQ(Construction->FindRecordGrid(FStructureId(1)), nullptr);

    Chunk->bChunkReady = true;
    EXPECT_TRUE(Chunk->HasReceivedInitialRecords());
    // Setting the flag announces nothing by itself; another call to the notify picks up the record
    // that arrived earlier.
    Chunk->OnRep_ReplicatedRecords();
    EXPECT_EQ(Chunk->Events, TArray<FString>{FString(TEXT("added 1"))});
}

TEST_F(FStructureGridClient, ARecordThatMovedToANewerChunkIsAnnouncedOnlyThere)
{
    Arrive(Chunk, GridPiece(5));
    Chunk->OnRep_ReplicatedRecords();
    ATestStructureGrid* Newer = Spawn(2);
    Arrive(Newer, GridPiece(5));
    // The newer chunk's update makes the older one announce the removal, although the older one's
    // array still holds the record.
    Newer->OnRep_ReplicatedRecords();
    EXPECT_EQ(Chunk->Events, (TArray<FString>{FString(TEXT("added 5")), FString(TEXT("removed 5"))}));
    EXPECT_EQ(Newer->Events, TArray<FString>{FString(TEXT("added 5"))});

    // The older chunk's list changes before the server's removal reaches it: it announces nothing.
    Chunk->Events.Reset();
    Chunk->StructureRecords.MarkItemDirty(Chunk->StructureRecords.Items[0]);
    Chunk->OnRep_ReplicatedRecords();
    EXPECT_TRUE(Chunk->Events.IsEmpty());
    EXPECT_EQ(Construction->FindRecordGrid(FStructureId(5)), Newer);
}

TEST_F(FStructureGridClient, OnlyNewOrChangedSupportVisualsOfHeldPiecesAreAnnounced)
{
    Arrive(Chunk, GridPiece(1));
    Arrive(Chunk, GridPiece(2));
    FStructureSupportVisual Visual;
    Visual.StructureId = FStructureId(1);
    Chunk->SupportVisuals.MarkItemDirty(Chunk->SupportVisuals.Items.Add_GetRef(Visual));
    Visual.StructureId = FStructureId(2);
    Chunk->SupportVisuals.MarkItemDirty(Chunk->SupportVisuals.Items.Add_GetRef(Visual));
    Visual.StructureId = FStructureId(77); // a piece this chunk does not hold
    Chunk->SupportVisuals.MarkItemDirty(Chunk->SupportVisuals.Items.Add_GetRef(Visual));
    // Records are announced before visuals, so a listener knows the piece by the time its visual
    // arrives. The visual for 77 raises nothing.
    Chunk->OnRep_ReplicatedRecords();
    EXPECT_EQ(Chunk->Events, (TArray<FString>{FString(TEXT("added 1")), FString(TEXT("added 2")), FString(TEXT("visual 1")),
                                              FString(TEXT("visual 2"))}));

    Chunk->Events.Reset();
    Chunk->SupportVisuals.Items[1].Support = 0.5f;
    Chunk->SupportVisuals.MarkItemDirty(Chunk->SupportVisuals.Items[1]);
    // Dropping the visual of piece 1 raises no event. It also moves the visual of piece 2 to the
    // front, which must not matter, as only its changed key counts.
    Chunk->SupportVisuals.Items.RemoveAt(0);
    Chunk->OnRep_ReplicatedRecords();
    EXPECT_EQ(Chunk->Events, TArray<FString>{FString(TEXT("visual 2"))});
}

TEST_F(FStructureGridClient, OnlyARuntimeChunkWaitsForItsReadyFlagBeforeItsRecordsCount)
{
    Chunk->bChunkReady = false;
    EXPECT_FALSE(Chunk->HasReceivedInitialRecords());
    Chunk->bChunkReady = true;
    EXPECT_TRUE(Chunk->HasReceivedInitialRecords());

    ATestStructureGrid* Inline = World->SpawnActor<ATestStructureGrid>(ATestStructureGrid::StaticClass());
    Inline->SetRole(ROLE_SimulatedProxy);
    EXPECT_TRUE(Inline->HasReceivedInitialRecords()) << "a grid that is not a chunk replicates no records to wait for";
    // This one keeps its authority, so the ready flag has no say in the result.
    ATestStructureGrid* ServerChunk = World->SpawnActor<ATestStructureGrid>(ATestStructureGrid::StaticClass());
    ServerChunk->bIsRuntimeChunk = true;
    ServerChunk->bChunkReady = false;
    EXPECT_TRUE(ServerChunk->HasReceivedInitialRecords()) << "the server holds its records";
}

TEST_F(FStructureGridClient, AnEndingChunkLetsGoOfItsRecordsAndAnInlineCopyStartsEmpty)
{
    Arrive(Chunk, GridPiece(1));
    Arrive(Chunk, GridPiece(2));
    Chunk->OnRep_ReplicatedRecords();
    Chunk->Events.Reset();
    // The actor must have begun play, because the engine skips EndPlay for one that has not.
    Chunk->DispatchBeginPlay();
    Chunk->RouteEndPlay(EEndPlayReason::Destroyed);
    EXPECT_EQ(Chunk->Events, (TArray<FString>{FString(TEXT("removed 1")), FString(TEXT("removed 2"))}));
    EXPECT_EQ(Construction->FindRecordGrid(FStructureId(1)), nullptr);
    EXPECT_TRUE(Chunk->IsEndingPlay());

    ATestStructureGrid* Inline = World->SpawnActor<ATestStructureGrid>(ATestStructureGrid::StaticClass());
    Inline->SetRole(ROLE_SimulatedProxy);
    // Put into the list before play begins and without a notify. A client's grid that is not a
    // chunk must empty its list on BeginPlay, whereas the chunk above still had its two records to
    // let go of after the same call.
    Inline->StructureRecords.Items.Add(GridPiece(3));
    Inline->DispatchBeginPlay();
    EXPECT_EQ(Inline->GetStructureRecordCount(), 0);
}

}
