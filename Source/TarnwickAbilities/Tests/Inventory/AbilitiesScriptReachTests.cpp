// What scripts reach of the ability system component, the effect definitions and the inventory:
// every name these give scripts compiles from one generated script, and a script fills an inventory
// in a world.

#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GAS/TarnwickGameplayEffect.h"
#include "Inventory/RZ_InventoryComponent.h"
#include "InventoryTestTypes.h"
#include "TarnwickAbilityTestTypes.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

#include <angelscript.h>

#include <gtest/gtest.h>

// Hands what the tests use to scripts: an inventory and an item type, an ability system component
// with a grant and an input action.
class UAbilitiesReachTestLibrary : public UObject
{
    // The class exists for its static functions and fields, and no instance of it is made in these
    // tests. The reflection it declares is what lets scripts call the functions under the name
    // AbilitiesReachTestLibrary, without the leading U.
    DECLARE_CLASS(UAbilitiesReachTestLibrary, UObject)

public:
    // The getters exist because CallFunction hands a script function no arguments: the C++ side
    // leaves an object in a static and the script asks for it. The static is read at the moment of
    // the call, so it must be set before the script function runs, and one that was not set gives
    // the script null.
    static URZ_InventoryComponent* GetInventory() { return Inventory; }
    // The item types reach the scripts as values, so a script holds a UClass@ and does not have to
    // name a C++ test class.
    static TSubclassOf<URZ_InventoryItemDefinition> GetStoneClass() { return UInvTestStone::StaticClass(); }
    static TSubclassOf<URZ_InventoryItemDefinition> GetCrateClass() { return UInvTestCrate::StaticClass(); }
    // What a scenario's script found, in the order it reported it.
    static void Report(int32 Value) { Reported.Add(Value); }
    // Tests compare the whole list, so the order and the number of reports count as much as the
    // values. It is shared by all the tests in the process, and those that use it empty it before
    // and after; a leftover value would shift the next test's list.
    static inline TArray<int32> Reported;
    static UTarnwickAbilitySystemComponent* GetAbilities() { return AbilitySystem; }
    static FGameplayAbilitySpecHandle GetGrant() { return Grant; }
    static URZ_AbilityInputAction* GetAction() { return Action; }
    // The script object that listens in a scenario.
    static UObject* GetWatcher() { return Watcher; }
    // A plain static pointer does not keep its object alive and lasts longer than the test that
    // set it. Each test that fills one of these therefore sees to it that it is null again, in its
    // own last lines or in the fixture's TearDown.
    static inline URZ_InventoryComponent* Inventory = nullptr;
    static inline UTarnwickAbilitySystemComponent* AbilitySystem = nullptr;
    // A default handle is the state for no grant, and FAbilityInputScriptTest::TearDown puts it
    // back.
    static inline FGameplayAbilitySpecHandle Grant;
    static inline URZ_AbilityInputAction* Action = nullptr;
    static inline UObject* Watcher = nullptr;
};
// Scripts know the functions chained here and no others, so a new getter needs its own line as
// well as its declaration. The quoted names are what the scripts write, and a changed name shows
// up when a script is loaded at run time, not when the C++ is built.
IMPLEMENT_CLASS(UAbilitiesReachTestLibrary)
    .Function("GetInventory", &UAbilitiesReachTestLibrary::GetInventory, FUNC_BlueprintCallable)
    .Function("GetStoneClass", &UAbilitiesReachTestLibrary::GetStoneClass, FUNC_BlueprintCallable)
    .Function("GetCrateClass", &UAbilitiesReachTestLibrary::GetCrateClass, FUNC_BlueprintCallable)
    .Function("Report", &UAbilitiesReachTestLibrary::Report, FUNC_BlueprintCallable, {"Value"})
    .Function("GetAbilities", &UAbilitiesReachTestLibrary::GetAbilities, FUNC_BlueprintCallable)
    .Function("GetGrant", &UAbilitiesReachTestLibrary::GetGrant, FUNC_BlueprintCallable)
    .Function("GetAction", &UAbilitiesReachTestLibrary::GetAction, FUNC_BlueprintCallable)
    .Function("GetWatcher", &UAbilitiesReachTestLibrary::GetWatcher, FUNC_BlueprintCallable);

