#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "Engine/DeveloperSettings.h"
#include "UObject/SoftObjectPtr.h"

class UStringTable;

// A data asset of the game's localization: the script side keeps what it needs on its subclasses.
class URZ_LocalizationDataAsset : public UDataAsset
{
    DECLARE_CLASS(URZ_LocalizationDataAsset, UDataAsset)

public:
    URZ_LocalizationDataAsset() = default;
};

// A string table the localization settings name, and whether it is loaded when a world starts.
struct FReferencedStringTableData
{
    DECLARE_STRUCT(FReferencedStringTableData)

    TSoftObjectPtr<UStringTable> StringTable;
    bool bPreload = false;
};

// The project settings of the game's localization: its data assets and the string tables by name.
class URZ_LocalizationDeveloperSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_LocalizationDeveloperSettings, UDeveloperSettings)

public:
    URZ_LocalizationDeveloperSettings();

    // The default object (made on first use); null when it is not of this class.
    static const URZ_LocalizationDeveloperSettings* Get();

    // The string table named Key when it is loaded (nothing is loaded here); null for an unknown key
    // or a table that is not in memory.
    UStringTable* GetReferencedStringTable(FName Key) const;
    // The string table named Key, loaded when it is not in memory yet; null for an unknown key or a
    // reference to something that is not a string table.
    UStringTable* LoadReferencedStringTable(FName Key) const;
    // The id of the table named Key, resolving the reference (loading the table when it is not in
    // memory); none for an unknown key or a reference to something that is not a string table.
    FName GetStringTableIdFromReferencedData(FName Key) const;

    TArray<TSoftObjectPtr<URZ_LocalizationDataAsset>> LocalizationDataAssets;
    TMap<FName, FReferencedStringTableData> StringTableReferences;
};
