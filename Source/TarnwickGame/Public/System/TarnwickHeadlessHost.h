#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "World/RZ_WorldLifecycleTypes.h"

#include <atomic>

class FEngineLoop;
class INetTransport;

// What a headless host does: a new world (named, with a seed or a drawn one) or an existing one
// (the named one, or the most recently played), hosted on MapId (the game instance's MainMap when
// invalid).
struct FTarnwickHeadlessHostOptions
{
    // The new world's name; empty: "World_<date>-<time>", with "_2", "_3"... when that is taken.
    // With bContinueMostRecentWorld, the world to continue (empty: the most recent one).
    FString WorldName;
    // 0 draws a seed.
    int32 Seed = 0;
    bool bContinueMostRecentWorld = false;
    FPrimaryAssetId MapId;
    // The transport and port the session listens on (null: UDP).
    INetTransport* Transport = nullptr;
    int32 Port = 7777;
    float DeltaSeconds = 1.0f / 30.0f;
    // Frames world creation may take before the host gives up.
    int32 MaxFrames = 3000;
    // When set (by a signal handler, say) the host stops at the next frame: the creation failed.
    const std::atomic<bool>* StopRequested = nullptr;
};

struct FTarnwickHeadlessHostResult
{
    bool bSuccess = false;
    // Why the world was not created; empty on success.
    FString Error;
    FRZ_WorldInfo WorldInfo;
    // An existing world was continued rather than a new one created.
    bool bContinued = false;
    int32 Seed = -1;
    int32 Frames = 0;
    // Continuing the most recent world: metadata files written after the continued world's that
    // could not be read (a newer world passed over).
    TArray<FString> NewerUnreadableMetadata;
    // A continued world: the slot it was continued from, and the newer saves passed over because
    // they could not be read, each told as TarnwickChooseSaveToContinue tells it.
    FString ContinuedSlot;
    TArray<FString> SkippedDamagedSaves;
    // The continued slot's own file was damaged: its backup was loaded.
    bool bContinuedFromBackup = false;
};

// The save slot of a world folder a continued world loads: of every slot's own file, or its
// backup when that file is damaged, the one saved last (by its save time, not the slot's order)
// that can be read. Slots passed over because their newest file could not be read land in OutSkipped
// (newest first) as "the damaged save <slot>" or "the save <slot> of a newer game". False when no
// slot has a file that can be read.
// bOutFromBackup tells that the chosen slot's own file is damaged and its backup is what loads.
// OutDamagedFiles, when given, gets the own files of the damaged saves passed over (not those of a
// newer game), which a continue keeps aside.
bool TarnwickChooseSaveToContinue(const FString& WorldFolder, FRZ_SaveFileInfo& OutSlot, TArray<FString>& OutSkipped, bool& bOutFromBackup,
                                  TArray<FString>* OutDamagedFiles = nullptr);

// Hosts a world on the running engine loop (whose game instance must be a UTarnwickGameInstance)
// and ticks it until world creation has finished. Fails with a clear error when the task
// collection setting, the collection itself, the map or a world to continue is missing, when the
// session cannot be created, or when world creation does not finish in time or is stopped. A new world whose
// creation failed is discarded (its metadata removed), so its name can be used again.
FTarnwickHeadlessHostResult TarnwickHostWorldHeadless(FEngineLoop& Loop, const FTarnwickHeadlessHostOptions& Options);