namespace
{
// These are the class names for the first column of the table below, the type that Self has in the
// statement beside it. They are plain strings, so the C++ compiler cannot catch a wrong one; it
// comes out when the generated script is compiled.
constexpr const char* Abilities = "UTarnwickAbilitySystemComponent";
constexpr const char* Effect = "UTarnwickGameplayEffect";
constexpr const char* Ability = "UTarnwickGameplayAbility";
constexpr const char* Inventory = "URZ_InventoryComponent";
// Each row pairs a class with statements written against Self. The nulls and default values are
// there to satisfy the parameter types: a row shows that the name, the arguments and the result
// fit together, and says nothing of what the call does with a null. Rows reuse local names such as
// H, T and P, so a row has to declare everything it uses.
const FScriptReachEntry AbilitiesReach[] = {
    {Abilities, "FGameplayAbilitySpecHandle H; Self.AddToInput(H, null);"},
    {Abilities, "FGameplayAbilitySpecHandle H; Self.RemoveFromInput(H, null);"},
    {Abilities, "array<UTarnwickInputConfig@> C; Self.RegisterInputConfigs(null, C);"},
    {Abilities, "array<UTarnwickInputConfig@> C; Self.UnregisterInputConfigs(null, C);"},
    {Abilities, "FGameplayTag T; const URZ_AbilityInputAction@ A = Self.FindInputActionFromTag(T);"},
    {Abilities, "Self.OnEffectEnded.AddUFunction(null, FName(\"X\"));"},
    {Abilities, "Self.OnAttributeModifiersChanged.Remove(null, FName(\"X\"));"},
    {Abilities, "bool B = Self.OnInputConfigsChanged.IsBound();"},
    {Abilities, "Self.OnInputAdded.AddUFunction(null, FName(\"X\"));"},
    {Abilities, "bool B = Self.OnInputRemoved.Contains(null, FName(\"X\"));"},
    {Abilities, "Self.OnTickDone.AddUFunction(null, FName(\"X\"));"},
    {Abilities, "FGameplayAttribute A; array<FRZ_AttributeContribution>@ C = Self.GetAttributeGameplayEffectContributions(A);"},
    {Abilities, "FGameplayAttribute A; array<FRZ_AttributeContribution>@ C = Self.GetAttributeGameplayEffectContributions_PositiveBuffAttribute(A);"},
    {Abilities, "FGameplayAttribute A; array<FRZ_AttributeContribution>@ C = Self.GetQualifiedAdditiveAttributeContributions(A);"},
    {Abilities, "FRZ_AttributeContribution C; float F = C.Contribution + C.GameplayEffectSpec.Level; bool B = C.DoesQualify;"},
    {Ability, "FText T = Self.GetDisplayName(); const URZ_AbilityInputAction@ A = Self.FindInputAction();"},
    {Ability, "bool B = Self.IsInputBound(null);"},
    {Effect, "Self.AddGEComponent(null);"},
    {Effect, "array<FGameplayEffectExecutionDefinition>@ E = Self.GetExecutions();"},
    {Effect, "FGameplayEffectSpec S; FText T; bool B = Self.TryGetSpecDisplayName(S, T);"},
    {Effect, "FGameplayEffectSpec S; float F = S.Level + S.Duration + S.Period + S.StackCount; const UGameplayEffect@ D = S.Def;"},
    {Abilities, "FGameplayAbilitySpec S; int L = S.Level + S.InputID; UGameplayAbility@ A = S.Ability; FGameplayAbilitySpecHandle H = S.Handle;"},
    {Inventory, "bool B = Self.AddItemDefinition(null, 1);"},
    {Inventory, "bool B = Self.AddItemInstance(null, 1);"},
    {Inventory, "bool B = Self.RemoveItemByIndex(0, 1);"},
    {Inventory, "bool B = Self.RemoveItemByInstance(null, 1);"},
    {Inventory, "int N = Self.RemoveItemDefinition(null, 1);"},
    {Inventory, "Self.RemoveAllItemsFromInventory();"},
    {Inventory, "FIntPoint P; bool B = Self.SetInventorySize(P);"},
    {Inventory, "FRZ_InventoryEntry E = Self.GetEntryByIndex(0); FRZ_InventoryEntry F = Self.GetIndex(0);"},
    {Inventory, "array<FRZ_PopulatedInventorySlot> S; Self.GetItems(S);"},
    {Inventory, "int N = Self.GetCellCount();"},
    {Inventory, "FIntPoint P; bool B = Self.IsSlotPositionOutOfBounds(P) || Self.IsOutOfBounds(0, P) || Self.IsAreaEmpty(0, P);"},
    {Inventory, "FIntPoint P = Self.InventorySize;"},
    {Inventory, "Self.OnIndicesModified.AddUFunction(null, FName(\"X\"));"},
    {Inventory, "map<UClass@, int> M; Self.AddItemsToInventory(M); Self.RemoveItemsFromInventory(M);"},
    {Inventory, "FRZ_InventoryEntry E; Self.AddEntryToIndex(0, E);"},
    {Inventory, "FRZ_InventoryEntry E; bool B = Self.AddToExistingStack(0, 1, E) || Self.RemoveFromExistingStack(0, 1, E);"},
    {Inventory, "int I; bool B = Self.GetSlotPositionIndexIfInBounds(FIntPoint(), I);"},
    {Ability, "FGameplayAbilitySpec S; bool B = Self.GetAbilitySpec(S);"},
    {Abilities, "FActiveGameplayEffectHandle H; float L; bool B = Self.GetActiveGameplayEffectLevel(H, L);"},
    {Inventory, "array<int> S; bool B = Self.TryGetInBoundsItemSlotIndexes(null, S, 0);"},
    {Inventory, "FRZ_InventoryEntry E; FIntPoint P = Self.GetSlotSize(null); FIntPoint Q = Self.GetEntrySlotSize(E);"},
    {Inventory, "FRZ_InventoryEntry E; int N = Self.GetMaxStackSize(null) + Self.GetEntryMaxStackSize(E);"},
    {Inventory, "bool B = Self.IsTypeEverAllowed(null) || Self.IsTypeEverAllowedAtInventoryIndex(0, null);"},
    {Inventory, "int I = Self.FindStartIndex(null, 1) + Self.FindStartIndexToMergeWith(null, 1) + Self.FindStartIndexForFreeSlot(null, 1);"},
    {"UObject", "UTarnwickTagAssetUserData@ Tags = TarnwickAssetUserDataBlueprintFunctionLibrary::GetTagAssetUserData(Self);"},
    {"URZ_InventoryItemInstance", "FGameplayTag T; Self.AddStatTagStack(T, 2.0f); Self.RemoveStatTagStack(T, 1.0f); float N = Self.GetStatTagStackCount(T); bool H = Self.HasStatTag(T);"},
    {"URZ_InventoryItemInstance", "map<FGameplayTag, float> M = Self.GetStatsMap(); Self.SetStats(M); UClass@ D = Self.GetItemDefinition(); const URZ_InventoryItemDefinition@ C = Self.GetClassDefaults();"},
    {"URZ_InventoryItemInstance", "const URZ_InventoryItemFragment@ F = Self.FindFragmentByClass(null); bool A = Self.HasAnyItemTag(FGameplayTagContainer());"},
    {"UObject", "UAbilityAsync_WaitAbilityAdded@ A = AbilityAsync_WaitAbilityAdded::WaitAbilityAddedToActor(null, null, true, false);"},
    {"UObject", "UAbilityAsync_WaitAbilityInstanceActivated@ A = AbilityAsync_WaitAbilityInstanceActivated::WaitAbilityActivatedActivated(null, null, true, false);"},
    {"UObject", "UAbilityAsync_WaitAbilityInstanceEnded@ E = AbilityAsync_WaitAbilityInstanceEnded::WaitAbilityEndedEnded(null, null, true); UAbilityAsync_WaitAbilityInstanceFailed@ F = AbilityAsync_WaitAbilityInstanceFailed::WaitAbilityFailedFailed(null, null, false);"},
    {"UObject", "UAbilityAsync_WaitActiveGameplayEffectAdded@ A = AbilityAsync_WaitActiveGameplayEffectAdded::WaitActiveGameplayEffectAddedToActor(null, true); UAbilityAsync_WaitActiveGameplayEffectRemoved@ R = AbilityAsync_WaitActiveGameplayEffectRemoved::WaitActiveGameplayEffectRemovedFromActor(null, FActiveGameplayEffectHandle());"},
    {"UObject", "array<FGameplayAttribute> A; UAbilityAsync_WaitAttributesChanged@ W = AbilityAsync_WaitAttributesChanged::WaitForAttributesChanged(null, A, EWaitAttributeTrigger::Always); UAbilityAsync_WaitGameplayTagContainerChanged@ T = AbilityAsync_WaitGameplayTagContainerChanged::WaitGameplayTagContainerChanged(null, FGameplayTagContainer());"},
    {"UObject", "bool A = TarnwickAsyncLibrary::ActivateAsyncAction(null); UAbilityAsync_WaitAttributeChanged@ W; bool B = TarnwickAsyncLibrary::ActivateWaitForAttributeChanged(null, FGameplayAttribute(), true, Self, FName(\"F\"), W);"},
    {"UObject", "UAbilityAsync_WaitGameplayTagCountChanged@ W; bool B = TarnwickAsyncLibrary::ActivateWaitGameplayTagCountChanged(null, FGameplayTag(), Self, FName(\"F\"), W);"},
    {"UTarnwickInputConfig", "FGameplayTag T; const URZ_AbilityInputAction@ N = Self.FindNativeInputActionForTag(T, false); const URZ_AbilityInputAction@ A = Self.FindAbilityInputActionForTag(T, true);"},
};

// The ability library, called around an object (Self).
#define TW_LIB(Statement) {"UObject", Statement}
// TW_LIB fills in UObject as the class, since static library functions need no special Self. The
// commas inside a statement do not split the macro's argument because the whole statement is one
// string literal. Several functions that return bool are joined with || so that one row covers
// them all. The macro is undefined right after the table.
const FScriptReachEntry GASLibraryReach[] = {
    TW_LIB("FGameplayAbilitySpecHandle A; bool B = TarnwickGASFunctionLibrary::Equal_GameplayAbilitySpecHandle(A, A);"),
    TW_LIB("FRZ_ClimbData C; FGameplayAbilityTargetDataHandle H = TarnwickGASFunctionLibrary::AbilityTargetDataFromClimbTarget(C); bool B = TarnwickGASFunctionLibrary::TryGetClimbTargetByHandle(H, C);"),
    TW_LIB("FRZ_InteractableTargetData I; FGameplayAbilityTargetDataHandle H = TarnwickGASFunctionLibrary::AbilityTargetDataFromInteractableTarget(I); bool B = TarnwickGASFunctionLibrary::TryGetInteractableDataByHandle(H, I);"),
    TW_LIB("FRZ_InventoryItemTargetData I; FGameplayAbilityTargetDataHandle H = TarnwickGASFunctionLibrary::AbilityTargetDataFromInventoryItemTarget(I);"),
    TW_LIB("FRZ_RangedFireTargetData R; FGameplayAbilityTargetDataHandle H = TarnwickGASFunctionLibrary::AbilityTargetDataFromRangedFireTarget(R); bool B = TarnwickGASFunctionLibrary::TryGetRangedFireTargetByHandle(H, R);"),
    TW_LIB("FGameplayEventData E; FGameplayAbilityTargetDataHandle H; TarnwickGASFunctionLibrary::AddTargetDataHandle(E, H);"),
    TW_LIB("FGameplayEventData E; FRZ_ClimbData C; FRZ_InteractableTargetData I; bool B = TarnwickGASFunctionLibrary::TryGetTargetingClimbData(E, C) || TarnwickGASFunctionLibrary::TryGetTargetingInteractableData(E, I);"),
    TW_LIB("FGameplayEventData E; FRZ_InventoryItemTargetData I; FRZ_RangedFireTargetData R; bool B = TarnwickGASFunctionLibrary::TryGetTargetingInventoryItemTarget(E, I) || TarnwickGASFunctionLibrary::TryGetTargetingRangedFireTarget(E, R);"),
    TW_LIB("FGameplayEventData E; FGameplayAbilityTargetData_LocationInfo L; bool B = TarnwickGASFunctionLibrary::TryGetTargetingLocationInfo(E, L);"),
    TW_LIB("float L = TarnwickGASFunctionLibrary::GetMontageSectionLength(null, FName(\"Loop\"));"),
    TW_LIB("FGameplayAttribute A; bool B = TarnwickGASFunctionLibrary::DoesGameplayEffectModifyAttribute(null, A) || TarnwickGASFunctionLibrary::HasDuration(null);"),
    TW_LIB("FActiveGameplayEffectHandle H; FGameplayEffectSpec S; bool B = TarnwickGASFunctionLibrary::FindGameplayEffectSpecFromGEHandle(H, S, false);"),
    TW_LIB("FActiveGameplayEffectHandle H; float L; bool B = TarnwickGASFunctionLibrary::GetActiveGameplayEffectLevel(H, L);"),
    TW_LIB("FActiveGameplayEffectHandle H; array<FActiveGameplayEffectHandle>@ E = TarnwickGASFunctionLibrary::GetActiveGEHandlesWithEqualClassAndLevel(null, H);"),
    TW_LIB("array<FGameplayEffectSpec> S; TarnwickGASFunctionLibrary::GetAllActiveGameplayEffectSpecs(null, S);"),
    TW_LIB("FActiveGameplayEffectHandle H; FGameplayEffectSpec S; bool B = TarnwickGASFunctionLibrary::GetGameplayEffectSpecFromActiveEffectSpecHandle(null, H, S);"),
    TW_LIB("TarnwickGASFunctionLibrary::ResetAttributesBaseToDefaultValue(null);"),
    TW_LIB("FGameplayTagContainer T = TarnwickGASFunctionLibrary::GetOwnedGameplayTags(Self); bool B = TarnwickGASFunctionLibrary::HasMatchingGameplayTag(Self, FGameplayTag()) || TarnwickGASFunctionLibrary::HasExactMatchingGameplayTag(Self, FGameplayTag());"),
    TW_LIB("FGameplayTagContainer T; bool B = TarnwickGASFunctionLibrary::HasAnyMatchingGameplayTags(Self, T) || TarnwickGASFunctionLibrary::HasAllMatchingGameplayTags(Self, T) || TarnwickGASFunctionLibrary::HasAnyExactMatchingGameplayTags(Self, T);"),
    TW_LIB("bool B = TarnwickGASFunctionLibrary::IsBlockedByTag(null, FGameplayTag()); FGameplayTagContainer All; TarnwickGASFunctionLibrary::RequestAllGameplayTags(All, false);"),
    TW_LIB("FRZ_GameplayTags_LeafCache C; FGameplayTagContainer Out; RZ_GameplayTags_LeafCacheLibrary::GetAllLeafTagsFrom(C, FGameplayTag(), FGameplayTagContainer(), Out);"),
};
#undef TW_LIB
// The ability system component, the ability and effect bases, the effect library, the inventory
// and its items, the inventory library and the gameplay library.
// The waiters' delegates are native still: scripts bind through the async library's calls and the
// four callbacks reflected by name.
// The contribution's ActiveGameplayEffectHandle is optional and so no script value (the host binds
// no optional type).
const FScriptNameEntry AbilitiesNames[] = {
    {"FTriggerPayload_Tags_Granted", "GrantedTags", EScriptName::AssignableProperty},
    {"UTarnwickGameplayAbility", "OnInputPressed", EScriptName::Override},
    {"UTarnwickGameplayAbility", "OnInputReleased", EScriptName::Override},
    {"UTarnwickGameplayAbility", "OnInputHeld", EScriptName::Override},
    {"UTarnwickGameplayAbility", "OnInputPressedByTags", EScriptName::Override},
    {"UTarnwickGameplayAbility", "OnInputReleasedByTags", EScriptName::Override},
    {"UTarnwickGameplayAbility", "OnInputHeldByTags", EScriptName::Override},
    {"UTarnwickGameplayAbility", "ReceiveOnTargetDataReady", EScriptName::Override},
    {"UTarnwickGameplayAbility", "ReceiveTickAbility", EScriptName::Override},
    {"UTarnwickGameplayAbility", "AddAbilityTrigger", EScriptName::Function},
    {"UTarnwickGameplayAbility", "HasAbilityTrigger", EScriptName::Function},
    {"UTarnwickGameplayAbility", "AddActivationBlockedTag", EScriptName::Function},
    {"UTarnwickGameplayAbility", "AddActivationOwnedTag", EScriptName::Function},
    {"UTarnwickGameplayAbility", "AddActivationRequiredTag", EScriptName::Function},
    {"UTarnwickGameplayAbility", "AddCancelAbilitiesWithTag", EScriptName::Function},
    {"UTarnwickGameplayAbility", "AddSourceBlockedTag", EScriptName::Function},
    {"UTarnwickGameplayAbility", "AddSourceRequiredTag", EScriptName::Function},
    {"UTarnwickGameplayAbility", "AddTargetBlockedTag", EScriptName::Function},
    {"UTarnwickGameplayAbility", "AddTargetRequiredTag", EScriptName::Function},
    {"UTarnwickGameplayAbility", "GetAbilityTagsContainer", EScriptName::Function},
    {"UTarnwickGameplayAbility", "GetAbilitySpec", EScriptName::Function},
    {"UTarnwickGameplayAbility", "GetCurrentPredictionKey", EScriptName::Function},
    {"UTarnwickGameplayAbility", "GetIsActive", EScriptName::Function},
    {"UTarnwickGameplayAbility", "GetTickInterval", EScriptName::Function},
    {"UTarnwickGameplayAbility", "K2_GetInstancingPolicy", EScriptName::Function},
    {"UTarnwickGameplayAbility", "K2_GetNetExecutionPolicy", EScriptName::Function},
    {"UTarnwickGameplayAbility", "K2_GetReplicationPolicy", EScriptName::Function},
    {"UTarnwickGameplayAbility", "TryGetAssociatedItem", EScriptName::Function},
    {"UTarnwickGameplayAbility", "GetStatTagStackCount", EScriptName::Function},
    {"UTarnwickGameplayAbility", "AddStatTagStack", EScriptName::Function},
    {"UTarnwickGameplayAbility", "RemoveStatTagStack", EScriptName::Function},
    {"UTarnwickGameplayAbility", "BindToAbilityTargetDelegate", EScriptName::Function},
    {"UTarnwickGameplayAbility", "SendTargetDataToServer", EScriptName::Function},
    {"UTarnwickGameplayAbility", "BindToEndAbility", EScriptName::Function},
    {"UTarnwickGameplayAbility", "OnControllerChanged_Response", EScriptName::Function},
    {"UTarnwickGameplayAbility", "GetDisplayName", EScriptName::Function},
    {"UTarnwickGameplayAbility", "FindInputAction", EScriptName::Function},
    {"UTarnwickGameplayAbility", "IsInputBound", EScriptName::Function},
    {"UTarnwickGameplayAbility", "GetWouldActivateTrigger", EScriptName::Override},
    {"URZ_AbilityCost", "ReceiveCheckCost", EScriptName::Override},
    {"URZ_AbilityCost", "ReceiveApplyCost", EScriptName::Override},
    {"FRZ_AttributeContribution", "Contribution", EScriptName::AssignableProperty},
    {"FRZ_AttributeContribution", "GameplayEffectSpec", EScriptName::AssignableProperty},
    {"FRZ_AttributeContribution", "DoesQualify", EScriptName::AssignableProperty},
    {"UTarnwickAbilitySystemComponent", "OnEffectEnded", EScriptName::Event},
    {"UTarnwickAbilitySystemComponent", "OnAttributeModifiersChanged", EScriptName::Event},
    {"UTarnwickAbilitySystemComponent", "OnInputConfigsChanged", EScriptName::Event},
    {"UTarnwickAbilitySystemComponent", "OnInputAdded", EScriptName::Event},
    {"UTarnwickAbilitySystemComponent", "OnInputRemoved", EScriptName::Event},
    {"UTarnwickAbilitySystemComponent", "OnTickDone", EScriptName::Event},
    {"UTarnwickAbilitySystemComponent", "ReceiveSetupInput", EScriptName::Override},
    {"UTarnwickAbilitySystemComponent", "ReactivateOnSpawnAbilities", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "AddToInput", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "RemoveFromInput", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "RegisterInputConfigs", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "UnregisterInputConfigs", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "FindInputActionFromTag", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "GetActiveGameplayEffectLevel", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "BlockTag", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "BlockTags", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "UnblockTag", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "UnblockTags", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "RegisterGameplayTagEventCallback", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "UnregisterGameplayTagEventCallback", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "GetAbilitiesThatRespondsToTrigger", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "GetAbilityInstanceThatRespondsToTrigger", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "HasAbilityThatRespondsToTrigger", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "GetGameplayAttributeBaseValue", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "GetGameplayAttributeCurrentValue", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "TryGetGameplayAttributeValue", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "IsActiveGameplayEffect", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "SetAttributeBase", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "ApplyModMagnitudeToAttribute", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "RegisterEffectAttributeSets", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "SetTimedEffectRemainingDuration", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "GetAttributeGameplayEffectContributions", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "GetAttributeGameplayEffectContributions_PositiveBuffAttribute", EScriptName::Function},
    {"UTarnwickAbilitySystemComponent", "GetQualifiedAdditiveAttributeContributions", EScriptName::Function},
    {"FTarnwickInputAction", "InputAction", EScriptName::AssignableProperty},
    {"FTarnwickInputAction", "InputTag", EScriptName::AssignableProperty},
    {"FTarnwickAbilitySet_GameplayAbility", "Ability", EScriptName::AssignableProperty},
    {"FTarnwickAbilitySet_GameplayAbility", "AbilityLevel", EScriptName::AssignableProperty},
    {"FTarnwickAbilitySet_GameplayAbility", "InputTag", EScriptName::AssignableProperty},
    {"FTarnwickAbilitySet_GameplayEffect", "GameplayEffect", EScriptName::AssignableProperty},
    {"FTarnwickAbilitySet_GameplayEffect", "EffectLevel", EScriptName::AssignableProperty},
    {"FTarnwickAbilitySet_AttributeSet", "AttributeSet", EScriptName::AssignableProperty},
    {"FTarnwickAbilitySet_GrantedHandles", "AbilitySpecHandles", EScriptName::AssignableProperty},
    {"FTarnwickAbilitySet_GrantedHandles", "GameplayEffectHandles", EScriptName::AssignableProperty},
    {"FTarnwickAbilitySet_GrantedHandles", "GrantedAttributeSets", EScriptName::AssignableProperty},
    {"FRZ_ClimbData", "ClimbPosition", EScriptName::AssignableProperty},
    {"FRZ_ClimbData", "ClimbNormal", EScriptName::AssignableProperty},
    {"FRZ_ClimbData", "ClimbDifficulty", EScriptName::AssignableProperty},
    {"FRZ_ClimbData", "PhysicalMaterial", EScriptName::AssignableProperty},
    {"FRZ_InteractableComponentTargetData", "StaticMesh", EScriptName::AssignableProperty},
    {"FRZ_InteractableComponentTargetData", "Location", EScriptName::AssignableProperty},
    {"FRZ_InteractableTargetData", "InteractableActor", EScriptName::AssignableProperty},
    {"FRZ_InteractableTargetData", "InteractableComponentTargetData", EScriptName::AssignableProperty},
    {"FRZ_RangedFireTargetData", "TargetedAim", EScriptName::AssignableProperty},
    {"FRZ_RangedFireTargetData", "ProjectileLaunchSpeed", EScriptName::AssignableProperty},
    {"FRZ_RangedFireTargetData", "ZeroDropTime", EScriptName::AssignableProperty},
    {"FRZ_RangedFireTargetData", "ChargeAmount", EScriptName::AssignableProperty},
    {"UTarnwickGameplayEffect", "AddGEComponent", EScriptName::Function},
    {"UTarnwickGameplayEffect", "GetExecutions", EScriptName::Function},
    {"UTarnwickGameplayEffect", "TryGetSpecDisplayName", EScriptName::Function},
    {"UTarnwickGameplayEffect", "OnTryGetSpecDisplayName", EScriptName::Override},
    {"URZ_GameplayEffectLibrary", "AddApplicationMustHaveTag", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "AddApplicationMustNotHaveTag", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "AddOngoingMustHaveTag", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "AddOngoingMustNotHaveTag", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "AddRemovalMustHaveTag", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "AddRemovalMustNotHaveTag", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "TargetTagsRequirements", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "AddBlockAbilitiesWithTag", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "AddGrantedTargetTags", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "SetGrantedTargetTags", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "AddTagsThisEffectHas", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "SetTagsThisEffectHas", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "GrantedTagsCallbackComponent", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "AdditionalEffectsGameplayEffectComponent", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "AttributeBasedFloat", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "AttributeBasedFloat_Source", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "AttributeBasedFloat_Target", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "ModifyMagnitudeCustomCalculation", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "AttributeModifierInfo", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "ModifierMagnitudeScalableFloat", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "ModifierMagnitudeAttributeBasedFloat", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "ModifierMagnitudeCustomCalculationBasedFloat", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "ModifierMagnitudeSetByCallerFloat", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "ScalableFloatValue", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "SetByCallerFloat", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "GameplayEffectCue", EScriptName::Function},
    {"URZ_GameplayEffectLibrary", "IsValidGameplayEffectHandle", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "Equal_GameplayAbilitySpecHandle", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "AbilityTargetDataFromClimbTarget", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "AbilityTargetDataFromInteractableTarget", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "AbilityTargetDataFromInventoryItemTarget", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "AbilityTargetDataFromRangedFireTarget", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "AddTargetDataHandle", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "TryGetClimbTargetByHandle", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "TryGetInteractableDataByHandle", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "TryGetRangedFireTargetByHandle", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "TryGetTargetingClimbData", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "TryGetTargetingInteractableData", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "TryGetTargetingInventoryItemTarget", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "TryGetTargetingRangedFireTarget", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "TryGetTargetingLocationInfo", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "GetMontageSectionLength", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "DoesGameplayEffectModifyAttribute", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "HasDuration", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "FindGameplayEffectSpecFromGEHandle", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "GetActiveGameplayEffectLevel", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "GetActiveGEHandlesWithEqualClassAndLevel", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "GetAllActiveGameplayEffectSpecs", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "GetGameplayEffectSpecFromActiveEffectSpecHandle", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "ResetAttributesBaseToDefaultValue", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "GetOwnedGameplayTags", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "HasMatchingGameplayTag", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "HasExactMatchingGameplayTag", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "HasAnyMatchingGameplayTags", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "HasAllMatchingGameplayTags", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "HasAnyExactMatchingGameplayTags", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "IsBlockedByTag", EScriptName::Function},
    {"UTarnwickGASFunctionLibrary", "RequestAllGameplayTags", EScriptName::Function},
    {"URZ_GameplayTags_LeafCacheLibrary", "GetAllLeafTagsFrom", EScriptName::Function},
    {"UTarnwickTagAssetUserData", "BlockingTags", EScriptName::AssignableProperty},
    {"URZ_AbilityTask_GnomeMusicInstrument", "OnNotePlayed", EScriptName::Override},
    {"ARZ_SplineActorProxy", "Server_BuildPath", EScriptName::Override},
    {"FInventoryItemParam", "Definition", EScriptName::AssignableProperty},
    {"FInventoryItemParam", "Instance", EScriptName::AssignableProperty},
    {"URZ_InventoryFunctionLibrary", "GetItemDefinitionMaxStackSize", EScriptName::Function},
    {"URZ_InventoryFunctionLibrary", "GetItemDefinitionWeight", EScriptName::Function},
    {"URZ_InventoryFunctionLibrary", "CalculateItemCountTotalWeight", EScriptName::Function},
    {"URZ_InventoryFunctionLibrary", "CalculateEntryTotalWeight", EScriptName::Function},
    {"FRZ_EquipmentSlot", "Size", EScriptName::AssignableProperty},
    {"FRZ_EquipmentSlot", "SlotTags", EScriptName::AssignableProperty},
    {"URZ_ItemTransferor", "TransferStacks", EScriptName::Override},
    {"URZ_ItemTransferor", "TransferItem", EScriptName::Override},
    {"URZ_ItemTransferor", "TransferItems", EScriptName::Override},
    {"FRZ_InventoryEntry", "Instance", EScriptName::AssignableProperty},
    {"FRZ_InventoryEntry", "StackCount", EScriptName::AssignableProperty},
    {"FRZ_InventoryEntry", "SlotTags", EScriptName::AssignableProperty},
    {"FRZ_InventoryEntry", "TopLeftIndex", EScriptName::AssignableProperty},
    {"FTriggerPayload_Gather", "GatheredItem", EScriptName::AssignableProperty},
    {"FRZ_InventoryList", "Entries", EScriptName::AssignableProperty},
    {"FRZ_DefaultInventoryItem", "ItemDefinition", EScriptName::AssignableProperty},
    {"FRZ_DefaultInventoryItem", "StackCount", EScriptName::AssignableProperty},
    {"FRZ_PopulatedInventorySlot", "Entry", EScriptName::Property},
    {"FRZ_PopulatedInventorySlot", "StartSlot", EScriptName::Property},
    {"FRZ_PopulatedInventorySlot", "SlotIndices", EScriptName::Property},
    {"URZ_InventoryComponent", "InventorySize", EScriptName::Property},
    {"URZ_InventoryComponent", "OnIndicesModified", EScriptName::Event},
    {"URZ_InventoryComponent", "ClientTryAddInventoryShortcut", EScriptName::Override},
    {"URZ_InventoryComponent", "SortInventoryByItemSize", EScriptName::Override},
    {"URZ_InventoryComponent", "Server_TransferAllItems", EScriptName::Override},
    {"URZ_InventoryComponent", "Server_TransferExistingStacksOnly", EScriptName::Override},
    {"URZ_InventoryComponent", "Server_TransferItemByIndex", EScriptName::Override},
    {"URZ_InventoryComponent", "Server_TryTransferItemToInventory", EScriptName::Override},
    {"URZ_InventoryComponent", "AddItemDefinition", EScriptName::Function},
    {"URZ_InventoryComponent", "AddItemInstance", EScriptName::Function},
    {"URZ_InventoryComponent", "RemoveItemByIndex", EScriptName::Function},
    {"URZ_InventoryComponent", "RemoveItemByInstance", EScriptName::Function},
    {"URZ_InventoryComponent", "RemoveItemDefinition", EScriptName::Function},
    {"URZ_InventoryComponent", "RemoveAllItemsFromInventory", EScriptName::Function},
    {"URZ_InventoryComponent", "SetInventorySize", EScriptName::Function},
    {"URZ_InventoryComponent", "GetEntryByIndex", EScriptName::Function},
    {"URZ_InventoryComponent", "GetIndex", EScriptName::Function},
    {"URZ_InventoryComponent", "GetItems", EScriptName::Function},
    {"URZ_InventoryComponent", "GetCellCount", EScriptName::Function},
    {"URZ_InventoryComponent", "IsSlotPositionOutOfBounds", EScriptName::Function},
    {"URZ_InventoryComponent", "IsOutOfBounds", EScriptName::Function},
    {"URZ_InventoryComponent", "IsAreaEmpty", EScriptName::Function},
    {"URZ_InventoryComponent", "AddItemsToInventory", EScriptName::Function},
    {"URZ_InventoryComponent", "RemoveItemsFromInventory", EScriptName::Function},
    {"URZ_InventoryComponent", "AddEntryToIndex", EScriptName::Function},
    {"URZ_InventoryComponent", "AddToExistingStack", EScriptName::Function},
    {"URZ_InventoryComponent", "RemoveFromExistingStack", EScriptName::Function},
    {"URZ_InventoryComponent", "GetSlotPositionIndexIfInBounds", EScriptName::Function},
    {"URZ_InventoryComponent", "TryGetInBoundsItemSlotIndexes", EScriptName::Function},
    {"URZ_InventoryComponent", "GetSlotSize", EScriptName::Function},
    {"URZ_InventoryComponent", "GetEntrySlotSize", EScriptName::Function},
    {"URZ_InventoryComponent", "GetMaxStackSize", EScriptName::Function},
    {"URZ_InventoryComponent", "GetEntryMaxStackSize", EScriptName::Function},
    {"URZ_InventoryComponent", "IsTypeEverAllowed", EScriptName::Function},
    {"URZ_InventoryComponent", "IsTypeEverAllowedAtInventoryIndex", EScriptName::Function},
    {"URZ_InventoryComponent", "FindStartIndex", EScriptName::Function},
    {"URZ_InventoryComponent", "FindStartIndexToMergeWith", EScriptName::Function},
    {"URZ_InventoryComponent", "FindStartIndexForFreeSlot", EScriptName::Function},
    {"FRZ_ItemInformation", "ItemDefinition", EScriptName::AssignableProperty},
    {"FRZ_ItemInformation", "ItemInstance", EScriptName::AssignableProperty},
    {"FRZ_ItemInformation", "Count", EScriptName::AssignableProperty},
    {"URZ_ItemListPopulator", "OnPopulateItemList", EScriptName::Override},
    {"FRZ_InventoryItemTargetData", "TargetedInventory", EScriptName::AssignableProperty},
    {"FRZ_InventoryItemTargetData", "TargetedInstance", EScriptName::AssignableProperty},
    {"FRZ_InventoryItemTargetData", "TargetedStackCount", EScriptName::AssignableProperty},
    {"URZ_DragDropInstigator", "DropAll", EScriptName::Override},
    {"URZ_DragDropInstigator", "DropItemCount", EScriptName::Override},
    {"URZ_DragDropInstigator", "ServerCancelDragDrop", EScriptName::Override},
    {"URZ_DragDropInstigator", "ServerStartDragDrop", EScriptName::Override},
    {"FRZ_GameplayTagStack", "Tag", EScriptName::AssignableProperty},
    {"FRZ_GameplayTagStack", "StackCount", EScriptName::AssignableProperty},
    {"FRZ_GameplayTagValueContainer", "Stacks", EScriptName::AssignableProperty},
    {"FRZ_GameplayTagValueContainer", "TagToCountMap", EScriptName::AssignableProperty},
    {"URZ_InventoryItemDefinition", "K2_GetPrimaryAssetId", EScriptName::Override},
    {"URZ_InventoryItemFragment", "ReceiveInstanceCreated", EScriptName::Override},
    {"URZ_InventoryItemInstance", "AddStatTagStack", EScriptName::Function},
    {"URZ_InventoryItemInstance", "RemoveStatTagStack", EScriptName::Function},
    {"URZ_InventoryItemInstance", "GetStatTagStackCount", EScriptName::Function},
    {"URZ_InventoryItemInstance", "HasStatTag", EScriptName::Function},
    {"URZ_InventoryItemInstance", "GetStatsMap", EScriptName::Function},
    {"URZ_InventoryItemInstance", "SetStats", EScriptName::Function},
    {"URZ_InventoryItemInstance", "GetItemDefinition", EScriptName::Function},
    {"URZ_InventoryItemInstance", "GetClassDefaults", EScriptName::Function},
    {"URZ_InventoryItemInstance", "FindFragmentByClass", EScriptName::Function},
    {"URZ_InventoryItemInstance", "HasAnyItemTag", EScriptName::Function},
    {"UTarnwickInputConfig", "FindNativeInputActionForTag", EScriptName::Function},
    {"UTarnwickInputConfig", "FindAbilityInputActionForTag", EScriptName::Function},
    {"UAbilityAsync_WaitAbilityAdded", "WaitAbilityAddedToActor", EScriptName::Function},
    {"UAbilityAsync_WaitAbilityInstanceActivated", "WaitAbilityActivatedActivated", EScriptName::Function},
    {"UAbilityAsync_WaitAbilityInstanceEnded", "WaitAbilityEndedEnded", EScriptName::Function},
    {"UAbilityAsync_WaitAbilityInstanceFailed", "WaitAbilityFailedFailed", EScriptName::Function},
    {"UAbilityAsync_WaitActiveGameplayEffectAdded", "WaitActiveGameplayEffectAddedToActor", EScriptName::Function},
    {"UAbilityAsync_WaitActiveGameplayEffectRemoved", "WaitActiveGameplayEffectRemovedFromActor", EScriptName::Function},
    {"UAbilityAsync_WaitAttributesChanged", "WaitForAttributesChanged", EScriptName::Function},
    {"UAbilityAsync_WaitGameplayTagContainerChanged", "WaitGameplayTagContainerChanged", EScriptName::Function},
    {"UTarnwickAsyncLibrary", "ActivateAsyncAction", EScriptName::Function},
    {"UTarnwickAsyncLibrary", "ActivateWaitForAttributeChanged", EScriptName::Function},
    {"UTarnwickAsyncLibrary", "ActivateWaitGameplayTagCountChanged", EScriptName::Function},
};
}

