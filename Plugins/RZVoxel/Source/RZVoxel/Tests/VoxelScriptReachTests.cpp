// What scripts reach of the voxel helpers: the voxel world of a world. A script finds it from any
// object of that world.

#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "VoxelWorld.h"

#include <gtest/gtest.h>

namespace
{
// The library's voxel-world lookup.
const FScriptNameEntry VoxelNames[] = {
    {"URZ_VoxelBlueprintLibrary", "GetVoxelWorld", EScriptName::Function},
};
const FScriptReachEntry VoxelReach[] = {
    {"AActor", "AVoxelWorld@ W = RZ_VoxelBlueprintLibrary::GetVoxelWorld(Self);"},
};
}

TEST(VoxelScripts, EveryNameTheVoxelHelpersGiveScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(VoxelNames), TArray<FString>());
}

TEST(VoxelScripts, EveryNameTheVoxelHelpersGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("VoxelReach"), VoxelReach));
}

// The script, given another actor of the world, finds the world's voxel world.
TEST(VoxelScripts, AScriptFindsTheVoxelWorld)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({}));
    UWorld* World = Loop.GetWorld();
    AVoxelWorld* Terrain = World->SpawnActor<AVoxelWorld>(FActorSpawnParameters());
    AActor* Stone = World->SpawnActor<AActor>(FActorSpawnParameters());
    ASSERT_NE(Terrain, nullptr);
    ASSERT_NE(Stone, nullptr);
    {
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Find"), TEXT("Find.as"), R"(
            int Run(AActor@ Stone, AVoxelWorld@ Terrain)
            {
                return RZ_VoxelBlueprintLibrary::GetVoxelWorld(Stone) is Terrain ? 1 : 0;
            }
        )"));
        const TOptional<int32> Result = RunScriptIntFunction(Host, TEXT("Find"), "int Run(AActor@, AVoxelWorld@)", {Stone, Terrain});
        EXPECT_EQ(Result, TOptional<int32>(1));
    }
    Loop.Exit();
}
