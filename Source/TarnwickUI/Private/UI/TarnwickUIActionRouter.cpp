/*
 * Applies a UI input config to the local player's cursor, mouse capture, viewport focus and
 * look/move input, and can bring a config back after the active one was forgotten.
 * ApplyUIInputConfig ends any pending restore, so bRestorePending turning false tells the recovery
 * code that a config has arrived. A restore begins in RequestRestoreDesiredInputConfig, is woken
 * by Slate focus and activation events, and does its work in RecoverInputConfig on the core
 * ticker. CancelPendingInputConfigRestore takes down ticker, bindings and flag together.
 */
#include "UI/TarnwickUIActionRouter.h"

#include "EnhancedInputSubsystems.h"
#include "EnhancedPlayerInput.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerController.h"
#include "TarnwickGameLog.h"
#include "TimerManager.h"
#include "UI/RZ_DragDrop.h"
#include "UObject/ReflectionBuilder.h"
#include "Widgets/SWidget.h"

IMPLEMENT_CLASS(UTarnwickUIActionRouter)
    .Function("IsRestorePending", &ThisClass::IsRestorePending, FUNC_BlueprintCallable | FUNC_BlueprintPure);

namespace
{
const TCHAR* Bit(bool bValue) { return bValue ? TEXT("1") : TEXT("0"); }

FSlateUser* SlateUserOf(const ULocalPlayer* Player)
{
    // The Slate user is looked up by controller id; without a player or a running Slate the answer
    // is null, which callers must handle.
    return Player && FSlateApplication::IsInitialized() ? FSlateApplication::Get().GetUser(Player->GetControllerId()) : nullptr;
}

// Lets go of every key the player holds, so that keys pressed for the game do not carry into a menu.
void FlushPressedKeys(const TWeakObjectPtr<APlayerController>& WeakPC)
{
    // The flush runs a tick after it was asked for, so the controller may be gone by then; each
    // missing link simply ends the work.
    const APlayerController* PC = WeakPC.Get();
    const UEnhancedInputLocalPlayerSubsystem* Input = PC ? UEnhancedInputLocalPlayerSubsystem::FindForController(PC) : nullptr;
    if (UEnhancedPlayerInput* PlayerInput = Input ? Input->GetPlayerInput() : nullptr) PlayerInput->ReleaseAllKeys();
}
} // namespace

UTarnwickUIActionRouter* UTarnwickUIActionRouter::Get(const ULocalPlayer* LocalPlayer)
{
    return LocalPlayer ? LocalPlayer->GetSubsystem<UTarnwickUIActionRouter>() : nullptr;
}

void UTarnwickUIActionRouter::Deinitialize()
{
    CancelPendingInputConfigRestore();
    Super::Deinitialize();
}

TSharedPtr<SWidget> UTarnwickUIActionRouter::GetGameViewportWidget() const
{
    const ULocalPlayer* Player = GetLocalPlayer();
    return Player && Player->ViewportClient ? Player->ViewportClient->GetGameViewportWidget() : nullptr;
}

void UTarnwickUIActionRouter::ApplyUIInputConfig(const FUIInputConfig& NewConfig, bool bForceRefresh)
{
    // Must come before the early returns: even a config that then fails to apply ends the pending
    // restore.
    if (bRestorePending) CancelPendingInputConfigRestore();

    ULocalPlayer* Player = GetLocalPlayer();
    APlayerController* PC = Player ? Player->GetPlayerController(nullptr) : nullptr;
    UGameViewportClient* ViewportClient = Player ? Player->ViewportClient.Get() : nullptr;
    if (!PC || !ViewportClient)
    {
        UE_LOG(LogTarnwickUIActionRouter, Error, TEXT("Missing GameViewportClient (%s) or PC (%s)"), Bit(!ViewportClient), Bit(!PC));
        return;
    }
    const TSharedPtr<SWidget> ViewportWidget = ViewportClient->GetGameViewportWidget();
    if (!ViewportWidget)
    {
        UE_LOG(LogTarnwickUIActionRouter, Error, TEXT("Failed to commit change! ViewportWidget is null."));
        return;
    }

    // Read before ActiveInputConfig is overwritten below, since both the flush test and the log
    // need the old mode.
    const ECommonInputMode PreviousMode = GetActiveInputMode(ECommonInputMode::All);
    // Only the change into Menu flushes keys: Game to Menu does, Menu to Menu does not.
    if (NewConfig.InputMode == ECommonInputMode::Menu && PreviousMode != ECommonInputMode::Menu)
    {
        if (UWorld* World = GetWorld())
        {
            // Held weakly, so the timer does not keep the controller alive.
            World->GetTimerManager().SetTimerForNextTick([WeakPC = TWeakObjectPtr<APlayerController>(PC)] { FlushPressedKeys(WeakPC); });
        }
    }

    UE_LOG(LogTarnwickUIActionRouter, Verbose, TEXT("UIInputConfig being changed. bForceRefresh: %s"), Bit(bForceRefresh));
    UE_LOG(LogTarnwickUIActionRouter, Verbose, TEXT("\tInputMode: Previous (%s), New (%s), IgnoreLook=%s IgnoreMove=%s"),
           ActiveInputConfig.IsSet() ? LexToString(PreviousMode) : TEXT("None"), LexToString(NewConfig.InputMode),
           Bit(NewConfig.bIgnoreLookInput), Bit(NewConfig.bIgnoreMoveInput));

    ActiveInputConfig = NewConfig;
    ApplyCursorAndViewport(NewConfig, *PC, ToSharedRef(ViewportWidget));
    ApplyIgnoredInput(NewConfig, *PC);

    if (NewConfig.InputMode == ECommonInputMode::Game)
    {
        if (URZ_DragDropSubsystem* DragDrop = URZ_DragDropSubsystem::Get(Player)) DragDrop->CancelDragDrop();
    }

    UE_LOG(LogTarnwickUIActionRouter, Verbose, TEXT("Broadcast Event: OnActiveInputModeChanged"));
    // Sent last, so listeners find the new config, cursor and focus already in place. It is sent
    // even when the mode stays the same.
    ActiveInputModeChangedEvent.Broadcast(NewConfig.InputMode);
}

