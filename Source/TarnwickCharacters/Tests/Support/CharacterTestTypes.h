#pragma once

#include "AbilitySystemComponent.h"
#include "Character/RZ_CharacterActorComponent.h"
#include "Character/RZ_CharacterBase.h"
#include "GameplayTagAssetInterface.h"
#include "GameplayTagContainer.h"

#include <string>
#include <vector>

// An ability system component that owns the tags a test gives it.
class UCharacterTestAbilitySystem : public UAbilitySystemComponent, public IGameplayTagAssetInterface
{
    DECLARE_CLASS(UCharacterTestAbilitySystem, UAbilitySystemComponent)

public:
    void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const override { TagContainer.AppendTags(OwnedTags); }
    FGameplayTagContainer OwnedTags;
};

// A character component recording the hooks the character drives, in order.
class UCharacterTestHookComponent : public URZ_CharacterActorComponent
{
    DECLARE_CLASS(UCharacterTestHookComponent, URZ_CharacterActorComponent)

public:
    void OnCharacterPrimaryDataAssetSet() override;
    void PreInitialize() override;
    void PostInitialize() override;
    void Restart() override;
    void SetupInput(UEnhancedInputComponent* EnhancedInputComponent) override;

    std::vector<std::string> Hooks;
    bool bOwnerCachedAtPreInitialize = false;
    bool bOwnerCachedAtDataAssetSet = false;
    UEnhancedInputComponent* InputSeen = nullptr;
};

class UTarnwickWalkComponent;
class UTarnwickCameraComponent;
class UTarnwickInventoryComponent;

// A character whose ability system component owns test tags, with the walk, camera and inventory
// components and a hook recorder.
class ACharacterTestGnome : public ARZ_CharacterBase
{
    DECLARE_CLASS(ACharacterTestGnome, ARZ_CharacterBase)

public:
    ACharacterTestGnome();
    UCharacterTestAbilitySystem* TestAbilities() const { return Cast<UCharacterTestAbilitySystem>(AbilitySystemComponent.Get()); }

    TObjectPtr<UCharacterTestHookComponent> HookComponent;
    TObjectPtr<UTarnwickWalkComponent> Walk;
    TObjectPtr<UTarnwickCameraComponent> Camera;
    TObjectPtr<UTarnwickInventoryComponent> Inventory;
};

FGameplayTag CharacterTestTag(const char* Name);
