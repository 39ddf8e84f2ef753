#pragma once

// The construction view: one observation per placed structure piece (every record of every
// structure grid actor) inside the map area, telling whether the piece has a rendered instance; in
// the statistics capture, one row of the construction table per structure asset instead.
//
// The grids' records are the authored truth; which pieces are rendered only the grid's instance
// renderer knows, and it lives in game script. The view asks a script reader class for the
// structure ids that have an instance and compares the two by id. Without the reader, or outside a
// game world, the renderer state is reported as unknown rather than guessed.
//
// The world is read once per capture into a snapshot kept in the capture context under
// "game.Construction"; the observation pass and the statistics pass of one capture share it.

#include "CoreMinimal.h"
#include "Math/Box2D.h"
#include "UObject/Object.h"

#include <memory>

class ARZ_StructureGridActor;
class UWorld;
struct FRZ_WorldDebugCaptureContext;
struct FRZ_WorldDebugFrame;
struct FRZ_WorldDebugStatGroup;

// The script reader of a grid's rendered instances. Game script implements Collect in the class
// "/Script/Angelscript.WorldDebugConstructionReader" (here: the script class WorldDebugConstructionReader,
// in whichever script file declares it); the view calls it on that class's default object.
class URZ_WorldDebugConstructionReader : public UObject
{
    DECLARE_CLASS(URZ_WorldDebugConstructionReader, UObject)

public:
    URZ_WorldDebugConstructionReader() = default;

    // Script event "Collect": the structure ids of Grid that have a rendered instance in OutIds;
    // true when the renderer state of the grid is known. This default knows nothing.
    bool Collect_Implementation(ARZ_StructureGridActor* Grid, TArray<int32>& OutIds) const;
};

struct FRZ_WorldDebugConstructionRecord
{
    // The world position of the piece: the translation of the record's authored world transform.
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    int32 StructureId = INDEX_NONE;
    // Into the snapshot's Labels.
    int32 LabelIndex = 0;
    // The reader reported the id for this grid.
    bool bInstancePresent = false;
};

struct FRZ_WorldDebugConstructionGrid
{
    // Valid for the capture.
    ARZ_StructureGridActor* Grid = nullptr;
    // The grid's observation key (its object path).
    FString Name;
    // The reader answered for this grid.
    bool bRendererKnown = false;
    TArray<FRZ_WorldDebugConstructionRecord> Records;
};

struct FRZ_WorldDebugConstructionSnapshot
{
    // Grids with records, in the capture context's actor order.
    TArray<FRZ_WorldDebugConstructionGrid> Grids;
    // One per distinct structure asset id ("Type:Name"; empty for an unset id).
    TArray<FString> Labels;
};

// "Structure records counted; renderer state is unavailable or not initialized."
extern const FString ConstructionRendererUnavailableText;

// The hook's view: observations of layer 3 inside Bounds, or, in the statistics capture, the
// frame's first table of layer 3 filled.
void CaptureConstructionView(UWorld* World, FRZ_WorldDebugFrame& Frame, const FBox2D& Bounds);
std::shared_ptr<FRZ_WorldDebugConstructionSnapshot> ReadConstructionSnapshot(FRZ_WorldDebugCaptureContext& Context);
// One row per label; a piece counts once per grid; rows of grids whose renderer is unknown show only
// their piece count, with a note and capture issues naming the first eight such pieces.
void FillConstructionStats(const FRZ_WorldDebugConstructionSnapshot& Snapshot, FRZ_WorldDebugStatGroup& Table);
// Asks the script reader for one grid; false when no reader class is loaded or the reader does not
// know the grid's renderer state.
bool CollectRenderedStructureIds(ARZ_StructureGridActor* Grid, TArray<int32>& OutIds);
// The loaded script reader class, or null: the class of the reader's path, else a script class of
// the reader's name; either must derive from URZ_WorldDebugConstructionReader. Nothing is loaded.
UClass* FindWorldDebugConstructionReaderClass();

// "%s:structure:%d" with the grid's name and the id.
FString MakeConstructionObservationKey(const FString& GridName, int32 StructureId);

// The "game.Construction" capture hook (order 20, also in the statistics capture): the view when the
// query asks for the Construction layer.
void GameConstructionHook(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame);