TEST(AbilitiesScripts, EveryNameTheComponentsGiveScriptsCompiles)
{
    // One host compiles all three tables, each under a module name of its own.
    FScriptHost Host;
    // The expected result is a single bool for the table, so one row that does not compile is
    // enough to fail the check.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("AbilitiesReach"), AbilitiesReach));
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("GASLibraryReach"), GASLibraryReach));
    // The size is read by scripts and changed only through SetInventorySize.
    const FScriptReachEntry Refused[] = {{Inventory, "FIntPoint P; Self.InventorySize = P;"}};
    // This table must fail to compile, and it has a single row so that nothing but the assignment
    // can be the cause. Reading the same property compiles in AbilitiesReach with "FIntPoint P =
    // Self.InventorySize;", so it is the write that is refused. A second row here could fail for
    // another reason and hide a property that had become writable.
    EXPECT_FALSE(CompileScriptReach(Host, TEXT("AbilitiesRefused"), Refused));
}

// A script sizes an inventory, adds items to it and takes some out again.
TEST_F(FInventoryFixture, AScriptFillsAnInventory)
{
    // Starts with 2 x 2 = 4 cells, so the script's change to 3 x 2 = 6 cells shows. Had
    // SetInventorySize done nothing, the script's own check for 6 would stop it.
    URZ_InventoryComponent* Chest = MakeInventory(FIntPoint(2, 2));
    ASSERT_NE(Chest, nullptr);
    // Set before the script runs, since its first line fetches the chest through GetInventory.
    UAbilitiesReachTestLibrary::Inventory = Chest;
    UAbilitiesReachTestLibrary::Reported.Reset();
    {
        // The block ends the host's life before the checks below, so the inventory must hold its
        // new size and its stones without the script engine that made the changes.
        FScriptHost Host;
        // The script gives up with a bare return at the first answer that is wrong, and reports
        // only when it reaches the end. Its cell numbers run row by row: (2, 1) is 1 * 3 + 2 = 5,
        // and X = 3 is outside because the columns are 0 to 2. The stack goes from 5 to 3 with the
        // removal and to 4 with the last add, while adding to empty cell 4 has to be refused.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Fill"), TEXT("Fill.as"), R"(
            void main()
            {
                URZ_InventoryComponent@ Chest = AbilitiesReachTestLibrary::GetInventory();
                FIntPoint Size;
                Size.X = 3;
                Size.Y = 2;
                if (!Chest.SetInventorySize(Size) || Chest.GetCellCount() != 6 || Chest.InventorySize.X != 3) return;
                UClass@ Stone = AbilitiesReachTestLibrary::GetStoneClass();
                if (!Chest.AddItemDefinition(Stone, 5)) return;
                Chest.RemoveItemDefinition(Stone, 2);
                array<FRZ_PopulatedInventorySlot> Items;
                Chest.GetItems(Items);
                // Cell (2, 1) of a 3 x 2 grid is cell 5; (3, 0) is outside.
                FIntPoint Inside;
                Inside.X = 2;
                Inside.Y = 1;
                FIntPoint Outside;
                Outside.X = 3;
                int Cell = -1;
                int None = -1;
                if (!Chest.GetSlotPositionIndexIfInBounds(Inside, Cell) || Cell != 5 || Chest.GetSlotPositionIndexIfInBounds(Outside, None)) return;
                // The stone's stack (top-left cell 0) grows by one; an empty cell has no stack to change.
                FRZ_InventoryEntry Changed;
                FRZ_InventoryEntry Nothing;
                if (Items.length() == 1 && Items[0].Entry.StackCount == 3 && !Chest.AddToExistingStack(4, 1, Nothing) &&
                    Chest.AddToExistingStack(0, 1, Changed) && Changed.StackCount == 4)
                {
                    AbilitiesReachTestLibrary::Report(Changed.StackCount);
                }
            }
        )"));
        // True here says that main ran, and that includes a run that returned early. Whether the
        // script's own checks held is told by the Reported list further down.
        EXPECT_TRUE(Host.CallFunction(TEXT("Fill"), TEXT("void main()")));
    }
    // The size is read again from C++, so the test does not rest on the script's view alone.
    EXPECT_EQ(Chest->InventorySize, FIntPoint(3, 2));
    TArray<FRZ_PopulatedInventorySlot> Items;
    Chest->GetItems(Items);
    int32 Stones = 0;
    // The sum runs over all populated slots, so stones split over several stacks would be counted
    // too. Five added, two removed and one put on the stack leave 5 - 2 + 1 = 4.
    for (const FRZ_PopulatedInventorySlot& Item : Items) Stones += Item.Entry.StackCount;
    EXPECT_EQ(Stones, 4);
    // One report with the value 4 means that the script passed each of its checks. An empty list
    // means that it left at one of its returns.
    EXPECT_EQ(UAbilitiesReachTestLibrary::Reported, TArray<int32>({4}));
    ExpectConsistent(Chest);
    // The chest belongs to this test, while the static stays for the next one, so the pointer must
    // not be left behind.
    UAbilitiesReachTestLibrary::Inventory = nullptr;
    UAbilitiesReachTestLibrary::Reported.Reset();
}

