/*
 * Runs the navigation component, its system controller and the function library against a real
 * world built for each set-up. The component owns a system controller, which hands out one world
 * grid controller per generation data asset; the library's static queries reach that controller
 * through the world's game mode. StartWorld builds the world and fills the fixture's shared
 * pointers, and TearDown takes the world down again. PublishCorridor, called after StartWorld,
 * publishes a ready-made part, so path and reachability tests need no surface analysis. The last
 * test needs no world and only inspects reflected function flags.
 */
#include "Navigation/PurroTrace.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavGrid.h"
#include "Navigation/TarnwickNavGridSystemController.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "Navigation/TarnwickPurroNavigation.h"
#include "Navigation/TarnwickPurroNavigationSubsystem.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "NavigationPlanTestTypes.h"

#include "Async/TaskGraphInterfaces.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/WorldSettings.h"
#include "HAL/PlatformProcess.h"
#include "Performance/TarnwickPerformanceDebugMenu.h"
#include "UObject/Class.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
using namespace NavPlanTest;

// How the world under test is set up.
enum class ENavTestWorld
{
    WithComponent,    // the game's game mode carrying the navigation component
    WithoutComponent, // the game's game mode with its component destroyed
    OtherGameMode,    // an engine game mode carrying the component
    Client,           // a client: no authority game mode
};

// The members are plain pointers, which do not keep their objects alive; tests that collect
// garbage rely on the references held by the navigation objects.
class NavigationSystemController : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The timers are static and outlive a test, and some tests check that a timer is set, so
        // none may be left over.
        UTarnwickPerformanceDebugMenu::ClearAllTimers();
        // World is null when a test has already destroyed its own world, so the world is not
        // destroyed twice.
        if (World && IsValid(World))
        {
            World->DestroyWorld(false);
        }
        World = nullptr;
        CollectGarbage();
        // Tasks still queued for the game thread run here, after the world is gone, instead of in
        // the middle of the next test.
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
    }

    // Returns void because the ASSERT_ macros need it; a failed one leaves only this function. The
    // order matters: net mode before InitWorld, game mode and component before play begins,
    // character last.
    void StartWorld(ENavTestWorld Kind)
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("NavSystemMap")));
        ASSERT_NE(World, nullptr);
        if (Kind == ENavTestWorld::Client)
        {
            // A client gets no game mode at all, so Navigation stays null and the lookups have
            // nothing to start from.
            World->SetNetMode(NM_Client);
        }
        World->InitWorld();
        if (Kind != ENavTestWorld::Client)
        {
            // The URL names no game mode, so SetGameMode falls back on this default; it has to be
            // set first.
            World->GetWorldSettings()->DefaultGameMode =
                Kind == ENavTestWorld::OtherGameMode ? AGameMode::StaticClass() : ATarnwickGameMode::StaticClass();
            ASSERT_TRUE(World->SetGameMode(FURL(TEXT("NavSystemMap"))));
            // The typed getter gives null for the engine's AGameMode, which sends OtherGameMode to
            // the branch that adds a component by hand.
            if (ATarnwickGameMode* Mode = World->GetAuthGameMode<ATarnwickGameMode>())
            {
                // The game's game mode carries its own component; "without" takes it away before play.
                ASSERT_NE(Mode->PurroNavigation, nullptr);
                if (Kind == ENavTestWorld::WithoutComponent)
                {
                    // Navigation is not assigned on this path, so System() returns null for this
                    // set-up as it does for a client.
                    Mode->PurroNavigation->DestroyComponent();
                }
                else
                {
                    Navigation = Mode->PurroNavigation;
                }
            }
            else
            {
                // This component works like any other, but its owner is not the game's game mode.
                // Lookups are expected to miss it, which shows that they go by the game mode and
                // not by searching for a component.
                Navigation = NewObject<UTarnwickPurroNavigation>(World->GetAuthGameMode(), TEXT("PurroNavigation"));
                Navigation->RegisterComponent();
            }
        }
        // The component is registered by now, so it begins play together with the world and can
        // create its system controller.
        World->InitializeActorsForPlay(FURL(TEXT("NavSystemMap")));
        World->BeginPlay();
        // The feet stand on tile (0, 0, 0), the first tile of the corridor that PublishCorridor
        // lays.
        Character = SpawnCharacterAt(PlanTileFloor({0, 0, 0}));
        Asset = NewObject<UNavGenerationDataAsset>(GetTransientPackage());
    }

    // A character whose feet stand at Feet.
    ACharacter* SpawnCharacterAt(const FVector& Feet) const
    {
        // Spawning puts the actor's origin at Feet, not its feet. The second step measures the gap
        // and moves the actor by it: with feet 50 below the origin and Feet at Z 0, they start at
        // -50 and the offset is 0 - (-50) = 50.
        ACharacter* Spawned = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(Feet));
        const FVector Offset = Feet - URZ_CharacterFunctionLibrary::GetFeetTransform(Spawned).GetLocation();
        Spawned->SetActorLocation(Spawned->GetActorLocation() + Offset);
        return Spawned;
    }

    // Null when the set-up left Navigation empty, and also once the component has ended play.
    UTarnwickNavGridSystemController* System() const { return Navigation ? Navigation->GetNavGridSystemController() : nullptr; }

    // Publishes one corridor part, tiles (0..4, 0, 0), into the asset's controller.
    void PublishCorridor()
    {
        // The asset has no controller yet when the tests call this, so the lookup has to create
        // it.
        URZ_WorldGridController* Controller = UTarnwickNavigationFunctionLibrary::GetGridForAgent(Asset, World);
        ASSERT_NE(Controller, nullptr);
        Corridor = MakeCorridor(5);
        FPlanWorld Plan;
        Plan.Place(Corridor, 1);
        // Publishing directly takes the place of the analyses and the world grid task: queries see
        // the corridor at once, without a tick or a registered character.
        Controller->PublishSnapshots(Plan.Publish());
    }

    UWorld* World = nullptr;
    // Null for the client and for the game mode without its component; set for the other two
    // set-ups.
    UTarnwickPurroNavigation* Navigation = nullptr;
    ACharacter* Character = nullptr;
    UNavGenerationDataAsset* Asset = nullptr;
    // Kept because the actor query takes the starting part itself; null until PublishCorridor has
    // run.
    FPartRef Corridor;
};

