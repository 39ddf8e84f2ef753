/*
 * Exercises the registry that turns structure templates into grid records and carries them through
 * a save. The fixture installs an asset manager, makes the test grid the chunk class and builds
 * Shed, a template of one root and one child; tests realize it and read the outcome back from the
 * runtime chunks with RecordsOf. Realized instances enter Instances only once they are changed,
 * and FlushModifiedInstances copies loose player pieces into PlayerRecords. A restore rebuilds the
 * grids from those two stores under new identifiers, so a flush has to come before it for recent
 * pieces to survive.
 */
#include "ConstructionTestTypes.h"
#include "Construction/RZ_StructureAsset.h"
#include "Construction/RZ_StructureGridSettings.h"
#include "Construction/RZ_StructureInstanceSubsystem.h"
#include "Construction/RZ_StructureInstanceSubsystem_SaveLoadHandler.h"
#include "Construction/RZ_StructureReport.h"
#include "Construction/TarnwickConstructionConsoleVariables.h"
#include "Dom/JsonObject.h"
#include "Engine/AssetManager.h"
#include "Engine/StreamableManager.h"
#include "Engine/World.h"
#include "GameplayTagsManager.h"
#include "Logging/LogCapture.h"
#include "UObject/UObjectGlobals.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

namespace
{
const FPrimaryAssetId RegistryWallId(FPrimaryAssetType(TEXT("StructureDefinition")), FName(TEXT("Wall")));

FTransform RegistryAt(double X)
{
    FTransform Transform;
    Transform.SetTranslation(FVector(X, 0.0, 0.0));
    return Transform;
}

// Builds a root piece by default. With a parent of 0 or more it also gets a socket, because
// cladding needs both; a test can then break the parent alone and still know which rule refused
// the record.
FStructureRecord TemplateRecord(int32 Id, double X, int32 Parent = -1)
{
    FStructureRecord Record;
    Record.StructureId = FStructureId(Id);
    Record.AssetId = RegistryWallId;
    Record.Transform = RegistryAt(X);
    Record.ParentStructureId = FStructureId(Parent);
    if (Parent >= 0)
    {
        // A tag has to be registered before RequestGameplayTag can find it.
        UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Registry.Socket")));
        Record.SocketTag = FGameplayTag::RequestGameplayTag(FName(TEXT("Registry.Socket")));
    }
    return Record;
}

class FStructureRegistry : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        // Remembered before installing, so that TearDown removes the manager only if this fixture
        // brought it in.
        bInstalledManager = !UAssetManager::IsInitialized();
        UAssetManager::InstallAssetManager();
        ASSERT_TRUE(UAssetManager::Get().AddPrimaryAsset(RegistryWallId, FSoftObjectPath(TEXT("/Game/Structures/Wall.Wall"))));
        URZ_StructureGridSettings* Settings = GetMutableDefault<URZ_StructureGridSettings>();
        // The settings are a default object shared by the whole process. The old class is kept and
        // put back in TearDown, or later tests would go on spawning the test chunk.
        SavedChunkClass = Settings->GridActorClass;
        Settings->GridActorClass = FSoftObjectPath(ATestChunkGrid::StaticClass()->GetPathName());
        Construction = UTarnwickConstructionSubsystem::Get(World);
        Registry = URZ_StructureInstanceSubsystem::Get(World);
        ASSERT_NE(Registry, nullptr);
        // Owner serves as the level actor that owns realized instances. Primary takes the pieces a
        // player places, and doubles as the rival owner in the clash tests.
        Owner = World->SpawnActor<ATestStructureGrid>(ATestStructureGrid::StaticClass());
        Primary = World->SpawnActor<ATestStructureGrid>(ATestStructureGrid::StaticClass());
        Primary->bIsPrimaryGridActor = true;