void UTarnwickUIActionRouter::ApplyCursorAndViewport(const FUIInputConfig& NewConfig, APlayerController& PC, const TSharedRef<SWidget>& ViewportWidget)
{
    UGameViewportClient* ViewportClient = GetLocalPlayer()->ViewportClient;
    const bool bForcedVisible = ShouldAlwaysShowCursor();
    // A forced cursor wins over the config: with any mode other than Show and bForcedVisible true,
    // the cursor is still shown.
    const bool bShowCursor = NewConfig.MouseVisibilityMode == ERZ_MouseVisibilityMode::Show || bForcedVisible;
    // Taken before the flag is overwritten; only a cursor going from hidden to shown is centred,
    // so one already on screen keeps its place.
    const bool bWasShown = PC.bShowMouseCursor;
    PC.bShowMouseCursor = bShowCursor;

    FSlateUser* User = SlateUserOf(GetLocalPlayer());
    if (!bWasShown && bShowCursor && User)
    {
        User->SetCursorPosition(ViewportWidget->GetScreenCenter());
        UE_LOG(LogTarnwickUIActionRouter, Verbose, TEXT("Moving the cursor to the viewport center."));
    }

    ViewportClient->SetMouseCaptureMode(NewConfig.MouseCaptureMode);
    ViewportClient->SetHideCursorDuringCapture(NewConfig.bHideCursorDuringViewportCapture && !bForcedVisible);
    // The lock follows the cursor's final visibility, not a setting of the config: a shown cursor
    // moves freely, a hidden one stays locked to the viewport.
    ViewportClient->SetMouseLockMode(bShowCursor ? EMouseLockMode::DoNotLock : EMouseLockMode::LockAlways);

    // The viewport settings above hold without a Slate user; focus, cursor lock and capture below
    // need one.
    if (!User) return;
    User->UseHighPrecisionMouseMovement(ViewportWidget);
    FSlateApplication::Get().SetUserFocus(User->GetUserIndex(), ViewportWidget.ToSharedPtr(), EFocusCause::SetDirectly);
    if (bShowCursor) User->UnlockCursor();
    else User->LockCursorToWidget(ViewportWidget);
    // Only the two permanent modes take the mouse at once. Under any other, such as
    // CaptureDuringMouseDown, a capture left by the previous config is released.
    const bool bCapture = NewConfig.MouseCaptureMode == EMouseCaptureMode::CapturePermanently ||
                          NewConfig.MouseCaptureMode == EMouseCaptureMode::CapturePermanently_IncludingInitialMouseDown;
    if (bCapture) User->SetMouseCaptor(ViewportWidget);
    else User->ReleaseMouseCapture();
}

void UTarnwickUIActionRouter::ApplyIgnoredInput(const FUIInputConfig& NewConfig, APlayerController& PC) const
{
    // Ignore requests stack up in the controller, so a reset is used instead of passing false:
    // after two ignoring configs in a row, a single one that does not ignore clears both.
    if (NewConfig.bIgnoreLookInput) PC.SetIgnoreLookInput(true);
    else PC.ResetIgnoreLookInput();
    if (NewConfig.bIgnoreMoveInput) PC.SetIgnoreMoveInput(true);
    else PC.ResetIgnoreMoveInput();
}

