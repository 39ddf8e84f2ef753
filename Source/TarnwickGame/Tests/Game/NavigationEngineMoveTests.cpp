// The engine's own AI moves over the grid navigation of a game world: the controller's move and the
// behaviour-tree move node both walk the grid path round a wall that stands across the straight way.

#include "AISystem/Actions/RZ_BtMoveToTask.h"
#include "AISystem/RZ_NavigationFunctionLibrary.h"
#include "AISystem/TarnwickAIController.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickGridNavigationData.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "Navigation/TarnwickPurroNavigation.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "NavigationPlanTestTypes.h"

#include "AI/NavigationSystem.h"
#include "AIController.h"
#include "Async/TaskGraphInterfaces.h"
#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtProviders.h"
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/WorldSettings.h"
#include "Physics/PhysicsScene.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

// A wall for the walkers to go round.
class AEngineMoveTestWall : public AActor
{
    DECLARE_CLASS(AEngineMoveTestWall, AActor)

public:
    AEngineMoveTestWall()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        // The box is the root, so the spawn location given in SetUp is the centre of the box.
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(AEngineMoveTestWall).Property("Box", &ThisClass::Box, CPF_None);

namespace
{
using namespace NavPlanTest;

class FEngineMoveGround : public IPhysicsHeightField
{
public:
    // The same height everywhere. It matches the foot of the wall, whose centre at Z 110 less a
    // half height of 100 gives 10.
    double GetHeight(double, double) const override { return 10.0; }
};

// Tiles (0..4, 0..2, 0) but for (2, 0) and (2, 1), where a wall stands: the only way from the first
// row's west end to its east end goes round by the third row.
FPartRef MakeWalledYard()
{
    // In column 2 only Y = 2 passes, so 13 of the 15 tiles are open. Coordinates outside the yard
    // are refused too, which lets the neighbour test below run off the edge without a check of its
    // own.
    const auto Open = [](int32 X, int32 Y) { return X >= 0 && X < 5 && Y >= 0 && Y < 3 && !(X == 2 && Y < 2); };
    TArray<FTarnwickTile> Tiles;
    TArray<std::pair<FTarnwickTile, FTarnwickTile>> Links;
    for (int32 X = 0; X < 5; ++X)
    {
        for (int32 Y = 0; Y < 3; ++Y)
        {
            if (!Open(X, Y)) continue;
            Tiles.Add({X, Y, 0});
            for (const auto& [DX, DY] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
            {
                // A link goes one way. The return link is added when the loops reach the
                // neighbour, so (0, 0) and (1, 0) are joined by two entries, while links into the
                // wall or off the yard are left out.
                if (Open(X + DX, Y + DY)) Links.Add({{X, Y, 0}, {X + DX, Y + DY, 0}});
            }
        }
    }
    return MakePlanPart({0, 0, 0}, Tiles, {0, 0, 0}, Links);
}

class NavigationEngineMove : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The yard stands for the whole navigation: nothing is analysed that could replace it.
        GetMutableDefault<UTarnwickNavigationDeveloperSettings>()->EnablePurroNav = false;
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("EngineMoveMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        // SetGameMode takes its class from the world settings, so the default has to be in place
        // before that call. The first test relies on getting this mode back.
        World->GetWorldSettings()->DefaultGameMode = ATarnwickGameMode::StaticClass();
        ASSERT_TRUE(World->SetGameMode(FURL(TEXT("EngineMoveMap"))));
        World->InitializeActorsForPlay(FURL(TEXT("EngineMoveMap")));
        World->BeginPlay();
        AActor* Ground = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        World->SetCollisionTerrain(Ground, MakeShared<FEngineMoveGround>());
        AEngineMoveTestWall* Wall = World->SpawnActor<AEngineMoveTestWall>(AEngineMoveTestWall::StaticClass(), FVector(250, 95, 110), FRotator::ZeroRotator);
        // The extent is half the size, so the box spans X 210 to 290, Y 0 to 190 and Z 10 to 210.
        // It covers most of the two closed tiles and leaves the third row, which begins at Y 200,
        // free to walk.
        Wall->Box->SetBoxExtent(FVector(40, 95, 100));

        Asset = NewObject<UNavGenerationDataAsset>(GetTransientPackage());
        // The grid is looked up by asset and world. The creature is registered with this same
        // Asset below, which is what makes its queries answer from the yard published here.
        URZ_WorldGridController* Grid = UTarnwickNavigationFunctionLibrary::GetGridForAgent(Asset, World);
        ASSERT_NE(Grid, nullptr);
        FPlanWorld Plan;
        Plan.Place(MakeWalledYard(), 1);
        Grid->PublishSnapshots(Plan.Publish());

        Creature = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(PlanTileFloor({0, 0, 0}) + FVector(0, 0, 100)));
        // Path following then moves the creature through acceleration input instead of requesting
        // a velocity directly.
        Creature->GetCharacterMovement()->bUseAccelerationForPaths = true;
        AI = World->SpawnActor<ATarnwickAIController>(ATarnwickAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        AI->Possess(Creature);
        // Path queries for a creature depend on this registration. The Stranger characters in the
        // tests go without it and get no path.
        UTarnwickNavigationFunctionLibrary::RegisterNavGridAgent(Creature, Asset, World);
        // Thirty frames are one second of game time, in which the creature, spawned above the
        // floor, can settle before a test reads Feet().
        Tick(30);
    }
    void TearDown() override
    {
        // The setting lives on the class default object, which outlives the world and is shared by
        // the whole process, so it is put back for the tests that run afterwards.
        GetMutableDefault<UTarnwickNavigationDeveloperSettings>()->EnablePurroNav = true;
        // TearDown runs even when an assertion stopped SetUp early, so World may still be null
        // here.
        if (World && IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
    }
    void Tick(int32 Frames)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame) World->Tick(LEVELTICK_All, 1.0f / 30.0f);
    }
    // The grid's points lie on the floor, while the actor's location is the middle of its capsule.
    // Comparing the two needs the feet.
    FVector Feet() const { return URZ_CharacterFunctionLibrary::GetFeetTransform(Creature).GetLocation(); }
    // Ticks until Done or MaxFrames, noting the farthest north (Y) the creature went.
    template <typename TDone>
    double WalkUntil(TDone Done, int32 MaxFrames = 900)
    {
        double FarthestY = Feet().Y;
        // Done is asked before each frame, so a condition that already holds costs no tick. The
        // default of 900 frames is 30 seconds of game time. When they run out the loop just ends,
        // and the caller has to check whether its condition was met.
        for (int32 Frame = 0; Frame < MaxFrames && !Done(); ++Frame)
        {
            Tick(1);
            FarthestY = std::max(FarthestY, Feet().Y);
        }
        return FarthestY;
    }

