#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Customization/RZ_CustomizationTypes.h"
#include "Delegates/DelegateCombinations.h"
#include "Engine/TimerHandle.h"
#include "Internationalization/Text.h"
#include "Templates/SubclassOf.h"

class APawn;
class APlayerController;
class URZ_TovelkAvatarRepresentation;
class URZ_TovelkIdentityRuntimeData;
class URZ_TovelkIdentitySubsystem;

// The outcome of one attempt to bind the player's identity to the controller's pawn.
enum class ERZ_PlayerAttachmentResult : uint8
{
    Attached = 0,
    // No owner, the owner is no player controller, or not on the server.
    NotAuthority = 1,
    // The identity subsystem is missing or its library is not ready.
    WaitingForLibrary = 2,
    // No runtime identity could be had for the player.
    WaitingForIdentity = 3,
    // No pawn, or the pawn is no player gnome.
    WaitingForPlayerPawn = 4,
    // The identity is bound to another avatar.
    AvatarInUse = 5,
    Rejected = 6,
    // A refresh was running already or the pawn changed meanwhile: another one is scheduled.
    Deferred = 7,
};
DECLARE_ENUM(ERZ_PlayerAttachmentResult)

DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnPlayerRuntimeIdentityChanged, URZ_TovelkIdentityRuntimeData*);

// Sits on a player controller and, on the server, binds the player's creature identity to the
// controller's pawn: creates or finds the identity, publishes it on the player state and on itself,
// makes the player gnome its avatar, restores the saved transform, applies a committed
// customization and records where the pawn stands four times a second. Attempts that cannot finish
// yet are retried when something they wait for changes (library ready or restored, identity
// initialized, pawn possessed, player data loaded); several requests in one frame give one attempt.
// On clients it only holds the replicated identity.
class URZ_PlayerIdentityComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_PlayerIdentityComponent, UActorComponent)

public:
    static constexpr float LocationRecordInterval = 0.25f;

    URZ_PlayerIdentityComponent();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // Server: stores the look and name as pending and applies them to the identity when there is
    // one (false when that fails; they stay pending for the next attachment). False without
    // authority or for a descriptor that is not set (IsCommittableLook).
    bool CommitCustomization(const FRZ_CharacterCustomizationDescriptor& Descriptor, const FText& DisplayName);
    // The server's identity of the player (which may be ahead of RuntimeIdentity while a refresh
    // waits); elsewhere the replicated one.
    URZ_TovelkIdentityRuntimeData* GetRuntimeIdentity() const;
    virtual ERZ_PlayerAttachmentResult RefreshAttachment();
    // One attempt on the next tick, however often it is asked for within a frame.
    void RequestAttachmentRefresh();
    bool TryAttachCurrentPawn();

    // A look names its character type and its deform.
    static bool IsCommittableLook(const FRZ_CharacterCustomizationDescriptor& Descriptor)
    {
        return Descriptor.CharacterType.IsValid() && !Descriptor.DeformName.IsNone();
    }

    bool IsAttached() const { return bAttached; }
    bool HasPendingCustomization() const { return PendingCustomization.IsSet(); }
    bool IsRefreshScheduled() const { return RefreshTimer.IsValid(); }

    void OnPawnChanged(APawn* PreviousPawn, APawn* NewPawn);
    void OnIdentityInitialized(URZ_TovelkIdentityRuntimeData* Identity);
    void OnRepresentationChanged(URZ_TovelkIdentityRuntimeData* Identity, URZ_TovelkAvatarRepresentation* Previous,
                                 URZ_TovelkAvatarRepresentation* Current);
    void OnRep_RuntimeIdentity();

    // The controller's component, added (as "PlayerIdentityComponent") when it has none.
    static URZ_PlayerIdentityComponent* FindOrAddTo(APlayerController& Controller);

    // Lets player spawning reach the identities through this component and the identity subsystem.
    static void BindPlayerSpawnLinks();
    static void UnbindPlayerSpawnLinks();

    FRZ_OnPlayerRuntimeIdentityChanged OnRuntimeIdentityChanged;
    TSubclassOf<URZ_TovelkIdentityRuntimeData> RuntimeIdentityClass;
    TObjectPtr<URZ_TovelkIdentityRuntimeData> RuntimeIdentity;
    TOptional<FRZ_CharacterCustomizationDescriptor> PendingCustomization;

private:
    APlayerController* GetAuthorityController() const;
    URZ_TovelkIdentitySubsystem* GetIdentities() const;
    ERZ_PlayerAttachmentResult RefreshAttachmentInner(APlayerController& Controller);
    void SetRuntimeIdentity(URZ_TovelkIdentityRuntimeData* NewIdentity);
    bool ApplyPendingCommit(URZ_TovelkIdentityRuntimeData& Identity);
    void RecordPawnLocation(APawn* Pawn) const;
    void UnbindFromIdentity(URZ_TovelkIdentityRuntimeData* Identity);

    FText PendingDisplayName;
    bool bAttached = false;
    bool bRefreshing = false;
    FTimerHandle RefreshTimer;
    FDelegateHandle SaveLoadHandle;
    FDelegateHandle PawnChangedHandle;
    FDelegateHandle LibraryReadyHandle;
    FDelegateHandle LibraryRestoredHandle;
    FDelegateHandle IdentityInitializedHandle;
    FDelegateHandle RepresentationHandle;
    TWeakObjectPtr<URZ_TovelkIdentityRuntimeData> RepresentationBoundIdentity;
    TWeakObjectPtr<URZ_TovelkIdentitySubsystem> BoundIdentities;
    // The version of PendingCustomization: a commit made while one is applied wins over a retry.
    int32 CommitSerial = 0;
};
