/*
 * Keeps a path on the server and shows it as a spline on the owning client. A request either names
 * a goal, from which the server finds a path, or brings finished points; both are checked and end
 * in SetPathPoints. That stores the points in a replicated array, rebuilds the server's spline and
 * wakes the dormant actor. On the client OnRep_PathPoints rebuilds the spline from the same array.
 */
#include "Map/RZ_SplineActorProxy.h"

#include "AI/NavigationData.h"
#include "AI/NavigationSystem.h"
#include "AI/PathFollowingComponent.h"
#include "Components/SplineComponent.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/PlayerController.h"
#include "Map/TarnwickMapSplineLog.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_SplineActorProxy)
    .Property("SplineComponent", &ThisClass::SplineComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("ReplicatedPathPoints", &ThisClass::ReplicatedPathPoints, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Replicated(COND_None, &ThisClass::OnRep_PathPoints, TEXT("OnRep_PathPoints"))
    .Property("PathVersion", &ThisClass::PathVersion, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Replicated()
    .Function("OnRep_PathPoints", &ThisClass::OnRep_PathPoints, FUNC_None)
    .Event("Server_BuildPath", &ThisClass::Server_BuildPath_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_BlueprintCallable,
           {"ForCharacter", "Goal"})
    .Event("Server_SetPathPoints", &ThisClass::Server_SetPathPoints_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_BlueprintCallable, {"InPointsWorld"});

ARZ_SplineActorProxy::ARZ_SplineActorProxy()
{
    PrimaryActorTick.bCanEverTick = false;
    bReplicates = true;
    bOnlyRelevantToOwner = true;
    // The actor sleeps between paths, so a change to a replicated property must be followed by a
    // flush, as SetPathPoints does.
    SetNetDormancy(DORM_DormantAll);
    SplineComponent = CreateDefaultSubobject<USplineComponent>(TEXT("SplineComponent"));
    SplineComponent->ClearSplinePoints();
    RootComponent = SplineComponent.Get();
}

void ARZ_SplineActorProxy::Server_BuildPath(ACharacter* ForCharacter, const FVector& Goal)
{
    // The call goes through the reflected event, which routes it to the server and runs the
    // _Implementation method there. The string must match the name registered above.
    ProcessEventWithArgs(this, TEXT("Server_BuildPath"), ForCharacter, Goal);
}

void ARZ_SplineActorProxy::Server_SetPathPoints(const TArray<FVector>& InPointsWorld)
{
    ProcessEventWithArgs(this, TEXT("Server_SetPathPoints"), InPointsWorld);
}

bool ARZ_SplineActorProxy::IsOwnersCharacter(const ACharacter* Character) const
{
    // The player controller this proxy belongs to: its owner, or its owner's controller.
    const AActor* Owner = GetOwner();
    const APlayerController* Controller = Cast<APlayerController>(Owner);
    if (!Controller)
    {
        const APawn* OwnerPawn = Cast<APawn>(Owner);
        Controller = OwnerPawn ? Cast<APlayerController>(OwnerPawn->GetController()) : nullptr;
    }
    // Comparing with the controller's current pawn also refuses a character that the player
    // possessed earlier but has since left.
    return Character && Controller && Controller->GetPawn() == Character;
}

void ARZ_SplineActorProxy::Server_BuildPath_Implementation(ACharacter* ForCharacter, const FVector& Goal)
{
    if (!IsValid(ForCharacter) || ForCharacter->IsActorBeingDestroyed()) return;
    if (!IsOwnersCharacter(ForCharacter))
    {
        UE_LOG(TarnwickMap::LogSpline, Warning, TEXT("ARZ_SplineActorProxy %s: refused a path for %s, which is not its owner's character"), *GetName(),
               *ForCharacter->GetName());
        return;
    }
    if (Goal.ContainsNaN())
    {
        UE_LOG(TarnwickMap::LogSpline, Warning, TEXT("ARZ_SplineActorProxy %s: refused a path to a goal that is not finite"), *GetName());
        return;
    }
    const USceneComponent* Root = ForCharacter->GetRootComponent();
    const FVector Start = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
    // The straight line from start to goal is the fallback. It stays when there is no navigation
    // data, no valid path, a path of a single point or one longer than MaxPathPoints.
    TArray<FVector> Points{Start, Goal};
    const UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(GetWorld());
    const ANavigationData* NavData = Navigation ? Navigation->GetNavDataForActor(*ForCharacter) : nullptr;
    if (IsValid(NavData))
    {
        const FNavPathSharedPtr Path = NavData->FindPath(Start, Goal, nullptr, ForCharacter);
        if (Path && Path->IsValid() && Path->GetPathPoints().Num() > 1 && Path->GetPathPoints().Num() <= MaxPathPoints)
        {
            Points.Reset();
            for (const FNavPathPoint& Point : Path->GetPathPoints()) Points.Add(Point.Location);
        }
    }
    SetPathPoints(Points);
}

// An empty list passes, and applying it clears the spline. ContainsNaN is also true for infinite
// components, so the points that pass are finite.
bool ARZ_SplineActorProxy::AcceptsPoints(const TArray<FVector>& Points)
{
    if (Points.Num() > MaxPathPoints) return false;
    return !Points.ContainsByPredicate([](const FVector& Point) { return Point.ContainsNaN(); });
}

void ARZ_SplineActorProxy::Server_SetPathPoints_Implementation(const TArray<FVector>& InPointsWorld)
{
    if (!AcceptsPoints(InPointsWorld))
    {
        UE_LOG(TarnwickMap::LogSpline, Warning, TEXT("ARZ_SplineActorProxy %s: refused %d path points (at most %d, every one finite)"), *GetName(),
               InPointsWorld.Num(), MaxPathPoints);
        return;
    }
    SetPathPoints(InPointsWorld);
}

// The spline is rebuilt here directly because assigning a replicated property in C++ does not run
// its notify on the server. The points must be stored before the flush, which is what lets them be
// sent. PathVersion rises even when the new points equal the old ones.
void ARZ_SplineActorProxy::SetPathPoints(const TArray<FVector>& Points)
{
    ReplicatedPathPoints = Points;
    ++PathVersion;
    ApplyPointsToSpline(ReplicatedPathPoints);
    // A dormant actor sends the change only once it is woken.
    FlushNetDormancy();
    ForceNetUpdate();
}

void ARZ_SplineActorProxy::OnRep_PathPoints()
{
    const TArray<FVector> Points = ReplicatedPathPoints;
    ApplyPointsToSpline(Points);
}

// Clearing first makes the new list replace the old path instead of extending it. The points are
// given in world space, so they hold wherever the actor stands.
void ARZ_SplineActorProxy::ApplyPointsToSpline(const TArray<FVector>& Points)
{
    if (!IsValid(SplineComponent)) return;
    // The spline here is always open and its points carry no type: the points are all there is.
    SplineComponent->ClearSplinePoints();
    for (const FVector& Point : Points) SplineComponent->AddSplinePoint(Point, ESplineCoordinateSpace::World);
}
