#pragma once

#include "CommonActivatableWidget.h"
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "UObject/ObjectPtr.h"

class UGameSetting;
class UGameSettingCollection;
class UGameSettingRegistry;
enum class EGameSettingChangeReason : uint8;

// A screen of settings: it makes its registry the first time it needs one, tracks the changes made
// while it is active (each value's state at the start is kept), applies or cancels them, and walks
// into nested collection pages and back out.
class UGameSettingScreen : public UCommonActivatableWidget
{
    DECLARE_CLASS(UGameSettingScreen, UCommonActivatableWidget)

public:
    UGameSettingScreen() = default;

    // The screen's registry, made by CreateRegistry on the first call and kept.
    UGameSettingRegistry* GetOrCreateRegistry();

    // Keeps every changed value as it now is (the new starting state), clears the dirty state and
    // lets the registry save.
    void ApplyChanges();
    // Puts every value back to its starting state and clears the dirty state.
    void CancelChanges();
    bool HaveSettingsBeenChanged() const { return bSettingsChanged; }

    // Opens a nested collection page.
    void NavigateToSetting(UGameSettingCollection* Page);
    // Closes the page opened last; false when no nested page is open.
    bool AttemptToPopNavigation();
    UGameSettingCollection* GetCurrentPage() const;

    // The back action: true when the screen handled it. The base handles it.
    virtual bool NativeOnHandleBackAction() { return true; }

protected:
    // Runs once, before the screen's first activation.
    virtual void NativeOnInitialized() {}
    virtual UGameSettingRegistry* CreateRegistry() { return nullptr; }
    // Told whenever the screen goes from clean to changed or back.
    virtual void OnSettingsDirtyStateChanged(bool bSettingsDirty) {}

    // Starts tracking the registry's changes and reports the (clean) state.
    void NativeOnActivated() override;
    // Cancels what was not applied and stops tracking.
    void NativeOnDeactivated() override;

private:
    void StartTracking();
    void StopTracking();
    void HandleSettingChanged(UGameSetting* Setting, EGameSettingChangeReason Reason);
    void SetDirty(bool bDirty);

    TObjectPtr<UGameSettingRegistry> Registry;
    TArray<TObjectPtr<UGameSettingCollection>> NavigationStack;
    TArray<TPair<TWeakObjectPtr<UGameSetting>, FDelegateHandle>> Listening;
    bool bSettingsChanged = false;
    bool bInitialized = false;
    // Set while values are put back, so that the restoring changes count as none.
    bool bRestoring = false;
};
