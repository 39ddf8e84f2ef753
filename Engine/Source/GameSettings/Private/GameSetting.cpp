#include "GameSetting.h"

#include "Engine/LocalPlayer.h"
#include "GameSettingCollection.h"
#include "GameSettingValue.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGameSetting)
    .Property("DevName", &ThisClass::DevName)
    .Property("DisplayName", &ThisClass::DisplayName)
    .Property("DescriptionRich", &ThisClass::DescriptionRich);
IMPLEMENT_CLASS(UGameSettingCollection).Property("Settings", &ThisClass::Settings);
IMPLEMENT_CLASS(UGameSettingValue);

void FGameSettingEditableState::Kill(const FString& DevReason)
{
    bVisible = false;
    bResetable = false;
    HiddenReasons.Add(DevReason);
}

void FGameSettingEditableState::Disable(const FText& Reason)
{
    bEnabled = false;
    DisabledReasons.Add(Reason);
}

void UGameSetting::Initialize(ULocalPlayer* InLocalPlayer)
{
    LocalPlayer = InLocalPlayer;
    bInitialized = true;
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
    for (const TSharedRef<FGameSettingEditCondition>& Condition : EditConditions) Condition->GatherEditState(LocalPlayer.Get(), State);
    return State;
}

void UGameSetting::NotifySettingChanged(EGameSettingChangeReason Reason)
{
    OnSettingChangedEvent.Broadcast(this, Reason);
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
