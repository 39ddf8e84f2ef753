#include "UI/RZ_GameSettingScreen.h"

#include "CommonGameDialog.h"
#include "Engine/LocalPlayer.h"
#include "GameSetting.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "UI/RZ_GameSettingRegistry.h"
#include "UI/RZ_TabListWidgetBase.h"
#include "UI/TarnwickUIMessaging.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(URZ_GameSettingScreen)
    .Property("TopSettingsTabs", &ThisClass::TopSettingsTabs, CPF_Transient)
    .Function("HandleApplyAction", &ThisClass::HandleApplyAction, FUNC_BlueprintCallable)
    .Function("CancelChanges", &ThisClass::CancelChanges, FUNC_BlueprintCallable);

namespace
{
// Puts the settings' resolution, window mode and the rest in force without writing the file: a
// resolution the player has not kept yet must not outlive the program. A headphone switch in the same
// apply waits for the save on Keep.
void ApplyWithoutSaving(UTarnwickSettingsLocal& Local)
{
    const UTarnwickSettingsLocal::FHeadphoneSaveDeferral Deferral(Local);
    Local.ApplyResolutionSettings(false);
    Local.ApplyNonResolutionSettings();
}
}

void URZ_GameSettingScreen::NativeOnInitialized()
{
    Super::NativeOnInitialized();
    ApplyBinding = RegisterBinding(FName(TEXT("Apply")), ApplyInputActionData, [this] { HandleApplyAction(); });
    CancelBinding = RegisterBinding(FName(TEXT("CancelChanges")), CancelChangesInputActionData, [this] { CancelChanges(); });
}

FUIActionBindingHandle URZ_GameSettingScreen::RegisterBinding(FName Name, const FDataTableRowHandle& Row, TFunction<void()> Action)
{
    TSharedPtr<FUIActionBinding> Binding = MakeShared<FUIActionBinding>();
    Binding->ActionName = Name;
    Binding->OwningLocalPlayer = GetOwningLocalPlayer();
    Binding->LegacyActionTableRow = Row;
    OwnedBindings.Add({Binding, MoveTemp(Action)});
    return FUIActionBindingHandle(Binding);
}

bool URZ_GameSettingScreen::HandleBoundAction(const FUIActionBindingHandle& Binding)
{
    const TSharedPtr<FUIActionBinding> Wanted = Binding.FindBinding();
    if (!Wanted || !ActiveActionBindings.ContainsByPredicate([&](const FUIActionBindingHandle& Active) { return Active.FindBinding() == Wanted; }))
        return false;
    for (const FOwnedBinding& Owned : OwnedBindings)
    {
        if (Owned.Binding != Wanted) continue;
        // The action may change the active bindings; run a copy.
        const TFunction<void()> Action = Owned.Action;
        Action();
        return true;
    }
    return false;
}

void URZ_GameSettingScreen::AddActiveBinding(const FUIActionBindingHandle& Binding)
{
    const TSharedPtr<FUIActionBinding> Wanted = Binding.FindBinding();
    if (!Wanted) return;
    if (ActiveActionBindings.ContainsByPredicate([&](const FUIActionBindingHandle& Active) { return Active.FindBinding() == Wanted; })) return;
    ActiveActionBindings.Add(Binding);
}

void URZ_GameSettingScreen::OnSettingsDirtyStateChanged(bool bSettingsDirty)
{
    if (bSettingsDirty)
    {
        AddActiveBinding(ApplyBinding);
        AddActiveBinding(CancelBinding);
        return;
    }
    ActiveActionBindings.Reset();
}

UGameSettingRegistry* URZ_GameSettingScreen::CreateRegistry()
{
    URZ_GameSettingRegistry* Registry = NewObject<URZ_GameSettingRegistry>(GetTransientPackage());
    if (ULocalPlayer* LocalPlayer = GetOwningLocalPlayer()) Registry->Initialize(LocalPlayer);
    return Registry;
}

void URZ_GameSettingScreen::NativeOnActivated()
{
    Super::NativeOnActivated();
    ResetDisplaySettingsPrompt();
    CaptureDisplaySettings();
}

void URZ_GameSettingScreen::NativeOnDeactivated()
{
    // A prompt ended by closing the screen is not a Keep: the unkept display settings go back as on a
    // time-out, or they would stay in force and the next save would write them.
    const bool bWasPrompting = bPromptActive;
    ResetDisplaySettingsPrompt();
    if (bWasPrompting) RevertDisplaySettings();
    Super::NativeOnDeactivated();
}

bool URZ_GameSettingScreen::NativeOnHandleBackAction()
{
    if (AttemptToPopNavigation()) return false;
    CancelChanges();
    DeactivateWidget();
    return Super::NativeOnHandleBackAction();
}

void URZ_GameSettingScreen::CaptureDisplaySettings()
{
    const UTarnwickSettingsLocal* Local = UTarnwickSettingsLocal::Get();
    if (!Local) return;
    BaselineResolution = Local->GetScreenResolution();
    BaselineWindowMode = Local->GetFullscreenMode();
}

void URZ_GameSettingScreen::ResetDisplaySettingsPrompt()
{
    bPromptActive = false;
    RemainingTime = 0.0f;
    PromptDialog.Reset();
    if (CountDownTicker.IsValid())
    {
        FTSTicker::GetCoreTicker().RemoveTicker(CountDownTicker);
        CountDownTicker.Reset();
    }
}

