/*
 * Spawns the combined stamp and PCG volume in a bare world to check the components and defaults it
 * is built with, and checks one default of the PCG generation source.
 */
#include "Components/BoxComponent.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "PCG/RZ_PCGGenSourceComponent.h"
#include "PCG/RZ_VoxelStampAndPCGVolume.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
TEST(GenerationVolume, PlacedVolumeCarriesItsBoxAndSourcesTrackTiles)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("StampVolumeMap")));
    ASSERT_NE(World, nullptr);
    World->InitWorld();
    ARZ_VoxelStampAndPCGVolume* Volume = World->SpawnActor<ARZ_VoxelStampAndPCGVolume>(ARZ_VoxelStampAndPCGVolume::StaticClass(), FTransform());
    ASSERT_NE(Volume, nullptr);
    ASSERT_NE(Volume->BoxComponent, nullptr);
    // The box carries the name BrushComponent, so a lookup by that name finds it.
    EXPECT_EQ(Volume->BoxComponent->GetFName(), FName(TEXT("BrushComponent")));
    // Extents are half sizes: the box is 2000 units long on each side.
    EXPECT_EQ(Volume->BoxComponent->GetUnscaledBoxExtent(), FVector(1000.0, 1000.0, 1000.0));
    EXPECT_EQ(Volume->BoxComponent->GetAttachParent(), Volume->GetRootComponent());
    EXPECT_NE(Volume->GetStampComponent(), nullptr);

    // No owner or world is needed, because the flag is already set on a newly constructed
    // component.
    EXPECT_TRUE(NewObject<URZ_PCGGenSourceComponent>(GetTransientPackage())->ShouldComponentTrackTilesInRange);
    World->DestroyWorld(false);
    CollectGarbage();
}
}
