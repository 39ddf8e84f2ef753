/*
 * Checks the life of structure records kept inline on a placed grid actor, from authoring and
 * rebasing to migration into chunk actors and relisting for a save. Records enter through
 * AuthorRecord or by direct edits of StructureRecords.Items. MarkAllRecordsDirty then moves the
 * acceptable ones into chunks owned by the grid and the others into its quarantine.
 * PrepareLegacyRecordsForSave refills the list and FinishLegacyRecordsSave empties it, so the two
 * are called as a pair. The closing tests cover the keys and ids derived from a record's or a
 * placement's contents.
 */
#include "ConstructionTestTypes.h"
#include "Construction/RZ_StructureAsset.h"
#include "Construction/RZ_StructureGridSettings.h"
#include "Construction/RZ_StructureInstanceSubsystem.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameplayTagsManager.h"
#include "Logging/LogCapture.h"
#include "UObject/Package.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

namespace
{
const FPrimaryAssetId AuthoredWallId(FPrimaryAssetType(TEXT("StructureDefinition")), FName(TEXT("Wall")));

FTransform AuthoredAt(double X, double Y = 0.0)
{
    FTransform Transform;
    Transform.SetTranslation(FVector(X, Y, 0.0));
    return Transform;
}

// The tag is registered before it is requested, because RequestGameplayTag reports an error for a
// name the tag manager does not know.
FGameplayTag AuthoredSocket()
{
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Authored.Socket")));
    return FGameplayTag::RequestGameplayTag(FName(TEXT("Authored.Socket")));
}

// A game world with a level-placed inline grid standing at (1000, 0, 0).
class FAuthoredRecords : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        URZ_StructureGridSettings* Settings = GetMutableDefault<URZ_StructureGridSettings>();
        // The settings object is the class default, shared by the whole process, so the old class
        // is kept here for TearDown to put back.
        SavedChunkClass = Settings->GridActorClass;
        Settings->GridActorClass = FSoftObjectPath(ATestChunkGrid::StaticClass()->GetPathName());
        Construction = UTarnwickConstructionSubsystem::Get(World);
        Instances = URZ_StructureInstanceSubsystem::Get(World);
        const FVector Location(1000.0, 0.0, 0.0);
        Inline = Cast<ATestChunkGrid>(World->SpawnActor(ATestChunkGrid::StaticClass(), &Location, nullptr));
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // Inline without checking it.
        ASSERT_NE(Inline, nullptr);
    }
    void TearDown() override
    {
        GetMutableDefault<URZ_StructureGridSettings>()->GridActorClass = SavedChunkClass;
        FGameWorldTest::TearDown();
    }
    // X is a world position, not an offset from the grid at 1000. A socket tag is passed only with
    // a valid parent, so a root gets an empty one.
    FStructureId Author(double X, FStructureId Parent = FStructureId())
    {
        return Inline->AuthorRecord(AuthoredWallId, AuthoredAt(X), FGameplayTag(), FGuid(), Parent, Parent.IsValid() ? AuthoredSocket() : FGameplayTag());
    }

    UTarnwickConstructionSubsystem* Construction = nullptr;
    URZ_StructureInstanceSubsystem* Instances = nullptr;
    ATestChunkGrid* Inline = nullptr;
    TSoftClassPtr<ARZ_StructureGridActor> SavedChunkClass;
};

