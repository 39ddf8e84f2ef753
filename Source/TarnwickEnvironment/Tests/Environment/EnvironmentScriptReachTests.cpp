// What scripts reach of the environment: the environment actor's announcement and events, the
// lighting-mode library and the prototype environment. A script switches the prototype setups.

#include "Environment/RZ_EnvironmentActor.h"
#include "Environment/RZ_PrototypeEnvironmentActor.h"
#include "Environment/RZ_SingleResourceSpawner.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// The environment actor's announcement and events, the prototype environment, the lighting-mode
// library, the foliage replacement and its hash, and the interactable foliage's custom data. The
// environment actor's update is called by name only, not from scripts.
const FScriptNameEntry EnvironmentNames[] = {
    {"ATarnwickEnvironmentActor", "OnAnyPropertyChangedDelegate", EScriptName::Event},
    {"ATarnwickEnvironmentActor", "OnEnvironmentSettingsUpdated", EScriptName::Override},
    {"ATarnwickEnvironmentActor", "OnEnvironmentSwitched", EScriptName::Override},
    {"ATarnwickEnvironmentActor", "TriggerEnvironmentSettingsUpdated", EScriptName::Function},
    {"ATarnwickEnvironmentActor", "TriggerEnvironmentSwitched", EScriptName::Function},
    {"ARZ_PrototypeEnvironmentActor", "ActiveEnvironment", EScriptName::Property},
    {"ARZ_PrototypeEnvironmentActor", "SetThisAsOnlyActiveEnvironment", EScriptName::Function},
    {"URZ_EnvironmentFunctionLibrary", "SetUseStaticLighting", EScriptName::Function},
    {"URZ_EnvironmentFunctionLibrary", "SetUseDynamicLighting", EScriptName::Function},
    {"URZ_EnvironmentFunctionLibrary", "IsUsingStaticLighting", EScriptName::Function},
    {"URZ_EnvironmentFunctionLibrary", "GetFogInscatteringColor", EScriptName::Function},
    {"URZ_FoliageReplacementWorldSubsystem", "RegisterRemovedInstance", EScriptName::Function},
    {"URZ_FoliageReplacementWorldSubsystem", "RegisterRestoredInstance", EScriptName::Function},
    {"URZ_FoliageReplacementWorldSubsystem", "ScheduleRestore", EScriptName::Function},
    {"URZ_FoliageReplacementWorldSubsystem", "RemoveFoliageInBounds", EScriptName::Function},
    {"URZ_FoliageReplacementLibrary", "GetStableTransformHash", EScriptName::Function},
    {"URZ_InteractableFoliageStaticMeshComponent", "GetCustomDataValue", EScriptName::Function},
    {"URZ_InteractableFoliageStaticMeshComponent", "GetNumCustomDataFloats", EScriptName::Function},
};
// Each entry pairs a class name with script statements in which Self is an object of that class. A
// library function is reached through whatever it is called with, so the lighting setters stand
// under AActor and the fog colour under the fog component. Argument and result types are spelled
// out, so a changed signature stops the entry from compiling even while the name still exists. A
// function added to the name table above needs an entry here as well, since nothing links the two.
const FScriptReachEntry EnvironmentReach[] = {
    {"ATarnwickEnvironmentActor", "Self.OnAnyPropertyChangedDelegate.AddUFunction(null, FName(\"X\"));"},
    {"ATarnwickEnvironmentActor", "Self.TriggerEnvironmentSettingsUpdated(); Self.TriggerEnvironmentSwitched();"},
    {"ARZ_PrototypeEnvironmentActor", "Self.SetThisAsOnlyActiveEnvironment(); bool B = Self.ActiveEnvironment;"},
    {"AActor", "RZ_EnvironmentFunctionLibrary::SetUseStaticLighting(Self); RZ_EnvironmentFunctionLibrary::SetUseDynamicLighting(Self); bool B = RZ_EnvironmentFunctionLibrary::IsUsingStaticLighting();"},
    {"UExponentialHeightFogComponent", "FLinearColor C = RZ_EnvironmentFunctionLibrary::GetFogInscatteringColor(Self);"},
    {"URZ_FoliageReplacementWorldSubsystem", "URZ_InteractableFoliageStaticMeshComponent@ C = null; Self.RegisterRemovedInstance(C, 0, 1.0f);"},
    {"URZ_FoliageReplacementWorldSubsystem", "FVector V; Self.RegisterRestoredInstance(V); Self.ScheduleRestore(V, 2.0f);"},
    {"URZ_FoliageReplacementWorldSubsystem", "FBox Box; bool B = Self.RemoveFoliageInBounds(Box);"},
    {"ARZ_SingleResourceSpawner", "UStaticMesh@ M = Self.ResourceMesh; URZ_InteractableFoliageStaticMeshComponent@ C = Self.InteractableMeshComponent;"},
    {"ARZ_SingleResourceSpawner", "USceneComponent@ R = Self.SceneRoot; Self.InteractableMeshComponent.SetStaticMesh(Self.ResourceMesh);"},
};

