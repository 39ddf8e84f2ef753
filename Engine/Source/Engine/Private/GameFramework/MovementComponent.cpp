/*
 * Moves one scene component through the world, with or without a collision sweep, and helps movers
 * get out of overlaps and slide along walls. SafeMoveUpdatedComponent calls MoveUpdatedComponent,
 * which sweeps through SweepShape against a collision snapshot picked by MakeMoveQuery. A move
 * that starts in penetration is pushed out by ResolvePenetration and then made once more.
 * SlideAlongSurface builds on the same path to spend what is left of a blocked move. While an
 * FCollisionScope is open, queries share the snapshot held by the component; otherwise each
 * fetches its own. SetUpdatedComponent has to come first, since without a component the moves
 * return false.
 */
#include "GameFramework/MovementComponent.h"

#include "Components/BoxComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/World.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UMovementComponent)
    .Property("Velocity", &ThisClass::Velocity, CPF_Edit)
    .Property("bUpdateOnlyIfRendered", &ThisClass::bUpdateOnlyIfRendered, CPF_Edit)
    .Property("bAutoRegisterUpdatedComponent", &ThisClass::bAutoRegisterUpdatedComponent, CPF_Edit);

namespace
{
// How far a blocked move stops short of what it hit (cm), so that the next move does not start in contact.
constexpr double PullBackDistance = 0.1;
// How far beyond a penetration's depth the way out leads.
constexpr double PenetrationPullback = 0.125;

// A sweep that meets a box on an edge or corner reports the direction between the shapes; what a
// mover needs (to judge a floor or a wall) is the box face there that most opposes the move.
void UseOpposingBoxFace(FHitResult& Hit, const FVector& SweepDirection)
{
    const UBoxComponent* Box = Cast<UBoxComponent>(Hit.GetComponent());
    // A sweep that begins inside the box has no entry face, and a zero direction opposes no face,
    // so both keep the normal they came with.
    if (!Box || Hit.bStartPenetrating || SweepDirection.IsNearlyZero()) return;
    const FTransform Transform = Box->GetComponentTransform();
    const FVector Extent = Box->GetScaledBoxExtent();
    // The extent already includes the component's scale, so the point goes to local space without
    // scaling; otherwise the scale would count twice.
    const FVector Local = Transform.InverseTransformPositionNoScale(Hit.ImpactPoint);
    const double Tolerance = 0.05;
    double Best = 1.0;
    FVector BestNormal = FVector::ZeroVector;
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        for (const double Side : {-1.0, 1.0})
        {
            // The contact must lie on the plane of this face. On an edge two faces pass and on a
            // corner three, and the loop picks among them.
            if (FMath::Abs(Local[Axis] - Side * Extent[Axis]) > Tolerance) continue;
            FVector LocalNormal = FVector::ZeroVector;
            LocalNormal[Axis] = Side;
            const FVector Normal = Transform.TransformVectorNoScale(LocalNormal);
            // The dot product is -1 for a head-on move and positive when moving away. With an edge
            // between +X and +Y and a direction of (-0.98, -0.2, 0), the faces score -0.98 and
            // -0.2, so +X wins.
            const double Opposition = Normal | SweepDirection;
            if (Opposition < Best)
            {
                Best = Opposition;
                BestNormal = Normal;
            }
        }
    }
    // Only ImpactNormal is replaced; Normal keeps the sweep's direction, which the penetration and
    // two-wall code reads. If the contact is on no face, or the move leaves those it touches,
    // nothing changes.
    if (!BestNormal.IsZero() && Best < 0.0) Hit.ImpactNormal = BestNormal;
}
}

UMovementComponent::UMovementComponent()
{
    // Ticking before physics puts the moves made in the tick in place by the time the simulation
    // runs.
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickGroup = TG_PrePhysics;
}

void UMovementComponent::OnRegister()
{
    Super::OnRegister();
    // A component set before registration is kept; the owner's root is only the fallback.
    if (bAutoRegisterUpdatedComponent && !UpdatedComponent)
    {
        if (AActor* Owner = GetOwner()) SetUpdatedComponent(Owner->GetRootComponent());
    }
}

void UMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
    // Both pointers refer to the same object and must change together. UpdatedPrimitive is null
    // when the component is not a primitive, and moves are then made without a sweep.
    UpdatedComponent = NewUpdatedComponent;
    UpdatedPrimitive = Cast<UPrimitiveComponent>(NewUpdatedComponent);
}

