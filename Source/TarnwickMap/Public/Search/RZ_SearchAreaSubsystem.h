#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameFramework/Actor.h"
#include "RZ_MarkerRegistrarComponent.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/WeakObjectPtr.h"

class ARZ_SearchAreaActor;
class UPrimitiveComponent;
class USphereComponent;
struct FHitResult;

// One search area. Ids come from one counter of the process (every world): 1, 2, ...; -1 is none.
struct FRZ_SearchAreaHandle
{
    DECLARE_STRUCT(FRZ_SearchAreaHandle)

    int32 Id = -1;

    bool IsValid() const { return Id != -1; }
    bool operator==(const FRZ_SearchAreaHandle& Other) const { return Id == Other.Id; }
    bool operator!=(const FRZ_SearchAreaHandle& Other) const { return Id != Other.Id; }
    friend uint32 GetTypeHash(const FRZ_SearchAreaHandle& Handle) { return GetTypeHash(Handle.Id); }
};

// Run once when the area is resolved (native requesters only).
DECLARE_DELEGATE(FRZ_OnSearchAreaResolvedNative);

// A place the player must reach: a trigger sphere of TriggerRadius around PreciseLocation, shown on
// the map as a hint pin with a circle of HintRadius around a point near it.
struct FRZ_SearchAreaRequest
{
    DECLARE_STRUCT(FRZ_SearchAreaRequest)

    FVector PreciseLocation = FVector::ZeroVector;
    float TriggerRadius = 1000.0f;
    float HintRadius = 5000.0f;
    FRZ_RequestNewMarkerData HintPinRequest;
    // Kept with the area but not shown: the area and its pins go as it resolves (a requester that
    // wants a pin where the area was places its own, as the lost gnomes do).
    FRZ_RequestNewMarkerData RevealedPinRequest;
    FRZ_OnSearchAreaResolvedNative OnResolved;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FRZ_OnSearchAreaResolved, FRZ_SearchAreaHandle, Handle, AActor*, ResolvedBy);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FRZ_OnSearchAreaCanceled, FRZ_SearchAreaHandle, Handle);

// Places search areas and tells when one is entered by a player's character (resolved) or taken
// back (cancelled). Areas are not saved: a requester that must survive a load places them again.
// Exists in game worlds that are not clients.
class URZ_SearchAreaSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_SearchAreaSubsystem, UWorldSubsystem)

public:
    URZ_SearchAreaSubsystem() = default;

    static URZ_SearchAreaSubsystem* Get(const UObject* WorldContextObject);

    bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Deinitialize() override;

    FRZ_SearchAreaHandle RequestSearchArea(const FRZ_SearchAreaRequest& Request);
    // False when the handle is not an active area (unknown, resolved or cancelled already).
    bool CancelSearchArea(FRZ_SearchAreaHandle Handle);
    bool IsSearchAreaActive(FRZ_SearchAreaHandle Handle) const;
    int32 GetActiveSearchAreaCount() const { return ActiveAreas.Num(); }

    // Called by an area a player entered: forgets it and announces it.
    void HandleResolvedInternal(FRZ_SearchAreaHandle Handle, AActor* ResolvedBy);

    FRZ_OnSearchAreaResolved OnSearchAreaResolved;
    FRZ_OnSearchAreaCanceled OnSearchAreaCanceled;
    TMap<FRZ_SearchAreaHandle, TWeakObjectPtr<ARZ_SearchAreaActor>> ActiveAreas;

private:
    static int32 NextHandleId;
};

// The invisible trigger of one search area, with the registrar that keeps its hint pin on the map.
// Not replicated; players see it only through the pin.
class ARZ_SearchAreaActor : public AActor
{
    DECLARE_CLASS(ARZ_SearchAreaActor, AActor)

public:
    ARZ_SearchAreaActor();

    // Takes the request, sizes the trigger (a player already inside resolves the area here), places
    // the hint and registers its pin.
    void InitializeSearchArea(const FRZ_SearchAreaRequest& Request, FRZ_SearchAreaHandle InHandle, URZ_SearchAreaSubsystem* InSubsystem);

    // The centre of the hint pin for a precise location, hint radius and world seed: the same
    // everywhere for the same three.
    static FVector ComputeHintLocation(const FVector& PreciseLocation, float HintRadius, int32 WorldSeed);

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    void OnOverlapBegin(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex,
                        bool bFromSweep, const FHitResult& SweepResult);

    FRZ_SearchAreaHandle GetHandle() const { return Handle; }
    const FVector& GetHintLocation() const { return HintLocation; }
    bool IsResolved() const { return bResolved; }

    TObjectPtr<USphereComponent> SphereComponent;
    TObjectPtr<URZ_MarkerRegistrarComponent> MarkerRegistrar;
    TWeakObjectPtr<URZ_SearchAreaSubsystem> Subsystem;

private:
    FVector PreciseLocation = FVector::ZeroVector;
    float TriggerRadius = 1000.0f;
    float HintRadius = 5000.0f;
    FRZ_RequestNewMarkerData HintPinRequest;
    FRZ_RequestNewMarkerData RevealedPinRequest;
    FRZ_OnSearchAreaResolvedNative OnResolved;
    FRZ_SearchAreaHandle Handle;
    FVector HintLocation = FVector::ZeroVector;
    bool bResolved = false;
};
