#include "UserSettings/EnhancedInputUserSettings.h"

#include "Engine/LocalPlayer.h"
#include "InputMappingContext.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(EPlayerMappableKeySlot)
    .Value("First", EPlayerMappableKeySlot::First)
    .Value("Second", EPlayerMappableKeySlot::Second)
    .Value("Third", EPlayerMappableKeySlot::Third)
    .Value("Fourth", EPlayerMappableKeySlot::Fourth)
    .Value("Unspecified", EPlayerMappableKeySlot::Unspecified);

IMPLEMENT_STRUCT(FPlayerKeyMapping)
    .Property("MappingName", &ThisStruct::MappingName)
    .Property("DisplayName", &ThisStruct::DisplayName)
    .Property("DisplayCategory", &ThisStruct::DisplayCategory)
    .Property("Slot", &ThisStruct::Slot)
    .Property("DefaultKey", &ThisStruct::DefaultKey)
    .Property("CurrentKey", &ThisStruct::CurrentKey);

IMPLEMENT_STRUCT(FKeyMappingRow).Property("Mappings", &ThisStruct::Mappings);

IMPLEMENT_STRUCT(FPlayerMappableKeyQueryOptions)
    .Property("KeyToMatch", &ThisStruct::KeyToMatch)
    .Property("SlotToMatch", &ThisStruct::SlotToMatch)
    .Property("bMatchBasicKeyTypes", &ThisStruct::bMatchBasicKeyTypes);

IMPLEMENT_STRUCT(FMapPlayerKeyArgs)
    .Property("MappingName", &ThisStruct::MappingName)
    .Property("Slot", &ThisStruct::Slot)
    .Property("NewKey", &ThisStruct::NewKey)
    .Property("ProfileIdString", &ThisStruct::ProfileIdString);

IMPLEMENT_STRUCT(FSavedPlayerKeyMapping)
    .Property("ProfileIdString", &ThisStruct::ProfileIdString, CPF_SaveGame)
    .Property("MappingName", &ThisStruct::MappingName, CPF_SaveGame)
    .Property("Slot", &ThisStruct::Slot, CPF_SaveGame)
    .Property("KeyName", &ThisStruct::KeyName, CPF_SaveGame);

IMPLEMENT_CLASS(UEnhancedPlayerMappableKeyProfile)
    .Property("ProfileIdentifier", &ThisClass::ProfileIdentifier)
    .Property("DisplayName", &ThisClass::DisplayName)
    .Property("PlayerMappedKeys", &ThisClass::PlayerMappedKeys);

IMPLEMENT_CLASS(UEnhancedInputUserSettings)
    .Property("RegisteredMappingContexts", &ThisClass::RegisteredMappingContexts, CPF_Transient)
    .Property("KeyProfiles", &ThisClass::KeyProfiles, CPF_Transient)
    .Property("SavedKeyMappings", &ThisClass::SavedKeyMappings, CPF_SaveGame);

const TCHAR* const UEnhancedInputUserSettings::SlotName = TEXT("EnhancedInputUserSettings");
const TCHAR* const UEnhancedInputUserSettings::DefaultProfileIdentifier = TEXT("Default");

bool UEnhancedPlayerMappableKeyProfile::DoesMappingPassQueryOptions(const FPlayerKeyMapping& Mapping, const FPlayerMappableKeyQueryOptions& Options) const
{
    if (Options.SlotToMatch != EPlayerMappableKeySlot::Unspecified && Mapping.GetSlot() != Options.SlotToMatch) return false;
    if (!Options.KeyToMatch.IsValid()) return true;
    if (Options.bMatchBasicKeyTypes) return Mapping.GetCurrentKey().IsGamepadKey() == Options.KeyToMatch.IsGamepadKey();
    return Mapping.GetCurrentKey() == Options.KeyToMatch;
}