void UMovementComponent::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UMovementComponent* This = static_cast<UMovementComponent*>(InThis);
    Collector.AddReferencedObject(This->UpdatedComponent);
    Collector.AddReferencedObject(This->UpdatedPrimitive);
    Super::AddReferencedObjects(InThis, Collector);
}

namespace
{
// The collision the moves of one frame of one world are made on: the snapshot the first move of
// the frame took. Game thread only.
struct FFrameCollision
{
    // Weak, so that the cache does not keep a world alive after it is gone.
    TWeakObjectPtr<UWorld> World;
    // Both clocks must match for the snapshot to be reused. They start at -1 and are filled in
    // together with the snapshot.
    double RealTimeSeconds = -1.0;
    double TimeSeconds = -1.0;
    TSharedPtr<const FWorldCollisionSnapshot> Snapshot;
};

TSharedPtr<const FWorldCollisionSnapshot> FrameCollisionOf(UWorld& World)
{
    // One entry per live world, kept between calls. Entries of dead worlds are dropped first,
    // before a pointer into the array is taken, because removal can shift the elements.
    static TArray<FFrameCollision> Frames;
    Frames.RemoveAll([](const FFrameCollision& Entry) { return !Entry.World.IsValid(); });
    FFrameCollision* Entry = Frames.FindByPredicate([&](const FFrameCollision& Candidate) { return Candidate.World.Get() == &World; });
    if (!Entry)
    {
        Entry = &Frames.AddDefaulted_GetRef();
        Entry->World = &World;
    }
    // A missing snapshot is asked for again on the next call, even if the clocks have not moved.
    if (!Entry->Snapshot || Entry->RealTimeSeconds != World.GetRealTimeSeconds() || Entry->TimeSeconds != World.GetTimeSeconds())
    {
        Entry->Snapshot = World.GetCollisionSnapshot();
        Entry->RealTimeSeconds = World.GetRealTimeSeconds();
        Entry->TimeSeconds = World.GetTimeSeconds();
    }
    // The caller gets its own shared reference, so a scope keeps its snapshot alive even if the
    // entry is refreshed meanwhile.
    return Entry->Snapshot;
}
}

UMovementComponent::FCollisionScope::FCollisionScope(const UMovementComponent& Component) : Owner(Component)
{
    // Scopes nest by counting: only the outermost one fetches the snapshot, and inner ones reuse
    // it. Geometry that changes while the scope is open is therefore not picked up by its queries
    // if the snapshot was obtained.
    if (Owner.CollisionScopeDepth++ == 0)
    {
        if (UWorld* World = Owner.GetWorld()) Owner.ScopedCollision = FrameCollisionOf(*World);
        bOpened = true;
    }
}

UMovementComponent::FCollisionScope::~FCollisionScope()
{
    // The scope that opened the snapshot must be the last to close, which stack objects ensure by
    // being destroyed in reverse order.
    if (--Owner.CollisionScopeDepth == 0 && bOpened) Owner.ScopedCollision.reset();
}

const FWorldCollisionSnapshot* UMovementComponent::GetMoveCollision() const
{
    // Can be null inside a scope too, when there was no world or no snapshot; MakeMoveQuery then
    // tries to fetch one itself.
    if (CollisionScopeDepth > 0) return ScopedCollision.get();
    return nullptr;
}

// What a query of the updated component needs: the collision to ask, its filter and its parameters.
struct UMovementComponent::FMoveQuery
{
    // Owns the snapshot when no scope supplies one, and stays empty otherwise. Snapshot points
    // either here or at the scoped one, so a query must not outlive the scope it was made in.
    TSharedPtr<const FWorldCollisionSnapshot> Fresh;
    const FWorldCollisionSnapshot* Snapshot = nullptr;
    FCollisionQueryFilter Filter;
    FCollisionQueryParams Params;
};

