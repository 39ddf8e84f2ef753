#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveLoadObject.h"
#include "UObject/ObjectPtr.h"

class ULocalPlayer;

// This machine's save of its local player for one world: the local player and its local-player
// subsystems. Its file is LocalPlayerData/<session>/<session>.json.
class URZ_LocalPlayerSaveLoadObject : public URZ_SaveLoadObject
{
    DECLARE_CLASS(URZ_LocalPlayerSaveLoadObject, URZ_SaveLoadObject)

public:
    URZ_LocalPlayerSaveLoadObject() = default;

    void SaveData() override;
    // RestoreLocalPlayerData; its error fails the load.
    void LoadData() override;
    // Matches the saved local player and subsystems with the live ones (re-keyed to the saved GUIDs
    // before any record is applied), then applies every record. False with the reason on the first
    // mismatch.
    bool RestoreLocalPlayerData(FString& OutError);
    // The local player's own records (and those whose class is gone) are matched by
    // RestoreLocalPlayerData before it applies anything; the base check covers the rest.
    bool IsRecordCheckedBeforeLoad(const FRZ_SavedObjectEntry& Entry, const UClass* SavedClass) const override;

    TObjectPtr<ULocalPlayer> LocalPlayer;
};
