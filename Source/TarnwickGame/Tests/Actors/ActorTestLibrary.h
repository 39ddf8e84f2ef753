#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "UObject/Object.h"

class ATarnwickMeleeWeapon;

// What the actor tests' scripts reach: a container with one more tag (named, as scripts cannot make
// tags), a weapon handed over by the test, and a sink for what a script saw.
class UActorTestLibrary : public UObject
{
    DECLARE_CLASS(UActorTestLibrary, UObject)

public:
    static FGameplayTagContainer WithTag(const FGameplayTagContainer& Tags, FName TagName);
    static ATarnwickMeleeWeapon* GetWeapon() { return Weapon; }
    static void See(bool bValue) { Seen.Add(bValue); }

    static inline ATarnwickMeleeWeapon* Weapon = nullptr;
    static inline TArray<bool> Seen;
};
