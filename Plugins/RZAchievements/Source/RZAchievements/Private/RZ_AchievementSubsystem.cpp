/*
 * Adds achievement progress per user and sends each new value to the online platform. A user's
 * first write creates a record and starts a platform query; writes made meanwhile wait in the
 * record's queue. When the query succeeds, the record gets one entry per achievement definition
 * and the queue is replayed; later writes go straight to the entry. Failed queries are retried by
 * later writes up to a limit. The function library reaches the same path from a player controller.
 */
#include "Achievements/RZ_AchievementSubsystem.h"

#include "Engine/AssetManager.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Logging/StructuredLog.h"
#include "RZAchievementsLog.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/WeakObjectPtr.h"

IMPLEMENT_CLASS(URZ_AchievementDefinition)
    .Property("AchievementTag", &ThisClass::AchievementTag, CPF_Edit)
    .Property("AchievementID", &ThisClass::AchievementID, CPF_Edit);

IMPLEMENT_STRUCT(FRZ_AchievementEntry)
    .Property("Definition", &FRZ_AchievementEntry::Definition)
    .Property("PlatformId", &FRZ_AchievementEntry::PlatformId)
    .Property("Progress", &FRZ_AchievementEntry::Progress);

IMPLEMENT_CLASS(URZ_AchievementSubsystem)
    .Function("AddProgressToAchievement", &ThisClass::AddProgressToAchievement, FUNC_BlueprintCallable, {"PlayerState", "AchievementTag", "AmountToAdd"})
    .Function("UnlockAchievement", &ThisClass::UnlockAchievement, FUNC_BlueprintCallable, {"PlayerState", "AchievementTag"})
    .Function("GetAchievementStat", &ThisClass::GetAchievementStat, FUNC_BlueprintCallable, {"PlayerState", "AchievementTag"});

IMPLEMENT_CLASS(URZ_AchievementBlueprintFunctionLibrary)
    .Function("AddProgressToAchievement", &ThisClass::AddProgressToAchievement, FUNC_BlueprintCallable | FUNC_Static,
              {"PlayerController", "AchievementTag", "AmountToAdd"})
    .Function("UnlockAchievement", &ThisClass::UnlockAchievement, FUNC_BlueprintCallable | FUNC_Static, {"PlayerController", "AchievementTag"});

// The type name must match the one OnQueryComplete lists, or the definition is not found there.
FPrimaryAssetId URZ_AchievementDefinition::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(FPrimaryAssetType(TEXT("Achievement")), GetFName());
}

namespace
{
// Limits the result to 0..100: 10 - 500 gives 0, and 100 + 100 gives 100.
float ClampedProgress(double Progress, float Amount)
{
    return FMath::Clamp(float(Progress + Amount), 0.0f, 100.0f);
}
}

void URZ_AchievementSubsystem::AddProgressToAchievement(APlayerState* PlayerState, FGameplayTag AchievementTag, float AmountToAdd)
{
    WriteProgress(PlayerState, AchievementTag, AmountToAdd);
}

// Unlocking is adding 100, which the clamp turns into exactly 100 from any progress of 0 or more.
// It queues, retries and drops like any other write.
void URZ_AchievementSubsystem::UnlockAchievement(APlayerState* PlayerState, FGameplayTag AchievementTag)
{
    WriteProgress(PlayerState, AchievementTag, 100.0f);
}

// Reads the local record only and starts no query. An invalid player, a user without a record, an
// unfinished query and an unknown tag all give 0.
float URZ_AchievementSubsystem::GetAchievementStat(APlayerState* PlayerState, FGameplayTag AchievementTag) const
{
    if (!IsValid(PlayerState)) return 0.0f;
    const FRZ_PlayerAchievementsRecord* Record = Records.Find(PlayerState->GetUniqueId());
    const FRZ_AchievementEntry* Entry = Record ? Record->Achievements.Find(AchievementTag) : nullptr;
    return Entry ? float(Entry->Progress) : 0.0f;
}

// A write ends in one of three ways: applied at once if the user's entries are loaded, queued
// while a query is outstanding or no platform is set, or dropped with a warning.
void URZ_AchievementSubsystem::WriteProgress(APlayerState* PlayerState, FGameplayTag AchievementTag, float AmountToAdd)
{
    if (!IsValid(PlayerState))
    {
        UE_LOG(LogRZAchievements, Warning, TEXT("Invalid PlayerState provided when trying to write achievement progress"));
        return;
    }
    const FString UserId = PlayerState->GetUniqueId();
    FRZ_PlayerAchievementsRecord* Record = Records.Find(UserId);
    if (!Record)
    {
        Record = &Records.Add(UserId);
        // StartQuery and WriteEntry are given just the record, so it has to carry its own key.
        Record->UserId = UserId;
        StartQuery(*Record);
        Record = Records.Find(UserId); // the query may have completed at once
    }
    if (Record->bQueried)
    {
        FRZ_AchievementEntry* Entry = Record->Achievements.Find(AchievementTag);
        if (!Entry)
        {
            UE_LOGFMT(LogRZAchievements, Warning, "No achievement found for tag {0}", AchievementTag.ToString());
            return;
        }
        WriteEntry(*Record, *Entry, AmountToAdd);
        return;
    }
    // Reached when the last query failed or no platform was set at the time.
    if (!Record->bQueryRunning)
    {
        if (Record->QueryAttempts >= MaxQueryAttempts)
        {
            UE_LOGFMT(LogRZAchievements, Warning, "Achievement progress for user {0} dropped: the platform could not be queried", UserId);
            return;
        }
        StartQuery(*Record);
        Record = Records.Find(UserId);
        // The retry may have answered inside the call. This write was not in the queue it
        // replayed, so it is applied here.
        if (Record->bQueried)
        {
            if (FRZ_AchievementEntry* Entry = Record->Achievements.Find(AchievementTag)) WriteEntry(*Record, *Entry, AmountToAdd);
            return;
        }
    }
    // With 64 writes waiting, the 65th pushes out the first and the queue stays at 64.
    if (Record->PendingWrites.Num() >= MaxPendingWrites) Record->PendingWrites.RemoveAt(0);
    Record->PendingWrites.Add({AchievementTag, AmountToAdd});
}