TEST_F(FAuthoredRecords, AuthoredIdsCountOnTheActorAndFollowItWhenItMoves)
{
    // An empty list starts at 1, and the next record takes one above the highest id present, which
    // is why the second call can name 1 as its parent.
    EXPECT_EQ(Author(1100.0).Id, 1);
    EXPECT_EQ(Author(1200.0, FStructureId(1)).Id, 2);
    EXPECT_EQ(Construction->GetHighestStructureId(), 0); // the world's counter is not used
    // An unclassified record still counts as authored; RebaseAuthoredRecords passes over records
    // whose grounding has been classified.
    EXPECT_FALSE(Inline->StructureRecords.Items[0].bGroundingClassified);
    // The actor's place at authoring time is remembered, since later moves are measured from it.
    EXPECT_TRUE(Inline->AuthoredActorTransform.GetTranslation().Equals(FVector(1000.0, 0.0, 0.0)));

    Inline->SetActorLocation(FVector(5000.0, 0.0, 0.0));
    // The record stood 100 from the actor, 1100 - 1000, so with the actor at 5000 it belongs at
    // 5100.
    EXPECT_TRUE(Inline->GetAuthoredRecordWorldTransform(AuthoredAt(1100.0)).GetTranslation().Equals(FVector(5100.0, 0.0, 0.0)));
    Inline->RebaseAuthoredRecords();
    // Adding the 4000 offset a second time would put the record at 9100 instead of 5100.
    Inline->RebaseAuthoredRecords(); // once only
    EXPECT_TRUE(Inline->StructureRecords.Items[0].Transform.GetTranslation().Equals(FVector(5100.0, 0.0, 0.0)));
    EXPECT_TRUE(Inline->bAuthoredRecordsRebased);

    // Raising the world's counter to 40 makes 41 and 42 the next ids. Reassignment must also carry
    // the child's parent link from 1 to 41, or the child would lose its root.
    Construction->EnsureStructureIdAtLeast(FStructureId(40));
    Inline->ReassignAuthoredRecordIds();
    EXPECT_EQ(Inline->StructureRecords.Items[0].StructureId.Id, 41);
    EXPECT_EQ(Inline->StructureRecords.Items[1].StructureId.Id, 42);
    EXPECT_EQ(Inline->StructureRecords.Items[1].ParentStructureId.Id, 41);

    // Repair gives an id only to the record that lacks one and continues the world's counter at
    // 43.
    Inline->StructureRecords.Items[0].StructureId = FStructureId();
    Inline->RepairInvalidRecordIds();
    EXPECT_EQ(Inline->StructureRecords.Items[0].StructureId.Id, 43);
    EXPECT_EQ(Inline->StructureRecords.Items[1].ParentStructureId.Id, 41); // parents are not followed
}

TEST_F(FAuthoredRecords, MigrationSortsRootsFirstAndQuarantinesWhatNoChunkMayTake)
{
    const FStructureId Root = Author(1100.0);
    // The copy at index 0 becomes child 5 of Root, and the real root moves to index 1. The child
    // now precedes its parent, so a migration that kept list order would fail the order checks
    // below.
    Inline->StructureRecords.Items.Insert(Inline->StructureRecords.Items[0], 0); // room for a cladding piece first
    Inline->StructureRecords.Items[0].StructureId = FStructureId(5);
    Inline->StructureRecords.Items[0].ParentStructureId = Root;
    Inline->StructureRecords.Items[0].SocketTag = AuthoredSocket();
    ASSERT_EQ(Author(1300.0, FStructureId(77)).Id, 6); // one above the 5 already there; its root is not here
    // Index 1 is the valid root, so the copy differs from an acceptable record only in its id and
    // its empty asset id.
    FStructureRecord Broken = Inline->StructureRecords.Items[1];
    Broken.StructureId = FStructureId(9);
    Broken.AssetId = FPrimaryAssetId();
    Inline->StructureRecords.Items.Add(Broken);

    FLogCapture Capture;
    Inline->MarkAllRecordsDirty();
    ASSERT_TRUE(Inline->HasMigratedInlineRecords());
    EXPECT_TRUE(Inline->StructureRecords.Items.IsEmpty());
    const TArray<ARZ_StructureGridActor*> Chunks = Instances->GetChunksOwnedBy(Inline);
    ASSERT_EQ(Chunks.Num(), 1);
    // Of the four records, 1 and 5 reach the chunk, root first. Record 6 lacks its parent 77 and
    // record 9 lacks an asset id, so both are quarantined.
    ASSERT_EQ(Chunks[0]->GetStructureRecordCount(), 2);
    EXPECT_EQ(Chunks[0]->StructureRecords.Items[0].StructureId, Root);
    EXPECT_EQ(Chunks[0]->StructureRecords.Items[1].StructureId.Id, 5);
    ASSERT_EQ(Inline->QuarantinedInlineRecords.Num(), 2);
    EXPECT_TRUE(Capture.Contains(*FString::Printf("Quarantining inline structure record 6 (StructureDefinition:Wall) on %s: parent is missing or is not "
                                                  "a root structure.",
                                                  *Inline->GetName())));
    EXPECT_TRUE(Capture.Contains(*FString::Printf("Quarantining inline structure record 9 () on %s: invalid asset id.", *Inline->GetName())));

    // Saving puts every record back in the list for the while; a migration again replaces the chunks
    // and keeps the quarantine free of duplicates.
    Inline->PrepareLegacyRecordsForSave();
    // The list holds the two chunk records again. Appending the quarantine makes four, and the
    // next migration must sort out the same two without adding them to the quarantine twice.
    EXPECT_EQ(Inline->GetStructureRecordCount(), 2);
    Inline->StructureRecords.Items.Append(Inline->QuarantinedInlineRecords);
    Inline->MarkAllRecordsDirty();
    EXPECT_EQ(Inline->QuarantinedInlineRecords.Num(), 2);
    const TArray<ARZ_StructureGridActor*> Fresh = Instances->GetChunksOwnedBy(Inline);
    ASSERT_EQ(Fresh.Num(), 1);
    EXPECT_NE(Fresh[0], Chunks[0]);
    EXPECT_TRUE(Chunks[0]->IsActorBeingDestroyed() || !IsValid(Chunks[0]));
    Inline->FinishLegacyRecordsSave();
    EXPECT_TRUE(Inline->StructureRecords.Items.IsEmpty());
}

