#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class UPrimitiveComponent;

// Where a trace or sweep met something (a reflected struct: scripts read and pass hit lists).
struct FHitResult
{
    DECLARE_STRUCT(FHitResult)

    FHitResult() = default;
    // A hit of nothing, for a query from Start to End.
    FHitResult(const FVector& Start, const FVector& End) : Location(End), TraceStart(Start), TraceEnd(End) {}

    // Stopped here (a blocking hit), rather than passing (a touch).
    bool bBlockingHit = false;
    // The query started inside this shape: Normal is the way out and PenetrationDepth how far.
    bool bStartPenetrating = false;
    // Terrain triangle hit (INDEX_NONE for a shape).
    int32 FaceIndex = INDEX_NONE;
    // Fraction of the way from TraceStart to TraceEnd at the hit (1 without a hit).
    float Time = 1.0f;
    // From TraceStart to Location.
    float Distance = 0.0f;
    // Where the swept shape's centre was at the hit (TraceEnd without a hit).
    FVector Location = FVector::ZeroVector;
    // The contact point on the surface hit.
    FVector ImpactPoint = FVector::ZeroVector;
    // The swept shape's normal at the hit (a line's is the surface's).
    FVector Normal = FVector::ZeroVector;
    // The surface's normal at the impact point.
    FVector ImpactNormal = FVector::ZeroVector;
    FVector TraceStart = FVector::ZeroVector;
    FVector TraceEnd = FVector::ZeroVector;
    float PenetrationDepth = 0.0f;
    FName BoneName;
    FName MyBoneName;
    // The actor and component hit.
    TWeakObjectPtr<AActor> HitObjectHandle;
    TWeakObjectPtr<UPrimitiveComponent> Component;

    AActor* GetActor() const;
    UPrimitiveComponent* GetComponent() const;
    bool IsValidBlockingHit() const { return bBlockingHit && !bStartPenetrating; }
    void Reset(float InTime = 1.0f, bool bPreserveTraceData = true);
};

// A shape the query overlaps.
struct FOverlapResult
{
    TWeakObjectPtr<AActor> OverlapObjectHandle;
    TWeakObjectPtr<UPrimitiveComponent> Component;
    int32 ItemIndex = INDEX_NONE;
    bool bBlockingHit = false;

    AActor* GetActor() const;
    UPrimitiveComponent* GetComponent() const;
};
