/*
 * Keeps a path as a spline on a replicated actor: the server settles on the points, and the owning
 * client rebuilds the same spline from them. A build request asks the navigation data for a route,
 * falls back to a straight line, and passes the result to the point-setting request, which stores
 * the points, raises the version and updates the spline. The two public wrappers dispatch by event
 * name, and the validators reject arguments that the bodies must not see.
 */
#include "GAS/Tasks/RZ_SplineActorProxy.h"

#include "AI/NavigationData.h"
#include "AI/NavigationSystem.h"
#include "AI/PathFollowingComponent.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/Controller.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_CLASS(URZ_PathSplineComponent);

// The event names must match the strings that the wrappers below give to ProcessEventWithArgs,
// since those calls are made by name.
IMPLEMENT_CLASS(ARZ_SplineActorProxy)
    .Property("SplineComponent", &ThisClass::SplineComponent, CPF_None)
    .Property("ReplicatedPathPoints", &ThisClass::ReplicatedPathPoints, CPF_None)
    .Replicated(COND_None, &ThisClass::OnRep_PathPoints, TEXT("OnRep_PathPoints"))
    .Property("PathVersion", &ThisClass::PathVersion, CPF_None)
    .Replicated()
    .Event("Server_BuildPath", &ThisClass::Server_BuildPath_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_NetValidate,
           {"ForCharacter", "Goal"})
    .Event("Server_BuildPath_Validate", &ThisClass::Server_BuildPath_Validate, FUNC_None, {"ForCharacter", "Goal"})
    .Event("Server_SetPathPoints", &ThisClass::Server_SetPathPoints_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_NetValidate,
           {"InPointsWorld"})
    .Event("Server_SetPathPoints_Validate", &ThisClass::Server_SetPathPoints_Validate, FUNC_None, {"InPointsWorld"});

namespace
{
// One NaN or infinite component is enough for false.
bool IsFinite(const FVector& V)
{
    return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}
}

ARZ_SplineActorProxy::ARZ_SplineActorProxy()
{
    SetReplicates(true);
    bOnlyRelevantToOwner = true;
    // A dormant actor sends no property updates, so a change to the points must be followed by
    // FlushNetDormancy to reach the client.
    SetNetDormancy(DORM_DormantAll);
    PrimaryActorTick.bCanEverTick = false;
    SplineComponent = CreateDefaultSubobject<URZ_PathSplineComponent>(TEXT("SplineComponent"));
    RootComponent = SplineComponent.Get();
}

void ARZ_SplineActorProxy::Server_BuildPath(ACharacter* ForCharacter, FVector Goal)
{
    ProcessEventWithArgs(this, TEXT("Server_BuildPath"), ForCharacter, Goal);
}

void ARZ_SplineActorProxy::Server_SetPathPoints(const TArray<FVector>& Points)
{
    ProcessEventWithArgs(this, TEXT("Server_SetPathPoints"), Points);
}

bool ARZ_SplineActorProxy::Server_BuildPath_Validate(ACharacter* ForCharacter, FVector Goal)
{
    if (!IsFinite(Goal)) return false;
    // A path for nobody is nothing; for a character, only the caller's own pawn.
    if (!ForCharacter) return true;
    // A proxy whose owner is not a controller fails this cast, and a request naming a character is
    // then refused.
    const AController* Caller = Cast<AController>(GetOwner());
    return Caller && Caller->GetPawn() == ForCharacter;
}

bool ARZ_SplineActorProxy::Server_SetPathPoints_Validate(const TArray<FVector>& Points)
{
    // A list of exactly MaxPathPoints passes, and so does an empty one.
    if (Points.Num() > MaxPathPoints) return false;
    for (const FVector& Point : Points)
    {
        if (!IsFinite(Point)) return false;
    }
    return true;
}

void ARZ_SplineActorProxy::Server_BuildPath_Implementation(ACharacter* ForCharacter, FVector Goal)
{
    if (!IsValid(ForCharacter) || ForCharacter->IsActorBeingDestroyed()) return;
    const USceneComponent* Root = ForCharacter->GetRootComponent();
    const FVector Start = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
    TArray<FVector> Points{Start, Goal};
    // The navigation's path when it has one of more than one point (and no more than a path may
    // hold); otherwise the straight line.
    const UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(GetWorld());
    const ANavigationData* NavData = Navigation ? Navigation->GetNavDataForActor(*ForCharacter) : nullptr;
    // A missing navigation system or invalid data leaves Path null, which keeps the straight line
    // from Start to Goal set above.
    const FNavPathSharedPtr Path = IsValid(NavData) ? NavData->FindPath(Start, Goal, nullptr, ForCharacter) : nullptr;
    if (Path && Path->IsValid() && Path->GetPathPoints().Num() > 1 && Path->GetPathPoints().Num() <= MaxPathPoints)
    {
        Points.Reset();
        for (const FNavPathPoint& Point : Path->GetPathPoints()) Points.Add(Point.Location);
    }
    Server_SetPathPoints(Points);
}

void ARZ_SplineActorProxy::Server_SetPathPoints_Implementation(const TArray<FVector>& Points)
{
    ReplicatedPathPoints = Points;
    // Moves on even when the new points equal the old ones.
    ++PathVersion;
    // The server gets no replication callback for its own write, so it updates its spline here;
    // the client does so in OnRep_PathPoints.
    if (SplineComponent) SplineComponent->SetWorldPoints(ReplicatedPathPoints);
    // Wakes the sleeping actor for this one change.
    FlushNetDormancy();
    ForceNetUpdate();
}

void ARZ_SplineActorProxy::OnRep_PathPoints()
{
    if (SplineComponent) SplineComponent->SetWorldPoints(ReplicatedPathPoints);
}
