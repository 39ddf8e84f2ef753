#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"

class UCapsuleComponent;
class UPrimitiveComponent;
class USphereComponent;

// A weapon held in the world whose hit shapes report overlaps only while a swing is active. Every
// shape component the actor owns is a hit shape; they start inert at begin play.
class ATarnwickMeleeWeapon : public AActor
{
    DECLARE_CLASS(ATarnwickMeleeWeapon, AActor)

public:
    ATarnwickMeleeWeapon();

    // Switches the overlap events of every hit shape on or off.
    void SetHitboxActive(bool Activate);
    // True when both "Root" and "HitBox" report overlaps (other hit shapes are not asked).
    bool GetHitboxActive() const;

    void BeginPlay() override;

    TObjectPtr<USphereComponent> SphereComponent;
    TObjectPtr<UCapsuleComponent> CapsuleComponent;
    // Filled at begin play.
    TSet<TWeakObjectPtr<UPrimitiveComponent>> HitBoxes;
};

// A ranged weapon: the melee weapon's hit shapes, nothing of its own.
class ARZ_RangedWeapon : public ATarnwickMeleeWeapon
{
    DECLARE_CLASS(ARZ_RangedWeapon, ATarnwickMeleeWeapon)

public:
    ARZ_RangedWeapon() = default;
};
