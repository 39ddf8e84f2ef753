/*
 * Loads the localization assets and string tables named in the developer settings, and turns input
 * keys into display text. Initialize does the loading up front, while the input key table is
 * looked up on first use. GetKeyDisplayText prefers that table and falls back to the engine's own
 * key names.
 */
#include "System/RZ_LocalizationSubsystem.h"

#include "DeveloperSettings/RZ_LocalizationDeveloperSettings.h"
#include "Internationalization/StringTable.h"
#include "UObject/ReflectionBuilder.h"

// LocalizationDataAssets is a reflected property, so the garbage collector sees the loaded assets
// as referenced.
IMPLEMENT_CLASS(URZ_LocalizationSubsystem)
    .Property("LocalizationDataAssets", &ThisClass::LocalizationDataAssets, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Function("GetKeyDisplayText", &ThisClass::GetKeyDisplayText, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Key", "bLongDisplayName"});

void URZ_LocalizationSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    LoadDataAssets();
    PreloadStringTables();
}

void URZ_LocalizationSubsystem::LoadDataAssets()
{
    const URZ_LocalizationDeveloperSettings* Settings = URZ_LocalizationDeveloperSettings::Get();
    if (!Settings) return;
    for (const TSoftObjectPtr<URZ_LocalizationDataAsset>& Reference : Settings->LocalizationDataAssets)
    {
        const FSoftObjectPath& Path = Reference.ToSoftObjectPath();
        // An object already in memory is used as it is; the blocking TryLoad runs only when
        // resolving fails.
        UObject* Object = Path.ResolveObject();
        if (!Object && Path.IsValid()) Object = Path.TryLoad();
        URZ_LocalizationDataAsset* Asset = Cast<URZ_LocalizationDataAsset>(Object);
        // A path that fails to load or names another class is skipped, so the array can be shorter
        // than the settings list.
        if (IsValid(Asset)) LocalizationDataAssets.Add(Asset);
    }
}

void URZ_LocalizationSubsystem::PreloadStringTables() const
{
    const URZ_LocalizationDeveloperSettings* Settings = URZ_LocalizationDeveloperSettings::Get();
    if (!Settings) return;
    for (const auto& [Name, Reference] : Settings->StringTableReferences)
    {
        const FSoftObjectPath& Path = Reference.StringTable.ToSoftObjectPath();
        // Tables not marked for preload are left alone here; GetInputKeysTable can still load its
        // own on demand.
        if (!Reference.bPreload || !Path.IsValid()) continue;
        if (!Cast<UStringTable>(Path.ResolveObject())) Path.TryLoad();
    }
}

const UStringTable* URZ_LocalizationSubsystem::GetInputKeysTable() const
{
    // The lookup runs again whenever the held table is not valid, so a table that has been
    // unloaded is found or loaded anew.
    if (!bLookedUpInputKeysTable || !InputKeysTable.IsValid())
    {
        bLookedUpInputKeysTable = true;
        const URZ_LocalizationDeveloperSettings* Settings = URZ_LocalizationDeveloperSettings::Get();
        const FReferencedStringTableData* Reference = Settings ? Settings->StringTableReferences.Find(FName(TEXT("InputKeys"))) : nullptr;
        if (Reference)
        {
            const FSoftObjectPath& Path = Reference->StringTable.ToSoftObjectPath();
            UObject* Object = Path.ResolveObject();
            if (!Object && Path.IsValid()) Object = Path.TryLoad();
            InputKeysTable = Cast<UStringTable>(Object);
        }
    }
    return InputKeysTable.Get();
}

// Tries the most specific text first. For the space bar with bLongDisplayName false, the order is
// "INPUTKEYS_SpaceBar_Short", then "INPUTKEYS_SpaceBar", then the engine's short name. With true,
// the "_Short" entry is not consulted.
FText URZ_LocalizationSubsystem::GetKeyDisplayText(const FKey& Key, bool bLongDisplayName) const
{
    const FString EntryKey = TEXT("INPUTKEYS_") + Key.ToString();
    if (const UStringTable* Table = GetInputKeysTable())
    {
        if (!bLongDisplayName)
        {
            if (const FString* Short = Table->Entries.Find(EntryKey + TEXT("_Short"))) return FText::FromString(*Short);
        }
        if (const FString* Long = Table->Entries.Find(EntryKey)) return FText::FromString(*Long);
    }
    return Key.GetDisplayName(bLongDisplayName);
}
