#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "UObject/Object.h"

class UTarnwickSettingsShared;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnTarnwickSharedSettingChanged, UTarnwickSettingsShared* /*Settings*/);

// One player's settings that follow the player rather than the machine: for now which parts of the
// HUD are shown. A change marks the settings dirty and tells the listeners.
class UTarnwickSettingsShared : public UObject
{
    DECLARE_CLASS(UTarnwickSettingsShared, UObject)

public:
    UTarnwickSettingsShared() = default;

    void SetQuestTrackerVisible(bool bVisible);
    void SetShortcutsVisible(bool bVisible);
    void SetStaminaMeterVisible(bool bVisible);

    bool IsDirty() const { return bIsDirty; }
    // A save of the settings clears it.
    void ClearDirtyFlag() { bIsDirty = false; }

    bool QuestTrackerVisible = true;
    bool ShortcutsVisible = true;
    bool StaminaMeterVisible = true;

    FOnTarnwickSharedSettingChanged OnSettingChanged;

private:
    void ChangeValue(bool& Stored, bool NewValue);

    bool bIsDirty = false;
};
