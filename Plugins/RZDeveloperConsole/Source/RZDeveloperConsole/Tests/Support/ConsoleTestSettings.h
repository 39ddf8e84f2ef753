#pragma once

#include "CoreMinimal.h"

class URZ_ConsoleEditorSettings;

// Copies every console setting: each configuration property of the settings class and the console
// shortcut.
void CopyConsoleSettings(URZ_ConsoleEditorSettings& To, const URZ_ConsoleEditorSettings& From);

// Keeps the console settings as they are when made and puts them back when it goes. The copy is
// kept from collection, so a test may run the engine's collection in between.
class FTwSavedConsoleSettings
{
public:
    FTwSavedConsoleSettings();
    ~FTwSavedConsoleSettings();
    FTwSavedConsoleSettings(const FTwSavedConsoleSettings&) = delete;
    FTwSavedConsoleSettings& operator=(const FTwSavedConsoleSettings&) = delete;

    const URZ_ConsoleEditorSettings& Get() const { return *Saved; }

private:
    URZ_ConsoleEditorSettings* Saved = nullptr;
};