// Returns false when there is no world or no snapshot to ask; the query must not be used then.
bool UMovementComponent::MakeMoveQuery(FMoveQuery& Query, bool bTraceComplex) const
{
    Query.Snapshot = GetMoveCollision();
    if (!Query.Snapshot)
    {
        UWorld* World = GetWorld();
        if (!World) return false;
        Query.Fresh = World->GetCollisionSnapshot();
        Query.Snapshot = Query.Fresh.get();
        if (!Query.Snapshot) return false;
    }
    // A component that is not a primitive has no channel of its own, so it is queried as a pawn
    // with default responses.
    const ECollisionChannel Channel = UpdatedPrimitive ? UpdatedPrimitive->GetCollisionObjectType() : ECC_Pawn;
    const FCollisionResponseParams Responses =
        UpdatedPrimitive ? FCollisionResponseParams(UpdatedPrimitive->GetCollisionResponseToChannels()) : FCollisionResponseParams();
    Query.Filter = FCollisionQueryFilter::ByChannel(Channel, Responses);
    // The owner is passed as the actor to ignore, so that a mover is not blocked by its own
    // components.
    Query.Params = FCollisionQueryParams(FName(TEXT("MoveComponent")), bTraceComplex, GetOwner());
    for (const TWeakObjectPtr<AActor>& Ignored : MoveIgnoreActors)
    {
        // Ignored actors are held weakly; those already gone are skipped.
        if (AActor* Actor = Ignored.Get()) Query.Params.AddIgnoredActor(Actor);
    }
    return true;
}

bool UMovementComponent::SweepShape(const FVector& Start, const FVector& End, const FQuat& Rotation, const FCollisionShape& Shape,
                                    FHitResult& OutHit) const
{
    // Reset first, so that on a miss or without collision the caller sees an empty result for this
    // path and not an earlier hit.
    OutHit = FHitResult(Start, End);
    FMoveQuery Query;
    if (!MakeMoveQuery(Query, UpdatedPrimitive && UpdatedPrimitive->bTraceComplexOnMove)) return false;
    TArray<FHitResult> Hits;
    const bool bHit = Query.Snapshot->Trace(Query.Filter, Shape, Rotation, Start, End, Query.Params, EPhysicsQueryMode::Single, &Hits);
    if (!Hits.IsEmpty())
    {
        OutHit = Hits[0];
        // A line has no width to catch an edge with, so the face correction is for shapes with
        // volume.
        if (!Shape.IsLine()) UseOpposingBoxFace(OutHit, (End - Start).GetSafeNormal());
    }
    return bHit;
}

// Also returns false when no query can be made, so callers then treat the place as free.
bool UMovementComponent::OverlapBlocking(const FVector& Location, const FQuat& Rotation, const FCollisionShape& Shape) const
{
    FMoveQuery Query;
    if (!MakeMoveQuery(Query, false)) return false;
    return Query.Snapshot->Overlap(Query.Filter, Shape, Rotation, Location, Query.Params, EPhysicsQueryMode::Test, nullptr);
}

// Returns true if the move got anywhere. With OutHit given, its Time is the fraction of Delta
// really covered, which SlideAlongSurface adds up.
bool UMovementComponent::MoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit,
                                              ETeleportType Teleport)
{
    if (!UpdatedComponent) return false;
    const FVector Start = UpdatedComponent->GetComponentLocation();
    const FVector End = Start + Delta;
    if (OutHit) *OutHit = FHitResult(Start, End);
    const bool bHasShape = UpdatedPrimitive && UpdatedPrimitive->IsQueryCollisionEnabled();
    // Without a sweep, without query collision or with almost no distance, the component is simply
    // placed at the end. This also keeps Dist above zero for the division below.
    if (!bSweep || !bHasShape || Delta.IsNearlyZero(1e-6))
    {
        UpdatedComponent->SetWorldLocationAndRotation(End, NewRotation.Rotator());
        return true;
    }
    const FCollisionShape Shape = UpdatedPrimitive->GetCollisionShape();
    FHitResult Hit;
    if (!SweepShape(Start, End, NewRotation, Shape, Hit) || !Hit.bBlockingHit)
    {
        UpdatedComponent->SetWorldLocationAndRotation(End, NewRotation.Rotator());
        return true;
    }
    // Starting inside something, neither location nor rotation changes. The hit goes back with
    // Time 0 so that SafeMoveUpdatedComponent can work out a way out.
    if (Hit.bStartPenetrating)
    {
        Hit.Time = 0.0f;
        Hit.Location = Start;
        if (OutHit) *OutHit = Hit;
        return false;
    }
    // Stop a little short of the surface.
    const double Dist = Delta.Size();
    // The distance is turned into a fraction of the move, plus a small margin. For a 10 cm move
    // hit at 0.5 this gives 0.011, so the component stops at 0.489, or 4.89 cm.
    const double TimeBack = PullBackDistance / Dist + 0.001;
    // For very short moves the pull back can exceed the hit time; clamping at 0 keeps the
    // component from being moved backwards.
    Hit.Time = static_cast<float>(FMath::Clamp(static_cast<double>(Hit.Time) - TimeBack, 0.0, 1.0));
    Hit.Location = Start + Delta * static_cast<double>(Hit.Time);
    Hit.Distance = static_cast<float>(Dist * Hit.Time);
    UpdatedComponent->SetWorldLocationAndRotation(Hit.Location, NewRotation.Rotator());
    if (OutHit) *OutHit = Hit;
    // False here means no distance was covered, but the new rotation has been applied all the
    // same.
    return Hit.Time > 0.0f;
}

