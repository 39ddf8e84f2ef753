/*
 * Pairs the two subsystem calls through bInstalledAssetManager: Deinitialize uninstalls only what
 * Initialize itself installed, then resets the flag so that a repeated call leaves the manager
 * alone.
 */
#include "AssetManagerStartup.h"

#include "Engine/AssetManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UAssetManagerStartupSubsystem);

void UAssetManagerStartupSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    if (UAssetManager::IsInitialized()) return;
    bInstalledAssetManager = UAssetManager::InstallAssetManager() != nullptr;
}

void UAssetManagerStartupSubsystem::Deinitialize()
{
    if (bInstalledAssetManager) UAssetManager::UninstallAssetManager();
    bInstalledAssetManager = false;
    Super::Deinitialize();
}
