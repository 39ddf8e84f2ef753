#pragma once

#include "Subsystems/EngineSubsystem.h"

// Installs the configured asset manager when the engine starts (before the first world exists) and
// lets go of it when the engine shuts down. An asset manager installed by someone else first is
// left alone.
class UAssetManagerStartupSubsystem : public UEngineSubsystem
{
    DECLARE_CLASS(UAssetManagerStartupSubsystem, UEngineSubsystem)

public:
    UAssetManagerStartupSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

private:
    bool bInstalledAssetManager = false;
};
