// What scripts reach of the data coordinator: storing, reading and removing an entity's record, and
// listening to an entity's events.

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// The subsystem's five calls, every one a function scripts call.
const FScriptNameEntry DataCoordinatorNames[] = {
    {"URZ_DataCoordinatorSubsystem", "SetEntityData", EScriptName::Function},
    {"URZ_DataCoordinatorSubsystem", "GetEntityData", EScriptName::Function},
    {"URZ_DataCoordinatorSubsystem", "RemoveEntity", EScriptName::Function},
    {"URZ_DataCoordinatorSubsystem", "RegisterEntityEvent", EScriptName::Function},
    {"URZ_DataCoordinatorSubsystem", "UnregisterEntityEvent", EScriptName::Function},
};
const FScriptReachEntry DataCoordinatorReach[] = {
    {"URZ_DataCoordinatorSubsystem", "FInstancedStruct Data = Self.GetEntityData(FGameplayTag(), FGameplayTag()); Self.SetEntityData(FGameplayTag(), FGameplayTag(), Data);"},
    {"URZ_DataCoordinatorSubsystem", "Self.RemoveEntity(FGameplayTag(), FGameplayTag());"},
    {"URZ_DataCoordinatorSubsystem", "K2_OnDataCoordinatorEntityEvent D; D.BindUFunction(Self, FName(\"X\")); Self.RegisterEntityEvent(FGameplayTag(), FGameplayTag(), D); Self.UnregisterEntityEvent(FGameplayTag(), FGameplayTag(), D);"},
};
}

TEST(DataCoordinatorScripts, EveryNameTheDataCoordinatorGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(DataCoordinatorNames), TArray<FString>());
}

TEST(DataCoordinatorScripts, EveryNameTheDataCoordinatorGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("DataCoordinatorReach"), DataCoordinatorReach));
}
