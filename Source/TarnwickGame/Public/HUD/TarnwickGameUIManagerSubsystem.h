#pragma once

#include "CoreMinimal.h"
#include "GameUIManagerSubsystem.h"
#include "PrimaryGameLayout.h"
#include "Tickable.h"

// The game's UI manager: holds each local player's root layout and, every frame, shows it while the
// player has no controller, no HUD or a HUD with bShowHUD set, and collapses it otherwise.
class UTarnwickGameUIManagerSubsystem : public UGameUIManagerSubsystem, public FTickableGameObject
{
    DECLARE_CLASS(UTarnwickGameUIManagerSubsystem, UGameUIManagerSubsystem)

public:
    UTarnwickGameUIManagerSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override;
    ETickableTickType GetTickableTickType() const override { return ETickableTickType::Conditional; }
    bool IsTickable() const override { return bInitialized; }
    bool IsAllowedToTick() const override { return !HasAnyFlags(RF_ClassDefaultObject); }
    UWorld* GetTickableGameObjectWorld() const override;

    // Applies the wanted visibility to every local player's root layout now.
    void SyncRootLayoutVisibility();

private:
    bool bInitialized = false;
};
