// Encounter spawners: composition within the budget and class limits, tiers by distance, spawn
// points, the ground check with its retry, the character requests and their arrival, debug cycling.

#include "ActorPopulation/RZ_EncounterSpawnPointComponent.h"
#include "ActorPopulation/RZ_EncounterSpawner.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterSpawningSubsystem.h"
#include "Components/BoxComponent.h"
#include "Components/TextRenderComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "RZ_SpawnPointComponent.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "EngineUtils.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameplayTagsManager.h"
#include "RZ_SpatialPointsWorldSubsystem.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelStampComponent.h"

#include <gtest/gtest.h>

#include <vector>

// A class of its own lets the debug cycling test count arrived characters with an actor iterator
// and leave every other actor in the world out of the count.
class AEncounterTestCharacter : public ACharacter
{
    DECLARE_CLASS(AEncounterTestCharacter, ACharacter)

public:
    AEncounterTestCharacter() = default;
};
IMPLEMENT_CLASS(AEncounterTestCharacter);

// Ground for the spawn points' traces.
class AEncounterTestGround : public AActor
{
    DECLARE_CLASS(AEncounterTestGround, AActor)

public:
    AEncounterTestGround()
    {
        // Default subobjects can be created only while the constructor runs, so the box is made
        // here and then set as the root, which gives the actor its place in the world.
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        // Extents are half sizes: the slab covers 5000 units to each side of the actor and its top
        // lies 10 above it. A spawner at X = 20000 therefore has no ground under it when the slab
        // sits at the origin.
        Box->SetBoxExtent(FVector(5000.0, 5000.0, 10.0));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(AEncounterTestGround).Property("Box", &ThisClass::Box);

// Records the script events.
class AEncounterTestSpawner : public ARZ_EncounterSpawner
{
    DECLARE_CLASS(AEncounterTestSpawner, ARZ_EncounterSpawner)

public:
    AEncounterTestSpawner() = default;
    // Both arrays grow by one entry per call, so the same index in each describes the same
    // character, in order of arrival.
    void BP_OnCharacterSpawned(ACharacter* SpawnedCharacter, float CharacterDifficulty, float CharacterDuvudeBuff) override
    {
        Difficulties.push_back(CharacterDifficulty);
        Buffs.push_back(CharacterDuvudeBuff);
    }
    void BP_OnEncounterFullySpawned() override { ++FullySpawned; }
    std::vector<float> Difficulties;
    std::vector<float> Buffs;
    // A counter and not a flag, so that a second announcement for the same group would show up as
    // 2.
    int32 FullySpawned = 0;
};
IMPLEMENT_CLASS(AEncounterTestSpawner);

namespace
{
// The tag is registered before it is requested, because the request treats an unknown name as an
// error. Several tests pass the same name, so registering it again has to be harmless.
FGameplayTag EncounterTag(const TCHAR* Name)
{
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name), true);
}

// The object is not rooted, which suits composition tests that tick no engine loop. The fixture's
// budget has to live through ticking frames and is rooted there.
URZ_EncounterBudgetData* MakeBudget(std::initializer_list<FRZ_EncounterCharacterCost> Costs, std::initializer_list<FRZ_EncounterTier> Tiers = {})
{
    URZ_EncounterBudgetData* Data = NewObject<URZ_EncounterBudgetData>(GetTransientPackage());
    for (const FRZ_EncounterCharacterCost& Cost : Costs) Data->CharacterCosts.Add(Cost);
    for (const FRZ_EncounterTier& Tier : Tiers) Data->EncounterTiers.Add(Tier);
    return Data;
}

// The position of a value in Costs is the character tier that the composition reports: {3, 5}
// means tier 0 costs 3 and tier 1 costs 5.
FRZ_EncounterCharacterCost Cost(const FGameplayTag& Type, ERZ_EncounterCharacterClass Class, std::initializer_list<uint32> Costs)
{
    FRZ_EncounterCharacterCost Result;
    Result.CharacterType = Type;
    Result.CharacterClass = Class;
    for (const uint32 Value : Costs) Result.Costs.Add(Value);
    return Result;
}

FRZ_EncounterTier Tier(uint32 Budget, float Buff = 0.0f, std::initializer_list<FRZ_EncounterTierClassLimitation> Limits = {})
{
    FRZ_EncounterTier Result;
    Result.TierBudget = Budget;
    Result.DuvudeBuff = Buff;
    for (const FRZ_EncounterTierClassLimitation& Limit : Limits) Result.ClassLimitations.Add(Limit);
    return Result;
}

// Seeding the global random stream first makes a group repeatable for its seed, so a failure that
// names the seed can be run again. The bool from the composition is dropped here; a test that
// needs it calls the spawner directly.
TArray<FRZ_EncounterCharacter> Compose(const URZ_EncounterBudgetData* Data, uint32 Budget, const TArray<FRZ_EncounterTierClassLimitation>& Limits, int32 Seed)
{
    FMath::RandInit(Seed);
    TArray<FRZ_EncounterCharacter> Result;
    ARZ_EncounterSpawner::ComposeEncounterCharacters(Data, Result, Budget, Limits);
    return Result;
}
}

