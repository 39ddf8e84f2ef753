#pragma once

#include "CoreMinimal.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityTypes.h"
#include "Templates/Function.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class URZ_TovelkAvatarRepresentation;
class URZ_TovelkIdentityRuntimeData;

DECLARE_MULTICAST_DELEGATE_TwoParams(FRZ_OnAvatarReady, URZ_TovelkAvatarRepresentation*, AActor*);
DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnAvatarRepresentationReleased, URZ_TovelkAvatarRepresentation*);

using FRZ_AvatarProviderCallback = TFunction<void(URZ_TovelkAvatarRepresentation*, AActor*)>;

// One identity represented by one avatar obtained from one provider (server side): asks for the
// avatar's spawn, attaches the spawned character, tells its provider and tears everything down
// when released. Pending -> Active -> Released, or pending -> Released on any failure; a
// released representation never comes back.
class URZ_TovelkAvatarRepresentation : public UObject
{
    DECLARE_CLASS(URZ_TovelkAvatarRepresentation, UObject)

public:
    enum class EState : uint8
    {
        Pending = 1,
        Active = 2,
        Released = 3,
    };

    URZ_TovelkAvatarRepresentation() = default;
    // The world of its outer (the identity).
    UWorld* GetWorld() const override;

    bool IsPending() const { return State == EState::Pending; }
    bool IsActive() const { return State == EState::Active; }
    bool IsReleased() const { return State == EState::Released; }
    AActor* GetAvatar() const { return Avatar.Get(); }
    UObject* GetProvider() const { return Provider.Get(); }
    URZ_TovelkIdentityRuntimeData* GetIdentityRuntime() const { return IdentityRuntime.Get(); }
    ERZ_TovelkWorldPlacement GetExpectedPlacement() const { return ExpectedPlacement; }
    int32 GetSpawnHandle() const { return SpawnHandle; }

    // Asks for the avatar's spawn at Transform; false when it could not be asked or the
    // representation was released meanwhile.
    bool BeginSpawn(const FTransform& Transform);
    // Validates and attaches the character; any failed requirement releases the representation.
    bool AttachAvatar(AActor* Character);
    // Tells the provider, then turns active (or releases for a wrong character).
    void OnAvatarSpawned(AActor* Character);
    void Release(bool bDestroyAvatar);

    FRZ_OnAvatarReady OnAvatarReady;
    FRZ_OnAvatarRepresentationReleased OnReleased;
    TWeakObjectPtr<URZ_TovelkIdentityRuntimeData> IdentityRuntime;
    TWeakObjectPtr<UObject> Provider;
    TWeakObjectPtr<AActor> Avatar;

private:
    friend class URZ_TovelkIdentityRuntimeData;
    void HandleSpawnCompleted(AActor* Character);
    void HandleSpawnFailed();

    FRZ_AvatarProviderCallback ProviderCallback;
    int32 SpawnHandle = -1;
    ERZ_TovelkWorldPlacement ExpectedPlacement = ERZ_TovelkWorldPlacement::CampsiteSystem;
    EState State = EState::Pending;
};
