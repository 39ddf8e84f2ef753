#pragma once

#include "CommonUserWidget.h"
#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "GameSetting.h"
#include "UObject/ObjectPtr.h"

// The row a settings list shows for one setting. The list runs the hooks: NativeOnInitialized once
// the entry is made, SetSetting when it is given a setting, NativeOnEntryReleased when it is given
// back; a change of the setting runs OnSettingChanged.
class UGameSettingListEntryBase : public UCommonUserWidget
{
    DECLARE_CLASS(UGameSettingListEntryBase, UCommonUserWidget)

public:
    UGameSettingListEntryBase() = default;

    virtual void NativeOnInitialized() {}
    virtual void SetSetting(UGameSetting* InSetting);
    virtual void NativeOnEntryReleased();
    UGameSetting* GetSetting() const { return Setting; }

protected:
    virtual void OnSettingChanged() {}

private:
    void HandleSettingChanged(UGameSetting* ChangedSetting, EGameSettingChangeReason Reason);

    TObjectPtr<UGameSetting> Setting;
    FDelegateHandle SettingChangedHandle;
};