// Each step keeps back one point for each of the first three characters still to come. Step 0 has
// 10 - 2 = 8 and takes the 5; step 1 has 5 - 1 = 4, too little for another 5, and takes the 3;
// step 2 has the remaining 2 with nothing kept back, which buys nothing. Twenty seeds show that
// chance has no say in this result.
TEST(RZEncounterComposition, ABudgetOfTenWithCostsThreeAndFiveTakesFiveThenThree)
{
    const FGameplayTag Gnat = EncounterTag(TEXT("EncounterTest.Kind.Gnat"));
    URZ_EncounterBudgetData* Data = MakeBudget({Cost(Gnat, ERZ_EncounterCharacterClass::Light, {3, 5})});
    for (int32 Seed = 1; Seed <= 20; ++Seed)
    {
        const TArray<FRZ_EncounterCharacter> Result = Compose(Data, 10, {}, Seed);
        // Fatal on purpose: the checks below index the first two entries.
        ASSERT_EQ(Result.Num(), 2) << "seed " << Seed;
        EXPECT_EQ(Result[0].CharacterTier, 1) << "the 5 first (step 0 can afford 8)";
        EXPECT_EQ(Result[1].CharacterTier, 0) << "then the 3 (step 1 can afford 4); step 2 can afford 2";
        EXPECT_EQ(Result[0].CharacterTag, Gnat);
    }
}

