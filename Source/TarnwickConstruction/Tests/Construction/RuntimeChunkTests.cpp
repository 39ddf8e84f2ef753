/*
 * Checks how pieces placed through a grid in a game world end up on runtime chunks: which chunk is
 * chosen, when a new one is made, how cladding follows its root, when a batch is refused, and
 * where records go when a chunk or its save owner ends play. Placement enters through a grid
 * actor, the instance subsystem picks or spawns the chunk, and the construction subsystem tells
 * which actor holds a given id. The fixture swaps the chunk class in a settings object shared by
 * the whole process, so it has to be put back after each test.
 */
#include "ConstructionTestTypes.h"
#include "Construction/RZ_StructureAsset.h"
#include "Construction/RZ_StructureGridSettings.h"
#include "Construction/RZ_StructureInstanceSubsystem.h"
#include "Engine/World.h"
#include "GameplayTagsManager.h"
#include "Logging/LogCapture.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

namespace
{
const FPrimaryAssetId ChunkWallId(FPrimaryAssetType(TEXT("StructureDefinition")), FName(TEXT("Wall")));

FTransform ChunkAt(double X, double Y = 0.0)
{
    FTransform Transform;
    Transform.SetTranslation(FVector(X, Y, 0.0));
    return Transform;
}

FGameplayTag ChunkSocket()
{
    // The tag must be registered before it is requested, because a request for an unregistered tag
    // yields no valid tag.
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Chunk.Socket.Top")));
    return FGameplayTag::RequestGameplayTag(FName(TEXT("Chunk.Socket.Top")));
}

// A game world with an inline grid (the save owner of its pieces) and the primary grid.
class FRuntimeChunks : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        Construction = UTarnwickConstructionSubsystem::Get(World);
        Instances = URZ_StructureInstanceSubsystem::Get(World);
        ASSERT_NE(Construction, nullptr);
        ASSERT_NE(Instances, nullptr);
        URZ_StructureGridSettings* Settings = GetMutableDefault<URZ_StructureGridSettings>();
        // Kept for TearDown: the settings are a class default object, which outlives the test's
        // world.
        SavedChunkClass = Settings->GridActorClass;
        Settings->GridActorClass = FSoftObjectPath(ATestChunkGrid::StaticClass()->GetPathName());
        // Get does not load anything, so this confirms that the path resolves to a class already
        // in memory.
        ASSERT_EQ(Settings->GridActorClass.Get(), ATestChunkGrid::StaticClass());
        Inline = World->SpawnActor<ATestStructureGrid>(ATestStructureGrid::StaticClass());
        Primary = World->SpawnActor<ATestStructureGrid>(ATestStructureGrid::StaticClass());
        Primary->bIsPrimaryGridActor = true;
    }

    void TearDown() override
    {
        GetMutableDefault<URZ_StructureGridSettings>()->GridActorClass = SavedChunkClass;
        FGameWorldTest::TearDown();
    }

    // Adds a piece through the given grid and returns its id, or -1 if it was refused. A valid
    // Parent makes the piece cladding, which also gets a socket tag; without one it is a root
    // piece.
    FStructureId Place(ARZ_StructureGridActor* Through, double X, double Y = 0.0, FStructureId Parent = FStructureId())
    {
        return Through->AddStructureRecord(ChunkWallId, ChunkAt(X, Y), FGameplayTag(), FGuid(), false, false, Parent,
                                           Parent.IsValid() ? ChunkSocket() : FGameplayTag());
    }
    ARZ_StructureGridActor* ChunkOf(FStructureId Id) const { return Construction->FindRecordGrid(Id); }
    // Fills the chunk of Id to its byte budget with pieces at X.
    void Fill(ARZ_StructureGridActor* Through, FStructureId Id, double X)
    {
        // The mean size of the records already held stands in for the next one, which works
        // because the pieces are alike. The chunk must hold at least one record, or the mean would
        // divide by zero. The assertion leaves the function as soon as a piece lands on another
        // chunk.
        ARZ_StructureGridActor* Chunk = ChunkOf(Id);
        while (Chunk->CanAcceptRecords(1, Chunk->GetEstimatedRecordBytes() / Chunk->GetStructureRecordCount())) ASSERT_EQ(ChunkOf(Place(Through, X)), Chunk);
    }

    UTarnwickConstructionSubsystem* Construction = nullptr;
    URZ_StructureInstanceSubsystem* Instances = nullptr;
    ATestStructureGrid* Inline = nullptr;
    ATestStructureGrid* Primary = nullptr;
    TSoftClassPtr<ARZ_StructureGridActor> SavedChunkClass;
};