        Shed = NewObject<URZ_StructureAsset>(GetTransientPackage(), URZ_StructureAsset::StaticClass(), FName(TEXT("Shed")));
        // The fixture holds Shed by a raw pointer, which the garbage collector does not see, so
        // the asset is rooted until TearDown.
        Shed->AddToRoot();
        Shed->TemplateVersion = 1;
        Shed->LocalBounds = FBox(FVector(-500, -500, 0), FVector(500, 500, 500));
        FStructureRecord Root = TemplateRecord(5, 0.0);
        // The template may not carry bGrounded itself; this flag is what makes the realized root
        // come out grounded.
        Root.Flags = StructureRecordFlag_TemplateGrounded;
        Root.CompoundId = FGuid(7, 7, 7, 7);
        FStructureRecord Child = TemplateRecord(7, 100.0, 5);
        Child.CompoundId = FGuid(7, 7, 7, 7);
        // The child is listed before its root on purpose, since realization must still create the
        // root first. Both share one compound id, which lets a test see whether the pair stays
        // together when the id is replaced.
        Shed->Records = {Child, Root};
    }
    void TearDown() override
    {
        Shed->RemoveFromRoot();
        Shed->MarkAsGarbage();
        GetMutableDefault<URZ_StructureGridSettings>()->GridActorClass = SavedChunkClass;
        FGameWorldTest::TearDown();
        if (bInstalledManager) UAssetManager::UninstallAssetManager();
    }

    // Collects copies, so the result stays usable after the grids are rebuilt. A zero guid selects
    // the records that belong to no instance, which is how the tests find the player's pieces.
    // Chunks that are already gone are skipped through their weak pointers.
    TArray<FStructureRecord> RecordsOf(const FGuid& Instance) const
    {
        TArray<FStructureRecord> Found;
        for (const TWeakObjectPtr<ARZ_StructureGridActor>& Chunk : Registry->GetRuntimeChunks())
            if (Chunk.Get())
                for (const FStructureRecord& Record : Chunk->StructureRecords.Items)
                    if (Record.InstanceId == Instance) Found.Add(Record);
        return Found;
    }
    bool Realize(const FGuid& Id, double X, ERZ_StructureRealizationMode Mode, ARZ_StructureGridActor* LevelOwner, TArray<FStructureId>& Created)
    {
        return Registry->RealizeStructure(Shed, RegistryAt(X), Id, Mode, LevelOwner, Created);
    }

    UTarnwickConstructionSubsystem* Construction = nullptr;
    URZ_StructureInstanceSubsystem* Registry = nullptr;
    ATestStructureGrid* Owner = nullptr;
    ATestStructureGrid* Primary = nullptr;
    URZ_StructureAsset* Shed = nullptr;
    TSoftClassPtr<ARZ_StructureGridActor> SavedChunkClass;
    bool bInstalledManager = false;
};

TEST_F(FStructureRegistry, TwoRealizationsGiveFourDistinctIdsEachChildOnItsOwnRoot)
{
    const FGuid First(1, 0, 0, 1), Second(2, 0, 0, 2);
    TArray<FStructureId> A, B;
    ASSERT_TRUE(Realize(First, 0.0, ERZ_StructureRealizationMode::CellMerged, nullptr, A));
    ASSERT_TRUE(Realize(Second, 5000.0, ERZ_StructureRealizationMode::CellMerged, nullptr, B));
    ASSERT_EQ(A.Num(), 2);
    ASSERT_EQ(B.Num(), 2);
    // A set drops repeats, so a size of 4 proves that the two realizations share no identifier.
    // The template's own 5 and 7 must not appear either, as they are only local names inside Shed.
    TSet<int32> Ids{A[0].Id, A[1].Id, B[0].Id, B[1].Id};
    EXPECT_EQ(Ids.Num(), 4);
    EXPECT_FALSE(Ids.Contains(5) || Ids.Contains(7));

    for (const auto& [Instance, Created, X] : {std::tuple{First, A, 0.0}, std::tuple{Second, B, 5000.0}})
    {
        const TArray<FStructureRecord> Records = RecordsOf(Instance);
        ASSERT_EQ(Records.Num(), 2);
        // The order of records within a chunk is not relied on; the child is recognized by having
        // a parent.
        const FStructureRecord& Root = Records[0].IsCladding() ? Records[1] : Records[0];
        const FStructureRecord& Child = Records[0].IsCladding() ? Records[0] : Records[1];
        EXPECT_EQ(Child.ParentStructureId, Root.StructureId);
        EXPECT_EQ(Created[0], Root.StructureId); // roots are placed first
        EXPECT_TRUE(Root.bGrounded && Root.bGroundingClassified && !Root.bGroundedOnActor);
        EXPECT_FALSE(Child.bGrounded);
        // The child sits at 100 in the template, so the instance placed at 5000 has it at 5100.
        EXPECT_EQ(Child.Transform.GetTranslation().X, X + 100.0);
        EXPECT_EQ(Root.CompoundId, Child.CompoundId);
        // The template's compound id is replaced on each realization: root and child still match
        // each other, but neither keeps the 7,7,7,7 of Shed, and the two instances differ.
        EXPECT_NE(Root.CompoundId, FGuid(7, 7, 7, 7));
    }
    EXPECT_NE(RecordsOf(First)[0].CompoundId, RecordsOf(Second)[0].CompoundId);
    EXPECT_TRUE(Registry->Instances.IsEmpty()); // nothing changed yet: nothing to save
}

