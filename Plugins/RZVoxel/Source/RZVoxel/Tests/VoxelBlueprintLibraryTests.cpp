/*
 * Checks the voxel world lookup in a started engine loop and the settings' class defaults.
 */
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "RZ_VoxelBlueprintLibrary.h"
#include "RZ_VoxelWorldSettings.h"
#include "VoxelWorld.h"

#include <gtest/gtest.h>

TEST(RZVoxelBlueprintLibrary, FindsTheFirstVoxelWorldOrNone)
{
    // Asked before the loop exists, so a null context must be answered without a world.
    EXPECT_EQ(URZ_VoxelBlueprintLibrary::GetVoxelWorld(nullptr), nullptr);
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({}));
    UWorld* World = Loop.GetWorld();
    EXPECT_EQ(URZ_VoxelBlueprintLibrary::GetVoxelWorld(World), nullptr);
    FActorSpawnParameters Params;
    AVoxelWorld* First = World->SpawnActor<AVoxelWorld>(Params);
    World->SpawnActor<AVoxelWorld>(Params);
    // Two voxel worlds now exist; the one spawned earlier must be returned.
    EXPECT_EQ(URZ_VoxelBlueprintLibrary::GetVoxelWorld(World), First);
    Loop.Exit();
}

TEST(RZVoxelWorldSettings, Defaults)
{
    const URZ_VoxelWorldSettings* Settings = GetDefault<URZ_VoxelWorldSettings>();
    EXPECT_FLOAT_EQ(Settings->WaterLevel, -20000.0f);
    EXPECT_EQ(Settings->GetSectionPath(), TEXT("/Script/RZVoxel.RZ_VoxelWorldSettings"));
}
