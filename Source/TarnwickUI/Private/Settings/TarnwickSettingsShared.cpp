#include "Settings/TarnwickSettingsShared.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickSettingsShared)
    .Property("QuestTrackerVisible", &ThisClass::QuestTrackerVisible, CPF_None)
    .Property("ShortcutsVisible", &ThisClass::ShortcutsVisible, CPF_None)
    .Property("StaminaMeterVisible", &ThisClass::StaminaMeterVisible, CPF_None)
    .Function("SetQuestTrackerVisible", &ThisClass::SetQuestTrackerVisible, FUNC_BlueprintCallable, {"bVisible"})
    .Function("SetShortcutsVisible", &ThisClass::SetShortcutsVisible, FUNC_BlueprintCallable, {"bVisible"})
    .Function("SetStaminaMeterVisible", &ThisClass::SetStaminaMeterVisible, FUNC_BlueprintCallable, {"bVisible"});

void UTarnwickSettingsShared::ChangeValue(bool& Stored, bool NewValue)
{
    if (Stored == NewValue) return;
    Stored = NewValue;
    bIsDirty = true;
    OnSettingChanged.Broadcast(this);
}

void UTarnwickSettingsShared::SetQuestTrackerVisible(bool bVisible)
{
    ChangeValue(QuestTrackerVisible, bVisible);
}

void UTarnwickSettingsShared::SetShortcutsVisible(bool bVisible)
{
    ChangeValue(ShortcutsVisible, bVisible);
}

void UTarnwickSettingsShared::SetStaminaMeterVisible(bool bVisible)
{
    ChangeValue(StaminaMeterVisible, bVisible);
}
