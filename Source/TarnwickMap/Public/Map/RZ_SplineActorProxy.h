#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/ObjectPtr.h"

class ACharacter;
class USplineComponent;

// Shows a path as a spline, such as a route from a character to a goal. Its owner asks the server
// for the path; the server finds it on the navigation data (or takes a straight line) and
// replicates the points, and every machine rebuilds its spline from them. Relevant only to its
// owner, dormant between changes.
class ARZ_SplineActorProxy : public AActor
{
    DECLARE_CLASS(ARZ_SplineActorProxy, AActor)

public:
    ARZ_SplineActorProxy();

    // The most points a path may have, from a client or from navigation.
    static constexpr int32 MaxPathPoints = 1024;

    // Server: the path from the character to Goal. Only for the pawn of the player that owns this
    // proxy; any other character is refused.
    void Server_BuildPath(ACharacter* ForCharacter, const FVector& Goal);
    virtual void Server_BuildPath_Implementation(ACharacter* ForCharacter, const FVector& Goal);
    // Server: these points, when there are at most MaxPathPoints of them and all are finite;
    // otherwise the points are refused and the path stays as it was.
    void Server_SetPathPoints(const TArray<FVector>& InPointsWorld);
    virtual void Server_SetPathPoints_Implementation(const TArray<FVector>& InPointsWorld);
    void OnRep_PathPoints();

    // Whether a client may ask for a path of this character: its own pawn.
    bool IsOwnersCharacter(const ACharacter* Character) const;

    TObjectPtr<USplineComponent> SplineComponent;
    TArray<FVector> ReplicatedPathPoints;
    int32 PathVersion = 0;

private:
    static bool AcceptsPoints(const TArray<FVector>& Points);
    void SetPathPoints(const TArray<FVector>& Points);
    void ApplyPointsToSpline(const TArray<FVector>& Points);
};