TEST_F(FStructureRegistry, RealizingAnIdAgainAndClashingOwners)
{
    TArray<FStructureId> Created;
    const FGuid Merged(3, 0, 0, 3);
    ASSERT_TRUE(Realize(Merged, 0.0, ERZ_StructureRealizationMode::CellMerged, nullptr, Created));
    // Emptied so that the next check can tell success without new pieces from success that placed
    // a second copy.
    Created.Reset();
    EXPECT_TRUE(Realize(Merged, 0.0, ERZ_StructureRealizationMode::CellMerged, nullptr, Created));
    EXPECT_TRUE(Created.IsEmpty());

    const FGuid Owned(4, 0, 0, 4);
    ASSERT_TRUE(Realize(Owned, 9000.0, ERZ_StructureRealizationMode::LevelOwned, Owner, Created));
    EXPECT_EQ(Owner->TemplateInstanceId, Owned);
    EXPECT_EQ(Owner->RealizedTemplateVersion, 1);
    // The same owner asking again succeeds, while another grid claiming the same identity below is
    // refused and logged.
    EXPECT_TRUE(Realize(Owned, 9000.0, ERZ_StructureRealizationMode::LevelOwned, Owner, Created));
    FLogCapture Capture;
    EXPECT_FALSE(Realize(Owned, 9000.0, ERZ_StructureRealizationMode::LevelOwned, Primary, Created));
    EXPECT_TRUE(Capture.Contains(*FString::Printf("Duplicate level structure identity %s on %s", *Owned.ToString(EGuidFormats::Digits),
                                                  *Primary->GetName())));

    struct FCase
    {
        const char* Name;
        FGuid Id;
        FTransform Transform;
        ERZ_StructureRealizationMode Mode;
        ARZ_StructureGridActor* LevelOwner;
    };
    FTransform Bad = RegistryAt(0.0);
    // The squared length of this quaternion is 25, far from the 1 that a valid rotation needs.
    Bad.SetRotation(FQuat(0, 0, 0, 5));
    // Each row breaks one requirement and leaves the rest acceptable, so a refusal can be put down
    // to the reason in its name.
    const FCase Refused[] = {
        {"zero id", FGuid(), RegistryAt(0.0), ERZ_StructureRealizationMode::CellMerged, nullptr},
        {"bad transform", FGuid(9, 9, 9, 9), Bad, ERZ_StructureRealizationMode::CellMerged, nullptr},
        {"level owned without owner", FGuid(9, 9, 9, 9), RegistryAt(0.0), ERZ_StructureRealizationMode::LevelOwned, nullptr},
    };
    for (const FCase& Case : Refused) EXPECT_FALSE(Registry->RealizeStructure(Shed, Case.Transform, Case.Id, Case.Mode, Case.LevelOwner, Created)) << Case.Name;
}

