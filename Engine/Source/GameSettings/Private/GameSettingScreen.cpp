/*
 * Tracks edits to a registry's settings while the screen is active, and either keeps or undoes
 * them. Activation takes a snapshot of the registered values and subscribes to change events,
 * which mark the screen dirty. ApplyChanges turns the present values into the new snapshot and
 * saves; CancelChanges writes the snapshot back. Deactivation also cancels, so edits that were not
 * applied are undone.
 */
#include "GameSettingScreen.h"

#include "GameSettingCollection.h"
#include "GameSettingRegistry.h"
#include "GameSettingValue.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGameSettingScreen);

namespace
{
template <typename FVisit>
void ForEachValue(const UGameSettingRegistry* Registry, FVisit&& Visit)
{
    if (!Registry) return;
    for (UGameSetting* Setting : Registry->GetRegisteredSettings())
    {
        if (UGameSettingValue* Value = Cast<UGameSettingValue>(Setting)) Visit(*Value);
    }
}
}

UGameSettingRegistry* UGameSettingScreen::GetOrCreateRegistry()
{
    if (!Registry) Registry = CreateRegistry();
    return Registry;
}

void UGameSettingScreen::ApplyChanges()
{
    // Moves the baseline, so that the cancel run on deactivation restores the applied values and
    // not the ones from before them.
    ForEachValue(Registry, [](UGameSettingValue& Value) { Value.StoreInitial(); });
    SetDirty(false);
    if (Registry) Registry->SaveChanges();
}

void UGameSettingScreen::CancelChanges()
{
    // Restoring a value raises its change event, which would mark the screen dirty; the flag makes
    // HandleSettingChanged ignore these events.
    bRestoring = true;
    ForEachValue(Registry, [](UGameSettingValue& Value) { Value.RestoreToInitial(); });
    bRestoring = false;
    SetDirty(false);
}

void UGameSettingScreen::NavigateToSetting(UGameSettingCollection* Page)
{
    if (Page) NavigationStack.Add(Page);
}

bool UGameSettingScreen::AttemptToPopNavigation()
{
    if (NavigationStack.IsEmpty()) return false;
    NavigationStack.Pop();
    return true;
}

UGameSettingCollection* UGameSettingScreen::GetCurrentPage() const
{
    return NavigationStack.IsEmpty() ? nullptr : NavigationStack.Last().Get();
}

void UGameSettingScreen::NativeOnActivated()
{
    if (!bInitialized)
    {
        bInitialized = true;
        NativeOnInitialized();
    }
    Super::NativeOnActivated();
    StartTracking();
}

void UGameSettingScreen::NativeOnDeactivated()
{
    CancelChanges();
    StopTracking();
    NavigationStack.Reset();
    Super::NativeOnDeactivated();
}

void UGameSettingScreen::StartTracking()
{
    // Drops earlier subscriptions, so that activating twice in a row does not deliver a change
    // twice.
    StopTracking();
    UGameSettingRegistry* Tracked = GetOrCreateRegistry();
    ForEachValue(Tracked, [](UGameSettingValue& Value) { Value.StoreInitial(); });
    if (Tracked)
    {
        for (UGameSetting* Setting : Tracked->GetRegisteredSettings())
        {
            Listening.Add({Setting, Setting->OnSettingChangedEvent.AddUObject(this, &ThisClass::HandleSettingChanged)});
        }
    }
    // Set directly and announced unconditionally: SetDirty stays silent when the flag is already
    // false, and the starting state would then go unreported.
    bSettingsChanged = false;
    OnSettingsDirtyStateChanged(false);
}

void UGameSettingScreen::StopTracking()
{
    for (const auto& [Setting, Handle] : Listening)
    {
        if (UGameSetting* Alive = Setting.Get()) Alive->OnSettingChangedEvent.Remove(Handle);
    }
    Listening.Reset();
}

void UGameSettingScreen::HandleSettingChanged(UGameSetting* Setting, EGameSettingChangeReason Reason)
{
    if (!bRestoring) SetDirty(true);
}

void UGameSettingScreen::SetDirty(bool bDirty)
{
    if (bSettingsChanged == bDirty) return;
    bSettingsChanged = bDirty;
    OnSettingsDirtyStateChanged(bDirty);
}
