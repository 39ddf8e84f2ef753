/*
 * Holds the common behaviour of settings: start-up for a player, edit state gathered from
 * conditions, and change events passed on to dependent settings. Edit state is not stored; each
 * query starts from a default state and lets every condition restrict it for the setting's player.
 * A change is broadcast to listeners, among them settings that registered a dependency, and these
 * in turn announce that they and their edit conditions may have changed.
 */
#include "GameSetting.h"

#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameSettingCollection.h"
#include "GameSettingValue.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGameSetting)
    .Property("DevName", &ThisClass::DevName)
    .Property("DisplayName", &ThisClass::DisplayName)
    .Property("DescriptionRich", &ThisClass::DescriptionRich)
    .Function("GetDevName", &ThisClass::GetDevName, FUNC_BlueprintCallable)
    .Function("GetDisplayName", &ThisClass::GetDisplayName, FUNC_BlueprintCallable)
    .Function("GetDescriptionRich", &ThisClass::GetDescriptionRich, FUNC_BlueprintCallable)
    .Function("GetDynamicDetails", &ThisClass::GetDynamicDetails, FUNC_BlueprintCallable);
IMPLEMENT_CLASS(UGameSettingCollection).Property("Settings", &ThisClass::Settings);
IMPLEMENT_CLASS(UGameSettingValue);

void FGameSettingEditableState::Kill(const FString& DevReason)
{
    // bEnabled is left as it is: hiding and disabling are separate, and the reason here is a
    // developer string, not text for the player.
    bVisible = false;
    bResetable = false;
    HiddenReasons.Add(DevReason);
}

void FGameSettingEditableState::Disable(const FText& Reason)
{
    bEnabled = false;
    DisabledReasons.Add(Reason);
}

TSharedRef<FWhenPlayingAsPrimaryPlayer> FWhenPlayingAsPrimaryPlayer::Get()
{
    static const TSharedRef<FWhenPlayingAsPrimaryPlayer> Instance = MakeShared<FWhenPlayingAsPrimaryPlayer>();
    return Instance;
}

void FWhenPlayingAsPrimaryPlayer::GatherEditState(const ULocalPlayer* InLocalPlayer, FGameSettingEditableState& InOutEditState) const
{
    const UGameInstance* GameInstance = InLocalPlayer ? InLocalPlayer->GetGameInstance() : nullptr;
    // A null player leaves GameInstance null and falls through to the disabled case.
    if (GameInstance && GameInstance->GetFirstGamePlayer() == InLocalPlayer) return;
    InOutEditState.Disable(NSLOCTEXT("GameSetting", "NotPrimaryPlayer", "Can only be changed by the primary player."));
}

void UGameSetting::Initialize(ULocalPlayer* InLocalPlayer)
{
    LocalPlayer = InLocalPlayer;
    bInitialized = true;
    // Runs last, so that an override already finds the player and the initialized flag set.
    OnInitialized();
}

FText UGameSetting::GetDynamicDetails() const
{
    ULocalPlayer* Player = LocalPlayer.Get();
    return Player && DynamicDetails ? DynamicDetails(*Player) : FText::GetEmpty();
}

FGameSettingEditableState UGameSetting::GetEditState() const
{
    FGameSettingEditableState State;
    // All conditions write into the same state, so several reasons can pile up in it.
    for (const TSharedRef<FGameSettingEditCondition>& Condition : EditConditions) Condition->GatherEditState(LocalPlayer.Get(), State);
    return State;
}

void UGameSetting::NotifySettingChanged(EGameSettingChangeReason Reason)
{
    OnSettingChangedEvent.Broadcast(this, Reason);
}

void UGameSetting::AddEditDependency(UGameSetting* DependencySetting)
{
    // A setting that depended on itself would answer its own broadcasts.
    if (!DependencySetting || DependencySetting == this) return;
    DependencySetting->OnSettingChangedEvent.AddUObject(this, &ThisClass::HandleEditDependencyChanged);
}

void UGameSetting::NotifyEditConditionsChanged()
{
    OnSettingEditConditionChangedEvent.Broadcast(this);
}

void UGameSetting::HandleEditDependencyChanged(UGameSetting* DependencySetting, EGameSettingChangeReason Reason)
{
    OnDependencyChanged();
    // Passes a change on by one step only. If B depends on A and C on B, a Change of A makes B
    // broadcast DependencyChanged; C handles that but does not broadcast it further. This also
    // keeps two settings that depend on each other from notifying each other forever.
    if (Reason != EGameSettingChangeReason::DependencyChanged) NotifySettingChanged(EGameSettingChangeReason::DependencyChanged);
    NotifyEditConditionsChanged();
}

void UGameSettingCollection::AddSetting(UGameSetting* Setting)
{
    if (Setting && !Settings.Contains(Setting)) Settings.Add(Setting);
}

TArray<UGameSetting*> UGameSettingCollection::GetChildSettings() const
{
    TArray<UGameSetting*> Children;
    for (const TObjectPtr<UGameSetting>& Setting : Settings) Children.Add(Setting.Get());
    return Children;
}
