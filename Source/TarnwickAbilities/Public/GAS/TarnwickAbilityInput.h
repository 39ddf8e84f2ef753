#pragma once

#include "CoreMinimal.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Engine/DataAsset.h"
#include "InputAction.h"
#include "GameplayTagContainer.h"
#include "Templates/Function.h"
#include "UObject/ObjectPtr.h"

class UTarnwickAbilitySet;

// How an ability is activated.
enum class ETarnwickAbilityActivationPolicy : uint8
{
    // Once when its input is pressed.
    OnInputTriggered = 0,
    // While its input is held; cancelled when the input is released.
    WhileInputActive = 1,
    // By ReactivateOnSpawnAbilities after the character is spawned.
    OnSpawn = 2,
    // Once, at the moment it is granted.
    OnGive = 3,
};
DECLARE_ENUM(ETarnwickAbilityActivationPolicy)

// An input action that can drive abilities: it carries the input tag its bindings pass on.
class URZ_AbilityInputAction : public UInputAction
{
    DECLARE_CLASS(URZ_AbilityInputAction, UInputAction)

public:
    URZ_AbilityInputAction() = default;

    FGameplayTag InputTag;
};

// When a bound action calls its handler.
enum class ETarnwickInputTriggerEvent : uint8
{
    Started,
    Triggered,
    Completed,
};

// What the ability system needs of an input component: binding an action's trigger event to a
// handler that receives the binding's tag, and removing a binding by its handle. The game's input
// component implements it.
class ITarnwickAbilityInputBinder
{
public:
    using FTagHandler = TFunction<void(FGameplayTag)>;
    virtual ~ITarnwickAbilityInputBinder() = default;
    // The handle of the new binding (never INDEX_NONE for a made binding).
    virtual int32 BindAbilityAction(const UObject* Action, ETarnwickInputTriggerEvent TriggerEvent, FGameplayTag Tag, FTagHandler Handler) = 0;
    virtual bool RemoveBindingByHandle(int32 Handle) = 0;
};

// One action of an input config and its input tag.
struct FTarnwickInputAction
{
    DECLARE_STRUCT(FTarnwickInputAction)

    TObjectPtr<URZ_AbilityInputAction> InputAction;
    FGameplayTag InputTag;
};

// Maps input tags to input actions.
class UTarnwickInputConfig : public UDataAsset
{
    DECLARE_CLASS(UTarnwickInputConfig, UDataAsset)

public:
    UTarnwickInputConfig() = default;

    // The action of the first entry with an action and this tag; null (with an Error when asked) otherwise.
    const URZ_AbilityInputAction* FindNativeInputActionForTag(const FGameplayTag& InputTag, bool bLogNotFound = true) const;
    const URZ_AbilityInputAction* FindAbilityInputActionForTag(const FGameplayTag& InputTag, bool bLogNotFound = true) const;

    // Actions handled by native code, not by abilities.
    TArray<FTarnwickInputAction> NativeInputActions;
    // Actions bound to abilities by RegisterInputConfigs.
    TArray<FTarnwickInputAction> AbilityInputActions;
};

// The ability-system part of a character's data: the sets granted at initialisation, the input
// configs and the tags blocked from the start.
class UAbilitySystemComponentDataAsset : public UCharacterComponentDataAsset
{
    DECLARE_CLASS(UAbilitySystemComponentDataAsset, UCharacterComponentDataAsset)

public:
    UAbilitySystemComponentDataAsset() = default;

    TArray<TObjectPtr<UTarnwickAbilitySet>> AbilitySets;
    TArray<TObjectPtr<UTarnwickInputConfig>> InputConfigs;
    FGameplayTagContainer DefaultBlockTags;
    // For other systems; the component does not read it.
    FGameplayTag DefaultFactionTag;
};