TEST_F(NavigationSystemController, BeginPlayCreatesTheSystemControllerAndEndPlayDestroysItsControllers)
{
    StartWorld(ENavTestWorld::WithComponent);
    ASSERT_TRUE(Navigation->HasBegunPlay());
    UTarnwickNavGridSystemController* SystemController = System();
    ASSERT_NE(SystemController, nullptr);
    EXPECT_EQ(SystemController->GetWorld(), World);
    // The trace code keeps its navigation world globally, so beginning play must have pointed it
    // at this world.
    EXPECT_EQ(PurroTrace::GetNavigationWorld(), World);
    EXPECT_EQ(Navigation->GetNavigationSubsystem(), World->GetSubsystem<UTarnwickPurroNavigationSubsystem>());
    EXPECT_EQ(UTarnwickNavigationFunctionLibrary::GetPurroNavigation(Character), Navigation);

    // One controller per asset, created on first use with the asset's generation data, kept alive.
    Asset->EditNavGenerationData().TileSize = 50;
    UNavGenerationDataAsset* Other = NewObject<UNavGenerationDataAsset>(GetTransientPackage());
    URZ_WorldGridController* First = SystemController->GetOrCreateWorldGridController(Asset);
    ASSERT_NE(First, nullptr);
    // The asset's tile size was changed before the first request, so 50 here shows that the
    // controller received the asset's data.
    EXPECT_EQ(First->GetNavGenerationData().TileSize, 50);
    EXPECT_EQ(First->GetWorld(), World);
    EXPECT_EQ(SystemController->GetOrCreateWorldGridController(Asset), First);
    URZ_WorldGridController* Second = SystemController->GetOrCreateWorldGridController(Other);
    EXPECT_NE(Second, First);
    EXPECT_EQ(SystemController->GetOrCreateWorldGridController(nullptr), nullptr);
    // Asset and Other make two; neither the repeated request nor the null one added an entry.
    EXPECT_EQ(SystemController->GetWorldGridControllers().Num(), 2);
    // First is only a local pointer here, so it survives the collection only if the navigation
    // objects refer to it.
    CollectGarbage();
    EXPECT_TRUE(IsValid(First));
    EXPECT_EQ(SystemController->FindWorldGridController(Asset), First);

    // A registered character and one tick give the controller grids, so that the teardown below
    // has a grid to destroy too.
    First->RegisterCharacter(Character);
    First->Tick();
    ASSERT_FALSE(First->GetGrids().IsEmpty());
    UTarnwickNavGrid* Grid = First->GetGrids().begin()->Value.Get();

    // Ends play on the component alone while the world lives on. No garbage may be collected
    // between this call and the checks below: the destroyed objects are invalid but still in
    // memory, which is what lets IsValid and the emptied map be read.
    Navigation->EndPlay(EEndPlayReason::Destroyed);
    EXPECT_EQ(Navigation->GetNavGridSystemController(), nullptr);
    EXPECT_EQ(Navigation->GetNavigationSubsystem(), nullptr);
    EXPECT_FALSE(IsValid(SystemController));
    EXPECT_FALSE(IsValid(First));
    EXPECT_FALSE(IsValid(Second));
    EXPECT_FALSE(IsValid(Grid));
    EXPECT_TRUE(SystemController->GetWorldGridControllers().IsEmpty());
}

