/*
 * Watches whether the owning actor is inside a square world area centred on the origin and
 * broadcasts when that changes. BeginPlay derives the bounds from the developer settings and
 * starts a repeating timer, which compares the owner's location with the last known state. The
 * distance query works on demand from the same bounds.
 */
#include "Components/RZ_WorldBoundsComponent.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_WorldDeveloperSettings.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(URZ_WorldBoundsComponent).Property("TickInterval", &ThisClass::TickInterval, CPF_Edit);

void URZ_WorldBoundsComponent::BeginPlay()
{
    Super::BeginPlay();
    const URZ_WorldDeveloperSettings* Settings = GetDefault<URZ_WorldDeveloperSettings>();
    // A WorldSize of 1000 gives bounds from -500 to 500 on both axes. With no settings the square
    // shrinks to a point and every location counts as outside.
    const double Half = (Settings ? Settings->WorldSize : 0) * 0.5;
    BoundsMin = FVector2D(-Half, -Half);
    BoundsMax = FVector2D(Half, Half);
    bBoundsValid = true;
    if (UWorld* World = GetWorld())
    {
        World->GetTimerManager().SetTimer(TimerHandle, this, &URZ_WorldBoundsComponent::OnTransformUpdated, TickInterval, true);
    }
    // Checks at once instead of waiting for the first TickInterval to pass. The bounds must be set
    // before this call.
    OnTransformUpdated();
}

void URZ_WorldBoundsComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (UWorld* World = GetWorld()) World->GetTimerManager().ClearTimer(TimerHandle);
    Super::EndPlay(EndPlayReason);
}

FVector URZ_WorldBoundsComponent::OwnerLocation() const
{
    const AActor* Owner = GetOwner();
    return Owner && Owner->GetRootComponent() ? Owner->GetActorLocation() : FVector::ZeroVector;
}

bool URZ_WorldBoundsComponent::IsInside(const FVector& Location) const
{
    // Only X and Y count; height is ignored. The comparisons are strict, so a point exactly on the
    // edge is outside.
    return BoundsMin.X < Location.X && Location.X < BoundsMax.X && BoundsMin.Y < Location.Y && Location.Y < BoundsMax.Y;
}

void URZ_WorldBoundsComponent::OnTransformUpdated()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_WorldBoundsComponent::OnTransformUpdated");
    // The engine stand-in has no debug drawing (as in release builds), so "rz.DebugWorldBounds"
    // draws nothing here.
    const bool bOutside = !IsInside(OwnerLocation());
    // Broadcasts on a crossing only, not on every timer tick.
    if (bOutside != bIsOutside)
    {
        bIsOutside = bOutside;
        OutsideChanged.Broadcast(bIsOutside);
    }
}

double URZ_WorldBoundsComponent::GetDistanceToWorldBounds() const
{
    const FVector Location = OwnerLocation();
    if (IsInside(Location)) return 0.0;
    // Clamping gives the nearest point of the square. With bounds of 500, location (530, 540) has
    // its nearest point at (500, 500), so the offsets are 30 and 40 and the distance is 50. On the
    // edge itself the result is 0.
    const double NearestX = FMath::Clamp(Location.X, BoundsMin.X, BoundsMax.X);
    const double NearestY = FMath::Clamp(Location.Y, BoundsMin.Y, BoundsMax.Y);
    const double DX = Location.X - NearestX;
    const double DY = Location.Y - NearestY;
    return FMath::Sqrt(DX * DX + DY * DY);
}
