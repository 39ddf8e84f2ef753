#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "GameFramework/SaveGame.h"
#include "Templates/SubclassOf.h"
#include "UObject/WeakObjectPtr.h"

class ULocalPlayer;
class ULocalPlayerSaveGame;

DECLARE_MULTICAST_DELEGATE_TwoParams(FOnLocalPlayerSaveGameSaved, ULocalPlayerSaveGame* /*SaveGame*/, bool /*bSuccess*/);

// A save game that belongs to one local player and lives in one of that player's slots. A slot is
// the JSON file "SaveGames/<Slot>.sav" under the saved-data folder ("<Slot>_<N>.sav" for the player
// of controller N > 0) naming the object's class, the data version it was saved with and its
// properties flagged CPF_SaveGame. A file is written through "<file>.tmp" and a replacing move, so a
// save that dies half-way leaves the previous file.
class ULocalPlayerSaveGame : public USaveGame
{
    DECLARE_CLASS(ULocalPlayerSaveGame, USaveGame)

public:
    ULocalPlayerSaveGame() = default;

    // The object kept in the player's slot, of the class the file names (which may be any local-player
    // save game class). Null when the slot has no file, or, with a warning, when the file cannot be
    // read: not JSON, no known local-player save game class, or a saved property of the wrong kind.
    static ULocalPlayerSaveGame* LoadSaveGameForLocalPlayer(const ULocalPlayer* LocalPlayer, const FString& SlotName);
    // A new object of the class with the defaults, owned by the player and bound to the slot (nothing
    // is written). Null without a player or class.
    static ULocalPlayerSaveGame* CreateNewSaveGameForLocalPlayer(TSubclassOf<ULocalPlayerSaveGame> SaveGameClass,
                                                                 const ULocalPlayer* LocalPlayer, const FString& SlotName);
    // The slot's object when the slot can be read, else a new one of the class. The loaded object is
    // answered whatever its class: the caller checks it.
    static ULocalPlayerSaveGame* LoadOrCreateSaveGameForLocalPlayer(TSubclassOf<ULocalPlayerSaveGame> SaveGameClass,
                                                                    const ULocalPlayer* LocalPlayer, const FString& SlotName);
    static bool DoesSaveGameExist(const FString& SlotName, int32 UserIndex);
    static FString GetSaveGameFilePath(const FString& SlotName, int32 UserIndex);

    // Writes the slot now; false when the file could not be written.
    bool SaveGameToSlotForLocalPlayer();
    // Takes the values now and writes them on a background task; HandlePostSave and OnSaveFinished
    // follow on the game thread. Of two saves of one slot in flight the later one's values are kept.
    void AsyncSaveGameToSlotForLocalPlayer();

    // The version new saves are stamped with; -1 (no versions) unless a subclass says otherwise.
    virtual int32 GetLatestDataVersion() const { return -1; }
    int32 GetSavedDataVersion() const { return SavedDataVersion; }
    ULocalPlayer* GetLocalPlayer() const { return OwningPlayer.Get(); }
    const FString& GetSaveSlotName() const { return SaveSlotName; }
    int32 GetPlatformUserIndex() const { return UserIndex; }
    // Whether the object came from its slot's file (false for a new object).
    bool WasLoaded() const { return bWasLoaded; }
    // Saves started and not yet finished, of every slot.
    static int32 GetNumPendingAsyncSaves();

    FOnLocalPlayerSaveGameSaved OnSaveFinished;

protected:
    virtual void HandlePostLoad() {}
    virtual void HandlePreSave() {}
    virtual void HandlePostSave(bool bSuccess) {}

private:
    void BindToPlayer(const ULocalPlayer* LocalPlayer, const FString& SlotName);
    FString ToSaveText();
    void FinishSave(bool bSuccess);

    TWeakObjectPtr<ULocalPlayer> OwningPlayer;
    FString SaveSlotName;
    int32 UserIndex = 0;
    int32 SavedDataVersion = -1;
    bool bWasLoaded = false;
};
