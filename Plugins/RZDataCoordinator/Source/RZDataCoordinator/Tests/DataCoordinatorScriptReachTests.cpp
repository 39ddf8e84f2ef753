// What scripts reach of the data coordinator: storing, reading and removing an entity's record, and
// listening to an entity's events.

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
const FScriptReachEntry DataCoordinatorReach[] = {
    {"URZ_DataCoordinatorSubsystem", "FInstancedStruct Data = Self.GetEntityData(FGameplayTag(), FGameplayTag()); Self.SetEntityData(FGameplayTag(), FGameplayTag(), Data);"},
    {"URZ_DataCoordinatorSubsystem", "Self.RemoveEntity(FGameplayTag(), FGameplayTag());"},
    {"URZ_DataCoordinatorSubsystem", "K2_OnDataCoordinatorEntityEvent D; D.BindUFunction(Self, FName(\"X\")); Self.RegisterEntityEvent(FGameplayTag(), FGameplayTag(), D); Self.UnregisterEntityEvent(FGameplayTag(), FGameplayTag(), D);"},
};
}

TEST(DataCoordinatorScripts, EveryNameTheDataCoordinatorGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("DataCoordinatorReach"), DataCoordinatorReach));
}
