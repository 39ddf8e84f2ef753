#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class ANavigationData;

// Why the navigation build is held (bits of the build-lock flags).
namespace ENavigationBuildLock
{
enum Type : uint8
{
    NoUpdateInEditor = 1 << 1,
    NoUpdateInPIE = 1 << 2,
    InitialLock = 1 << 3,
    Custom = 1 << 4,
};
}

// The navigation of a world, as far as the game relies on it: it announces its initialisation and
// builds nothing while a build lock is held. No navigation mesh is built here; a rebuild is counted.
class UNavigationSystemBase : public UWorldSubsystem
{
    DECLARE_CLASS(UNavigationSystemBase, UWorldSubsystem)

public:
    UNavigationSystemBase() = default;

    // Only the concrete navigation systems are made.
    bool ShouldCreateSubsystem(UObject* Outer) const override;

    DECLARE_MULTICAST_DELEGATE(FOnNavigationInitDone);
    // Raised whenever a world's navigation system has initialised (when its world begins play).
    static FOnNavigationInitDone& OnNavigationInitDone();
};

class UNavigationSystemV1 : public UNavigationSystemBase
{
    DECLARE_CLASS(UNavigationSystemV1, UNavigationSystemBase)

public:
    UNavigationSystemV1() = default;

    static UNavigationSystemV1* GetCurrent(const UWorld* World);

    void OnWorldBeginPlay(UWorld& InWorld) override;

    void AddNavigationBuildLock(uint8 Flags);
    // Clears the flags; when that leaves no lock and bRebuild, the navigation is rebuilt.
    void RemoveNavigationBuildLock(uint8 Flags, bool bRebuild = true);
    bool IsNavigationBuildingLocked() const { return NavBuildingLockFlags != 0; }
    uint8 GetNavBuildingLockFlags() const { return NavBuildingLockFlags; }
    bool IsInitialized() const { return bInitialized; }
    // Rebuilds run so far.
    int32 GetNumRebuilds() const { return NumRebuilds; }

    // The world's main navigation data; null until some navigation registers one.
    ANavigationData* GetDefaultNavDataInstance() const;
    void SetDefaultNavDataInstance(ANavigationData* NavData);
    // The navigation data that serves the actor (the main one: every agent shares it here).
    ANavigationData* GetNavDataForActor(const AActor& Actor) const;

    bool bInitialBuildingLocked = false;

private:
    TWeakObjectPtr<ANavigationData> MainNavData;
    uint8 NavBuildingLockFlags = 0;
    int32 NumRebuilds = 0;
    bool bInitialized = false;
};
