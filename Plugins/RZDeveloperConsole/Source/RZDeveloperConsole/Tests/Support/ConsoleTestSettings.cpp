#include "ConsoleTestSettings.h"

#include "RZ_ConsoleEditorSettings.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

void CopyConsoleSettings(URZ_ConsoleEditorSettings& To, const URZ_ConsoleEditorSettings& From)
{
    for (TFieldIterator<FProperty> It(URZ_ConsoleEditorSettings::StaticClass()); It; ++It)
    {
        if (It->HasAnyPropertyFlags(CPF_Config)) It->CopyCompleteValue_InContainer(&To, &From);
    }
    // Kept in the configuration as a chord text of its own, not as a property.
    To.ConsoleShortcut = From.ConsoleShortcut;
}

FTwSavedConsoleSettings::FTwSavedConsoleSettings() : Saved(NewObject<URZ_ConsoleEditorSettings>())
{
    Saved->AddToRoot();
    CopyConsoleSettings(*Saved, *URZ_ConsoleEditorSettings::Get());
}

FTwSavedConsoleSettings::~FTwSavedConsoleSettings()
{
    CopyConsoleSettings(*URZ_ConsoleEditorSettings::Get(), *Saved);
    Saved->RemoveFromRoot();
}
