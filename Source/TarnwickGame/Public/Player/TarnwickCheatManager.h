#pragma once

#include "CoreMinimal.h"
#include "GameFramework/CheatManager.h"
#include "Player/RZ_PlayerCheatComponent.h"

class ACharacter;
class APawn;

// The cheats of a player of this game. God features go to the player's cheat component; the game's
// console cheats (load, save, teleport, the day clock) run on the server: on a client they travel
// through the controller's ServerCheat and the server runs them only for a player it gave cheats.
class UTarnwickCheatManager : public UCheatManager
{
    DECLARE_CLASS(UTarnwickCheatManager, UCheatManager)

public:
    UTarnwickCheatManager() = default;

    void InitCheatManager() override;
    void BeginDestroy() override;

    // Toggles all god features of this player: any off enables all, all on disables all.
    void God();
    // Loads / saves the named slot of the current world (a single safe slot name only).
    void LoadGame(const FString& SlotName);
    void SaveGame(const FString& SlotName);
    // Moves this player's pawn to the named player's pawn (names compare without regard to case).
    void TeleportTo(const FString& PlayerName);
    // Starts the day/night clock.
    void DebugStartTime();

    bool AreAllGodFeaturesEnabled() const;
    bool IsGodFeatureEnabled(ERZ_GodFeature Feature) const;
    void SetAllGodFeaturesEnabled(bool bEnabled);
    void SetGodFeatureEnabled(ERZ_GodFeature Feature, bool bEnabled);
    ACharacter* GetCharacter() const;
    UCheatManagerExtension* K2_GetCheatManagerExtension(UClass* CheatManagerExtensionClass) const;
    virtual void OnPlayerPawnChanged_Implementation(APawn* OldPawn, APawn* NewPawn) {}

    // What the last cheat run through this manager reported (its failure text or its output).
    const FString& GetLastCheatResult() const { return LastCheatResult; }
    bool DidLastCheatFail() const { return bLastCheatFailed; }

private:
    URZ_PlayerCheatComponent* GetCheatComponent() const;
    // On a controller without authority the command goes to the server; true when it went.
    bool ForwardToServer(const FString& Command);
    // The load (bSave false) or save cheat of one slot.
    void RunSlotCheat(const FString& SlotName, bool bSave);
    void Succeed(const FString& Output);
    void Fail(const FString& Message);

    FDelegateHandle PawnChangedHandle;
    FString LastCheatResult;
    bool bLastCheatFailed = false;
};