TEST(RZEncounterComposition, LimitsBudgetsAndCountsBoundTheGroup)
{
    const FGameplayTag Brute = EncounterTag(TEXT("EncounterTest.Kind.Brute"));
    const FGameplayTag Gnat = EncounterTag(TEXT("EncounterTest.Kind.Gnat"));
    // With costs of 6 and 1, a budget of 30 is never what ends the group. One Brute and nine Gnats
    // cost 15, two Brutes and eight Gnats cost 20, so the class limit and the cap of ten decide
    // those cases.
    URZ_EncounterBudgetData* Data =
        MakeBudget({Cost(Brute, ERZ_EncounterCharacterClass::Heavy, {6}), Cost(Gnat, ERZ_EncounterCharacterClass::Light, {1})});
    struct FCase
    {
        const TCHAR* Name;
        uint32 Budget;
        TArray<FRZ_EncounterTierClassLimitation> Limits;
        // A range and not a number, because picks after the first depend on the seed. With a limit
        // of two, the first step takes a Brute and a second one may or may not follow.
        int32 MinBrutes;
        int32 MaxBrutes;
        int32 Total;
        // The expected return value: false when no character could be afforded. In that case 1 - 2
        // in unsigned arithmetic would wrap to a huge allowance, so an empty group also shows that
        // the reserve is compared without wrapping.
        bool bComposed;
    };
    const FCase Cases[] = {
        {TEXT("heavy limited to one"), 30, {{ERZ_EncounterCharacterClass::Heavy, 1}}, 1, 1, 10, true},
        {TEXT("heavy forbidden from the start"), 30, {{ERZ_EncounterCharacterClass::Heavy, 0}}, 0, 0, 10, true},
        {TEXT("a limit of two on a class allows two"), 30, {{ERZ_EncounterCharacterClass::Heavy, 2}}, 1, 2, 10, true},
        {TEXT("a budget of one affords nothing (the reserve for two more exceeds it)"), 1, {}, 0, 0, 0, false},
        {TEXT("never more than ten characters"), 1000, {{ERZ_EncounterCharacterClass::Heavy, 0}}, 0, 0, 10, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        for (int32 Seed = 1; Seed <= 10; ++Seed)
        {
            // Calls the composition itself instead of going through Compose, since the returned
            // bool is part of what is checked.
            FMath::RandInit(Seed);
            TArray<FRZ_EncounterCharacter> Result;
            EXPECT_EQ(ARZ_EncounterSpawner::ComposeEncounterCharacters(Data, Result, Case.Budget, Case.Limits), Case.bComposed);
            int32 Brutes = 0;
            for (const FRZ_EncounterCharacter& Character : Result) Brutes += Character.CharacterTag == Brute ? 1 : 0;
            EXPECT_GE(Brutes, Case.MinBrutes) << "seed " << Seed;
            EXPECT_LE(Brutes, Case.MaxBrutes) << "seed " << Seed;
            EXPECT_EQ(Result.Num(), Case.Total) << "seed " << Seed;
        }
    }
}

TEST(RZEncounterComposition, LaterStepsDriftTowardCheaperCharacters)
{
    // One kind with ten tiers costing 1 to 10 and a budget that affords the dearest every time: only
    // the drift of later steps picks anything cheaper.
    const FGameplayTag Gnat = EncounterTag(TEXT("EncounterTest.Kind.Gnat"));
    URZ_EncounterBudgetData* Data = MakeBudget({Cost(Gnat, ERZ_EncounterCharacterClass::Light, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})});
    // Summed over 20 groups of 10. The test asks only that some of these 200 picks are cheaper,
    // not how many, so it does not depend on the exact strength of the drift.
    int32 Cheaper = 0;
    for (int32 Seed = 1; Seed <= 20; ++Seed)
    {
        const TArray<FRZ_EncounterCharacter> Result = Compose(Data, 1000, {}, Seed);
        ASSERT_EQ(Result.Num(), 10);
        EXPECT_EQ(Result[0].CharacterTier, 9) << "step 0 always takes the dearest";
        for (const FRZ_EncounterCharacter& Character : Result) Cheaper += Character.CharacterTier < 9 ? 1 : 0;
    }
    EXPECT_GT(Cheaper, 0);
}

