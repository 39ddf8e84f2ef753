#pragma once

#include "CoreMinimal.h"
#include "GameSetting.h"
#include "Templates/Function.h"

// A button in the settings list: pressing it runs its action. It may mark the settings as changed
// (so that the screen offers to apply them) and may be shown as a bare button.
class UGameSettingAction : public UGameSetting
{
    DECLARE_CLASS(UGameSettingAction, UGameSetting)

public:
    UGameSettingAction() = default;

    const FText& GetActionText() const { return ActionText; }
    void SetActionText(const FText& InActionText) { ActionText = InActionText; }
    void SetCustomAction(TFunction<void(ULocalPlayer*)> InAction) { CustomAction = MoveTemp(InAction); }
    bool DoesActionDirtySettings() const { return bDirtyAction; }
    void SetDoesActionDirtySettings(bool bInDirtyAction) { bDirtyAction = bInDirtyAction; }
    bool ShowsAsButton() const { return bShowAsButton; }
    void SetShowAsButton(bool bInShowAsButton) { bShowAsButton = bInShowAsButton; }

    // Runs the action for the owning player; an action that dirties the settings then tells the
    // setting's listeners of a change.
    void ExecuteAction();

private:
    FText ActionText;
    TFunction<void(ULocalPlayer*)> CustomAction;
    bool bDirtyAction = false;
    bool bShowAsButton = false;
};
