#pragma once

#include "CoreMinimal.h"
#include "GameplayTag.h"
#include "Misc/Optional.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

class AActor;
class ARZ_CharacterBase;
class UCharacterComponentDataAsset;
class UCharacterPrimaryDataAsset;

// Character queries for scripts; any actor (or none) may be given.
class URZ_CharacterFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_CharacterFunctionLibrary, UObject)

public:
    static UCharacterPrimaryDataAsset* GetCharacterDataAsset(const AActor* InActor);
    static FGameplayTag GetCharacterTag(const AActor* InActor);
    static UCharacterComponentDataAsset* GetComponentDataAssetByType(const AActor* InActor, TSubclassOf<UCharacterComponentDataAsset> InType);
    template <typename T>
    static T* GetComponentDataAssetByType(const AActor* InActor)
    {
        return Cast<T>(GetComponentDataAssetByType(InActor, T::StaticClass()));
    }
    // The root's world transform lowered by the capsule's unscaled half height (the feet).
    static FTransform GetFeetTransform(const AActor* InActor);
    static bool IsDead(const AActor* InActor);
    // Without authority the pawn's own answer; with it, whether the pawn's controller is the
    // world's first local player controller.
    static bool IsLocallyControlled(const AActor* InActor);
};

// Moves a character with authority to a saved transform, when one is given.
void URZ_CharacterFunctionLibrary_ApplySavedPlayerTransform(ARZ_CharacterBase* Character, const TOptional<FTransform>& Transform);