TEST_F(FAuthoredRecords, OnlyAuthoredRecordsAreRebasedAndATemplateActorsAreRelativeToItAlone)
{
    Author(1100.0);
    Author(1200.0);
    Inline->SetRecordGrounding(FStructureId(2), true, false); // classified: no longer authored
    Inline->SetActorLocation(FVector(5000.0, 0.0, 0.0));
    Inline->RebaseAuthoredRecords();
    // Record 1 moves by 4000, from 1100 to 5100, while the classified record 2 stays at 1200.
    EXPECT_TRUE(Inline->StructureRecords.Items[0].Transform.GetTranslation().Equals(FVector(5100.0, 0.0, 0.0)));
    EXPECT_TRUE(Inline->StructureRecords.Items[1].Transform.GetTranslation().Equals(FVector(1200.0, 0.0, 0.0)));

    // A template actor's records are relative to where it stands, whatever it stood on when authored.
    URZ_StructureAsset* Asset = NewObject<URZ_StructureAsset>(GetTransientPackage(), URZ_StructureAsset::StaticClass(), FName(TEXT("AuthoredTemplate")));
    // Rooting keeps the asset from being garbage collected while the test uses it; the matching
    // RemoveFromRoot is at the end.
    Asset->AddToRoot();
    Asset->Records.Add(Inline->StructureRecords.Items[0]);
    Inline->Template = Asset;
    // This is 5000 + 100. Subtracting the authored position of 1000, as for an inline grid, would
    // give 4100.
    EXPECT_TRUE(Inline->GetAuthoredRecordWorldTransform(AuthoredAt(100.0)).GetTranslation().Equals(FVector(5100.0, 0.0, 0.0)));
    // The editor shows a template actor its template's records, an inline actor its own.
    const TArray<FStructureRecord> Shown = Inline->GetEditorRecords();
    ASSERT_EQ(Shown.Num(), 1);
    // The template's record is shown as stored, at 5100; converting it to world space would add
    // the actor's 5000.
    EXPECT_TRUE(Shown[0].Transform.GetTranslation().Equals(FVector(5100.0, 0.0, 0.0)));
    Inline->Template = nullptr;
    EXPECT_EQ(Inline->GetEditorRecords().Num(), 2);
    Asset->RemoveFromRoot();
}

TEST_F(FAuthoredRecords, AFailedMigrationKeepsTheRecordsTheChunksAndTheQuarantine)
{
    Author(1100.0);
    Inline->MarkAllRecordsDirty();
    const TArray<ARZ_StructureGridActor*> Chunks = Instances->GetChunksOwnedBy(Inline);
    ASSERT_EQ(Chunks.Num(), 1);
    // A record already in quarantine, recognisable by id 30, shows whether a failed migration
    // clears or rebuilds that list.
    FStructureRecord Refused = Chunks[0]->StructureRecords.Items[0];
    Refused.StructureId = FStructureId(30);
    Refused.AssetId = FPrimaryAssetId();
    Inline->QuarantinedInlineRecords.Add(Refused);

    // A load put the records back; no chunk can be made now.
    Inline->StructureRecords.Items = Chunks[0]->StructureRecords.Items;
    // With no grid class configured there is nothing to spawn chunks from. TearDown restores the
    // class.
    GetMutableDefault<URZ_StructureGridSettings>()->GridActorClass.Reset();
    FLogCapture Capture;
    Inline->MarkAllRecordsDirty();
    EXPECT_TRUE(Capture.Contains(*FString::Printf("Could not allocate inline structure chunks on %s; keeping previous chunks and quarantine.", *Inline->GetName()),
                                 ELogVerbosity::Error));
    EXPECT_EQ(Inline->GetStructureRecordCount(), 1);
    // The arrays hold actor pointers, so equality means the very same chunk survived, not an equal
    // replacement.
    EXPECT_EQ(Instances->GetChunksOwnedBy(Inline), Chunks);
    ASSERT_EQ(Inline->QuarantinedInlineRecords.Num(), 1);
    EXPECT_EQ(Inline->QuarantinedInlineRecords[0].StructureId.Id, 30);
}