    UWorld* World = nullptr;
    UNavGenerationDataAsset* Asset = nullptr;
    ACharacter* Creature = nullptr;
    ATarnwickAIController* AI = nullptr;
};

// In the first row beyond the wall: a straight walk from tile (0, 0) would cross the closed tile
// (2, 0) and meet the box.
const FVector EastEnd = PlanTileFloor({4, 0, 0});

TEST_F(NavigationEngineMove, TheGameModesNavigationIsTheWorldsNavigationData)
{
    ATarnwickGameMode* Mode = Cast<ATarnwickGameMode>(World->GetAuthGameMode());
    ASSERT_NE(Mode, nullptr);
    const UTarnwickPurroNavigation* Purro = UTarnwickNavigationFunctionLibrary::GetPurroNavigation(World);
    ASSERT_NE(Purro, nullptr);
    ASSERT_NE(Purro->GetGridNavigationData(), nullptr);
    EXPECT_EQ(UNavigationSystemV1::GetCurrent(World)->GetDefaultNavDataInstance(), Purro->GetGridNavigationData());

    // The querier is the controller, although it was the creature that was registered, so this
    // passes only if the query goes from controller to pawn.
    FNavPathSharedPtr Path = Purro->GetGridNavigationData()->FindPath(Feet(), EastEnd, nullptr, AI);
    ASSERT_TRUE(Path) << "a controller asks for its pawn";
    EXPECT_EQ(Path->GetPathPoints()[0].Location, Feet()) << "the path starts where the creature stands";
    EXPECT_EQ(Path->GetEndLocation(), EastEnd);
    bool bThirdRow = false;
    // With tiles of 100, Y above 200 is the third row, the one row open at X = 2. A single such
    // point is enough to show the detour.
    for (const FNavPathPoint& Point : Path->GetPathPoints()) bThirdRow |= Point.Location.Y > 200.0;
    EXPECT_TRUE(bThirdRow) << "round the wall";

    ACharacter* Stranger = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(PlanTileFloor({1, 0, 0}) + FVector(0, 0, 100)));
    // Start and goal are those of the query that succeeded above, so the missing registration is
    // the one thing that can make this fail.
    EXPECT_FALSE(Purro->GetGridNavigationData()->FindPath(Feet(), EastEnd, nullptr, Stranger)) << "no navigation registered for it";
    EXPECT_FALSE(Purro->GetGridNavigationData()->FindPath(Feet(), EastEnd, nullptr, nullptr));
    // Here the querier is the registered creature, which leaves the goal, far outside the five by
    // three tiles, as the cause of the failure.
    EXPECT_FALSE(Purro->GetGridNavigationData()->FindPath(Feet(), FVector(5000, 5000, 10), nullptr, Creature)) << "off the grid";
}

