#include "Components/PrimitiveComponent.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"

namespace
{
// Boxes that share only a face, an edge or a corner do not encroach: an actor may stand on a floor.
bool BoxesEncroach(const FBox& A, const FBox& B)
{
    return A.Min.X < B.Max.X && A.Max.X > B.Min.X && A.Min.Y < B.Max.Y && A.Max.Y > B.Min.Y && A.Min.Z < B.Max.Z &&
           A.Max.Z > B.Min.Z;
}

bool IsQueryPrimitive(const UActorComponent* Component, const UPrimitiveComponent*& OutPrimitive)
{
    OutPrimitive = Cast<UPrimitiveComponent>(Component);
    return OutPrimitive && IsValid(OutPrimitive) && OutPrimitive->IsRegistered() && OutPrimitive->IsQueryCollisionEnabled();
}

// Actors attached to the tested one move with it and never stand in its way.
bool IsAttachedTo(const AActor* Actor, const AActor* Parent)
{
    for (const AActor* Step = Actor ? Actor->GetAttachParentActor() : nullptr; Step; Step = Step->GetAttachParentActor())
    {
        if (Step == Parent) return true;
    }
    return false;
}
}

bool UWorld::EncroachingBlockingGeometry(const AActor* TestActor, FVector TestLocation, FRotator TestRotation) const
{
    if (!IsValid(TestActor) || !TestActor->GetRootComponent()) return false;

    // The tested actor's shapes where it would be: each keeps its placement relative to the root.
    const FTransform RootNow = TestActor->GetRootComponent()->GetComponentTransform();
    const FTransform RootThen(TestRotation, TestLocation, RootNow.GetScale3D());
    TArray<FBox> TestBoxes;
    for (const UActorComponent* Component : TestActor->GetComponents())
    {
        const UPrimitiveComponent* Primitive = nullptr;
        if (!IsQueryPrimitive(Component, Primitive)) continue;
        const FTransform RelativeToRoot = Primitive->GetComponentTransform().GetRelativeTransform(RootNow);
        const FBox Box = Primitive->CalcBounds(RelativeToRoot * RootThen);
        if (Box.IsValid) TestBoxes.Add(Box);
    }
    if (TestBoxes.IsEmpty()) return false;

    for (const ULevel* Level : GetLevels())
    {
        // A streamed level that is not shown has no collision in the world.
        if (!IsValid(Level) || !Level->bIsVisible) continue;
        for (const AActor* Other : Level->Actors)
        {
            if (!IsValid(Other) || Other->IsActorBeingDestroyed() || Other == TestActor || IsAttachedTo(Other, TestActor)) continue;
            for (const UActorComponent* Component : Other->GetComponents())
            {
                const UPrimitiveComponent* Primitive = nullptr;
                if (!IsQueryPrimitive(Component, Primitive)) continue;
                const FBox Blocker = Primitive->GetCollisionBounds();
                if (!Blocker.IsValid) continue;
                for (const FBox& TestBox : TestBoxes)
                {
                    if (BoxesEncroach(TestBox, Blocker)) return true;
                }
            }
        }
    }
    return false;
}

bool UWorld::FindTeleportSpot(const AActor* TestActor, FVector& TestLocation, FRotator TestRotation) const
{
    if (TestLocation.ContainsNaN() || TestRotation.ContainsNaN()) return false;
    return !EncroachingBlockingGeometry(TestActor, TestLocation, TestRotation);
}
