/*
 * Lets a settings row rebind the primary key (slot 0) or secondary key (slot 1) of one action. A
 * button click opens a key panel, and HandleKeySelected binds the pressed key at once if no other
 * action uses it. Otherwise it opens a warning panel, whose answer goes to
 * HandleDuplicateKeySelected, which binds the remembered key. Cancelling either panel leaves the
 * binding alone. The row listens to one panel at a time, through OpenPanel and the two delegate
 * handles.
 */
#include "Settings/RZ_GameSettingListEntry_KBMInput.h"

#include "CommonButtonBase.h"
#include "GameSettingPressAnyKey.h"
#include "GameplayTagContainer.h"
#include "PrimaryGameLayout.h"
#include "Settings/RZ_SettingKeyboardInput.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

DEFINE_LOG_CATEGORY_STATIC(LogTarnwickKeyBinding, Log, All);

IMPLEMENT_CLASS(URZ_GameSettingListEntry_KBMInput)
    .Property("OriginalKeyToBind", &ThisClass::OriginalKeyToBind, CPF_Transient)
    .Property("KeyboardInputSetting", &ThisClass::KeyboardInputSetting, CPF_Transient)
    .Property("PressAnyKeyPanelClass", &ThisClass::PressAnyKeyPanelClass, CPF_Edit)
    .Property("KeyAlreadyBoundWarningPanelClass", &ThisClass::KeyAlreadyBoundWarningPanelClass, CPF_Edit)
    .Property("Button_PrimaryKey", &ThisClass::Button_PrimaryKey)
    .Property("Button_SecondaryKey", &ThisClass::Button_SecondaryKey)
    .Event("SetPrimaryKeyText", &ThisClass::SetPrimaryKeyText_Implementation, FUNC_BlueprintEvent, {"InText"})
    .Event("SetSecondaryKeyText", &ThisClass::SetSecondaryKeyText_Implementation, FUNC_BlueprintEvent, {"InText"});

void URZ_GameSettingListEntry_KBMInput::SetPrimaryKeyText(const FText& InText)
{
    // Called by name through reflection so that a Blueprint can override it; the string must match
    // the event name registered above.
    ProcessEventWithArgs(this, TEXT("SetPrimaryKeyText"), InText);
}

void URZ_GameSettingListEntry_KBMInput::SetSecondaryKeyText(const FText& InText)
{
    ProcessEventWithArgs(this, TEXT("SetSecondaryKeyText"), InText);
}

void URZ_GameSettingListEntry_KBMInput::NativeOnInitialized()
{
    Super::NativeOnInitialized();
    // The trailing 0 is stored with the delegate and arrives as Slot, so one handler serves both
    // buttons.
    if (Button_PrimaryKey) Button_PrimaryKey->OnClicked().AddUObject(this, &ThisClass::OpenKeyPanel, 0);
    if (Button_SecondaryKey) Button_SecondaryKey->OnClicked().AddUObject(this, &ThisClass::OpenKeyPanel, 1);
}

void URZ_GameSettingListEntry_KBMInput::SetSetting(UGameSetting* InSetting)
{
    Super::SetSetting(InSetting);
    // Null for any other kind of setting, in which case Refresh and the key handlers do nothing.
    KeyboardInputSetting = Cast<URZ_SettingKeyboardInput>(InSetting);
    Refresh();
}

void URZ_GameSettingListEntry_KBMInput::NativeOnEntryReleased()
{
    Super::NativeOnEntryReleased();
    // A panel may still be open when the list takes the row back; its answer must not reach a row
    // that may since show another setting.
    StopListening();
    KeyboardInputSetting = nullptr;
}

void URZ_GameSettingListEntry_KBMInput::Refresh()
{
    if (!KeyboardInputSetting) return;
    SetPrimaryKeyText(KeyboardInputSetting->GetKeyTextFromSlot(0));
    if (Button_SecondaryKey && IsValid(Button_SecondaryKey.Get())) SetSecondaryKeyText(KeyboardInputSetting->GetKeyTextFromSlot(1));
}

