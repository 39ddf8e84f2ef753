#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"

class URZ_LocalizationDataAsset;

// Loads the localization's data assets and its preloaded string tables when a world starts, so that
// localized texts are there before play needs them. Scripts may extend it.
class URZ_LocalizationSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_LocalizationSubsystem, UWorldSubsystem)

public:
    URZ_LocalizationSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;

    // The settings' data assets that resolved to localization data assets, in the settings' order.
    TArray<TObjectPtr<URZ_LocalizationDataAsset>> LocalizationDataAssets;

private:
    void LoadDataAssets();
    void PreloadStringTables() const;
};
