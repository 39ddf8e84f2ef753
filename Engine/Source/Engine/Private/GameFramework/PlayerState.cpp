/*
 * Keeps a player's replicated identity and score, and ties that record to the game state, the
 * owning controller and the pawn. Setup registers the record with the game state and destruction
 * removes it again. A name change, whether set locally or received by replication, ends in the
 * same handler, which triggers the welcome message once.
 */
#include "GameFramework/PlayerState.h"

#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(APlayerState)
    .Property("PlayerId", &ThisClass::PlayerId, CPF_None)
        .Replicated()
    .Property("Score", &ThisClass::Score, CPF_None)
        .Replicated()
    .BitProperty("bIsABot", &ThisClass::bIsABot, 1, CPF_None)
        .Replicated()
    .BitProperty("bIsSpectator", &ThisClass::bIsSpectator, 1, CPF_None)
        .Replicated()
    .BitProperty("bOnlySpectator", &ThisClass::bOnlySpectator, 1, CPF_None)
        .Replicated()
    .BitProperty("bIsInactive", &ThisClass::bIsInactive, 1, CPF_None)
        .Replicated()
    .Property("UniqueId", &ThisClass::UniqueId, CPF_None)
        .Replicated()
    .Property("PlayerNamePrivate", &ThisClass::PlayerNamePrivate, CPF_None)
        .Replicated(COND_None, &ThisClass::OnRep_PlayerName)
    .Property("PawnPrivate", &ThisClass::PawnPrivate, CPF_Transient);

APlayerState::APlayerState()
{
    bReplicates = true;
    bAlwaysRelevant = true;
    NetUpdateFrequency = 1.0f;
}

void APlayerState::SetPlayerName(const FString& S)
{
    PlayerNamePrivate = S;
    // With an update frequency of one per second, a new name could otherwise wait up to a second
    // before being sent.
    ForceNetUpdate();
    // The replication callback does not fire on the machine that sets the value, so it is called
    // by hand.
    OnRep_PlayerName();
}

void APlayerState::OnRep_PlayerName()
{
    const UWorld* World = GetWorld();
    // An empty name returns before the flag is set, so the welcome still happens when a real name
    // arrives.
    if (!World || World->GetNetMode() == NM_Standalone || bHasBeenWelcomed || PlayerNamePrivate.IsEmpty()) return;
    bHasBeenWelcomed = true;
    HandleWelcomeMessage();
}

bool APlayerState::ShouldBroadCastWelcomeMessage(bool bExiting) const
{
    return !bIsInactive && GetNetMode() != NM_Standalone;
}

AController* APlayerState::GetOwningController() const
{
    return Cast<AController>(GetOwner());
}

APlayerController* APlayerState::GetPlayerController() const
{
    return Cast<APlayerController>(GetOwner());
}

void APlayerState::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    UWorld* World = GetWorld();
    AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    if (GameState && !IsInactive()) GameState->AddPlayerState(this);
    if (GetLocalRole() < ROLE_Authority) return;
    // Without an owning controller the bot flag keeps its value.
    if (AController* Owning = GetOwningController()) SetIsABot(!Owning->IsPlayerController());
}

void APlayerState::Destroyed()
{
    if (UWorld* World = GetWorld())
    {
        if (AGameStateBase* GameState = World->GetGameState()) GameState->RemovePlayerState(this);
    }
    if (APawn* Pawn = PawnPrivate)
    {
        // The pawn may already point at another player state, and that link must survive.
        if (Pawn->GetPlayerState() == this) Pawn->SetPlayerState(nullptr);
    }
    Super::Destroyed();
}
