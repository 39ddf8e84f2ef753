/*
 * Runs the level-instance node in a real game world and checks which streaming levels it creates,
 * under which names, and what cleanup undoes. The fixture adds a streaming grid to the shared
 * default settings, starts the world, and prepares one component and one settings object that
 * RunNode reuses on each call. Results are read from two sides: the record held as a managed
 * resource on the component, and the elements registered with the world's spatial loading
 * subsystem. TearDown puts the shared settings back, so the extra grid does not reach later tests.
 */
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Logging/LogCapture.h"
#include "PCG/TarnwickPCGSpawnLevelInstance.h"
#include "PCGComponent.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingSettings.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
// Names both the grid added to the config and the one the node is told to use, so the two cannot
// drift apart.
const FName LevelGrid(TEXT("LevelInstanceTestGrid"));

class FSpawnLevelInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Config = GetMutableDefault<URZ_SpatialStreamingSettings>();
        // The class default object is shared by the whole process, so its grid list is copied here
        // and restored in TearDown.
        SavedGrids = Config->GridSettings;
        FRZ_PartitionedGridSettings Grid;
        Grid.GridName = LevelGrid;
        Grid.CellSize = 10000.0f;
        Grid.MaxRange = 20000.0f;
        // Added before InitWorld brings up the world's subsystems, so that one reading its grids
        // while it initialises finds this one.
        Config->GridSettings.Add(Grid);
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("LevelInstanceMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Service = World->GetSubsystem<URZ_SpatialLoadingSubsystem>();
        ASSERT_NE(Service, nullptr);
        Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform());
        Component = NewObject<UPCGComponent>(Owner);
        Settings = NewObject<UTarnwickPCGSpawnLevelInstance>(GetTransientPackage());
        // The fixture's raw pointer does not keep the object alive; the root does, until TearDown
        // removes it.
        Settings->AddToRoot();
        Settings->Level = TSoftObjectPtr<UWorld>(FSoftObjectPath(TEXT("/Game/Locations/Campsite/Campsite_Gen.Campsite_Gen")));
        Settings->StreamingGridName = LevelGrid;
    }

    void TearDown() override
    {
        Settings->RemoveFromRoot();
        for (UPCGData* Data : Inputs) Data->RemoveFromRoot();
        World->DestroyWorld(false);
        Config->GridSettings = SavedGrids;
        // Comes last: the roots are gone and the world is destroyed, so the objects of this test
        // can be reclaimed before the next one starts.
        CollectGarbage();
    }

    // Gives all points the same rotation, density 1 and seed 0. The data is rooted and noted in
    // Inputs, from which TearDown unroots it. An empty list yields valid point data without
    // points.
    UPCGPointData* MakePoints(const TArray<FVector>& Locations, const FRotator& Rotation = FRotator::ZeroRotator)
    {
        UPCGPointData* Data = NewObject<UPCGPointData>(GetTransientPackage());
        Data->AddToRoot();
        Inputs.Add(Data);
        TArray<FPCGPoint> Points;
        for (const FVector& Location : Locations) Points.Add(FPCGPoint(FTransform(Rotation.Quaternion(), Location), 1.0f, 0));
        Data->SetPoints(Points);
        return Data;
    }

    // Builds a fresh context per call around the same component, so a later run meets what an
    // earlier one recorded. The node must finish in a single Execute and pass nothing downstream.
    void RunNode(const TArray<const UPCGData*>& Items)
    {
        const FPCGElementPtr Element = Settings->GetElement();
        TUniquePtr<FPCGContext> Context = Element->CreateContext();
        Context->Settings = Settings;
        Context->SourceComponent = Component;
        for (const UPCGData* Item : Items) Context->InputData.Add(Item, PCGPinConstants::DefaultInputLabel());
        EXPECT_TRUE(Element->Execute(Context.get()));
        EXPECT_TRUE(Context->OutputData.TaggedData.IsEmpty());
    }

    // Returns the first record of this type, or null when the component holds none, so callers
    // check the result before using it.
    URZ_PCGManagedLevelInstances* Managed() const
    {
        for (UPCGManagedResource* Resource : Component->GetManagedResources())
        {
            if (URZ_PCGManagedLevelInstances* Found = Cast<URZ_PCGManagedLevelInstances>(Resource)) return Found;
        }
        return nullptr;
    }

    URZ_SpatialStreamingSettings* Config = nullptr;
    TArray<FRZ_PartitionedGridSettings> SavedGrids;
    UWorld* World = nullptr;
    URZ_SpatialLoadingSubsystem* Service = nullptr;
    AActor* Owner = nullptr;
    UPCGComponent* Component = nullptr;
    UTarnwickPCGSpawnLevelInstance* Settings = nullptr;
    TArray<UPCGData*> Inputs;
};

