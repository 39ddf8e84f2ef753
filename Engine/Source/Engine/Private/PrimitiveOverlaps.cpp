// Overlap events of primitives: which pairs overlap, when they are tested, and the begin- and
// end-overlap events raised on both sides of a pair that starts to overlap or parts.

#include "Components/PrimitiveComponent.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Physics/ConvexGeometry.h"

namespace
{
// The components whose begin- or end-overlap event was bound when they last updated. Game thread only.
TArray<TWeakObjectPtr<UPrimitiveComponent>>& Watched()
{
    static TArray<TWeakObjectPtr<UPrimitiveComponent>> Components;
    return Components;
}

// Destroyed components leave dead weak entries behind. Dropping them lets the list become empty
// again, which the move handler in OnRegister tests to skip work.
void PruneWatched()
{
    Watched().RemoveAll([](const TWeakObjectPtr<UPrimitiveComponent>& Entry) { return !Entry.IsValid(); });
}

// Both sides of a pair must pass. When either stops passing, PairOverlaps turns false and the next
// update of the pair ends it.
bool TakesPartInOverlaps(const UPrimitiveComponent* Component)
{
    if (!IsValid(Component) || Component->IsBeingDestroyed() || !Component->IsRegistered()) return false;
    if (!Component->GetGenerateOverlapEvents() || !Component->IsQueryCollisionEnabled()) return false;
    const AActor* Owner = Component->GetOwner();
    return IsValid(Owner) && !Owner->IsActorBeingDestroyed();
}

bool HasOverlapListener(const UPrimitiveComponent& Component)
{
    return Component.OnComponentBeginOverlap.IsBound() || Component.OnComponentEndOverlap.IsBound();
}

bool WantsWatching(const UPrimitiveComponent* Component)
{
    return TakesPartInOverlaps(Component) && HasOverlapListener(*Component);
}

bool ShapesIntersect(const UPrimitiveComponent& A, const UPrimitiveComponent& B)
{
    const FTransform PlacementA = A.GetComponentTransform();
    const FTransform PlacementB = B.GetComponentTransform();
    FCollisionShape ShapeA;
    FCollisionShape ShapeB;
    // A component without a collision shape overlaps nothing.
    if (!A.CalcCollisionShape(PlacementA, ShapeA) || !B.CalcCollisionShape(PlacementB, ShapeB)) return false;
    // Scale is not passed on, because CalcCollisionShape has already applied it to the shape.
    const FConvexCore CoreA = FConvexCore::MakeShape(ShapeA, PlacementA.GetLocation(), PlacementA.GetRotation());
    const FConvexCore CoreB = FConvexCore::MakeShape(ShapeB, PlacementB.GetLocation(), PlacementB.GetRotation());
    return ConvexGeometry::Overlaps(CoreA, FVector::ZeroVector, CoreB);
}

bool PairOverlaps(const UPrimitiveComponent& A, const UPrimitiveComponent& B)
{
    // Components of one actor do not overlap each other.
    if (&A == &B || A.GetOwner() == B.GetOwner() || A.GetWorld() != B.GetWorld()) return false;
    if (!TakesPartInOverlaps(&A) || !TakesPartInOverlaps(&B)) return false;
    const ECollisionResponse AToB = A.GetCollisionResponseToChannel(B.GetCollisionObjectType());
    const ECollisionResponse BToA = B.GetCollisionResponseToChannel(A.GetCollisionObjectType());
    // The weaker response decides: Overlap against Block gives Overlap and counts, Ignore on
    // either side rules the pair out, and Block on both sides is no overlap either.
    if (FMath::Min(AToB, BToA) != ECR_Overlap) return false;
    return ShapesIntersect(A, B);
}

void AddCandidate(TArray<UPrimitiveComponent*>& Candidates, UPrimitiveComponent* Candidate)
{
    // A current partner can turn up again in the world or watched pass; AddUnique keeps it to one
    // test.
    if (Candidate) Candidates.AddUnique(Candidate);
}

// Every primitive of the world's shown levels: what a watched component is tested against.
void GatherWorldPrimitives(const UWorld& World, TArray<UPrimitiveComponent*>& Candidates)
{
    for (const ULevel* Level : World.GetLevels())
    {
        // Partners in a hidden level are still tested, since UpdateOverlaps adds the recorded ones
        // itself.
        if (!IsValid(Level) || !Level->bIsVisible) continue;
        for (const AActor* Actor : Level->Actors)
        {
            if (!IsValid(Actor) || Actor->IsActorBeingDestroyed()) continue;
            for (UActorComponent* Component : Actor->GetComponents()) AddCandidate(Candidates, Cast<UPrimitiveComponent>(Component));
        }
    }
}

void GatherWatched(const UWorld* World, TArray<UPrimitiveComponent*>& Candidates)
{
    for (const TWeakObjectPtr<UPrimitiveComponent>& Entry : Watched())
    {
        UPrimitiveComponent* Component = Entry.Get();
        // The watched list is shared by all worlds, so entries of other worlds are left out here.
        if (Component && Component->GetWorld() == World) AddCandidate(Candidates, Component);
    }
}

// Clears one side only; a caller that parts a pair must also clear the other. Dead entries go at
// the same time.
void Forget(UPrimitiveComponent& A, const UPrimitiveComponent* B)
{
    A.OverlappingComponents.RemoveAll([B](const TWeakObjectPtr<UPrimitiveComponent>& Entry) { return !Entry.IsValid() || Entry.Get() == B; });
}

void RaiseBegin(const TWeakObjectPtr<UPrimitiveComponent>& Overlapped, const TWeakObjectPtr<UPrimitiveComponent>& Other)
{
    UPrimitiveComponent* Self = Overlapped.Get();
    UPrimitiveComponent* OtherComp = Other.Get();
    // An earlier handler may have ended either side or parted them.
    if (!Self || !OtherComp || !Self->IsOverlappingComponent(OtherComp)) return;
    // Reported as found without a sweep, so the hit result is empty.
    Self->OnComponentBeginOverlap.Broadcast(Self, OtherComp->GetOwner(), OtherComp, 0, false, FHitResult());
}

using FOverlapPair = TPair<TWeakObjectPtr<UPrimitiveComponent>, TWeakObjectPtr<UPrimitiveComponent>>;

void RaiseEnd(const TWeakObjectPtr<UPrimitiveComponent>& Overlapped, const TWeakObjectPtr<UPrimitiveComponent>& Other)
{
    UPrimitiveComponent* Self = Overlapped.Get();
    UPrimitiveComponent* OtherComp = Other.Get();
    // An earlier handler may have ended either side or brought them together again.
    if (!Self || !OtherComp || Self->IsOverlappingComponent(OtherComp)) return;
    Self->OnComponentEndOverlap.Broadcast(Self, OtherComp->GetOwner(), OtherComp, 0);
}

// Raises the events of the pairs that ended, then of those that began, on both sides of each.
void RaiseChanges(const TArray<FOverlapPair>& Ended, const TArray<FOverlapPair>& Begun)
{
    for (const auto& [Self, Other] : Ended)
    {
        RaiseEnd(Self, Other);
        RaiseEnd(Other, Self);
    }
    for (const auto& [Self, Other] : Begun)
    {
        RaiseBegin(Self, Other);
        RaiseBegin(Other, Self);
    }
}
}