TEST_F(FRuntimeChunks, APieceGoesToANewChunkAtItsPlaceSavedThroughItsGrid)
{
    const FStructureId First = Place(Inline, 3000.0, 400.0);
    ASSERT_EQ(First.Id, 1);
    ARZ_StructureGridActor* Chunk = ChunkOf(First);
    ASSERT_NE(Chunk, nullptr);
    EXPECT_NE(Chunk, Inline);
    EXPECT_TRUE(Chunk->bIsRuntimeChunk);
    EXPECT_EQ(Chunk->ChunkSerial, 1);
    EXPECT_EQ(Chunk->ChunkSaveOwner, Inline);
    EXPECT_FALSE(Chunk->bAlwaysRelevant);
    EXPECT_FALSE(Chunk->bNetUseOwnerRelevancy);
    EXPECT_EQ(Chunk->GetActorLocation(), FVector(3000.0, 400.0, 0.0));
    EXPECT_GE(Chunk->NetCullDistanceSquared, URZ_StructureInstanceSubsystem::NewChunkCullDistanceSquared);
    // The grid used for placing is only the way in: it holds no record and raises no event for the
    // piece.
    EXPECT_EQ(Inline->GetStructureRecordCount(), 0);
    EXPECT_TRUE(Inline->Events.IsEmpty());

    // A near piece joins it; one through the primary grid has no save owner and gets its own chunk.
    EXPECT_EQ(ChunkOf(Place(Inline, 3500.0)), Chunk);
    // The first chunk is about 640 units from this spot, well within reach, so only the different
    // save owner keeps the piece off it.
    ARZ_StructureGridActor* Free = ChunkOf(Place(Primary, 3500.0));
    ASSERT_NE(Free, nullptr);
    EXPECT_NE(Free, Chunk);
    EXPECT_EQ(Free->ChunkSaveOwner, nullptr);
    EXPECT_EQ(Free->ChunkSerial, 2);
    // Through a chunk, the chunk's save owner counts.
    EXPECT_EQ(ChunkOf(Place(Chunk, 3600.0)), Chunk);
}

TEST_F(FRuntimeChunks, AFullChunkSendsThePieceToAnotherOrANewChunk)
{
    const FStructureId First = Place(Inline, 0.0);
    Fill(Inline, First, 0.0);
    ARZ_StructureGridActor* Full = ChunkOf(First);
    // The full chunk is just 200 units away, but without room it is passed over, and the new chunk
    // is centred on the piece that caused it.
    const FStructureId Next = Place(Inline, 200.0);
    ARZ_StructureGridActor* Other = ChunkOf(Next);
    ASSERT_NE(Other, nullptr);
    EXPECT_NE(Other, Full);
    EXPECT_EQ(Other->GetActorLocation(), FVector(200.0, 0.0, 0.0));
    EXPECT_EQ(Other->ChunkSerial, 2);
    // Both chunks are 100 units away from this piece, and only the second has room.
    EXPECT_EQ(ChunkOf(Place(Inline, 100.0)), Other);
}

TEST_F(FRuntimeChunks, CladdingFollowsItsRootOrAChunkThatRootsChunkOwns)
{
    const FStructureId Root = Place(Inline, 0.0);
    ARZ_StructureGridActor* RootChunk = ChunkOf(Root);
    const FStructureId Panel = Place(Primary, 9000.0, 0.0, Root); // through another grid: the root's save owner counts
    EXPECT_EQ(ChunkOf(Panel), RootChunk);

    Fill(Inline, Root, 0.0);
    // With the root's chunk full, the panel goes to a side chunk that has the root's chunk as its
    // actor owner. The side chunk takes its network relevancy from that owner, so the two are
    // relevant to a client together.
    const FStructureId Overflow = Place(Inline, 50.0, 0.0, Root);
    ARZ_StructureGridActor* Side = ChunkOf(Overflow);
    ASSERT_NE(Side, nullptr);
    EXPECT_NE(Side, RootChunk);
    EXPECT_EQ(Side->GetOwner(), RootChunk);
    EXPECT_TRUE(Side->bNetUseOwnerRelevancy);
    EXPECT_EQ(Side->ChunkSaveOwner, Inline);

    // A root piece never goes to a chunk that has an owner: it gets a chunk of its own.
    ARZ_StructureGridActor* RootSpill = ChunkOf(Place(Inline, 60.0));
    ASSERT_NE(RootSpill, nullptr);
    EXPECT_NE(RootSpill, Side);
    EXPECT_EQ(RootSpill->GetOwner(), nullptr);

    // The owner's cull distance grows with its owned chunk's pieces.
    const float Before = RootChunk->NetCullDistanceSquared;
    // This panel lies far past the 10,000-unit reach that applies to root pieces, yet it is tied
    // to its root, so the distance of the root's chunk has to stretch.
    Place(Inline, 40000.0, 0.0, Root);
    EXPECT_GT(RootChunk->NetCullDistanceSquared, Before);
    EXPECT_EQ(Place(Inline, 0.0, 0.0, FStructureId(999)).Id, -1); // no such root
}

