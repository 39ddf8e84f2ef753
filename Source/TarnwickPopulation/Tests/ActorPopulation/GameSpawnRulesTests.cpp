/*
 * Runs the game's spawn conditions, its players-in-cell budget scaler and its simple spawn handler
 * in a live test world. The fixture leaves an empty player list and an initialized manager; a test
 * then places players, records, volumes or a player start and asks a condition about chosen points
 * through At(). Conditions are read from their class defaults, so their shipped distances are what
 * the cases measure. The scaler and the handler are made as objects of their own, because those
 * tests change their properties.
 */
#include "ActorPopulation/RZ_GameSpawnRules.h"
#include "ActorPopulation/RZ_SpawnBlockingVolume.h"
#include "ActorPopulation/RZ_SpawnBlockingVolumeWorldSubsystem.h"
#include "ActorPopulation/SpawnHandlers/RZ_GameSpawnHandlers.h"
#include "Components/BoxComponent.h"
#include "Components/SceneComponent.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerState.h"
#include "Logging/LogCapture.h"
#include "GameFramework/PlayerStart.h"
#include "RZ_PlayerStartSubsystem.h"
#include "RZ_ProximitySpawnManager.h"
#include "RZ_ProximitySpawningSubsystem.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

// The root component is what gives the pawn a location: an actor without one reports the origin
// wherever it is spawned, and the distance cases would then all measure from zero.
class ATwRulesTestPawn : public APawn
{
    DECLARE_CLASS(ATwRulesTestPawn, APawn)

public:
    ATwRulesTestPawn() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};
IMPLEMENT_CLASS(ATwRulesTestPawn);

// Like the pawn above, it needs a root so that the handler test can read back the location it
// asked for.
class ATwRulesTestActor : public AActor
{
    DECLARE_CLASS(ATwRulesTestActor, AActor)

public:
    ATwRulesTestActor() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};
IMPLEMENT_CLASS(ATwRulesTestActor);

namespace
{
// A world with a spawn manager (the conditions ask it), and players placed by the tests.
class FGameSpawnRules : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        // A fatal failure inside the base SetUp returns only from that function, so it has to be
        // checked here before World is used.
        if (HasFatalFailure()) return;
        GameState = World->GetGameState();
        if (!GameState)
        {
            // A world that already has a game state keeps it; otherwise one is spawned and set on
            // the world, so that both routes end with the same object in GameState and in the
            // world.
            GameState = World->SpawnActor<AGameStateBase>();
            World->SetGameState(GameState);
        }
        // Clearing the list makes the "no players" case start from zero players.
        GameState->PlayerArray.Reset();
        Manager = NewObject<URZ_ProximitySpawnManager>(World->GetSubsystem<URZ_ProximitySpawningSubsystem>());
        Manager->InitializeForActorType(nullptr);
    }

    // Puts a player in the world as a player state that owns a pawn at Location. The pawn is set
    // before the state is listed, so a listed player has a position from the start.
    void AddPlayer(const FVector& Location)
    {
        APlayerState* Player = World->SpawnActor<APlayerState>();
        Player->SetPawnPrivate(World->SpawnActor<ATwRulesTestPawn>(ATwRulesTestPawn::StaticClass(), Location, FRotator::ZeroRotator));
        GameState->AddPlayerState(Player);
    }

    // Builds the question a condition is asked: a candidate point and the manager asking. Tests
    // that need a missing manager clear ActorController on the copy they get.
    FRZ_SpawnConditionEvaluationContext At(const FVector& Location) const
    {
        FRZ_SpawnConditionEvaluationContext Context;
        Context.SpawnLocation = Location;
        Context.ActorController = Manager;
        return Context;
    }

    AGameStateBase* GameState = nullptr;
    URZ_ProximitySpawnManager* Manager = nullptr;
};
}

