// What scripts reach of the data coordinator: storing, reading and removing an entity's record.
// Not here: RegisterEntityEvent and UnregisterEntityEvent, whose listener is a single-cast
// delegate, which scripts have no value for.

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
const FScriptReachEntry DataCoordinatorReach[] = {
    {"URZ_DataCoordinatorSubsystem", "FInstancedStruct Data = Self.GetEntityData(FGameplayTag(), FGameplayTag()); Self.SetEntityData(FGameplayTag(), FGameplayTag(), Data);"},
    {"URZ_DataCoordinatorSubsystem", "Self.RemoveEntity(FGameplayTag(), FGameplayTag());"},
};
}

TEST(DataCoordinatorScripts, EveryNameTheDataCoordinatorGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("DataCoordinatorReach"), DataCoordinatorReach));
}
