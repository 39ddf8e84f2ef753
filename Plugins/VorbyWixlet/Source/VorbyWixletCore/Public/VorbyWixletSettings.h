#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"

// The debug-window framework's settings. PreviouslyOpenWindows is kept in the user's own settings
// file (UserFilename), written as soon as it changes and read when the framework starts.
class UVorbyWixletSettings : public UDeveloperSettings
{
    DECLARE_CLASS(UVorbyWixletSettings, UDeveloperSettings)

public:
    UVorbyWixletSettings() = default;

    // "<user settings folder>Unreal Engine/Engine/Config/UserGame.ini".
    static FString GetUserFilename();
    // Writes the settings to the user's file at once; false when the file could not be written.
    bool SaveToUserFile();
    // Reads the user's file over the values there are.
    void LoadFromUserFile();

    bool bCloseCommandPaletteAfterCommand = false;
    bool bReopenWindows = false;
    TArray<FString> PreviouslyOpenWindows;
};