TEST_F(NavigationSystemController, TheComponentTicksTheControllersThenHandsFinishedWorkBack)
{
    StartWorld(ENavTestWorld::WithComponent);
    // Cleared after the world has started, so a tick timer found below can only come from the
    // TickComponent call in this test.
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
    URZ_WorldGridController* Controller = UTarnwickNavigationFunctionLibrary::GetGridForAgent(Asset, World);
    ASSERT_NE(Controller, nullptr);
    Controller->RegisterCharacter(Character);

    // One direct tick, without ticking the world. The 27 grids expected are 3 x 3 x 3: the
    // character's own grid tile and its 26 neighbours.
    Navigation->TickComponent(0.1f, LEVELTICK_All, nullptr);
    // The controller ticked: the character's partitions exist, three of them are analysed.
    EXPECT_EQ(Controller->GetGrids().Num(), 27);
    EXPECT_EQ(Controller->GetActiveGrids().Num(), 3);
    EXPECT_TRUE(UTarnwickPerformanceDebugMenu::GetTimerText(FName(UTarnwickPurroNavigation::TickTimerName), NAME_None).IsSet());

    // The subsystem, ticked by the component only, hands the analyses and then the world grid task back.
    const auto Connected = [Controller] {
        // A null map counts as not connected yet, so the test can poll from the first frame on.
        const auto Snapshots = Controller->GetSnapshots();
        return Snapshots.TilePartsByGridTile && Snapshots.TilePartsByGridTile->Num() > 0;
    };
    bool bConnected = false;
    // Bounded by a number of frames, so work that is never handed back fails the expectation
    // instead of hanging the run. Each frame ticks the component, runs the game-thread tasks and
    // then yields so that worker threads can get on.
    for (int32 Frame = 0; Frame < 200000 && !bConnected; ++Frame)
    {
        Navigation->TickComponent(0.1f, LEVELTICK_All, nullptr);
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        FPlatformProcess::YieldThread();
        bConnected = Connected();
    }
    EXPECT_TRUE(bConnected);
}

