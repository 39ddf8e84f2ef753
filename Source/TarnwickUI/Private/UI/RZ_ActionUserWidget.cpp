/*
 * Shows the key for an input action, as an icon or as a text label on a key background, and keeps
 * it current while bindings or the input device change. The key comes from an Enhanced Input
 * action, from action table rows or from a fixed key; the setters replace that source and Refresh
 * rebuilds the display from it. NativeConstruct subscribes to input method, mapping and settings
 * changes, whose handlers lead back to Refresh, and NativeDestruct removes those subscriptions.
 * The button class embeds such a widget, hands it the button's binding, and picks style and
 * visibility by input type.
 */
#include "UI/RZ_ActionUserWidget.h"

#include "CommonBorder.h"
#include "CommonInputSettings.h"
#include "CommonInputSubsystem.h"
#include "CommonUILog.h"
#include "CommonTextBlock.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "InputAction.h"
#include "InputMappingContext.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"
#include "UserSettings/EnhancedInputUserSettings.h"

// The three Event entries register the _Implementation bodies under plain names. The BP_OnAction
// functions further down look up those same names as strings, so the two places have to be changed
// together.
IMPLEMENT_CLASS(URZ_ActionUserWidget)
    .Property("OnInputMethodChanged", &ThisClass::OnInputMethodChanged, CPF_BlueprintAssignable)
    .Property("OnInputIconUpdated", &ThisClass::OnInputIconUpdated, CPF_BlueprintAssignable)
    .Property("OnInputActionBoundKeyUpdated", &ThisClass::OnInputActionBoundKeyUpdated, CPF_BlueprintAssignable)
    .Property("ProgressMaterialParam", &ThisClass::ProgressMaterialParam, CPF_Edit)
    .Property("InputKeyIndex", &ThisClass::InputKeyIndex, CPF_Edit | CPF_BlueprintVisible)
    .Property("bUseLongKeyNames", &ThisClass::bUseLongKeyNames, CPF_Edit | CPF_BlueprintVisible)
    .Property("EnhancedInputAction", &ThisClass::EnhancedInputAction, CPF_Edit | CPF_BlueprintVisible)
    .Property("EnhancedInputMappingContext", &ThisClass::EnhancedInputMappingContext, CPF_Edit | CPF_BlueprintVisible)
    .Property("RootContainer", &ThisClass::RootContainer, CPF_None)
    .Property("InputIcon", &ThisClass::InputIcon, CPF_None)
    .Property("ProgressImage", &ThisClass::ProgressImage, CPF_None)
    .Property("KeyboardKeyBackground", &ThisClass::KeyboardKeyBackground, CPF_None)
    .Property("KeyboardKeyLabel", &ThisClass::KeyboardKeyLabel, CPF_None)
    .Property("ProgressDynamicMaterial", &ThisClass::ProgressDynamicMaterial, CPF_Transient)
    .Function("SetEnhancedInputAction", &ThisClass::SetEnhancedInputAction, FUNC_BlueprintCallable, {"Action"})
    .Function("SetEnhancedInputMappingContext", &ThisClass::SetEnhancedInputMappingContext, FUNC_BlueprintCallable, {"Context"})
    .Function("SetInputActionKeyIndex", &ThisClass::SetInputActionKeyIndex, FUNC_BlueprintCallable, {"Index"})
    .Function("SetKey", &ThisClass::SetKey, FUNC_BlueprintCallable, {"Key"})
    .Function("GetDisplayText", &ThisClass::GetDisplayText, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetIconDynamicMaterial", &ThisClass::GetIconDynamicMaterial, FUNC_BlueprintCallable)
    .Function("IsBoundToAnyKey", &ThisClass::IsBoundToAnyKey, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsHeldAction", &ThisClass::IsHeldAction, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetIsDesignTime", &ThisClass::GetIsDesignTime, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("OnInputControlBindingsChanged", &ThisClass::OnInputControlBindingsChanged, FUNC_None)
    .Function("OnInputSettingsChanged", &ThisClass::OnInputSettingsChanged, FUNC_None)
    .Event("BP_OnActionPressed", &ThisClass::BP_OnActionPressed_Implementation, FUNC_BlueprintEvent)
    .Event("BP_OnActionReleased", &ThisClass::BP_OnActionReleased_Implementation, FUNC_BlueprintEvent)
    .Event("BP_OnActionUpdated", &ThisClass::BP_OnActionUpdated_Implementation, FUNC_BlueprintEvent);

IMPLEMENT_CLASS(URZ_BoundActionButton)
    .Property("ShowActionWidgetForInputType", &ThisClass::ShowActionWidgetForInputType, CPF_Edit)
    .Property("KeyboardStyle", &ThisClass::KeyboardStyle, CPF_Edit)
    .Property("GamepadStyle", &ThisClass::GamepadStyle, CPF_Edit)
    .Property("TouchStyle", &ThisClass::TouchStyle, CPF_Edit)
    .Property("GameInputActionWidget", &ThisClass::GameInputActionWidget, CPF_None);

namespace
{
// Project-wide switch for Enhanced Input in Common UI. With it off, display text and hold checks
// fall through to the table rows even when an Enhanced Input action is set.
bool IsEnhancedInputSupportEnabled() { return UCommonInputSettings::Get().bEnableEnhancedInputSupport; }

// Splits keys into gamepad and everything else, so mouse, keyboard and touch keys all suit a
// widget that is not in gamepad mode.
bool SuitsInput(const FKey& Key, bool bGamepad) { return Key.IsGamepadKey() == bGamepad; }

// The widget's world: its outer's, else its owning player's.
const UWorld* WorldOf(const UUserWidget& Widget)
{
    if (const UWorld* World = Widget.GetWorld()) return World;
    const ULocalPlayer* Player = Widget.GetOwningLocalPlayer();
    return Player ? Player->GetWorld() : nullptr;
}

// The answer depends on the current input type: the same row may ask for a hold on one device and
// a simple press on another.
bool RequiresHold(const FCommonInputActionDataBase& Row, const UCommonInputSubsystem* Input)
{
    return Row.GetCurrentInputTypeInfo(Input).bActionRequiresHold;
}
} // namespace

// ---- Where the widget's input comes from

ULocalPlayer* URZ_ActionUserWidget::GetInputLocalPlayer() const
{
    // The binding's owner comes before the widget's own player, because a widget can display an
    // action that belongs to another local player. Device type, mappings and key bindings are then
    // taken from that player.
    if (const TSharedPtr<FUIActionBinding> Binding = BindingHandle.FindBinding())
    {
        if (ULocalPlayer* Owner = Binding->OwningLocalPlayer.Get()) return Owner;
    }
    return GetOwningLocalPlayer();
}

UCommonInputSubsystem* URZ_ActionUserWidget::GetCommonInput() const { return UCommonInputSubsystem::Get(GetInputLocalPlayer()); }

UEnhancedInputLocalPlayerSubsystem* URZ_ActionUserWidget::GetEnhancedInput() const
{
    const ULocalPlayer* Player = GetInputLocalPlayer();
    return Player ? Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
}

// Without an input subsystem the widget counts as not using a gamepad, so keyboard and mouse keys
// are chosen.
bool URZ_ActionUserWidget::IsGamepadInput() const
{
    const UCommonInputSubsystem* Input = GetCommonInput();
    return Input && Input->GetCurrentInputType() == ECommonInputType::Gamepad;
}

// Lists the keys mapped to the Enhanced Input action, without filtering by device. The order
// matters, because InputKeyIndex picks from this list. A context set on the widget is asked first;
// the player's live mappings are used only when that context has no valid key for the action.
// Empty when there is no action or no subsystem to ask.
TArray<FKey> URZ_ActionUserWidget::GetCandidateKeys() const
{
    TArray<FKey> Keys;
    if (!EnhancedInputAction) return Keys;
    if (EnhancedInputMappingContext)
    {
        for (const FEnhancedActionKeyMapping& Mapping : EnhancedInputMappingContext->GetMappings())
        {
            if (Mapping.Action.Get() == EnhancedInputAction && Mapping.Key.IsValid()) Keys.AddUnique(Mapping.Key);
        }
        if (!Keys.IsEmpty()) return Keys;
    }
    const UEnhancedInputLocalPlayerSubsystem* Input = GetEnhancedInput();
    return Input ? Input->QueryKeysMappedToAction(EnhancedInputAction) : Keys;
}

const FCommonInputActionDataBase* URZ_ActionUserWidget::GetRow(const FDataTableRowHandle& Row) const
{
    return Row.GetRow<FCommonInputActionDataBase>();
}

// An invalid key gives empty text, which Refresh reads as "no label to show" and answers with the
// icon layout.
FText URZ_ActionUserWidget::GetKeyDisplayName(const FKey& Key) const
{
    return Key.IsValid() ? Key.GetDisplayName(bUseLongKeyNames) : FText();
}

// ---- What the widget shows

FKey URZ_ActionUserWidget::GetResolvedKey() const
{
    const bool bGamepad = IsGamepadInput();
    const TArray<FKey> Candidates = GetCandidateKeys();
    if (!Candidates.IsEmpty())
    {
        if (Candidates.IsValidIndex(InputKeyIndex))
        {
            const FKey& Picked = Candidates[InputKeyIndex];
            // A valid index is an explicit choice, so an unsuitable key ends the search with an
            // empty key and doesn't fall back to another candidate or the rows.
            return SuitsInput(Picked, bGamepad) ? Picked : FKey();
        }
        for (const FKey& Key : Candidates)
        {
            if (SuitsInput(Key, bGamepad)) return Key;
        }
    }
    const UCommonInputSubsystem* Input = GetCommonInput();
    for (const FDataTableRowHandle& Handle : InputActions)
    {
        const FCommonInputActionDataBase* Row = GetRow(Handle);
        if (!Row) continue;
        const FKey& Key = Row->GetCurrentInputTypeInfo(Input).Key;
        if (Key.IsValid() && SuitsInput(Key, bGamepad)) return Key;
    }
    // The fixed key is the last resort and is returned whatever the current device is.
    return InputKey.IsValid() ? InputKey : FKey();
}

// An Enhanced Input action supplies its own description. Otherwise only the first table row
// counts, and its hold text replaces the normal name when the current device requires a hold.
// Missing world, game instance, subsystem or row gives empty text.
FText URZ_ActionUserWidget::GetDisplayText() const
{
    if (EnhancedInputAction && IsEnhancedInputSupportEnabled()) return EnhancedInputAction->ActionDescription;
    const UWorld* World = WorldOf(*this);
    const UCommonInputSubsystem* Input = GetCommonInput();
    if (!World || !World->GetGameInstance() || !Input || InputActions.IsEmpty()) return FText();
    const FCommonInputActionDataBase* Row = GetRow(InputActions[0]);
    if (!Row) return FText();
    return RequiresHold(*Row, Input) ? Row->HoldDisplayName : Row->DisplayName;
}

FSlateBrush URZ_ActionUserWidget::GetIcon() const
{
    FKey Key = InputKey;
    if (EnhancedInputAction)
    {
        const TArray<FKey> Candidates = GetCandidateKeys();
        // An index outside the list falls back to the first candidate. Keys are not filtered by
        // device here; the brush lookup below receives the current input type and gamepad name.
        if (!Candidates.IsEmpty()) Key = Candidates[Candidates.IsValidIndex(InputKeyIndex) ? InputKeyIndex : 0];
    }
    FSlateBrush Brush;
    const UCommonInputSubsystem* Input = GetCommonInput();
    if (!Key.IsValid() || !Input) return Brush;
    // A failed lookup returns a fresh brush, so nothing it may have written into Brush gets out.
    // Refresh recognizes the missing icon by the brush having no resource object.
    if (!UCommonInputSettings::Get().TryGetInputBrush(Brush, Key, Input->GetCurrentInputType(), Input->GetCurrentGamepadName())) return FSlateBrush();
    return Brush;
}

// Gives callers a material instance whose parameters they can change. The first call wraps a plain
// material and stores the instance in Icon, so later calls return the same one. Refresh replaces
// Icon, so a pointer kept from before may no longer be the one on screen; ask again after
// OnInputIconUpdated. Null when the icon is not a material.
UMaterialInstanceDynamic* URZ_ActionUserWidget::GetIconDynamicMaterial()
{
    UObject* Resource = Icon.GetResourceObject();
    if (!Resource) return nullptr;
    if (UMaterialInstanceDynamic* Dynamic = Cast<UMaterialInstanceDynamic>(Resource)) return Dynamic;
    UMaterialInterface* Material = Cast<UMaterialInterface>(Resource);
    if (!Material) return nullptr;
    UMaterialInstanceDynamic* Dynamic = UMaterialInstanceDynamic::Create(Material, this);
    Icon.SetResourceObject(Dynamic);
    // The image holds its own copy of the brush, so it has to be given the changed one or it would
    // go on drawing the original material.
    if (InputIcon) InputIcon->SetBrush(Icon);
    return Dynamic;
}

// Follows the same order as GetResolvedKey, with two differences: once there are candidates, the
// table rows are not consulted, and the fixed InputKey doesn't count as a binding.
bool URZ_ActionUserWidget::IsBoundToAnyKey() const
{
    const bool bGamepad = IsGamepadInput();
    const TArray<FKey> Candidates = GetCandidateKeys();
    if (!Candidates.IsEmpty())
    {
        if (Candidates.IsValidIndex(InputKeyIndex)) return Candidates[InputKeyIndex].IsValid() && SuitsInput(Candidates[InputKeyIndex], bGamepad);
        return Candidates.ContainsByPredicate([bGamepad](const FKey& Key) { return Key.IsValid() && SuitsInput(Key, bGamepad); });
    }
    const UCommonInputSubsystem* Input = GetCommonInput();
    if (!Input) return false;
    for (const FDataTableRowHandle& Handle : InputActions)
    {
        if (!Handle.DataTable)
        {
            // A handle with neither table nor row name is merely unset and is skipped quietly; a
            // row name without a table points to incomplete data and is logged.
            if (!Handle.RowName.IsNone()) UE_LOG(LogCommonUI, Warning, TEXT("An action row %s has no data table."), *Handle.RowName.ToString());
            continue;
        }
        const FCommonInputActionDataBase* Row = GetRow(Handle);
        if (Row && Row->GetCurrentInputTypeInfo(Input).Key.IsValid() && SuitsInput(Row->GetCurrentInputTypeInfo(Input).Key, bGamepad)) return true;
    }
    return false;
}

bool URZ_ActionUserWidget::IsHeldAction() const
{
    if (EnhancedInputAction && IsEnhancedInputSupportEnabled())
    {
        // Looks at the triggers on the action itself, not at those on a mapping. A trigger with
        // ongoing events, such as a hold, has a phase between start and completion that progress
        // can be shown for. Empty trigger slots are skipped.
        return EnhancedInputAction->Triggers.ContainsByPredicate(
            [](const TObjectPtr<UInputTrigger>& Trigger) { return Trigger && Trigger->SupportsOngoingEvents(); });
    }
    const FCommonInputActionDataBase* Row = InputActions.IsEmpty() ? nullptr : GetRow(InputActions[0]);
    return Row && RequiresHold(*Row, GetCommonInput());
}

// Does nothing until both a dynamic material and a parameter name are present, so callers may
// report progress without checking first.
void URZ_ActionUserWidget::SetHoldProgress(float Progress)
{
    if (ProgressDynamicMaterial && !ProgressMaterialParam.IsNone()) ProgressDynamicMaterial->SetScalarParameterValue(ProgressMaterialParam, Progress);
}

// Rebuilds the display from the current source and ends in one of two layouts, icon or key label.
// Without a world it leaves everything as it was; without a game instance, input subsystem or
// enabled input platform it collapses the widget. Neither early exit reaches BP_OnActionUpdated.
void URZ_ActionUserWidget::Refresh()
{
    const UWorld* World = WorldOf(*this);
    if (!World) return;
    if (!World->GetGameInstance() || !GetCommonInput() || !UCommonInputSettings::Get().bInputPlatformEnabled)
    {
        SetVisibility(ESlateVisibility::Collapsed);
        return;
    }
    Icon = GetIcon();
    const FText KeyName = GetKeyDisplayName(GetResolvedKey());
    // An icon wins over text whenever one was found. The icon layout is also used when there is no
    // key name, so an empty key background is never drawn.
    if (KeyName.IsEmpty() || Icon.GetResourceObject())
    {
        if (KeyboardKeyBackground) KeyboardKeyBackground->SetVisibility(ESlateVisibility::Collapsed);
        if (InputIcon)
        {
            InputIcon->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
            InputIcon->SetBrush(Icon);
        }
        if (KeyboardKeyLabel) KeyboardKeyLabel->SetVisibility(ESlateVisibility::Collapsed);
        // Sent after Icon and the image are set, so a listener can call GetIconDynamicMaterial and
        // get the material of the new icon.
        OnInputIconUpdated.Broadcast();
        if (ProgressImage) ProgressImage->SetVisibility(IsHeldAction() ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
        SetVisibility(ESlateVisibility::SelfHitTestInvisible);
    }
    else
    {
        if (KeyboardKeyBackground)
        {
            KeyboardKeyBackground->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
            // Empty names took the other branch, so this separates one character from several: "E"
            // gets the small background and "Space Bar" the wide one.
            KeyboardKeyBackground->SetBrush(KeyName.ToString().Len() <= 1 ? SingleCharKeyBackgroundBrush : MultiCharKeyBackgroundBrush);
        }
        if (InputIcon) InputIcon->SetVisibility(ESlateVisibility::Collapsed);
        if (KeyboardKeyLabel)
        {
            KeyboardKeyLabel->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
            KeyboardKeyLabel->SetText(KeyName);
        }
    }
    BP_OnActionUpdated();
}

// The display is rebuilt before the broadcast, so listeners see the widget already showing the new
// key.
void URZ_ActionUserWidget::RefreshAndAnnounce()
{
    Refresh();
    OnInputActionBoundKeyUpdated.Broadcast();
}

// ---- Setters

void URZ_ActionUserWidget::SetInputAction(FDataTableRowHandle Row)
{
    // Dropping the binding first matters, because GetInputLocalPlayer prefers its owner; the
    // refresh below then works with the widget's own player.
    BindingHandle.Reset();
    InputActions = {Row};
    EnhancedInputAction = nullptr;
    Refresh();
    // The Enhanced Input action was just cleared, so despite the argument this call only removes
    // the old press and release bindings.
    UpdateEnhancedInputBindings(true);
    OnInputActionBoundKeyUpdated.Broadcast();
}

void URZ_ActionUserWidget::SetInputActions(TArray<FDataTableRowHandle> Rows)
{
    BindingHandle.Reset();
    InputActions = MoveTemp(Rows);
    EnhancedInputAction = nullptr;
    RefreshAndAnnounce();
}

// Makes an Enhanced Input action the only action source and binds its press and release events. A
// null action is allowed: the old bindings are removed and no new ones are made.
void URZ_ActionUserWidget::SetEnhancedInputAction(UInputAction* Action)
{
    BindingHandle.Reset();
    EnhancedInputAction = Action;
    InputActions.Empty();
    Refresh();
    UpdateEnhancedInputBindings(true);
    OnInputActionBoundKeyUpdated.Broadcast();
}

void URZ_ActionUserWidget::SetEnhancedInputMappingContext(UInputMappingContext* Context)
{
    EnhancedInputMappingContext = Context;
    if (EnhancedInputAction || !InputActions.IsEmpty()) Refresh();
}

// Selects among the candidate keys; an index outside the list, such as -1, means "the first key
// that suits". The display is rebuilt only when there is an action source for the index to affect.
void URZ_ActionUserWidget::SetInputActionKeyIndex(int32 Index)
{
    InputKeyIndex = Index;
    if (EnhancedInputAction || !InputActions.IsEmpty()) Refresh();
}

void URZ_ActionUserWidget::SetKey(FKey Key)
{
    InputKey = Key;
    EnhancedInputAction = nullptr;
    InputActions.Empty();
    RefreshAndAnnounce();
}

void URZ_ActionUserWidget::SetInputActionBinding(FUIActionBindingHandle Binding)
{
    const TSharedPtr<FUIActionBinding> Found = Binding.FindBinding();
    // A handle whose binding no longer exists leaves the widget as it was, still showing its
    // previous source.
    if (!Found) return;
    // Stored before the refresh so that device type and mappings are already read from the
    // binding's owner.
    BindingHandle = Binding;
    InputActions.Empty();
    const UInputAction* Action = Found->InputAction.Get();
    if (IsEnhancedInputSupportEnabled() && Action) EnhancedInputAction = const_cast<UInputAction*>(Action);
    else InputActions.Add(Found->LegacyActionTableRow);
    RefreshAndAnnounce();
}

// ---- Input events and the widget's life

void URZ_ActionUserWidget::OnInputStarted(const FInputActionInstance& Instance) { BP_OnActionPressed(); }
void URZ_ActionUserWidget::OnInputEnded(const FInputActionInstance& Instance) { BP_OnActionReleased(); }
void URZ_ActionUserWidget::OnInputControlBindingsChanged() { RefreshAndAnnounce(); }
void URZ_ActionUserWidget::OnInputSettingsChanged() { RefreshAndAnnounce(); }

// Going through the reflected call lets a Blueprint override run; a direct call to the
// _Implementation body would bypass it.
void URZ_ActionUserWidget::BP_OnActionPressed() { ProcessEventWithArgs(this, TEXT("BP_OnActionPressed")); }
void URZ_ActionUserWidget::BP_OnActionReleased() { ProcessEventWithArgs(this, TEXT("BP_OnActionReleased")); }
void URZ_ActionUserWidget::BP_OnActionUpdated() { ProcessEventWithArgs(this, TEXT("BP_OnActionUpdated")); }

// Removes the three stored bindings and, if asked, makes new ones on the input component of the
// player's controller. Removing first means repeated calls never stack handlers. Without a
// controller or component there is nothing to bind to, and the handles are just forgotten.
void URZ_ActionUserWidget::UpdateEnhancedInputBindings(bool bBind)
{
    const ULocalPlayer* Player = GetInputLocalPlayer();
    const APlayerController* PC = Player ? Player->GetPlayerController(nullptr) : nullptr;
    UEnhancedInputComponent* Component = PC ? PC->FindComponentByClass<UEnhancedInputComponent>() : nullptr;
    for (TOptional<uint32>* Handle : {&OnInputStartedBinding, &OnInputCompletedBinding, &OnInputCanceledBinding})
    {
        if (Component && Handle->IsSet()) Component->RemoveBindingByHandle(Handle->GetValue());
        Handle->Reset();
    }
    if (!bBind || !EnhancedInputAction || !Component) return;
    OnInputStartedBinding = Component->BindAction(EnhancedInputAction, ETriggerEvent::Started, this, &ThisClass::OnInputStarted).GetHandle();
    OnInputCompletedBinding = Component->BindAction(EnhancedInputAction, ETriggerEvent::Completed, this, &ThisClass::OnInputEnded).GetHandle();
    // An interaction ends as Completed or as Canceled, for instance when a hold is let go too
    // early. Both lead to OnInputEnded; with only one of them bound, some presses would never be
    // followed by a release event.
    OnInputCanceledBinding = Component->BindAction(EnhancedInputAction, ETriggerEvent::Canceled, this, &ThisClass::OnInputEnded).GetHandle();
}

// Device changes can alter key, icon and hold text, so the display is rebuilt before the two
// broadcasts. The first tells listeners whether the new device is a gamepad.
void URZ_ActionUserWidget::HandleInputMethodChanged(ECommonInputType InputType)
{
    Refresh();
    OnInputMethodChanged.Broadcast(InputType == ECommonInputType::Gamepad);
    OnInputActionBoundKeyUpdated.Broadcast();
}

void URZ_ActionUserWidget::SubscribeInputMethod()
{
    // Both NativeConstruct and SynchronizeProperties subscribe, and the latter can run many times.
    // Without this removal each run would add another handler, and one device change would refresh
    // the widget several times.
    UnsubscribeInputMethod();
    if (UCommonInputSubsystem* Input = GetCommonInput())
    {
        InputMethodHandle = Input->OnInputMethodChangedNative.AddUObject(this, &ThisClass::HandleInputMethodChanged);
    }
}

void URZ_ActionUserWidget::UnsubscribeInputMethod()
{
    if (UCommonInputSubsystem* Input = GetCommonInput(); Input && InputMethodHandle.IsValid()) Input->OnInputMethodChangedNative.Remove(InputMethodHandle);
    InputMethodHandle.Reset();
}

void URZ_ActionUserWidget::NativeConstruct()
{
    Super::NativeConstruct();
    UpdateEnhancedInputBindings(true);
    SubscribeInputMethod();
    if (UEnhancedInputLocalPlayerSubsystem* Input = GetEnhancedInput())
    {
        if (UEnhancedInputUserSettings* Settings = Input->GetUserSettings())
        {
            // The weak lambda is tied to the widget, so the captured pointer is not used once the
            // widget has been destroyed.
            SettingsHandle = Settings->OnSettingsApplied.AddWeakLambda(this, [this](UEnhancedInputUserSettings*) { OnInputSettingsChanged(); });
        }
        RebuildHandle = Input->ControlMappingsRebuiltDelegate.AddUObject(this, &ThisClass::OnInputControlBindingsChanged);
    }
    // The events above report only later changes, so the present state has to be drawn once by
    // hand.
    RefreshAndAnnounce();
}

// Takes back what NativeConstruct registered, before the base class does its own teardown. The
// handles are reset even when the subsystem is already gone.
void URZ_ActionUserWidget::NativeDestruct()
{
    if (UEnhancedInputLocalPlayerSubsystem* Input = GetEnhancedInput())
    {
        Input->ControlMappingsRebuiltDelegate.Remove(RebuildHandle);
        if (UEnhancedInputUserSettings* Settings = Input->GetUserSettings()) Settings->OnSettingsApplied.Remove(SettingsHandle);
    }
    RebuildHandle.Reset();
    SettingsHandle.Reset();
    UnsubscribeInputMethod();
    UpdateEnhancedInputBindings(false);
    Super::NativeDestruct();
}

// Unreal calls this when the underlying widget is built and when properties are edited in the
// designer, so it may run before NativeConstruct and without a player.
void URZ_ActionUserWidget::SynchronizeProperties()
{
    Super::SynchronizeProperties();
    Refresh();
    SubscribeInputMethod();
    OnInputActionBoundKeyUpdated.Broadcast();
}

// ---- Bound action button

ECommonInputType URZ_BoundActionButton::GetInputType() const
{
    const UCommonInputSubsystem* Input = UCommonInputSubsystem::Get(GetOwningLocalPlayer());
    return Input ? Input->GetCurrentInputType() : ECommonInputType::MouseAndKeyboard;
}

// The setting is a bit mask indexed by input type: mouse and keyboard is bit 0, gamepad bit 1,
// touch bit 2. A mask of 3 shows the widget for the first two; for touch, 3 & 4 is 0 and it is
// hidden. Types beyond bit 2 always show it.
bool URZ_BoundActionButton::ShowsActionWidgetFor(ECommonInputType InputType) const
{
    const int32 Bit = static_cast<int32>(InputType);
    return Bit > 2 || (ShowActionWidgetForInputType & (1 << Bit)) != 0;
}

void URZ_BoundActionButton::NativeConstruct()
{
    Super::NativeConstruct();
    if (UCommonInputSubsystem* Input = UCommonInputSubsystem::Get(GetOwningLocalPlayer()))
    {
        InputMethodHandle = Input->OnInputMethodChangedNative.AddUObject(this, &ThisClass::HandleInputMethodChanged);
    }
    // The delegate fires only on a change, so style and visibility for the device in use now are
    // set here.
    NativeOnCurrentInputMethodChanged(GetInputType());
}

void URZ_BoundActionButton::NativeDestruct()
{
    if (UCommonInputSubsystem* Input = UCommonInputSubsystem::Get(GetOwningLocalPlayer())) Input->OnInputMethodChangedNative.Remove(InputMethodHandle);
    InputMethodHandle.Reset();
    Super::NativeDestruct();
}

void URZ_BoundActionButton::NativeOnCurrentInputMethodChanged(ECommonInputType CurrentInputType)
{
    const TSubclassOf<UCommonButtonStyle> NewStyle = CurrentInputType == ECommonInputType::Gamepad ? GamepadStyle
                                                     : CurrentInputType == ECommonInputType::Touch ? TouchStyle
                                                                                                    : KeyboardStyle;
    // An unset style leaves the button's present one in place, so a project need not fill in all
    // three.
    if (NewStyle) SetStyle(NewStyle);
    UpdateInputActionWidget();
    if (GameInputActionWidget)
    {
        GameInputActionWidget->SetVisibility(ShowsActionWidgetFor(CurrentInputType) ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
    }
}

void URZ_BoundActionButton::UpdateInputActionWidget()
{
    // The inner widget receives the binding only while it is meant to be seen. A later switch to a
    // device that shows it comes back through NativeOnCurrentInputMethodChanged, which calls this
    // again, so it catches up then.
    if (GameInputActionWidget && ShowsActionWidgetFor(GetInputType())) GameInputActionWidget->SetInputActionBinding(BindingHandle);
    Super::UpdateInputActionWidget();
}

// Marks actions that belong to another local player with that player's number, counted from 1:
// controller id 1 and the name "Jump" give "[P2] Jump". An action of the button's own player, or
// one without a live owner, keeps its plain name. Empty when the binding is gone.
FText URZ_BoundActionButton::GetActionDisplayName() const
{
    const TSharedPtr<FUIActionBinding> Binding = BindingHandle.FindBinding();
    if (!Binding) return FText();
    const ULocalPlayer* Owner = Binding->OwningLocalPlayer.Get();
    if (Owner && Owner != GetOwningLocalPlayer())
    {
        return FText::FromString(FString::Printf(TEXT("[P%d] %s"), Owner->GetControllerId() + 1, *Binding->ActionDisplayName.ToString()));
    }
    return Binding->ActionDisplayName;
}
