#pragma once

// The observation services: while a debugger keeps the world observed they bind to the debug
// events of the locations, population and spatial-streaming systems (which announce them only while
// somebody listens), record the latest evidence per object of their own world and hand it to the
// providers at the next capture. When nobody has observed the world for a while they unbind and
// forget everything.

#include "Capture/RZ_WorldDebugServices.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "CoreMinimal.h"
#include "Math/Box2D.h"
#include "Math/IntPoint.h"
#include "RZ_SpatialStreamingSourceComponent.h"
#include "RZ_SpatialStreamingTypes.h"
#include "UObject/WeakObjectPtr.h"

#include <optional>

class APawn;
class AActor;
class URZ_LocationPrimaryDataAsset;
class URZ_LocationsPlacer;
class URZ_ManagedLocationComponent;
class URZ_ProximitySpawnManager;
class URZ_SpatialLoadingSubsystem;
class URZ_SpatialStreamingSourceComponent;
class URZ_StreamingData;
class UPCGManagedResource;
struct FRZ_ActorRecord;
struct FRZ_ActorRecordHandle;
struct FRZ_BiomeCandidateEntry;
enum class ERZ_LocationPlacementResult : uint8;

// One placement entry (location type) of a placement pass.
struct FRZ_WorldDebugPlacementResult
{
    FString Key;
    FString Label;
    int32 Target = 0;
    int32 Placed = 0;
    bool bEligible = false;
    bool bForced = false;
    bool bHasRejectionCounts = false;
    int32 Candidates = 0;
    int32 MaskLow = 0;
    int32 MissingMasks = 0;
    int32 Attempts = 0;
    int32 Center = 0;
    int32 Slope = 0;
    int32 MinZ = 0;
    int32 Similar = 0;
    int32 Overlap = 0;
};

// The placement report of one managed location resource.
struct FRZ_WorldDebugPlacementReport
{
    bool bObserved = false;
    // Every placement entry of the pass is eligible.
    bool bAllEligible = false;
    bool bForced = false;
    TArray<FRZ_WorldDebugPlacementResult> Results;
    struct FTally
    {
        int32 MaskLow = 0;
        int32 MaskMissing = 0;
    };
    // Rejections per candidate source (a biome) not yet handed to a gathering.
    TMap<FName, FTally> Tallies;
};

class URZ_WorldDebugLocationObservation : public URZ_WorldDebugObserver
{
    DECLARE_CLASS(URZ_WorldDebugLocationObservation, URZ_WorldDebugObserver)

public:
    URZ_WorldDebugLocationObservation() = default;
    void StartObserving() override;
    void StopObserving() override;

    const FRZ_WorldDebugPlacementReport* FindReport(const UPCGManagedResource* Resource) const;
    int32 NumReports() const { return Reports.Num(); }

    // The handlers of the placer's events.
    void OnManagedComponentCreated(URZ_ManagedLocationComponent* Resource, const URZ_LocationsPlacer* Placer);
    void OnManagedComponentReleased(URZ_ManagedLocationComponent* Resource);
    void OnPlacementEntry(URZ_ManagedLocationComponent* Resource, const URZ_LocationPrimaryDataAsset* Type);
    void OnCandidateRejected(URZ_ManagedLocationComponent* Resource, FName Source, bool bMissing, int32 Count);
    void OnCandidatesGathered(URZ_ManagedLocationComponent* Resource, const URZ_LocationPrimaryDataAsset* Type,
                              const TArray<const FRZ_BiomeCandidateEntry*>& Gathered);
    void OnPlacementResult(URZ_ManagedLocationComponent* Resource, const URZ_LocationPrimaryDataAsset* Type, ERZ_LocationPlacementResult Result);
    void OnPlacementDone(URZ_ManagedLocationComponent* Resource, const URZ_LocationPrimaryDataAsset* Type, int32 Placed);

private:
    FRZ_WorldDebugPlacementReport* FindMutableReport(const UPCGManagedResource* Resource);
    bool IsInOwnWorld(const UPCGManagedResource* Resource) const;
    TMap<TWeakObjectPtr<const UPCGManagedResource>, FRZ_WorldDebugPlacementReport> Reports;
    TArray<FDelegateHandle> Bindings;
};

// The placement report of a managed resource: its component's world's location observation's; null
// at any missing step.
const FRZ_WorldDebugPlacementReport* GetLocationPlacementReport(const UPCGManagedResource* Resource);

struct FRZ_WorldDebugPopulationSourceSample
{
    TWeakObjectPtr<const APawn> Pawn;
    FString PawnPath;
    FVector Position = FVector::ZeroVector;
    FVector CullMin = FVector::ZeroVector;
    FVector CullMax = FVector::ZeroVector;
    bool bHasCull = false;
    double SpawnDistance = 0.0;
    bool bHasPlacement = false;
    bool bCellBudgetResolved = false;
    int32 CandidatesReturned = 0;
    int32 AlreadyActiveOrPending = 0;
    int32 RecyclingCandidates = 0;
    int32 OutsideSpawnDistance = 0;
    int32 RequestsIssued = 0;
    TArray<FString> RequestedRecords;
};

struct FRZ_WorldDebugPopulationCellSample
{
    FIntPoint Coordinates = FIntPoint(0, 0);
    FBox2D Bounds;
    bool bValid = false;
    FString Resolution;
    int32 AwaitingTransformRequests = 0;
};

