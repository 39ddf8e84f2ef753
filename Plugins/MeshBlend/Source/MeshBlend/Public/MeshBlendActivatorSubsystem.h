#pragma once

// The mesh blend activator decides which actors of a world take part in mesh blending and hands
// them, nearest the view first and within a time budget per tick ("r.MeshBlend.ProcessBudget"
// milliseconds), to the mesh blend processor. It discovers actors (those of levels added to the
// world and those spawned into it), checks them against their blend options, keeps them in
// queues, and activates them ring by ring outwards from the view: each round finds the smallest
// weighted distance of a sample of the waiting actors, rounded up to a multiple of 20000 units, and
// activates the actors within it (plus their own radius). Game thread only; it logs nothing.

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "MeshBlendChunkedQueue.h"
#include "MeshBlendOptions.h"
#include "MeshBlendPooledActors.h"
#include "MeshBlendShared.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtr.h"

class ULevel;
class UMeshBlendProcessor;

enum class EMeshBlendProcessStage : uint8
{
    FindDistance = 0,
    ProcessActors = 1,
};
DECLARE_ENUM(EMeshBlendProcessStage)

// A blending actor waiting for activation, with its bounds as they were when it was queued.
struct FMeshBlendActorInformation
{
    FActorBounds Bounds;
    TWeakObjectPtr<AActor> Actor;
    // The activation stage leaves the element alone until FPlatformTime::Seconds reaches this.
    double SkipCheckingUntil = 0.0;
};

// An actor waiting to be checked.
struct FMeshBlendActorProcessingItem
{
    TWeakObjectPtr<AActor> Actor;
    // Take the actor's blend data markers off first (keeping its blend ids when bSoftReset).
    bool bReset = false;
    bool bSoftReset = false;
    // Decide again whether the actor blends, and queue it for activation when it does.
    bool bRefresh = false;
};

// Holds the activator's state and does its work.
class UMeshBlendActivatorLogic : public UObject
{
    DECLARE_CLASS(UMeshBlendActivatorLogic, UObject)

public:
    UMeshBlendActivatorLogic() = default;

    UWorld* GetWorld() const override;

    // Makes the processor, binds the level and spawn notifications and queues the world's levels.
    void Initialize(UWorld* World);
    void Deinitialize();
    // The work of one tick, nothing before Initialize or without a view drawn in the last frame.
    virtual void Tick(UWorld* World);
    // Starts over: drops all work, then checks every actor of the world at once (resetting its blend
    // data, softly when asked) and queues those that blend.
    void RestartActivator(UWorld* World, bool bSoftReset);
    // Drops all work.
    void StopActivator();
    // Queues one actor to be reset and checked again.
    void RefreshActor(AActor* Actor, bool bSoftReset);
    // Takes the actor's and its mesh components' "AutoBlend_HasPrimitiveData" markers off (and,
    // unless bSoftReset, sets the components' blend ids to 0); true when a mesh component had one.
    bool ResetActor(AActor* Actor, bool bSoftReset);
    // A pooled actor whose meshes changed: its marker goes and it waits for activation again.
    void HandleRefreshActor(AActor* Actor);

    void Level_OnActorSpawned(AActor* Actor);
    void World_OnLevelAdded(ULevel* Level, UWorld* World);
    void World_OnLevelRemoved(ULevel* Level, UWorld* World);

    // Whether an element of ActorInformationQueue refers to the actor.
    bool IsWaitingForActivation(const AActor* Actor) const;
    // How many actors the checked set holds (gone ones included until it drops them).
    int32 CheckedActorsNum() const { return CheckedActors.Num(); }

    // Milliseconds of work per tick, never below 0.
    float ProcessBudget = 0.3f;
    bool IsBlendingEnabled = false;
    TObjectPtr<UMeshBlendProcessor> MeshBlendProcessor;
    // The radius of the current activation round; the largest float until one was measured.
    float CurrentMaxRadius = UnmeasuredRadius;
    EMeshBlendProcessStage CurrentProcessStage = EMeshBlendProcessStage::FindDistance;
    TSet<TWeakObjectPtr<ULevel>> KnownLevels;
    // Actors somewhere in the pipeline (to be checked, or waiting for activation).
    TSet<TWeakObjectPtr<AActor>> QueuedActors;
    TChunkedQueue<FMeshBlendActorInformation, 1365> ActorInformationQueue;
    TChunkedQueue<FMeshBlendActorProcessingItem, 5461> ActorsToCheckQueue;
    TChunkedQueue<TWeakObjectPtr<ULevel>, 256> AddedLevelsQueue;
    int32 NextLevelActorIndex = 0;
    FMeshBlendPooledActors PooledActors;
    FMeshBlendPCGHelper MeshBlendPCGHelper;
    bool IsInitialized = false;
    // How many of the world's actors were checked against their blend options since the activator
    // last started over (each once, however often it was checked), for the program's report: work a
    // restart drops does not count, so the figure is the same however far the budget got before it.
    int32 NumActorsChecked = 0;

