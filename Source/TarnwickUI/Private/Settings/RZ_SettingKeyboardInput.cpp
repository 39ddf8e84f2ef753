#include "Settings/RZ_SettingKeyboardInput.h"

#include "Engine/LocalPlayer.h"
#include "EnhancedInputSubsystems.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_SettingKeyboardInput)
    .Property("ActionMappingName", &ThisClass::ActionMappingName)
    .Property("QueryOptions", &ThisClass::QueryOptions)
    .Property("ProfileIdentifier", &ThisClass::ProfileIdentifier)
    .Property("InitialKeyMappings", &ThisClass::InitialKeyMappings);

namespace
{
EPlayerMappableKeySlot SlotOf(int32 Index)
{
    return Index >= 0 && Index < static_cast<int32>(EPlayerMappableKeySlot::Unspecified) ? static_cast<EPlayerMappableKeySlot>(Index)
                                                                                            : EPlayerMappableKeySlot::Unspecified;
}
}

void URZ_SettingKeyboardInput::OnInitialized()
{
    SetDynamicDetails([this](ULocalPlayer&) {
        const FKeyMappingRow* Row = FindRow();
        if (!Row || !Row->HasAnyMappings()) return FText::GetEmpty();
        return FText::Format(NSLOCTEXT("RZ_GameSettings", "DynamicDetails_KeyboardInputAction", "Bindings for {0}"),
                             Row->Mappings[0].GetDisplayName());
    });
    Super::OnInitialized();
}

void URZ_SettingKeyboardInput::InitializeInputData(const UEnhancedPlayerMappableKeyProfile* KeyProfile, const FKeyMappingRow& MappingData,
                                                   const FPlayerMappableKeyQueryOptions& InQueryOptions)
{
    if (!KeyProfile) return;
    ProfileIdentifier = KeyProfile->GetProfileIdString();
    QueryOptions = InQueryOptions;
    for (const FPlayerKeyMapping& Mapping : MappingData.Mappings)
    {
        if (!KeyProfile->DoesMappingPassQueryOptions(Mapping, QueryOptions)) continue;
        ActionMappingName = Mapping.GetMappingName();
        InitialKeyMappings.Add(Mapping.GetSlot(), Mapping.GetCurrentKey());
        if (!Mapping.GetDisplayName().IsEmpty()) SetDisplayName(Mapping.GetDisplayName());
    }
    SetDevName(FName(TEXT("KBM_Input_") + ActionMappingName.ToString()));
}

UEnhancedInputUserSettings* URZ_SettingKeyboardInput::FindUserSettings() const
{
    const ULocalPlayer* Player = GetOwningLocalPlayer();
    const UEnhancedInputLocalPlayerSubsystem* Input = Player ? Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
    return Input ? Input->GetUserSettings() : nullptr;
}

UEnhancedPlayerMappableKeyProfile* URZ_SettingKeyboardInput::FindProfile() const
{
    const UEnhancedInputUserSettings* Settings = FindUserSettings();
    return Settings ? Settings->GetKeyProfileWithIdentifier(ProfileIdentifier) : nullptr;
}

const FKeyMappingRow* URZ_SettingKeyboardInput::FindRow() const
{
    const UEnhancedPlayerMappableKeyProfile* Profile = FindProfile();
    return Profile ? Profile->FindKeyMappingRow(ActionMappingName) : nullptr;
}

bool URZ_SettingKeyboardInput::ChangeBinding(int32 InKeyBindSlot, FKey NewKey)
{
    UEnhancedInputUserSettings* Settings = FindUserSettings();
    if (NewKey.IsGamepadKey() || !Settings) return false;
    FMapPlayerKeyArgs Args;
    Args.MappingName = ActionMappingName;
    Args.Slot = SlotOf(InKeyBindSlot);
    Args.NewKey = NewKey;
    Args.ProfileIdString = ProfileIdentifier;
    FString FailureReason;
    if (!Settings->MapPlayerKey(Args, FailureReason)) return false;
    NotifySettingChanged(EGameSettingChangeReason::Change);
    return true;
}

void URZ_SettingKeyboardInput::GetAllMappedActionsFromKey(int32 InKeyBindSlot, FKey Key, TArray<FName>& OutActionNames) const
{
    OutActionNames.Reset();
    if (const UEnhancedPlayerMappableKeyProfile* Profile = FindProfile()) Profile->GetMappingNamesForKey(Key, OutActionNames);
}

FText URZ_SettingKeyboardInput::GetKeyTextFromSlot(int32 InSlot) const
{
    const UEnhancedPlayerMappableKeyProfile* Profile = FindProfile();
    const FKeyMappingRow* Row = FindRow();
    if (Profile && Row)
    {
        FPlayerMappableKeyQueryOptions Options = QueryOptions;
        Options.SlotToMatch = SlotOf(InSlot);
        for (const FPlayerKeyMapping& Mapping : Row->Mappings)
        {
            if (Options.SlotToMatch != EPlayerMappableKeySlot::Unspecified && Profile->DoesMappingPassQueryOptions(Mapping, Options))
            {
                return Mapping.GetCurrentKey().GetDisplayName();
            }
        }
    }
    return FKey().GetDisplayName();
}

void URZ_SettingKeyboardInput::StoreInitial()
{
    const UEnhancedPlayerMappableKeyProfile* Profile = FindProfile();
    const FKeyMappingRow* Row = FindRow();
    if (!Profile || !Row) return;
    for (const FPlayerKeyMapping& Mapping : Row->Mappings)
    {
        if (!Profile->DoesMappingPassQueryOptions(Mapping, QueryOptions)) continue;
        ActionMappingName = Mapping.GetMappingName();
        InitialKeyMappings.Add(Mapping.GetSlot(), Mapping.GetCurrentKey());
    }
}

void URZ_SettingKeyboardInput::ResetToDefault()
{
    UEnhancedInputUserSettings* Settings = FindUserSettings();
    if (!Settings) return;
    FMapPlayerKeyArgs Args;
    Args.MappingName = ActionMappingName;
    Args.ProfileIdString = ProfileIdentifier;
    FString FailureReason;
    if (Settings->ResetAllPlayerKeysInRow(Args, FailureReason)) NotifySettingChanged(EGameSettingChangeReason::ResetToDefault);
}

void URZ_SettingKeyboardInput::RestoreToInitial()
{
    for (const auto& [Slot, Key] : InitialKeyMappings)
    {
        if (!Key.IsGamepadKey()) ChangeBinding(static_cast<int32>(Slot), Key);
    }
}