TEST_F(FGameSpawnRules, PlayersFartherThanTheMinimumDistanceLetASpawnPass)
{
    const URZ_SpawnCondition_MinDistanceFromPlayers* Condition = GetDefault<URZ_SpawnCondition_MinDistanceFromPlayers>();
    EXPECT_TRUE(Condition->EvaluateCondition(At(FVector::ZeroVector))) << "no players";
    AddPlayer(FVector(0.0, 0.0, 0.0));
    AddPlayer(FVector(10000.0, 0.0, 0.0));
    struct FCase
    {
        FVector Location;
        bool bPass;
    };
    // With players at X 0 and X 10000, a candidate exactly 2000 away is refused and one 2001 away
    // passes, so the limit itself does not count as far enough. The second case is straight up,
    // which shows that height counts. X 8000 is far from the first player but 2000 from the
    // second, so the nearest player decides; X 5000 is 5000 from both.
    const FCase Cases[] = {
        {FVector(2000.0, 0.0, 0.0), false}, {FVector(0.0, 0.0, 2001.0), true}, {FVector(8000.0, 0.0, 0.0), false}, {FVector(5000.0, 0.0, 0.0), true}};
    for (const FCase& Case : Cases) EXPECT_EQ(Condition->EvaluateCondition(At(Case.Location)), Case.bPass) << Case.Location.X << " " << Case.Location.Z;
}

TEST_F(FGameSpawnRules, CandidatesNearTheStartPointOutsideTheCaveAreRefused)
{
    URZ_PlayerStartSubsystem* Starts = World->GetSubsystem<URZ_PlayerStartSubsystem>();
    ASSERT_NE(Starts, nullptr);
    Starts->AddPlayerStart(World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), FVector(1000.0, 2000.0, 300.0), FRotator::ZeroRotator));
    // The distance is measured from the player start plus a fixed offset, not from the start actor
    // itself.
    const FVector Start = FVector(1000.0, 2000.0, 300.0) + URZ_PlayerStartSubsystem::StartPointOffsetOutsideOfCave;
    ASSERT_EQ(Starts->GetStartPointLocationOutsideOfCave(), Start);
    const URZ_MinDistanceFromStart_SpawnCondition* Condition = GetDefault<URZ_MinDistanceFromStart_SpawnCondition>();
    // The cases below are built around 1000, so a changed default stops the test here rather than
    // as a row of puzzling failures.
    ASSERT_EQ(Condition->MinimumDistanceFromStart, 1000.0f);
    struct FCase
    {
        FVector Offset;
        bool bPass;
    };
    // Here the limit itself passes, unlike the distance from players: 999 is refused and 1000 is
    // accepted. The distance is taken in three dimensions: -999 in Z alone is refused, and (600,
    // 0, 800) gives the square root of 360000 + 640000, exactly 1000, and passes.
    const FCase Cases[] = {
        {FVector(0.0, 0.0, 0.0), false},
        {FVector(999.0, 0.0, 0.0), false},
        {FVector(1000.0, 0.0, 0.0), true},
        {FVector(0.0, 0.0, -999.0), false},
        {FVector(600.0, 0.0, 800.0), true},
        {FVector(-1500.0, 0.0, 0.0), true},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Condition->EvaluateCondition(At(Start + Case.Offset)), Case.bPass) << Case.Offset.X << " " << Case.Offset.Z;
    }
    // The players' own start, about 11700 units from the point outside the cave, is far enough.
    EXPECT_TRUE(Condition->EvaluateCondition(At(FVector(1000.0, 2000.0, 300.0))));
    // The candidate sits right on the refused point, so a pass can only come from the missing
    // manager.
    FRZ_SpawnConditionEvaluationContext NoManager = At(Start);
    NoManager.ActorController = nullptr;
    EXPECT_TRUE(Condition->EvaluateCondition(NoManager)) << "no world to measure in";
}

TEST_F(FGameSpawnRules, RecordsNearACandidateInXAndYBlockIt)
{
    const URZ_SpawnCondition_SpawnBounds* Condition = GetDefault<URZ_SpawnCondition_SpawnBounds>();
    EXPECT_TRUE(Condition->EvaluateCondition(At(FVector::ZeroVector))) << "no records";
    // Its bounds reach from 5400 down to 5200 in X: 200 units beyond the 5000 cube.
    Manager->CreateActorRecord(FRZ_BudgetEntryHandle(), FVector(5300.0, 0.0, 90000.0));
    EXPECT_TRUE(Condition->EvaluateCondition(At(FVector::ZeroVector)));
    // Moved to X 250, the 5000 cube reaches X 5250 and overlaps the record's bounds, which begin
    // at 5200, by 50 units. The record is 90000 units up and still blocks.
    EXPECT_FALSE(Condition->EvaluateCondition(At(FVector(250.0, 0.0, 0.0)))) << "the height is not compared";
}

