#pragma once

#include "Character/RZ_CharacterBase.h"

class UTarnwickCameraComponent;
class UTarnwickInventoryComponent;
class UTarnwickSpringArmComponent;
class UTarnwickWalkComponent;
class UCameraComponent;
class URZ_CharacterCustomizationComponent;
class URZ_TovelkIdentityComponent;

// The player's gnome as the game spawns it for each player: the character base with the walk,
// camera and inventory components and the camera rig (spring arm and camera), configured by the
// player gnome's data asset (DefaultDataAsset, loaded when the gnome is made unless its class
// defaults name another).
class ATarnwickPlayerGnome : public ARZ_CharacterBase
{
    DECLARE_CLASS(ATarnwickPlayerGnome, ARZ_CharacterBase)

public:
    ATarnwickPlayerGnome();

    void PreInitializeComponents() override;
    // Dresses the gnome from its preset (DefaultCustomizationPreset) where it has authority.
    void PostInitializeComponents() override;
    // The server gives the possessing player's identity this gnome as its avatar.
    void PossessedBy(AController* NewController) override;

    // "look <body mesh>, identity <identity name>" of the world's first player gnome ("none" for
    // what it lacks; "no gnome" without one).
    static FString DescribeFirstPlayerGnome(const UWorld* World);

    static const TCHAR* DefaultDataAsset;
    // The look the gnome starts with (until the data asset carries its base presets).
    static const TCHAR* DefaultCustomizationPreset;

    TObjectPtr<UTarnwickWalkComponent> Walk;
    TObjectPtr<UTarnwickCameraComponent> Look;
    TObjectPtr<UTarnwickInventoryComponent> Inventory;
    TObjectPtr<UTarnwickSpringArmComponent> CameraBoom;
    TObjectPtr<UCameraComponent> FollowCamera;
    TObjectPtr<URZ_CharacterCustomizationComponent> Customization;
    TObjectPtr<URZ_TovelkIdentityComponent> Identity;

private:
    void AttachPlayerIdentity();
};