// Truncation differs from flooring on negative coordinates: -0.7 becomes 0 instead of -1, and
// -300.5 becomes -300 instead of -301. It differs from rounding too, as 5.9 becomes 5.
TEST(SpawnLevelInstanceNames, TruncateTowardZero)
{
    const TSoftObjectPtr<UWorld> Level(FSoftObjectPath(TEXT("/Game/Levels/Ruin.Ruin")));
    const TPair<FVector, const TCHAR*> Cases[] = {
        {FVector(-0.7, 5.9, 0.0), TEXT("Ruin_0_5_0")},
        {FVector(1200.99, -300.5, 17.2), TEXT("Ruin_1200_-300_17")},
    };
    for (const auto& [Location, Name] : Cases) EXPECT_EQ(UTarnwickPCGSpawnLevelInstance::MakeInstanceName(Level, Location), FName(Name));
}

TEST_F(FSpawnLevelInstanceTest, SpawnsEachNameOnceAndRegistersIt)
{
    const FRotator Turned(0.0, 45.0, 0.0);
    // X 100.4 and 100.9 both truncate to 100 and Y 0.2 to 0, so the first two points share a name
    // and three points make two levels.
    RunNode({MakePoints({FVector(100.4, 0.0, 0.0), FVector(100.9, 0.2, 0.0), FVector(-0.7, 5000.0, 0.0)}, Turned)});
    URZ_PCGManagedLevelInstances* Record = Managed();
    ASSERT_NE(Record, nullptr);
    EXPECT_EQ(Record->Levels.Num(), 2);
    EXPECT_TRUE(Record->Levels.Contains(FName(TEXT("Campsite_Gen_100_0_0"))));
    EXPECT_TRUE(Record->Levels.Contains(FName(TEXT("Campsite_Gen_0_5000_0"))));
    EXPECT_EQ(Service->RegisteredElements.Num(), 2);
    for (const auto& [Handle, Element] : Service->RegisteredElements)
    {
        EXPECT_TRUE(Element->IsA<URZ_LevelInstanceStreamingData>());
        // Unrotated unless the settings ask for the points' rotation.
        EXPECT_TRUE(Element->Transform.GetRotation().Equals(FQuat::Identity, 1e-9));
    }

    // A second run on the same component spawns nothing more.
    RunNode({MakePoints({FVector(100.0, 0.0, 0.0), FVector(-0.2, 5000.0, 0.0)})});
    // 100.0 and -0.2 truncate to names already in the record, so neither count moves although the
    // exact locations differ.
    EXPECT_EQ(Record->Levels.Num(), 2);
    EXPECT_EQ(Service->RegisteredElements.Num(), 2);

    // The point lies at a new X because a name already recorded would be skipped, leaving no
    // rotated element to look at.
    Settings->bUseRotation = true;
    RunNode({MakePoints({FVector(9000.0, 0.0, 0.0)}, Turned)});
    const FRZ_StreamingHandle Turning = Record->Handles.FindChecked(FName(TEXT("Campsite_Gen_9000_0_0")));
    EXPECT_NEAR(Service->FindElement(Turning)->Transform.Rotator().Yaw, 45.0, 1e-6);
}

TEST_F(FSpawnLevelInstanceTest, ReleaseUnregistersAndUnloads)
{
    RunNode({MakePoints({FVector(0.0, 0.0, 0.0), FVector(3000.0, 0.0, 0.0)})});
    URZ_PCGManagedLevelInstances* Record = Managed();
    ASSERT_NE(Record, nullptr);
    // Cleanup empties the record's map, so the level pointers are copied out beforehand.
    TArray<ULevelStreamingDynamic*> Levels;
    for (const auto& [Name, Level] : Record->Levels) Levels.Add(Level);
    ASSERT_EQ(Levels.Num(), 2);
    ASSERT_EQ(Service->RegisteredElements.Num(), 2);

    Component->Cleanup();
    EXPECT_EQ(Service->RegisteredElements.Num(), 0);
    for (ULevelStreamingDynamic* Level : Levels)
    {
        // Unloading is requested, not awaited: the test reads the flags on the streaming object
        // and never ticks the world.
        EXPECT_FALSE(Level->ShouldBeLoaded());
        EXPECT_TRUE(Level->GetIsRequestingUnloadAndRemoval());
    }
    EXPECT_TRUE(Record->Levels.IsEmpty());
}

TEST_F(FSpawnLevelInstanceTest, InputsThatAreNoPointsSpawnNothing)
{
    UPCGParamData* Params = NewObject<UPCGParamData>(GetTransientPackage());
    Params->AddToRoot();
    Inputs.Add(Params);
    FLogCapture Capture;
    RunNode({Params, MakePoints({})});
    EXPECT_TRUE(Capture.Contains(TEXT("Invalid input data"), ELogVerbosity::Error));
    // The single error belongs to the parameter data. Point data with no points is valid input and
    // adds no error.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 1);
    EXPECT_EQ(Service->RegisteredElements.Num(), 0);
    // A level that does not exist registers nothing either.
    Settings->Level = TSoftObjectPtr<UWorld>(FSoftObjectPath(TEXT("/Game/Nowhere/Missing.Missing")));
    RunNode({MakePoints({FVector(0.0, 0.0, 0.0)})});
    EXPECT_EQ(Service->RegisteredElements.Num(), 0);
    // The component has a record even though nothing was spawned; just its level map is empty.
    ASSERT_NE(Managed(), nullptr);
    EXPECT_TRUE(Managed()->Levels.IsEmpty());
}
}
