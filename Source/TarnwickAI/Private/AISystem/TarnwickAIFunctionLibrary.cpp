/*
 * Stateless helpers that Blueprint can call for AI work: making tasks, reading paths, searching
 * the world and choosing values. None depends on another or keeps anything between calls. Those
 * that need an object answer with null, false or an empty array when it is missing, so callers
 * have to check the result.
 */
#include "AISystem/TarnwickAIFunctionLibrary.h"

#include "AI/AITask.h"
#include "AI/PathFollowingComponent.h"
#include "AIController.h"
#include "Engine/CollisionQueryParams.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "System/ScriptLibraryWorld.h"
#include "GameFramework/Actor.h"
#include "GameplayTagAssetInterface.h"
#include "Math/UnrealMathUtility.h"
#include "Physics/CollisionShape.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include "TarnwickGameLog.h"

#include <cstdlib>

// Makes a high-priority task that has the controller as both its AI controller and its owner. The
// task is initialised here but not activated, so the caller still has to start it. Returns null
// for an invalid controller or an unusable class.
UAITask* UTarnwickAIFunctionLibrary::CreateAITask(UClass* TaskType, AAIController* InController, FName NewInstanceName)
{
    if (!IsValid(InController)) return nullptr;
    // With no class given, UAITask itself is used and must pass the same abstract check as any
    // other choice.
    UClass* Class = TaskType ? TaskType : UAITask::StaticClass();
    if (!Class->IsChildOf(UAITask::StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract))
    {
        UE_LOG(LogTarnwick, Warning, TEXT("CreateAITask: %s is not an AI task class that can be made"), *Class->GetName());
        return nullptr;
    }
    UAITask* Task = NewObject<UAITask>(GetTransientPackage(), Class);
    Task->SetInstanceName(NewInstanceName);
    Task->InitAITask(*InController, *InController, EAITaskPriority::High);
    return Task;
}

// OutEndPoint is left untouched when this returns false.
bool UTarnwickAIFunctionLibrary::GetAIPathEndPoint(const AAIController* InController, FVector& OutEndPoint)
{
    const UPathFollowingComponent* PathFollowing = IsValid(InController) ? InController->GetPathFollowingComponent() : nullptr;
    if (!IsValid(PathFollowing) || !PathFollowing->HasValidPath()) return false;
    const TArray<FNavPathPoint>& Points = PathFollowing->GetPath()->GetPathPoints();
    // A valid path without points still counts as success but yields FAISystem::InvalidLocation,
    // so a caller may need to test the vector as well as the return value.
    OutEndPoint = Points.Num() > 0 ? Points.Last().Location : FAISystem::InvalidLocation;
    return true;
}

// Collects the actors overlapping a sphere that carry at least one of the given tags. InSearchee
// supplies the world and is itself left out of the search; without a world the result is empty.
TArray<AActor*> UTarnwickAIFunctionLibrary::FindActorsWithinRangeByTag(const AActor* InSearchee, const FVector& InOriginLocation, float InRadius,
                                                                       const FGameplayTagContainer& InTagContainer)
{
    TArray<AActor*> Result;
    const UWorld* World = ScriptLibraryWorldOf(InSearchee);
    if (!World) return Result;

    FCollisionQueryParams Params(FName(TEXT("FindBuildingWithinRange")), true, InSearchee);
    TArray<FOverlapResult> Overlaps;
    World->OverlapMultiByObjectType(Overlaps, InOriginLocation, FQuat::Identity, FCollisionObjectQueryParams(FCollisionObjectQueryParams::AllObjects),
                                    FCollisionShape::MakeSphere(InRadius), Params);
    for (const FOverlapResult& Overlap : Overlaps)
    {
        AActor* Actor = Overlap.GetActor();
        // The query reports overlaps per component, so an actor with three colliding components
        // can appear three times; the Contains test keeps it in the result once.
        if (!IsValid(Actor) || Result.Contains(Actor)) continue;
        // Actors that do not implement the tag interface are dropped silently.
        const IGameplayTagAssetInterface* Tagged = Cast<IGameplayTagAssetInterface>(Actor);
        if (Tagged && Tagged->HasAnyMatchingGameplayTags(InTagContainer)) Result.Add(Actor);
    }
    return Result;
}

// Returns the value stored under the key nearest to Target. With keys 10 and 20 and Target 14 the
// distances are 4 and 6, so the value of 10 is returned. An empty map gives 0, which cannot be
// told apart from a stored 0.
float UTarnwickAIFunctionLibrary::GetClosestValueFromMap(const TMap<int32, float>& Map, int32 Target)
{
    if (const float* Exact = Map.Find(Target)) return *Exact;
    float Closest = 0.0f;
    // A negative Best means that no key has been looked at yet, so the first pair is always taken.
    int64 Best = -1;
    for (const auto& Pair : Map)
    {
        // Widened to 64 bits because the distance between two int32 keys, such as -2000000000 and
        // 2000000000, does not fit in 32.
        const int64 Difference = std::llabs(static_cast<int64>(Pair.Key) - static_cast<int64>(Target));
        // On equal distance the earlier pair stays, so for a tie the answer depends on the map's
        // iteration order.
        if (Best >= 0 && Difference >= Best) continue;
        Best = Difference;
        Closest = Pair.Value;
    }
    return Closest;
}

// Each axis is drawn independently, so the point lies in a cube and not a sphere: with a radius of
// 100 a corner is about 173 away from the centre. The point is not projected onto the navigation
// mesh or the ground.
FVector UTarnwickAIFunctionLibrary::GetRandomPointInRange(const FVector& InSearchPoint, float InRadius)
{
    const double Radius = InRadius;
    return FVector(FMath::FRandRange(InSearchPoint.X - Radius, InSearchPoint.X + Radius), FMath::FRandRange(InSearchPoint.Y - Radius, InSearchPoint.Y + Radius),
                   FMath::FRandRange(InSearchPoint.Z - Radius, InSearchPoint.Z + Radius));
}

bool UTarnwickAIFunctionLibrary::IsConsideredOpenArea(int32 NumberOfDirections)
{
    // Strictly more than four: 4 directions are not open, 5 are.
    return NumberOfDirections > 4;
}

IMPLEMENT_CLASS(UTarnwickAIFunctionLibrary)
    .Function("CreateAITask", &UTarnwickAIFunctionLibrary::CreateAITask, FUNC_BlueprintCallable, {"TaskType", "InController", "NewInstanceName"})
    .Function("GetAIPathEndPoint", &UTarnwickAIFunctionLibrary::GetAIPathEndPoint, FUNC_BlueprintCallable, {"InController", "OutEndPoint"})
    .Function("FindActorsWithinRangeByTag", &UTarnwickAIFunctionLibrary::FindActorsWithinRangeByTag, FUNC_BlueprintCallable,
              {"InSearchee", "InOriginLocation", "InRadius", "InTagContainer"})
    .Function("GetClosestValueFromMap", &UTarnwickAIFunctionLibrary::GetClosestValueFromMap, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Map", "Target"})
    .Function("GetRandomPointInRange", &UTarnwickAIFunctionLibrary::GetRandomPointInRange, FUNC_BlueprintCallable, {"InSearchPoint", "InRadius"})
    .Function("IsConsideredOpenArea", &UTarnwickAIFunctionLibrary::IsConsideredOpenArea, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"NumberOfDirections"});