// The cases fit bands 30000 wide whose lower edge belongs to the higher tier, with 4 as the
// highest. (60000, 80000) lies 100000 from the origin and gives 3; 200000 would be band 6 and is
// held at 4. A height of 500000 leaves the tier at 0, so Z does not count.
TEST(RZEncounterComposition, TheTierFollowsTheHorizontalDistanceFromTheOrigin)
{
    struct FCase
    {
        FVector Location;
        uint32 Tier;
    };
    const FCase Cases[] = {
        {FVector(0.0, 0.0, 0.0), 0},          {FVector(29999.0, 0.0, 0.0), 0},     {FVector(30000.0, 0.0, 0.0), 1},
        {FVector(95000.0, 0.0, 0.0), 3},      {FVector(0.0, -95000.0, 0.0), 3},    {FVector(60000.0, 80000.0, 0.0), 3},
        {FVector(10.0, 0.0, 500000.0), 0},    {FVector(200000.0, 0.0, 0.0), 4},    {FVector(-1.0e7, 0.0, 0.0), 4},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(ARZ_EncounterSpawner::TierForLocation(Case.Location), Case.Tier) << *Case.Location.ToString();
}

namespace
{
// A world (the main level when asked) with a character data asset for the test kinds, so that
// requests really spawn, and the encounter budget the developer settings name.
class FEncounterSpawnerTest : public ::testing::Test
{
protected:
    // Called first in each test, since the map differs between them and the world, the assets and
    // the settings exist only afterwards. It returns void because gtest's ASSERT macros require
    // that.
    void Start(const TCHAR* Map)
    {
        FEngineLoop::FInitParams Params;
        Params.Map = Map;
        ASSERT_TRUE(Loop.Init(Params));
        ASSERT_TRUE(UAssetManager::IsInitialized());
        Walker = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage());
        // The fixture is not a UObject, so the garbage collector does not see its raw pointers.
        // Rooting keeps the asset alive until TearDown.
        Walker->AddToRoot();
        Walker->CharacterTag = EncounterTag(TEXT("EncounterTest.Kind.Walker"));
        Walker->Character = TSoftClassPtr<ACharacter>(AEncounterTestCharacter::StaticClass());
        // The type and name of the asset id are the character tag split at its last dot:
        // EncounterTest.Kind and Walker.
        ASSERT_TRUE(UAssetManager::Get().AddPrimaryAsset(FPrimaryAssetId(FPrimaryAssetType(TEXT("EncounterTest.Kind")), FName(TEXT("Walker"))),
                                                         FSoftObjectPath(Walker->GetPathName())));
        // The settings refer to the budget by path, so each start gets a fresh package name and
        // cannot meet a budget left over from an earlier test.
        static int32 Counter = 0;
        const FString Path = FString::Printf(TEXT("/Game/Encounters/Budget%d"), ++Counter);
        Budget = NewObject<URZ_EncounterBudgetData>(CreatePackage(*Path), FName(TEXT("Budget")));
        Budget->AddToRoot();
        // The same costs as in the first composition test. With a tier budget of 10 they give one
        // character of tier 1 and one of tier 0, which is why the tests below expect groups of
        // two.
        Budget->CharacterCosts.Add(Cost(Walker->CharacterTag, ERZ_EncounterCharacterClass::Light, {3, 5}));
        // Num() is read before the new tier is added, so the buffs run 0, 0.25, 0.5, 0.75 and 1.0
        // for tiers 0 to 4.
        for (const uint32 TierBudget : {10u, 10u, 10u, 10u, 10u}) Budget->EncounterTiers.Add(Tier(TierBudget, 0.25f * Budget->EncounterTiers.Num()));
        Settings()->EncounterBudgetData = TSoftObjectPtr<URZ_EncounterBudgetData>(FSoftObjectPath(Budget));
    }
    void TearDown() override
    {
        // The settings object is shared by the whole process and would carry this budget into the
        // next test. The assets are unrooted only after the loop has exited, so they outlive the
        // world that uses them. The checks cover a Start that failed halfway.
        Settings()->EncounterBudgetData = TSoftObjectPtr<URZ_EncounterBudgetData>();
        if (Loop.IsRunning()) Loop.Exit();
        if (Walker) Walker->RemoveFromRoot();
        if (Budget) Budget->RemoveFromRoot();
    }
    // The class default object, so a change made here is seen wherever the settings are read and
    // lasts until it is undone.
    static URZ_EncounterDeveloperSettings* Settings() { return GetMutableDefault<URZ_EncounterDeveloperSettings>(); }
    UWorld* World() const { return Loop.GetWorld(); }
    void Ground(const FVector& Location = FVector::ZeroVector)
    {
        World()->SpawnActor<AEncounterTestGround>(AEncounterTestGround::StaticClass(), Location, FRotator::ZeroRotator);
    }
    // Spawned deferred so the test can set it up before its begin play.
    template <typename T = AEncounterTestSpawner, typename FPrepare>
    T* Place(const FVector& Location, FPrepare&& Prepare)
    {
        FActorSpawnParameters Parameters;
        Parameters.bDeferConstruction = true;
        T* Actor = World()->SpawnActor<T>(T::StaticClass(), Location, FRotator::ZeroRotator, Parameters);
        EXPECT_NE(Actor, nullptr);
        if (!Actor) return nullptr;
        Prepare(*Actor);
        // Begin play runs inside this call. When Place returns, the spawner has already composed
        // its group and looked for ground, so tests can read its descriptor, points and requests
        // without ticking first.
        Actor->FinishSpawning(FTransform(Location));
        return Actor;
    }
    void Frames(int32 Count)
    {
        // A fixed step of a thirtieth of a second makes 30 frames one second of game time, which
        // the waits below rely on.
        for (int32 Frame = 0; Frame < Count; ++Frame) Loop.Tick(1.0f / 30.0f);
    }
    URZ_CharacterSpawningSubsystem* Spawning() const { return World()->GetSubsystem<URZ_CharacterSpawningSubsystem>(); }

    FEngineLoop Loop;
    UCharacterPrimaryDataAsset* Walker = nullptr;
    URZ_EncounterBudgetData* Budget = nullptr;
};
}