TEST_F(NavigationEngineMove, TheControllersMoveWalksTheGridPathRoundTheWall)
{
    FAIMoveRequest Request(EastEnd);
    Request.AcceptanceRadius = 20.0f;
    FNavPathSharedPtr Followed;
    ASSERT_EQ(AI->MoveTo(Request, &Followed).Code, EPathFollowingRequestResult::RequestSuccessful);
    ASSERT_TRUE(Followed);
    // A direct path would consist of a start and an end alone, so a third point means the grid
    // path was handed to the follower.
    EXPECT_GT(Followed->GetPathPoints().Num(), 2) << "not the straight line";
    TOptional<FPathFollowingResult> Ended;
    AI->GetPathFollowingComponent()->OnRequestFinished.AddLambda([&Ended](FAIRequestID, const FPathFollowingResult& Result) { Ended = Result; });
    const double FarthestY = WalkUntil([&Ended] { return Ended.IsSet(); });
    ASSERT_TRUE(Ended.IsSet());
    EXPECT_EQ(Ended->Code, EPathFollowingResult::Success);
    EXPECT_GT(FarthestY, 200.0) << "it went by the third row";
    // The capsule's radius is added to the acceptance radius because arrival may be counted from
    // the capsule's edge. A radius of 30, for instance, would allow the feet to stop up to 50 from
    // the goal.
    EXPECT_LE(FVector::Dist2D(Feet(), EastEnd), 20.0 + Creature->GetCapsuleComponent()->GetScaledCapsuleRadius());

    ACharacter* Stranger = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(PlanTileFloor({0, 2, 0}) + FVector(0, 0, 100)));
    ATarnwickAIController* StrangerAI = World->SpawnActor<ATarnwickAIController>(ATarnwickAIController::StaticClass(), FTransform());
    StrangerAI->Possess(Stranger);
    EXPECT_EQ(StrangerAI->MoveTo(FAIMoveRequest(EastEnd)).Code, EPathFollowingRequestResult::Failed)
        << "a creature the grid does not know gets no path (and no straight walk into the wall)";
}

