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
// character's controller, and only the owner sees it. Clients rebuild the path from the replicated
// points. It sleeps between changes (dormant for all connections), and every change wakes it once.
class ARZ_SplineActorProxy : public AActor
{
    DECLARE_CLASS(ARZ_SplineActorProxy, AActor)

public:
    // The most points a path may have.
    static constexpr int32 MaxPathPoints = 512;

    ARZ_SplineActorProxy();

    // Builds the path from the character's location to Goal and stores it: the path of the world's
    // navigation data when it has more than one point, else the straight two-point line; nothing
    // when the character is missing or being destroyed. A reliable server call: a client may ask
    // only for its own pawn.
    void Server_BuildPath(ACharacter* ForCharacter, FVector Goal);
    virtual void Server_BuildPath_Implementation(ACharacter* ForCharacter, FVector Goal);
    bool Server_BuildPath_Validate(ACharacter* ForCharacter, FVector Goal);
    // Stores the points: replicated copy, version, and the path component. A reliable server call:
    // at most MaxPathPoints finite points.
    void Server_SetPathPoints(const TArray<FVector>& Points);
    virtual void Server_SetPathPoints_Implementation(const TArray<FVector>& Points);
    bool Server_SetPathPoints_Validate(const TArray<FVector>& Points);
    void OnRep_PathPoints();

    TObjectPtr<URZ_PathSplineComponent> SplineComponent;
    TArray<FVector> ReplicatedPathPoints;
    int32 PathVersion = 0;
};