TEST_F(FEncounterSpawnerTest, OutsideTheMainLevelTheGroupSpawnsAtTheSpawnerAndArrivesWhole)
{
    Start(TEXT("EncounterTestMap"));
    Ground();
    AEncounterTestSpawner* Spawner = Place<>(FVector(0.0, 0.0, 100.0), [](AEncounterTestSpawner& S) { S.EncounterTier = 2; });
    ASSERT_EQ(Spawner->BudgetData.Get(), Budget);
    EXPECT_EQ(Spawner->EncounterTier, 2u) << "outside the main level the tier stays as placed";
    ASSERT_EQ(Spawner->Descriptor.EncounterCharacters.Num(), 2);
    ASSERT_EQ(Spawner->SpawnPoints.Num(), 2) << "the root's transform, reused for the second character";
    EXPECT_EQ(Spawner->SpawnPoints[1].GetTranslation(), FVector(0.0, 0.0, 100.0));
    // No frame has run yet, so both requests are still waiting and can be inspected.
    ASSERT_EQ(Spawner->PendingSpawnRequestIds.Num(), 2);
    for (const int32 Id : Spawner->PendingSpawnRequestIds)
    {
        const FPendingCharacterSpawnHandle* Pending = Spawning()->FindPending(Id);
        ASSERT_NE(Pending, nullptr);
        EXPECT_EQ(Pending->SpawnRequest.CharacterTag, Walker->CharacterTag);
        EXPECT_EQ(Pending->SpawnRequest.CharacterSpawnTarget.TargetType, ECharacterSpawnTargetType::Location);
        EXPECT_TRUE(Pending->SpawnRequest.DeferredSpawning);
        EXPECT_TRUE(Pending->SpawnRequest.UseRotationForSpawning);
    }
    EXPECT_TRUE(Spawner->DebugTextRender->bHiddenInGame);

    // Stops at the frame that completes the group. The cap of two seconds turns a group that never
    // arrives into a failed check instead of an endless loop.
    for (int32 Frame = 0; Frame < 60 && Spawner->FullySpawned == 0; ++Frame) Frames(1);
    EXPECT_EQ(Spawner->FullySpawned, 1);
    EXPECT_TRUE(Spawner->PendingSpawnRequestIds.IsEmpty());
    ASSERT_EQ(Spawner->SpawnedCharacters.Num(), 2);
    for (const TWeakObjectPtr<ACharacter>& Character : Spawner->SpawnedCharacters)
    {
        ASSERT_TRUE(Character.IsValid());
        EXPECT_TRUE(Character->IsActorInitialized()) << "the deferred spawn was finished";
    }
    EXPECT_EQ(Spawner->Difficulties, (std::vector<float>{0.5f, 0.0f})) << "tier 1 then tier 0, times 0.5";
    EXPECT_EQ(Spawner->Buffs, (std::vector<float>{0.5f, 0.5f})) << "the buff of tier 2";

    // End of play takes the group away.
    TArray<TWeakObjectPtr<ACharacter>> Group = Spawner->SpawnedCharacters;
    Spawner->Destroy();
    // Group holds weak pointers copied before the destruction, so they can still be asked
    // afterwards. IsValid is already false for a destroyed actor, before any garbage collection.
    for (const TWeakObjectPtr<ACharacter>& Character : Group) EXPECT_FALSE(IsValid(Character.Get()));
}

TEST_F(FEncounterSpawnerTest, AClientsCopyOfAPlacedSpawnerSpawnsNothing)
{
    Start(TEXT("EncounterTestMap"));
    Ground();
    // A spawner placed in a level does not replicate: a client's copy has authority of its own.
    World()->SetNetMode(NM_Client);
    AEncounterTestSpawner* Spawner = Place<>(FVector(0.0, 0.0, 100.0), [](AEncounterTestSpawner&) {});
    // Shows that a check for authority alone would let this copy spawn; the net mode has to be
    // what stops it.
    ASSERT_TRUE(Spawner->HasAuthority());
    Frames(30);
    // The client stops before the budget is even resolved, not just before the requests go out.
    EXPECT_EQ(Spawner->BudgetData.Get(), nullptr);
    EXPECT_TRUE(Spawner->Descriptor.EncounterCharacters.IsEmpty());
    EXPECT_TRUE(Spawner->PendingSpawnRequestIds.IsEmpty());
    EXPECT_TRUE(Spawner->SpawnedCharacters.IsEmpty());
    // Put back before TearDown shuts the world down.
    World()->SetNetMode(NM_Standalone);
}

