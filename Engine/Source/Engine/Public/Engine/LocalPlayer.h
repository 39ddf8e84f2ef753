#pragma once

#include "CoreMinimal.h"
#include "Engine/Player.h"
#include "Subsystems/LocalPlayerSubsystem.h"
#include "Subsystems/SubsystemCollection.h"

class UGameInstance;
class UGameViewportClient;
class UWorld;

// A player on this machine. Its outer is the game instance; it owns the local-player subsystems,
// created when it is added to the game instance.
class ULocalPlayer : public UPlayer
{
    DECLARE_CLASS(ULocalPlayer, UPlayer)

public:
    ULocalPlayer() = default;

    // Makes a local player in the game instance, adds it there and, when asked and the game
    // instance has a world that is not a client's, logs it in to the world's game mode so that it
    // gets a player controller. Null with OutError set when it fails (the player is then removed).
    static ULocalPlayer* CreateLocalPlayer(UGameInstance* GameInstance, int32 ControllerId, FString& OutError,
                                           bool bSpawnPlayerController, UClass* LocalPlayerClass = nullptr);

    // Called once the game instance holds the player: creates the local-player subsystems.
    virtual void PlayerAdded(UGameInstance* InGameInstance, int32 InControllerId);
    // Called when the game instance lets the player go: deinitializes the subsystems.
    virtual void PlayerRemoved();
    // Logs the player in to the world's game mode (servers and standalone games). False with
    // OutError set when the game mode refused or there is none.
    virtual bool SpawnPlayActor(const FString& URL, FString& OutError, UWorld* InWorld);

    int32 GetControllerId() const { return ControllerId; }
    void SetControllerId(int32 NewControllerId) { ControllerId = NewControllerId; }
    // The name the player goes by.
    virtual FString GetNickname() const;
    // The id the player logs in with: its own when one was set, else the one of the user signed in on
    // this machine (SetDefaultUniqueNetId); empty when neither is known.
    FString GetPreferredUniqueNetId() const;
    void SetPreferredUniqueNetId(const FString& InId) { PreferredUniqueNetId = InId; }
    // The user signed in on this machine, for every local player without an id of its own.
    static void SetDefaultUniqueNetId(const FString& InId);

    UGameInstance* GetGameInstance() const;
    UWorld* GetWorld() const override;

    template <typename TSubsystemClass>
    TSubsystemClass* GetSubsystem() const
    {
        return SubsystemCollection.GetSubsystem<TSubsystemClass>();
    }
    USubsystem* GetSubsystemBase(UClass* SubsystemClass) const { return SubsystemCollection.GetSubsystemInternal(SubsystemClass); }
    template <typename TSubsystemClass>
    TArray<TSubsystemClass*> GetSubsystemArray() const
    {
        return SubsystemCollection.GetSubsystemArray<TSubsystemClass>();
    }
    void SwitchController(APlayerController* PC) override;
    // Called whenever a player controller takes this player (after the controller has recorded it).
    virtual void ReceivedPlayerController(APlayerController* NewController) {}

    void BeginDestroy() override;

    // The viewport the player looks through; null in a headless game.
    TObjectPtr<UGameViewportClient> ViewportClient;

private:
    FString PreferredUniqueNetId;
    int32 ControllerId = 0;
    FSubsystemCollection<ULocalPlayerSubsystem> SubsystemCollection;
};
