#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Delegates/IDelegateInstance.h"
#include "Templates/SubclassOf.h"
#include "Engine/TimerHandle.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <optional>

class AGameStateBase;
class APawn;
class APlayerController;
class APlayerState;
class URZ_LocalPlayerSaveLoadObject;
class URZ_SaveLoadObject;
class URZ_ServerPlayerSaveLoadObject;

// The player state's component that drives both saves of a player: on the host the player's file
// inside each world save (named after the player's network identity), on the player's own machine
// the local file of the running world (named after the world's session ID).
class URZ_PlayerSaveComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_PlayerSaveComponent, UActorComponent)

public:
    URZ_PlayerSaveComponent();

    // Local side: for the local player's controller, sets up the local save once the game state and
    // its session ID are known.
    void InitializeFrom(APlayerController* PlayerController);
    // Host side: the player's save object below ParentSlot (the same one while the parent and the
    // identity stay), null without a parent or a usable identity.
    URZ_ServerPlayerSaveLoadObject* GetServerPlayerData(URZ_SaveLoadObject* ParentSlot);
    // Host side: saves the player into ParentSlot's folder and asks the owning client to save its
    // local data. A file of the player that did not load is first kept aside as "<file>.damaged"
    // (numbered when that is taken), once, so that the character it holds is not replaced.
    void SaveServerPlayerData(URZ_SaveLoadObject* ParentSlot);
    // Host side: restores the player's saved objects onto its player state, controller and Pawn. The
    // copies of the player's file are tried in turn: ParentSlot's, then the same file in each save
    // ParentSlot continues (its source folders: the save the world was loaded from, then older ones),
    // then their backups; the first that loads is read in place. A copy that does not load is
    // kept aside where it lies ("<file>.damaged"). When a copy of an earlier save was loaded, the
    // player is told (ClientSavedCharacterFromEarlierSave); when none loads, the player plays a new
    // character and is told so (ClientSavedCharacterNotLoaded). GetCharacterLoadNote says which.
    void LoadPlayerData(URZ_SaveLoadObject* ParentSlot, APawn* Pawn);
    // What a LoadPlayerData did that a result line tells (the last one that had something to tell):
    // empty while the player's copies of the running save loaded (or it had none); else which save
    // the character came from, or that none could be loaded.
    const FString& GetCharacterLoadNote() const { return CharacterLoadNote; }

    // Every player of the save-load object's world with a pawn and this component.
    static void SaveAllServerPlayers(URZ_SaveLoadObject* SaveLoadObject);
    static void LoadAllServerPlayers(URZ_SaveLoadObject* SaveLoadObject);

    // The slot name of a player's file: its network identity as one file name. Characters that may
    // not stand in a file name (and '%', and a leading '.') are written as %XX, so that every
    // identity gets a file of its own; empty for no identity or one too long.
    static FString GetPlayerSlotName(const APlayerState* PlayerState);
    static FString EncodePlayerSlotName(const FString& Identity);
    // A player's file from before players proved an identity, named after the player's connection
    // address (which changes from run to run): in Folder, the file of Address itself, else the only
    // one of another port of Address's host. Empty when there is none, or when several of that host
    // leave it unclear whose it is. LoadPlayerData takes it over for a player with no file yet.
    static FString FindAddressKeyedSave(const FString& Folder, const FString& Address);

    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    // Saves the local file; one whose load failed is first kept aside as "<file>.damaged" (with a
    // warning), once, so that what could not be read is never overwritten.
    void SaveLocalPlayerData();

    FDelegateHandle SubscriptionHandle;
    TSubclassOf<URZ_LocalPlayerSaveLoadObject> LocalPlayerSaveLoadObjectClass;
    TObjectPtr<URZ_LocalPlayerSaveLoadObject> LocalPlayerData;
    TObjectPtr<URZ_ServerPlayerSaveLoadObject> ServerPlayerData;

    // Reliable call from the host to the owning client: the host could not load the player's saved
    // character (the reason); it is kept aside and the player plays a new one. Logged as a warning.
    void ClientSavedCharacterNotLoaded(const FString& Reason);
    void ClientSavedCharacterNotLoaded_Implementation(const FString& Reason);
    // Reliable call from the host to the owning client: the player's copy in the save the world was
    // loaded from could not be loaded (the reason); it is kept aside, and the copy of the earlier save
    // SaveName was loaded. Logged as a warning.
    void ClientSavedCharacterFromEarlierSave(const FString& Reason, const FString& SaveName);
    void ClientSavedCharacterFromEarlierSave_Implementation(const FString& Reason, const FString& SaveName);

protected:
    // Reliable call from the host to the owning client: save the local data.
    void ClientTriggerLocalSave();
    void ClientTriggerLocalSave_Implementation();

private:
    void SetupLocalSaveFile(AGameStateBase* GameState);
    // Waits for the world's game state (checked once a frame) and then sets up the local save.
    void WaitForGameState();
    void HandleObjectNotified(UObject* Object);
    void OnClientSessionIDReceived(const FString& SessionID);
    FString GetOwnerPlayerName() const;

    // The local save object whose unreadable file was kept aside already: its later saves replace
    // the file it wrote itself.
    TWeakObjectPtr<const URZ_LocalPlayerSaveLoadObject> LocalFileSetAsideFor;
    // The same for the player's file on the host.
    TWeakObjectPtr<const URZ_ServerPlayerSaveLoadObject> ServerFileSetAsideFor;
    FString CharacterLoadNote;
    // What the player was last told of its saved character (a world's load and its running copy's
    // load find the same copy: the player hears of it once).
    FString ToldCharacterNote;
    bool TellPlayerOnce(const FString& Note);
    // The notice of a saved character that did not load, sent once the player's connection carries
    // calls (a joining player's does once its join is complete).
    struct FCharacterNotice
    {
        bool bNotLoaded = false;
        FString Reason;
        FString SaveName;
    };
    std::optional<FCharacterNotice> PendingNotice;
    FTimerHandle NoticeTimer;
    void TellCharacterNotice(bool bNotLoaded, const FString& Reason, const FString& SaveName);
    void SendPendingNotice();
    FTimerHandle GameStateWaitHandle;
    FDelegateHandle SessionIDChangedHandle;
    TWeakObjectPtr<class URZ_SaveSessionComponent> BoundSession;
};
