/*
 * Runs the achievement subsystem inside a started engine loop against a fake platform. The fixture
 * defines one achievement, gives the platform a cached progress of 10 for it and spawns a player
 * with a fixed id. The fake holds each query until the test calls Complete, so a test decides
 * which writes are made before the answer, and whether that answer is a success. Results are read
 * from the fake's list of writes, its query count and the captured log.
 */
#include "Achievements/RZ_AchievementSubsystem.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "GameplayTagsManager.h"
#include "Logging/LogCapture.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A platform whose queries complete when the test says so, recording every write.
class FFakeAchievements : public IRZ_OnlineAchievements
{
public:
    // Stores the callback instead of calling it, which keeps the subsystem in its waiting state.
    void QueryAchievements(const FString& UserId, TFunction<void(const FString&, bool)> OnComplete) override
    {
        ++Queries;
        Waiting.push_back({UserId, MoveTemp(OnComplete)});
    }
    // Out stays untouched for an unknown id. The cache is keyed by achievement alone, so every
    // user sees the same progress.
    bool GetCachedAchievement(const FString& UserId, const FString& AchievementId, FRZ_OnlineAchievement& Out) const override
    {
        const double* Progress = Cached.Find(AchievementId);
        if (!Progress) return false;
        Out.Id = AchievementId;
        Out.Progress = *Progress;
        return true;
    }
    void WriteAchievements(const FString& UserId, const TMap<FString, float>& Stats) override
    {
        // One text per stat, such as "CHOP_TREES=40.0", so tests compare value and order together.
        for (const auto& [Id, Value] : Stats) Writes.Add(FString::Printf(TEXT("%s=%.1f"), *Id, Value));
    }
    void Complete(bool bSuccess)
    {
        // Moved out before the calls: a callback that led to a new query would append to Waiting,
        // and that query should wait for the next Complete. The clear gives the moved-from vector
        // a known state.
        auto Calls = std::move(Waiting);
        Waiting.clear();
        for (auto& [User, Callback] : Calls) Callback(User, bSuccess);
    }

    TMap<FString, double> Cached;
    TArray<FString> Writes;
    int32 Queries = 0;
    std::vector<std::pair<FString, TFunction<void(const FString&, bool)>>> Waiting;
};

// A running game (engine loop, game instance, asset manager) with one achievement defined and one
// player whose platform knows it at 10 percent.
class FAchievements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        ASSERT_TRUE(UAssetManager::IsInitialized());
        Achievements = World->GetGameInstance()->GetSubsystem<URZ_AchievementSubsystem>();
        ASSERT_NE(Achievements, nullptr);
        Platform = MakeShared<FFakeAchievements>();
        // Set before any write, since a write without a platform starts no query.
        Achievements->SetOnlineAchievements(Platform);
        // Defined before any query completes, because that is when the subsystem reads the
        // definitions.
        Chop = Define(TEXT("Ach_Chop"), TEXT("Test.Achievement.Chop"), TEXT("CHOP_TREES"));
        Player = World->SpawnActor<APlayerState>(APlayerState::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        // This id is the key of the player's record, which FindRecord looks up below.
        Player->SetUniqueId(TEXT("player-1"));
        Platform->Cached.Add(TEXT("CHOP_TREES"), 10.0);
    }

    void TearDown() override
    {
        for (UObject* Object : Rooted)
        {
            // Releases the definitions before the loop exits, so they don't stay rooted beyond
            // their test.
            if (IsValid(Object)) Object->RemoveFromRoot();
        }
        Loop.Exit();
    }

    // Creates a definition in its own package, registers its tag and lists it with the asset
    // manager, in the way the subsystem will look it up.
    FGameplayTag Define(const TCHAR* Name, const TCHAR* TagName, const TCHAR* PlatformId)
    {
        const FString PackageName = FString::Printf(TEXT("/Game/AchTest/%s"), Name);
        URZ_AchievementDefinition* Definition = NewObject<URZ_AchievementDefinition>(CreatePackage(*PackageName), FName(Name), RF_Public);
        // Rooted so that garbage collection can't take the definition while the test runs.
        Definition->AddToRoot();
        Rooted.Add(Definition);
        // The tag must be registered before it is requested; the false below asks for an empty tag
        // rather than an error when it is missing.
        UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TagName));
        Definition->AchievementTag = FGameplayTag::RequestGameplayTag(FName(TagName), false);
        Definition->AchievementID = PlatformId;
        // The path has the form package.object, here /Game/AchTest/Ach_Chop.Ach_Chop.
        UAssetManager::Get().AddPrimaryAsset(Definition->GetPrimaryAssetId(), FSoftObjectPath(PackageName + TEXT(".") + Name));
        return Definition->AchievementTag;
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    TArray<UObject*> Rooted;
    URZ_AchievementSubsystem* Achievements = nullptr;
    TSharedPtr<FFakeAchievements> Platform;
    FGameplayTag Chop;
    APlayerState* Player = nullptr;
};
}