TEST_F(FRuntimeChunks, TheNearestChunkWithinTenThousandUnitsWinsAndTheLaterOnATie)
{
    struct FCase
    {
        const char* Name;
        double X;
        // The serial of the chunk that should win, or 0 if a new chunk is expected.
        int32 ExpectedSerial;
        double Y = 0.0;
    };
    // The chunks stand at X = 0 and X = 20,000. The corner cases show that the distance is a
    // straight line and not taken per axis: 7,000 on both axes gives about 9,900 and is in reach,
    // while 7,500 on both gives about 10,607 and is not. Order matters here: the cases that create
    // chunks come last, since a new chunk at (-7500, -7500) would otherwise win the case at
    // (-7000, -7000).
    const FCase Cases[] = {
        {"exactly 10,000 units from the first", -10000.0, 1},
        {"nearer the second", 21000.0, 2},
        {"halfway: both at 10,000 units, the later wins", 10000.0, 2},
        {"across a corner, 9,900 units away", -7000.0, 1, -7000.0},
        {"across a corner, 10,607 units away", -7500.0, 0, -7500.0},
        {"just beyond both", 30000.01, 0},
    };
    const FStructureId A = Place(Primary, 0.0);
    // 20,000 units is out of the first chunk's reach, so this piece opens a second chunk.
    const FStructureId B = Place(Primary, 20000.0);
    ASSERT_EQ(ChunkOf(A)->ChunkSerial, 1);
    ASSERT_EQ(ChunkOf(B)->ChunkSerial, 2);
    for (const FCase& Case : Cases)
    {
        const FStructureId Id = Place(Primary, Case.X, Case.Y);
        ARZ_StructureGridActor* Chunk = ChunkOf(Id);
        ASSERT_NE(Chunk, nullptr) << Case.Name;
        if (Case.ExpectedSerial > 0) EXPECT_EQ(Chunk->ChunkSerial, Case.ExpectedSerial) << Case.Name;
        else EXPECT_GT(Chunk->ChunkSerial, 2) << Case.Name << ": a new chunk";
    }
}

