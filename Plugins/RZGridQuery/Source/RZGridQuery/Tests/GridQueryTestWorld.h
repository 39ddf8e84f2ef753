// A game world with its grid-query subsystem for each test, and small helpers for boxes.
#pragma once

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "NativeGameplayTags.h"
#include "RZ_GridQuerySubsystem.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace GridQueryTest
{
// A box of the given widths centred at (X, Y, Z).
inline FBox BoxAt(double X, double Y, double Z, double WidthX, double WidthY, double Height)
{
    const FVector Half(WidthX * 0.5, WidthY * 0.5, Height * 0.5);
    return FBox(FVector(X, Y, Z) - Half, FVector(X, Y, Z) + Half);
}

inline FBox CubeAt(double X, double Y, double Z, double Width)
{
    return BoxAt(X, Y, Z, Width, Width, Width);
}

// The instance indexes of items, in order.
inline TArray<int32> InstancesOf(const TArray<FRZ_GridQueryItem>& Items)
{
    TArray<int32> Indexes;
    for (const FRZ_GridQueryItem& Item : Items) Indexes.Add(Item.InstanceIndex);
    return Indexes;
}

class FGridQueryWorld : public ::testing::Test
{
protected:
    void SetUp() override { World = StartWorld(TEXT("GridQueryTestMap")); }
    void TearDown() override
    {
        for (UWorld* Started : Worlds)
        {
            if (IsValid(Started)) Started->DestroyWorld(false);
        }
        Worlds.Reset();
        CollectGarbage();
    }

    UWorld* StartWorld(const TCHAR* Name)
    {
        UWorld* Started = UWorld::CreateWorld(EWorldType::Game, false, FName(Name));
        EXPECT_NE(Started, nullptr);
        if (!Started) return nullptr;
        Started->InitWorld();
        Started->InitializeActorsForPlay(FURL());
        Started->BeginPlay();
        Worlds.Add(Started);
        return Started;
    }

    URZ_GridQuerySubsystem* Grids() const { return URZ_GridQuerySubsystem::Get(World); }

    // A manager owned by a new actor of the world.
    URZ_GridQueryManager* NewManager(const FGameplayTag& Tag)
    {
        AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        return Grids()->AddNewManager(Owner, URZ_GridQueryManager::StaticClass(), Tag);
    }

    UWorld* World = nullptr;
    TArray<UWorld*> Worlds;
};
}