int32 UEnhancedPlayerMappableKeyProfile::GetMappingNamesForKey(const FKey& Key, TArray<FName>& OutMappingNames) const
{
    OutMappingNames.Reset();
    for (const auto& [Name, Row] : PlayerMappedKeys)
    {
        for (const FPlayerKeyMapping& Mapping : Row.Mappings)
        {
            if (Mapping.GetCurrentKey() == Key)
            {
                OutMappingNames.AddUnique(Name);
                break;
            }
        }
    }
    return OutMappingNames.Num();
}

UEnhancedInputUserSettings::UEnhancedInputUserSettings()
{
    UEnhancedPlayerMappableKeyProfile* Profile = CreateDefaultSubobject<UEnhancedPlayerMappableKeyProfile>(FName(DefaultProfileIdentifier), true);
    Profile->ProfileIdentifier = DefaultProfileIdentifier;
    Profile->DisplayName = FText::FromString(DefaultProfileIdentifier);
    KeyProfiles.Add(Profile);
    CurrentProfileIdentifier = DefaultProfileIdentifier;
}

UEnhancedPlayerMappableKeyProfile* UEnhancedInputUserSettings::FindProfile(const FString& ProfileId) const
{
    for (const TObjectPtr<UEnhancedPlayerMappableKeyProfile>& Profile : KeyProfiles)
    {
        if (Profile && Profile->GetProfileIdString() == ProfileId) return Profile.Get();
    }
    return nullptr;
}

UEnhancedPlayerMappableKeyProfile* UEnhancedInputUserSettings::GetCurrentKeyProfile() const
{
    return FindProfile(CurrentProfileIdentifier);
}

UEnhancedPlayerMappableKeyProfile* UEnhancedInputUserSettings::GetKeyProfileWithIdentifier(const FString& ProfileId) const
{
    return FindProfile(ProfileId);
}

void UEnhancedInputUserSettings::RememberKey(const FString& ProfileId, const FPlayerKeyMapping& Mapping)
{
    const int32 Slot = static_cast<int32>(Mapping.GetSlot());
    SavedKeyMappings.RemoveAll([&](const FSavedPlayerKeyMapping& Saved)
                               { return Saved.ProfileIdString == ProfileId && Saved.MappingName == Mapping.GetMappingName() && Saved.Slot == Slot; });
    if (Mapping.IsCustomized()) SavedKeyMappings.Add(FSavedPlayerKeyMapping{ProfileId, Mapping.GetMappingName(), Slot, Mapping.CurrentKey.GetFName()});
}

bool UEnhancedInputUserSettings::MapPlayerKey(const FMapPlayerKeyArgs& Args, FString& OutFailureReason)
{
    const FString ProfileId = Args.ProfileIdString.IsEmpty() ? CurrentProfileIdentifier : Args.ProfileIdString;
    UEnhancedPlayerMappableKeyProfile* Profile = FindProfile(ProfileId);
    FKeyMappingRow* Row = Profile ? Profile->FindKeyMappingRowMutable(Args.MappingName) : nullptr;
    if (!Profile) OutFailureReason = TEXT("No key profile has that identifier.");
    else if (!Row || !Row->HasAnyMappings()) OutFailureReason = TEXT("No player-mappable key has that name.");
    else if (!Args.NewKey.IsValid()) OutFailureReason = TEXT("The key is not valid.");
    else if (Args.Slot == EPlayerMappableKeySlot::Unspecified) OutFailureReason = TEXT("The slot is unspecified.");
    if (!OutFailureReason.IsEmpty()) return false;

    FPlayerKeyMapping* Mapping = Row->Mappings.FindByPredicate([&](const FPlayerKeyMapping& Each) { return Each.GetSlot() == Args.Slot; });
    if (!Mapping)
    {
        FPlayerKeyMapping Added = Row->Mappings[0];
        Added.Slot = Args.Slot;
        Added.DefaultKey = FKey();
        Mapping = &Row->Mappings[Row->Mappings.Add(Added)];
    }
    Mapping->CurrentKey = Args.NewKey;
    RememberKey(ProfileId, *Mapping);
    OnKeyMappingsChanged.Broadcast();
    return true;
}

