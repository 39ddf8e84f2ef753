#pragma once

#include "Character/RZ_CharacterBase.h"

class UTarnwickCameraComponent;
class UTarnwickInventoryComponent;
class UTarnwickSpringArmComponent;
class UTarnwickWalkComponent;
class UCameraComponent;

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

    static const TCHAR* DefaultDataAsset;

    TObjectPtr<UTarnwickWalkComponent> Walk;
    TObjectPtr<UTarnwickCameraComponent> Look;
    TObjectPtr<UTarnwickInventoryComponent> Inventory;
    TObjectPtr<UTarnwickSpringArmComponent> CameraBoom;
    TObjectPtr<UCameraComponent> FollowCamera;
};