TEST_F(NavigationEngineMove, TheBehaviourTreeMoveNodeWalksTheGridPath)
{
    UBtNodeDefinition* Root = UBtNodeDefinition::MakeNode(URZ_BtMoveToTask::StaticClass(), TEXT("MoveTo"))
                                  ->With(TEXT("Destination"), UBtVectorProvider::Constant(EastEnd))
                                  ->With(TEXT("AcceptableRadius"), UBtFloatProvider::Constant(20.0));
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    ASSERT_TRUE(Definition->Compile(Root)) << *Definition->GetLastError();
    UBtContext* Context = NewObject<UBtContext>();
    // The context names the creature alone; neither the controller nor the grid's asset is passed
    // to the tree.
    Context->Owner = Creature;
    UBtInstance* Instance = NewObject<UBtInstance>();
    ASSERT_TRUE(Instance->Initialize(Definition, Context)) << *Instance->GetLastError();
    ASSERT_TRUE(Instance->Start());
    EBtResult Result = EBtResult::Running;
    // The condition does work of its own: it ticks the tree. As WalkUntil asks it once ahead of
    // each world tick, tree and world advance by the same 1/30 s, tree first. If the frames run
    // out, Result is still Running and the check below fails.
    const double FarthestY = WalkUntil([&] {
        Result = Instance->Tick(1.0 / 30.0);
        return Result != EBtResult::Running;
    });
    EXPECT_EQ(Result, EBtResult::Success);
    EXPECT_GT(FarthestY, 200.0) << "it went by the third row";
    EXPECT_LE(FVector::Dist2D(Feet(), EastEnd), 20.0 + Creature->GetCapsuleComponent()->GetScaledCapsuleRadius());
}

// The navigation library's queries for a creature answer from the yard's grid.
TEST_F(NavigationEngineMove, TheNavigationLibraryProjectsTestsAndPicksPointsOnTheGrid)
{
    FVector Projected;
    ASSERT_TRUE(URZ_NavigationFunctionLibrary::ProjectPointToNavigation(AI, PlanTileFloor({3, 2, 0}) + FVector(5, -5, 40), Projected, nullptr,
                                                                        FVector(50, 50, 100)));
    // The point given lies 5 aside and 40 above the floor point, inside the extent of 50, 50 and
    // 100. The answer must be the tile's own point, not the input moved down to the floor.
    EXPECT_EQ(Projected, PlanTileFloor({3, 2, 0})) << "the walkable point of the tile the point is in";
    EXPECT_FALSE(URZ_NavigationFunctionLibrary::ProjectPointToNavigation(AI, PlanTileFloor({3, 2, 0}) + FVector(0, 0, 400), Projected, nullptr,
                                                                         FVector(50, 50, 100)))
        << "beyond the extent";

    EXPECT_TRUE(URZ_NavigationFunctionLibrary::TestPathToLocationSynchronously(AI, Feet(), EastEnd, Creature, nullptr));
    // The goal is the same far point as in the path test, well outside the yard.
    EXPECT_FALSE(URZ_NavigationFunctionLibrary::TestPathToLocationSynchronously(AI, Feet(), FVector(5000, 5000, 10), Creature, nullptr));

    for (int32 Try = 0; Try < 5; ++Try)
    {
        FVector Random;
        // The radius is wide enough to tempt: the centre of closed tile (2, 0) is 200 from the
        // centre of tile (0, 0), within 250. If it is never returned, that is because of the grid
        // and not because of the distance.
        ASSERT_TRUE(URZ_NavigationFunctionLibrary::GetRandomReachablePointInRadius(AI, Feet(), Random, 250.0f, nullptr)) << Try;
        EXPECT_LE(FVector::Dist2D(Random, Feet()), 250.0) << Try;
        // Converting the point to its tile and back must give the same point, which shows that
        // tile points are returned and not arbitrary positions inside a tile.
        const FTarnwickTile Tile = UTileFunctionLibrary::GetTileByWorld(Random, PlanTileSize);
        EXPECT_EQ(Random, PlanTileFloor(Tile)) << "a walkable point of a tile: " << Try;
        EXPECT_FALSE(Tile.X == 2 && Tile.Y < 2) << "never where the wall stands: " << Try;
    }
}
}