TEST_F(FAchievements, WritesWaitForTheQueryAndEveryValueWrittenIsClamped)
{
    ASSERT_TRUE(Chop.IsValid());
    Achievements->AddProgressToAchievement(Player, Chop, 30.0f);
    Achievements->AddProgressToAchievement(Player, Chop, 30.0f);
    EXPECT_EQ(Achievements->GetAchievementStat(Player, Chop), 0.0f); // before the platform answered
    EXPECT_TRUE(Platform->Writes.IsEmpty());
    Platform->Complete(true);
    // Starting at the cached 10, the two queued writes give 40 and then 70, sent separately.
    EXPECT_EQ(Platform->Writes, TArray<FString>({TEXT("CHOP_TREES=40.0"), TEXT("CHOP_TREES=70.0")}));
    Achievements->UnlockAchievement(Player, Chop);
    Achievements->UnlockAchievement(Player, Chop); // already at 100: stays 100, never 200
    // From 100 this would reach -400; the clamp writes 0.
    Achievements->AddProgressToAchievement(Player, Chop, -500.0f);
    EXPECT_EQ(Platform->Writes, TArray<FString>({TEXT("CHOP_TREES=40.0"), TEXT("CHOP_TREES=70.0"), TEXT("CHOP_TREES=100.0"),
                                                 TEXT("CHOP_TREES=100.0"), TEXT("CHOP_TREES=0.0")}));
    EXPECT_EQ(Achievements->GetAchievementStat(Player, Chop), 0.0f);
    // Five writes share a single query, as the record stays loaded once it has succeeded.
    EXPECT_EQ(Platform->Queries, 1);
}

TEST_F(FAchievements, AFailedQueryIsRetriedAFewTimesAndTheQueueStaysBounded)
{
    FLogCapture Capture;
    Achievements->AddProgressToAchievement(Player, Chop, 1.0f);
    // The write above started query 1; each round fails the running query and starts the next, so
    // the loop ends with query 3 outstanding.
    for (int32 Attempt = 1; Attempt < URZ_AchievementSubsystem::MaxQueryAttempts; ++Attempt)
    {
        Platform->Complete(false);
        Achievements->AddProgressToAchievement(Player, Chop, 1.0f); // the next write retries
        EXPECT_EQ(Platform->Queries, Attempt + 1);
    }
    // The query is still running, so these go into the queue, which must stop growing at its
    // limit.
    for (int32 I = 0; I < 200; ++I) Achievements->AddProgressToAchievement(Player, Chop, 1.0f);
    // The pointer stays usable below because no other user's record is added.
    const FRZ_PlayerAchievementsRecord* Record = Achievements->FindRecord(TEXT("player-1"));
    ASSERT_NE(Record, nullptr);
    EXPECT_LE(Record->PendingWrites.Num(), URZ_AchievementSubsystem::MaxPendingWrites);
    Platform->Complete(false); // the last attempt fails too
    EXPECT_TRUE(Record->PendingWrites.IsEmpty());
    // With the attempts used up, these are dropped: the queue stays empty and the query count
    // doesn't rise.
    for (int32 I = 0; I < 200; ++I) Achievements->AddProgressToAchievement(Player, Chop, 1.0f);
    EXPECT_TRUE(Record->PendingWrites.IsEmpty());
    EXPECT_EQ(Platform->Queries, URZ_AchievementSubsystem::MaxQueryAttempts);
    EXPECT_TRUE(Capture.Contains(TEXT("Failed to query achievements for user player-1")));
    EXPECT_TRUE(Platform->Writes.IsEmpty());
}

TEST_F(FAchievements, ARetryThatSucceedsAppliesTheQueueInOrder)
{
    Achievements->AddProgressToAchievement(Player, Chop, 5.0f);
    Platform->Complete(false);
    Achievements->AddProgressToAchievement(Player, Chop, 7.0f);
    Platform->Complete(true);
    // The 5 survived the failed query and goes first: 10 + 5 = 15, then 15 + 7 = 22.
    EXPECT_EQ(Platform->Writes, TArray<FString>({TEXT("CHOP_TREES=15.0"), TEXT("CHOP_TREES=22.0")}));
}

TEST_F(FAchievements, UnknownTagsAndInvalidPlayersChangeNothing)
{
    FLogCapture Capture;
    Achievements->AddProgressToAchievement(nullptr, Chop, 5.0f);
    EXPECT_TRUE(Capture.Contains(TEXT("Invalid PlayerState provided when trying to write achievement progress")));
    EXPECT_EQ(Achievements->GetAchievementStat(nullptr, Chop), 0.0f);
    // Loads the entries first, because the unknown-tag warning is given only after a successful
    // query.
    Achievements->AddProgressToAchievement(Player, Chop, 1.0f);
    Platform->Complete(true);
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Test.Achievement.Undefined")));
    // A valid tag without a definition, so it is the missing entry that stops the write.
    const FGameplayTag Unknown = FGameplayTag::RequestGameplayTag(TEXT("Test.Achievement.Undefined"));
    ASSERT_TRUE(Unknown.IsValid());
    Achievements->AddProgressToAchievement(Player, Unknown, 5.0f);
    EXPECT_TRUE(Capture.Contains(FString(TEXT("No achievement found for tag ")) + Unknown.ToString()));
    // The single write is the earlier +1 for the known tag.
    EXPECT_EQ(Platform->Writes.Num(), 1);
}