TEST_F(FStructureRegistry, AnInvalidTemplateOrSnapshotIsRefusedWhole)
{
    TArray<FStructureId> Created;
    Shed->Records.Add(TemplateRecord(8, 300.0, 77)); // its parent is not in the template
    FLogCapture Capture;
    EXPECT_FALSE(Realize(FGuid(5, 0, 0, 5), 0.0, ERZ_StructureRealizationMode::CellMerged, nullptr, Created));
    EXPECT_TRUE(Capture.Contains(TEXT("Cannot realize structure Shed: Cladding must reference a root piece and a socket.")));

    FRZ_StructureInstanceSnapshot Snapshot;
    // The first record is good and the second has a negative identifier, so the failure comes
    // halfway. One identifier has been handed out by then, which is why the highest rises by
    // exactly one, yet no chunk may be left behind.
    Snapshot.Records = {TemplateRecord(1, 0.0), TemplateRecord(-4, 100.0)};
    const int32 Before = Construction->GetHighestStructureId();
    EXPECT_FALSE(Registry->ApplySnapshotToGrids(Snapshot, FGuid(6, 0, 0, 6), nullptr, false, Created));
    EXPECT_EQ(Construction->GetHighestStructureId(), Before + 1); // the id given before the failure stays used
    EXPECT_TRUE(Registry->GetRuntimeChunks().IsEmpty());
    // Here the identifiers are fine but record 2 names parent 3, which the snapshot does not hold.
    // Created was never reset in this test, so its being empty at the end covers all three
    // refusals.
    Snapshot.Records = {TemplateRecord(1, 0.0), TemplateRecord(2, 100.0, 3)};
    EXPECT_FALSE(Registry->ApplySnapshotToGrids(Snapshot, FGuid(6, 0, 0, 6), nullptr, false, Created));
    EXPECT_TRUE(Created.IsEmpty());
}

TEST_F(FStructureRegistry, ASaveCarriesPlayerRecordsAndModifiedInstancesAcrossARestore)
{
    // A piece placed directly on a grid belongs to no instance and so counts as a player record.
    // It gets a compound id and is grounded, so that the checks after the restore can tell whether
    // both came through.
    const FStructureId Free = Primary->AddStructureRecord(RegistryWallId, RegistryAt(-3000.0), FGameplayTag(), FGuid(8, 8, 8, 8), true, false,
                                                          FStructureId(), FGameplayTag());
    ASSERT_TRUE(Free.IsValid());
    const FGuid Owned(4, 0, 0, 4);
    TArray<FStructureId> Created;
    ASSERT_TRUE(Realize(Owned, 9000.0, ERZ_StructureRealizationMode::LevelOwned, Owner, Created));
    EXPECT_FALSE(Registry->Instances.Contains(Owned));
    // The first change materializes it: the removal is what the save keeps.
    ASSERT_TRUE(Construction->FindRecordGrid(Created[1])->RemoveStructureRecord(Created[1]));
    ASSERT_TRUE(Registry->Instances.Contains(Owned));
    // Created[1] is the child, because roots are created first. The one record left is therefore
    // the root, which is why the restored piece further down is no cladding and stands at 9000.
    EXPECT_EQ(Registry->Instances[Owned].Records.Num(), 1);

    Registry->FlushModifiedInstances();
    EXPECT_EQ(Registry->AllocationHighWatermark.Id, Construction->GetHighestStructureId());
    ASSERT_EQ(Registry->PlayerRecords.Num(), 1);
    EXPECT_EQ(Registry->PlayerRecords[0].StructureId, Free);

    const int32 HighBefore = Construction->GetHighestStructureId();
    // The pieces from before are still standing when this runs. Finding exactly one player record
    // afterwards shows that the restore replaces them.
    Registry->RestoreInstancesFromSave();
    const TArray<FStructureRecord> Players = RecordsOf(FGuid());
    ASSERT_EQ(Players.Num(), 1);
    // Restored pieces get identifiers above every one issued before, so an identifier held from
    // before the restore, such as Free, does not name the new piece.
    EXPECT_GT(Players[0].StructureId.Id, HighBefore);
    EXPECT_EQ(Players[0].CompoundId, FGuid(8, 8, 8, 8)); // a restore keeps compounds
    EXPECT_TRUE(Players[0].bGrounded);
    EXPECT_EQ(Players[0].Transform.GetTranslation().X, -3000.0);
    const TArray<FStructureRecord> Restored = RecordsOf(Owned);
    ASSERT_EQ(Restored.Num(), 1);
    EXPECT_FALSE(Restored[0].IsCladding());
    EXPECT_EQ(Restored[0].Transform.GetTranslation().X, 9000.0);
    EXPECT_FALSE(Registry->IsApplyingRecords());
}

TEST_F(FStructureRegistry, ASchemaOtherThanOneIsNeverReplayed)
{
    // Written straight into the stored fields, as a load would leave them, so there is a record
    // that could be replayed if the schema check let it through.
    Registry->PlayerRecords = {TemplateRecord(3, 0.0)};
    Registry->SchemaVersion = 2;
    FLogCapture Capture;
    Registry->RestoreInstancesFromSave();
    EXPECT_TRUE(Capture.Contains(TEXT("Unsupported structure registry schema 2; refusing replay.")));
    EXPECT_TRUE(RecordsOf(FGuid()).IsEmpty());
    TArray<FStructureId> Created;
    // The refusal goes beyond the replay: with that schema in place, a fresh template under an
    // unused identity is turned down too.
    EXPECT_FALSE(Realize(FGuid(1, 1, 1, 1), 0.0, ERZ_StructureRealizationMode::CellMerged, nullptr, Created));
}

