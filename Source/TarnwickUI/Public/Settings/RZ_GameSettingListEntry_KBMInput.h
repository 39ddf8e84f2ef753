#pragma once

#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "GameSettingListEntry.h"
#include "InputCoreTypes.h"
#include "UObject/ObjectPtr.h"

class UCommonButtonBase;
class UGameSettingPressAnyKey;
class URZ_SettingKeyboardInput;

// The row of one keyboard binding: a primary and an optional secondary key button; a click opens
// the press-any-key panel on the modal layer, and a key already in use asks first.
class URZ_GameSettingListEntry_KBMInput : public UGameSettingListEntryBase
{
    DECLARE_CLASS(URZ_GameSettingListEntry_KBMInput, UGameSettingListEntryBase)

public:
    URZ_GameSettingListEntry_KBMInput() = default;

    void NativeOnInitialized() override;
    void SetSetting(UGameSetting* InSetting) override;
    void NativeOnEntryReleased() override;

    // Content events: the texts of the two key buttons.
    void SetPrimaryKeyText(const FText& InText);
    void SetSecondaryKeyText(const FText& InText);
    virtual void SetPrimaryKeyText_Implementation(const FText& InText) {}
    virtual void SetSecondaryKeyText_Implementation(const FText& InText) {}

    FKey OriginalKeyToBind;
    TObjectPtr<URZ_SettingKeyboardInput> KeyboardInputSetting;
    TSubclassOf<UGameSettingPressAnyKey> PressAnyKeyPanelClass;
    TSubclassOf<UGameSettingPressAnyKey> KeyAlreadyBoundWarningPanelClass;
    TObjectPtr<UCommonButtonBase> Button_PrimaryKey;
    TObjectPtr<UCommonButtonBase> Button_SecondaryKey;

protected:
    void OnSettingChanged() override { Refresh(); }

private:
    void Refresh();
    void OpenKeyPanel(int32 Slot);
    void HandleKeySelected(FKey InKey, int32 Slot);
    void HandleDuplicateKeySelected(FKey InKey, int32 Slot);
    void HandleKeySelectionCanceled();
    void ChangeBinding(int32 Slot, FKey Key);
    // Pushes a panel of the class to the modal layer of the owning player and listens to it.
    UGameSettingPressAnyKey* PushPanel(UClass* PanelClass, int32 Slot, bool bDuplicateCheck);
    void StopListening();

    TWeakObjectPtr<UGameSettingPressAnyKey> OpenPanel;
    FDelegateHandle KeySelectedHandle;
    FDelegateHandle CanceledHandle;
};
