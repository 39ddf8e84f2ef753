/*
 * Decides who may join and hands out player ids: InitOptions sets the limits from the login
 * options, ApproveLogin compares them with the game mode's counts before a controller exists, and
 * RegisterPlayer stamps the accepted player.
 */
#include "GameFramework/GameSession.h"

#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Kismet/GameplayStatics.h"
#include "UObject/ReflectionBuilder.h"

#include <atomic>

IMPLEMENT_CLASS(AGameSession)
    .Property("MaxPlayers", &ThisClass::MaxPlayers, CPF_Config | CPF_Edit)
    .Property("MaxSpectators", &ThisClass::MaxSpectators, CPF_Config | CPF_Edit)
    .Property("MaxPartySize", &ThisClass::MaxPartySize, CPF_Config | CPF_Edit)
    .Property("SessionName", &ThisClass::SessionName, CPF_None)
    .Config("Game");

AGameSession::AGameSession() = default;

void AGameSession::InitOptions(const FString& Options)
{
    MaxPlayers = UGameplayStatics::GetIntOption(Options, TEXT("MaxPlayers"), MaxPlayers);
    MaxSpectators = UGameplayStatics::GetIntOption(Options, TEXT("MaxSpectators"), MaxSpectators);
}

FString AGameSession::ApproveLogin(const FString& Options)
{
    const bool bSpectator = UGameplayStatics::ParseOption(Options, TEXT("SpectatorOnly")) == TEXT("1");
    if (AtCapacity(bSpectator)) return TEXT("Server full.");
    return FString();
}

bool AGameSession::AtCapacity(bool bSpectator) const
{
    UWorld* World = GetWorld();
    AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
    if (!GameMode) return false;
    // A spectator takes a spectator's place, never a player's (the login makes it one).
    if (bSpectator) return GameMode->GetNumSpectators() >= MaxSpectators;
    // A MaxPlayers of 0 or less means no limit, while a MaxSpectators of 0 admits no spectator.
    // With a limit of 16, a login is refused once 16 players are in.
    return MaxPlayers > 0 && GameMode->GetNumPlayers() >= MaxPlayers;
}

void AGameSession::RegisterPlayer(APlayerController* NewPlayer, const FString& UniqueId, bool bWasFromInvite)
{
    if (!NewPlayer || !NewPlayer->PlayerState) return;
    NewPlayer->PlayerState->SetPlayerId(GetNextPlayerID());
    NewPlayer->PlayerState->SetUniqueId(UniqueId);
}

int32 AGameSession::GetNextPlayerID()
{
    // The counter is shared by all sessions in the process, so ids keep rising from 256, 257 and
    // on rather than restarting with a new session.
    static std::atomic<int32> IdCount{0};
    return 256 + IdCount++;
}
