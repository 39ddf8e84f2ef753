#include "Environment/RZ_EnvironmentReport.h"

#include "EngineUtils.h"
#include "Engine/World.h"
#include "Environment/RZ_EnvironmentActor.h"
#include "Environment/RZ_EnvironmentPresets.h"
#include "RZ_LightDirector.h"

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

FString LookName(const ARZ_EnvironmentActor* Environment)
{
    URZ_EnvironmentPreset* Current = nullptr;
    URZ_EnvironmentPreset* Neighbour = nullptr;
    float Weight = 0.0f;
    const URZ_EnvironmentCyclePreset* Cycle = Environment ? Environment->CyclePreset.Get() : nullptr;
    if (!Cycle || !Cycle->GetPresetsForTime(Environment->TimeOfDayHourly, Current, Neighbour, Weight) || !Current) return TEXT("none");
    return Current->GetName();
}
}

FString DescribeEnvironmentState(UWorld* World)
{
    if (!World) return TEXT("Environment: none");
    const ARZ_EnvironmentActor* Environment = FirstEnvironment(World);
    const URZ_LightDirectorSubsystem* Directors = UWorld::GetSubsystem<URZ_LightDirectorSubsystem>(World);
    const ARZ_LightDirector* Director = Directors ? Directors->GetDirector() : nullptr;
    if (!Environment && !Director) return TEXT("Environment: none");
    double Elevation = 0.0;
    if (Director) Elevation = Director->DebugSunPitch;
    else if (Environment->DirectionalLightComponent) Elevation = -Environment->DirectionalLightComponent->GetComponentRotation().Pitch;
    return FString::Printf(TEXT("Environment: preset %s, sun elevation %.1f"), *LookName(Environment), Elevation);
}
