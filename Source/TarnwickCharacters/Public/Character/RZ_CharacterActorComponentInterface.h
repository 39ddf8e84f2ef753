#pragma once

#include "CoreMinimal.h"
#include "UObject/ScriptInterface.h"
#include "UObject/WeakObjectPtr.h"

class ARZ_CharacterBase;
class UActorComponent;
class UAbilitySystemComponent;
class UEnhancedInputComponent;

class URZ_CharacterActorComponentInterface : public UInterface
{
    DECLARE_CLASS(URZ_CharacterActorComponentInterface, UInterface)
};

// A character's component that the character restarts and sets up for player input, keeping
// references to the character and its movement and ability components (cached again before each of
// the character's hooks).
class IRZ_CharacterActorComponentInterface
{
    DECLARE_INTERFACE_BODY(IRZ_CharacterActorComponentInterface, URZ_CharacterActorComponentInterface)

public:
    virtual void Restart() = 0;
    virtual void SetupInput(UEnhancedInputComponent* EnhancedInputComponent) = 0;

    // Takes the references from Component's owner; a null or dying component is reported and
    // changes nothing.
    void CacheReferences(UActorComponent* Component);

    // The movement components' classes, by their names in the game's script package (the character
    // movement classes register there).
    static UClass* FindBaseMovementComponentClass();
    static UClass* FindGnomeMovementComponentClass();

    TWeakObjectPtr<ARZ_CharacterBase> CachedCharacter;
    TWeakObjectPtr<UActorComponent> CachedBaseMovementComponent;
    TWeakObjectPtr<UActorComponent> CachedGnomeMovementComponent;
    TWeakObjectPtr<UAbilitySystemComponent> CachedAbilitySystemComponent;
};
