/*
 * Keeps a per-level record of whether a streamed level's restore is still outstanding, so that
 * callers can wait for it. RegisterPendingLevel enters a level in LevelRestoreStates as Pending,
 * MarkLevelRestored settles it once and broadcasts, and OnLevelRemoved drops it. IsReady answers
 * from the same map, but is asked by loaded ULevel rather than by streaming object.
 */
#include "RZ_RestoreBarrierSubsystem.h"

#include "Engine/Level.h"
#include "Engine/LevelStreaming.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_LevelRestoreState)
    .Value("Pending", ERZ_LevelRestoreState::Pending)
    .Value("Restored", ERZ_LevelRestoreState::Restored)
    .Value("Failed", ERZ_LevelRestoreState::Failed);

IMPLEMENT_CLASS(URZ_RestoreBarrierSubsystem)
    .Function("IsReady", &ThisClass::IsReady, FUNC_BlueprintCallable | FUNC_BlueprintPure, {{TEXT("Level")}});

void URZ_RestoreBarrierSubsystem::RegisterPendingLevel(ULevelStreaming* StreamingLevel)
{
    if (!IsValid(StreamingLevel) || StreamingLevel->GetWorld() != GetWorld())
    {
        return;
    }
    // Dead weak keys are gathered first and removed afterwards, because a TMap must not lose
    // entries while a range-for walks it.
    TArray<TWeakObjectPtr<ULevelStreaming>> Gone;
    for (const auto& Pair : LevelRestoreStates)
    {
        if (!Pair.Key.IsValid())
        {
            Gone.Add(Pair.Key);
        }
    }
    for (const TWeakObjectPtr<ULevelStreaming>& Key : Gone)
    {
        LevelRestoreStates.Remove(Key);
    }
    // Add replaces an existing value, so registering a level again puts a Restored or Failed entry
    // back to Pending.
    LevelRestoreStates.Add(TWeakObjectPtr<ULevelStreaming>(StreamingLevel), ERZ_LevelRestoreState::Pending);
}

void URZ_RestoreBarrierSubsystem::MarkLevelRestored(ULevelStreaming* StreamingLevel, bool bSuccess)
{
    if (!IsValid(StreamingLevel))
    {
        return;
    }
    ERZ_LevelRestoreState* State = LevelRestoreStates.Find(TWeakObjectPtr<ULevelStreaming>(StreamingLevel));
    // Only a Pending entry can be settled; a repeated call or an unregistered level changes
    // nothing and broadcasts nothing.
    if (!State || *State != ERZ_LevelRestoreState::Pending)
    {
        return;
    }
    *State = bSuccess ? ERZ_LevelRestoreState::Restored : ERZ_LevelRestoreState::Failed;
    // Sent for failure as well as success, and after the state is written, so a listener that
    // calls IsReady sees the new result.
    OnLevelRestored.Broadcast(StreamingLevel->GetLoadedLevel());
}

void URZ_RestoreBarrierSubsystem::OnLevelRemoved(ULevelStreaming* StreamingLevel)
{
    if (StreamingLevel)
    {
        LevelRestoreStates.Remove(TWeakObjectPtr<ULevelStreaming>(StreamingLevel));
    }
}

bool URZ_RestoreBarrierSubsystem::IsReady(ULevel* Level) const
{
    if (!IsValid(Level) || Level->GetWorld() != GetWorld())
    {
        return false;
    }
    for (const auto& Pair : LevelRestoreStates)
    {
        const ULevelStreaming* Streaming = Pair.Key.Get();
        if (IsValid(Streaming) && Streaming->GetLoadedLevel() == Level)
        {
            // Failed counts as not ready, just like Pending.
            return Pair.Value == ERZ_LevelRestoreState::Restored;
        }
    }
    // A level with no entry has no restore to wait for, so it is ready.
    return true;
}

TOptional<ERZ_LevelRestoreState> URZ_RestoreBarrierSubsystem::GetRestoreState(const ULevelStreaming* StreamingLevel) const
{
    const ERZ_LevelRestoreState* State = LevelRestoreStates.Find(TWeakObjectPtr<ULevelStreaming>(const_cast<ULevelStreaming*>(StreamingLevel)));
    return State ? TOptional<ERZ_LevelRestoreState>(*State) : TOptional<ERZ_LevelRestoreState>();
}
