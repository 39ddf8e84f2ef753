// A world save with replaced foliage, loaded by a new run: each removed instance stays removed from
// foliage that grows again, a scheduled restore waits the time it had left, and a restore on request
// brings the instance back.

#include "Async/TaskGraphInterfaces.h"
#include "DeveloperSettings/TarnwickTags.h"
#include "Engine/EngineLoop.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Environment/RZ_InteractableFoliageStaticMeshComponent.h"
#include "Foliage/RZ_FoliagePartitionActor.h"
#include "Foliage/RZ_FoliageReplacementSaveLoadHandler.h"
#include "Foliage/RZ_FoliageReplacementWorldSubsystem.h"
#include "GameFramework/Actor.h"
#include "Misc/FileHelper.h"
#include "Misc/QueuedThreadPool.h"
#include "NativeGameplayTags.h"
#include "RZ_GridQuerySubsystem.h"
#include "RZ_LevelSaveLoadObject.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "TempSavedFolder.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for the configured foliage grid tag during these tests, so the grid has a valid tag
// whatever the settings hold.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_FoliageSaveTest_Instanced, "FoliageSaveTest.Instanced");

// The foliage as generation places it in every run: three bushes around the origin and one two
// cells east.
const FVector Bushes[] = {FVector(100, 100, 0), FVector(-250, 400, 10), FVector(300, -600, 0), FVector(20100, 50, 0)};

// Runs the whole engine loop instead of a bare world, since saving and loading go through the save
// subsystem and a new run means a second Init. Settings and tags are global defaults, so the old
// values are kept here and put back in TearDown.
class FFoliageReplacementSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings = GetMutableDefault<URZ_SaveSettings>();
        // A copy of the whole set, taken before the two classes are added, lets TearDown restore
        // it without knowing what was added.
        SavedClasses = Settings->ClassesToSave;
        for (UClass* Class : {static_cast<UClass*>(URZ_FoliageReplacementWorldSubsystem::StaticClass()),
                              static_cast<UClass*>(ARZ_FoliagePartitionActor::StaticClass())})
        {
            FSaveLoadHandlerInfo Info;
            Info.Class = Class;
            Info.Handler = URZ_FoliageReplacementSaveLoadHandler::StaticClass();
            Settings->ClassesToSave.Add(Info);
        }
        // The lookup table is built from ClassesToSave, so it is rebuilt after each change to the
        // set, here and in TearDown.
        Settings->RebuildHandlerTable();
        Tags = const_cast<UTarnwickTags*>(UTarnwickTags::Get());
        ASSERT_NE(Tags, nullptr);
        SavedTag = Tags->TagGridQuery.GridQuery_InstancedFoliage;
        Tags->TagGridQuery.GridQuery_InstancedFoliage = TAG_FoliageSaveTest_Instanced;
        // The counter lives as long as the process and gives each fixture its own package and mesh
        // name, so a later test does not meet the mesh of an earlier one.
        static int32 MeshCount = 0;
        const FString MeshName = FString::Printf(TEXT("SM_FoliageSaveTest%d"), ++MeshCount);
        Mesh = NewObject<UStaticMesh>(CreatePackage(*(TEXT("/Game/Foliage/") + MeshName)), FName(*MeshName), RF_Public);
        Mesh->BoundingBox = FBox(FVector(-16.0), FVector(16.0));
        // Rooted so that the mesh outlives the Loop.Exit in the middle of the test; both runs must
        // use the same mesh for the saved records to match the regrown foliage.
        Mesh->AddToRoot();
        // The loop starts last, when the handler table, the tag and the mesh are in place for its
        // world to use.
        ASSERT_TRUE(Loop.Init({}));
    }
    void TearDown() override
    {
        // The loop goes down before the mesh is unrooted and the tag restored, so no running world
        // sees them change. The checks for null cover a SetUp that stopped at a failed assertion.
        Loop.Exit();
        if (Mesh) Mesh->RemoveFromRoot();
        if (Tags) Tags->TagGridQuery.GridQuery_InstancedFoliage = SavedTag;
        Settings->ClassesToSave = SavedClasses;
        Settings->RebuildHandlerTable();
    }

    // Pool work is finished first because it may queue tasks for the game thread, which are then
    // run here. Results of a save or load are read only after this.
    static void Settle()
    {
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }

    URZ_LevelSaveLoadObject* MakeSave()
    {
        URZ_LevelSaveLoadObject* Save = NewObject<URZ_LevelSaveLoadObject>(URZ_SaveSubsystem::Get());
        Save->Initialize(Loop.GetWorld(), TEXT("FoliageSave"), nullptr, TEXT(""));
        return Save;
    }

    // The foliage of a run: its instances come with it, and it enters them into the grid and
    // registers for replacement when it begins play.
    URZ_InteractableFoliageStaticMeshComponent* GrowFoliage()
    {
        UWorld* World = Loop.GetWorld();
        AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        auto* Component = NewObject<URZ_InteractableFoliageStaticMeshComponent>(Owner);
        Component->SetStaticMesh(Mesh);
        Owner->SetRootComponent(Component);
        // Instances are added in world space before RegisterComponent, so they are already there
        // when the component begins play and gets filtered against the removal records.
        for (const FVector& Location : Bushes) Component->AddInstance(FTransform(FRotator(0, 30, 0), Location, FVector(1.25)), true);
        Component->RegisterComponent();
        EXPECT_TRUE(Component->IsRegisteredForReplacement());
        return Component;
    }

    URZ_FoliageReplacementWorldSubsystem* Replacement() const { return URZ_FoliageReplacementWorldSubsystem::Get(Loop.GetWorld()); }

    // Compares world locations within 1e-6, far finer than the distance between any two bushes.
    static bool Has(const URZ_InteractableFoliageStaticMeshComponent& Component, const FVector& Location)
    {
        for (int32 Index = 0; Index < Component.GetInstanceCount(); ++Index)
        {
            FTransform WorldTransform;
            if (Component.GetInstanceTransform(Index, WorldTransform, true) && WorldTransform.GetTranslation().Equals(Location, 1e-6)) return true;
        }
        return false;
    }

    static int32 IndexAt(const URZ_InteractableFoliageStaticMeshComponent& Component, const FVector& Location)
    {
        for (int32 Index = 0; Index < Component.GetInstanceCount(); ++Index)
        {
            FTransform WorldTransform;
            if (Component.GetInstanceTransform(Index, WorldTransform, true) && WorldTransform.GetTranslation().Equals(Location, 1e-6)) return Index;
        }
        return INDEX_NONE;
    }

    // Ticks in fixed steps of 0.5 s, so 19.0 gives 38 ticks and 1.5 gives 3. The small margin
    // keeps rounding in the sum from adding one tick too many.
    void Advance(float Seconds)
    {
        for (float Passed = 0.0f; Passed < Seconds - 1e-4f; Passed += 0.5f) Loop.GetWorld()->Tick(LEVELTICK_All, 0.5f);
    }

    // Declared before Loop and so destroyed after it: the folder is still there while the engine
    // loop shuts down.
    FTempSavedFolder Saved{"tarnwick-foliagesave"};
    FEngineLoop Loop;
    URZ_SaveSettings* Settings = nullptr;
    TSet<FSaveLoadHandlerInfo> SavedClasses;
    UTarnwickTags* Tags = nullptr;
    FGameplayTag SavedTag;
    UStaticMesh* Mesh = nullptr;
};

