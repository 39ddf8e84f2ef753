#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Templates/Function.h"

class APlayerController;
class APlayerState;

// Maps a gameplay tag to the platform's achievement identifier (primary asset type "Achievement").
class URZ_AchievementDefinition : public UPrimaryDataAsset
{
    DECLARE_CLASS(URZ_AchievementDefinition, UPrimaryDataAsset)

public:
    FPrimaryAssetId GetPrimaryAssetId() const override;

    FGameplayTag AchievementTag;
    FString AchievementID;
};

// One achievement as the platform caches it.
struct FRZ_OnlineAchievement
{
    FString Id;
    double Progress = 0.0;
};

// The platform's online achievements, per user (by unique net id): the shape of the engine's online
// achievements interface. The engine stand-in has no online subsystem; the program or a test gives
// the subsystem one. Completions arrive on the game thread.
class IRZ_OnlineAchievements
{
public:
    virtual ~IRZ_OnlineAchievements() = default;
    virtual void QueryAchievements(const FString& UserId, TFunction<void(const FString& UserId, bool bWasSuccessful)> OnComplete) = 0;
    virtual bool GetCachedAchievement(const FString& UserId, const FString& AchievementId, FRZ_OnlineAchievement& OutAchievement) const = 0;
    // Writes float stats (achievement identifier -> progress); the result is not observed.
    virtual void WriteAchievements(const FString& UserId, const TMap<FString, float>& Stats) = 0;
};

struct FRZ_AchievementEntry
{
    DECLARE_STRUCT(FRZ_AchievementEntry)

    TObjectPtr<URZ_AchievementDefinition> Definition;
    FString PlatformId;
    double Progress = 0.0;
};

struct FRZ_PendingAchievementWrite
{
    FGameplayTag Tag;
    float Amount = 0.0f;
};

struct FRZ_PlayerAchievementsRecord
{
    FString UserId;
    TMap<FGameplayTag, FRZ_AchievementEntry> Achievements;
    TArray<FRZ_PendingAchievementWrite> PendingWrites;
    bool bQueried = false;
    bool bQueryRunning = false;
    int32 QueryAttempts = 0;
};

// Keeps, per player, the achievement progress read from the platform, adds progress (in percent, 100
// is unlocked) and writes the new value back. Every value written is clamped to 0..100. A failed
// query is retried with the player's next write, at most MaxQueryAttempts times in all; writes wait
// for the query in a queue of at most MaxPendingWrites (the oldest goes first when it is full), and
// once the attempts are used up further writes are dropped with a warning.
class URZ_AchievementSubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(URZ_AchievementSubsystem, UGameInstanceSubsystem)

public:
    void AddProgressToAchievement(APlayerState* PlayerState, FGameplayTag AchievementTag, float AmountToAdd);
    void UnlockAchievement(APlayerState* PlayerState, FGameplayTag AchievementTag);
    float GetAchievementStat(APlayerState* PlayerState, FGameplayTag AchievementTag) const;

    void SetOnlineAchievements(TSharedPtr<IRZ_OnlineAchievements> InPlatform) { Platform = InPlatform; }
    const FRZ_PlayerAchievementsRecord* FindRecord(const FString& UserId) const { return Records.Find(UserId); }

    static constexpr int32 MaxQueryAttempts = 3;
    static constexpr int32 MaxPendingWrites = 64;

private:
    void WriteProgress(APlayerState* PlayerState, FGameplayTag AchievementTag, float AmountToAdd);
    void StartQuery(FRZ_PlayerAchievementsRecord& Record);
    void OnQueryComplete(const FString& UserId, bool bWasSuccessful);
    void WriteEntry(FRZ_PlayerAchievementsRecord& Record, FRZ_AchievementEntry& Entry, float Amount);

    TMap<FString, FRZ_PlayerAchievementsRecord> Records;
    TSharedPtr<IRZ_OnlineAchievements> Platform;
};

// For callers that hold a player controller.
class URZ_AchievementBlueprintFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_AchievementBlueprintFunctionLibrary, UObject)

public:
    static void AddProgressToAchievement(APlayerController* PlayerController, FGameplayTag AchievementTag, float AmountToAdd);
    static void UnlockAchievement(APlayerController* PlayerController, FGameplayTag AchievementTag);
};
