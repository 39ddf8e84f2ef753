#include "RZ_ConsoleEditorSettings.h"

#include <cmath>

IMPLEMENT_STRUCT(FRZ_ConsoleCommandGroup)
    .Property("Name", &FRZ_ConsoleCommandGroup::Name, CPF_Edit | CPF_BlueprintVisible)
    .Property("Commands", &FRZ_ConsoleCommandGroup::Commands, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_CLASS(URZ_ConsoleEditorSettings)
    .Config("EditorPerProjectUserSettings")
    .Property("bEnabled", &ThisClass::bEnabled, CPF_Config | CPF_Edit)
    .Property("bAutoCloseOnExecute", &ThisClass::bAutoCloseOnExecute, CPF_Config | CPF_Edit | CPF_BlueprintVisible)
    .Property("CommandFeedbackDuration", &ThisClass::CommandFeedbackDuration, CPF_Config | CPF_Edit)
    .Property("CommandGroups", &ThisClass::CommandGroups, CPF_Config | CPF_Edit);

URZ_ConsoleEditorSettings::URZ_ConsoleEditorSettings()
{
    CategoryName = TEXT("Tarnwick");
}

URZ_ConsoleEditorSettings* URZ_ConsoleEditorSettings::Get()
{
    return GetMutableDefault<URZ_ConsoleEditorSettings>();
}

float URZ_ConsoleEditorSettings::GetCommandFeedbackDuration() const
{
    if (!std::isfinite(CommandFeedbackDuration)) return MaxCommandFeedbackDuration;
    return FMath::Clamp(CommandFeedbackDuration, 0.0f, MaxCommandFeedbackDuration);
}

void URZ_ConsoleEditorSettings::SetCommandFeedbackDuration(float Seconds)
{
    if (!std::isfinite(Seconds)) return;
    CommandFeedbackDuration = FMath::Clamp(Seconds, 0.0f, MaxCommandFeedbackDuration);
}
