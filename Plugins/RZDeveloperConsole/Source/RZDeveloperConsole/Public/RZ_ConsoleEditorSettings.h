#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "UObject/ReflectionBuilder.h"

// A saved, named list of console command lines.
struct FRZ_ConsoleCommandGroup
{
    DECLARE_STRUCT(FRZ_ConsoleCommandGroup)

    FString Name;
    TArray<FString> Commands;
};

// The developer console's preferences, read from the per-project user settings. The default object
// is the one live copy.
class URZ_ConsoleEditorSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_ConsoleEditorSettings, UDeveloperSettings)

public:
    static constexpr float MaxCommandFeedbackDuration = 2.0f;

    URZ_ConsoleEditorSettings();

    static URZ_ConsoleEditorSettings* Get();
    FName GetContainerName() const override { return TEXT("Editor"); }

    // The toast's duration in seconds: 0 to 2, and 2 for a value that is not a finite number.
    float GetCommandFeedbackDuration() const;
    static float GetMaxCommandFeedbackDuration() { return MaxCommandFeedbackDuration; }
    // Ignores a value that is not a finite number; clamps to 0 to 2.
    void SetCommandFeedbackDuration(float Seconds);

    // The console exists (read once per process).
    bool bEnabled = true;
    // The view closes after running a command.
    bool bAutoCloseOnExecute = true;
    float CommandFeedbackDuration = 2.0f;
    TArray<FRZ_ConsoleCommandGroup> CommandGroups;
};
