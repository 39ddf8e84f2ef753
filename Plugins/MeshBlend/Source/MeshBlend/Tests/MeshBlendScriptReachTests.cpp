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
// The names scripts reach: the activator's lookup and refresh, the blend script library and the
// meshes' blend user data.
const FScriptNameEntry MeshBlendScriptNames[] = {
    {"UMeshBlendActivatorSubsystem", "GetInstance", EScriptName::Function},
    {"UMeshBlendActivatorSubsystem", "RefreshActor", EScriptName::Function},
    {"UMeshBlendBPLibrary", "ClearBlendOptionFromActor", EScriptName::Function},
    {"UMeshBlendBPLibrary", "ClearBlendUserDataFromMesh", EScriptName::Function},
    {"UMeshBlendBPLibrary", "DisableBlendOnActor", EScriptName::Function},
    {"UMeshBlendBPLibrary", "RefreshBlendOnActor", EScriptName::Function},
    {"UMeshBlendBPLibrary", "SetBlendOptionOnActor", EScriptName::Function},
    {"UMeshBlendBPLibrary", "SetBlendUserDataOnMesh", EScriptName::Function},
    {"UAutoBlendUserData", "AutoBlendOption", EScriptName::AssignableProperty},
};
// Each entry pairs a type name with script text that uses Self as an object of that type. All nine
// names in the table above occur here in a real call or assignment, so a wrong parameter list
// shows up as well as a missing name. AutoBlendOption is both read and written because it is
// listed as assignable. A name added to one table needs its line in the other.
const FScriptReachEntry MeshBlendReach[] = {
    {"UMeshBlendActivatorSubsystem", "UMeshBlendActivatorSubsystem@ A = MeshBlendActivatorSubsystem::GetInstance(Self);"},
    {"AActor", "MeshBlendActivatorSubsystem::GetInstance(Self).RefreshActor(Self, true);"},
    {"AActor", "MeshBlendBPLibrary::ClearBlendOptionFromActor(Self);"},
    {"UStaticMesh", "MeshBlendBPLibrary::ClearBlendUserDataFromMesh(Self);"},
    {"AActor", "MeshBlendBPLibrary::DisableBlendOnActor(Self);"},
    {"AActor", "MeshBlendBPLibrary::RefreshBlendOnActor(Self, false);"},
    {"AActor", "MeshBlendBPLibrary::SetBlendOptionOnActor(Self, EAutoBlendOption::Large);"},
    {"UStaticMesh", "MeshBlendBPLibrary::SetBlendUserDataOnMesh(Self, EAutoBlendOption::Small);"},
    {"UAutoBlendUserData", "EAutoBlendOption O = Self.AutoBlendOption; Self.AutoBlendOption = EAutoBlendOption::Large;"},
};

// The two checks add different amounts, so the returned number tells which one failed: 3 means
// both held, 1 that only the world lookup did, 2 that only the null lookup did.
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
    // The helper returns the names it could not find, so a single unreachable one makes the list
    // differ from the empty array.
    EXPECT_EQ(FindNamesScriptsCannotReach(MeshBlendScriptNames), TArray<FString>());
}

TEST(MeshBlendScripts, EveryNameMeshBlendingGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("MeshBlendReach"), MeshBlendReach));
}

TEST_F(FMeshBlendWorldTest, AScriptFindsTheWorldsActivator)
{
    UMeshBlendActivatorSubsystem* Activator = World->GetSubsystem<UMeshBlendActivatorSubsystem>();
    // This has to stop the test. With a null Expected, a script lookup that also returned null
    // would count as a match and the sum would still be 3.
    ASSERT_NE(Activator, nullptr);
    AActor* Actor = World->SpawnActor<AActor>();
    ASSERT_NE(Actor, nullptr);

    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Activator"), TEXT("Activator.as"), ActivatorScript));
    // The declaration has to match the parameter types of Find in the script, and the arguments
    // follow its order. An optional without a value does not equal 3, so a call that gives no
    // result fails too.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Activator"), "int Find(AActor@, UMeshBlendActivatorSubsystem@)", {Actor, Activator}), TOptional<int32>(3));
}
