// What scripts reach of the impostor collision: the lock and unlock calls and what a hit impostor
// tells about its instance.

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
const FScriptReachEntry ImpostorReach[] = {
    {"URZ_ImpostorCollisionSubsystem", "array<FRZ_ImpostorHandle> H; Self.QueryAndLockImpostorCollision(FVector(), 300.0f, FGameplayTagContainer(), H); Self.UnlockImpostorCollisions(H);"},
    {"ARZ_ImpostorCollisionActor", "UObject@ Owner = Self.OwnerObject; int Index = Self.InstanceIndex;"},
};
}

TEST(ImpostorCollisionScripts, EveryNameTheImpostorsGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("ImpostorReach"), ImpostorReach));
}
