/*
 * Keeps a list, per world, of box volumes in which nothing should spawn, and answers whether a
 * point lies in one of them. Volumes enter the list themselves when play begins and leave it when
 * play ends. The subsystem holds them weakly, so it never keeps a volume alive and has to test
 * each entry before using it.
 */
#include "ActorPopulation/RZ_SpawnBlockingVolume.h"

#include "ActorPopulation/RZ_SpawnBlockingVolumeWorldSubsystem.h"
#include "Components/BoxComponent.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

ARZ_SpawnBlockingVolume::ARZ_SpawnBlockingVolume()
{
    BrushComponent = CreateDefaultSubobject<UBoxComponent>(TEXT("BrushComponent"));
    RootComponent = BrushComponent.Get();
}

// A point on the surface counts as inside. The scale must enter only once: it is left out of the
// transform because the extent already has it. A half size of 100 at scale 2 gives 200, so a point
// 150 away along an axis is inside.
bool ARZ_SpawnBlockingVolume::EncompassesPoint(const FVector& Location) const
{
    if (!BrushComponent) return false;
    // The point in the box's own frame, against its half size.
    const FVector Local = BrushComponent->GetComponentTransform().InverseTransformPositionNoScale(Location);
    const FVector Extent = BrushComponent->GetScaledBoxExtent();
    return FMath::Abs(Local.X) <= Extent.X && FMath::Abs(Local.Y) <= Extent.Y && FMath::Abs(Local.Z) <= Extent.Z;
}

void ARZ_SpawnBlockingVolume::BeginPlay()
{
    Super::BeginPlay();
    UWorld* World = GetWorld();
    // The parent's BeginPlay can run script that destroys the actor, so validity is checked after
    // it and not before.
    if (!IsValid(this) || !World) return;
    if (URZ_SpawnBlockingVolumeWorldSubsystem* Registry = World->GetSubsystem<URZ_SpawnBlockingVolumeWorldSubsystem>())
    {
        Registry->RegisterSpawnBlockingVolume(this);
    }
}

void ARZ_SpawnBlockingVolume::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Super::EndPlay(EndPlayReason);
    // Compared by address: the volume may already be on its way out, and it must not stay listed.
    UWorld* World = GetWorld();
    if (!World) return;
    if (URZ_SpawnBlockingVolumeWorldSubsystem* Registry = World->GetSubsystem<URZ_SpawnBlockingVolumeWorldSubsystem>())
    {
        // Passing true makes the weak pointer return an object that is already marked for
        // destruction, where a plain Get would give null and leave the entry behind. RemoveAll
        // also clears repeated entries.
        Registry->SpawnBlockingVolumes.RemoveAll([this](const TWeakObjectPtr<ARZ_SpawnBlockingVolume>& Entry) { return Entry.Get(true) == this; });
    }
}

void URZ_SpawnBlockingVolumeWorldSubsystem::RegisterSpawnBlockingVolume(ARZ_SpawnBlockingVolume* Volume)
{
    if (IsValid(Volume)) SpawnBlockingVolumes.Add(Volume);
}

void URZ_SpawnBlockingVolumeWorldSubsystem::UnregisterSpawnBlockingVolume(ARZ_SpawnBlockingVolume* Volume)
{
    if (!IsValid(Volume)) return;
    SpawnBlockingVolumes.RemoveAll([Volume](const TWeakObjectPtr<ARZ_SpawnBlockingVolume>& Entry) { return Entry.Get() == Volume; });
}

// Stale entries and volumes being destroyed are skipped but stay listed, since the query is const.
// The first volume that holds the point settles the answer.
bool URZ_SpawnBlockingVolumeWorldSubsystem::IsLocationBlockedForSpawning(const FVector& Location) const
{
    for (const TWeakObjectPtr<ARZ_SpawnBlockingVolume>& Entry : SpawnBlockingVolumes)
    {
        const ARZ_SpawnBlockingVolume* Volume = Entry.Get();
        if (IsValid(Volume) && !Volume->IsActorBeingDestroyed() && Volume->EncompassesPoint(Location)) return true;
    }
    return false;
}

IMPLEMENT_CLASS(ARZ_SpawnBlockingVolume).Property("BrushComponent", &ThisClass::BrushComponent);
IMPLEMENT_CLASS(URZ_SpawnBlockingVolumeWorldSubsystem)
    .Function("RegisterSpawnBlockingVolume", &ThisClass::RegisterSpawnBlockingVolume, FUNC_BlueprintCallable, {"Volume"})
    .Function("IsLocationBlockedForSpawning", &ThisClass::IsLocationBlockedForSpawning, FUNC_BlueprintCallable | FUNC_Const, {"Location"})
    .Function("UnregisterSpawnBlockingVolume", &ThisClass::UnregisterSpawnBlockingVolume, FUNC_BlueprintCallable, {"Volume"});
