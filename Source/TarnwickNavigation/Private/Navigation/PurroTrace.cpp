/*
 * Runs line traces, sweeps and overlap tests for navigation against a collision snapshot, as a
 * trace profile directs. The three Do functions turn their arguments into an engine shape and run
 * one pass, or a second with the opposite complex setting when the profile asks for both, and then
 * merge the findings without repeats. Results are appended to the caller's array. The navigation
 * world is kept apart from this: it serves only to capture a snapshot, which callers then pass in,
 * and a null snapshot yields false.
 */
#include "Navigation/PurroTrace.h"

#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <cmath>

namespace PurroTrace
{
namespace
{
// Weak, so it does not keep the world alive; Get returns null once the world is gone.
TWeakObjectPtr<UWorld> GNavigationWorld;

// Largest difference per axis for two impact points to count as one: 10 and 10.00005 match, 10 and
// 10.001 do not.
constexpr float DuplicateTolerance = 0.0001f;

// bComplex comes from the caller and not from the profile, because the second pass flips it. A
// QueryMobility other than 1 or 2 means no limit on mobility.
FCollisionQueryParams MakeParams(const FTraceProfile& Profile, bool bComplex)
{
    FCollisionQueryParams Params;
    Params.bTraceComplex = bComplex;
    Params.bFindInitialOverlaps = Profile.FindInitialOverlaps;
    Params.bReturnPhysicalMaterial = Profile.ReturnPhysicalMaterial;
    Params.bIgnoreBlocks = Profile.IgnoreBlocks;
    Params.bIgnoreTouches = Profile.IgnoreTouches;
    Params.bSkipNarrowPhase = Profile.SkipNarrowPhase;
    Params.MobilityType = Profile.QueryMobility == 1   ? EQueryMobilityType::Static
                          : Profile.QueryMobility == 2 ? EQueryMobilityType::Dynamic
                                                       : EQueryMobilityType::Any;
    return Params;
}

// The profile's filter, blind to characters: the grid describes the world a character walks in, and a
// character standing, falling or being spawned somewhere at the moment a grid tile is analysed or a
// query runs is no ground and no obstacle of it (nor may the grid depend on where characters happen
// to be, and when, as a build takes them).
FCollisionQueryFilter MakeFilter(const FTraceProfile& Profile)
{
    FCollisionQueryFilter Filter = FCollisionQueryFilter::ByProfile(Profile.CollisionProfile);
    // Characters are excluded both by response and by object type. ECC_Pawn is 2, so the mask
    // loses the bit with value 4.
    Filter.Responses.SetResponse(ECC_Pawn, ECR_Ignore);
    Filter.ObjectTypeMask &= ~(1u << ECC_Pawn);
    return Filter;
}

// Extent is the capsule's half height, or the box's half size on all three axes: 50 gives a cube
// 100 wide. Other shape types give a line, which makes a sweep a plain line trace and an overlap
// test false.
FCollisionShape ToEngineShape(const FTraceShapeArgs& Shape)
{
    switch (Shape.CollisionShapeType)
    {
    case ETraceShape::Sphere: return FCollisionShape::MakeSphere(Shape.Radius);
    case ETraceShape::Capsule: return FCollisionShape::MakeCapsule(Shape.Radius, Shape.Extent);
    case ETraceShape::Box: return FCollisionShape::MakeBox(FVector(Shape.Extent));
    default: return FCollisionShape();
    }
}

bool SameHit(const FHitResult& A, const FHitResult& B)
{
    return A.HitObjectHandle == B.HitObjectHandle && std::abs(A.ImpactPoint.X - B.ImpactPoint.X) <= DuplicateTolerance &&
           std::abs(A.ImpactPoint.Y - B.ImpactPoint.Y) <= DuplicateTolerance &&
           std::abs(A.ImpactPoint.Z - B.ImpactPoint.Z) <= DuplicateTolerance;
}

// One trace or sweep pass by trace type; appends what it found.
bool TracePass(const FWorldCollisionSnapshot& Collision, TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
               const FTraceProfile& Profile, const FCollisionShape& Shape, bool bComplex)
{
    const FCollisionQueryFilter Filter = MakeFilter(Profile);
    const FCollisionQueryParams Params = MakeParams(Profile, bComplex);
    switch (Profile.TraceType)
    {
    case ETraceType::Single:
    {
        // A local array, so that OutHits grows by at most one hit.
        TArray<FHitResult> Single;
        const bool bHit = Collision.Trace(Filter, Shape, FQuat::Identity, Start, End, Params, EPhysicsQueryMode::Single, &Single);
        if (bHit && !Single.IsEmpty())
        {
            OutHits.Add(Single[0]);
        }
        return bHit;
    }
    case ETraceType::Multi:
        return Collision.Trace(Filter, Shape, FQuat::Identity, Start, End, Params, EPhysicsQueryMode::Multi, &OutHits);
    case ETraceType::Any:
        // Answers only yes or no; OutHits stays as it was.
        return Collision.Trace(Filter, Shape, FQuat::Identity, Start, End, Params, EPhysicsQueryMode::Test, nullptr);
    default:
        // Blocking is a type for overlap tests only, so a trace with it ends here and finds
        // nothing.
        return false;
    }
}

// In the two-pass case a Single profile can yield two hits. Second-pass hits go to the end and
// nothing is sorted again, so the array as a whole is not ordered by distance.
bool Trace(const FWorldCollisionSnapshot* Collision, TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
           const FTraceProfile& Profile, const FCollisionShape& Shape)
{
    if (!Collision)
    {
        return false;
    }
    const bool bFirst = TracePass(*Collision, OutHits, Start, End, Profile, Shape, Profile.TraceComplex);
    if (!Profile.TraceComplexAndSimple)
    {
        return bFirst;
    }
    // Hits of the second pass are compared with entries up to here, not with each other. If the
    // first pass found 2 and the second finds 3, one of them a repeat, 4 remain. Hits the caller
    // already had in the array are compared too.
    const int32 NumFirst = OutHits.Num();
    TArray<FHitResult> Second;
    const bool bSecond = TracePass(*Collision, Second, Start, End, Profile, Shape, !Profile.TraceComplex);
    for (const FHitResult& Hit : Second)
    {
        bool bDuplicate = false;
        for (int32 Index = 0; Index < NumFirst && !bDuplicate; ++Index)
        {
            bDuplicate = SameHit(OutHits[Index], Hit);
        }
        if (!bDuplicate)
        {
            OutHits.Add(Hit);
        }
    }
    return bFirst || bSecond;
}

bool OverlapPass(const FWorldCollisionSnapshot& Collision, TArray<FOverlapResult>& OutOverlaps, const FVector& Location,
                 const FTraceProfile& Profile, const FCollisionShape& Shape, bool bComplex)
{
    const FCollisionQueryFilter Filter = MakeFilter(Profile);
    const FCollisionQueryParams Params = MakeParams(Profile, bComplex);
    switch (Profile.TraceType)
    {
    case ETraceType::Single:
    case ETraceType::Multi:
        // An overlap has no nearest hit, so Single lists the same as Multi.
        return Collision.Overlap(Filter, Shape, FQuat::Identity, Location, Params, EPhysicsQueryMode::Multi, &OutOverlaps);
    case ETraceType::Any:
    {
        // The list serves only for the answer and is then dropped, so OutOverlaps gets nothing.
        TArray<FOverlapResult> Any;
        Collision.Overlap(Filter, Shape, FQuat::Identity, Location, Params, EPhysicsQueryMode::Multi, &Any);
        return !Any.IsEmpty();
    }
    case ETraceType::Blocking:
        return Collision.Overlap(Filter, Shape, FQuat::Identity, Location, Params, EPhysicsQueryMode::Test, nullptr);
    default:
        return false;
    }
}
}

void SetNavigationWorld(UWorld* World)
{
    GNavigationWorld = World;
}

UWorld* GetNavigationWorld()
{
    return GNavigationWorld.Get();
}

// Null when no world is set or it is gone. Holding the shared pointer keeps the snapshot alive
// during a worker's run.
TSharedPtr<const FWorldCollisionSnapshot> CaptureNavigationCollision()
{
    const UWorld* World = GNavigationWorld.Get();
    return World ? World->GetCollisionSnapshot() : nullptr;
}

// Exactly -1 stands for no half height and takes the radius: a radius of 34 then gives 34 for
// both. Other negative values pass through unchanged.
FTraceShapeArgs MakeAgentShape(const FTraceProfile& Profile, float Radius, float HalfHeight)
{
    return FTraceShapeArgs{Profile.ShapeType, Radius, HalfHeight == -1.0f ? Radius : HalfHeight};
}

bool DoLineTrace(const FWorldCollisionSnapshot* Collision, TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
                 const FTraceProfile& Profile)
{
    return Trace(Collision, OutHits, Start, End, Profile, FCollisionShape());
}

bool DoSweepTrace(const FWorldCollisionSnapshot* Collision, TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
                  const FTraceProfile& Profile, const FTraceShapeArgs& Shape)
{
    return Trace(Collision, OutHits, Start, End, Profile, ToEngineShape(Shape));
}

bool DoOverlappingTest(const FWorldCollisionSnapshot* Collision, TArray<FOverlapResult>& OutOverlaps, const FVector& Location,
                       const FTraceProfile& Profile, const FTraceShapeArgs& Shape)
{
    const FCollisionShape EngineShape = ToEngineShape(Shape);
    // A line has no volume to overlap with, so shape types that ToEngineShape does not know end
    // here.
    if (!Collision || EngineShape.IsLine())
    {
        return false;
    }
    const bool bFirst = OverlapPass(*Collision, OutOverlaps, Location, Profile, EngineShape, Profile.TraceComplex);
    if (!Profile.TraceComplexAndSimple)
    {
        return bFirst;
    }
    const int32 NumFirst = OutOverlaps.Num();
    TArray<FOverlapResult> Second;
    const bool bSecond = OverlapPass(*Collision, Second, Location, Profile, EngineShape, !Profile.TraceComplex);
    for (const FOverlapResult& Overlap : Second)
    {
        bool bDuplicate = false;
        for (int32 Index = 0; Index < NumFirst && !bDuplicate; ++Index)
        {
            // The component alone decides, as overlaps have no impact point to compare: one found
            // by both passes is listed from the first.
            bDuplicate = OutOverlaps[Index].Component == Overlap.Component;
        }
        if (!bDuplicate)
        {
            OutOverlaps.Add(Overlap);
        }
    }
    return bFirst || bSecond;
}
}