TEST_F(FEncounterSpawnerTest, InTheMainLevelTheTierFollowsDistanceAndThePointsComeFromSpatialPoints)
{
    Start(TEXT("EncounterMainLevel"));
    URZ_SpatialPointsWorldSubsystem* Points = World()->GetSubsystem<URZ_SpatialPointsWorldSubsystem>();
    ASSERT_NE(Points, nullptr);
    const FVector Origin(95000.0, 0.0, 0.0);
    Ground(Origin);
    // The expected spawn point is the centre of this box: (100 + 300) / 2, (0 + 200) / 2 and (0 +
    // 40) / 2 give an offset of (200, 100, 20) from the spawner.
    Points->AddSpatialPoint(FBox(Origin + FVector(100.0, 0.0, 0.0), Origin + FVector(300.0, 200.0, 40.0)), FGameplayTagContainer());
    Points->AddSpatialPoint(FBox(Origin + FVector(5000.0, 0.0, 0.0), Origin + FVector(5100.0, 100.0, 40.0)), FGameplayTagContainer());
    // Starts with a point of its own, so the test can tell replacing from appending. The one
    // spatial point in reach then serves both characters.
    AEncounterTestSpawner* Spawner = Place<>(Origin, [](AEncounterTestSpawner& S) { S.SpawnPoints.Add(FTransform(FVector(1.0))); });
    EXPECT_EQ(Spawner->EncounterTier, 3u);
    ASSERT_EQ(Spawner->SpawnPoints.Num(), 2) << "the placed point is replaced; the far spatial point is out of reach";
    EXPECT_EQ(Spawner->SpawnPoints[0].GetTranslation(), Origin + FVector(200.0, 100.0, 20.0));
    EXPECT_EQ(Spawner->PendingSpawnRequestIds.Num(), 2);
}

TEST_F(FEncounterSpawnerTest, WithoutGroundTheSpawnWaitsAndAClearCancelsTheRetry)
{
    Start(TEXT("EncounterTestMap"));
    AEncounterTestSpawner* Spawner = Place<>(FVector(0.0, 0.0, 100.0), [](AEncounterTestSpawner&) {});
    // The group is composed even without ground; only the requests wait for it.
    ASSERT_EQ(Spawner->Descriptor.EncounterCharacters.Num(), 2);
    EXPECT_TRUE(Spawner->PendingSpawnRequestIds.IsEmpty());
    EXPECT_TRUE(Spawner->IsRetryPending());

    // The ground appears: the retry five seconds later spawns.
    Ground();
    // Five frames more than the five second delay, so the retry has certainly come due.
    Frames(30 * 5 + 5);
    EXPECT_FALSE(Spawner->IsRetryPending());
    // By now the characters may be requested or already spawned, depending on how fast requests
    // are served. Either proves that the retry fired.
    EXPECT_FALSE(Spawner->PendingSpawnRequestIds.IsEmpty() && Spawner->SpawnedCharacters.IsEmpty());

    // A retry still waiting when the encounter is cleared never fires.
    AEncounterTestSpawner* Floating = Place<>(FVector(20000.0, 0.0, 100.0), [](AEncounterTestSpawner&) {});
    // At X = 20000 this spawner stands well past the edge of the slab at 5000, so its ground check
    // fails although the world now has ground.
    ASSERT_TRUE(Floating->IsRetryPending());
    Floating->ClearSpawnedEncounter();
    EXPECT_FALSE(Floating->IsRetryPending());
    // One second longer than the retry delay, so a timer that survived the clear would have fired.
    Frames(30 * 6);
    EXPECT_TRUE(Floating->PendingSpawnRequestIds.IsEmpty());
    EXPECT_TRUE(Floating->SpawnedCharacters.IsEmpty());

    // Nor one left when the spawner ends play.
    AEncounterTestSpawner* Gone = Place<>(FVector(-20000.0, 0.0, 100.0), [](AEncounterTestSpawner&) {});
    ASSERT_TRUE(Gone->IsRetryPending());
    // The destroyed spawner cannot be asked for its requests, so the subsystem's total is compared
    // instead.
    const int32 Before = Spawning()->GetNumPending();
    Gone->Destroy();
    Frames(30 * 6);
    EXPECT_EQ(Spawning()->GetNumPending(), Before);
}

