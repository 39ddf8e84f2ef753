// What scripts reach of the impostor collision: the lock and unlock calls and what a hit impostor
// tells about its instance.

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// The subsystem's lock and unlock calls and the two properties a hit impostor shows scripts.
const FScriptNameEntry ImpostorNames[] = {
    {"URZ_ImpostorCollisionSubsystem", "QueryAndLockImpostorCollision", EScriptName::Function},
    {"URZ_ImpostorCollisionSubsystem", "UnlockImpostorCollisions", EScriptName::Function},
    {"ARZ_ImpostorCollisionActor", "OwnerObject", EScriptName::Property},
    {"ARZ_ImpostorCollisionActor", "InstanceIndex", EScriptName::Property},
};
const FScriptReachEntry ImpostorReach[] = {
    {"URZ_ImpostorCollisionSubsystem", "array<FRZ_ImpostorHandle> H; Self.QueryAndLockImpostorCollision(FVector(), 300.0f, FGameplayTagContainer(), H); Self.UnlockImpostorCollisions(H);"},
    {"ARZ_ImpostorCollisionActor", "UObject@ Owner = Self.OwnerObject; int Index = Self.InstanceIndex;"},
};
}

TEST(ImpostorCollisionScripts, EveryNameTheImpostorsGiveScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(ImpostorNames), TArray<FString>());
}

TEST(ImpostorCollisionScripts, EveryNameTheImpostorsGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("ImpostorReach"), ImpostorReach));
}
