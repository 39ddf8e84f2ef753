#pragma once

#include "Delegates/DelegateCombinations.h"
#include "Internationalization/Text.h"
#include "Math/Box.h"
#include "Math/Transform.h"
#include "Templates/SubclassOf.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/Object.h"

class AActor;
class UWorld;
class URZ_Location;
class URZ_LocationFragment;
class URZ_LocationPrimaryDataAsset;
class URZ_LocationsWorldSubsystem;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FRZ_OnLocationActivated);
DECLARE_MULTICAST_DELEGATE_TwoParams(FRZ_OnLocationLoadedChanged, URZ_Location*, bool /*bLoaded*/);
DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnLocationLoadStarted, URZ_Location*);

// One placed location: a location type at a placement transform. Its outer is the world's locations
// subsystem, which creates it when the placer registers a placement.
class URZ_Location : public UObject
{
    DECLARE_CLASS(URZ_Location, UObject)

public:
    URZ_Location() = default;

    // The world of the owning subsystem.
    UWorld* GetWorld() const override;

    // Takes the type and the placement, tells the type's fragments, and starts the generation
    // content in game worlds.
    virtual void Initialize(URZ_LocationPrimaryDataAsset* InLocationAsset, const FTransform& InTransform);
    // Brings the content in.
    virtual void Activate();
    // Lets the content go.
    virtual void Deactivate();
    // Lets go of everything the location holds; called when it is unregistered.
    virtual void Release();
    virtual void ActivateGen();
    virtual void DeactivateGen();

    URZ_LocationPrimaryDataAsset* GetLocationAsset() const { return LocationAsset; }
    // The type's object name and the position's X and Y, rounded: "Type_X_Y".
    FString GetLocationName() const;
    FText GetLocationDisplayName() const;
    FTransform GetTransform() const { return Transform; }
    FVector GetWorldPosition() const { return Transform.GetLocation(); }
    // The type's level bounds carried by the placement transform; invalid when the type's bounds are.
    FBox GetLocationBounds() const;
    // The first fragment of the type whose class is exactly this class.
    URZ_LocationFragment* GetFragment(TSubclassOf<URZ_LocationFragment> FragmentClassToGet) const;
    URZ_LocationsWorldSubsystem* GetLocationsWorldSubsystem() const;
    // True unless the world is a client.
    bool HasAuthority() const;
    bool IsAlwaysLoaded() const;
    bool IsPinned() const { return bPinned; }
    void Unpin() { bPinned = false; }

    TObjectPtr<URZ_LocationPrimaryDataAsset> LocationAsset;
    // A pinned location stays active with no gen source near.
    bool bPinned = false;
    // Actors that live as long as the location; destroyed when it is released.
    TArray<TObjectPtr<AActor>> TempActors;
    FRZ_OnLocationActivated OnActivated;
    FRZ_OnLocationLoadedChanged OnLoadedChanged;
    FRZ_OnLocationLoadStarted OnLoadStarted;
    FTransform Transform;
};
