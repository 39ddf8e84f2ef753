/*
 * Builds short status texts about a world: its look and sun elevation, its in-game clock, and its
 * interactable foliage. Three file-level FTarnwickSummaryLine objects each receive a key, a report
 * stage with a number, and the address of one describing function. Each function takes the world,
 * reads subsystems, actors or components without changing them, and returns one line of text.
 * Missing sources lead to fallback words or zero counts, so a line is still produced in a world
 * without an environment or clock.
 */
#include "Environment/RZ_EnvironmentReport.h"

#include "EngineUtils.h"
#include "Engine/World.h"
#include "Environment/RZ_EnvironmentActor.h"
#include "Environment/RZ_EnvironmentPresets.h"
#include "Environment/RZ_InteractableFoliageStaticMeshComponent.h"
#include "Foliage/RZ_FoliagePartitionActor.h"
#include "Foliage/RZ_FoliageReplacementWorldSubsystem.h"
#include "RZ_LightDirector.h"
#include "RZ_TimeOfDaySubsystem.h"
#include "RZ_TimeOfDaySubsystemActor.h"
#include "System/TarnwickSummaryLines.h"
#include "UObject/UObjectIterator.h"

namespace
{
ARZ_EnvironmentActor* FirstEnvironment(UWorld* World)
{
    for (TActorIterator<ARZ_EnvironmentActor> It(World); It; ++It)
    {
        if (IsValid(*It)) return *It;
    }
    return nullptr;
}

// Accepts null, in which case Cycle stays null and the answer is "none".
FString LookName(const ARZ_EnvironmentActor* Environment)
{
    URZ_EnvironmentPreset* Current = nullptr;
    URZ_EnvironmentPreset* Neighbour = nullptr;
    float Weight = 0.0f;
    const URZ_EnvironmentCyclePreset* Cycle = Environment ? Environment->CyclePreset.Get() : nullptr;
    // The order of the tests matters: a non-null Cycle proves that Environment is non-null, so its
    // hour may be read in the second test. Neighbour and Weight are filled but not reported, so
    // during a blend just the current preset is named.
    if (!Cycle || !Cycle->GetPresetsForTime(Environment->TimeOfDayHourly, Current, Neighbour, Weight) || !Current) return TEXT("none");
    return Current->GetName();
}

const FTarnwickSummaryLine GInGameTimeLine(TEXT("Environment.InGameTime"), {{ETarnwickReport::NewWorld, 100}}, &DescribeInGameTime);
const FTarnwickSummaryLine GInteractableFoliageLine(TEXT("Environment.InteractableFoliage"), {{ETarnwickReport::NewWorld, 400}},
                                                    &DescribeInteractableFoliage);
const FTarnwickSummaryLine GEnvironmentLine(TEXT("Environment.State"), {{ETarnwickReport::RunEnd, 300}}, &DescribeEnvironmentState);
}

FString DescribeEnvironmentState(UWorld* World)
{
    if (!World) return TEXT("Environment: none");
    const ARZ_EnvironmentActor* Environment = FirstEnvironment(World);
    const URZ_LightDirectorSubsystem* Directors = UWorld::GetSubsystem<URZ_LightDirectorSubsystem>(World);
    const ARZ_LightDirector* Director = Directors ? Directors->GetDirector() : nullptr;
    // Either source is enough to go on. Past this line a missing Director means that Environment
    // is set, which the else branch below relies on.
    if (!Environment && !Director) return TEXT("Environment: none");
    double Elevation = 0.0;
    // The director's pitch is printed as it stands, while the light component's is negated: a
    // light pointing down has a negative pitch, so -35 is reported as an elevation of 35.0. With
    // neither source the value stays 0.0.
    if (Director) Elevation = Director->DebugSunPitch;
    else if (Environment->DirectionalLightComponent) Elevation = -Environment->DirectionalLightComponent->GetComponentRotation().Pitch;
    return FString::Printf(TEXT("Environment: preset %s, sun elevation %.1f"), *LookName(Environment), Elevation);
}

FString DescribeInGameTime(UWorld* World)
{
    const URZ_TimeOfDaySubsystem* Clock = UWorld::GetSubsystem<URZ_TimeOfDaySubsystem>(World);
    const ARZ_TimeOfDaySubsystemActor* Time = Clock ? Clock->GetTimeOfDayActor() : nullptr;
    return FString::Printf(TEXT("In-game time: %s"), Time && Time->GetHasTimeStarted() ? *Time->GetTimeAsString(false) : TEXT("no clock"));
}

FString DescribeInteractableFoliage(UWorld* World)
{
    int32 Instances = 0;
    int32 Components = 0;
    // The object range spans the whole process, not one world, so templates, components of other
    // worlds and components that have not begun play must be filtered out here, or the totals
    // would be too high.
    for (const URZ_InteractableFoliageStaticMeshComponent* Foliage : TObjectRange<URZ_InteractableFoliageStaticMeshComponent>())
    {
        if (!IsValid(Foliage) || Foliage->IsTemplate() || Foliage->GetWorld() != World || !Foliage->HasBegunPlay()) continue;
        Instances += Foliage->GetInstanceCount();
        ++Components;
    }
    int32 Replaced = 0;
    if (const URZ_FoliageReplacementWorldSubsystem* Replacement = UWorld::GetSubsystem<URZ_FoliageReplacementWorldSubsystem>(World))
    {
        // Replaced instances are summed from the partition actors' own lists, independently of the
        // component totals above. Entries whose actor is no longer valid add nothing.
        for (const auto& [Cell, PartitionActor] : Replacement->GetFoliagePartitionActors())
        {
            if (IsValid(PartitionActor.Get())) Replaced += PartitionActor->ReplacedInstances.ReplacedInstanceList.Num();
        }
    }
    return FString::Printf(TEXT("Interactable foliage: %d instances in %d components, %d replaced"), Instances, Components, Replaced);
}
