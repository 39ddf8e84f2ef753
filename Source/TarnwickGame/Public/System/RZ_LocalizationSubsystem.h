#pragma once

#include "CoreMinimal.h"
#include "InputCoreTypes.h"
#include "Internationalization/Text.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtr.h"

class URZ_LocalizationDataAsset;
class UStringTable;

// Loads the localization's data assets and its preloaded string tables when a world starts, so that
// localized texts are there before play needs them. Scripts may extend it.
class URZ_LocalizationSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_LocalizationSubsystem, UWorldSubsystem)

public:
    URZ_LocalizationSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;

    // The text a key is shown with: the "InputKeys" string table's entry "INPUTKEYS_<key>" (for a
    // short name "INPUTKEYS_<key>_Short" first), else the engine's display name of the key.
    FText GetKeyDisplayText(const FKey& Key, bool bLongDisplayName) const;

    // The settings' data assets that resolved to localization data assets, in the settings' order.
    TArray<TObjectPtr<URZ_LocalizationDataAsset>> LocalizationDataAssets;

private:
    // The "InputKeys" table, found (and loaded when it is not in memory) on first use.
    const UStringTable* GetInputKeysTable() const;
    void LoadDataAssets();
    void PreloadStringTables() const;

    mutable TWeakObjectPtr<const UStringTable> InputKeysTable;
    mutable bool bLookedUpInputKeysTable = false;
};
