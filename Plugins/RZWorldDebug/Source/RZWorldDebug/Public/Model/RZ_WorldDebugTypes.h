#pragma once

// The observation model of the world debugger: a capture frame holds observations (one per observed
// object, cell, source or relation), availability notes, the coverage asked for, what the budget
// omitted, the query and the statistics tables. Providers write it, the capture fills and trims it,
// the map, the window and the remote report read it.
//
// Layout: a frame owns its observations in one plain array (Entries) in admission order, plus the
// per-layer admitted counts and omissions as fixed arrays of 19 slots (one per layer), so admission
// and the budget never touch a map. Observations are large; the capture moves them, never copies.

#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Containers/UnrealString.h"
#include "CoreMinimal.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Model/RZ_WorldDebugEnums.h"
#include "Model/RZ_WorldDebugStats.h"
#include "Templates/Function.h"
#include "UObject/NameTypes.h"
#include "UObject/WeakObjectPtr.h"

#include <array>
#include <memory>
#include <optional>

class UObject;
class UWorld;
struct FRZ_WorldDebugCaptureContext;

// What a capture is asked to produce.
struct FRZ_WorldDebugQuery
{
    bool bStats = false;
    int32 ObservationLimit = RZWorldDebug::DefaultObservationLimit;
    uint32 LayerMask = RZWorldDebug::AllLayersMask;
    FString SelectedKey;
    TArray<FString> SelectedKeys;
    FString SelectedLocation;
    bool bHasClient = false;
    int32 ClientId = 0;
    FString Grid;

    // False for an empty key; true when it equals SelectedKey or one of SelectedKeys (case ignored).
    bool IsSelected(const FString& Key) const;
    bool WantsLayer(ERZ_WorldDebugLayer Layer) const { return (LayerMask & RZWorldDebug::LayerBit(Layer)) != 0; }
    // Within what a peer may ask for: limit 1..65536, client id not negative, only the 19 layer bits, at
    // most 512 selected keys of 1..512 characters, key and location at most 512, grid at most 128.
    bool IsValid() const;
    // Sets the mask bit of every layer in the set; clears none.
    FRZ_WorldDebugQuery& AddLayers(const TSet<ERZ_WorldDebugLayer>& Layers)
    {
        for (const ERZ_WorldDebugLayer Layer : Layers) LayerMask |= RZWorldDebug::LayerBit(Layer);
        return *this;
    }
};

// One labelled value of an observation or a frame.
struct FRZ_WorldDebugFact
{
    FName Id;
    FString Label;
    FString Value;
    ERZ_WorldDebugSeverity Severity = ERZ_WorldDebugSeverity::Normal;
    bool bShowInInspector = true;
    bool bRetainInSummary = false;

    FRZ_WorldDebugFact() = default;
    FRZ_WorldDebugFact(FString InLabel, FString InValue) : Label(MoveTemp(InLabel)), Value(MoveTemp(InValue)) {}
    // Split at the first ": " into label and value; without it, an empty label and the whole text.
    explicit FRZ_WorldDebugFact(const FString& Text);
};

struct FRZ_WorldDebugPCGGridPreview
{
    uint32 GridSize = 0;
    FVector2D Min = FVector2D(0.0, 0.0);
    FVector2D Max = FVector2D(0.0, 0.0);
    FString Original;
    FString Profile;
    FString DomainProfile;
};

struct FRZ_WorldDebugPCGOutput
{
    FString Key;
    FString Label;
    FString Kind;
    FString Resource;
    FVector Position = FVector::ZeroVector;
};

struct FRZ_WorldDebugLocationRule
{
    uint8 Kind = 0;
    FVector Position = FVector::ZeroVector;
    FVector2D Extent = FVector2D(0.0, 0.0);
    double Radius = 0.0;
    FString Label;
};

