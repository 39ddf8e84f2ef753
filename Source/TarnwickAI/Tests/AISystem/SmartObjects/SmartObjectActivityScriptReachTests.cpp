// What scripts reach of the smart-object activities: the component's queries and claims, the
// contexts' state and reachability, and the activity definitions' getters.

#include "AISystem/SmartObjects/RZ_ActivityContext.h"
#include "AISystem/SmartObjects/RZ_SmartObjectActivityDefinition.h"
#include "AISystem/SmartObjects/RZ_SmartObjectComponent.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* Component = "URZ_SmartObjectComponent";
constexpr const char* Context = "URZ_ActivityContext";
constexpr const char* Definition = "URZ_SmartObjectActivityDefinition";
const FScriptReachEntry ActivityReach[] = {
    {Component, "URZ_ActivityContext@ C = Self.GetActivityContext(FSmartObjectSlotHandle(), null);"},
    {Component, "array<URZ_ActivityContext@> A = Self.GetActivityContextsByTag(FGameplayTag()); int N = A.length();"},
    {Component, "array<URZ_ActivityContext@> A = Self.GetAllActivityContexts();"},
    {Component, "array<URZ_SmartObjectActivityDefinition@> D = Self.GetActivityDefinitions();"},
    {Component, "array<URZ_SmartObjectActivityDefinition@> D = Self.GetActivityDefinitionsBySlotHandle(FSmartObjectSlotHandle());"},
    {Component, "array<URZ_SmartObjectActivityDefinition@> D = Self.GetActivityDefinitionsByTag(FGameplayTag());"},
    {Component, "array<URZ_SmartObjectActivityDefinition@> D; bool B = Self.GetActivityDefinitionsByTagAndSlotHandle(D, FSmartObjectSlotHandle(), FGameplayTagContainer());"},
    {Component, "array<FSmartObjectSlotHandle> H; bool B = Self.GetSmartObjectSlotHandles(H); int N = Self.GetTotalSlots();"},
    {Component, "FSmartObjectClaimHandle Claim = Self.MarkSlotAsClaimed(FSmartObjectSlotHandle(), null); bool B = Self.MarkSlotAsFree(Claim);"},
    {Component, "Self.RegisterSmartObjectDefinitionToSubsystem(null); int N = Self.ActivityContexts.length();"},
    {Context, "EActivityContextState S = Self.GetActivityState(); Self.SetActivityState(EActivityContextState::Continue);"},
    {Context, "FSmartObjectSlotHandle H = Self.GetSlotHandle(); URZ_UseActivityDefinitionStateTree@ Owner = Self.GetTaskOwner();"},
    {Context, "FSmartObjectSlotEntranceLocationResult R = Self.CanBeReached(); bool B = R.bIsValid;"},
    {Context, "bool B = Self.CanContinueActivity(FActivityRequestContext()); array<FInstancedStruct> D = Self.GetActivityContextStateStructData();"},
    {Definition, "FGameplayTag T = Self.GetActivityTag(); FStateTreeReference R = Self.GetStateTree();"},
    {"AAIController", "URZ_UseActivityDefinitionStateTree@ T = RZ_UseActivityDefinitionStateTree::UseActivityDefinitionStateTree(Self, FSmartObjectClaimHandle(), RZ_SmartObjectActivityDefinition::StaticClass());"},
    {Definition, "FSmartObjectUserCapsuleParams P = Self.GetSmartObjectUserCapsuleParams(); UClass@ F = Self.GetSmartObjectSlotValidationFilter();"},
};
}

TEST(SmartObjectActivityScripts, EveryNameTheActivitiesGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("ActivityReach"), ActivityReach));
}
