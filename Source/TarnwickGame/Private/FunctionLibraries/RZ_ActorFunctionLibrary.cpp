/*
 * Sorts actors by how far their root components lie from a source actor, nearest first.
 */
#include "FunctionLibraries/RZ_ActorFunctionLibrary.h"

#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ActorFunctionLibrary)
    .Function("OrderByDistance", &ThisClass::OrderByDistance, FUNC_BlueprintCallable, {"SourceActor", "ArrayToOrder"});

namespace
{
FVector RootLocation(const AActor* Actor)
{
    const USceneComponent* Root = Actor ? Actor->GetRootComponent() : nullptr;
    // A null actor or one without a root counts as standing at the world origin, so null entries
    // are sorted too and stay in the result.
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}
}

TArray<AActor*> URZ_ActorFunctionLibrary::OrderByDistance(AActor* SourceActor, TArray<AActor*> ArrayToOrder)
{
    if (ArrayToOrder.Num() < 2 || !SourceActor) return ArrayToOrder;
    const FVector Source = RootLocation(SourceActor);
    TArray<TPair<float, AActor*>> Keyed;
    Keyed.Reserve(ArrayToOrder.Num());
    // Squared distances sort like real ones and save the root: 3 and 5 units become 9 and 25.
    for (AActor* Actor : ArrayToOrder) Keyed.Add({static_cast<float>((RootLocation(Actor) - Source).SizeSquared()), Actor});
    // The stable sort keeps actors at equal distance in their input order.
    Keyed.StableSort([](const TPair<float, AActor*>& A, const TPair<float, AActor*>& B) { return A.Key < B.Key; });
    for (int32 Index = 0; Index < Keyed.Num(); ++Index) ArrayToOrder[Index] = Keyed[Index].Value;
    return ArrayToOrder;
}
