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
// The AI and navigation libraries, the behaviour-tree path query, the controller's tree logic and
// the AI settings, the two brains, the state-tree script task base and its event data, the
// activity definitions, contexts, smart objects and their interaction task, the ability request,
// the combat ability lease, the focus scope and the gameplay async events. The state-tree
// component's PauseLogic is reflected without being a script call.
const FScriptNameEntry AINames[] = {
    {"UTarnwickAIFunctionLibrary", "CreateAITask", EScriptName::Function},
    {"UTarnwickAIFunctionLibrary", "FindActorsWithinRangeByTag", EScriptName::Function},
    {"UTarnwickAIFunctionLibrary", "GetAIPathEndPoint", EScriptName::Function},
    {"UTarnwickAIFunctionLibrary", "GetClosestValueFromMap", EScriptName::Function},
    {"UTarnwickAIFunctionLibrary", "GetRandomPointInRange", EScriptName::Function},
    {"UTarnwickAIFunctionLibrary", "IsConsideredOpenArea", EScriptName::Function},
    {"URZ_NavigationFunctionLibrary", "GetRandomReachablePointInRadius", EScriptName::Function},
    {"URZ_NavigationFunctionLibrary", "ProjectPointToNavigation", EScriptName::Function},
    {"URZ_NavigationFunctionLibrary", "TestPathToLocationSynchronously", EScriptName::Function},
    {"UBtNavigationPathQuery", "Start", EScriptName::Function},
    {"UBtNavigationPathQuery", "Cancel", EScriptName::Function},
    {"UBtNavigationPathQuery", "GetResult", EScriptName::Function},
    {"UBtNavigationPathQuery", "MatchesEvent", EScriptName::Function},
    {"ATarnwickAIController", "StartTreeLogic", EScriptName::Function},
    {"ATarnwickAIController", "StopTreeLogic", EScriptName::Function},
    {"UTarnwickAISystem", "Get", EScriptName::Function},
    {"URZ_StateTreeComponent", "CanRunBrain", EScriptName::Function},
    {"URZ_StateTreeComponent", "RunStateTree", EScriptName::Function},
    {"URZ_StateTreeComponent", "StopStateTree", EScriptName::Function},
    {"URZ_StateTreeComponent", "SetBrainSelected", EScriptName::Function},
    {"URZ_BtCharacterComponent", "SelectBrain", EScriptName::Function},
    {"URZ_BtCharacterComponent", "GetSelectedBrain", EScriptName::Function},
    {"URZ_BtCharacterComponent", "SetRestoring", EScriptName::Function},
    {"URZ_BtCharacterComponent", "ValidateContextFactory", EScriptName::Override},
    {"URZ_StateTreeTaskBlueprintBase", "SendEvent_Safe", EScriptName::Function},
    {"URZ_StateTreeTaskBlueprintBase", "SendEventWithTag_Safe", EScriptName::Function},
    {"URZ_StateTreeTaskBlueprintBase", "IsStateTreeSetupValid", EScriptName::Override},
    {"URZ_InstancedStructEventDataLibrary", "CreateEventDataFromInstancedStruct", EScriptName::Function},
    {"URZ_InstancedStructEventDataLibrary", "GetInstancedStructFromEventData", EScriptName::Function},
    {"URZ_SmartObjectActivityDefinition", "GetActivityTag", EScriptName::Function},
    {"URZ_SmartObjectActivityDefinition", "GetStateTree", EScriptName::Function},
    {"URZ_SmartObjectActivityDefinition", "GetSmartObjectUserCapsuleParams", EScriptName::Function},
    {"URZ_SmartObjectActivityDefinition", "GetSmartObjectSlotValidationFilter", EScriptName::Function},
    {"URZ_SmartObjectActivityDefinition", "OnCreateActivityContext", EScriptName::Override},
    {"URZ_SmartObjectActivityDefinition", "VerifySetup", EScriptName::Override},
    {"URZ_ActivityContext", "GetActivityState", EScriptName::Function},
    {"URZ_ActivityContext", "SetActivityState", EScriptName::Function},
    {"URZ_ActivityContext", "GetSlotHandle", EScriptName::Function},
    {"URZ_ActivityContext", "GetTaskOwner", EScriptName::Function},
    {"URZ_ActivityContext", "CanBeReached", EScriptName::Function},
    {"URZ_ActivityContext", "CanPerformActivity", EScriptName::Function},
    {"URZ_ActivityContext", "GetEffort", EScriptName::Function},
    {"URZ_ActivityContext", "CanContinueActivity", EScriptName::Function},
    {"URZ_ActivityContext", "GetActivityContextStateStructData", EScriptName::Function},
    {"URZ_ActivityContext", "OnInitialize", EScriptName::Override},
    {"URZ_ActivityContext", "OnActivityClaimed", EScriptName::Override},
    {"URZ_ActivityContext", "OnActivityUnclaimed", EScriptName::Override},
    {"FActivityRequestContext", "Station", EScriptName::Property},
    {"FActivityRequestContext", "Performer", EScriptName::Property},
    {"FActivityRequestContext", "OptionalPayload", EScriptName::Property},
    {"URZ_SmartObjectComponent", "GetActivityContext", EScriptName::Function},
    {"URZ_SmartObjectComponent", "GetActivityContextsByTag", EScriptName::Function},
    {"URZ_SmartObjectComponent", "GetAllActivityContexts", EScriptName::Function},
    {"URZ_SmartObjectComponent", "GetActivityDefinitions", EScriptName::Function},
    {"URZ_SmartObjectComponent", "GetActivityDefinitionsBySlotHandle", EScriptName::Function},
    {"URZ_SmartObjectComponent", "GetActivityDefinitionsByTag", EScriptName::Function},
    {"URZ_SmartObjectComponent", "GetActivityDefinitionsByTagAndSlotHandle", EScriptName::Function},
    {"URZ_SmartObjectComponent", "GetSmartObjectSlotHandles", EScriptName::Function},
    {"URZ_SmartObjectComponent", "GetTotalSlots", EScriptName::Function},
    {"URZ_SmartObjectComponent", "MarkSlotAsClaimed", EScriptName::Function},
    {"URZ_SmartObjectComponent", "MarkSlotAsFree", EScriptName::Function},
    {"URZ_SmartObjectComponent", "RegisterSmartObjectDefinitionToSubsystem", EScriptName::Function},
    {"URZ_SmartObjectComponent", "GetIsOwnerActive", EScriptName::Override},
    {"URZ_SmartObjectComponent", "ActivityContextClaimed", EScriptName::Override},
    {"URZ_SmartObjectComponent", "ActivityContextUnclaimed", EScriptName::Override},
    {"URZ_UseActivityDefinitionStateTree", "OnFinished", EScriptName::Event},
    {"URZ_UseActivityDefinitionStateTree", "OnSucceeded", EScriptName::Event},
    {"URZ_UseActivityDefinitionStateTree", "OnFailed", EScriptName::Event},
    {"URZ_UseActivityDefinitionStateTree", "UseActivityDefinitionStateTree", EScriptName::Function},
    {"UBtAbilityRequest", "Start", EScriptName::Function},
    {"UBtAbilityRequest", "Cancel", EScriptName::Function},
    {"UBtAbilityRequest", "GetResult", EScriptName::Function},
    {"UBtAbilityRequest", "GetAbility", EScriptName::Function},
    {"UBtCombatAbilityLease", "Start", EScriptName::Function},
    {"UBtCombatAbilityLease", "Activate", EScriptName::Function},
    {"UBtCombatAbilityLease", "SendEvent", EScriptName::Function},
    {"UBtCombatAbilityLease", "Owns", EScriptName::Function},
    {"UBtCombatAbilityLease", "Cancel", EScriptName::Function},
    {"UBtFocusScope", "Start", EScriptName::Function},
    {"UBtFocusScope", "SetTarget", EScriptName::Function},
    {"UBtFocusScope", "Release", EScriptName::Function},
    {"UBtGameplayAsyncEvents", "Send", EScriptName::Function},
    {"UBtGameplayAsyncEvents", "Matches", EScriptName::Function},
};
// The type of Self in the entries that use it. It is plain text to the C++ compiler, so a renamed
// class shows up when the tests run and not when they are built; the name must match the one
// scripts see.
constexpr const char* Component = "URZ_SmartObjectComponent";
// Contexts are also what the component's getters hand to scripts, as handles written with @. The
// entries with this Self cover state, slot, owner, reachability and continuing; the context's
// overridable events are listed in the name table but not called here.
constexpr const char* Context = "URZ_ActivityContext";
// As with contexts, the component returns arrays of handles to this type. Its own entries call the
// getters and store each result in a variable of the expected script type.
constexpr const char* Definition = "URZ_SmartObjectActivityDefinition";
// Each entry pairs the type of Self with statements that use it. The declared variables are part
// of the check: an entry compiles only if the returned value fits the type it is stored in. Null,
// empty handles and default structs are enough as arguments to match the parameter types. Names
// such as B, D and N are declared again from entry to entry, so every entry needs a scope of its
// own. A changed signature has to be followed here, for example GetSmartObjectSlotHandles, which
// fills the array passed to it and returns a bool, while GetActivityDefinitions returns its array.
const FScriptReachEntry ActivityReach[] = {
    {"URZ_StateTreeComponent", "bool B = Self.CanRunBrain(); Self.SetBrainSelected(false); Self.RunStateTree(); Self.StopStateTree();"},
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

// Works on names alone. An entry holds a class, a member name and its kind, so this test notices a
// member that is missing for scripts but cannot notice changed parameters or a changed return
// type. GetTotalSlots, for instance, is listed simply as a function; that it gives an int is
// checked by the compile test below.
TEST(SmartObjectActivityScripts, EveryNameTheAIGivesScriptsIsReachable)
{
    // The search returns the names it could not reach, and the expected value is an empty list.
    // Comparing lists instead of a bool keeps the offending names in the result. Since the table
    // is written by hand, a new member given to scripts is covered once it has been added there.
    EXPECT_EQ(FindNamesScriptsCannotReach(AINames), TArray<FString>());
}

// Goes further than the name test, for fewer classes: the calls have to compile with their
// arguments and result types. It covers the state-tree component, the smart-object component,
// contexts, definitions and the interaction task. That task is started through a static function,
// written with a namespace that drops the leading U, and takes the controller as its first
// argument, which is why that entry has AAIController as Self.
TEST(SmartObjectActivityScripts, EveryNameTheActivitiesGiveScriptsCompiles)
{
    // The host is local to this test, so whatever the entries add to it ends with the test and
    // does not reach other script tests. It has to outlive the call that compiles them.
    FScriptHost Host;
    // One bool answers for the whole table, so a single entry that does not compile fails the
    // test. ActivityReach is passed as a text label together with the table of the same name.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("ActivityReach"), ActivityReach));
}
