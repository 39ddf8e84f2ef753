#pragma once

#include "CoreMinimal.h"
#include "Customization/RZ_CustomizationTypes.h"
#include "Delegates/Delegate.h"
#include "GameplayTag.h"
#include "Misc/Optional.h"
#include "Templates/SubclassOf.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class ACharacter;
class UCharacterPrimaryDataAsset;
class USceneComponent;
class USmartObjectComponent;
struct FStreamableHandle;

// The handle of one character spawn request; -1 is the invalid handle.
struct FRZ_CharacterSpawnHandle
{
    DECLARE_STRUCT(FRZ_CharacterSpawnHandle)

    int32 Id = -1;

    bool IsValid() const { return Id != -1; }
    bool operator==(const FRZ_CharacterSpawnHandle& Other) const = default;
};

enum class ECharacterSpawnTargetType : uint8
{
    Actor = 0,
    Component = 1,
    Location = 2,
};
DECLARE_ENUM(ECharacterSpawnTargetType)

// Where a character is to stand: at an actor's root, at a component, or at a location.
struct FCharacterSpawnTarget
{
    DECLARE_STRUCT(FCharacterSpawnTarget)

    ECharacterSpawnTargetType TargetType = ECharacterSpawnTargetType::Actor;
    TWeakObjectPtr<AActor> TargetActor;
    TWeakObjectPtr<USceneComponent> TargetComponent;
    FVector TargetLocation = FVector::ZeroVector;
    FRotator TargetRotation = FRotator::ZeroRotator;
};

// A character class and data asset given directly instead of a character tag.
struct FRZ_ExplicitCharacterSpawn
{
    DECLARE_STRUCT(FRZ_ExplicitCharacterSpawn)

    TSubclassOf<ACharacter> ActorClass;
    TObjectPtr<UCharacterPrimaryDataAsset> CharacterData;
};

DECLARE_DELEGATE_ThreeParams(FOnCharacterSpawned, FGameplayTag /*CharacterTag*/, ACharacter* /*Character*/, int32 /*HandleId*/);
// What a script hands to a spawn request: called with the same three values once the character spawned.
DECLARE_DYNAMIC_DELEGATE_ThreeParams(FK2_OnCharacterSpawnedSignature, FGameplayTag, CharacterTag, ACharacter*, SpawnedCharacter, int32, SpawnHandleId);
DECLARE_DELEGATE_RetVal_OneParam(bool, FValidateSpawnedCharacter, ACharacter* /*Character*/);
DECLARE_DELEGATE_OneParam(FOnCharacterSpawnFailed, int32 /*HandleId*/);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnCharacterSpawnedNative, FGameplayTag /*CharacterTag*/, ACharacter* /*Character*/, int32 /*HandleId*/);

// A request to spawn one character. Exactly one of CharacterTag and ExplicitCharacter is given.
struct FCharacterSpawnRequest
{
    DECLARE_STRUCT(FCharacterSpawnRequest)

    // The character kind; its data asset is found by this tag.
    FGameplayTag CharacterTag;
    TOptional<FRZ_ExplicitCharacterSpawn> ExplicitCharacter;
    // The look to apply; its assets are loaded before the spawn.
    TOptional<FRZ_CharacterCustomizationDescriptor> CharacterCustomization;
    FCharacterSpawnTarget CharacterSpawnTarget;
    // When it resolves, a free slot of this smart object is tried first.
    TWeakObjectPtr<USmartObjectComponent> PreferredSpawnSmartObject;
    // Take the rotation from the target (otherwise the zero rotation).
    bool UseRotationForSpawning = false;
    // When the assets are already loaded, spawn within the request call.
    bool SpawnSameFrame = false;
    // Leave the spawned actor unfinished: the OnSpawned callback finishes it.
    bool DeferredSpawning = false;

    // After a successful spawn.
    FOnCharacterSpawned OnSpawned;
    // Asked before the spawn is finished; false rejects the character.
    FValidateSpawnedCharacter ValidateSpawnedCharacter;
    // When the request is cancelled or its spawn fails.
    FOnCharacterSpawnFailed OnSpawnFailed;
};

// A request in flight, from the request until it is spawned or cancelled.
struct FPendingCharacterSpawnHandle
{
    DECLARE_STRUCT(FPendingCharacterSpawnHandle)

    FRZ_CharacterSpawnHandle HandleId;
    FCharacterSpawnRequest SpawnRequest;
    TArray<FSoftObjectPath> AssetsToLoad;
    // Keep the loaded class and assets alive while the request waits.
    TArray<TObjectPtr<UObject>> LoadedCharacterAssets;
    TObjectPtr<UCharacterPrimaryDataAsset> CharacterDataAsset;
    TObjectPtr<UClass> ResolvedCharacterClass;
    TSharedPtr<FStreamableHandle> DataAssetLoadHandle;
    TSharedPtr<FStreamableHandle> AssetsLoadHandle;
};