struct FRZ_WorldDebugPCGData
{
    ERZ_WorldDebugPCGScope PCGScope = ERZ_WorldDebugPCGScope::Unknown;
    ERZ_WorldDebugPCGTrigger PCGTrigger = ERZ_WorldDebugPCGTrigger::Unknown;
    FString PCGProfile;
    FString PCGIdentity;
    FString PCGOriginal;
    FString PCGOriginalLabel;
    uint32 PCGGridSize = 0;
    TArray<FRZ_WorldDebugPCGGridPreview> PCGPreviewGrids;
    int32 PCGPreviewOmitted = 0;
    FString PCGCellCoordinates;
    bool bPCGDomain = false;
    bool bPCGCell = false;
    bool bPCGPartitionBoundsOnly = false;
    FString PCGPlacementIssue;
    bool bPCGBrushBounds = false;
    FVector PCGBrushCenter = FVector::ZeroVector;
    FVector PCGBrushExtent = FVector::ZeroVector;
    bool bPCGGenerated = false;
    int32 PCGOutputs = 0;
    bool bResourcesAvailable = false;
    int32 PCGResources = 0;
    TArray<FRZ_WorldDebugPCGOutput> PCGContent;
    int32 PCGContentOmitted = 0;
    int32 PCGContentUnresolved = 0;
    bool bPCGContentSampled = false;
    FString PCGLastEvent;
    bool bHasEventAge = false;
    double PCGEventAge = 0.0;
    int32 PCGCompletions = 0;
};

struct FRZ_WorldDebugReplicationData
{
    bool bNetActor = false;
    ERZ_WorldDebugNetKind NetKind = ERZ_WorldDebugNetKind::Other;
    FString NetActorClass;
    FString NetRelevancyPolicy;
    double NetCullDistance = 0.0;
    bool bNetDistanceRelevancy = false;
    bool bNetClientObserved = false;
    FString NetConnectionState;
    FString NetClient;
};

struct FRZ_WorldDebugLocationData
{
    FString LocationContext;
    FString LocationType;
    bool bLocationOwned = false;
    bool bLocationAlwaysLoaded = false;
    TArray<FRZ_WorldDebugLocationRule> LocationRules;
    TArray<FRZ_WorldDebugFact> LocationRuleSummary;
    int32 LocationRulesOmitted = 0;
    bool bHasDistance = false;
    int32 LocationDistance = 0;
    bool bSourcesObserved = false;
    int32 LocationSourcesInRange = 0;
    bool bHasNearestSource = false;
    double LocationNearestSource = 0.0;
};

struct FRZ_WorldDebugPopulationData
{
    FString PopulationType;
    bool bPopulationSource = false;
    bool bPopulationCell = false;
    int32 PopulationRequests = 0;
    bool bHasSampleAge = false;
    double PopulationSampleAge = 0.0;
};

struct FRZ_WorldDebugSpatialData
{
    bool bNativeSource = false;
    bool bNativeTarget = false;
    bool bTargetsObserved = false;
    int32 NativeTargets = 0;
    int32 NativeLoaded = 0;
    bool bDemandObserved = false;
    double NativeDemandAge = 0.0;
    TArray<FString> NativeSources;
};

// One observation. The report carries the fields down to Arguments; the members after them stay in
// this process.
struct FRZ_WorldDebugEntry
{
    FRZ_WorldDebugPCGData PCG;
    FRZ_WorldDebugReplicationData Replication;
    FRZ_WorldDebugLocationData Location;
    FRZ_WorldDebugPopulationData Population;
    FRZ_WorldDebugSpatialData Spatial;
    // Stable identity within a frame; compared without regard to letter case.
    FString Key;
    FString ReceiptKey;
    FString Label;
    FString ContextName;
    FString ContentSummary;
    // Read by the statistics capture: the row the observation counts on, the active value that decides
    // the active count instead of State Present, an unavailability reason and findings to raise.
    FString StatsRowKey;
    std::optional<bool> StatsActive;
    FString UnavailableNote;
    TArray<FName> RuleIds;
    bool bStatsSummary = false;
    TArray<FVector> FeaturePath;
    bool bTerrainSpline = false;
    ERZ_WorldDebugLayer Layer = ERZ_WorldDebugLayer::Streaming;
    ERZ_WorldDebugState State = ERZ_WorldDebugState::Unknown;
    bool bCampDetail = false;
    FVector Position = FVector::ZeroVector;
    // Half sizes in X and Y.
    FVector2D Extent = FVector2D(0.0, 0.0);
    double Yaw = 0.0;
    double Radius = 0.0;
    double OuterRadius = 0.0;
    bool bHasPosition = true;
    bool bCell = false;
    bool bActive = false;
    bool bDemanded = false;
    FString Grid;
    FString Parent;
    TArray<FString> Requesters;
    TArray<FRZ_WorldDebugFact> Facts;
    // One slot per cell-indicator layer, in the order of GetWorldDebugIndicatorLayers.
    TArray<ERZ_WorldDebugState> Indicators;
    bool bDetailsAvailable = true;
    FString Command;
    TArray<FString> Arguments;
    // The observed object; null for observations that stand for no object.
    TWeakObjectPtr<UObject> Object;

