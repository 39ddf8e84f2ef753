#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameFramework/PlayerState.h"
#include "UObject/DynamicDelegates.h"

class URZ_PlayerSaveComponent;
class URZ_TovelkIdentityRuntimeData;
class URZ_UIVisibilityComponent;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FTarnwickOnPlayerNameUpdated, const FString&, NewName);

// The player's public state: the creature identity that also names the player, the player's save
// component and its UI visibility.
class ATarnwickPlayerState : public APlayerState
{
    DECLARE_CLASS(ATarnwickPlayerState, APlayerState)

public:
    ATarnwickPlayerState();

    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    // The save component follows a valid new owner; the owning controller's identity attachment is refreshed.
    void SetOwner(AActor* NewOwner) override;
    void SetPlayerName(const FString& S) override;
    // The identity's display name when there is an identity, else the stored name (custom player
    // names are on: GetPlayerName answers this).
    FString GetPlayerNameCustom() const override;
    // Outside a standalone game, every game controller of the world is sent this player's welcome.
    void HandleWelcomeMessage() override;

    // The identity changed (replication, or the server after changing it): moves the name binding
    // from the previous identity to the new one and announces the name.
    void OnRep_CharacterIdentity(URZ_TovelkIdentityRuntimeData* PreviousIdentity);
    void OnIdentityDisplayNameChanged();
    // The server's way to change the identity.
    void SetCharacterIdentity(URZ_TovelkIdentityRuntimeData* NewIdentity);

    // Inventories reach a player's visible UI tags through this player state's UI visibility component.
    static void BindInventoryUIVisibility();
    static void UnbindInventoryUIVisibility();

    // The displayed name may have changed; scripts bind to it.
    FTarnwickOnPlayerNameUpdated OnPlayerNameUpdated;
    TObjectPtr<URZ_UIVisibilityComponent> UIVisibilityComponent;
    TObjectPtr<URZ_PlayerSaveComponent> PlayerSaveComponent;
    TObjectPtr<URZ_TovelkIdentityRuntimeData> CharacterIdentity;

private:
    void RefreshOwnerIdentityAttachment();
    void BroadcastWelcome();
    void BindIdentityName(URZ_TovelkIdentityRuntimeData* Identity);
    void UnbindIdentityName(URZ_TovelkIdentityRuntimeData* Identity);

    FDelegateHandle IdentityNameHandle;
    TWeakObjectPtr<URZ_TovelkIdentityRuntimeData> BoundIdentity;
};

// The player state's join flow; scripts implement it.
class UTarnwickPlayerJoinFlowComponent : public UActorComponent
{
    DECLARE_CLASS(UTarnwickPlayerJoinFlowComponent, UActorComponent)

public:
    UTarnwickPlayerJoinFlowComponent() = default;
};
