/*
 * Retires actors after a delay and measures their bounds for scripts. DelayedDestroyActor leaves
 * its mark in the actor's life span, and IsBeingDelayedDestroyed reads that same value back, so no
 * separate list of dying actors is kept. The two box methods return a default box if there is
 * nothing to measure.
 */
#include "FunctionLibraries/TarnwickActorFunctionLibrary.h"

#include "Components/CapsuleComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

void UTarnwickActorFunctionLibrary::DelayedDestroyActor(AActor* Actor, float Delay)
{
    if (!IsValid(Actor)) return;
    // An actor already being destroyed keeps its collision settings as they are, but is still
    // hidden and given the life span below.
    if (!Actor->IsActorBeingDestroyed())
    {
        // The actor stops colliding: none of its primitives is seen by queries any more.
        TArray<UPrimitiveComponent*> Primitives;
        Actor->GetComponents(Primitives);
        for (UPrimitiveComponent* Primitive : Primitives)
        {
            if (IsValid(Primitive)) Primitive->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        }
    }
    Actor->SetActorHiddenInGame(true);
    // A negative delay is passed on as 0.
    Actor->SetLifeSpan(Delay > 0.0f ? Delay : 0.0f);
}

// Tests just the life span, so an actor whose life span was set elsewhere counts as well.
bool UTarnwickActorFunctionLibrary::IsBeingDelayedDestroyed(const AActor* Actor)
{
    return IsValid(Actor) && Actor->GetLifeSpan() > 0.0001f;
}

// Measures the first capsule found on the actor; further capsules are ignored.
FBox UTarnwickActorFunctionLibrary::GetCapsuleBoundingBox(const AActor* InActor)
{
    if (!IsValid(InActor)) return FBox();
    const UCapsuleComponent* Capsule = InActor->FindComponentByClass<UCapsuleComponent>();
    return IsValid(Capsule) ? Capsule->GetCollisionBounds() : FBox();
}

FBox UTarnwickActorFunctionLibrary::GetVisibleBoundingBox(const AActor* InActor)
{
    // Starts from the default box and grows with each mesh that counts. The same untouched box is
    // returned for an invalid actor and for one with no visible mesh.
    FBox Result;
    if (!IsValid(InActor)) return Result;
    TArray<UPrimitiveComponent*> Primitives;
    InActor->GetComponents(Primitives);
    for (const UPrimitiveComponent* Primitive : Primitives)
    {
        // The engine has no static mesh components yet: skeletal meshes are the visible meshes.
        const USkeletalMeshComponent* Mesh = Cast<USkeletalMeshComponent>(Primitive);
        // A mesh component without an asset has nothing to show, so its bounds must not widen the
        // box.
        if (!IsValid(Mesh) || !IsValid(Mesh->GetSkeletalMeshAsset()) || !Mesh->IsVisible()) continue;
        Result += Mesh->GetCollisionBounds();
    }
    return Result;
}

IMPLEMENT_CLASS(UTarnwickActorFunctionLibrary)
    .Function("DelayedDestroyActor", &UTarnwickActorFunctionLibrary::DelayedDestroyActor, FUNC_BlueprintCallable, {"Actor", "Delay"})
    .Function("IsBeingDelayedDestroyed", &UTarnwickActorFunctionLibrary::IsBeingDelayedDestroyed, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"Actor"})
    .Function("GetCapsuleBoundingBox", &UTarnwickActorFunctionLibrary::GetCapsuleBoundingBox, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"InActor"})
    .Function("GetVisibleBoundingBox", &UTarnwickActorFunctionLibrary::GetVisibleBoundingBox, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"InActor"});
