// A game world (or a client world) with the foliage replacement and the grid queries, a foliage
// tag for the instanced-foliage grid, and foliage components whose instances stand in that grid.
#pragma once

#include "DeveloperSettings/TarnwickTags.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Environment/RZ_InteractableFoliageStaticMeshComponent.h"
#include "Foliage/RZ_FoliagePartitionActor.h"
#include "Foliage/RZ_FoliageReplacementWorldSubsystem.h"
#include "GameFramework/Actor.h"
#include "NativeGameplayTags.h"
#include "RZ_GridQuerySubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace FoliageTest
{
// The macro makes a static object, so each source file that includes this header gets its own
// registration of the same tag name.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_FoliageTest_Instanced, "FoliageTest.Instanced");

// The world locations of a component's instances, in index order.
inline TArray<FVector> InstanceLocations(const UInstancedStaticMeshComponent& Component)
{
    TArray<FVector> Locations;
    for (int32 Index = 0; Index < Component.GetInstanceCount(); ++Index)
    {
        FTransform WorldTransform;
        // An instance whose transform cannot be read is skipped. IndexAt takes positions in this
        // array as instance indexes, which holds while every read succeeds.
        if (Component.GetInstanceTransform(Index, WorldTransform, true)) Locations.Add(WorldTransform.GetTranslation());
    }
    return Locations;
}

inline bool HasInstanceAt(const UInstancedStaticMeshComponent& Component, const FVector& Location)
{
    for (const FVector& At : InstanceLocations(Component))
    {
        if (At.Equals(Location, 1e-6)) return true;
    }
    return false;
}

// Owns every world and mesh a test starts, so a test can add a second world, such as a client or a
// loaded one, without cleaning up itself. The foliage tag is a global default and is swapped for
// the length of each test.
class FFoliageWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tags = const_cast<UTarnwickTags*>(UTarnwickTags::Get());
        ASSERT_NE(Tags, nullptr);
        SavedTag = Tags->TagGridQuery.GridQuery_InstancedFoliage;
        // Set before the first world starts, since foliage that begins play there enters the grid
        // under this tag.
        Tags->TagGridQuery.GridQuery_InstancedFoliage = TAG_FoliageTest_Instanced;
        World = StartWorld(TEXT("FoliageTestMap"), NM_Standalone);
        Grass = NewMesh(TEXT("FoliageTestGrass"));
        Fern = NewMesh(TEXT("FoliageTestFern"));
    }
    void TearDown() override
    {
        if (Tags) Tags->TagGridQuery.GridQuery_InstancedFoliage = SavedTag;
        for (UWorld* Started : Worlds)
        {
            // A world may have been destroyed by the test already, hence the validity check.
            if (IsValid(Started)) Started->DestroyWorld(false);
        }
        Worlds.Reset();
        for (UStaticMesh* Mesh : Meshes) Mesh->RemoveFromRoot();
        Meshes.Reset();
        // Collected last, once the worlds are down and the meshes are unrooted, so nothing is
        // carried into the next test.
        CollectGarbage();
    }

    // The net mode is set before the world initializes and begins play, so its subsystems see a
    // client as a client from the start. On failure it records a test failure and returns null
    // instead of stopping the test.
    UWorld* StartWorld(const TCHAR* Name, ENetMode NetMode)
    {
        UWorld* Started = UWorld::CreateWorld(EWorldType::Game, false, FName(Name));
        EXPECT_NE(Started, nullptr);
        if (!Started) return nullptr;
        Started->SetNetMode(NetMode);
        Started->InitWorld();
        Started->InitializeActorsForPlay(FURL());
        Started->BeginPlay();
        Worlds.Add(Started);
        return Started;
    }

    UStaticMesh* NewMesh(const TCHAR* Name)
    {
        UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage(), FName(Name));
        Mesh->BoundingBox = FBox(FVector(-10.0), FVector(10.0));
        // Only raw pointers in the fixture refer to the mesh, which do not keep it alive; the root
        // set does until TearDown.
        Mesh->AddToRoot();
        Meshes.Add(Mesh);
        return Mesh;
    }

    static URZ_FoliageReplacementWorldSubsystem* Replacement(const UWorld* InWorld)
    {
        return URZ_FoliageReplacementWorldSubsystem::Get(InWorld);
    }
    URZ_FoliageReplacementWorldSubsystem* Replacement() const { return Replacement(World); }

    // A component at Origin that comes with instances at the given world locations; it begins play
    // at once, entering them into the instanced-foliage grid (20-unit cubes, the meshes' box) and
    // registering for replacement.
    static URZ_InteractableFoliageStaticMeshComponent* Foliage(UWorld* InWorld, UStaticMesh* Mesh, const FVector& Origin,
                                                              const TArray<FVector>& Locations)
    {
        AActor* Owner = InWorld->SpawnActor<AActor>(AActor::StaticClass(), Origin, FRotator::ZeroRotator);
        auto* Component = NewObject<URZ_InteractableFoliageStaticMeshComponent>(Owner);
        Component->SetStaticMesh(Mesh);
        Owner->SetRootComponent(Component);
        // A plain actor has no root component to hold the spawn location, so the origin is applied
        // again once the foliage component is the root. It has to come before the instances, which
        // are given in world space and would move along with the component.
        Owner->SetActorLocation(Origin);
        for (const FVector& Location : Locations) Component->AddInstance(FTransform(Location), true);
        Component->RegisterComponent();
        EXPECT_TRUE(Component->HasBegunPlay());
        return Component;
    }
    URZ_InteractableFoliageStaticMeshComponent* Foliage(const FVector& Origin, const TArray<FVector>& Locations)
    {
        return Foliage(World, Grass, Origin, Locations);
    }

    // The index of the instance standing at Location.
    static int32 IndexAt(const UInstancedStaticMeshComponent& Component, const FVector& Location)
    {
        const TArray<FVector> Locations = InstanceLocations(Component);
        for (int32 Index = 0; Index < Locations.Num(); ++Index)
        {
            if (Locations[Index].Equals(Location, 1e-6)) return Index;
        }
        return INDEX_NONE;
    }

    // The last step is cut to the time left: 0.6 s in steps of 0.25 ticks 0.25, 0.25 and 0.1. The
    // margin of 1e-4 stops a rounding remainder from causing an extra, nearly empty tick.
    void Advance(UWorld* InWorld, float Seconds, float Step = 0.25f)
    {
        for (float Passed = 0.0f; Passed < Seconds - 1e-4f; Passed += Step) InWorld->Tick(LEVELTICK_All, std::min(Step, Seconds - Passed));
    }
    void Advance(float Seconds, float Step = 0.25f) { Advance(World, Seconds, Step); }

    UTarnwickTags* Tags = nullptr;
    FGameplayTag SavedTag;
    UWorld* World = nullptr;
    UStaticMesh* Grass = nullptr;
    UStaticMesh* Fern = nullptr;
    // Holds every started world, the first included, for TearDown to destroy.
    TArray<UWorld*> Worlds;
    TArray<UStaticMesh*> Meshes;
};
}
