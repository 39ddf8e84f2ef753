#pragma once

// The terrain features of the world debugger: the caves, wildlife paths and streams of the voxel
// terrain, on the map layers Caves (16), Streams (17) and Paths (18).
//
// Actors are classified by the registered terrain features (Caves, Paths, Streams, tried in that
// order): by a tag or class of the actor itself, else by the stamp graph or PCG graph that made it,
// else by the nearest classified attach ancestor. An observation capture draws one observation per
// classified spline or box component inside the map area; the statistics capture fills the three
// terrain tables, one row per classification and actor class, with counts, total length and the
// open spline ends that lie near another spline's ends.
//
// Runs on the game thread, as the capture hook "game.Terrain".

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "CoreMinimal.h"
#include "Math/Box2D.h"
#include "Math/Vector.h"
#include "Model/RZ_WorldDebugEnums.h"
#include "Model/RZ_WorldDebugRegistry.h"
#include "Model/RZ_WorldDebugStats.h"

class AActor;
class UBoxComponent;
class UObject;
class USceneComponent;
class UVoxelSplineComponent;
class UWorld;
struct FRZ_WorldDebugFrame;

// One terrain feature: the layer it classifies into, and how an actor or a producing asset is
// recognised as belonging to it.
struct FRZ_WorldDebugTerrainFeature
{
    ERZ_WorldDebugLayer Layer = ERZ_WorldDebugLayer::Count;
    // True when the actor itself is marked as the feature (a tag or a class).
    bool (*ActorClassifier)(const AActor* Actor) = nullptr;
    // True when the stamp graph or PCG graph produces the feature.
    bool (*ProducerMatcher)(const UObject* Producer) = nullptr;
};

// The process-wide registry of terrain features ("Caves", "Paths", "Streams", all of Order 0).
TRZ_WorldDebugRegistry<FRZ_WorldDebugTerrainFeature>& GetWorldDebugTerrainFeatureRegistry();

// Tagged "WorldDebug.Terrain.Caves", or a cave hall actor of either class.
bool IsCavesActor(const AActor* Actor);
// Tagged "WorldDebug.Terrain.Paths".
bool IsPathsActor(const AActor* Actor);
// Tagged "WorldDebug.Terrain.Streams" or "StepStreams".
bool IsStreamsActor(const AActor* Actor);
// The object's path is one of the feature's producer assets (letter case ignored).
bool IsCavesProducer(const UObject* Producer);
bool IsPathsProducer(const UObject* Producer);
bool IsStreamsProducer(const UObject* Producer);

// Why an actor belongs to a terrain layer; Layer Count means unclassified.
struct FRZ_WorldDebugTerrainClassification
{
    ERZ_WorldDebugLayer Layer = ERZ_WorldDebugLayer::Count;
    // "Explicit producer classification", or the path of the producing stamp graph or PCG graph.
    FString Classification;

    bool IsClassified() const { return Layer != ERZ_WorldDebugLayer::Count; }
};

// An open end of a valid open spline.
struct FRZ_WorldDebugTerrainEndpoint
{
    FVector Position = FVector::ZeroVector;
    // Compared only: the two ends of one spline are never near each other.
    const UVoxelSplineComponent* Component = nullptr;
    // The row of the spline in the table's Rows.
    int32 RowIndex = INDEX_NONE;
};

// One terrain table under construction during the statistics capture.
struct FRZ_WorldDebugTerrainStats
{
    FRZ_WorldDebugStatTable Table;
    // Appended two at a time: the start, then the end of one spline.
    TArray<FRZ_WorldDebugTerrainEndpoint> Endpoints;

    FRZ_WorldDebugTerrainStats() = default;
    explicit FRZ_WorldDebugTerrainStats(const FRZ_WorldDebugStatGroup& Template) : Table(Template) {}
};

// The capture hook's view: observations of the classified terrain components inside Bounds, or,
// during the statistics capture (the frame has an entry sink), the three terrain tables.
void CaptureTerrainView(UWorld* World, FRZ_WorldDebugFrame& Frame, const FBox2D& Bounds);

// The hook "game.Terrain": the view, when any of the Caves, Streams and Paths bits is asked for.
void GameTerrainHook(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame);

// The points an observation draws a spline with: 8 segments per spline segment, 1 to 255 in all,
// evenly spaced along its length (segments + 1 points).
TArray<FVector> SampleTerrainSpline(const UVoxelSplineComponent& Spline);
// The 16 world-space corners that run along all 12 edges of the box.
TArray<FVector> MakeTerrainBoxEdgePath(const UBoxComponent& Box);

// The row of the actor's class under the classification ("<classification>|<class path>").
FRZ_WorldDebugStatRow& FindOrAddTerrainStatRow(FRZ_WorldDebugStatTable& Table, const AActor* Actor,
                                               const FRZ_WorldDebugTerrainClassification& Classification);
// Points a row without a source at the component (its path, observation key and position).
void SetTerrainRowSource(FRZ_WorldDebugStatRow& Row, const USceneComponent* Component);
void AddSplineTerrainStats(FRZ_WorldDebugTerrainStats& Stats, const UVoxelSplineComponent* Spline,
                           const FRZ_WorldDebugTerrainClassification& Classification);
void AddBoxTerrainStats(FRZ_WorldDebugTerrainStats& Stats, const UBoxComponent* Box, const FRZ_WorldDebugTerrainClassification& Classification);
// Counts the near and isolated ends of the table's splines (0.5 m cells, the 27 around each end),
// then moves the table into the frame's Stats in place of one with the same id.
void FinishTerrainStatTable(FRZ_WorldDebugTerrainStats& Stats, FRZ_WorldDebugFrame& Frame);