namespace
{
// Adds nothing but the clean-up of the library's statics, which the ability input tests fill and
// the plain ability tests do not.
class FAbilityInputScriptTest : public FTwAbilityTest
{
protected:
    // The cleaning sits in TearDown and not at the end of the tests because a failed ASSERT
    // returns from the test body at once, and TearDown still runs after that. Watcher is not among
    // the statics reset here, so a test that makes one clears it itself.
    void TearDown() override
    {
        UAbilitiesReachTestLibrary::AbilitySystem = nullptr;
        UAbilitiesReachTestLibrary::Action = nullptr;
        UAbilitiesReachTestLibrary::Grant = FGameplayAbilitySpecHandle();
        // The base comes last, so the statics have let go of the component and the action before
        // the base takes down what it set up.
        FTwAbilityTest::TearDown();
    }
};
}

// A script binds a granted ability to an input action and unbinds it again: the input activates the
// ability only while the script's binding holds.
TEST_F(FAbilityInputScriptTest, AScriptBindsAnAbilityToAnInput)
{
    ATwTestAbilityPawn* Pawn = SpawnPawn();
    UTarnwickAbilitySystemComponent* Component = Pawn->AbilitySystem;
    // The binder takes the place of a real input component: the test can count its bindings and
    // fire an action's event by hand, with no player or key involved.
    UTwTestInputBinder* Binder = NewObject<UTwTestInputBinder>(World);
    Component->AbilitySystemComponentDataAsset = NewObject<UAbilitySystemComponentDataAsset>(World);
    // Hands the binder to the component. This has to happen before the script calls AddToInput,
    // because the new bindings are looked for on this binder.
    Component->SetupInput(Binder);
    URZ_AbilityInputAction* Action = NewObject<URZ_AbilityInputAction>(World);
    Action->InputTag = TwAbilityTest::Other();
    // The grant is passed around as a handle, and the script gives that handle back to AddToInput
    // and RemoveFromInput. The ability's instance is looked up from it later with InstanceOf.
    const FGameplayAbilitySpecHandle Grant = Component->GiveAbility(SpecOf(UTwTestAbility::StaticClass()));
    // The three statics are filled once the component has its binder and the ability is granted,
    // and before any script function runs. They are the only way the script learns which
    // component, grant and action are meant.
    UAbilitiesReachTestLibrary::AbilitySystem = Component;
    UAbilitiesReachTestLibrary::Grant = Grant;
    UAbilitiesReachTestLibrary::Action = Action;

    FScriptHost Host;
    // Bind and Unbind are two functions so that the C++ side can count bindings and fire the input
    // between them. Each fetches the component, the grant and the action from the library anew, so
    // both work on the same three as long as the statics are not changed in between.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Input"), TEXT("Input.as"), R"(
        void Bind() { AbilitiesReachTestLibrary::GetAbilities().AddToInput(AbilitiesReachTestLibrary::GetGrant(), AbilitiesReachTestLibrary::GetAction()); }
        void Unbind() { AbilitiesReachTestLibrary::GetAbilities().RemoveFromInput(AbilitiesReachTestLibrary::GetGrant(), AbilitiesReachTestLibrary::GetAction()); }
    )"));
    // Counted after SetupInput, so bindings made by the setup itself do not matter: the checks
    // below look at the difference alone.
    const int32 Before = Binder->NumBindings();
    ASSERT_TRUE(Host.CallFunction(TEXT("Input"), TEXT("void Bind()")));
    // One AddToInput makes two bindings on the binder. RemoveFromInput has to take both away,
    // which is why the later check asks for exactly Before again.
    EXPECT_EQ(Binder->NumBindings(), Before + 2);
    // An ASSERT, since the lines that follow call through the instance without checking it.
    ASSERT_NE(TwAbilityTest::InstanceOf(Component, Grant), nullptr);
    EXPECT_TRUE(TwAbilityTest::InstanceOf(Component, Grant)->IsInputBound(Action));
    // Fire only delivers the event to the bindings. ProcessAbilityInput is then called by hand, as
    // the world is not ticked in this test, and the count is read after it. A count of exactly 1
    // also shows that two bindings for one action do not activate the ability twice.
    Binder->Fire(Action, ETarnwickInputTriggerEvent::Started);
    Component->ProcessAbilityInput(1.0f / 30.0f, false);
    EXPECT_EQ(TwAbilityTest::InstanceOf(Component, Grant)->Activations, 1);

    ASSERT_TRUE(Host.CallFunction(TEXT("Input"), TEXT("void Unbind()")));
    // Back at the starting count, so no binding is left that a later event for this action could
    // reach.
    EXPECT_EQ(Binder->NumBindings(), Before);
    // The instance is still found by the same handle: taking the ability off the input does not
    // take away the grant.
    EXPECT_FALSE(TwAbilityTest::InstanceOf(Component, Grant)->IsInputBound(Action));
}

