#pragma once

#include "CoreMinimal.h"

#include <filesystem>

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

// A folder of the test's own under the temporary directory ("<Prefix><pid>_<test name>"), made empty
// with "Config" and "Saved/Config" in it. While the object lives the configuration reads and writes
// there and the project's saved data goes there; when it goes, both are put back and the folder is
// removed.
class FTwConsoleTestFolder
{
public:
    explicit FTwConsoleTestFolder(const char* Prefix);
    ~FTwConsoleTestFolder();
    FTwConsoleTestFolder(const FTwConsoleTestFolder&) = delete;
    FTwConsoleTestFolder& operator=(const FTwConsoleTestFolder&) = delete;

    // A folder below the root with a trailing slash, e.g. Dir("Saved/Config").
    FString Dir(const char* Sub) const;

private:
    std::filesystem::path Root;
    FString PreviousSavedDir;
};
