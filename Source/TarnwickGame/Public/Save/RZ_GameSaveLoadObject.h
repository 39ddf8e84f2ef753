#pragma once

#include "CoreMinimal.h"
#include "RZ_LevelSaveLoadObject.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"

class URZ_SaveSubsystem;

// The save of a whole world: the persistent level as the level save writes it, then every connected
// player's file below it. The save of slot S in the world W lives in the folder W/S; before it
// writes, a save that is not the world's current save takes over that save's other files (the
// players of earlier sessions), so that each save folder is complete.
//
// Of the players who came and went with nothing worth keeping, a save keeps the files of the newest
// MaxDepartedStrangers only, so a host open to anybody does not gather a file for every stranger
// in every slot.
//
// The players' characters, player states and controllers are saved in the players' files only (the
// level writes none of their kinds). The players' files are written before the world's file is, so
// that the newest world file never goes with older player files (a run killed between the two keeps
// the previous save as the newest).
class URZ_GameSaveLoadObject : public URZ_LevelSaveLoadObject
{
    DECLARE_CLASS(URZ_GameSaveLoadObject, URZ_LevelSaveLoadObject)

public:
    URZ_GameSaveLoadObject() = default;

    // As the level save; then the folder becomes the current world's name joined with the slot name
    // (the slot name alone without a world name).
    void Initialize(UObject* WorldContextObject, const FString& SlotName, URZ_SaveLoadObject* InParentSaveLoadObject,
                    const FString& InFolderName) override;
    // Takes over the current save's files (unless this is it), writes the level and then every
    // connected player's file.
    void SaveData() override;
    // Restores the level, then every connected player. The replicated actor of a world subsystem,
    // which its subsystem makes anew in every run, takes the saved record of its class (it is not
    // spawned a second time); so does the world's identity library.
    void LoadData() override;

    // The folder of slot SlotName in the world WorldName: "WorldName/SlotName", the slot name alone
    // for an empty world name, no second slash after one that ends the world name.
    static FString JoinWorldFolder(const FString& WorldName, const FString& SlotName);
    // The folder of Loaded, then those of the other slots of its world (the folder that holds its
    // own) saved before it, newest first; the staging copy is none of them. A save's source folders
    // (URZ_SaveLoadObject::SetSourceSaveFolders).
    static TArray<FString> EarlierSaveFolders(const URZ_SaveLoadObject& Loaded);

    // How many files of departed players with nothing worth keeping a save keeps (the newest; see
    // RZ_DepartedPlayerFiles); a negative number keeps them all. "MaxDepartedStrangers" in
    // [/Script/TarnwickGame.RZ_GameSaveLoadObject] of Game.ini.
    int32 MaxDepartedStrangers = 64;

private:
    // Registers each live subsystem actor under the GUID of its class's saved record, and the live
    // identity library under that of the saved library: their records load into them.
    void AdoptSubsystemActors();
    // Takes a record out of the document read, with every record inside it.
    void DropSavedRecordTree(const FGuid& Root);
    // Deletes the files of departed strangers beyond the newest MaxDepartedStrangers from this save's folder.
    void PruneDepartedStrangers();
};

// A save-load object of SaveObjectClass inside the save subsystem, initialised for the save file's
// slot. Null without a subsystem or for a class that is no save-load object class.
URZ_SaveLoadObject* NewGameSaveLoadObject(URZ_SaveSubsystem* SaveSubsystem, UObject* WorldContextObject,
                                          const FRZ_SaveFileInfo& SaveFileInfo, UClass* SaveObjectClass, UObject* Options);
