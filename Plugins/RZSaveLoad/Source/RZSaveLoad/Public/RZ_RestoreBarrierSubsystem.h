#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ULevel;
class ULevelStreaming;

enum class ERZ_LevelRestoreState : uint8
{
    Pending = 0,
    Restored = 1,
    Failed = 2,
};
DECLARE_ENUM(ERZ_LevelRestoreState)

DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnLevelRestored, ULevel* /*Level*/);

// Tells other systems whether the saved state of a streamed level has been restored yet. The system
// that streams a level in and loads its save registers the level's streaming object as pending and
// marks it once that load ended; spawn points and the like ask IsReady before they rely on what the
// level holds. Levels never registered are ready.
class URZ_RestoreBarrierSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_RestoreBarrierSubsystem, UWorldSubsystem)

public:
    URZ_RestoreBarrierSubsystem() = default;

    // A level whose saved state is about to be restored: its entry becomes (or goes back to) Pending.
    // Streaming objects of other worlds are ignored.
    void RegisterPendingLevel(ULevelStreaming* StreamingLevel);
    // The restore of a pending level ended: Restored on success, else Failed; raises OnLevelRestored
    // with the streaming object's loaded level. Entries that are not pending do not change.
    void MarkLevelRestored(ULevelStreaming* StreamingLevel, bool bSuccess);
    // The level is going away: its entry is forgotten, so that it is ready again until it is next
    // registered pending.
    void OnLevelRemoved(ULevelStreaming* StreamingLevel);
    // Whether other systems may rely on the level's saved state.
    bool IsReady(ULevel* Level) const;
    // The state of a tracked streaming level, unset when it is not tracked.
    TOptional<ERZ_LevelRestoreState> GetRestoreState(const ULevelStreaming* StreamingLevel) const;

    FRZ_OnLevelRestored OnLevelRestored;
    TMap<TWeakObjectPtr<ULevelStreaming>, ERZ_LevelRestoreState> LevelRestoreStates;
};
