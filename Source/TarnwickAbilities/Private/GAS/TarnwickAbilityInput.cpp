/*
 * Registers the input data assets and finds the input action that belongs to a tag. A config holds
 * native and ability actions in separate lists, and its two finders share one search, differing in
 * the list they read and the text they log. A miss returns null and is logged as an error only if
 * the caller asks for it, so callers that probe several configs can stay quiet.
 */
#include "GAS/TarnwickAbilityInput.h"

#include "GAS/TarnwickAbilitySet.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

// OnGive is read when an ability set grants the ability, OnSpawn when the component reactivates
// its abilities, and the two input policies when queued input is processed.
IMPLEMENT_ENUM(ETarnwickAbilityActivationPolicy)
    .Value("OnInputTriggered", ETarnwickAbilityActivationPolicy::OnInputTriggered)
    .Value("WhileInputActive", ETarnwickAbilityActivationPolicy::WhileInputActive)
    .Value("OnSpawn", ETarnwickAbilityActivationPolicy::OnSpawn)
    .Value("OnGive", ETarnwickAbilityActivationPolicy::OnGive);

IMPLEMENT_CLASS(URZ_AbilityInputAction).Property("InputTag", &ThisClass::InputTag, CPF_Edit);

IMPLEMENT_STRUCT(FTarnwickInputAction)
    .Property("InputAction", &ThisStruct::InputAction, CPF_Edit)
    .Property("InputTag", &ThisStruct::InputTag, CPF_Edit);

IMPLEMENT_CLASS(UTarnwickInputConfig)
    .Property("NativeInputActions", &ThisClass::NativeInputActions, CPF_Edit)
    .Property("AbilityInputActions", &ThisClass::AbilityInputActions, CPF_Edit)
    .Function("FindNativeInputActionForTag", &ThisClass::FindNativeInputActionForTag, FUNC_BlueprintCallable | FUNC_Const, {"InputTag", "bLogNotFound"})
    .Function("FindAbilityInputActionForTag", &ThisClass::FindAbilityInputActionForTag, FUNC_BlueprintCallable | FUNC_Const, {"InputTag", "bLogNotFound"});

IMPLEMENT_CLASS(UAbilitySystemComponentDataAsset)
    .Property("AbilitySets", &ThisClass::AbilitySets, CPF_Edit)
    .Property("InputConfigs", &ThisClass::InputConfigs, CPF_Edit)
    .Property("DefaultBlockTags", &ThisClass::DefaultBlockTags, CPF_Edit)
    .Property("DefaultFactionTag", &ThisClass::DefaultFactionTag, CPF_Edit);

namespace
{
const URZ_AbilityInputAction* FindInputActionIn(const TArray<FTarnwickInputAction>& Actions, const FGameplayTag& InputTag)
{
    for (const FTarnwickInputAction& Entry : Actions)
    {
        // An entry without an action is passed over, so a later entry with the same tag can still
        // match. Among usable duplicates the first wins. The comparison is exact: searching for a
        // parent tag does not find an entry with its child.
        if (Entry.InputAction && Entry.InputTag == InputTag) return Entry.InputAction.Get();
    }
    return nullptr;
}
}

const URZ_AbilityInputAction* UTarnwickInputConfig::FindNativeInputActionForTag(const FGameplayTag& InputTag, bool bLogNotFound) const
{
    const URZ_AbilityInputAction* Found = FindInputActionIn(NativeInputActions, InputTag);
    if (!Found && bLogNotFound)
    {
        UE_LOG(LogTarnwick, Error, TEXT("Can't find NativeInputAction for InputTag [%s] on InputConfig [%s]."), *InputTag.ToString(), *GetName());
    }
    return Found;
}

const URZ_AbilityInputAction* UTarnwickInputConfig::FindAbilityInputActionForTag(const FGameplayTag& InputTag, bool bLogNotFound) const
{
    const URZ_AbilityInputAction* Found = FindInputActionIn(AbilityInputActions, InputTag);
    if (!Found && bLogNotFound)
    {
        UE_LOG(LogTarnwick, Error, TEXT("Can't find AbilityInputAction for InputTag [%s] on InputConfig [%s]."), *InputTag.ToString(), *GetName());
    }
    return Found;
}