// World comes from the base fixture; this class adds the one spawn helper that the switching case
// needs.
class FEnvironmentScriptTest : public FWorldGenerationFixture
{
protected:
    // Spawns a prototype setup whose active flag is already chosen when its spawn completes.
    ARZ_PrototypeEnvironmentActor* SpawnEnvironment(bool bActive)
    {
        ARZ_PrototypeEnvironmentActor* Environment =
            World->SpawnActorDeferred<ARZ_PrototypeEnvironmentActor>(ARZ_PrototypeEnvironmentActor::StaticClass(), FTransform());
        // The flag has to be set between the deferred spawn and FinishSpawning. Construction runs
        // in FinishSpawning, so a flag set afterwards would come too late for anything that reads
        // it there.
        Environment->ActiveEnvironment = bActive;
        Environment->FinishSpawning(FTransform());
        return Environment;
    }
};
}

TEST(EnvironmentScripts, EveryNameTheEnvironmentGivesScriptsIsReachable)
{
    // The call returns the names that failed, so the expected result is an empty list. Entries
    // added to the table are covered without a change here.
    EXPECT_EQ(FindNamesScriptsCannotReach(EnvironmentNames), TArray<FString>());
}

TEST(EnvironmentScripts, EveryNameTheEnvironmentGivesScriptsCompiles)
{
    FScriptHost Host;
    // Looking a name up says nothing of its parameters; compiling real calls does.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("EnvironmentReach"), EnvironmentReach));
}

// The script switches the foggy setup on when the sunny one is active; only the foggy one is then.
TEST_F(FEnvironmentScriptTest, AScriptSwitchesThePrototypeSetups)
{
    // One setup starts active and the other inactive, which is the state the script checks before
    // it switches.
    ARZ_PrototypeEnvironmentActor* Sunny = SpawnEnvironment(true);
    ARZ_PrototypeEnvironmentActor* Foggy = SpawnEnvironment(false);
    // The script reads both handles without a null check, so a failed spawn has to end the test
    // here.
    ASSERT_NE(Sunny, nullptr);
    ASSERT_NE(Foggy, nullptr);
    FScriptHost Host;
    // The result tells which step failed: 0 means the starting flags did not reach the script as
    // spawned, 2 means the switch left a wrong flag, and 1 means Foggy alone is active.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Switch"), TEXT("Switch.as"), R"(
        int Run(ARZ_PrototypeEnvironmentActor@ Sunny, ARZ_PrototypeEnvironmentActor@ Foggy)
        {
            if (!Sunny.ActiveEnvironment || Foggy.ActiveEnvironment) return 0;
            Foggy.SetThisAsOnlyActiveEnvironment();
            return Foggy.ActiveEnvironment && !Sunny.ActiveEnvironment ? 1 : 2;
        }
    )"));
    // The declaration must match the script function's parameter types, and the objects are passed
    // in its parameter order. With the two swapped, the script would find Foggy's flag in Sunny's
    // place and return 0.
    const TOptional<int32> Result = RunScriptIntFunction(Host, TEXT("Switch"), "int Run(ARZ_PrototypeEnvironmentActor@, ARZ_PrototypeEnvironmentActor@)", {Sunny, Foggy});
    // The script never returns -1, so a run that yields no value stays distinct from its own
    // failures 0 and 2.
    const int32 Seen = Result.Get(-1);

    EXPECT_EQ(Seen, 1);
    // The same flags are read again from C++, together with the sky light's visibility, which the
    // script does not look at. A switch that changed flags without updating components would fail
    // here.
    EXPECT_TRUE(Foggy->ActiveEnvironment);
    EXPECT_TRUE(Foggy->SkyLightComponent->IsVisible());
    EXPECT_FALSE(Sunny->ActiveEnvironment);
    // The script called nothing on Sunny, so its hidden sky light shows that activating one setup
    // also updates the other actor.
    EXPECT_FALSE(Sunny->SkyLightComponent->IsVisible());
}
