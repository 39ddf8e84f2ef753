#pragma once

#include "AI/PathFollowingComponent.h"
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class UActorComponent;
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

// How a navigation query ended.
namespace ENavigationQueryResult
{
enum Type : uint8
{
    Invalid,
    Error,
    Fail,
    Success,
};
}

// A path wanted from Start to End on the world's main navigation data.
struct FPathFindingQuery
{
    FVector StartLocation = FVector::ZeroVector;
    FVector EndLocation = FVector::ZeroVector;
    UClass* FilterClass = nullptr;
    TWeakObjectPtr<const AActor> Querier;
};

// The answer to an asynchronous path query: its id, how it ended and the path found.
DECLARE_DELEGATE_ThreeParams(FNavPathQueryDelegate, uint32, ENavigationQueryResult::Type, FNavPathSharedPtr);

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

    // Asks for a path; the answer comes through Delegate on the world's next tick (Fail without
    // navigation data or a path). The id is never 0.
    uint32 FindPathAsync(const FPathFindingQuery& Query, const FNavPathQueryDelegate& Delegate);
    // The query is answered never.
    void AbortAsyncFindPathRequest(uint32 QueryId);
    int32 GetNumPendingPathQueries() const { return PendingQueries.Num(); }

    bool bInitialBuildingLocked = false;

    // The components the navigation takes in: the registered navigation-relevant components of the
    // world (components keep this up to date themselves).
    void AddComponentData(UActorComponent& Component);
    void RemoveComponentData(UActorComponent& Component);
    bool HasComponentData(const UActorComponent* Component) const;
    int32 GetNumComponentData() const { return NavigationComponents.Num(); }

private:
    struct FPendingQuery
    {
        uint32 Id = 0;
        FPathFindingQuery Query;
        FNavPathQueryDelegate Delegate;
    };
    void AnswerPendingQueries();

    TWeakObjectPtr<ANavigationData> MainNavData;
    TSet<TWeakObjectPtr<UActorComponent>> NavigationComponents;
    TArray<FPendingQuery> PendingQueries;
    uint32 NextQueryId = 1;
    uint8 NavBuildingLockFlags = 0;
    int32 NumRebuilds = 0;
    bool bInitialized = false;
};
