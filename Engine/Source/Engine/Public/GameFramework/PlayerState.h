#pragma once

#include "GameFramework/Info.h"

class AController;
class APawn;
class APlayerController;

// A player's public facts, replicated to everybody: id, name, whether a bot or a spectator. It
// enters the game state's player list when it is initialized and leaves it when destroyed.
class APlayerState : public AInfo
{
    DECLARE_CLASS(APlayerState, AInfo)

public:
    APlayerState();

    int32 GetPlayerId() const { return PlayerId; }
    void SetPlayerId(int32 NewId) { PlayerId = NewId; }
    virtual void SetPlayerName(const FString& S);
    // The displayed name: GetPlayerNameCustom's with bUseCustomPlayerNames, else the stored name.
    FString GetPlayerName() const { return bUseCustomPlayerNames ? GetPlayerNameCustom() : PlayerNamePrivate; }
    // The stored name, unless a class knows better.
    virtual FString GetPlayerNameCustom() const { return PlayerNamePrivate; }
    bool IsABot() const { return bIsABot; }
    void SetIsABot(bool bNew) { bIsABot = bNew; }
    bool IsSpectator() const { return bIsSpectator; }
    void SetIsSpectator(bool bNew) { bIsSpectator = bNew; }
    bool IsOnlyASpectator() const { return bOnlySpectator; }
    void SetIsOnlyASpectator(bool bNew) { bOnlySpectator = bNew; }
    bool IsInactive() const { return bIsInactive; }
    float GetScore() const { return Score; }
    void SetScore(float NewScore) { Score = NewScore; }
    // The player's net id as text ("" for none).
    const FString& GetUniqueId() const { return UniqueId; }
    void SetUniqueId(const FString& InUniqueId) { UniqueId = InUniqueId; }

    APawn* GetPawn() const { return PawnPrivate; }
    template <typename T>
    T* GetPawn() const
    {
        return Cast<T>(PawnPrivate.Get());
    }
    void SetPawnPrivate(APawn* InPawn) { PawnPrivate = InPawn; }
    AController* GetOwningController() const;
    APlayerController* GetPlayerController() const;

    void PostInitializeComponents() override;
    void Destroyed() override;

    // The name arrived (on clients) or was set (on the server): the first time, outside a standalone
    // game, the player is welcomed (HandleWelcomeMessage).
    void OnRep_PlayerName();
    // Hook of the first name of a player outside a standalone game; nothing by default.
    virtual void HandleWelcomeMessage() {}
    // Whether arrivals (and, with bExiting, departures) of this player are announced: an active
    // player outside a standalone game.
    bool ShouldBroadCastWelcomeMessage(bool bExiting = false) const;

    int32 PlayerId = 0;
    float Score = 0.0f;
    uint8 bIsABot = false;
    uint8 bIsSpectator = false;
    uint8 bOnlySpectator = false;
    uint8 bIsInactive = false;
    FString UniqueId;
    // GetPlayerName asks GetPlayerNameCustom.
    bool bUseCustomPlayerNames = false;
    bool bHasBeenWelcomed = false;

private:
    FString PlayerNamePrivate;
    TObjectPtr<APawn> PawnPrivate;
};
