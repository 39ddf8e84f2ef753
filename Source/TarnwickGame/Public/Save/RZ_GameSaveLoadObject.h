#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_SaveLoadObject.h"

class URZ_SaveSubsystem;

// The save of a whole world. Its files live in the folder of the world being played.
class URZ_GameSaveLoadObject : public URZ_SaveLoadObject
{
    DECLARE_CLASS(URZ_GameSaveLoadObject, URZ_SaveLoadObject)

public:
    URZ_GameSaveLoadObject() = default;

    // As the base, then the folder becomes the current world's name when there is a current world.
    void Initialize(UObject* WorldContextObject, const FString& SlotName, URZ_SaveLoadObject* InParentSaveLoadObject,
                    const FString& InFolderName) override;
};

// A save-load object of SaveObjectClass inside the save subsystem, initialised for the save file's
// slot. Null without a subsystem or for a class that is no save-load object class.
URZ_SaveLoadObject* NewGameSaveLoadObject(URZ_SaveSubsystem* SaveSubsystem, UObject* WorldContextObject,
                                          const FRZ_SaveFileInfo& SaveFileInfo, UClass* SaveObjectClass, UObject* Options);
