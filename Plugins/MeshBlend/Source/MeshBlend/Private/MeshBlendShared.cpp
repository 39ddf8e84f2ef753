/*
 * Stateless lookups shared by the mesh-blend code: asset data and bounds behind a mesh component,
 * an actor's bounding sphere, a time check and the view position. The two asset lookups try the
 * static mesh type first, then the skeletal one, and reach their final return when neither yields
 * an asset. The view lookup reports failure through its result, so callers must test it before
 * using the location.
 */
#include "MeshBlendShared.h"

#include "Components/SkeletalMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/PlatformTime.h"
#include "MeshBlendOptions.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"

UAutoBlendUserData* FMeshBlendShared::GetAutoBlendUserData(const UMeshComponent* MeshComponent)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("FMeshBlendShared::GetAutoBlendUserData");
    if (const UStaticMeshComponent* StaticMeshComponent = Cast<UStaticMeshComponent>(MeshComponent))
    {
        if (const UStaticMesh* Mesh = StaticMeshComponent->GetStaticMesh())
        {
            return Cast<UAutoBlendUserData>(Mesh->GetAssetUserDataOfClass(UAutoBlendUserData::StaticClass()));
        }
    }
    if (const USkeletalMeshComponent* SkeletalMeshComponent = Cast<USkeletalMeshComponent>(MeshComponent))
    {
        if (const USkeletalMesh* Mesh = SkeletalMeshComponent->GetSkeletalMeshAsset())
        {
            return Cast<UAutoBlendUserData>(Mesh->GetAssetUserDataOfClass(UAutoBlendUserData::StaticClass()));
        }
    }
    return nullptr;
}

bool FMeshBlendShared::IsPastDeadline(double Deadline)
{
    // Deadline is an absolute time in seconds on this same clock, not a duration; reaching it
    // exactly does not yet count as past.
    return FPlatformTime::Seconds() > Deadline;
}

FBoxSphereBounds FMeshBlendShared::GetMeshBounds(const UMeshComponent* MeshComponent)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("FMeshBlendShared::GetMeshBounds");
    if (const UStaticMeshComponent* StaticMeshComponent = Cast<UStaticMeshComponent>(MeshComponent))
    {
        // These are the asset's own bounds, so the component's scale and placement are not
        // applied.
        if (const UStaticMesh* Mesh = StaticMeshComponent->GetStaticMesh()) return Mesh->GetBounds();
    }
    if (const USkeletalMeshComponent* SkeletalMeshComponent = Cast<USkeletalMeshComponent>(MeshComponent))
    {
        if (const USkeletalMesh* Mesh = SkeletalMeshComponent->GetSkeletalMeshAsset()) return Mesh->GetBounds();
    }
    return FBoxSphereBounds();
}

FActorBounds FMeshBlendShared::MakeActorBounds(const AActor* Actor)
{
    FActorBounds Bounds;
    if (!Actor) return Bounds;
    FVector Extent;
    // The first false also counts components without collision; the last leaves child actors out.
    Actor->GetActorBounds(false, Bounds.Origin, Extent, false);
    // The half-diagonal of the box makes a sphere that reaches its corners: extents 3, 4, 12 give
    // radius 13.
    Bounds.Radius = static_cast<float>(Extent.Size());
    return Bounds;
}

bool FMeshBlendShared::GetViewLocation(const UWorld* World, FVector& OutLocation)
{
    if (!World || World->ViewLocationsRenderedLastFrame.IsEmpty()) return false;
    OutLocation = World->ViewLocationsRenderedLastFrame[0];
    return true;
}
