// What scripts reach of the world services: world creation's end, the voxel camera freeze and the
// session mutators. A script freezes the voxel camera and reads the mutators.

#include "Engine/GameInstance.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "Voxel/RZ_VoxelCameraFreezeSubsystem.h"
#include "World/RZ_MutatorSubsystem.h"
#include "World/RZ_MutatorSyncActor.h"
#include "WorldGenerationTestFixture.h"

#include <angelscript.h>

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
    AngelScript::asIScriptModule* Module = Host.GetEngine()->GetModule("Freeze", AngelScript::asGM_ONLY_IF_EXISTS);
    AngelScript::asIScriptFunction* Run = Module ? Module->GetFunctionByDecl("int Run(URZ_VoxelCameraFreezeSubsystem@, URZ_MutatorSubsystem@)") : nullptr;
    ASSERT_NE(Run, nullptr);
    AngelScript::asIScriptContext* Context = Host.AcquireContext();
    Context->Prepare(Run);
    Context->SetArgObject(0, FScriptHost::HandleOfObject(Freeze));
    Context->SetArgObject(1, FScriptHost::HandleOfObject(Mutators));
    const bool bRan = Host.Execute(Context);
    const int32 Result = bRan ? static_cast<int32>(Context->GetReturnDWord()) : -1;
    Host.ReleaseContext(Context);
    ASSERT_TRUE(bRan);

    EXPECT_TRUE(Freeze->IsVoxelCameraFrozen());
    EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.FreezeCamera"))->GetInt(), 1);
    EXPECT_EQ(Result, 4242);
    Mutators->SetMutators(FRZ_Mutators());
}