TEST_F(NavigationSystemController, TheAgentRegistryKeepsOneAssetPerCharacter)
{
    StartWorld(ENavTestWorld::WithComponent);
    UNavGenerationDataAsset* Other = NewObject<UNavGenerationDataAsset>(GetTransientPackage());
    EXPECT_EQ(UTarnwickNavigationFunctionLibrary::GetNavGridAgent(Character), nullptr);
    UTarnwickNavigationFunctionLibrary::RegisterNavGridAgent(Character, Asset, World);
    EXPECT_EQ(UTarnwickNavigationFunctionLibrary::GetNavGridAgent(Character), Asset);
    // A second registration replaces the first: the lookup gives Other and the registry still
    // holds one entry.
    UTarnwickNavigationFunctionLibrary::RegisterNavGridAgent(Character, Other, World);
    EXPECT_EQ(UTarnwickNavigationFunctionLibrary::GetNavGridAgent(Character), Other);
    EXPECT_EQ(System()->GetCharacterNavGenerationData().Num(), 1);
    // The registry has to keep the registered asset alive through the collection by itself.
    CollectGarbage();
    EXPECT_EQ(System()->FindCharacterNavGenerationData(Character), Other);
    UTarnwickNavigationFunctionLibrary::UnregisterNavGridAgent(Character, World);
    EXPECT_EQ(UTarnwickNavigationFunctionLibrary::GetNavGridAgent(Character), nullptr);
    // Unregistering removes the entry as a whole rather than leaving the character with a null
    // asset.
    EXPECT_TRUE(System()->GetCharacterNavGenerationData().IsEmpty());
}

TEST_F(NavigationSystemController, WithoutTheGameModesComponentEveryLookupFails)
{
    const struct
    {
        const char* Name;
        ENavTestWorld Kind;
    } Cases[] = {
        {"client", ENavTestWorld::Client},
        {"no component", ENavTestWorld::WithoutComponent},
        {"other game mode", ENavTestWorld::OtherGameMode},
    };
    // All cases run inside one test, so TearDown comes only once, at the end; each round therefore
    // builds and destroys its own world.
    for (const auto& C : Cases)
    {
        StartWorld(C.Kind);
        SCOPED_TRACE(C.Name);
        const TSharedPtr<FPathPlan> Plan = std::make_shared<FPathPlan>();
        const FTarnwickMoveRequest Settings = UTarnwickNavigationFunctionLibrary::MakeMoveRequest(Asset, PlanTileFloor({4, 0, 0}));
        EXPECT_EQ(UTarnwickNavigationFunctionLibrary::GetPurroNavigation(World), nullptr);
        EXPECT_EQ(UTarnwickNavigationFunctionLibrary::TryFindGridTilePath(World, Plan, Asset, Settings, PlanTileFloor({0, 0, 0})),
                  EPathPlanRequestResult::Failed_Invalid);
        EXPECT_EQ(UTarnwickNavigationFunctionLibrary::TryFindTilePath(World, Plan, Asset, Settings, PlanTileFloor({0, 0, 0})),
                  EPathPlanRequestResult::Failed_Invalid);
        EXPECT_FALSE(UTarnwickNavigationFunctionLibrary::IsLocationReachable(Character, PlanTileFloor({4, 0, 0})));
        EXPECT_EQ(UTarnwickNavigationFunctionLibrary::GetGridForAgent(Asset, World), nullptr);
        // Registering without a component must do nothing, and the lookup after it shows that no
        // asset was stored.
        UTarnwickNavigationFunctionLibrary::RegisterNavGridAgent(Character, Asset, World);
        EXPECT_EQ(UTarnwickNavigationFunctionLibrary::GetNavGridAgent(Character), nullptr);
        // Starts as a success so that the failure checked below must have been written by the
        // call.
        EPathPlanRequestResult Grid = EPathPlanRequestResult::Success_PathFound;
        const FPathPlan Found = UTarnwickNavigationFunctionLibrary::TryFindPath(World, PlanTileFloor({0, 0, 0}), PlanTileFloor({4, 0, 0}), Asset,
                                                                                nullptr, &Grid);
        EXPECT_EQ(Grid, EPathPlanRequestResult::Failed_Invalid);
        EXPECT_FALSE(Found.IsValid());
        World->DestroyWorld(false);
        World = nullptr;
        // StartWorld sets Navigation only for some kinds, so a pointer left from one round could
        // otherwise reach the next.
        Navigation = nullptr;
        CollectGarbage();
    }
}

