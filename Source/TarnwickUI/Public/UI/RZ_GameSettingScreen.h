#pragma once

#include "Containers/Ticker.h"
#include "CoreMinimal.h"
#include "Engine/DataTable.h"
#include "GameSettingScreen.h"
#include "GameFramework/GameUserSettings.h"
#include "Input/UIActionBinding.h"
#include "Math/IntPoint.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UCommonGameDialog;
class URZ_GameSettingRegistry;
class URZ_TabListWidgetBase;
enum class ECommonMessagingResult : uint8;

// The settings screen. Apply and Cancel-changes actions are offered only while there are unapplied
// changes; Back discards them. When applying changes the resolution or the window mode, the new display
// settings are put in force but not saved, and the player has ten seconds to keep them: Keep saves
// everything, any other answer or the time running out puts the old display settings back.
class URZ_GameSettingScreen : public UGameSettingScreen
{
    DECLARE_CLASS(URZ_GameSettingScreen, UGameSettingScreen)

public:
    URZ_GameSettingScreen() = default;

    static constexpr float DisplaySettingsConfirmationSeconds = 10.0f;

    // Back: closes a nested page (not handled further), else cancels the changes and closes the screen.
    bool NativeOnHandleBackAction() override;

    // The Apply action.
    void HandleApplyAction();
    // The confirmation dialog's answer.
    void HandleDisplaySettingsPromptResult(ECommonMessagingResult Result);
    // The count-down of an open confirmation; false removes the ticker.
    bool TickDisplaySettingsPrompt(float DeltaTime);
    // The resolution and window mode in force become the baseline.
    void CaptureDisplaySettings();
    // Forgets an open confirmation and stops its count-down.
    void ResetDisplaySettingsPrompt();

    // The bindings the screen offers now (Apply and Cancel changes while there are changes).
    const TArray<FUIActionBindingHandle>& GetActiveActionBindings() const { return ActiveActionBindings; }
    // Runs the action of one of the screen's bindings; false for a binding it does not offer now.
    bool HandleBoundAction(const FUIActionBindingHandle& Binding);

    bool IsDisplaySettingsPromptActive() const { return bPromptActive; }
    float GetRemainingConfirmationTime() const { return RemainingTime; }
    FIntPoint GetBaselineResolution() const { return BaselineResolution; }
    EWindowMode::Type GetBaselineWindowMode() const { return BaselineWindowMode; }

    TObjectPtr<URZ_TabListWidgetBase> TopSettingsTabs;
    FDataTableRowHandle ApplyInputActionData;
    FDataTableRowHandle CancelChangesInputActionData;
    FUIActionBindingHandle ApplyBinding;
    FUIActionBindingHandle CancelBinding;

protected:
    void NativeOnInitialized() override;
    void NativeOnActivated() override;
    void NativeOnDeactivated() override;
    void OnSettingsDirtyStateChanged(bool bSettingsDirty) override;
    // A new registry in the transient package, initialised for the owning player when there is one.
    UGameSettingRegistry* CreateRegistry() override;

private:
    struct FOwnedBinding
    {
        TSharedPtr<FUIActionBinding> Binding;
        TFunction<void()> Action;
    };
    FUIActionBindingHandle RegisterBinding(FName Name, const FDataTableRowHandle& Row, TFunction<void()> Action);
    void AddActiveBinding(const FUIActionBindingHandle& Binding);
    bool ShowDisplaySettingsPrompt();
    void RevertDisplaySettings();
    FText SettingsText(const TCHAR* Key) const;

    TArray<FOwnedBinding> OwnedBindings;
    TArray<FUIActionBindingHandle> ActiveActionBindings;
    FIntPoint BaselineResolution = FIntPoint(0, 0);
    EWindowMode::Type BaselineWindowMode = EWindowMode::Windowed;
    bool bPromptActive = false;
    FTSTicker::FDelegateHandle CountDownTicker;
    float RemainingTime = 0.0f;
    // The confirmation dialog this screen opened; closed by this reference when time runs out, since
    // another dialog may have been pushed over it since.
    TWeakObjectPtr<UCommonGameDialog> PromptDialog;
};