// Opens a panel on the modal layer and listens to it. With bDuplicateCheck the pressed key is
// first tested for conflicts; without it the key press counts as confirmation. On a null return
// the row's current listening is untouched.
UGameSettingPressAnyKey* URZ_GameSettingListEntry_KBMInput::PushPanel(UClass* PanelClass, int32 Slot, bool bDuplicateCheck)
{
    UPrimaryGameLayout* Layout = UPrimaryGameLayout::GetPrimaryGameLayout(GetOwningLocalPlayer());
    // Passing false makes a missing tag come back invalid instead of raising an error; the check
    // below handles it.
    const FGameplayTag ModalLayer = FGameplayTag::RequestGameplayTag(FName(TEXT("UI.Layer.Modal")), false);
    if (!Layout || !PanelClass || !ModalLayer.IsValid()) return nullptr;
    UGameSettingPressAnyKey* Panel = Cast<UGameSettingPressAnyKey>(Layout->PushWidgetToLayerStack(ModalLayer, PanelClass));
    if (!Panel) return nullptr;
    // Must run before the handles are overwritten, or the old panel's bindings could no longer be
    // removed.
    StopListening();
    OpenPanel = Panel;
    KeySelectedHandle = bDuplicateCheck ? Panel->OnKeySelected.AddUObject(this, &ThisClass::HandleKeySelected, Slot)
                                        : Panel->OnKeySelected.AddUObject(this, &ThisClass::HandleDuplicateKeySelected, Slot);
    CanceledHandle = Panel->OnKeySelectionCanceled.AddUObject(this, &ThisClass::HandleKeySelectionCanceled);
    return Panel;
}

void URZ_GameSettingListEntry_KBMInput::StopListening()
{
    // With no panel open only the resets run, so callers need not check first.
    if (UGameSettingPressAnyKey* Panel = OpenPanel.Get())
    {
        Panel->OnKeySelected.Remove(KeySelectedHandle);
        Panel->OnKeySelectionCanceled.Remove(CanceledHandle);
    }
    OpenPanel.Reset();
    KeySelectedHandle.Reset();
    CanceledHandle.Reset();
}

void URZ_GameSettingListEntry_KBMInput::OpenKeyPanel(int32 Slot)
{
    PushPanel(PressAnyKeyPanelClass.Get(), Slot, true);
}

void URZ_GameSettingListEntry_KBMInput::HandleKeySelected(FKey InKey, int32 Slot)
{
    StopListening();
    if (!KeyboardInputSetting) return;
    // Remembered for the warning path, whose handler binds this key and ignores the one the
    // warning panel reports.
    OriginalKeyToBind = InKey;
    TArray<FName> ActionsUsingKey;
    KeyboardInputSetting->GetAllMappedActionsFromKey(Slot, InKey, ActionsUsingKey);
    // The row's own key is no conflict: rebinding a slot to a key of its other slot asks nothing.
    ActionsUsingKey.Remove(KeyboardInputSetting->ActionMappingName);
    if (ActionsUsingKey.IsEmpty())
    {
        ChangeBinding(Slot, InKey);
        return;
    }

    UClass* WarningClass = KeyAlreadyBoundWarningPanelClass.Get();
    // Checked before the push, since a panel of another class would already be on screen by the
    // time the cast below returned null.
    if (!WarningClass || !WarningClass->IsChildOf(UKeyAlreadyBoundWarning::StaticClass()))
    {
        UE_LOG(LogTarnwickKeyBinding, Warning, TEXT("%s is already bound and there is no warning panel to confirm rebinding it; the binding is unchanged"),
               *InKey.ToString());
        return;
    }
    // False sends the answer straight to the binding; a second conflict check would find the same
    // actions and warn again without end.
    UKeyAlreadyBoundWarning* Warning = Cast<UKeyAlreadyBoundWarning>(PushPanel(WarningClass, Slot, false));
    if (!Warning) return;
    FString ActionNames;
    for (const FName& Name : ActionsUsingKey) ActionNames += Name.ToString() + TEXT(", ");
    FFormatNamedArguments Arguments;
    Arguments.Add(TEXT("InKey"), InKey.GetDisplayName(true));
    Arguments.Add(TEXT("ActionNames"), FText::FromString(ActionNames));
    Warning->SetWarningText(FText::Format(
        NSLOCTEXT("LyraSettings", "WarningText", "{InKey} is already bound to {ActionNames} are you sure you want to rebind it?"), Arguments));
    Warning->SetCancelText(
        FText::Format(NSLOCTEXT("LyraSettings", "CancelText", "Press escape to cancel, or press {InKey} again to confirm rebinding."), Arguments));
}

void URZ_GameSettingListEntry_KBMInput::HandleDuplicateKeySelected(FKey InKey, int32 Slot)
{
    StopListening();
    ChangeBinding(Slot, OriginalKeyToBind);
}

void URZ_GameSettingListEntry_KBMInput::HandleKeySelectionCanceled()
{
    StopListening();
}

void URZ_GameSettingListEntry_KBMInput::ChangeBinding(int32 Slot, FKey Key)
{
    if (KeyboardInputSetting) KeyboardInputSetting->ChangeBinding(Slot, Key);
}