TEST_F(NavigationSystemController, TheLibraryQueriesTheAssetsControllerThroughTheComponent)
{
    StartWorld(ENavTestWorld::WithComponent);
    PublishCorridor();
    // Cleared after publishing, so the timers checked below belong to the queries.
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
    const FName GridTimer(UTarnwickNavigationFunctionLibrary::GridTilePathTimerName);
    const FName TileTimer(UTarnwickNavigationFunctionLibrary::TilePathTimerName);

    // The two-level query without a controller, timed level by level.
    EPathPlanRequestResult Grid = EPathPlanRequestResult::Failed_Invalid;
    const FPathPlan Found =
        UTarnwickNavigationFunctionLibrary::TryFindPath(World, PlanTileFloor({0, 0, 0}), PlanTileFloor({4, 0, 0}), Asset, nullptr, &Grid);
    EXPECT_EQ(Grid, EPathPlanRequestResult::Success_PathFound);
    ASSERT_TRUE(Found.IsValid());
    EXPECT_EQ(Found.TilePath.GetLastPathPoint(), TOptional<FTarnwickTile>(FTarnwickTile(4, 0, 0)));
    EXPECT_TRUE(UTarnwickPerformanceDebugMenu::GetTimerText(GridTimer, NAME_None).IsSet());
    EXPECT_TRUE(UTarnwickPerformanceDebugMenu::GetTimerText(TileTimer, NAME_None).IsSet());
    // Already at the goal: only the part level runs.
    UTarnwickNavigationFunctionLibrary::TryFindPath(World, FVector(452, 50, 50), FVector(450, 50, 50), Asset, nullptr, &Grid);
    // The start is 2 units from the goal on X, and both lie in tile 4, which spans 400..500.
    EXPECT_EQ(Grid, EPathPlanRequestResult::Success_AlreadyAtGoal);
    EXPECT_TRUE(UTarnwickPerformanceDebugMenu::GetTimerText(GridTimer, NAME_None).IsSet());
    // The first query had set this timer and the test clears nothing in between, so the old time
    // must be gone once a query has run without the tile level.
    EXPECT_FALSE(UTarnwickPerformanceDebugMenu::GetTimerText(TileTimer, NAME_None).IsSet());

    // The single levels on one plan.
    const TSharedPtr<FPathPlan> Plan = std::make_shared<FPathPlan>();
    const FTarnwickMoveRequest Settings = UTarnwickNavigationFunctionLibrary::MakeMoveRequest(Asset, PlanTileFloor({4, 0, 0}));
    // The part level goes first and stores its chain in the plan, here the corridor's single part;
    // the tile level then completes the same plan.
    EXPECT_EQ(UTarnwickNavigationFunctionLibrary::TryFindGridTilePath(World, Plan, Asset, Settings, PlanTileFloor({0, 0, 0})),
              EPathPlanRequestResult::Success_PathFound);
    EXPECT_EQ(Plan->GridTilePartPath.GridTileParts.Num(), 1);
    EXPECT_EQ(UTarnwickNavigationFunctionLibrary::TryFindTilePath(World, Plan, Asset, Settings, PlanTileFloor({0, 0, 0})),
              EPathPlanRequestResult::Success_PathFound);
    EXPECT_TRUE(Plan->IsValid());

    // From a given part and tile, with the actor's registered asset.
    const TSharedPtr<FPathPlan> ActorPlan = std::make_shared<FPathPlan>();
    // Gives the actor's plan its chain of parts; the result is not checked because the same query
    // was checked above.
    UTarnwickNavigationFunctionLibrary::TryFindGridTilePath(World, ActorPlan, Asset, Settings, PlanTileFloor({0, 0, 0}));
    // This query is not given an asset but finds it through the actor's registration, so it fails
    // although the corridor is published.
    EXPECT_EQ(UTarnwickNavigationFunctionLibrary::TryFindTilePathForActor(ActorPlan, Character, Settings, Corridor, {0, 0, 0}),
              EPathPlanRequestResult::Failed_Invalid)
        << "no registered asset";
    UTarnwickNavigationFunctionLibrary::RegisterNavGridAgent(Character, Asset, World);
    EXPECT_EQ(UTarnwickNavigationFunctionLibrary::TryFindTilePathForActor(ActorPlan, Character, Settings, nullptr, {0, 0, 0}),
              EPathPlanRequestResult::Failed_Invalid)
        << "no part";
    EXPECT_EQ(UTarnwickNavigationFunctionLibrary::TryFindTilePathForActor(ActorPlan, nullptr, Settings, Corridor, {0, 0, 0}),
              EPathPlanRequestResult::Failed_Invalid)
        << "no actor";
    // The same arguments as in the first failing call; only the registration made since then
    // differs.
    EXPECT_EQ(UTarnwickNavigationFunctionLibrary::TryFindTilePathForActor(ActorPlan, Character, Settings, Corridor, {0, 0, 0}),
              EPathPlanRequestResult::Success_PathFound);
    EXPECT_EQ(ActorPlan->TilePath.GetLastPathPoint(), TOptional<FTarnwickTile>(FTarnwickTile(4, 0, 0)));
}

