// What scripts reach of the generation control: the boost reasons and the runtime-generation hold.
// A script boosts generation for a reason of its own and ends it.

#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "PCG/RZ_PCGGenerationBoostSubsystem.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace
{
// The boost subsystem's five script calls. The three point helpers of URZ_PCGHelperFunctions
// (ShufflePointMetadataEntries, ShufflePointTransforms, SetPCGPointMetadataEntry) take the
// generation points and the node's execution context, which the generation stand-in does not
// reflect, so they stay native here.
const FScriptNameEntry GenerationNames[] = {
    {"URZ_PCGGenerationBoostSubsystem", "BeginBoost", EScriptName::Function},
    {"URZ_PCGGenerationBoostSubsystem", "EndBoost", EScriptName::Function},
    {"URZ_PCGGenerationBoostSubsystem", "HoldRuntimeGeneration", EScriptName::Function},
    {"URZ_PCGGenerationBoostSubsystem", "IsBoosting", EScriptName::Function},
    {"URZ_PCGGenerationBoostSubsystem", "IsRuntimeGenerationHeld", EScriptName::Function},
};
const FScriptReachEntry GenerationControlReach[] = {
    {"URZ_PCGGenerationBoostSubsystem", "Self.BeginBoost(FName(\"Script\")); Self.EndBoost(FName(\"Script\")); bool B = Self.IsBoosting();"},
    {"URZ_PCGGenerationBoostSubsystem", "Self.HoldRuntimeGeneration(true); bool H = Self.IsRuntimeGenerationHeld();"},
};
}

TEST(GenerationControlScripts, EveryNameTheGenerationControlGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(GenerationNames), TArray<FString>());
}

TEST(GenerationControlScripts, EveryNameTheGenerationControlGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("GenerationControlReach"), GenerationControlReach));
}

// The boost is on while the script's reason is active and off once it ends it; the frame budget is
// what it was before.
TEST(GenerationControlScripts, AScriptBoostsGenerationAndEndsTheBoost)
{
    const float FrameTimeBefore = IConsoleManager::Get().FindConsoleVariable(TEXT("pcg.FrameTime"))->GetFloat();
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("ScriptBoostMap")));
    ASSERT_NE(World, nullptr);
    World->InitWorld();
    URZ_PCGGenerationBoostSubsystem* Boost = World->GetSubsystem<URZ_PCGGenerationBoostSubsystem>();
    ASSERT_NE(Boost, nullptr);
    {
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Boost"), TEXT("Boost.as"), R"(
            int Run(URZ_PCGGenerationBoostSubsystem@ Boost)
            {
                if (Boost.IsBoosting()) return 0;
                Boost.BeginBoost(FName("ScriptLoad"));
                if (!Boost.IsBoosting()) return 1;
                Boost.EndBoost(FName("ScriptLoad"));
                return Boost.IsBoosting() ? 2 : 3;
            }
        )"));
        const TOptional<int32> Result = RunScriptIntFunction(Host, TEXT("Boost"), "int Run(URZ_PCGGenerationBoostSubsystem@)", {Boost});
        EXPECT_EQ(Result, TOptional<int32>(3));
    }
    EXPECT_FALSE(Boost->IsBoosting());
    EXPECT_FLOAT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("pcg.FrameTime"))->GetFloat(), FrameTimeBefore);
    World->DestroyWorld(false);
    CollectGarbage();
}