namespace
{
// The value of the script object's int property Name.
int32 ScriptInt(const UObject* Object, const TCHAR* Name)
{
    // A UPROPERTY of a script class is found by name through reflection, as a native one is.
    // CastField gives null both for a name that was not found and for a property of another type,
    // so either case ends in the -1 below.
    const FIntProperty* Property = CastField<FIntProperty>(Object->GetClass()->FindPropertyByName(Name));
    // The property knows its offset within the object, and ContainerPtrToValuePtr applies it to
    // reach the value. The watchers' counters are expected to be 1 or more wherever they are
    // checked, so the -1 for a missing property cannot pass for a right answer.
    return Property ? *Property->ContainerPtrToValuePtr<int32>(Object) : -1;
}

// Makes an instance of the host's script class ClassName as the scenario's watcher.
UObject* MakeWatcher(FScriptHost& Host, const TCHAR* ClassName, UObject* Outer)
{
    // The class exists only once the module that declares it has been loaded into this host, so
    // LoadModuleSource has to come first.
    UClass* Class = Host.FindScriptClass(ClassName);
    // A class that was not found sets the static to null, so a watcher from an earlier scenario
    // cannot be taken for this one. The caller gets the same null and has to assert on it.
    UAbilitiesReachTestLibrary::Watcher = Class ? NewObject<UObject>(Outer, Class) : nullptr;
    return UAbilitiesReachTestLibrary::Watcher;
}
}