TEST_F(FStructureRegistry, ATemplateThatCannotLoadStaysPendingAndTheDumpIsQuiet)
{
    FLogCapture Capture;
    // No asset exists at this path, so the load finishes without an object and the request has to
    // stay pending.
    const TSoftObjectPtr<URZ_StructureAsset> Missing(FSoftObjectPath(TEXT("/Game/Structures/Nowhere.Nowhere")));
    const FGuid Id(6, 6, 6, 6);
    Registry->RequestRealizeStructure(Missing, RegistryAt(0.0), Id, ERZ_StructureRealizationMode::LevelOwned, Owner);
    ASSERT_TRUE(Registry->PendingRealizations.Contains(Id));
    // Copied out of the pending entry as a shared pointer, which keeps the handle alive while
    // waiting even if the entry changes.
    const TSharedPtr<FStreamableHandle> Load = Registry->PendingRealizations[Id].LoadHandle;
    ASSERT_TRUE(Load);
    Load->WaitUntilComplete();
    EXPECT_TRUE(Registry->HasUnresolvedTemplates());
    EXPECT_TRUE(Capture.Contains(*FString::Printf("Failed to realize template /Game/Structures/Nowhere.Nowhere for instance %s; collapse remains deferred.",
                                                  *Id.ToString(EGuidFormats::Digits))));
    // The identity is still held by the pending request for Owner, so a request for Primary is
    // reported as a duplicate.
    Registry->RequestRealizeStructure(Missing, RegistryAt(0.0), Id, ERZ_StructureRealizationMode::LevelOwned, Primary);
    EXPECT_TRUE(Capture.Contains(*FString::Printf("Duplicate pending structure identity %s on %s", *Id.ToString(EGuidFormats::Digits), *Primary->GetName())));

    // Only the difference counts, because the capture already holds the lines logged by the
    // requests above.
    const int32 Before = Capture.Count(ELogVerbosity::Display);
    Registry->DumpInstanceRegistry();
    EXPECT_EQ(Capture.Count(ELogVerbosity::Display), Before);
}
}