    FRZ_WorldDebugEntry() = default;
    FRZ_WorldDebugEntry(const FRZ_WorldDebugEntry&) = default;
    FRZ_WorldDebugEntry& operator=(const FRZ_WorldDebugEntry&) = default;
    // Every part, text, list and the object reference move; the source is left as a new observation.
    FRZ_WorldDebugEntry(FRZ_WorldDebugEntry&& Other) noexcept;
    FRZ_WorldDebugEntry& operator=(FRZ_WorldDebugEntry&& Other) noexcept;
    ~FRZ_WorldDebugEntry() = default;

    void AddFact(const FString& Text) { Facts.Emplace(Text); }
    void AddFact(FString InLabel, FString InValue) { Facts.Emplace(MoveTemp(InLabel), MoveTemp(InValue)); }
};

// The result of one capture.
struct FRZ_WorldDebugFrame
{
    // Shared with copies made during the capture; released when the capture ends.
    std::shared_ptr<FRZ_WorldDebugCaptureContext> CaptureContext;
    TArray<FRZ_WorldDebugStatGroup> Stats;
    double StatsCapturedAt = 0.0;
    // Set by the statistics capture: every observation goes there instead of into Entries.
    TFunction<void(FRZ_WorldDebugEntry&&)> EntrySink;
    TArray<FRZ_WorldDebugEntry> Entries;
    TArray<FRZ_WorldDebugFact> Availability;
    FString Observer;
    double CapturedAt = 0.0;
    FVector2D CoverageCenter = FVector2D(0.0, 0.0);
    FVector2D CoverageExtent = FVector2D(0.0, 0.0);
    double WorldSize = 0.0;
    int32 Omitted = 0;
    TMap<ERZ_WorldDebugLayer, int32> LayerOmissions;
    FRZ_WorldDebugQuery Query;
    // Set by a capture of this process's own world; a frame that came from a peer leaves it false, so
    // its observations' console commands are outside input.
    bool bLocalCapture = false;
    // Observations admitted per layer.
    std::array<int32, RZWorldDebug::LayerCount> LayerCounts{};

    FRZ_WorldDebugFrame() = default;
    FRZ_WorldDebugFrame(const FRZ_WorldDebugFrame&) = default;
    FRZ_WorldDebugFrame(FRZ_WorldDebugFrame&&) = default;
    ~FRZ_WorldDebugFrame() = default;
    // Shares the capture context, copies the entry sink and deep-copies everything else.
    FRZ_WorldDebugFrame& operator=(const FRZ_WorldDebugFrame& Other) = default;
    // Takes everything over, swaps the entry sinks and leaves the source an empty frame.
    FRZ_WorldDebugFrame& operator=(FRZ_WorldDebugFrame&& Other) noexcept;

    // Admits or drops one observation (selection, layer mask, grid, per-layer limit); true when kept.
    bool AddEntry(FRZ_WorldDebugEntry&& Entry);
    // Whether an observation of this layer and key would be kept; counts an omission when not (but not
    // for a layer the query does not want). Providers ask before they build an observation.
    bool AdmitObservation(ERZ_WorldDebugLayer Layer, const FString& Key);
    // The frame's capture context, made for the world on first use.
    FRZ_WorldDebugCaptureContext& GetCaptureContext(UWorld* World);
    // Keeps at most Budget observations: selected ones first, then every layer's best in turn.
    void ApplyBudget(int32 Budget);

    // The order of the selected observations: true when entry A is the query's primary selection
    // (its key equals SelectedKey, case ignored; two empty texts are equal) and entry B is not. An
    // index outside Entries is never the primary selection.
    bool IsSelectedEntry(int32 A, int32 B) const;

    // The observation with that key (case ignored), or null.
    const FRZ_WorldDebugEntry* FindEntry(const FString& Key) const;
    int32 GetLayerOmissions(ERZ_WorldDebugLayer Layer) const;
    void AddOmission(ERZ_WorldDebugLayer Layer);
};

// ---- Value operations of the queries the transport compares.

// Equal flags, limit, client and mask; key, location and grid equal ignoring case; the same selected
// keys in the same order, ignoring case.
bool operator==(const FRZ_WorldDebugQuery& A, const FRZ_WorldDebugQuery& B);
