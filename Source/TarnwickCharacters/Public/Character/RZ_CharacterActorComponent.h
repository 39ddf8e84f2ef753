#pragma once

#include "Character/RZ_ActorComponent.h"
#include "Character/RZ_CharacterActorComponentInterface.h"

class UActorComponent;

// The base of the game's character components: initialization hooks, restart and input set-up,
// and cached references to the owning character and its components.
class URZ_CharacterActorComponent : public URZ_ActorComponent, public IRZ_CharacterActorComponentInterface
{
    DECLARE_CLASS(URZ_CharacterActorComponent, URZ_ActorComponent)

public:
    void Restart() override { ReceiveRestart(); }
    // The owning character applies its character data asset to its components (before their
    // pre-initialization): each takes what it needs from it. Nothing here.
    virtual void OnCharacterPrimaryDataAssetSet() {}
    void SetupInput(UEnhancedInputComponent* EnhancedInputComponent) override { ReceiveSetupInput(EnhancedInputComponent); }

    // Each answers at once when its cache is valid, else caches from the owner and answers whether
    // the cache is valid now.
    bool CacheOwnerAsBaseCharacter();
    bool CacheTarnwickCharacterMovementComponent();
    bool CacheDarerOroriCharacterMovementComponent();
    bool CacheTarnwickAbilitySystemComponent();

    ARZ_CharacterBase* GetAsBaseCharacter() const;
    UActorComponent* GetAsCharacterMovementComponent() const { return CachedBaseMovementComponent.Get(); }
    UActorComponent* GetAsDarerOroriCharacterMovementComponent() const { return CachedGnomeMovementComponent.Get(); }

    void ReceiveRestart();
    void ReceiveSetupInput(UEnhancedInputComponent* EnhancedInputComponent);
    void ReceiveRestart_Implementation() {}
    void ReceiveSetupInput_Implementation(UEnhancedInputComponent* EnhancedInputComponent) {}
};