TEST_F(FAuthoredRecords, ASaveListsTheRecordsOfUnloadedChunksBeforeThoseOfLiveOnes)
{
    Author(1100.0);
    Inline->MarkAllRecordsDirty();
    ASSERT_EQ(Instances->GetChunksOwnedBy(Inline).Num(), 1);
    FStructureRecord Unloaded = Instances->GetChunksOwnedBy(Inline)[0]->StructureRecords.Items[0];
    // Id 20 is higher than the live record's 1, so finding it first shows that the order follows
    // the source and not the id.
    Unloaded.StructureId = FStructureId(20);
    Inline->UnloadedChunkRecords.Add(Unloaded);
    Inline->PrepareLegacyRecordsForSave();
    ASSERT_EQ(Inline->GetStructureRecordCount(), 2);
    EXPECT_EQ(Inline->StructureRecords.Items[0].StructureId.Id, 20);
    EXPECT_EQ(Inline->StructureRecords.Items[1].StructureId.Id, 1);
    Inline->FinishLegacyRecordsSave();
}

TEST_F(FAuthoredRecords, EqualRecordsShareAQuarantineKey)
{
    FStructureRecord A;
    A.StructureId = FStructureId(3);
    A.AssetId = AuthoredWallId;
    FStructureRecord B = A;
    EXPECT_EQ(ARZ_StructureGridActor::MakeQuarantineKey(A), ARZ_StructureGridActor::MakeQuarantineKey(B));
    EXPECT_EQ(ARZ_StructureGridActor::MakeQuarantineKey(A).Len(), 32);
    // Half a unit of height is enough to change the key, so records that share an id and asset but
    // stand apart are not taken for duplicates.
    B.Transform.SetTranslation(FVector(0.0, 0.0, 0.5));
    EXPECT_NE(ARZ_StructureGridActor::MakeQuarantineKey(A), ARZ_StructureGridActor::MakeQuarantineKey(B));
}

TEST_F(FAuthoredRecords, APlacementsInstanceIdentityIsStableAndItsOwn)
{
    ATestChunkGrid* Other = World->SpawnActor<ATestChunkGrid>(ATestChunkGrid::StaticClass());
    Inline->PlacementId = FGuid(0x11, 0x22, 0x33, 0x44);
    // The two placements differ only in the last bit of the last word, yet their instance ids must
    // differ.
    Other->PlacementId = FGuid(0x11, 0x22, 0x33, 0x45);
    const FGuid Id = Inline->MakeTemplateInstanceId();
    EXPECT_EQ(Id, Inline->MakeTemplateInstanceId());
    EXPECT_NE(Id, Other->MakeTemplateInstanceId());
    EXPECT_EQ(Id.B & 0xF000u, 0x3000u); // version 3
    EXPECT_EQ(Id.C & 0xC0000000u, 0x80000000u);
    // The hashed name is the level's path, a colon and the placement id as 32 hex digits, so 0x11
    // appears as 00000011. Changing that format would change the id of an existing placement.
    EXPECT_EQ(Id, ARZ_StructureGridActor::MakeNameBasedGuid(Inline->GetLevel()->GetPathName() + TEXT(":00000011000000220000003300000044")));
    // Words read from b3sum's digest of namespace, seed and text, with the version bits set.
    EXPECT_EQ(ARZ_StructureGridActor::MakeNameBasedGuid(TEXT("/Game/Maps/Valley.Valley:00000001000000020000000300000004")),
              FGuid(0xDD669BC2u, 0xFDFA38F2u, 0xA9856601u, 0x1ACD3F75u));
}
}