void URZ_GameSettingScreen::HandleApplyAction()
{
    if (bPromptActive) return;
    UTarnwickSettingsLocal* Local = UTarnwickSettingsLocal::Get();
    const bool bDisplayChanged =
        Local && (Local->GetScreenResolution() != BaselineResolution || Local->GetFullscreenMode() != BaselineWindowMode);
    if (bDisplayChanged)
    {
        ApplyWithoutSaving(*Local);
        if (ShowDisplaySettingsPrompt()) return;
    }
    ApplyChanges();
    CaptureDisplaySettings();
}

FText URZ_GameSettingScreen::SettingsText(const TCHAR* Key) const
{
    const URZ_GameSettingRegistry* Registry = Cast<URZ_GameSettingRegistry>(const_cast<URZ_GameSettingScreen*>(this)->GetOrCreateRegistry());
    return Registry ? Registry->GetSettingsText(Key) : FText::FromString(Key);
}

// True when the dialog is open and counting down (or was already answered while it opened).
bool URZ_GameSettingScreen::ShowDisplaySettingsPrompt()
{
    ULocalPlayer* LocalPlayer = GetOwningLocalPlayer();
    UTarnwickUIMessaging* Messaging = UTarnwickUIMessaging::Get(LocalPlayer);
    // A widget's world is its player's.
    if (!LocalPlayer || !LocalPlayer->GetWorld() || !Messaging) return false;

    UCommonGameDialogDescriptor* Descriptor = NewObject<UCommonGameDialogDescriptor>(GetTransientPackage());
    Descriptor->Header = SettingsText(TEXT("MENU_Settings_DisplaySettingsPrompt_Title"));
    Descriptor->Body = SettingsText(TEXT("MENU_Settings_DisplaySettingsPrompt_Body"));
    Descriptor->ButtonActions.Reset();
    Descriptor->ButtonActions.Add({ECommonMessagingResult::Confirmed, SettingsText(TEXT("MENU_Settings_DisplaySettingsPrompt_Btn_Keep"))});
    Descriptor->ButtonActions.Add({ECommonMessagingResult::Cancelled, SettingsText(TEXT("MENU_Settings_DisplaySettingsPrompt_Btn_Cancel"))});

    RemainingTime = DisplaySettingsConfirmationSeconds;
    bPromptActive = true;
    const TWeakObjectPtr<URZ_GameSettingScreen> WeakThis = this;
    Messaging->ShowConfirmation(Descriptor, FCommonMessagingResultDelegate::CreateLambda([WeakThis](ECommonMessagingResult Result) {
        if (URZ_GameSettingScreen* Screen = WeakThis.Get()) Screen->HandleDisplaySettingsPromptResult(Result);
    }));
    // A dialog that could not be shown has answered Killed already, and the old settings are back.
    if (!bPromptActive) return true;
    PromptDialog = Messaging->ActiveDialog.Get();
    CountDownTicker = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([WeakThis](float DeltaTime) {
        URZ_GameSettingScreen* Screen = WeakThis.Get();
        return Screen && Screen->TickDisplaySettingsPrompt(DeltaTime);
    }));
    return true;
}

bool URZ_GameSettingScreen::TickDisplaySettingsPrompt(float DeltaTime)
{
    if (!bPromptActive) return false;
    RemainingTime -= DeltaTime;
    if (RemainingTime > 0.0f) return true;

    // The ticker goes with this return; only the handle is left to forget.
    CountDownTicker.Reset();
    if (UCommonGameDialog* Dialog = PromptDialog.Get())
    {
        Dialog->DeactivateWidget();
        UTarnwickUIMessaging* Messaging = UTarnwickUIMessaging::Get(GetOwningLocalPlayer());
        if (Messaging && Messaging->ActiveDialog == Dialog) Messaging->ActiveDialog = nullptr;
    }
    HandleDisplaySettingsPromptResult(ECommonMessagingResult::Cancelled);
    return false;
}

void URZ_GameSettingScreen::HandleDisplaySettingsPromptResult(ECommonMessagingResult Result)
{
    ResetDisplaySettingsPrompt();
    if (Result == ECommonMessagingResult::Confirmed)
    {
        ApplyChanges();
        CaptureDisplaySettings();
        return;
    }
    RevertDisplaySettings();
}

void URZ_GameSettingScreen::RevertDisplaySettings()
{
    UTarnwickSettingsLocal* Local = UTarnwickSettingsLocal::Get();
    if (Local)
    {
        Local->SetScreenResolution(BaselineResolution);
        // The window-mode setting puts it back too when the registry has one; this covers a mode set
        // by other means.
        Local->SetFullscreenMode(BaselineWindowMode);
    }
    CancelChanges();
    if (Local)
    {
        // Restoring the window-mode setting lets the resolution value pick the closest size of its
        // list, which need not be the baseline: the baseline goes back once more.
        Local->SetScreenResolution(BaselineResolution);
        ApplyWithoutSaving(*Local);
    }
    if (UGameSettingRegistry* Registry = GetOrCreateRegistry())
    {
        for (const TCHAR* Name : {TEXT("WindowMode"), TEXT("Resolution")})
        {
            if (UGameSetting* Setting = Registry->FindSettingByDevName(FName(Name))) Setting->NotifyEditConditionsChanged();
        }
    }
}
