#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "InputCoreTypes.h"

class UInputAction;
class UInputModifier;

// One key driving one action, with the modifiers applied to that key's value.
struct FEnhancedActionKeyMapping
{
    DECLARE_STRUCT(FEnhancedActionKeyMapping)

    FEnhancedActionKeyMapping() = default;
    FEnhancedActionKeyMapping(const UInputAction* InAction, const FKey& InKey) : Action(InAction), Key(InKey) {}

    TObjectPtr<const UInputAction> Action;
    FKey Key;
    TArray<TObjectPtr<UInputModifier>> Modifiers;

    // The name under which players may rebind this mapping (the mappings of one context that share
    // a name are its first, second... key); none for a mapping players cannot change.
    FName PlayerMappableName;
    FText DisplayName;
    FText DisplayCategory;
    bool IsPlayerMappable() const { return !PlayerMappableName.IsNone(); }
};

// A set of key mappings a player switches on as a whole (walking, swimming, a zipline), at a
// priority chosen when it is added to the player.
class UInputMappingContext : public UDataAsset
{
    DECLARE_CLASS(UInputMappingContext, UDataAsset)

public:
    FEnhancedActionKeyMapping& MapKey(const UInputAction* Action, const FKey& Key);
    void UnmapKey(const UInputAction* Action, const FKey& Key);
    void UnmapAll() { Mappings.Reset(); }
    const TArray<FEnhancedActionKeyMapping>& GetMappings() const { return Mappings; }

    TArray<FEnhancedActionKeyMapping> Mappings;
};
