#pragma once

#include "Components/SceneComponent.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingSettings.h"
#include "RZ_SpatialStreamingSourceComponent.h"
#include "RZ_StreamingData.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <functional>
#include <gtest/gtest.h>

// An element that only records what the subsystem asks of it.
class URZTestStreamingElement : public URZ_StreamingData
{
    DECLARE_CLASS(URZTestStreamingElement, URZ_StreamingData)

public:
    void Load(URZ_SpatialLoadingSubsystem* Subsystem) override
    {
        ++Loads;
        // The hook runs while the element still counts as unloaded, which lets a test call back
        // into the subsystem in the middle of a load.
        if (OnLoad) OnLoad(Subsystem);
        // A refused load is still counted but leaves bLoaded as it was, imitating a load that did
        // not take.
        if (!bRefuseLoad) bLoaded = true;
    }
    void Unload(URZ_SpatialLoadingSubsystem* Subsystem) override
    {
        ++Unloads;
        // Runs before bLoaded is cleared, so a hook that calls the subsystem does so with the
        // element still loaded.
        if (OnUnload) OnUnload(Subsystem);
        bLoaded = false;
    }
    bool IsLoaded() const override { return bLoaded; }
    void Release(URZ_SpatialLoadingSubsystem* Subsystem) override { ++Releases; }

    bool bLoaded = false;
    bool bRefuseLoad = false;
    int32 Loads = 0;
    int32 Unloads = 0;
    int32 Releases = 0;
    std::function<void(URZ_SpatialLoadingSubsystem*)> OnLoad;
    std::function<void(URZ_SpatialLoadingSubsystem*)> OnUnload;
};

// A pawn stand-in: a root component and a streaming source.
class ARZTestStreamingSourceActor : public AActor
{
    DECLARE_CLASS(ARZTestStreamingSourceActor, AActor)

public:
    ARZTestStreamingSourceActor();

    TObjectPtr<URZ_SpatialStreamingSourceComponent> Source;
};

class FSpatialLoadingFixture : public ::testing::Test
{
protected:
    UWorld* World = nullptr;
    URZ_SpatialLoadingSubsystem* Subsystem = nullptr;
    URZ_SpatialStreamingSettings* Config = nullptr;

    void SetUp() override
    {
        // This is the class default object, which outlives the test; a change left in it would
        // reach later tests.
        Config = GetMutableDefault<URZ_SpatialStreamingSettings>();
        SavedGrids = Config->GridSettings;
        // Each test works on the grids it adds, not on those the project configures.
        Config->GridSettings.Reset();
        SavedStart = Config->StartStreamingOnBeginPlay;
        SavedRate = Config->UpdateRate;
        SavedDistance = Config->UpdateDistance;
    }

    void TearDown() override
    {
        // The world goes first, so that it is torn down under the settings it ran with.
        DestroyWorld();
        Config->GridSettings = SavedGrids;
        Config->StartStreamingOnBeginPlay = SavedStart;
        Config->UpdateRate = SavedRate;
        Config->UpdateDistance = SavedDistance;
    }

    // Has an effect only before MakeWorld, because the subsystem builds its grids while the world
    // is being set up.
    void AddGrid(const TCHAR* Name, ERZ_SpatialStreamingGridType Mode, float CellSize, float MaxRange)
    {
        FRZ_PartitionedGridSettings Grid;
        Grid.GridName = FName(Name);
        Grid.GridMode = Mode;
        Grid.CellSize = CellSize;
        Grid.MaxRange = MaxRange;
        Config->GridSettings.Add(Grid);
    }

    void MakeWorld()
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("StreamingMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Subsystem = UWorld::GetSubsystem<URZ_SpatialLoadingSubsystem>(World);
        ASSERT_NE(Subsystem, nullptr);
    }

    void DestroyWorld()
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        Subsystem = nullptr;
        // Runs after both pointers are cleared, so the objects of this test are collected before
        // the next one starts.
        CollectGarbage();
    }

    void Tick(float DeltaSeconds) { World->Tick(LEVELTICK_All, DeltaSeconds); }

    ARZTestStreamingSourceActor* SpawnSource(const FVector& Location)
    {
        const FTransform Transform(Location);
        return World->SpawnActor<ARZTestStreamingSourceActor>(ARZTestStreamingSourceActor::StaticClass(), Transform);
    }

    // Registers a test element at the location; Out receives it.
    FRZ_StreamingHandle AddElement(const FVector& Location, URZTestStreamingElement*& Out, FName Grid = FName(TEXT("Default")),
                                   bool bLoaded = false)
    {
        // Stays null when the subsystem never calls the creator, which is how a test sees that a
        // registration was refused.
        Out = nullptr;
        // The lambda copies this pointer and writes through it to the caller's variable during
        // RegisterElement.
        URZTestStreamingElement** Made = &Out;
        return Subsystem->RegisterElement(Grid, FTransform(Location),
                                          [this, Made, bLoaded]() -> URZ_StreamingData*
                                          {
                                              *Made = NewObject<URZTestStreamingElement>(Subsystem);
                                              (*Made)->bLoaded = bLoaded;
                                              return *Made;
                                          });
    }

private:
    TArray<FRZ_PartitionedGridSettings> SavedGrids;
    bool SavedStart = true;
    int32 SavedRate = 2;
    float SavedDistance = 1000.0f;
};