// A script's object hears the cells an add changes.
TEST_F(FInventoryFixture, AScriptHearsTheCellsThatChange)
{
    // The grid is 5 cells wide, so the second row starts at cell 5. That gives a crate in the
    // top-left corner the cells named below.
    URZ_InventoryComponent* Chest = MakeInventory(FIntPoint(5, 5));
    ASSERT_NE(Chest, nullptr);
    UAbilitiesReachTestLibrary::Inventory = Chest;
    {
        FScriptHost Host;
        // The handler counts events in Heard, adds up their cells in Cells and keeps the final
        // index of the latest event in Last. An event for another inventory is dropped before
        // anything is counted, so Heard also proves that the right component was passed. The
        // binding goes by the function's name, so renaming Changed means changing the string in
        // main as well.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Cells"), TEXT("Cells.as"), R"(
            class UCellWatcher : UObject
            {
                UPROPERTY() int Heard = 0;
                UPROPERTY() int Cells = 0;
                UPROPERTY() int Last = -1;
                void Changed(URZ_InventoryComponent@ InventoryComponent, const array<int>&in ModifiedIndices)
                {
                    if (InventoryComponent !is AbilitiesReachTestLibrary::GetInventory()) return;
                    Heard += 1;
                    Cells += ModifiedIndices.length();
                    Last = ModifiedIndices[ModifiedIndices.length() - 1];
                }
            }
            void main()
            {
                URZ_InventoryComponent@ Chest = AbilitiesReachTestLibrary::GetInventory();
                Chest.OnIndicesModified.AddUFunction(AbilitiesReachTestLibrary::GetWatcher(), FName("Changed"));
            }
        )"));
        // Comes after the module is loaded, which brings the class, and before main, which asks
        // GetWatcher for the object to bind. Calling main first would bind a null watcher.
        UObject* Watcher = MakeWatcher(Host, TEXT("UCellWatcher"), Chest);
        ASSERT_NE(Watcher, nullptr);
        // Only binds the handler. The add and the removal that it should hear are made from C++
        // below, so the event has to cross from native code into the script.
        ASSERT_TRUE(Host.CallFunction(TEXT("Cells"), TEXT("void main()")));
        // A crate covers two by two cells from the top-left one: 0, 1, 5 and 6.
        ASSERT_TRUE(Chest->AddItemDefinition(UInvTestCrate::StaticClass(), 1));
        // One event with four cells, and not four events with one cell each: Heard = 1 together
        // with Cells = 4 tells the two apart.
        EXPECT_EQ(ScriptInt(Watcher, TEXT("Heard")), 1);
        EXPECT_EQ(ScriptInt(Watcher, TEXT("Cells")), 4);
        // Last is 6, so the crate's bottom-right cell is the final entry of the list.
        EXPECT_EQ(ScriptInt(Watcher, TEXT("Last")), 6);
        // Cell 6 is the crate's bottom-right cell and not the one it starts from, so the removal
        // has to find the crate from a cell that it merely covers.
        ASSERT_TRUE(Chest->RemoveItemByIndex(6, 1));
        EXPECT_EQ(ScriptInt(Watcher, TEXT("Heard")), 2);
        // The removal reports all four cells again and not just the cell that was named, so the
        // sum goes from 4 to 4 + 4 = 8.
        EXPECT_EQ(ScriptInt(Watcher, TEXT("Cells")), 8);
    }
    // The host that supplied the watcher's class has been destroyed with the block above, so the
    // pointer must not be used after this point.
    UAbilitiesReachTestLibrary::Watcher = nullptr;
    UAbilitiesReachTestLibrary::Inventory = nullptr;
}

