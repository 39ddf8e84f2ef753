#pragma once

#include "Containers/Ticker.h"
#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "Input/CommonUIActionRouterBase.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APlayerController;
class SWidget;
class UWorld;

// The game's router of a local player's input between the game and the menus. Applying an input
// configuration drives the viewport, the cursor (shown or hidden by the configuration's mouse
// visibility), the player controller's look and move input, and ends a drag when play input
// resumes. A wanted configuration can be restored once something outside the widget tree (the
// developer console) gave input back: the restore waits for the viewport to have the player's
// focus, then the active root applies its configuration, or the fallback is applied when there is
// no root.
class UTarnwickUIActionRouter : public UCommonUIActionRouterBase
{
    DECLARE_CLASS(UTarnwickUIActionRouter, UCommonUIActionRouterBase)

public:
    UTarnwickUIActionRouter() = default;

    static UTarnwickUIActionRouter* Get(const ULocalPlayer* LocalPlayer);

    // Cancels a pending restore, then the base behaviour.
    void Deinitialize() override;

    // Asks for Fallback (or the active root's configuration) to be in force again once the
    // viewport has the player's focus. Nothing happens without a live world, with the widget tree
    // disabled or without the windowing application.
    void RequestRestoreDesiredInputConfig(const FUIInputConfig& Fallback);
    // Ends a pending restore: its recovery tick and the application bindings are let go.
    void CancelPendingInputConfigRestore();
    // A restore whose world went away, changed or is tearing down, or whose tree was disabled, is
    // cancelled here.
    bool IsRestorePending();
    // Whether the player's game viewport widget has the player's focus, or contains the focused
    // widget.
    bool IsViewportFocusedByPlayer() const;

    FUIInputConfig DesiredInputConfig;
    bool bRestorePending = false;
    TWeakObjectPtr<UWorld> RestoreWorld;
    FTSTicker::FDelegateHandle RestoreTickHandle;
    FDelegateHandle FocusChangingHandle;
    FDelegateHandle ActivationChangedHandle;

protected:
    void ApplyUIInputConfig(const FUIInputConfig& NewConfig, bool bForceRefresh) override;

private:
    void ScheduleInputConfigRestore();
    bool RecoverInputConfig(float DeltaTime);
    TSharedPtr<SWidget> GetGameViewportWidget() const;
    // Shows or hides the cursor and hands the viewport its capture, lock and focus.
    void ApplyCursorAndViewport(const FUIInputConfig& NewConfig, APlayerController& PC, const TSharedRef<SWidget>& ViewportWidget);
    void ApplyIgnoredInput(const FUIInputConfig& NewConfig, APlayerController& PC) const;
};
