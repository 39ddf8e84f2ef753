// The game's static-mesh actor: its mesh goes into the instanced-foliage grid once at begin play
// when asked, and not at all otherwise.

#include "DeveloperSettings/TarnwickTags.h"
#include "Engine/World.h"
#include "Foliage/RZ_StaticMeshActor.h"
#include "NativeGameplayTags.h"
#include "RZ_GridInstanceComponent.h"
#include "RZ_GridQuerySubsystem.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace
{
// A tag for this file alone, so queries by it do not pick up items filed under the configured
// foliage tag.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_StaticMeshActorTest_Foliage, "StaticMeshActorTest.Foliage");

class FStaticMeshActorGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Get hands out a const object that is shared beyond this test. The cast allows the tag to
        // be swapped, and TearDown puts the saved one back.
        Tags = const_cast<UTarnwickTags*>(UTarnwickTags::Get());
        ASSERT_NE(Tags, nullptr);
        SavedTag = Tags->TagGridQuery.GridQuery_InstancedFoliage;
        Tags->TagGridQuery.GridQuery_InstancedFoliage = TAG_StaticMeshActorTest_Foliage;
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("StaticMeshActorTestMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        // Play begins before any actor is placed, so an actor begins play as part of
        // FinishSpawning.
        World->BeginPlay();
    }
    void TearDown() override
    {
        if (IsValid(World)) World->DestroyWorld(false);
        if (Tags) Tags->TagGridQuery.GridQuery_InstancedFoliage = SavedTag;
        CollectGarbage();
    }

    // The spawn is deferred because both fields have to be set before the actor begins play. After
    // FinishSpawning, a change to RegisterToGrid would come too late. The extents are given by
    // hand, as no mesh is assigned to take them from.
    ARZ_StaticMeshActor* Place(const FVector& Location, bool bRegister)
    {
        const FTransform At(Location);
        ARZ_StaticMeshActor* Actor = World->SpawnActorDeferred<ARZ_StaticMeshActor>(ARZ_StaticMeshActor::StaticClass(), At);
        Actor->RegisterToGrid = bRegister;
        Actor->GridInstanceComponent->PredefinedExtents = FVector(50.0);
        Actor->FinishSpawning(At);
        return Actor;
    }

    // Searches a box reaching 100 units from the point on each axis. The test's places are
    // thousands of units apart, so one search cannot find another place's item.
    TArray<FRZ_GridQueryItem> Near(const FVector& Location) const
    {
        TArray<FRZ_GridQueryItem> Items;
        URZ_GridQuerySubsystem::Get(World)->QueryByTag(FBox(Location - FVector(100.0), Location + FVector(100.0)), Items,
                                                      TAG_StaticMeshActorTest_Foliage, -1.0f, false);
        return Items;
    }

    UTarnwickTags* Tags = nullptr;
    FGameplayTag SavedTag;
    UWorld* World = nullptr;
};

TEST_F(FStaticMeshActorGrid, TheMeshEntersTheFoliageGridOnceWhenAskedAndStaysWhereItWas)
{
    ARZ_StaticMeshActor* Quiet = Place(FVector(5000, 0, 0), false);
    ARZ_StaticMeshActor* Listed = Place(FVector(0, 0, 0), true);
    EXPECT_FALSE(Quiet->GridInstanceComponent->AutoRegisterInstance);
    EXPECT_FALSE(Quiet->GridInstanceComponent->AutoMove);
    // The tag is set even on the actor that does not ask to be registered; only the entry in the
    // grid is missing.
    EXPECT_EQ(Quiet->GridInstanceComponent->GridTag, TAG_StaticMeshActorTest_Foliage);
    EXPECT_TRUE(Near(FVector(5000, 0, 0)).IsEmpty());

    const TArray<FRZ_GridQueryItem> Found = Near(FVector::ZeroVector);
    ASSERT_EQ(Found.Num(), 1);
    const URZ_GridQueryManager* Manager = URZ_GridQuerySubsystem::Get(World)->GetManager(Found[0].ManagerID);
    ASSERT_NE(Manager, nullptr);
    // The item belongs to the mesh component, not to the grid component that registers it.
    EXPECT_EQ(Manager->GetOwner(), Listed->GetStaticMeshComponent());

    // The actor moves 3000 units and the world ticks, yet the item is still found at the origin:
    // it is registered once and does not follow.
    Listed->SetActorLocation(FVector(0, 3000, 0));
    World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_EQ(Near(FVector::ZeroVector).Num(), 1);
    EXPECT_TRUE(Near(FVector(0, 3000, 0)).IsEmpty());
}
}
