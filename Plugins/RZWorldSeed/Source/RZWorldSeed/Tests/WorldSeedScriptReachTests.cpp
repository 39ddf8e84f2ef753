// What scripts reach of the world seed: the process-wide seed. A script reads the seed a world set.

#include "RZ_WorldSeedSubsystem.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <angelscript.h>

#include <gtest/gtest.h>

namespace
{
const FScriptReachEntry WorldSeedReach[] = {
    {"UObject", "int Seed = RZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed();"},
};
}

TEST(WorldSeedScripts, EveryNameTheWorldSeedGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("WorldSeedReach"), WorldSeedReach));
}

TEST(WorldSeedScripts, AScriptReadsTheProcessWideSeed)
{
    const int32 Before = ARZ_WorldSeedSubsystemActor::CurrentWorldSeed;
    ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = 31337;
    int32 Read = -1;
    {
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Seed"), TEXT("Seed.as"), "int Run() { return RZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed(); }"));
        AngelScript::asIScriptModule* Module = Host.GetEngine()->GetModule("Seed", AngelScript::asGM_ONLY_IF_EXISTS);
        AngelScript::asIScriptFunction* Run = Module ? Module->GetFunctionByDecl("int Run()") : nullptr;
        if (Run)
        {
            AngelScript::asIScriptContext* Context = Host.AcquireContext();
            Context->Prepare(Run);
            if (Host.Execute(Context)) Read = static_cast<int32>(Context->GetReturnDWord());
            Host.ReleaseContext(Context);
        }
    }
    ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = Before;
    EXPECT_EQ(Read, 31337);
}