bool UEnhancedInputUserSettings::ResetAllPlayerKeysInRow(const FMapPlayerKeyArgs& Args, FString& OutFailureReason)
{
    const FString ProfileId = Args.ProfileIdString.IsEmpty() ? CurrentProfileIdentifier : Args.ProfileIdString;
    UEnhancedPlayerMappableKeyProfile* Profile = FindProfile(ProfileId);
    FKeyMappingRow* Row = Profile ? Profile->FindKeyMappingRowMutable(Args.MappingName) : nullptr;
    if (!Row)
    {
        OutFailureReason = Profile ? TEXT("No player-mappable key has that name.") : TEXT("No key profile has that identifier.");
        return false;
    }
    for (FPlayerKeyMapping& Mapping : Row->Mappings)
    {
        Mapping.CurrentKey = FKey();
        RememberKey(ProfileId, Mapping);
    }
    OnKeyMappingsChanged.Broadcast();
    return true;
}

UEnhancedInputUserSettings* UEnhancedInputUserSettings::LoadOrCreateSettings(ULocalPlayer* LocalPlayer, UClass* SettingsClass)
{
    UClass* Class = SettingsClass && SettingsClass->IsChildOf(StaticClass()) ? SettingsClass : StaticClass();
    ULocalPlayerSaveGame* Loaded = LoadOrCreateSaveGameForLocalPlayer(Class, LocalPlayer, SlotName);
    if (Loaded && Loaded->IsA(Class)) return Cast<UEnhancedInputUserSettings>(Loaded);
    return Cast<UEnhancedInputUserSettings>(CreateNewSaveGameForLocalPlayer(Class, LocalPlayer, SlotName));
}

bool UEnhancedInputUserSettings::RegisterInputMappingContext(const UInputMappingContext* Context)
{
    if (!Context || IsMappingContextRegistered(Context)) return false;
    RegisteredMappingContexts.Add(Context);
    UEnhancedPlayerMappableKeyProfile* Profile = GetCurrentKeyProfile();
    if (!Profile) return true;
    for (const FEnhancedActionKeyMapping& Source : Context->GetMappings())
    {
        if (!Source.IsPlayerMappable()) continue;
        FKeyMappingRow& Row = Profile->PlayerMappedKeys.FindOrAdd(Source.PlayerMappableName);
        if (Row.Mappings.Num() >= static_cast<int32>(EPlayerMappableKeySlot::Unspecified)) continue;
        FPlayerKeyMapping Mapping;
        Mapping.MappingName = Source.PlayerMappableName;
        Mapping.DisplayName = Source.DisplayName;
        Mapping.DisplayCategory = Source.DisplayCategory;
        Mapping.Slot = static_cast<EPlayerMappableKeySlot>(Row.Mappings.Num());
        Mapping.DefaultKey = Source.Key;
        for (const FSavedPlayerKeyMapping& Saved : SavedKeyMappings)
        {
            if (Saved.ProfileIdString == Profile->GetProfileIdString() && Saved.MappingName == Mapping.MappingName &&
                Saved.Slot == static_cast<int32>(Mapping.Slot))
            {
                Mapping.CurrentKey = FKey(Saved.KeyName);
            }
        }
        Row.Mappings.Add(Mapping);
    }
    return true;
}

bool UEnhancedInputUserSettings::IsMappingContextRegistered(const UInputMappingContext* Context) const
{
    return RegisteredMappingContexts.Contains(Context);
}

void UEnhancedInputUserSettings::ApplySettings()
{
    OnSettingsApplied.Broadcast(this);
}

void UEnhancedInputUserSettings::SaveSettings()
{
    SaveGameToSlotForLocalPlayer();
}

void UEnhancedInputUserSettings::AsyncSaveSettings()
{
    AsyncSaveGameToSlotForLocalPlayer();
}
