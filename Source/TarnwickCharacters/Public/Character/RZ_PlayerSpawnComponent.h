#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityTypes.h"
#include "GameplayTag.h"
#include "Misc/Optional.h"
#include "Templates/Function.h"

class ACharacter;
class APlayerController;
class APlayerState;
class UWorld;

// What player spawning asks of the identities: bound by the identity subsystem and the player's
// identity component. Unbound, a world has no identity library to wait for, no player has a saved
// location or a pending look, and nothing is attached.
struct FRZ_PlayerSpawnIdentityLinks
{
    // Whether the world's identity library is ready.
    static TFunction<bool(const UWorld&)>& IsIdentityLibraryReady();
    // The saved world location of the player's identity.
    static TFunction<TOptional<FRZ_IdentityWorldLocation>(const APlayerState&)>& FindPlayerSavedLocation();
    // Whether the controller's identity component holds a pending customization request.
    static TFunction<bool(const APlayerController&)>& HasPendingCustomization();
    // Attaches the player's identity to the controller's current pawn.
    static TFunction<bool(APlayerController&)>& TryAttachCurrentPawn();
};

// The player controller's component that spawns the player's gnome ("Character.Gnome.Player") at
// the player's saved location, or takes over a pawn that already is one: it loads the player's
// saved data onto the character before the character is finished, possesses it and attaches the
// player's identity. A client asks the server to do it.
class URZ_PlayerSpawnComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_PlayerSpawnComponent, UActorComponent)

public:
    URZ_PlayerSpawnComponent();

    // The tag of the player's gnome.
    static FGameplayTag GetPlayerCharacterTag();

    void SpawnPlayerCharacter();
    // Reliable call from the owning client.
    void Server_SpawnPlayerCharacter();
    void Server_SpawnPlayerCharacter_Implementation();

    // The OnSpawned callback of the player's spawn request.
    void OnPlayerCharacterSpawned(FGameplayTag CharacterTag, ACharacter* InCharacter, int32 InHandle);

    // Whether a retry is waiting for the next tick, or a spawn request for this player is in flight.
    bool IsSpawnInProgress() const;

protected:
    void OnPlayerCharacterReady(ACharacter* InCharacter, bool bSpawned);

private:
    void RetryNextTick();

    int32 PendingSpawnHandleId = -1;
    bool bRetryScheduled = false;
};

// The player's saved transform when it was saved on the current level: none while a customization
// request is pending, or when the saved location has no level, an unusable transform or another
// level's name.
TOptional<FTransform> URZ_CharacterFunctionLibrary_GetSavedPlayerTransform(const APlayerState* PlayerState);
