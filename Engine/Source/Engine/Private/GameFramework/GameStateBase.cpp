/*
 * Keeps game-wide facts that clients receive by replication, holds a local list of player states
 * without duplicates, and passes the start of play on to the world.
 */
#include "GameFramework/GameStateBase.h"

#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerState.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(AGameStateBase)
    .Property("GameModeClass", &ThisClass::GameModeClass, CPF_None)
        .Replicated(COND_None, &ThisClass::OnRep_GameModeClass)
    .Property("AuthorityGameMode", &ThisClass::AuthorityGameMode, CPF_Transient)
    .Property("PlayerArray", &ThisClass::PlayerArray, CPF_Transient)
    .Property("bReplicatedHasBegunPlay", &ThisClass::bReplicatedHasBegunPlay, CPF_None)
        .Replicated(COND_None, &ThisClass::OnRep_ReplicatedHasBegunPlay)
    .Property("ReplicatedWorldTimeSeconds", &ThisClass::ReplicatedWorldTimeSeconds, CPF_None)
        .Replicated();

AGameStateBase::AGameStateBase()
{
    bReplicates = true;
    bAlwaysRelevant = true;
}

void AGameStateBase::AddPlayerState(APlayerState* PlayerState)
{
    // Null, inactive and already listed player states are ignored, so adding one twice changes
    // nothing and RemovePlayerState can stop at the first match.
    if (!PlayerState || PlayerState->IsInactive()) return;
    for (const TObjectPtr<APlayerState>& Existing : PlayerArray)
    {
        if (Existing == PlayerState) return;
    }
    PlayerArray.Add(PlayerState);
}

void AGameStateBase::RemovePlayerState(APlayerState* PlayerState)
{
    for (int32 Index = 0; Index < PlayerArray.Num(); ++Index)
    {
        if (PlayerArray[Index] == PlayerState)
        {
            PlayerArray.RemoveAt(Index);
            return;
        }
    }
}

const AGameModeBase* AGameStateBase::GetDefaultGameMode() const
{
    // This is the class default object, so it holds default settings and not the state of the
    // running game mode.
    return GameModeClass ? static_cast<const AGameModeBase*>(GameModeClass->GetDefaultObject()) : nullptr;
}

void AGameStateBase::HandleBeginPlay()
{
    // The flag is raised before the dispatch, so actors that begin play already see it set.
    bReplicatedHasBegunPlay = true;
    if (UWorld* World = GetWorld()) World->DispatchWorldBeginPlay();
}

bool AGameStateBase::HasBegunPlay() const
{
    const UWorld* World = GetWorld();
    return World ? World->HasBegunPlay() : false;
}

double AGameStateBase::GetServerWorldTimeSeconds() const
{
    const UWorld* World = GetWorld();
    // The delta shifts the local clock to the server's: a local 100 s with a delta of 5 s gives
    // 105.
    return World ? World->GetTimeSeconds() + ServerWorldTimeSecondsDelta : 0.0;
}