    static constexpr float UnmeasuredRadius = 3.4028235e38f;
    // Activation rounds grow in steps of this many units, never smaller than one step.
    static constexpr float RadiusStep = 20000.0f;
    // Actors farther than their reach plus this are left alone for FarActorSkipSeconds.
    static constexpr float FarActorMargin = 40000.0f;
    static constexpr double FarActorSkipSeconds = 5.0;
    // The radius stage looks at one waiting actor, then passes this many by.
    static constexpr int32 RadiusSampleSkip = 50;
    // The checked set first looks for actors that are gone when it holds this many.
    static constexpr int32 MinCheckedActorsPruneAt = 256;

    bool TryAddActorToCheckQueue(const FMeshBlendActorProcessingItem& Item);
    void HandleActorProcessingItem(const FMeshBlendActorProcessingItem& Item);
    void OnActorSpawned(AActor* Actor);
    bool ProcessAddedLevels(double Deadline);
    bool ProcessActorsToCheckQueue(double Deadline);
    bool CalculateMaxProcessingRadius(UWorld* World, const FVector& View, double Deadline);
    bool ProcessActors(UWorld* World, const FVector& View, double Now, double Deadline);
    void ResetState();
    // The squared distance from the view to the actor's queued origin, weighted by how long ago the
    // actor was drawn (up to 11 times for 10 seconds or more).
    static float WeightedDistance(const UWorld* World, const FMeshBlendActorInformation& Information, const FVector& View);

private:
    // Queues an actor for activation, once: an actor already waiting is not queued again.
    void EnqueueForActivation(AActor* Actor);
    void RemoveCurrentActorInformation(const TWeakObjectPtr<AActor>& Actor);

    // The actors of ActorInformationQueue.
    TSet<TWeakObjectPtr<AActor>> ActorsWaitingForActivation;
    // The actors NumActorsChecked counts; those gone are dropped whenever the set has doubled since the
    // last look, so a long session's spawned and destroyed actors do not pile up.
    TSet<TWeakObjectPtr<AActor>> CheckedActors;
    int32 CheckedActorsPruneAt = MinCheckedActorsPruneAt;
};

// The world's mesh blend activator: once per world, it owns the logic and ticks it while
// "r.MeshBlend.Enable" is on. Switching the variable off stops the activator; switching it on (or
// RequestRestart) restarts it, softly, at the next tick in which it is on.
class UMeshBlendActivatorSubsystem : public UTickableWorldSubsystem
{
    DECLARE_CLASS(UMeshBlendActivatorSubsystem, UTickableWorldSubsystem)

public:
    UMeshBlendActivatorSubsystem() = default;

    // The activator of the object's world (a world is its own), while it is initialized; null
    // without a world or an initialized activator.
    static UMeshBlendActivatorSubsystem* GetInstance(const UObject* World);

    // Queues one actor of the world to be reset and checked again.
    void RefreshActor(AActor* Actor, bool bSoftReset);
    // Restarts the activator at the next tick in which blending is enabled. Systems that change many
    // actors at once ask for it (a finished world, a fast travel's end, the loading screen going).
    void RequestRestart() { bRestartPending = true; }
    bool IsRestartPending() const { return bRestartPending; }

    UMeshBlendActivatorLogic* GetLogic() const { return MeshBlendActivatorLogic; }

    void PostInitialize() override;
    void Deinitialize() override;
    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override;

    TObjectPtr<UMeshBlendActivatorLogic> MeshBlendActivatorLogic;
    bool CachedCVarMeshBlendEnable = true;

private:
    bool bRestartPending = false;
};

// An actor class of the plugin, without properties or behaviour of its own.
class AMeshBlendActivator : public AActor
{
    DECLARE_CLASS(AMeshBlendActivator, AActor)

public:
    AMeshBlendActivator() = default;
};