// A script's object hears the grant a binding added and removed, and the component's ticks.
TEST_F(FAbilityInputScriptTest, AScriptHearsInputBindingsAndTicks)
{
    ATwTestAbilityPawn* Pawn = SpawnPawn();
    UTarnwickAbilitySystemComponent* Component = Pawn->AbilitySystem;
    UTwTestInputBinder* Binder = NewObject<UTwTestInputBinder>(World);
    Component->AbilitySystemComponentDataAsset = NewObject<UAbilitySystemComponentDataAsset>(World);
    Component->SetupInput(Binder);
    URZ_AbilityInputAction* Action = NewObject<URZ_AbilityInputAction>(World);
    Action->InputTag = TwAbilityTest::Other();
    // The spec is made first and changed before the grant, so that it carries a level of its own.
    // The watcher's Level starts at 0, and a 3 there can only have come with the spec that the
    // event passed.
    FGameplayAbilitySpec Spec = SpecOf(UTwTestAbility::StaticClass());
    Spec.Level = 3;
    const FGameplayAbilitySpecHandle Grant = Component->GiveAbility(Spec);
    UAbilitiesReachTestLibrary::AbilitySystem = Component;
    UAbilitiesReachTestLibrary::Grant = Grant;
    UAbilitiesReachTestLibrary::Action = Action;

    FScriptHost Host;
    // OnAdded counts a binding only if both the grant and the action are the expected ones, yet it
    // stores the level in any case, so a mismatch would show as Added = 0 with Level = 3. OnTick
    // leaves out ticks without a positive time. In main the three handlers are bound before
    // AddToInput is called; the other way round, the event would be over before anyone listened.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Heard"), TEXT("Heard.as"), R"(
        class UInputWatcher : UObject
        {
            UPROPERTY() int Added = 0;
            UPROPERTY() int Removed = 0;
            UPROPERTY() int Level = 0;
            UPROPERTY() int Ticks = 0;
            void OnAdded(const FGameplayAbilitySpec&in Spec, URZ_AbilityInputAction@ InInputAction)
            {
                if (Spec.Handle == AbilitiesReachTestLibrary::GetGrant() && InInputAction is AbilitiesReachTestLibrary::GetAction()) Added += 1;
                Level = Spec.Level;
            }
            void OnRemoved(const FGameplayAbilitySpec&in Spec, URZ_AbilityInputAction@ InInputAction) { Removed += 1; }
            void OnTick(float DeltaTime) { if (DeltaTime > 0) Ticks += 1; }
        }
        void main()
        {
            UTarnwickAbilitySystemComponent@ Abilities = AbilitiesReachTestLibrary::GetAbilities();
            UObject@ Watcher = AbilitiesReachTestLibrary::GetWatcher();
            Abilities.OnInputAdded.AddUFunction(Watcher, FName("OnAdded"));
            Abilities.OnInputRemoved.AddUFunction(Watcher, FName("OnRemoved"));
            Abilities.OnTickDone.AddUFunction(Watcher, FName("OnTick"));
            Abilities.AddToInput(AbilitiesReachTestLibrary::GetGrant(), AbilitiesReachTestLibrary::GetAction());
        }
    )"));
    // Made between loading the module and calling main, because main binds the object that
    // GetWatcher returns at that moment.
    UObject* Watcher = MakeWatcher(Host, TEXT("UInputWatcher"), World);
    ASSERT_NE(Watcher, nullptr);
    // This one call both binds the handlers and adds the ability to the input, so Added and Level
    // can be checked straight after it.
    ASSERT_TRUE(Host.CallFunction(TEXT("Heard"), TEXT("void main()")));
    EXPECT_EQ(ScriptInt(Watcher, TEXT("Added")), 1);
    EXPECT_EQ(ScriptInt(Watcher, TEXT("Level")), 3);
    // Removed from C++ this time, which shows that the script hears the change whoever makes it.
    // The static handle was copied from Grant, so this is the same binding that the script made.
    Component->RemoveFromInput(Grant, Action);
    EXPECT_EQ(ScriptInt(Watcher, TEXT("Removed")), 1);
    // Three world ticks of 0.1 each have to give exactly three calls. More would mean that
    // OnTickDone fires more than once a tick, or had fired already before the loop.
    for (int32 Frame = 0; Frame < 3; ++Frame) World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_EQ(ScriptInt(Watcher, TEXT("Ticks")), 3);
    // The fixture's TearDown resets the other three statics but not this one.
    UAbilitiesReachTestLibrary::Watcher = nullptr;
}

// A script adds and removes many items at once and asks where items would go: what does not fit or
// is not there stays in its map.
TEST_F(FInventoryFixture, AScriptAddsAndRemovesManyItemsAndAsksWhereTheyGo)
{
    // Two cells in one row. With stacks of 20 stones the chest is full at 40, which the amounts in
    // the script, 50 to add and 45 to take, are chosen to exceed.
    URZ_InventoryComponent* Chest = MakeInventory(FIntPoint(2, 1));
    ASSERT_NE(Chest, nullptr);
    UAbilitiesReachTestLibrary::Inventory = Chest;
    // Emptied first because the check below compares the whole list, and a value left from another
    // test would shift all the answers.
    UAbilitiesReachTestLibrary::Reported.Reset();
    {
        FScriptHost Host;
        // The maps work both ways: they go in with the amounts wanted and come back with what
        // could not be done. Adding 50 stones leaves 50 - 40 = 10 in Add, and taking 45 leaves 45
        // - 40 = 5 in Take. FindStartIndex is asked twice on purpose: the empty chest answers cell
        // 0, and the full one answers -1, since neither a stack with room nor a free cell is left.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Many"), TEXT("Many.as"), R"(
            void main()
            {
                URZ_InventoryComponent@ Chest = AbilitiesReachTestLibrary::GetInventory();
                UClass@ Stone = AbilitiesReachTestLibrary::GetStoneClass();
                UClass@ Crate = AbilitiesReachTestLibrary::GetCrateClass();
                AbilitiesReachTestLibrary::Report(Chest.GetMaxStackSize(Stone));
                AbilitiesReachTestLibrary::Report(Chest.GetSlotSize(Crate).X);
                AbilitiesReachTestLibrary::Report(Chest.FindStartIndex(Stone, 1));
                map<UClass@, int> Add;
                Add[Stone] = 50;
                Chest.AddItemsToInventory(Add);
                AbilitiesReachTestLibrary::Report(Add[Stone]);
                AbilitiesReachTestLibrary::Report(Chest.FindStartIndex(Stone, 1));
                AbilitiesReachTestLibrary::Report(Chest.GetEntryMaxStackSize(Chest.GetEntryByIndex(1)));
                map<UClass@, int> Take;
                Take[Stone] = 45;
                Chest.RemoveItemsFromInventory(Take);
                AbilitiesReachTestLibrary::Report(Take[Stone]);
            }
        )"));
        // Unlike the Fill script, this one has no early return. It reports seven answers in turn:
        // stack size, crate width, first start cell, stones left over, start cell when full, stack
        // size asked through the entry in cell 1, and stones not found. The place of a wrong value
        // in the list therefore names the call that gave it.
        EXPECT_TRUE(Host.CallFunction(TEXT("Many"), TEXT("void main()")));
    }
    // Stones stack to 20 and a crate is two wide; two cells take 40 of 50 stones, and 40 of 45
    // are there to be taken.
    EXPECT_EQ(UAbilitiesReachTestLibrary::Reported, (TArray<int32>{20, 2, 0, 10, -1, 20, 5}));
    // Asking for more than there is does not refuse the whole request: the 40 stones present are
    // taken, and the shortfall stays in the map.
    EXPECT_EQ(Chest->GetItemCount(), 0);
    ExpectConsistent(Chest);
    UAbilitiesReachTestLibrary::Reported.Reset();
    UAbilitiesReachTestLibrary::Inventory = nullptr;
}

// A script effect class names its applications: TryGetSpecDisplayName answers with the script's
// text; a native effect gives none.
TEST_F(FTwAbilityTest, AScriptEffectNamesItsApplications)
{
    FScriptHost Host;
    // The override splits at level 2: a spec above it is "Very warm" and any other is "Warm".
    // Having two texts matters, since an override that never saw the real spec could still return
    // one fixed text.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Named"), TEXT("Named.as"), R"(
        class UWarmthEffect : UTarnwickGameplayEffect
        {
            bool OnTryGetSpecDisplayName(const FGameplayEffectSpec&in Spec, FText&out Text) const override
            {
                if (Spec.Level > 2.0f) Text = FText("Very warm");
                else Text = FText("Warm");
                return true;
            }
        }
    )"));
    // The class is looked up by the name it has in the script, and the ASSERT catches a script
    // class that the host does not know.
    UClass* WarmthClass = Host.FindScriptClass(TEXT("UWarmthEffect"));
    ASSERT_NE(WarmthClass, nullptr);
    // The class default object is enough, as the method is const and its answer depends on the
    // spec alone. The cast also shows that the script class really derives from the native effect.
    const auto* Warmth = Cast<UTarnwickGameplayEffect>(WarmthClass->GetDefaultObject());
    ASSERT_NE(Warmth, nullptr);
    FText Text;
    // C++ calls the native TryGetSpecDisplayName, and the text comes from the script's
    // OnTryGetSpecDisplayName, so the call passes through the native method into the override. The
    // spec's last argument is its level, and 3 is above the script's limit of 2.
    EXPECT_TRUE(Warmth->TryGetSpecDisplayName(FGameplayEffectSpec(Warmth, FGameplayEffectContextHandle(), 3.0f), Text));
    EXPECT_EQ(Text.ToString(), FString(TEXT("Very warm")));
    // The level is 1 now, and the same Text goes in again, so this call has to replace "Very warm"
    // and not merely leave something there.
    EXPECT_TRUE(Warmth->TryGetSpecDisplayName(FGameplayEffectSpec(Warmth, FGameplayEffectContextHandle(), 1.0f), Text));
    EXPECT_EQ(Text.ToString(), FString(TEXT("Warm")));

    const UTarnwickGameplayEffect* Native = GetDefault<UTwTestTagEffect>();
    // Only the return value is checked for the native effect. Text still holds what the earlier
    // calls put in it, so its content would prove nothing here.
    EXPECT_FALSE(Native->TryGetSpecDisplayName(FGameplayEffectSpec(Native, FGameplayEffectContextHandle(), 1.0f), Text));
}