TEST_F(NavigationSystemController, CharactersReachWhatSnapsOntoTheGridNearby)
{
    StartWorld(ENavTestWorld::WithComponent);
    PublishCorridor();
    // The corridor is already published, so the missing registration alone makes this fail.
    EXPECT_FALSE(UTarnwickNavigationFunctionLibrary::IsLocationReachable(Character, FVector(450, 50, 50))) << "no registered asset";
    UTarnwickNavigationFunctionLibrary::RegisterNavGridAgent(Character, Asset, World);

    // The goal snaps to tile (4, 0, 0), centre (450, 50, 50); twice the half height with its tolerance
    // is 100.1.
    const struct
    {
        const char* Name;
        FVector Goal;
        bool bReachable;
    } Cases[] = {
        {"on the grid", FVector(450, 50, 50), true},
        {"100.1 above", FVector(450, 50, 150.1), true},
        {"100.2 above", FVector(450, 50, 150.2), false},
        {"where it stands", PlanTileFloor({0, 0, 0}), true},
    };
    for (const auto& C : Cases)
    {
        // The tile's centre is at Z 50: a goal at 150.1 is 100.1 above it and still passes, one at
        // 150.2 is 100.2 above and fails. The goal where the character already stands counts as
        // reachable.
        EXPECT_EQ(UTarnwickNavigationFunctionLibrary::IsLocationReachable(Character, C.Goal), C.bReachable) << C.Name;
    }
    EXPECT_FALSE(UTarnwickNavigationFunctionLibrary::IsLocationReachable(nullptr, FVector(450, 50, 50)));

    ACharacter* Other = SpawnCharacterAt(FVector(450, 50, 50));
    // Only the first character needs a registered asset; the second serves just as a place to
    // reach.
    EXPECT_TRUE(UTarnwickNavigationFunctionLibrary::IsCharacterReachable(Character, Other));
    EXPECT_FALSE(UTarnwickNavigationFunctionLibrary::IsCharacterReachable(Character, nullptr));
    // The other character has no asset of its own.
    EXPECT_FALSE(UTarnwickNavigationFunctionLibrary::IsCharacterReachable(Other, Character));
    // Lifts the feet from Z 50 to 150.2, the height that fails in the table above.
    Other->SetActorLocation(Other->GetActorLocation() + FVector(0, 0, 100.2));
    EXPECT_FALSE(UTarnwickNavigationFunctionLibrary::IsCharacterReachable(Character, Other));
}
}

namespace
{
TEST(NavigationFunctionLibraryScripts, TheReachabilityOfCharactersIsCallableFromScripts)
{
    // The functions are looked up by text as scripts do, so renaming one still compiles here but
    // fails the null check.
    for (const TCHAR* Name : {TEXT("IsCharacterReachable"), TEXT("IsLocationReachable")})
    {
        const UFunction* Function = UTarnwickNavigationFunctionLibrary::StaticClass()->FindFunctionByName(FName(Name));
        ASSERT_NE(Function, nullptr) << *FString(Name);
        // The static flag lets scripts call the function without an instance of the library.
        EXPECT_TRUE(Function->FunctionFlags & FUNC_Static) << *FString(Name);
        EXPECT_TRUE(Function->FunctionFlags & FUNC_BlueprintCallable) << *FString(Name);
    }
}
}