TEST_F(FRuntimeChunks, ABatchIsRefusedWholeWhenOneRecordIsBad)
{
    // Builds a root record by default; a parent id turns it into cladding.
    auto Record = [](int32 Id, int32 Parent = -1) {
        FStructureRecord R;
        R.StructureId = FStructureId(Id);
        R.AssetId = ChunkWallId;
        R.ParentStructureId = FStructureId(Parent);
        R.bGroundingClassified = true;
        return R;
    };
    FStructureRecord Huge = Record(4);
    // The very long asset name alone makes the estimated size of this record exceed what a chunk
    // may hold.
    Huge.AssetId.PrimaryAssetName = FName(*FString::ChrN(6000, 'w'));
    FStructureRecord Twisted = Record(5);
    // This quaternion has length 3, and a rotation must have length 1.
    Twisted.Transform.SetRotation(FQuat(0, 0, 0, 3));
    FStructureRecord Nameless = Record(6);
    Nameless.AssetId = FPrimaryAssetId();

    // A root that already sits on a chunk, for the cases whose parent is not part of the batch.
    const FStructureId Existing = Place(Inline, 0.0);
    struct FCase
    {
        const char* Name;
        TArray<FStructureRecord> Batch;
        // When true, a parent has to be in the batch itself. Record 12 with the existing root as
        // its parent is therefore accepted with false and refused with true.
        bool bFresh;
        FString Reason; // of the last record, given the ones before it
    };
    const FCase Cases[] = {
        {"a good root and its cladding (control)", {Record(10), Record(11, 10)}, true, FString()},
        {"cladding on an existing root", {Record(12, Existing.Id)}, false, FString()},
        {"no id", {Record(-1)}, false, FString(TEXT("invalid id"))},
        {"a repeated id", {Record(10), Record(10)}, false, FString(TEXT("duplicate id"))},
        {"a bad rotation", {Twisted}, false, FString(TEXT("invalid transform"))},
        {"no asset", {Nameless}, false, FString(TEXT("invalid asset id"))},
        {"larger than a chunk", {Huge}, false, FString(TEXT("larger than a chunk budget"))},
        {"fresh chunks with the root elsewhere", {Record(12, Existing.Id)}, true, FString(TEXT("parent is missing or is not a root structure"))},
        {"cladding on cladding", {Record(10), Record(11, 10), Record(13, 11)}, false, FString(TEXT("parent is missing or is not a root structure"))},
        {"an absent root", {Record(14, 400)}, false, FString(TEXT("parent is missing or is not a root structure"))},
    };
    for (const FCase& Case : Cases)
    {
        const int32 ChunksBefore = Instances->GetRuntimeChunks().Num();
        // The ids and the root ids of the records already passed. The validator uses them to find
        // duplicates and parents within the batch.
        TSet<int32> Seen, Roots;
        FString Last;
        for (const FStructureRecord& R : Case.Batch)
        {
            // A record is validated before its own id is added to Seen, or it would count as a
            // duplicate of itself. Only the last reason is compared, so the bad record stands last
            // in each refused batch.
            Last = Instances->ValidateRecordForChunk(R, Seen, Roots, Construction, Case.bFresh);
            Seen.Add(R.StructureId.Id);
            if (!R.IsCladding()) Roots.Add(R.StructureId.Id);
        }
        EXPECT_EQ(Last, Case.Reason) << Case.Name;
        TArray<ARZ_StructureGridActor*> Chunks;
        // The batch as a whole must agree with the check of its records. With a repeated id, the
        // first record 10 is good on its own, but the batch still yields no chunks and creates
        // none.
        EXPECT_EQ(Instances->AssignRecordsToChunks(Case.Batch, Inline, Chunks, Case.bFresh), Case.Reason.IsEmpty()) << Case.Name;
        if (!Case.Reason.IsEmpty())
        {
            EXPECT_TRUE(Chunks.IsEmpty()) << Case.Name;
            EXPECT_EQ(Instances->GetRuntimeChunks().Num(), ChunksBefore) << Case.Name;
        }
        else
        {
            EXPECT_EQ(Chunks.Num(), Case.Batch.Num()) << Case.Name;
        }
    }
}

TEST_F(FRuntimeChunks, WithoutAChunkClassNothingIsPlaced)
{
    URZ_StructureGridSettings* Settings = GetMutableDefault<URZ_StructureGridSettings>();
    const TSoftClassPtr<ARZ_StructureGridActor> Saved = Settings->GridActorClass;
    Settings->GridActorClass.Reset();
    // The capture must exist before the piece is placed, or the message would be missed.
    FLogCapture Capture;
    const FStructureId Id = Place(Inline, 0.0);
    // Put back before the checks, so that the rest of the test runs with the usual class again.
    Settings->GridActorClass = Saved;
    EXPECT_EQ(Id.Id, -1);
    // The refused placement has still used up id 1, so ids may have gaps.
    EXPECT_EQ(Construction->GetHighestStructureId(), 1);
    EXPECT_TRUE(Capture.Contains(TEXT("Structure Grid actor class was not preloaded; cannot create a chunk.")));
    EXPECT_TRUE(Instances->GetRuntimeChunks().IsEmpty());
}

TEST_F(FRuntimeChunks, ALeavingChunkHandsItsRecordsBackAndALeavingGridTakesItsChunks)
{
    const FStructureId First = Place(Inline, 0.0);
    Place(Inline, 100.0);
    ARZ_StructureGridActor* Chunk = ChunkOf(First);
    // The subsystem's handler is called directly and the actor is not destroyed here, which is why
    // the old chunk's serial can still be read further down.
    Instances->OnGridEndPlay(Chunk);
    // Both records go back to the save owner, and the first one placed is also the first in its
    // list.
    ASSERT_EQ(Inline->UnloadedChunkRecords.Num(), 2);
    EXPECT_EQ(Inline->UnloadedChunkRecords[0].StructureId, First);
    EXPECT_TRUE(Instances->GetRuntimeChunks().IsEmpty());

    const FStructureId Second = Place(Inline, 0.0);
    ARZ_StructureGridActor* Next = ChunkOf(Second);
    ASSERT_NE(Next, nullptr);
    EXPECT_GT(Next->ChunkSerial, Chunk->ChunkSerial); // serials are never reused
    // The chunk that left no longer counts as owned, so only the new one is listed.
    EXPECT_EQ(Instances->GetChunksOwnedBy(Inline), TArray<ARZ_StructureGridActor*>{Next});
    Instances->OnGridEndPlay(Inline);
    // Destruction may be under way or already complete, and either is accepted.
    EXPECT_TRUE(Next->IsActorBeingDestroyed() || !IsValid(Next));
    EXPECT_FALSE(Instances->IsApplyingRecords());
}

