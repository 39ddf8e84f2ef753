// What scripts reach of mesh blending: the world's activator. A script in a world finds the same
// activator the world holds, and none without a world.

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameWorldTestFixture.h"
#include "MeshBlendActivatorSubsystem.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace
{
// The activator's lookup. Its actor refresh (RefreshActor), the blend script library
// (UMeshBlendBPLibrary) and the meshes' blend user data (UAutoBlendUserData) need the activator's
// processing and the blend pass, which this module does not have yet, so they are left out.
const FScriptNameEntry MeshBlendNames[] = {
    {"UMeshBlendActivatorSubsystem", "GetInstance", EScriptName::Function},
};
const FScriptReachEntry MeshBlendReach[] = {
    {"UMeshBlendActivatorSubsystem", "UMeshBlendActivatorSubsystem@ A = MeshBlendActivatorSubsystem::GetInstance(Self);"},
};

const char* const ActivatorScript = R"(
// 1 when the actor's world gives its activator, 2 when no object gives none; the sum.
int Find(AActor@ InWorld, UMeshBlendActivatorSubsystem@ Expected)
{
    int Found = MeshBlendActivatorSubsystem::GetInstance(InWorld) is Expected ? 1 : 0;
    int Missing = MeshBlendActivatorSubsystem::GetInstance(null) is null ? 2 : 0;
    return Found + Missing;
}
)";

using FMeshBlendWorldTest = FPlayingGameWorldTest;
}

TEST(MeshBlendScripts, EveryNameMeshBlendingGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(MeshBlendNames), TArray<FString>());
}

TEST(MeshBlendScripts, EveryNameMeshBlendingGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("MeshBlendReach"), MeshBlendReach));
}

TEST_F(FMeshBlendWorldTest, AScriptFindsTheWorldsActivator)
{
    UMeshBlendActivatorSubsystem* Activator = World->GetSubsystem<UMeshBlendActivatorSubsystem>();
    ASSERT_NE(Activator, nullptr);
    AActor* Actor = World->SpawnActor<AActor>();
    ASSERT_NE(Actor, nullptr);

    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Activator"), TEXT("Activator.as"), ActivatorScript));
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Activator"), "int Find(AActor@, UMeshBlendActivatorSubsystem@)", {Actor, Activator}), TOptional<int32>(3));
}
