#pragma once

// Microbiomes in the world debugger. The biome stamp spawner places one instanced height-graph stamp
// per microbiome placement, carrying the biome type's metadata asset and its authored size as graph
// parameters; this view draws each live stamp as an oriented rectangle on the Biomes layer and keeps
// the spawner's placement reports (target, candidates left, placed) per PCG component while a
// debugger observes the world. The resource provider (RZ_GameWorldDebugResources.h) compares the two
// in the Micro-biomes statistics.
//
// Threads: the spawner may run off the game thread. Its events are copied into a guarded inbox there
// and handed to the game thread through its task queue; the reports themselves are only ever touched
// on the game thread, which empties the inbox (in arrival order) before it handles anything else.

#include "Capture/RZ_WorldDebugServices.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "CoreMinimal.h"
#include "Math/Box2D.h"
#include "Math/Vector2D.h"
#include "Templates/Function.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/WeakObjectPtr.h"

#include <atomic>
#include <mutex>

class UPCGComponent;
class UPCGNode;
class UVoxelInstancedStampComponent;
class UWorld;
struct FPCGContext;
struct FRZ_WorldDebugCaptureContext;
struct FRZ_WorldDebugFrame;
struct FVoxelHeightGraphStamp;

// ---- Biome stamps

// Called for each live biome stamp: its component, the stamp, its metadata asset and its authored
// size (SizeX, SizeY; 0 for a parameter the stamp does not override).
using FRZ_WorldDebugBiomeStampVisitor =
    TFunctionRef<void(UVoxelInstancedStampComponent& Component, const FVoxelHeightGraphStamp& Stamp, UObject& Metadata, const FVector2D& Size)>;

// Every height-graph stamp of the registered instanced stamp components of the context's actors whose
// "MicrobiomeMetadata" names a live object, in actor, component and stamp order.
void ForEachBiomeStamp(FRZ_WorldDebugCaptureContext& Context, FRZ_WorldDebugBiomeStampVisitor Callback);
// The observation key of a stamp: the metadata's path, ":stamp:" and the stamp's translation.
FString MakeBiomeStampKey(const UObject& Metadata, const FVoxelHeightGraphStamp& Stamp);
// One Biomes observation for a stamp of positive size whose bounding square meets Bounds.
void AddBiomeStampEntry(UVoxelInstancedStampComponent& Component, const FVoxelHeightGraphStamp& Stamp, UObject& Metadata, const FVector2D& Size,
                        const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame);
// The capture hook "game.Biomes": observation captures with the Biomes layer asked for only.
void GameBiomesHook(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame);

// ---- Placement reports of the biome stamp spawner

// What the observation keeps of one spawner execution. Context only names the execution: the
// spawner's context may be gone by the time the game thread handles its events, so it is never
// dereferenced after the event that carried it.
struct FRZ_WorldDebugSpawnerExecution
{
    const FPCGContext* Context = nullptr;
    TWeakObjectPtr<UPCGComponent> Component;
    TWeakObjectPtr<UPCGNode> Node;

    // Copies what the handlers need from a live context (any thread).
    static FRZ_WorldDebugSpawnerExecution From(const FPCGContext* Context);
};

class URZ_WorldDebugBiomeObservation : public URZ_WorldDebugObserver
{
    DECLARE_CLASS(URZ_WorldDebugBiomeObservation, URZ_WorldDebugObserver)

public:
    // One biome type of a spawner execution (entry index = the events' biome index).
    struct FRZ_WorldDebugPlacementEntry
    {
        // The metadata reference's text and its asset name.
        FString Path;
        FString Name;
        int32 Target = 0;
        int32 Placed = 0;
        // The shared candidate pool left when the type was processed.
        int32 Available = 0;
        // max(Target - Available, 0); max(Target, 0) until the candidates are reported.
        int32 Shortfall = 0;
    };

    // The report of one spawner execution.
    struct FRZ_WorldDebugPlacementReport
    {
        TArray<FRZ_WorldDebugPlacementEntry> Entries;
        // The component that ran the execution reported its generation as finished.
        bool bCompleted = false;
    };

    URZ_WorldDebugBiomeObservation() = default;

    void StartObserving() override;
    void StopObserving() override;

    // Calls Callback for each report recorded for the component (none without a record). Game thread.
    void ForEachReport(const UPCGComponent* Component, TFunctionRef<void(const FRZ_WorldDebugPlacementReport&)> Callback);

    // The handlers, on the game thread.
    void HandleSpawnerBegin(const FRZ_WorldDebugSpawnerExecution& Execution);
    void HandleSpawnerEnd(const FRZ_WorldDebugSpawnerExecution& Execution);
    void HandleBiomeTarget(const FRZ_WorldDebugSpawnerExecution& Execution, int32 BiomeIndex, const FSoftObjectPath& Metadata, int32 Amount);
    void HandleStampCandidates(const FRZ_WorldDebugSpawnerExecution& Execution, int32 BiomeIndex, int32 RemainingCandidates);
    void HandleStampBuilt(const FRZ_WorldDebugSpawnerExecution& Execution, int32 BiomeIndex, int32 Placed);
    void HandleComponentReset(UPCGComponent* Component);
    void HandleComponentGenerated(UPCGComponent* Component);
    // The report of an active execution whose component and node have one; null otherwise.
    FRZ_WorldDebugPlacementReport* FindPlacementReport(const FRZ_WorldDebugSpawnerExecution& Execution);

    // Handles the events that arrived from other threads, in arrival order. Game thread.
    void FlushPendingEvents();
    int32 NumPendingEvents() const;
    bool IsObserving() const { return bObserving.load(std::memory_order_acquire); }
    int32 NumActiveExecutions() const { return ActiveExecutions.Num(); }

private:
    enum class EEventKind : uint8
    {
        Begin,
        End,
        Target,
        Candidates,
        Built,
    };
    struct FPendingEvent
    {
        EEventKind Kind = EEventKind::Begin;
        FRZ_WorldDebugSpawnerExecution Execution;
        int32 BiomeIndex = 0;
        int32 Value = 0;
        FSoftObjectPath Metadata;
    };

    // Any thread: handled at once on the game thread (after what is waiting), else queued for it.
    void Receive(FPendingEvent&& Event);
    void Dispatch(const FPendingEvent& Event);
    void UnbindComponent(UPCGComponent& Component);

    TMap<TWeakObjectPtr<UPCGComponent>, TMap<TWeakObjectPtr<UPCGNode>, FRZ_WorldDebugPlacementReport>> Reports;
    TSet<const FPCGContext*> ActiveExecutions;

    std::atomic<bool> bObserving{false};
    mutable std::mutex PendingMutex;
    TArray<FPendingEvent> PendingEvents;
};
