#pragma once

#include "Components/SceneComponent.h"
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"

class ACharacter;

// The points of a path in world space, followed as straight segments between them.
class URZ_PathSplineComponent : public USceneComponent
{
    DECLARE_CLASS(URZ_PathSplineComponent, USceneComponent)

public:
    URZ_PathSplineComponent() = default;

    int32 GetNumberOfSplinePoints() const { return Points.Num(); }
    FVector GetWorldLocationAtSplinePoint(int32 Index) const { return Points.IsValidIndex(Index) ? Points[Index] : FVector::ZeroVector; }
    const TArray<FVector>& GetWorldPoints() const { return Points; }
    void SetWorldPoints(const TArray<FVector>& InPoints) { Points = InPoints; }

private:
    TArray<FVector> Points;
};

// A replicated actor that holds the path the server built for one character; its owner is that
// character's controller. Clients rebuild the path from the replicated points.
class ARZ_SplineActorProxy : public AActor
{
    DECLARE_CLASS(ARZ_SplineActorProxy, AActor)

public:
    ARZ_SplineActorProxy();

    // Builds the path from the character's location to Goal (a straight two-point path) and stores
    // it; nothing when the character is missing or being destroyed. Runs on the server.
    void Server_BuildPath(ACharacter* ForCharacter, FVector Goal);
    // Stores the points: replicated copy, version, and the path component.
    void Server_SetPathPoints(const TArray<FVector>& Points);
    void OnRep_PathPoints();

    TObjectPtr<URZ_PathSplineComponent> SplineComponent;
    TArray<FVector> ReplicatedPathPoints;
    int32 PathVersion = 0;
};