TEST_F(FEncounterSpawnerTest, DebugCyclingShowsTierAndBudgetAndReplacesTheGroupWithoutDoubling)
{
    Start(TEXT("EncounterTestMap"));
    AEncounterTestSpawner* Spawner = Place<>(FVector(0.0, 0.0, 100.0), [](AEncounterTestSpawner& S) {
        S.DebugSpawnCycling = true;
        S.DebugTimeBetweenRefreshes = 1.0f;
        S.EncounterTier = 1;
    });
    EXPECT_FALSE(Spawner->DebugTextRender->bHiddenInGame);
    EXPECT_TRUE(Spawner->IsRetryPending()) << "no ground yet";
    Frames(1);
    EXPECT_EQ(Spawner->DebugTextRender->GetText().ToString(), TEXT("Tier: 1 Budget: 10"));
    // The first tick cleared and regenerated: one retry, not two.
    EXPECT_TRUE(Spawner->IsRetryPending());
    Ground();
    // Seven seconds at one refresh per second replaces the group several times. Groups that were
    // not cleared would pile up and push the count past two.
    Frames(30 * 7);
    int32 Alive = 0;
    for (TActorIterator<AEncounterTestCharacter> It(World()); It; ++It) ++Alive;
    // At most two, because the last refresh may have left requests that have not arrived. Arrived
    // and pending together must still make exactly one group, as checked next.
    EXPECT_LE(Alive, 2) << "one group at a time";
    EXPECT_EQ(Spawner->SpawnedCharacters.Num() + Spawner->PendingSpawnRequestIds.Num(), 2);
}

