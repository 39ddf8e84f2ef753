#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Subsystems/GameInstanceSubsystem.h"

// The quality levels a scalability change passes on (the ones the game reacts to).
struct FTarnwickQualityLevels
{
    int32 GlobalIlluminationQuality = 3;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FTarnwickOnScalabilitySettingsChanged, const FTarnwickQualityLevels& /*NewLevels*/);

namespace TarnwickScalability
{
// Broadcast when the player's scalability settings change, with the new levels.
FTarnwickOnScalabilitySettingsChanged& OnScalabilitySettingsChanged();
}

// The game instance's response to a scalability change: Lumen on the voxel terrain follows the
// global-illumination quality at once, and on the world's next tick the distant scenery (the PCG
// volumes tagged "Vista") generates again to match the new quality. Exists for the game's own game
// instance only.
class URZ_ScalabilityResponseSubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(URZ_ScalabilityResponseSubsystem, UGameInstanceSubsystem)

public:
    URZ_ScalabilityResponseSubsystem() = default;

    bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    void OnScalabilitySettingsChanged(const FTarnwickQualityLevels& NewLevels);
    // Lumen is on at global-illumination quality 2 and above.
    void ApplyFlagToVoxelWorlds(const FTarnwickQualityLevels& NewLevels);
    // Runs a generation task for the volumes tagged "Vista" as a one-task list of the world's runner.
    void RegenerateVistaPCG();

private:
    FDelegateHandle ScalabilityHandle;
};