TEST_F(FGameSpawnRules, BlockingVolumesHoldTheirFacesAndNothingOutside)
{
    const URZ_SpawnCondition_IsNotInBlockingVolume* Condition = GetDefault<URZ_SpawnCondition_IsNotInBlockingVolume>();
    EXPECT_TRUE(Condition->EvaluateCondition(At(FVector::ZeroVector)));
    ARZ_SpawnBlockingVolume* Volume =
        World->SpawnActor<ARZ_SpawnBlockingVolume>(ARZ_SpawnBlockingVolume::StaticClass(), FVector(1000.0, 0.0, 0.0), FRotator::ZeroRotator);
    // With this extent the volume spans X 900 to 1100 and -100 to 100 in Y and Z. The extent is
    // set after spawning, so the condition must read the box as it is when asked.
    Volume->BrushComponent->SetBoxExtent(FVector(100.0, 100.0, 100.0));
    EXPECT_FALSE(Condition->EvaluateCondition(At(FVector(1100.0, 0.0, 0.0)))) << "on a face";
    EXPECT_FALSE(Condition->EvaluateCondition(At(FVector(1000.0, 50.0, -50.0))));
    EXPECT_TRUE(Condition->EvaluateCondition(At(FVector(1100.5, 0.0, 0.0))));
    Volume->Destroy();
    // The centre of the former volume passes at once, with no frame run after Destroy.
    EXPECT_TRUE(Condition->EvaluateCondition(At(FVector(1000.0, 0.0, 0.0))));
}

TEST_F(FGameSpawnRules, MorePlayersInACellScaleItsBudget)
{
    URZ_PlayersInCell_BudgetScaler* Scaler = NewObject<URZ_PlayersInCell_BudgetScaler>();
    FRZ_BudgetScaleContext Context;
    // Each player adds 0.5 to a base of 1, so three players give 1 + 3 × 0.5 = 2.5. An empty cell
    // keeps its budget unscaled.
    const float Expected[] = {1.0f, 1.5f, 2.0f, 2.5f};
    for (int32 Players = 0; Players < 4; ++Players)
    {
        Context.PlayersInCell = Players;
        EXPECT_FLOAT_EQ(Scaler->GetScale(Context), Expected[Players]);
    }
    // Context still holds three players from the loop, so the answer of 1 comes from the zero
    // rate: 1 + 3 × 0.
    Scaler->ScalePerPlayer = 0.0f;
    EXPECT_FLOAT_EQ(Scaler->GetScale(Context), 1.0f);
}

TEST_F(FGameSpawnRules, TheSimpleHandlerSpawnsDeferredOrReportsThatNothingCame)
{
    URZ_SimpleActor_ActorSpawnHandler* Handler = NewObject<URZ_SimpleActor_ActorSpawnHandler>(World->GetSubsystem<URZ_ProximitySpawningSubsystem>());
    TArray<AActor*> Delivered;
    FRZ_ActorSpawnRequest Request;
    Request.SpawnLocation = FVector(10.0, 20.0, 30.0);
    // The lambda keeps a reference to Delivered, which is declared before the request and so
    // outlives it.
    Request.OnSpawned = FOnActorSpawned::CreateLambda([&Delivered](AActor* Actor) { Delivered.Add(Actor); });
    {
        // The scope confines the log capture to the request that is meant to fail.
        FLogCapture Capture;
        // No class is set yet. The handler must still call OnSpawned once, with null, so that the
        // requester learns the request is over.
        Handler->OnRequestSpawnActor(Request);
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogRZ_SimpleActorSpawnHandler")), ELogVerbosity::Warning,
                                     TEXT("URZ_SimpleActor_ActorSpawnHandler::OnRequestSpawnActor: Failed to spawn actor of class None.")));
        ASSERT_EQ(Delivered.Num(), 1);
        EXPECT_EQ(Delivered[0], nullptr);
    }
    Handler->ActorClassToSpawn = ATwRulesTestActor::StaticClass();
    Handler->OnRequestSpawnActor(Request);
    // The same request is used again, so the count goes from one to two and the new actor is at
    // index 1.
    ASSERT_EQ(Delivered.Num(), 2);
    ASSERT_NE(Delivered[1], nullptr);
    EXPECT_FALSE(Delivered[1]->HasActorBegunPlay()) << "construction is left to the manager";
    EXPECT_EQ(Delivered[1]->GetActorLocation(), FVector(10.0, 20.0, 30.0));
}