bool UMovementComponent::MoveUpdatedComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult* OutHit,
                                              ETeleportType Teleport)
{
    return MoveUpdatedComponent(Delta, NewRotation.Quaternion(), bSweep, OutHit, Teleport);
}

bool UMovementComponent::SafeMoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult& OutHit,
                                                  ETeleportType Teleport)
{
    if (!UpdatedComponent) return false;
    bool bMoved = MoveUpdatedComponent(Delta, NewRotation, bSweep, &OutHit, Teleport);
    // One rescue and one retry only. If the way out fails, or the retry starts in penetration
    // again, the caller gets false and the hit that says so.
    if (OutHit.bStartPenetrating)
    {
        const FVector Adjustment = GetPenetrationAdjustment(OutHit);
        if (ResolvePenetration(Adjustment, OutHit, NewRotation)) bMoved = MoveUpdatedComponent(Delta, NewRotation, bSweep, &OutHit, Teleport);
    }
    return bMoved;
}

bool UMovementComponent::SafeMoveUpdatedComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult& OutHit,
                                                  ETeleportType Teleport)
{
    return SafeMoveUpdatedComponent(Delta, NewRotation.Quaternion(), bSweep, OutHit, Teleport);
}

FVector UMovementComponent::GetPenetrationAdjustment(const FHitResult& Hit) const
{
    if (!Hit.bStartPenetrating) return FVector::ZeroVector;
    // An overlap with no reported depth still gets a push. Depth 2 gives 2.125 cm along the
    // normal, and depth 0 gives 0.25 cm.
    const double Depth = Hit.PenetrationDepth > 0.0f ? Hit.PenetrationDepth : PenetrationPullback;
    return Hit.Normal * (Depth + PenetrationPullback);
}

bool UMovementComponent::ResolvePenetration(const FVector& Adjustment, const FHitResult& Hit, const FQuat& NewRotation)
{
    if (Adjustment.IsNearlyZero() || !UpdatedPrimitive) return false;
    const FVector Location = UpdatedComponent->GetComponentLocation();
    const FCollisionShape Shape = UpdatedPrimitive->GetCollisionShape();
    // First try: go straight to the adjusted place if nothing blocks there, whatever lies between.
    if (!OverlapBlocking(Location + Adjustment, NewRotation, Shape))
    {
        UpdatedComponent->SetWorldLocationAndRotation(Location + Adjustment, NewRotation.Rotator());
        return true;
    }
    // Not free there: sweep out along the adjustment, then along it together with the way the move came.
    FHitResult SweepOut;
    // A partial sweep counts as success. A failed one leaves the location unchanged, so Location
    // still holds for the last try. SweepOut is separate because Hit's trace ends are needed next.
    if (MoveUpdatedComponent(Adjustment, NewRotation, true, &SweepOut) && !SweepOut.bStartPenetrating) return true;
    const FVector Combined = Adjustment + (Hit.TraceStart - Hit.TraceEnd).GetSafeNormal() * PenetrationPullback;
    if (!OverlapBlocking(Location + Combined, NewRotation, Shape))
    {
        UpdatedComponent->SetWorldLocationAndRotation(Location + Combined, NewRotation.Rotator());
        return true;
    }
    return false;
}

