#pragma once

#include "Customization/RZ_CustomizationTypes.h"
#include "CoreMinimal.h"
#include "Math/Transform.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class ARZ_CharacterBase;
class UCharacterPrimaryDataAsset;
class UObject;

// One avatar to spawn for an identity: the character class with its data asset and look, where it
// stands, and the three answers the requester waits for.
struct FRZ_AvatarSpawnRequest
{
    UClass* CharacterClass = nullptr;
    UCharacterPrimaryDataAsset* CharacterDataAsset = nullptr;
    FRZ_CharacterCustomizationDescriptor Customization;
    // Location and rotation are both used.
    FTransform SpawnTransform;
    // The actor whose smart object the avatar should take (a bed's owner), if any.
    TWeakObjectPtr<AActor> PreferredSmartObjectActor;
    // Asked before the character finishes spawning; false has it destroyed and the request failed.
    TFunction<bool(ARZ_CharacterBase*)> ValidateSpawnedCharacter;
    TFunction<void(ARZ_CharacterBase*)> OnSpawned;
    TFunction<void()> OnSpawnFailed;
};

// Where avatar representations send their spawns. The identity subsystem holds one; by default it
// is the direct spawner below. Handles are positive; -1 is a refusal.
class IRZ_IdentityAvatarSpawner
{
public:
    virtual ~IRZ_IdentityAvatarSpawner() = default;
    virtual int32 RequestAvatarSpawn(UObject* WorldContextObject, FRZ_AvatarSpawnRequest&& Request) = 0;
    // Cancelling a finished, unknown or already cancelled handle does nothing.
    virtual void CancelAvatarSpawn(int32 Handle) = 0;
};

// Spawns at once inside the request: the character is spawned deferred, given its data asset and
// look, validated, finished, then reported.
class FRZ_DirectAvatarSpawner final : public IRZ_IdentityAvatarSpawner
{
public:
    int32 RequestAvatarSpawn(UObject* WorldContextObject, FRZ_AvatarSpawnRequest&& Request) override;
    void CancelAvatarSpawn(int32 Handle) override {}

private:
    int32 NextHandle = 1;
};