namespace
{
TEST_F(FStructureRegistry, TheSaveHandlerFlushesSoASaveKeepsPiecesPlacedSinceTheLastFlush)
{
    const FStructureId Early = Primary->AddStructureRecord(RegistryWallId, RegistryAt(0.0), FGameplayTag(), FGuid(), false, false, FStructureId(),
                                                           FGameplayTag());
    Registry->FlushModifiedInstances();
    const FStructureId Late = Primary->AddStructureRecord(RegistryWallId, RegistryAt(100.0), FGameplayTag(), FGuid(), false, false, FStructureId(),
                                                          FGameplayTag());
    // Late is standing in the world but not in PlayerRecords: the list is a copy made by the last
    // flush and does not follow the grids.
    ASSERT_EQ(Registry->PlayerRecords.Num(), 1);

    URZ_StructureInstanceSubsystem_SaveLoadHandler* Handler =
        NewObject<URZ_StructureInstanceSubsystem_SaveLoadHandler>(GetTransientPackage());
    EXPECT_TRUE(Handler->CanSave(Registry));
    // No flush is called here, so the second record can only come from the handler's own. The
    // stored watermark then equals Late, the last identifier issued.
    Handler->PrepareSave(Registry, MakeShared<FJsonObject>());
    ASSERT_EQ(Registry->PlayerRecords.Num(), 2);
    EXPECT_EQ(Registry->PlayerRecords[0].StructureId, Early);
    EXPECT_EQ(Registry->PlayerRecords[1].StructureId, Late);
    EXPECT_EQ(Registry->AllocationHighWatermark, Late);
}

// A load that read the registry back rebuilds the player's pieces from it: the pieces standing
// before are replaced by the saved ones (not added to), under identifiers above every one saved.
TEST_F(FStructureRegistry, TheSaveHandlerRebuildsTheGridsOnceALoadReadTheRegistryBack)
{
    // The two pieces differ in position and in grounding, so that losing either in the restore
    // would show.
    Primary->AddStructureRecord(RegistryWallId, RegistryAt(0.0), FGameplayTag(), FGuid(), true, false, FStructureId(), FGameplayTag());
    const FStructureId Late = Primary->AddStructureRecord(RegistryWallId, RegistryAt(100.0), FGameplayTag(), FGuid(), false, false, FStructureId(),
                                                          FGameplayTag());
    URZ_StructureInstanceSubsystem_SaveLoadHandler* Handler =
        NewObject<URZ_StructureInstanceSubsystem_SaveLoadHandler>(GetTransientPackage());
    Handler->PrepareSave(Registry, MakeShared<FJsonObject>());
    ASSERT_EQ(Registry->PlayerRecords.Num(), 2);
    ASSERT_EQ(RZStructureReport::CountStructures(World).Pieces, 2);

    // The JSON object is empty, so the rebuild works from the registry's own fields, which still
    // hold what PrepareSave stored.
    Handler->OnLoaded(Registry, MakeShared<FJsonObject>());
    const TArray<FStructureRecord> Restored = RecordsOf(FGuid());
    ASSERT_EQ(Restored.Num(), 2);
    EXPECT_EQ(RZStructureReport::CountStructures(World).Pieces, 2) << "replaced, not doubled";
    // The positions are sorted because the order in which the restored records are found is not
    // part of the promise.
    TArray<double> Xs;
    for (const FStructureRecord& Record : Restored)
    {
        EXPECT_GT(Record.StructureId.Id, Late.Id);
        Xs.Add(Record.Transform.GetTranslation().X);
    }
    Xs.Sort();
    EXPECT_EQ(Xs, (TArray<double>{0.0, 100.0}));
    // Exactly one of the two must be grounded, which holds whichever record comes first.
    EXPECT_TRUE(Restored[0].bGrounded != Restored[1].bGrounded) << "the grounding comes back with each piece";
}

// The program's structures line: every grid's pieces, and those whose published support is above
// zero (a piece support never reached, published at 0, and one never published are not supported).
TEST_F(FStructureRegistry, TheStructuresLineCountsPiecesAndThoseSupportReaches)
{
    EXPECT_EQ(RZStructureReport::DescribeStructures(World), TEXT("Structures: 0 pieces, 0 supported"));
    // A null world is accepted and reads like an empty one.
    EXPECT_EQ(RZStructureReport::DescribeStructures(nullptr), TEXT("Structures: 0 pieces, 0 supported"));
    TArray<FStructureId> Ids;
    // Only the piece at 0 is grounded. Grounding does not enter the count by itself; the published
    // support values below decide it.
    for (const double X : {0.0, 100.0, 200.0})
    {
        Ids.Add(Primary->AddStructureRecord(RegistryWallId, RegistryAt(X), FGameplayTag(), FGuid(), X == 0.0, false, FStructureId(), FGameplayTag()));
    }
    ARZ_StructureGridActor* Chunk = Construction->FindRecordGrid(Ids[0]);
    ASSERT_NE(Chunk, nullptr);
    Chunk->PublishStructureSupportVisual(Ids[0], 100.0f);
    // The grid is looked up by identifier for each piece, so the test does not assume that all
    // three lie in the same chunk. With 100 for the first, 0 for the second and nothing for the
    // third, one piece counts as supported.
    Construction->FindRecordGrid(Ids[1])->PublishStructureSupportVisual(Ids[1], 0.0f);
    EXPECT_EQ(RZStructureReport::DescribeStructures(World), TEXT("Structures: 3 pieces, 1 supported"));
    // A later value replaces the earlier one: the second piece goes from 0 to 80 and the count
    // from 1 to 2.
    Construction->FindRecordGrid(Ids[1])->PublishStructureSupportVisual(Ids[1], 80.0f);
    EXPECT_EQ(RZStructureReport::DescribeStructures(World), TEXT("Structures: 3 pieces, 2 supported"));
}
}

