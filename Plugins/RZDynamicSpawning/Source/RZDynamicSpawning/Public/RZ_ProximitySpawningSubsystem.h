#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Engine/TimerHandle.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/ObjectPtr.h"

class AHUD;
class FDebugDisplayInfo;
class UCanvas;
class URZ_ProximitySpawnManager;

// Keeps the part of the world around the players populated: one spawn manager per enabled actor
// type, each updated on a fixed interval. Exists only where spawning has authority: game worlds that
// are no network client.
class URZ_ProximitySpawningSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_ProximitySpawningSubsystem, UWorldSubsystem)

public:
    URZ_ProximitySpawningSubsystem() = default;

    bool ShouldCreateSubsystem(UObject* Outer) const override;
    // Listens to the HUD's debug display (bound weakly), until the end.
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // Called once per world when world creation starts AI spawning: makes the managers unless the
    // save brought them back, starts the looping update timer on the interval that
    // "RZ.ProximitySpawning.UpdateIntervalSeconds" holds now (the first timed update one interval
    // later; none at 0 or below), and updates every manager at once. Starting again restarts the
    // timer instead of adding a second one.
    void StartSpawning();

    const TArray<TObjectPtr<URZ_ProximitySpawnManager>>& GetProximitySpawnManagers() const { return ProximitySpawnManagers; }

    // The HUD's "ProximitySpawning" view: when the HUD shows that category, each manager's report and
    // then its record labels, in manager order, appended to OutLines.
    void OnShowDebugInfo(const AHUD* HUD, TArray<FString>& OutLines) const;
    // The same view drawn by a HUD showing its debug display: each manager's report on the canvas
    // and its record labels at the records.
    void OnShowDebugInfo(AHUD* HUD, UCanvas* Canvas, const FDebugDisplayInfo& DisplayInfo, float& YL, float& YPos);
    // The numbers of records and of spawned actors over every manager.
    int32 GetRecordCount() const;
    int32 GetSpawnedActorCount() const;

    // One manager per enabled actor type, in the asset manager's order; saved with the world.
    TArray<TObjectPtr<URZ_ProximitySpawnManager>> ProximitySpawnManagers;

private:
    // A manager for every loaded, enabled actor type, when there are none yet.
    void CreateManagers();
    // Updates every manager in list order.
    void UpdateManagers();

    // The viewer's cell: that of the first player's pawn, when there is one.
    TOptional<FIntPoint> GetViewerCell() const;

    FTimerHandle UpdateTimerHandle;
    FDelegateHandle ShowDebugInfoHandle;
};