TEST_F(FRuntimeChunks, ANewChunkStartsAtTwentyThousandUnitsOfCullDistance)
{
    ARZ_StructureGridActor* Chunk = Instances->CreateChunk(FVector(500.0, 0.0, 0.0), Inline, nullptr);
    ASSERT_NE(Chunk, nullptr);
    // The value is a squared distance: 20,000 x 20,000 = 400,000,000, which a float holds exactly.
    EXPECT_EQ(Chunk->NetCullDistanceSquared, 400000000.0f);
    EXPECT_EQ(Chunk->GetStructureRecordCount(), 0);
}

TEST_F(FRuntimeChunks, OnlyAnInlineSaveOwnerTakesBackTheRecordsOfALeavingChunk)
{
    // A template grid's records come back from the instance's snapshot, not from the grid.
    for (const bool bTemplate : {false, true})
    {
        SCOPED_TRACE(bTemplate);
        ATestStructureGrid* Owner = World->SpawnActor<ATestStructureGrid>(ATestStructureGrid::StaticClass());
        if (bTemplate) Owner->Template = TSoftObjectPtr<URZ_StructureAsset>(FSoftObjectPath(TEXT("/Game/Structures/Hut.Hut")));
        // The chunk is made directly, so its save owner is certain and no search by distance takes
        // part.
        ARZ_StructureGridActor* Chunk = Instances->CreateChunk(FVector::ZeroVector, Owner, nullptr);
        ASSERT_NE(Chunk, nullptr);
        FStructureRecord Record;
        // The id comes from the subsystem, so the second pass does not reuse the id of the first.
        Record.StructureId = Construction->AllocateStructureId();
        Record.AssetId = ChunkWallId;
        Record.bGroundingClassified = true;
        Chunk->RecordAdded(Record);
        ASSERT_EQ(Chunk->GetStructureRecordCount(), 1);
        Instances->OnGridEndPlay(Chunk);
        EXPECT_EQ(Owner->UnloadedChunkRecords.Num(), bTemplate ? 0 : 1);
    }
}

TEST_F(FRuntimeChunks, AModifiedLiveInstanceIsSavedAndFollowsItsRecords)
{
    const FGuid Instance(1, 2, 3, 4);
    FRZ_StructureInstanceSnapshot Live;
    Live.WorldTransform = ChunkAt(1000.0);
    Live.Mode = ERZ_StructureRealizationMode::CellMerged;
    // The instance is entered as live only; the saved map gets its entry when the first record
    // changes.
    Instances->LiveInstances.Add(Instance, Live);

    FStructureRecord Piece;
    Piece.AssetId = ChunkWallId;
    Piece.StructureId = Construction->AllocateStructureId();
    Piece.Transform = ChunkAt(1500.0);
    Piece.InstanceId = Instance;
    Piece.bGroundingClassified = true;
    ASSERT_TRUE(Instances->AddRecord(Piece, Primary));
    ASSERT_TRUE(Instances->Instances.Contains(Instance)); // the first change materializes the instance
    // This reference is used only up to the next placement. After that the map is looked up again,
    // because a map may move its entries when it grows.
    const FRZ_StructureInstanceSnapshot& Saved = Instances->Instances[Instance];
    ASSERT_EQ(Saved.Records.Num(), 1);
    // Saved transforms are relative to the instance: the piece at 1500 in an instance at 1000 is
    // stored at 500.
    EXPECT_EQ(Saved.Records[0].Transform.GetTranslation(), FVector(500.0, 0.0, 0.0));
    EXPECT_GT(Saved.LastFlushedAt, 0);

    // A cladding piece takes its root's instance and is appended to the saved snapshot.
    const FStructureId Panel = Place(Primary, 1600.0, 0.0, Piece.StructureId);
    ASSERT_EQ(Instances->Instances[Instance].Records.Num(), 2);
    EXPECT_EQ(Instances->Instances[Instance].Records[1].StructureId, Panel);
    EXPECT_EQ(Instances->Instances[Instance].Records[1].InstanceId, Instance);

    // Removing the record from its chunk also takes it out of the saved snapshot, and the panel
    // stays there although its root is gone.
    ASSERT_TRUE(ChunkOf(Piece.StructureId)->RemoveStructureRecord(Piece.StructureId));
    ASSERT_EQ(Instances->Instances[Instance].Records.Num(), 1);
    EXPECT_EQ(Instances->Instances[Instance].Records[0].StructureId, Panel);
}
}
