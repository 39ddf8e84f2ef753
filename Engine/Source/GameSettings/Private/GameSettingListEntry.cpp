/*
 * Ties a list row to the setting it shows and relays the outcome of a key prompt. A row has one
 * subscription at a time, held as a setting pointer and a delegate handle that must change
 * together. The prompt broadcasts its result before it deactivates itself.
 */
#include "GameSettingListEntry.h"

#include "GameSettingPressAnyKey.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGameSettingListEntryBase).Property("Setting", &ThisClass::Setting, CPF_Transient);
IMPLEMENT_CLASS(UGameSettingPressAnyKey);
IMPLEMENT_CLASS(UKeyAlreadyBoundWarning)
    .Property("WarningText", &ThisClass::WarningText)
    .Property("CancelText", &ThisClass::CancelText);

void UGameSettingListEntryBase::SetSetting(UGameSetting* InSetting)
{
    // The old subscription goes first; otherwise the row would keep refreshing for a setting it no
    // longer shows.
    if (Setting) Setting->OnSettingChangedEvent.Remove(SettingChangedHandle);
    Setting = InSetting;
    SettingChangedHandle = Setting ? Setting->OnSettingChangedEvent.AddUObject(this, &ThisClass::HandleSettingChanged) : FDelegateHandle();
}

void UGameSettingListEntryBase::NativeOnEntryReleased()
{
    if (Setting) Setting->OnSettingChangedEvent.Remove(SettingChangedHandle);
    Setting = nullptr;
    SettingChangedHandle.Reset();
}

void UGameSettingListEntryBase::HandleSettingChanged(UGameSetting* ChangedSetting, EGameSettingChangeReason Reason)
{
    OnSettingChanged();
}

void UGameSettingPressAnyKey::HandleKeySelected(FKey InKey)
{
    OnKeySelected.Broadcast(InKey);
    DeactivateWidget();
}

void UGameSettingPressAnyKey::HandleKeySelectionCanceled()
{
    OnKeySelectionCanceled.Broadcast();
    DeactivateWidget();
}