// A script ability class says which triggers it would cause; a native ability causes none.
TEST_F(FTwAbilityTest, AScriptAbilitySaysWhichTriggersItWouldCause)
{
    FScriptHost Host;
    // The script says yes when the trigger comes from a gameplay event and carries a tag. It tells
    // that a tag is present by comparing with a default FGameplayTag, which is the empty one.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Triggers"), TEXT("Triggers.as"), R"(
        class UAlarmAbility : UTarnwickGameplayAbility
        {
            bool GetWouldActivateTrigger(const FAbilityTriggerData&in Tag) const override
            {
                FGameplayTag None;
                return Tag.TriggerSource == EGameplayAbilityTriggerSource::GameplayEvent && !(Tag.TriggerTag == None);
            }
        }
    )"));
    UClass* AlarmClass = Host.FindScriptClass(TEXT("UAlarmAbility"));
    ASSERT_NE(AlarmClass, nullptr);
    // The question is put to the class default object, so no ability has to be granted or
    // activated to learn which triggers it would cause.
    const auto* Alarm = Cast<UTarnwickGameplayAbility>(AlarmClass->GetDefaultObject());
    ASSERT_NE(Alarm, nullptr);
    FAbilityTriggerData Trigger;
    // The tag is set once and kept for all three questions, so only the source and the class asked
    // change between them.
    Trigger.TriggerTag = TwAbilityTest::Watched();
    Trigger.TriggerSource = EGameplayAbilityTriggerSource::GameplayEvent;
    EXPECT_TRUE(Alarm->GetWouldActivateTrigger(Trigger));
    // Nothing but the source differs from the trigger that was just accepted, so the refusal has
    // to come from the script's check of TriggerSource.
    Trigger.TriggerSource = EGameplayAbilityTriggerSource::OwnedTagAdded;
    EXPECT_FALSE(Alarm->GetWouldActivateTrigger(Trigger));
    // Put back to the source that the script class accepted. The false from the native ability
    // then comes from the class and not from the trigger.
    Trigger.TriggerSource = EGameplayAbilityTriggerSource::GameplayEvent;
    EXPECT_FALSE(GetDefault<UTwTestAbility>()->GetWouldActivateTrigger(Trigger));
}

// A script wraps climb data into target data, adds it to an event and reads it back from both; the
// handle holds no interactable data.
TEST(AbilitiesScripts, AScriptWrapsTargetDataAndReadsItBack)
{
    FScriptHost Host;
    // The return code names the step that failed. 1: the climb data does not come back from the
    // handle. 2: the handle gives interactable data it was never given. 3: an event without target
    // data claims to have some. 4: the event does not give back the data added to it. Step 3 has
    // to run before AddTargetDataHandle, while the event is still empty. Comparing floats with !=
    // is fine for 3.5, which a float holds exactly.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Targets"), TEXT("Targets.as"), R"(
        int Run()
        {
            FRZ_ClimbData Climb;
            Climb.ClimbDifficulty = 3.5f;
            FGameplayAbilityTargetDataHandle Handle = TarnwickGASFunctionLibrary::AbilityTargetDataFromClimbTarget(Climb);
            FRZ_ClimbData Back;
            FRZ_InteractableTargetData Other;
            if (!TarnwickGASFunctionLibrary::TryGetClimbTargetByHandle(Handle, Back) || Back.ClimbDifficulty != 3.5f) return 1;
            if (TarnwickGASFunctionLibrary::TryGetInteractableDataByHandle(Handle, Other)) return 2;
            FGameplayEventData Event;
            FRZ_ClimbData FromEvent;
            if (TarnwickGASFunctionLibrary::TryGetTargetingClimbData(Event, FromEvent)) return 3;
            TarnwickGASFunctionLibrary::AddTargetDataHandle(Event, Handle);
            if (!TarnwickGASFunctionLibrary::TryGetTargetingClimbData(Event, FromEvent) || FromEvent.ClimbDifficulty != 3.5f) return 4;
            return 0;
        }
    )"));
    // Compared with an optional that holds 0, so a result without a value does not pass either.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Targets"), "int Run()"), TOptional<int32>(0));
}

// A script reads an event's start and end locations and the kind of each, and copies them; an event
// without a location reads nothing.
TEST(AbilitiesScripts, AScriptReadsAnEventsTargetingLocations)
{
    FScriptHost Host;
    // Again the code names the step. 1: no location was found in the event. 2: the source position
    // is wrong. 3 and 4: the target's kind or position is wrong. 5: a copied struct lost its
    // target position. 6: an event without target data claims to have a location. The last call
    // passes Copy as its output because its values are no longer needed by then.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Locations"), TEXT("Locations.as"), R"(
        int Run(const FGameplayEventData&in Event)
        {
            FGameplayAbilityTargetData_LocationInfo Info;
            if (!TarnwickGASFunctionLibrary::TryGetTargetingLocationInfo(Event, Info)) return 1;
            if (Info.SourceLocation.LiteralTransform.Translation.X != 1.0f) return 2;
            if (Info.TargetLocation.LocationType != EGameplayAbilityTargetingLocationType::ActorTransform) return 3;
            if (Info.TargetLocation.LiteralTransform.Translation.Z != 5.0f) return 4;
            FGameplayAbilityTargetData_LocationInfo Copy = Info;
            if (Copy.TargetLocation.LiteralTransform.Translation.Z != 5.0f) return 5;
            FGameplayEventData Empty;
            return TarnwickGASFunctionLibrary::TryGetTargetingLocationInfo(Empty, Copy) ? 6 : 0;
        }
    )"));
    // The source and the target are marked on different axes, X = 1 and Z = 5, so a mix-up of the
    // two would read 0 where the script expects a value. Both are whole numbers that a float holds
    // exactly, as the script compares them without a tolerance.
    auto Location = MakeShared<FGameplayAbilityTargetData_LocationInfo>();
    Location->SourceLocation.LiteralTransform.SetTranslation(FVector(1, 0, 0));
    // The kind is set on the target alone, and the script checks it there.
    Location->TargetLocation.LocationType = EGameplayAbilityTargetingLocationType::ActorTransform;
    Location->TargetLocation.LiteralTransform.SetTranslation(FVector(0, 0, 5));
    FGameplayEventData Event;
    // The event keeps a shared pointer to the location, so the data lives at least as long as the
    // event that the script reads.
    Event.TargetData.Add(Location);

    // The flag makes the engine return null for an unknown module where other flags would create
    // an empty one, so a wrong name is caught by the ASSERT below.
    AngelScript::asIScriptModule* Module = Host.GetEngine()->GetModule("Locations", AngelScript::asGM_ONLY_IF_EXISTS);
    // The declaration must fit the script function's parameter types and return type, while the
    // parameter's name may be left out. A missing module and a missing function both end as null,
    // so one ASSERT covers the two.
    AngelScript::asIScriptFunction* Run = Module ? Module->GetFunctionByDecl("int Run(const FGameplayEventData&in)") : nullptr;
    ASSERT_NE(Run, nullptr);
    // This script function takes an argument, so the test runs it through a context of its own.
    // The context has to be given back at the end, and for that reason the checks between here and
    // the release are EXPECTs: an ASSERT would return from the test and skip the release.
    AngelScript::asIScriptContext* Context = Host.AcquireContext();
    // Prepare has to come before the argument is set, because it sets up the stack frame that the
    // argument goes into.
    Context->Prepare(Run);
    // Argument 0 is a reference, so it is passed as an address. The script reads this very Event,
    // which therefore has to stay alive until Execute is done.
    Context->SetArgAddress(0, &Event);
    const bool bRan = Host.Execute(Context);
    EXPECT_TRUE(bRan);
    // The return value means something only after a run that finished. Otherwise 99 takes its
    // place, which lies outside the script's codes 0 to 6 and so cannot be mistaken for success or
    // for one of its steps.
    EXPECT_EQ(bRan ? Context->GetReturnDWord() : 99u, 0u);
    // Released last, after the return value has been read from the context.
    Host.ReleaseContext(Context);
}

TEST(AbilitiesScripts, EveryNameTheAbilitiesAndTheInventoryGiveScriptsIsReachable)
{
    // Each row of AbilitiesNames gives a type, a name and the way scripts are to use it: call it,
    // override it, bind to it, read it or assign it. InventorySize, for one, is listed as Property
    // and not AssignableProperty, in line with the assignment that the compile test refuses. The
    // table also holds overrides such as OnInputPressed, which the statements on Self do not
    // cover. Comparing with an empty list, and not with a count, lets a failure print the names
    // concerned.
    EXPECT_EQ(FindNamesScriptsCannotReach(AbilitiesNames), TArray<FString>());
}
