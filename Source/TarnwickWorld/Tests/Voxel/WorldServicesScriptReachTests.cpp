// What scripts reach of the world services: world creation's end, the voxel camera freeze and the
// session mutators. A script freezes the voxel camera and reads the mutators.

#include "Engine/GameInstance.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "Voxel/RZ_VoxelCameraFreezeSubsystem.h"
#include "World/RZ_MutatorSubsystem.h"
#include "World/RZ_MutatorSyncActor.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
const FScriptReachEntry WorldServicesReach[] = {
    {"URZ_WorldCreationSubsystem", "bool B = Self.GetHasFinishedWorldCreation();"},
    {"URZ_VoxelCameraFreezeSubsystem", "Self.FreezeVoxelCamera(!Self.IsVoxelCameraFrozen());"},
    {"URZ_MutatorSubsystem", "FRZ_Mutators M = Self.GetMutators(); int Seed = M.Seed + M.SpawnCharactersModifier; bool B = M.SkipTutorial || M.UsePOICameras;"},
};

const char* const FreezeScript = R"(
int Run(URZ_VoxelCameraFreezeSubsystem@ Freeze, URZ_MutatorSubsystem@ Mutators)
{
    Freeze.FreezeVoxelCamera(true);
    return Freeze.IsVoxelCameraFrozen() ? Mutators.GetMutators().Seed : -2;
}
)";

class FWorldServicesScriptTest : public FWorldGenerationFixture
{
protected:
    void TearDown() override
    {
        URZ_VoxelCameraFreezeSubsystem::QueryPlayerCamera = nullptr;
        FWorldGenerationFixture::TearDown();
    }
};
}

TEST(WorldServicesScripts, EveryNameTheWorldServicesGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("WorldServicesReach"), WorldServicesReach));
}

// The script freezes the voxel camera and reads the session's seed override.
TEST_F(FWorldServicesScriptTest, AScriptFreezesTheVoxelCameraAndReadsTheMutators)
{
    URZ_VoxelCameraFreezeSubsystem* Freeze = World->GetSubsystem<URZ_VoxelCameraFreezeSubsystem>();
    URZ_MutatorSubsystem* Mutators = World->GetGameInstance() ? World->GetGameInstance()->GetSubsystem<URZ_MutatorSubsystem>() : nullptr;
    ASSERT_NE(Freeze, nullptr);
    ASSERT_NE(Mutators, nullptr);
    FRZ_Mutators Session;
    Session.Seed = 4242;
    Mutators->SetMutators(Session);

    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Freeze"), TEXT("Freeze.as"), FreezeScript));
    const TOptional<int32> Ran = RunScriptIntFunction(Host, TEXT("Freeze"), "int Run(URZ_VoxelCameraFreezeSubsystem@, URZ_MutatorSubsystem@)", {Freeze, Mutators});
    const int32 Result = Ran.Get(-1);
    ASSERT_TRUE(Ran.IsSet());

    EXPECT_TRUE(Freeze->IsVoxelCameraFrozen());
    EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.FreezeCamera"))->GetInt(), 1);
    EXPECT_EQ(Result, 4242);
    Mutators->SetMutators(FRZ_Mutators());
}