void UTarnwickUIActionRouter::RequestRestoreDesiredInputConfig(const FUIInputConfig& Fallback)
{
    UWorld* World = GetWorld();
    if (!World || World->IsTearingDown() || !IsActivatableTreeEnabled() || !FSlateApplication::IsInitialized()) return;

    // Clears an earlier request first, so a second call replaces the fallback and never leaves two
    // sets of Slate bindings.
    CancelPendingInputConfigRestore();
    DesiredInputConfig = Fallback;
    bRestorePending = true;
    // Ties the restore to this world; IsRestorePending drops it once GetWorld gives another.
    RestoreWorld = World;
    ForgetActiveInputConfig();

    FSlateApplication& Slate = FSlateApplication::Get();
    // This event fires while focus is still changing, so the handler only schedules a try; the
    // ticker checks the focus afterwards.
    FocusChangingHandle = Slate.OnFocusChanging().AddWeakLambda(
        this, [this](int32, const TSharedPtr<SWidget>&, const TSharedPtr<SWidget>&, EFocusCause) { ScheduleInputConfigRestore(); });
    ActivationChangedHandle = Slate.OnApplicationActivationStateChanged().AddWeakLambda(this, [this](bool bActive) {
        if (bActive) ScheduleInputConfigRestore();
    });
    ScheduleInputConfigRestore();
}

// Not a plain getter: a restore whose world is gone, replaced or tearing down, or whose widget
// tree is disabled, is cancelled here before the answer is given.
bool UTarnwickUIActionRouter::IsRestorePending()
{
    if (bRestorePending)
    {
        const UWorld* World = RestoreWorld.Get();
        if (!World || World != GetWorld() || World->IsTearingDown() || !IsActivatableTreeEnabled()) CancelPendingInputConfigRestore();
    }
    return bRestorePending;
}

void UTarnwickUIActionRouter::ScheduleInputConfigRestore()
{
    // A valid handle means a try is already queued, so several focus events in a frame lead to one
    // ticker.
    if (!bRestorePending || RestoreTickHandle.IsValid()) return;
    RestoreTickHandle = FTSTicker::GetCoreTicker().AddTicker(
        FTSTicker::FTickerDelegate::CreateWeakLambda(this, [this](float DeltaTime) { return RecoverInputConfig(DeltaTime); }));
}

// Makes one attempt per tick. Returning true keeps the ticker for another try; returning false
// removes it, and the handle is reset first so that ScheduleInputConfigRestore can add a new one.
bool UTarnwickUIActionRouter::RecoverInputConfig(float DeltaTime)
{
    if (!IsRestorePending())
    {
        RestoreTickHandle.Reset();
        return false;
    }
    if (!IsViewportFocusedByPlayer())
    {
        // The focus and activation bindings schedule the next try.
        RestoreTickHandle.Reset();
        return false;
    }
    // The handle stays valid here, so the same ticker asks again next tick until the tree has
    // settled.
    if (HasPendingTreeWork()) return true;

    // Reset before the calls below, because they may reach CancelPendingInputConfigRestore, which
    // would otherwise remove the ticker that is now running.
    RestoreTickHandle.Reset();
    if (UCommonActivatableWidget* Root = GetActiveRoot())
    {
        SetActiveRoot(Root);
        // Still pending means that no config came through ApplyUIInputConfig. The restore ends
        // here with a warning, and the fallback is not used while a root exists.
        if (bRestorePending)
        {
            CancelPendingInputConfigRestore();
            UE_LOG(LogTarnwickUIActionRouter, Warning, TEXT("Active CommonUI root did not supply an input config during console recovery."));
        }
        return false;
    }
    RefreshActivatableTree();
    // With no active root, the refreshed tree gets the first chance to supply a config;
    // DesiredInputConfig is used only if it did not. Cancelling leaves that value untouched.
    if (bRestorePending)
    {
        CancelPendingInputConfigRestore();
        SetActiveUIInputConfig(DesiredInputConfig);
    }
    return false;
}

void UTarnwickUIActionRouter::CancelPendingInputConfigRestore()
{
    // May be called with nothing pending: each handle is checked before removal and reset after
    // it.
    if (RestoreTickHandle.IsValid())
    {
        FTSTicker::GetCoreTicker().RemoveTicker(RestoreTickHandle);
        RestoreTickHandle.Reset();
    }
    bRestorePending = false;
    RestoreWorld.Reset();
    FSlateApplication& Slate = FSlateApplication::Get();
    if (FocusChangingHandle.IsValid()) Slate.OnFocusChanging().Remove(FocusChangingHandle);
    if (ActivationChangedHandle.IsValid()) Slate.OnApplicationActivationStateChanged().Remove(ActivationChangedHandle);
    FocusChangingHandle.Reset();
    ActivationChangedHandle.Reset();
}

bool UTarnwickUIActionRouter::IsViewportFocusedByPlayer() const
{
    if (!FSlateApplication::IsInitialized()) return false;
    const TSharedPtr<SWidget> ViewportWidget = GetGameViewportWidget();
    const FSlateUser* User = SlateUserOf(GetLocalPlayer());
    // Focus on a widget inside the viewport counts too, not just on the viewport itself.
    return ViewportWidget && User && User->HasFocusWithin(*ViewportWidget);
}
