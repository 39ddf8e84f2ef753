#pragma once

// The Persistence layer: one observation per save-load object of the world, and the check whether
// the JSON file of a save-load object on disk still matches the snapshot the game last serialized
// for it. The check never serializes anything itself (running the save hooks could change gameplay
// state): the game thread writes the held snapshot as text and hands a plain request to a worker of
// the thread pool, which reads the file (bounded, through the save system's reader) and compares the
// two documents top-level key by top-level key; the result comes back to the game thread.

#include "CoreMinimal.h"
#include "Math/Box2D.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "UObject/WeakObjectPtr.h"

#include <optional>

class URZ_WorldDebugSession;
class UWorld;

namespace RZWorldDebug
{
// The most a save file may have to be read by the comparison (32 MiB); a file of exactly this size is read.
inline constexpr int64 MaxComparedSaveFileBytes = 33554432;
}

struct FRZ_WorldDebugPersistenceProvider
{
    // The "native.Persistence" hook (phase 1, not part of the statistics): runs only for a game world
    // and a query that wants the Persistence layer.
    static void Capture(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame);
};

// Handed to the worker: copies only.
struct FRZ_WorldDebugPersistenceRequest
{
    TWeakObjectPtr<URZ_WorldDebugSession> Session;
    FString Path;
    FString Key;
    FString Snapshot;
    double CapturedAt = 0.0;
};

// Handed back to the game thread.
struct FRZ_WorldDebugPersistenceResult
{
    TWeakObjectPtr<URZ_WorldDebugSession> Session;
    FString Key;
    FString Message;
    double CapturedAt = 0.0;
};

// The inspector section of a Persistence observation: the compare button and the last result.
std::optional<FString> DrawWorldDebugPersistenceInspector(URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry);
// Starts a comparison for the session's selected observation (game thread); false when none started.
bool StartWorldDebugPersistenceComparison(URZ_WorldDebugSession& Session);
// The worker's part: reads bytes and plain records only. Touches no object.
FString CompareWorldDebugPersistenceSnapshot(const FRZ_WorldDebugPersistenceRequest& Request);
// The completion on the game thread.
void FinishWorldDebugPersistenceComparison(const FRZ_WorldDebugPersistenceResult& Result);