// Time is the part of Delta still to be spent. Returns the fraction of the slide that was covered,
// or 0 if there was no blocking hit or the slide would not go forward.
float UMovementComponent::SlideAlongSurface(const FVector& Delta, float Time, const FVector& Normal, FHitResult& Hit, bool bHandleImpact)
{
    if (!Hit.bBlockingHit) return 0.0f;
    float PercentTimeApplied = 0.0f;
    // Copied because Normal may refer to a field of Hit, which the next move overwrites.
    const FVector OldHitNormal = Normal;
    FVector SlideDelta = ComputeSlideVector(Delta, Time, Normal, Hit);
    // Running straight into a wall leaves nothing after projection, so the dot product is 0 and no
    // slide is made.
    if ((SlideDelta | Delta) > 0.0)
    {
        const FQuat Rotation = UpdatedComponent->GetComponentQuat();
        SafeMoveUpdatedComponent(SlideDelta, Rotation, true, Hit);
        const float FirstHitPercent = Hit.Time;
        PercentTimeApplied = FirstHitPercent;
        if (Hit.IsValidBlockingHit())
        {
            if (bHandleImpact) HandleImpact(Hit, FirstHitPercent * Time, SlideDelta);
            // A second wall: slide along the corner.
            TwoWallAdjust(SlideDelta, Hit, OldHitNormal);
            if (!SlideDelta.IsNearlyZero(1e-3) && (SlideDelta | Delta) > 0.0)
            {
                SafeMoveUpdatedComponent(SlideDelta, Rotation, true, Hit);
                // The second slide covers only what the first left over. With a first hit at 0.4
                // and a second at 0.5, the total is 0.4 + 0.5 * 0.6 = 0.7.
                const float SecondHitPercent = Hit.Time * (1.0f - FirstHitPercent);
                PercentTimeApplied += SecondHitPercent;
                if (bHandleImpact && Hit.bBlockingHit) HandleImpact(Hit, SecondHitPercent * Time, SlideDelta);
            }
        }
        return FMath::Clamp(PercentTimeApplied, 0.0f, 1.0f);
    }
    return 0.0f;
}

FVector UMovementComponent::ComputeSlideVector(const FVector& Delta, float Time, const FVector& Normal, const FHitResult& Hit) const
{
    // Removes the part of Delta that points into or out of the surface, then scales it. Delta (10,
    // -5, 0) on normal (0, 1, 0) with Time 0.5 gives (5, 0, 0).
    return FVector::VectorPlaneProject(Delta, Normal) * static_cast<double>(Time);
}

// OutDelta goes in as the slide that was blocked and comes out as the rest of it, turned to suit
// both walls.
void UMovementComponent::TwoWallAdjust(FVector& OutDelta, const FHitResult& Hit, const FVector& OldHitNormal) const
{
    FVector Delta = OutDelta;
    const FVector HitNormal = Hit.Normal;
    if ((OldHitNormal | HitNormal) <= 0.0)
    {
        // A corner of 90 degrees or less: move along the crease.
        const FVector DesiredDir = Delta;
        const FVector NewDir = (HitNormal ^ OldHitNormal).GetSafeNormal();
        // The crease direction enters twice, so its sign cancels. Normals (0, 1, 0) and (-1, 0, 0)
        // with Delta (10, 0, 4) and Time 0.25 give (0, 0, 3). Exactly opposite walls have no
        // crease, and the result is zero.
        Delta = (Delta | NewDir) * (1.0 - Hit.Time) * NewDir;
        if ((DesiredDir | Delta) < 0.0) Delta = -Delta;
    }
    else
    {
        const FVector DesiredDir = Delta;
        Delta = ComputeSlideVector(Delta, 1.0f - Hit.Time, HitNormal, Hit);
        // A slide that would turn back is dropped, which prevents jitter between the walls. If
        // both normals are nearly the same, it is the same surface again, and a tiny push along
        // the normal helps to get off it.
        if ((Delta | DesiredDir) <= 0.0) Delta = FVector::ZeroVector;
        else if (FMath::Abs((HitNormal | OldHitNormal) - 1.0) < UE_KINDA_SMALL_NUMBER) Delta += HitNormal * 0.01;
    }
    OutDelta = Delta;
}

bool UMovementComponent::IsExceedingMaxSpeed(float MaxSpeed) const
{
    // A negative limit counts as 0.
    MaxSpeed = FMath::Max(0.0f, MaxSpeed);
    const double MaxSpeedSquared = static_cast<double>(MaxSpeed) * MaxSpeed;
    // A little over the limit still counts as at it.
    const double OverVelocityPercent = 1.01;
    // The margin applies to the squared speed, so it is about half a percent of the speed: a limit
    // of 600 is exceeded from about 603.
    return Velocity.SizeSquared() > MaxSpeedSquared * OverVelocityPercent;
}