namespace
{
TEST_F(FStructureRegistry, AGridLeavingPlayTakesItsPendingRealizationAndItsInstanceWithIt)
{
    const TSoftObjectPtr<URZ_StructureAsset> Missing(FSoftObjectPath(TEXT("/Game/Structures/Elsewhere.Elsewhere")));
    // This load cannot succeed, so Owner has one pending request as well as the realized instance
    // below, and the call under test has both kinds to clear.
    Registry->RequestRealizeStructure(Missing, RegistryAt(0.0), FGuid(8, 0, 0, 8), ERZ_StructureRealizationMode::LevelOwned, Owner);
    ASSERT_TRUE(Registry->HasUnresolvedTemplates());
    TArray<FStructureId> Created;
    const FGuid Owned(4, 0, 0, 4);
    ASSERT_TRUE(Realize(Owned, 9000.0, ERZ_StructureRealizationMode::LevelOwned, Owner, Created));
    ASSERT_EQ(RecordsOf(Owned).Num(), 2);

    // Called directly while the actor stays in the world, so whatever disappears was removed by
    // this call and not by the actor's destruction.
    Registry->OnGridEndPlay(Owner);
    EXPECT_FALSE(Registry->HasUnresolvedTemplates());
    EXPECT_FALSE(Registry->LiveInstances.Contains(Owned));
    EXPECT_FALSE(Registry->InstanceOwners.Contains(Owned));
    EXPECT_TRUE(Registry->GetChunksOwnedBy(Owner).IsEmpty());
    // The identity is free again: another grid may realize it.
    EXPECT_TRUE(Realize(Owned, 9000.0, ERZ_StructureRealizationMode::LevelOwned, Primary, Created));
}
}

// An instance the save holds is realized from its saved snapshot (its records, not the template's)
// and only in the mode it was saved in; with diagnostics on, a newer template is noted.
TEST_F(FStructureRegistry, ASavedInstanceIsRealizedFromItsSnapshotOnlyInItsSavedMode)
{
    const FGuid Owned(4, 0, 0, 4);
    TArray<FStructureId> Created;
    ASSERT_TRUE(Realize(Owned, 9000.0, ERZ_StructureRealizationMode::LevelOwned, Owner, Created));
    // With the child removed, the snapshot holds one record against the template's two, so a count
    // is enough to tell which of them a later realization used.
    ASSERT_TRUE(Construction->FindRecordGrid(Created[1])->RemoveStructureRecord(Created[1]));
    Registry->FlushModifiedInstances();
    ASSERT_TRUE(Registry->Instances.Contains(Owned));
    ASSERT_EQ(Registry->Instances[Owned].Records.Num(), 1);
    // The same saved state under an identity that is not live yet.
    const FGuid Saved(6, 0, 0, 6);
    Registry->Instances.Add(Saved, Registry->Instances[Owned]);

    FLogCapture Capture;
    Created.Reset();
    // The snapshot was taken from a level-owned instance, so asking for a cell-merged one is an
    // error and must place nothing.
    EXPECT_FALSE(Realize(Saved, 12000.0, ERZ_StructureRealizationMode::CellMerged, nullptr, Created));
    EXPECT_TRUE(Capture.Contains(*FString::Printf(TEXT("Realization mode mismatch for saved instance %s"), *Saved.ToString(EGuidFormats::Digits)),
                                 ELogVerbosity::Error));
    EXPECT_TRUE(RecordsOf(Saved).IsEmpty());

    // Raised after the snapshot was taken, so the snapshot stays at version 1 while the template
    // moves on to 2.
    Shed->TemplateVersion = 2;
    // The console variable is shared by the whole process. Its value is put back straight after
    // the call and before the checks, which is why the result is held in bRealized.
    const bool bDiagnostics = TarnwickConstructionCVars::LogDiagnostics.GetValueOnGameThread();
    TarnwickConstructionCVars::LogDiagnostics->Set(true);
    Created.Reset();
    // Owner already holds the first instance and still accepts this second identity.
    const bool bRealized = Realize(Saved, 12000.0, ERZ_StructureRealizationMode::LevelOwned, Owner, Created);
    TarnwickConstructionCVars::LogDiagnostics->Set(bDiagnostics);
    EXPECT_TRUE(bRealized);
    EXPECT_EQ(RecordsOf(Saved).Num(), 1) << "the saved records, not the template's two";
    EXPECT_TRUE(Capture.Contains(*FString::Printf(TEXT("Instance %s retains snapshot version 1 (template version 2)."), *Saved.ToString(EGuidFormats::Digits)),
                                 ELogVerbosity::Display));
}
