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
    FString GetPlayerName() const { return PlayerNamePrivate; }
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

    void OnRep_PlayerName() {}

    int32 PlayerId = 0;
    float Score = 0.0f;
    uint8 bIsABot = false;
    uint8 bIsSpectator = false;
    uint8 bOnlySpectator = false;
    uint8 bIsInactive = false;
    FString UniqueId;

private:
    FString PlayerNamePrivate;
    TObjectPtr<APawn> PawnPrivate;
};