bool UPrimitiveComponent::IsOverlappingComponent(const UPrimitiveComponent* Other) const
{
    // Null is refused first because a dead entry also reads as null and would match it.
    if (!Other) return false;
    return OverlappingComponents.ContainsByPredicate([Other](const TWeakObjectPtr<UPrimitiveComponent>& Entry) { return Entry.Get() == Other; });
}

// Tests this component against its candidates and records each change on both sides. A listening
// component searches the whole world, another only the watched ones, so moving things nobody
// listens to stays cheap. Example: trigger A listens and is watched, crate B does not. B moves
// into A, finds A among the watched, both lists gain an entry, and A's begin event is raised from
// B's update.
void UPrimitiveComponent::UpdateOverlaps()
{
    TArray<UPrimitiveComponent*> Candidates;
    // Recorded partners are always candidates. Without them a pair could not end once this
    // component stops taking part, as neither branch below would run.
    for (const TWeakObjectPtr<UPrimitiveComponent>& Entry : OverlappingComponents) AddCandidate(Candidates, Entry.Get());
    const UWorld* World = GetWorld();
    if (WantsWatching(this) && World)
    {
        const bool bKnown = Watched().ContainsByPredicate([this](const TWeakObjectPtr<UPrimitiveComponent>& Entry) { return Entry.Get() == this; });
        // The entry stays after the handler is unbound, until the component unregisters or is
        // destroyed.
        if (!bKnown) Watched().Emplace(this);
        GatherWorldPrimitives(*World, Candidates);
    }
    else if (TakesPartInOverlaps(this) && World)
    {
        GatherWatched(World, Candidates);
    }
    PruneWatched();

    // Record every change first, then raise the events: a handler may end either side.
    TArray<FOverlapPair> Ended;
    TArray<FOverlapPair> Begun;
    for (UPrimitiveComponent* Other : Candidates)
    {
        if (Other == this) continue;
        const bool bNow = PairOverlaps(*this, *Other);
        const bool bWas = IsOverlappingComponent(Other);
        if (bNow && !bWas)
        {
            OverlappingComponents.Add(Other);
            // Both lists must agree, as either side may run the next update and reads only its own
            // list to learn whether the pair was overlapping.
            Other->OverlappingComponents.AddUnique(this);
            Begun.Emplace(this, Other);
        }
        else if (!bNow && bWas)
        {
            // Both records go before RaiseEnd runs, which stays silent for a pair still recorded
            // as overlapping.
            Forget(*this, Other);
            Forget(*Other, this);
            Ended.Emplace(this, Other);
        }
    }
    RaiseChanges(Ended, Begun);
}

