#pragma once

// An owner actor with the game's ability system component, a plain character as its avatar and an
// active ability, shared by the ability task and waiter tests.

#include "GameFramework/Actor.h"
#include "GameFramework/Character.h"
#include "TarnwickAbilityTestTypes.h"

class ATwTaskOwner : public AActor
{
    DECLARE_CLASS(ATwTaskOwner, AActor)

public:
    ATwTaskOwner();
    TObjectPtr<UTarnwickAbilitySystemComponent> AbilitySystem;
};

class FTwAvatarAbilityTest : public FTwAbilityTest
{
protected:
    void SetUp() override;

    // Grants AbilityClass to Owner and activates it; the active instance.
    UTwTestAbility* GrantAndActivate(UClass* AbilityClass);

    ATwTaskOwner* Owner = nullptr;
    ACharacter* Character = nullptr;
    UTwTestAbility* Ability = nullptr;
};
