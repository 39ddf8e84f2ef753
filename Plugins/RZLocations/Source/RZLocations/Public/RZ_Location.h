#pragma once

#include "Delegates/DelegateCombinations.h"
#include "Internationalization/Text.h"
#include "Math/Box.h"
#include "Math/Transform.h"
#include "Templates/SubclassOf.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"

class AActor;
class ULevel;
class ULevelStreaming;
class ULevelStreamingDynamic;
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
//
// Its type's levels become level instances at the placement: a generation level, started as soon as
// the location exists in a game world and kept loaded, and a content level that the subsystem's
// streaming pass brings in and lets go around the gen sources. A type that does not use split
// levels streams its single level as the content instance, which then carries the generation
// content too.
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
    // Requests the content level loaded and visible (making its instance the first time) and raises
    // OnActivated; nothing happens while the instance is already requested visible.
    virtual void Activate();
    // Requests the content level unloaded and hidden; the instance is kept for the next activation.
    // The generation level stays, except outside game worlds.
    virtual void Deactivate();
    // Lets go of everything the location holds: both level instances are unloaded and discarded and
    // the temporary actors destroyed. Called when the location is unregistered.
    virtual void Release();
    // Requests the generation level loaded and visible, for types with split levels and a GenLevel.
    virtual void ActivateGen();
    virtual void DeactivateGen();
    // Shown handlers of the content and generation instances (bound by name).
    virtual void OnLevelLoaded();
    virtual void OnGenLevelLoaded();

    // Makes a level instance of Level at the placement (yaw only, scale 1) named InstanceName, not yet
    // visible, and binds its shown event to this location's function HandlerName. Null (logged) when
    // the engine refuses it.
    ULevelStreamingDynamic* LoadLevelInstance(const TSoftObjectPtr<UWorld>& Level, const FString& InstanceName, FName HandlerName);

    ULevelStreamingDynamic* GetStreamingDynamic() const { return StreamingDynamic; }
    ULevelStreamingDynamic* GetGenStreamingDynamic() const { return GenStreamingDynamic; }
    // The instance that carries the generation content: the generation instance for split levels,
    // otherwise the single content instance.
    ULevelStreamingDynamic* GetGenerationStreamingLevel() const;
    // The loaded level of the content instance; null while there is none.
    ULevel* GetLevel() const;
    bool IsLoaded() const;
    bool IsGenLoaded() const;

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
    // The content instance (or the single level's); null until the first activation.
    TObjectPtr<ULevelStreamingDynamic> StreamingDynamic;
    // The generation instance; null until requested, and always for types without split levels or
    // without a GenLevel.
    TObjectPtr<ULevelStreamingDynamic> GenStreamingDynamic;
    // A pinned location stays active with no gen source near.
    bool bPinned = false;
    // Actors that live as long as the location; destroyed when it is released.
    TArray<TObjectPtr<AActor>> TempActors;
    FRZ_OnLocationActivated OnActivated;
    FRZ_OnLocationLoadedChanged OnLoadedChanged;
    FRZ_OnLocationLoadStarted OnLoadStarted;
    FTransform Transform;

private:
    // The type's content level: ContentLevel for split levels, otherwise Level.
    const TSoftObjectPtr<UWorld>* GetContentLevel() const;
};