void UPrimitiveComponent::SetGenerateOverlapEvents(bool bInGenerateOverlapEvents)
{
    if (bGenerateOverlapEvents == bInGenerateOverlapEvents) return;
    bGenerateOverlapEvents = bInGenerateOverlapEvents;
    // Switching off ends the current pairs through this same update, since the component no longer
    // takes part; switching on finds new ones.
    if (IsRegistered()) UpdateOverlaps();
}

void UPrimitiveComponent::OnRegister()
{
    Super::OnRegister();
    TransformUpdated.AddWeakLambda(this,
                                   [this](USceneComponent*)
                                   {
                                       // Nothing to do while no component of any world listens.
                                       if (Watched().IsEmpty() && OverlappingComponents.IsEmpty() && !HasOverlapListener(*this)) return;
                                       // A handler bound after registration makes this component
                                       // watched only at its next update, such as this one on a
                                       // move.
                                       UpdateOverlaps();
                                   });
}

void UPrimitiveComponent::OnUnregister()
{
    // Unbound first, so registering again does not leave two move handlers.
    TransformUpdated.RemoveAll(this);
    // Every pair this component is in parts; both sides hear it once the records are clean.
    TArray<FOverlapPair> Ended;
    for (const TWeakObjectPtr<UPrimitiveComponent>& Entry : TArray<TWeakObjectPtr<UPrimitiveComponent>>(OverlappingComponents))
    {
        UPrimitiveComponent* Other = Entry.Get();
        // A partner that is already gone gets no event.
        if (!Other) continue;
        Forget(*Other, this);
        Ended.Emplace(this, Other);
    }
    // Must be emptied before RaiseChanges, or RaiseEnd would still find the pairs on this side and
    // skip their end events.
    OverlappingComponents.Reset();
    // Leaving the watched list keeps later updates of other components from picking this one as a
    // candidate.
    Watched().RemoveAll([this](const TWeakObjectPtr<UPrimitiveComponent>& Entry) { return !Entry.IsValid() || Entry.Get() == this; });
    RaiseChanges(Ended, {});
    // Called last, so the end handlers run before the base class unregisters the component.
    Super::OnUnregister();
}
