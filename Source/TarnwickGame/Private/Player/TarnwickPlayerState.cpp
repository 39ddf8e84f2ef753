/*
 * Keeps the player's displayed name in step with the character identity, and sets up the player's
 * save and UI visibility components. The server assigns the identity, replication carries it to
 * clients, and both sides run the same handler to move the name subscription and tell listeners.
 * Changes of owner initialize the save component and ask the controller's identity component to
 * refresh. Welcome messages go out through the player controllers, and a set of hooks lets the
 * inventory code reach the UI visibility component.
 */
#include "Player/TarnwickPlayerState.h"

#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "EngineUtils.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Player/RZ_PlayerIdentityComponent.h"
#include "Player/TarnwickPlayerController.h"
#include "RZ_PlayerSaveComponent.h"
#include "Save/RZ_GameLocalPlayerSaveLoadObject.h"
#include "UI/RZ_UIVisibilityComponent.h"
#include "Inventory/RZ_InventoryComponent.h"
#include "UObject/ReflectionBuilder.h"

// CharacterIdentity replicates without a condition, and its arrival on a client runs
// OnRep_CharacterIdentity, which does the rebinding there.
IMPLEMENT_CLASS(ATarnwickPlayerState)
    .Property("OnPlayerNameUpdated", &ThisClass::OnPlayerNameUpdated, CPF_BlueprintAssignable)
    .Property("UIVisibilityComponent", &ThisClass::UIVisibilityComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("PlayerSaveComponent", &ThisClass::PlayerSaveComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("CharacterIdentity", &ThisClass::CharacterIdentity, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated(COND_None, &ThisClass::OnRep_CharacterIdentity)
    .Function("OnIdentityDisplayNameChanged", &ThisClass::OnIdentityDisplayNameChanged, FUNC_BlueprintCallable);
IMPLEMENT_CLASS(UTarnwickPlayerJoinFlowComponent);

ATarnwickPlayerState::ATarnwickPlayerState()
{
    UIVisibilityComponent = CreateDefaultSubobject<URZ_UIVisibilityComponent>(TEXT("UIVisibilityComponent"));
    PlayerSaveComponent = CreateDefaultSubobject<URZ_PlayerSaveComponent>(TEXT("PlayerSaveComponent"));
    // The local file remembers whether the player has been through the first-time flow.
    PlayerSaveComponent->LocalPlayerSaveLoadObjectClass = URZ_GameLocalPlayerSaveLoadObject::StaticClass();
    // The displayed name is the identity's (GetPlayerNameCustom).
    bUseCustomPlayerNames = true;
}

void ATarnwickPlayerState::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // The subscription is dropped before the parent ends play, so a later rename of the identity
    // no longer reaches this player state.
    UnbindIdentityName(BoundIdentity.Get());
    Super::EndPlay(EndPlayReason);
}

void ATarnwickPlayerState::SetOwner(AActor* NewOwner)
{
    Super::SetOwner(NewOwner);
    // The owner may be null or something other than a player controller; the save component is
    // then left as it is, while the identity refresh below still runs.
    if (APlayerController* Controller = Cast<APlayerController>(NewOwner); IsValid(Controller) && PlayerSaveComponent)
    {
        PlayerSaveComponent->InitializeFrom(Controller);
    }
    RefreshOwnerIdentityAttachment();
}

void ATarnwickPlayerState::RefreshOwnerIdentityAttachment()
{
    const AController* Owning = GetOwningController();
    // No owning controller, or one without an identity component, is a normal case and leaves
    // nothing to refresh.
    if (URZ_PlayerIdentityComponent* Identity = Owning ? Owning->FindComponentByClass<URZ_PlayerIdentityComponent>() : nullptr)
    {
        Identity->RequestAttachmentRefresh();
    }
}

void ATarnwickPlayerState::HandleWelcomeMessage()
{
    Super::HandleWelcomeMessage();
    BroadcastWelcome();
}

void ATarnwickPlayerState::BroadcastWelcome()
{
    UWorld* World = GetWorld();
    if (!World) return;
    const ENetMode Mode = World->GetNetMode();
    // Standalone games and dedicated servers stop here. The false argument tells the engine's
    // check that the player is joining, not leaving.
    if ((Mode != NM_ListenServer && Mode != NM_Client) || !ShouldBroadCastWelcomeMessage(false)) return;
    // With custom names switched on in the constructor, GetPlayerName goes through
    // GetPlayerNameCustom, so the welcome shows the identity's name when there is one.
    const FString Name = GetPlayerName();
    for (TActorIterator<ATarnwickPlayerController> It(World); It; ++It)
    {
        if (IsValid(*It)) It->ClientReceiveWelcomeMessage(Name);
    }
}

void ATarnwickPlayerState::SetPlayerName(const FString& S)
{
    Super::SetPlayerName(S);
    // Listeners get the name to display, not S: if S is "Ann" while the identity is called "Moss",
    // they receive "Moss".
    OnPlayerNameUpdated.Broadcast(GetPlayerNameCustom());
}

FString ATarnwickPlayerState::GetPlayerNameCustom() const
{
    if (IsValid(CharacterIdentity.Get())) return CharacterIdentity->TovelkDisplayName.ToString();
    return Super::GetPlayerNameCustom();
}

void ATarnwickPlayerState::SetCharacterIdentity(URZ_TovelkIdentityRuntimeData* NewIdentity)
{
    // Clients get the identity by replication only, and assigning the current identity again
    // causes neither a rebind nor a broadcast.
    if (!HasAuthority() || CharacterIdentity.Get() == NewIdentity) return;
    URZ_TovelkIdentityRuntimeData* Previous = CharacterIdentity;
    CharacterIdentity = NewIdentity;
    // Replication calls this handler only on clients, so the server calls it directly. The old
    // identity is saved before the assignment because the handler needs it to unbind.
    OnRep_CharacterIdentity(Previous);
}

// Moves the subscription from the old identity to the new one and then announces the name. Going
// from A to B removes the handler from A, adds it to B and broadcasts B's name; going from A to
// null binds nothing and broadcasts the parent's name.
void ATarnwickPlayerState::OnRep_CharacterIdentity(URZ_TovelkIdentityRuntimeData* PreviousIdentity)
{
    UnbindIdentityName(PreviousIdentity);
    // A binding made for an identity that is neither the previous nor the current one goes too.
    if (BoundIdentity.Get() != CharacterIdentity.Get()) UnbindIdentityName(BoundIdentity.Get());
    BindIdentityName(CharacterIdentity);
    OnPlayerNameUpdated.Broadcast(GetPlayerNameCustom());
}

// Covers a rename of the identity already bound, where the CharacterIdentity pointer stays the
// same and its handler does not run.
void ATarnwickPlayerState::OnIdentityDisplayNameChanged()
{
    OnPlayerNameUpdated.Broadcast(GetPlayerNameCustom());
}

void ATarnwickPlayerState::BindIdentityName(URZ_TovelkIdentityRuntimeData* Identity)
{
    // The second test prevents a double subscription, which would broadcast each rename twice.
    // Callers must unbind another identity first, because the single stored handle is overwritten
    // below.
    if (!IsValid(Identity) || BoundIdentity.Get() == Identity) return;
    IdentityNameHandle = Identity->OnDisplayNameChanged.AddUObject(this, &ThisClass::OnIdentityDisplayNameChanged);
    BoundIdentity = Identity;
}

void ATarnwickPlayerState::UnbindIdentityName(URZ_TovelkIdentityRuntimeData* Identity)
{
    // Only the identity that holds the subscription is unbound, so calling this with null, or a
    // second time, does nothing.
    if (!Identity || BoundIdentity.Get() != Identity) return;
    Identity->OnDisplayNameChanged.Remove(IdentityNameHandle);
    IdentityNameHandle.Reset();
    BoundIdentity = nullptr;
}

void ATarnwickPlayerState::BindInventoryUIVisibility()
{
    // The hooks are one shared set, not one per player. The lambdas capture nothing and get the
    // player state or component as an argument, so they do not depend on any single player state
    // staying alive.
    FRZ_InventoryUIVisibilityHooks& Hooks = URZ_InventoryComponent::UIVisibilityHooks();
    Hooks.FindComponent = [](APlayerState* PlayerState) -> UActorComponent* {
        const ATarnwickPlayerState* GamePlayerState = Cast<ATarnwickPlayerState>(PlayerState);
        if (!IsValid(GamePlayerState) || !IsValid(GamePlayerState->UIVisibilityComponent.Get())) return nullptr;
        return GamePlayerState->UIVisibilityComponent.Get();
    };
    // The component comes back as a plain UActorComponent, so it is cast again here; null or
    // another type counts as "tag not visible".
    Hooks.HasVisibleTag = [](UActorComponent* Component, FGameplayTag Tag) {
        const URZ_UIVisibilityComponent* Visibility = Cast<URZ_UIVisibilityComponent>(Component);
        return Visibility && Visibility->HasVisibleUIGameplayTag(Tag);
    };
    Hooks.AddVisibleTag = [](UActorComponent* Component, FGameplayTag Tag) {
        if (URZ_UIVisibilityComponent* Visibility = Cast<URZ_UIVisibilityComponent>(Component)) Visibility->AddVisibleUIGameplayTag(Tag);
    };
}

void ATarnwickPlayerState::UnbindInventoryUIVisibility()
{
    // Assigning an empty set clears all three hooks at once.
    URZ_InventoryComponent::UIVisibilityHooks() = {};
}