void URZ_AchievementSubsystem::StartQuery(FRZ_PlayerAchievementsRecord& Record)
{
    // No attempt is counted without a platform, so writes keep queueing and the first one after a
    // platform is set starts the query.
    if (!Platform) return;
    ++Record.QueryAttempts;
    // Set before the call because the completion may run inside it and clear the flag; set
    // afterwards, it would stay true and block later retries.
    Record.bQueryRunning = true;
    // The answer may arrive after the subsystem is gone; the weak pointer then turns it into a
    // no-op. The callback passes the user id rather than the record, whose address can change as
    // the map grows.
    TWeakObjectPtr<URZ_AchievementSubsystem> WeakThis(this);
    Platform->QueryAchievements(Record.UserId, [WeakThis](const FString& UserId, bool bWasSuccessful) {
        if (URZ_AchievementSubsystem* Self = WeakThis.Get()) Self->OnQueryComplete(UserId, bWasSuccessful);
    });
}

void URZ_AchievementSubsystem::OnQueryComplete(const FString& UserId, bool bWasSuccessful)
{
    FRZ_PlayerAchievementsRecord* Record = Records.Find(UserId);
    if (Record) Record->bQueryRunning = false;
    if (!bWasSuccessful)
    {
        UE_LOGFMT(LogRZAchievements, Warning, "Failed to query achievements for user {0}", UserId);
        // Earlier failures keep the queue for the next retry. After the last attempt no query will
        // follow, so the waiting writes are discarded.
        if (Record && Record->QueryAttempts >= MaxQueryAttempts) Record->PendingWrites.Empty();
        return;
    }
    if (!Record) return;
    if (UAssetManager* Manager = UAssetManager::GetIfInitialized())
    {
        TArray<FPrimaryAssetId> Ids;
        Manager->GetPrimaryAssetIdList(FPrimaryAssetType(TEXT("Achievement")), Ids);
        for (const FPrimaryAssetId& Id : Ids)
        {
            URZ_AchievementDefinition* Definition = Manager->GetPrimaryAssetObject<URZ_AchievementDefinition>(Id);
            if (!Definition) continue;
            FRZ_OnlineAchievement Cached;
            // If the platform leaves Cached untouched, the entry starts at progress 0 with an
            // empty PlatformId.
            Platform->GetCachedAchievement(UserId, Definition->AchievementID, Cached);
            // Add replaces an existing key, so of two definitions sharing a tag the later one in
            // the list wins.
            FRZ_AchievementEntry& Entry = Record->Achievements.Add(Definition->AchievementTag);
            Entry.Definition = Definition;
            Entry.PlatformId = Cached.Id;
            Entry.Progress = Cached.Progress;
        }
    }
    Record->bQueried = true;
    // Taken out of the record first, so the loop walks an array that no new write can change.
    TArray<FRZ_PendingAchievementWrite> Pending = MoveTemp(Record->PendingWrites);
    Record->PendingWrites.Empty();
    // Replayed one by one because the clamp acts at each step: from 10, +100 then -20 gives 100
    // and 80, while their sum of +80 would give 90.
    for (const FRZ_PendingAchievementWrite& Write : Pending)
    {
        if (FRZ_AchievementEntry* Entry = Record->Achievements.Find(Write.Tag)) WriteEntry(*Record, *Entry, Write.Amount);
    }
}

// Updates the local entry first, so reads show the new value even if nothing can be sent. The
// platform receives the resulting progress, not the amount added, under the definition's
// AchievementID.
void URZ_AchievementSubsystem::WriteEntry(FRZ_PlayerAchievementsRecord& Record, FRZ_AchievementEntry& Entry, float Amount)
{
    const float NewProgress = ClampedProgress(Entry.Progress, Amount);
    Entry.Progress = NewProgress;
    if (!Platform || !Entry.Definition) return;
    TMap<FString, float> Stats;
    Stats.Add(Entry.Definition->AchievementID, NewProgress);
    Platform->WriteAchievements(Record.UserId, Stats);
}

// Goes from controller to world to game instance to subsystem and stops silently where a link is
// missing. A controller without a player state gets through and ends in WriteProgress's warning.
void URZ_AchievementBlueprintFunctionLibrary::AddProgressToAchievement(APlayerController* PlayerController, FGameplayTag AchievementTag, float AmountToAdd)
{
    if (!IsValid(PlayerController) || !PlayerController->GetWorld()) return;
    UGameInstance* GameInstance = PlayerController->GetWorld()->GetGameInstance();
    if (URZ_AchievementSubsystem* Achievements = GameInstance ? GameInstance->GetSubsystem<URZ_AchievementSubsystem>() : nullptr)
    {
        Achievements->AddProgressToAchievement(PlayerController->PlayerState.Get(), AchievementTag, AmountToAdd);
    }
}

void URZ_AchievementBlueprintFunctionLibrary::UnlockAchievement(APlayerController* PlayerController, FGameplayTag AchievementTag)
{
    AddProgressToAchievement(PlayerController, AchievementTag, 100.0f);
}