TEST_F(FEncounterSpawnerTest, ThePointOfInterestVariantSpawnsAtItsStoredPointsAndKeepsCollisionAroundIt)
{
    Start(TEXT("EncounterTestMap"));
    Ground();
    ARZ_EncounterPOISpawner* Spawner = Place<ARZ_EncounterPOISpawner>(FVector(1000.0, 0.0, 50.0), [](ARZ_EncounterPOISpawner& S) {
        // Half sizes of 300 and 400 give a half diagonal of 500, the radius expected of the
        // collision invoker below.
        S.BrushComponent->SetBoxExtent(FVector(300.0, 400.0, 0.0));
        // Stored boxes are relative to the spawner and their centres become the points: (0, 0, 0)
        // and (100, 0, 0), moved by (1000, 0, 50), give X = 1000 and X = 1100.
        S.SpawnPointComponent->StoredSpawnPoints.Add(FRZ_EncounterSpawnPoint{FBox(FVector(-10.0), FVector(10.0))});
        S.SpawnPointComponent->StoredSpawnPoints.Add(FRZ_EncounterSpawnPoint{FBox(FVector(90.0, -10.0, 0.0), FVector(110.0, 10.0, 0.0))});
    });
    ASSERT_EQ(Spawner->SpawnPoints.Num(), 2);
    EXPECT_EQ(Spawner->SpawnPoints[0].GetTranslation(), FVector(1000.0, 0.0, 50.0));
    EXPECT_EQ(Spawner->SpawnPoints[1].GetTranslation(), FVector(1100.0, 0.0, 50.0));
    EXPECT_TRUE(Spawner->VoxelCollisionInvoker->IsActive());
    EXPECT_FLOAT_EQ(Spawner->VoxelCollisionInvoker->Radius, 500.0f);
    EXPECT_EQ(Spawner->BrushComponent->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    EXPECT_EQ(Spawner->PendingSpawnRequestIds.Num(), 2);
}

// Creature identities are the owners spawn points know.
TEST_F(FEncounterSpawnerTest, AnIdentityOwnsASpawnPointThatThenServesOnlyIt)
{
    Start(TEXT("EncounterTestMap"));
    FActorSpawnParameters Parameters;
    Parameters.bDeferConstruction = true;
    ARZ_SpawnPointProviderActor* Bed =
        World()->SpawnActor<ARZ_SpawnPointProviderActor>(ARZ_SpawnPointProviderActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Parameters);
    ASSERT_NE(Bed, nullptr);
    // Set between the deferred spawn and FinishSpawning, so the tag is in place when the component
    // begins play.
    Bed->SpawnPointComponent->DefaultSpawnPointTag = EncounterTag(TEXT("EncounterTest.SpawnPoint.Bed"));
    Bed->FinishSpawning(FTransform::Identity);
    URZ_TovelkIdentityRuntimeData* Fern = NewObject<URZ_TovelkIdentityRuntimeData>(Bed);
    // Same class and same outer as Fern, so the different answers below can come only from which
    // object is the owner.
    URZ_TovelkIdentityRuntimeData* Bramble = NewObject<URZ_TovelkIdentityRuntimeData>(Bed);
    ASSERT_TRUE(Bed->SpawnPointComponent->SetSpawnPointOwner(Fern));
    EXPECT_EQ(Bed->SpawnPointComponent->GetSpawnPointOwner(), Fern);
    EXPECT_TRUE(Bed->SpawnPointComponent->IsAvailableForIdentity(Fern));
    EXPECT_FALSE(Bed->SpawnPointComponent->IsAvailableForIdentity(Bramble));
}

namespace
{
// Each entry pairs a class with script statements run against Self. The declared types matter too:
// the tier must convert to uint, and the budget data must be assignable to a handle of its class.
const FScriptReachEntry EncounterReach[] = {
    {"ARZ_EncounterSpawner", "Self.SpawnEncounter(); uint T = Self.EncounterTier; bool D = Self.DebugSpawnCycling; float R = Self.DebugTimeBetweenRefreshes;"},
    {"ARZ_EncounterSpawner", "int N = Self.Descriptor.EncounterCharacters.length(); URZ_EncounterBudgetData@ B = Self.BudgetData; UTextRenderComponent@ L = Self.DebugTextRender;"},
    {"URZ_EncounterBudgetData", "int N = Self.CharacterCosts.length() + Self.EncounterTiers.length();"},
    {"ARZ_EncounterPOISpawner", "URZ_EncounterSpawnPointComponent@ C = Self.SpawnPointComponent; float D = Self.GenerationPointDistance;"},
};
// The spawners' one call and their script events, the fields scripts read of the spawners, the
// budget data and the descriptor.
const FScriptNameEntry EncounterNames[] = {
    {"ARZ_EncounterSpawner", "SpawnEncounter", EScriptName::Function},
    {"ARZ_EncounterSpawner", "Descriptor", EScriptName::Property},
    {"ARZ_EncounterSpawner", "BudgetData", EScriptName::Property},
    {"ARZ_EncounterSpawner", "EncounterTier", EScriptName::Property},
    {"ARZ_EncounterSpawner", "DebugSpawnCycling", EScriptName::Property},
    {"ARZ_EncounterSpawner", "DebugTimeBetweenRefreshes", EScriptName::Property},
    {"ARZ_EncounterSpawner", "DebugTextRender", EScriptName::Property},
    {"ARZ_EncounterSpawner", "BP_OnCharacterSpawned", EScriptName::Override},
    {"ARZ_EncounterSpawner", "BP_OnEncounterFullySpawned", EScriptName::Override},
    {"URZ_EncounterBudgetData", "CharacterCosts", EScriptName::Property},
    {"URZ_EncounterBudgetData", "EncounterTiers", EScriptName::Property},
    {"ARZ_EncounterPOISpawner", "SpawnPointComponent", EScriptName::Property},
    {"ARZ_EncounterPOISpawner", "GenerationPointDistance", EScriptName::Property},
    {"FRZ_EncounterDescriptor", "EncounterCharacters", EScriptName::Property},
};
}

TEST(RZEncounterScripts, SpawnersAndTheirBudgetAreReachable)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("EncounterReach"), EncounterReach));
}

TEST(RZEncounterScripts, EveryNameTheEncounterSpawnersGiveScriptsIsReachable)
{
    // The result lists the names that could not be reached, so an empty array means that every
    // entry was found.
    EXPECT_EQ(FindNamesScriptsCannotReach(EncounterNames), TArray<FString>());
}
