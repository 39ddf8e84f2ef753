// What scripts reach of the world seed: the process-wide seed. A script reads the seed a world set.

#include "RZ_WorldSeedSubsystem.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// The library's one function scripts call.
const FScriptNameEntry WorldSeedNames[] = {
    {"URZ_WorldSeedBlueprintFunctionLibrary", "GetWorldSeed", EScriptName::Function},
};
// Each entry pairs a type name with a line of script that uses the function, and the compile test
// below builds these lines.
const FScriptReachEntry WorldSeedReach[] = {
    {"UObject", "int Seed = RZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed();"},
};
}

TEST(WorldSeedScripts, EveryNameTheWorldSeedGivesScriptsIsReachable)
{
    // An empty result means that no listed name was out of reach.
    EXPECT_EQ(FindNamesScriptsCannotReach(WorldSeedNames), TArray<FString>());
}

TEST(WorldSeedScripts, EveryNameTheWorldSeedGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("WorldSeedReach"), WorldSeedReach));
}

TEST(WorldSeedScripts, AScriptReadsTheProcessWideSeed)
{
    // The seed is static and outlives the test, so the old value is kept and put back before the
    // check.
    const int32 Before = ARZ_WorldSeedSubsystemActor::CurrentWorldSeed;
    ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = 31337;
    // Minus one also stands for a run that gave no value, so a failed call can't pass for the seed
    // 31337.
    int32 Read = -1;
    {
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Seed"), TEXT("Seed.as"), "int Run() { return RZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed(); }"));
        Read = RunScriptIntFunction(Host, TEXT("Seed"), "int Run()").Get(-1);
    }
    ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = Before;
    EXPECT_EQ(Read, 31337);
}