TEST_F(FFoliageReplacementSave, ANewRunKeepsEachReplacedInstanceAndRestoresItLater)
{
    URZ_InteractableFoliageStaticMeshComponent* Foliage = GrowFoliage();
    Advance(50.0f);
    // For good, on request later, after 30 s (20 of them left at the save), and one cell east.
    Replacement()->RegisterRemovedInstance(Foliage, IndexAt(*Foliage, Bushes[0]), 0.0f);
    // The index is looked up afresh for each removal, because every removal shortens the list and
    // may move the instances that remain.
    Replacement()->RegisterRemovedInstance(Foliage, IndexAt(*Foliage, Bushes[1]), 0.0f);
    // The only removal with a delay, and so the only one with a schedule. After the 10 s that
    // follow, 20 of its 30 s are left for the save.
    Replacement()->RegisterRemovedInstance(Foliage, IndexAt(*Foliage, Bushes[2]), 30.0f);
    Replacement()->RegisterRemovedInstance(Foliage, IndexAt(*Foliage, Bushes[3]), 0.0f);
    ASSERT_EQ(Foliage->GetInstanceCount(), 0);
    Advance(10.0f);
    URZ_LevelSaveLoadObject* Save = MakeSave();
    Save->Save();
    Settle();
    ASSERT_TRUE(Save->DidSaveSucceed()) << TCHAR_TO_UTF8(*Save->GetOperationError());
    FString Written;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Written, *Save->GetSaveFilePath()));
    EXPECT_TRUE(Written.Contains(TEXT("\"RemainingTime\"")));
    EXPECT_TRUE(Written.Contains(TEXT("\"ReplacedInstanceList\"")));
    if (getenv("E56_PEEK")) printf("%s\n", TCHAR_TO_UTF8(*Written));

    // The new run starts in the same process: the world and its subsystems are new, while the
    // settings, the tag and the rooted mesh carry over.
    Loop.Exit();
    ASSERT_TRUE(Loop.Init({}));
    URZ_LevelSaveLoadObject* Loaded = MakeSave();
    Loaded->Load();
    Settle();
    ASSERT_TRUE(Loaded->DidLoadSucceed()) << TCHAR_TO_UTF8(*Loaded->GetOperationError());
    // The first three bushes snap to the cell at (0, 0) and the fourth, at x 20100, to the one at
    // (20000, 0), so two partition actors come back.
    ASSERT_EQ(Replacement()->GetFoliagePartitionActors().Num(), 2);

    // The foliage grows with all four bushes again, after the load, and must lose them to the
    // loaded records as it registers.
    URZ_InteractableFoliageStaticMeshComponent* Regrown = GrowFoliage();
    for (const FVector& Location : Bushes) EXPECT_FALSE(Has(*Regrown, Location)) << TCHAR_TO_UTF8(*Location.ToString());
    EXPECT_EQ(Replacement()->GetNumScheduledRestores(), 1);

    // 19 s into the new run the 20 s wait is not over; the next 1.5 s bring it to 20.5 and past
    // the due time.
    Advance(19.0f);
    EXPECT_FALSE(Has(*Regrown, Bushes[2])) << "the loaded world's clock started again; the wait did not";
    Advance(1.5f);
    EXPECT_TRUE(Has(*Regrown, Bushes[2]));
    // A request names only the location. The mesh and the rest of the transform come from the
    // loaded record.
    Replacement()->RegisterRestoredInstance(Bushes[1]);
    Replacement()->RegisterRestoredInstance(Bushes[3]);
    EXPECT_TRUE(Has(*Regrown, Bushes[1]));
    EXPECT_TRUE(Has(*Regrown, Bushes[3]));
    EXPECT_FALSE(Has(*Regrown, Bushes[0]));
    // The bush nobody asked for still has its record, so restoring its neighbours in the same cell
    // did not clear the whole cell.
    EXPECT_TRUE(Replacement()->IsInstanceRemoved(Bushes[0], Mesh));
}
}