struct FRZ_WorldDebugPopulationSample
{
    static constexpr int32 MaxCells = 4096;
    static constexpr int32 MaxRequestedRecords = 128;

    double SampledAt = 0.0;
    bool bSampled = false;
    FString PopulationType;
    TArray<FRZ_WorldDebugPopulationSourceSample> Sources;
    TArray<FRZ_WorldDebugPopulationCellSample> Cells;
    int32 OmittedCells = 0;
};

class URZ_WorldDebugPopulationObservation : public URZ_WorldDebugObserver
{
    DECLARE_CLASS(URZ_WorldDebugPopulationObservation, URZ_WorldDebugObserver)

public:
    URZ_WorldDebugPopulationObservation() = default;
    void StartObserving() override;
    void StopObserving() override;

    // The manager's published sample; asking keeps the manager sampled for 6 s.
    const FRZ_WorldDebugPopulationSample& GetSample(const URZ_ProximitySpawnManager* Manager);
    int32 NumManagers() const { return Managers.Num(); }

    void OnSampleProximity(URZ_ProximitySpawnManager* Manager, const TArray<FVector>& Positions, const TArray<const APawn*>& Pawns);
    void OnPopulateCells(URZ_ProximitySpawnManager* Manager, FIntPoint Cell);
    void OnSpawnCandidate(URZ_ProximitySpawnManager* Manager, int32 SourceIndex, const FVector& Location);
    void OnRecordSpawnRequested(URZ_ProximitySpawnManager* Manager, int32 SourceIndex, FRZ_ActorRecordHandle Record);
    void OnRecordOutOfRange(URZ_ProximitySpawnManager* Manager, int32 SourceIndex);
    void OnRecordAlreadyInResolvedCell(URZ_ProximitySpawnManager* Manager, int32 SourceIndex, const FRZ_ActorRecord& Record);
    void OnBudgetResolutionState(URZ_ProximitySpawnManager* Manager);

private:
    struct FManagerSamples
    {
        double Expiry = 0.0;
        FRZ_WorldDebugPopulationSample Published;
        // The last one is the pass in progress.
        TArray<FRZ_WorldDebugPopulationSample> Pending;
    };
    FRZ_WorldDebugPopulationSample* PassInProgress(const URZ_ProximitySpawnManager* Manager);
    FRZ_WorldDebugPopulationSourceSample* SourceOf(const URZ_ProximitySpawnManager* Manager, int32 SourceIndex);
    bool IsInOwnWorld(const UObject* Object) const;
    TMap<TWeakObjectPtr<const URZ_ProximitySpawnManager>, FManagerSamples> Managers;
    TArray<FDelegateHandle> Bindings;
};

// The manager's published population sample; one shared empty sample when its world has no observation.
const FRZ_WorldDebugPopulationSample& GetPopulationSample(const URZ_ProximitySpawnManager* Manager);

struct FRZ_WorldDebugSpatialSourceSample
{
    FVector Position = FVector::ZeroVector;
    bool bValid = false;
    double SampledAt = 0.0;
};

struct FRZ_WorldDebugSpatialDemand
{
    std::optional<double> DemandTime;
    TArray<TWeakObjectPtr<URZ_SpatialStreamingSourceComponent>> Sources;
    TArray<FRZ_WorldDebugSpatialSourceSample> Samples;
    // Per grid name, per source index: the cells the source demanded.
    TMap<FName, TArray<TSet<FRZ_CellKey>>> SourceCells;
};

class URZ_WorldDebugSpatialObservation : public URZ_WorldDebugObserver
{
    DECLARE_CLASS(URZ_WorldDebugSpatialObservation, URZ_WorldDebugObserver)

public:
    URZ_WorldDebugSpatialObservation() = default;
    void StartObserving() override;
    void StopObserving() override;

    const FRZ_WorldDebugSpatialDemand& GetDemand() const { return Published; }

    void OnUpdateElements(URZ_SpatialLoadingSubsystem* Streaming);
    void OnGridUpdate(const FRZ_StreamingGrid& Grid, int32 SourceCount);
    void OnGridCellUpdate(const FRZ_StreamingGrid& Grid, int32 SourceIndex, const FRZ_CellKey& Cell);
    void OnElementsUpdated(URZ_SpatialLoadingSubsystem* Streaming);

private:
    FRZ_WorldDebugSpatialDemand Published;
    TArray<FRZ_WorldDebugSpatialDemand> Records;
    TArray<bool> OwnUpdates;
    TArray<FDelegateHandle> Bindings;
};

class URZ_WorldDebugStreamingActorObservation : public URZ_WorldDebugObserver
{
    DECLARE_CLASS(URZ_WorldDebugStreamingActorObservation, URZ_WorldDebugObserver)

public:
    URZ_WorldDebugStreamingActorObservation() = default;
    void StartObserving() override;
    void StopObserving() override;

    // The name of the object a streaming data object was registered for; empty when unknown.
    FString GetLabel(const URZ_StreamingData* Data) const;

    void OnComponentElement(URZ_StreamingData* Data, AActor* Owner);
    void OnGarbageCollected();

private:
    TMap<TWeakObjectPtr<const URZ_StreamingData>, FString> Labels;
    FDelegateHandle ElementBinding;
    int32 GarbageBinding = 0;
};
