#include "Navigation/NavGenerationData.h"
#include "Navigation/PurroSurfaceAnalyzerWorker.h"
#include "Navigation/PurroTrace.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickEditorNavSystem.h"
#include "Navigation/TarnwickNavDebugActors.h"
#include "Navigation/TarnwickNavGridSystemController.h"
#include "Navigation/TarnwickPurroNavigation.h"
#include "Navigation/TarnwickPurroNavigationSubsystem.h"

#include "Async/TaskGraphInterfaces.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFramework/Character.h"
#include "GameFramework/WorldSettings.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include "Performance/TarnwickPerformanceDebugMenu.h"

#include "Engine/Engine.h"
#include <gtest/gtest.h>

namespace
{
// Grid tiles are 16 tiles of 100 units: the centre of grid tile (X, 0, 0).
FVector TesterGridCentre(int32 X)
{
    return FVector(X * 1600.0 + 800.0, 800.0, 800.0);
}

class NavigationTester : public ::testing::Test
{
protected:
    void TearDown() override
    {
        PurroNavigationDebug::bGenerate = true;
        PurroNavigationDebug::bAllowedToMove = true;
        PurroNavigationDebug::bDrawNavigationState = false;
        if (World && IsValid(World))
        {
            World->DestroyWorld(false);
        }
        CollectGarbage();
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
    }

    // Hands the grid the path tiles as an analysis of its own would.
    static void CompleteGrid(UTarnwickNavGrid& Grid, FPathTileMap&& Tiles)
    {
        const auto Worker = std::make_shared<PurroSurfaceAnalyzerWorker>();
        Worker->Results.SharedPathTiles = std::make_shared<const FPathTileMap>(MoveTemp(Tiles));
        Grid.OnGenerateGridComplete(Worker);
    }
    // An actor standing at a place (the tester's start, end and climb markers).
    AActor* PlaceMarker(const FVector& At) const
    {
        AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass());
        Actor->SetRootComponent(NewObject<USceneComponent>(Actor));
        Actor->SetActorLocation(At);
        return Actor;
    }

    // An editor world (nothing is analysed on workers) with one tester in grid tile (0, 0, 0); with
    // bGameModeNavigation, a game world whose game mode carries the navigation component.
    void StartWorld(bool bGameModeNavigation = false)
    {
        World = UWorld::CreateWorld(bGameModeNavigation ? EWorldType::Game : EWorldType::Editor, false, FName(TEXT("NavTesterMap")));
        World->InitWorld();
        if (bGameModeNavigation)
        {
            World->GetWorldSettings()->DefaultGameMode = ATarnwickGameMode::StaticClass();
            ASSERT_TRUE(World->SetGameMode(FURL(TEXT("NavTesterMap"))));
            Navigation = World->GetAuthGameMode<ATarnwickGameMode>()->PurroNavigation;
            ASSERT_NE(Navigation, nullptr);
            World->InitializeActorsForPlay(FURL(TEXT("NavTesterMap")));
            World->BeginPlay();
        }
        Asset = NewObject<UNavGenerationDataAsset>(GetTransientPackage());
        Tester = World->SpawnActor<ATarnwickEditorNavSystem>(ATarnwickEditorNavSystem::StaticClass(), FTransform(TesterGridCentre(0)));
        ASSERT_NE(Tester, nullptr);
        Tester->NavGenerationData = Asset;
    }

    void Tick(float DeltaTime, ELevelTick Type = LEVELTICK_ViewportsOnly)
    {
        FActorTickFunction Function;
        Tester->TickActor(DeltaTime, Type, Function);
    }

    int32 NumGrids() const
    {
        URZ_WorldGridController* Controller = Tester->GetWorldGridController();
        return Controller ? Controller->GetGrids().Num() : -1;
    }

    UWorld* World = nullptr;
    UTarnwickPurroNavigation* Navigation = nullptr;
    UNavGenerationDataAsset* Asset = nullptr;
    ATarnwickEditorNavSystem* Tester = nullptr;
};

TEST_F(NavigationTester, RunOnceQueuesTheGridTileAndItsNeighboursWhenTheGridTileChanged)
{
    StartWorld();
    for (int32 I = 0; I < 5; ++I)
    {
        Tick(1.0f);
    }
    EXPECT_EQ(NumGrids(), 0) << "not activated";
    ASSERT_NE(Tester->GetOwnSystemController(), nullptr);
    EXPECT_EQ(PurroTrace::GetNavigationWorld(), World);
    EXPECT_EQ(Asset->GetNumEditorNavSystems(), 1);

    // The remembered grid tile starts at (0, 0, 0): no neighbours there.
    Tester->RunOnce();
    EXPECT_EQ(NumGrids(), 1);
    EXPECT_FALSE(Tester->Activated);

    Tester->SetActorLocation(TesterGridCentre(5));
    Tester->RunOnce();
    EXPECT_EQ(NumGrids(), 1 + 1 + 26);
    const TArray<FTarnwickTile> Expected = {{5, 0, 0}, {4, -1, -1}, {6, 1, 1}};
    for (const FTarnwickTile& GridTile : Expected)
    {
        EXPECT_TRUE(Tester->GetWorldGridController()->GetGrids().Contains(GridTile)) << GridTile.X << "," << GridTile.Y << "," << GridTile.Z;
    }
    Tester->RunOnce();
    EXPECT_EQ(NumGrids(), 28) << "same grid tile: no new neighbours";

    // A reset discards the tester's own grids and forgets the remembered grid tile.
    URZ_WorldGridController* Before = Tester->GetWorldGridController();
    Tester->ResetGrid();
    EXPECT_EQ(Tester->GetOwnSystemController(), nullptr);
    EXPECT_FALSE(IsValid(Before));
    Tester->RunOnce();
    EXPECT_EQ(NumGrids(), 27);
}

TEST_F(NavigationTester, TheGridsUpdateOnlyWhileActivatedEveryIntervalInTheTicksAsked)
{
    StartWorld();
    Tester->Activated = true;
    Tester->SetActorLocation(TesterGridCentre(3));
    // Interval 0.5, ticks of 0.2: the third tick updates.
    Tick(0.2f);
    Tick(0.2f);
    EXPECT_EQ(NumGrids(), 0);
    Tick(0.2f);
    EXPECT_EQ(NumGrids(), 27);
    EXPECT_EQ(Tester->CurrentGridTile, FTarnwickTile(3, 0, 0));
    EXPECT_EQ(Tester->Tile, FTarnwickTile(48 + 8, 8, 8));
    EXPECT_EQ(Tester->FocusWorldLocation, TesterGridCentre(3) + FVector(-25, 0, 0));
    EXPECT_EQ(Tester->FocusLocationTile, FTarnwickTile(55, 8, 8));
    Tester->OctreeSize = 4;
    Tick(0.0f);
    EXPECT_EQ(Tester->FocusLocationOctreeTile, FTarnwickTile(13, 2, 2));

    Tester->ResetGrid();
    Tick(0.2f);
    Tick(0.2f);
    EXPECT_EQ(NumGrids(), 0);
    Tick(0.2f);
    EXPECT_EQ(NumGrids(), 27);

    // A game tick runs the tester only when asked to.
    Tester->ResetGrid();
    Tick(1.0f, LEVELTICK_All);
    EXPECT_EQ(Tester->GetOwnSystemController(), nullptr);
    Tester->ForceTickInGame = true;
    Tick(1.0f, LEVELTICK_All);
    EXPECT_EQ(NumGrids(), 27);

    // Without generation data nothing happens.
    Tester->ResetGrid();
    Tester->NavGenerationData = nullptr;
    Tick(1.0f);
    Tester->RunOnce();
    EXPECT_EQ(Tester->GetOwnSystemController(), nullptr);
}

TEST_F(NavigationTester, TheAssetResetsTheGridsOfItsLiveTesters)
{
    StartWorld();
    ATarnwickEditorNavSystem* Second =
        World->SpawnActor<ATarnwickEditorNavSystem>(ATarnwickEditorNavSystem::StaticClass(), FTransform(TesterGridCentre(2)));
    Second->NavGenerationData = Asset;
    FActorTickFunction Function;
    Tick(0.0f);
    Second->TickActor(0.0f, LEVELTICK_ViewportsOnly, Function);
    Tick(0.0f);
    EXPECT_EQ(Asset->GetNumEditorNavSystems(), 2);
    Tester->RunOnce();
    Second->RunOnce();
    ASSERT_NE(Tester->GetOwnSystemController(), nullptr);
    ASSERT_NE(Second->GetOwnSystemController(), nullptr);

    Asset->ResetGrid();
    EXPECT_EQ(Tester->GetOwnSystemController(), nullptr);
    EXPECT_EQ(Second->GetOwnSystemController(), nullptr);

    // A tester that is gone leaves the list at the next registration.
    Second->Destroy();
    CollectGarbage();
    Tick(0.0f);
    EXPECT_EQ(Asset->GetNumEditorNavSystems(), 1);
    Asset->ResetGrid();
}

TEST_F(NavigationTester, WithTheGameModesComponentTheTesterUsesItsControllersAndDiscardsNothing)
{
    StartWorld(true);
    UTarnwickNavGridSystemController* GameModeSystem = Navigation->GetNavGridSystemController();
    ASSERT_NE(GameModeSystem, nullptr);
    Tester->RunOnce();
    EXPECT_EQ(Tester->GetOwnSystemController(), nullptr);
    URZ_WorldGridController* Controller = GameModeSystem->FindWorldGridController(Asset);
    ASSERT_NE(Controller, nullptr);
    EXPECT_EQ(Tester->GetWorldGridController(), Controller);
    EXPECT_EQ(Controller->GetGrids().Num(), 1);
    Tester->ResetGrid();
    EXPECT_TRUE(IsValid(Controller));
    EXPECT_EQ(Controller->GetGrids().Num(), 1);
    Tester->RunOnce();
    EXPECT_EQ(Controller->GetGrids().Num(), 27) << "the reset made the next update queue the neighbours";
}

TEST_F(NavigationTester, TheRandomPointStaysInTheBoxAroundTheTester)
{
    StartWorld();
    Tester->FindRandomValidPoint();
    const FVector Stored = Tester->GetLastRandomPoint();
    EXPECT_LE(FMath::Abs(Stored.X - TesterGridCentre(0).X), 1000.0);

    AActor* Marker = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(FVector::ZeroVector));
    Tester->RandomPointActor = Marker;
    const FVector Centre = Tester->GetActorLocation();
    double Spread = 0.0;
    for (int32 I = 0; I < 64; ++I)
    {
        Tester->FindRandomValidPoint();
        const FVector P = Marker->GetActorLocation();
        EXPECT_EQ(P, Tester->GetLastRandomPoint());
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            EXPECT_LE(FMath::Abs(P[Axis] - Centre[Axis]), 1000.0 + 1e-3);
            Spread = FMath::Max(Spread, FMath::Abs(P[Axis] - Centre[Axis]));
        }
    }
    EXPECT_GT(Spread, 100.0) << "the points spread over the box";
}

TEST_F(NavigationTester, TheTraceTesterRunsTheFirstTestSet)
{
    StartWorld();
    ATarnwickTraceTester* Trace = World->SpawnActor<ATarnwickTraceTester>(ATarnwickTraceTester::StaticClass(), FTransform(FVector(0, 0, 200)));
    ASSERT_NE(Trace, nullptr);
    EXPECT_EQ(Trace->GetRootComponent(), Trace->StartPosition.Get());
    Trace->EndPosition->SetWorldLocation(FVector(0, 0, -200));
    using ERan = ATarnwickTraceTester::ERanTest;
    const struct
    {
        bool bOverlap, bLine, bSweep;
        ERan Expected;
    } Cases[] = {
        {false, false, false, ERan::None},
        {true, true, false, ERan::Overlap},
        {false, true, true, ERan::Line},
        {false, false, true, ERan::Sweep},
    };
    for (const auto& C : Cases)
    {
        Trace->DoOverlapTest = C.bOverlap;
        Trace->DoLineTrace = C.bLine;
        Trace->DoSweepTrace = C.bSweep;
        Trace->Tick(0.1f);
        EXPECT_EQ(Trace->GetLastTest(), C.Expected) << C.bOverlap << C.bLine << C.bSweep;
    }
    Trace->CollisionProfile = FName(TEXT("Nav_SmallCharacter"));
    Trace->Tick(0.1f);
    EXPECT_EQ(Trace->TraceProfile.CollisionProfile, FName(TEXT("Nav_SmallCharacter")));
    EXPECT_EQ(PurroTrace::GetNavigationWorld(), World);
    Trace->EndPosition = nullptr;
    Trace->Tick(0.1f);
    EXPECT_EQ(Trace->GetLastTest(), ERan::None);
}

TEST_F(NavigationTester, TheMovementTracerRemembersItsCharacter)
{
    StartWorld();
    ACharacter* Character = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(FVector::ZeroVector));
    URZ_AIMovementTracer* OnCharacter = NewObject<URZ_AIMovementTracer>(Character);
    OnCharacter->BeginPlay();
    EXPECT_EQ(OnCharacter->OwnerPawn.Get(), Character);
    URZ_AIMovementTracer* OnTester = NewObject<URZ_AIMovementTracer>(Tester);
    OnTester->BeginPlay();
    EXPECT_FALSE(OnTester->OwnerPawn.IsValid());
}

TEST(NavigationDebugOptions, TheSwitchesAreSetByTheOptionsName)
{
    const struct
    {
        FNavigationDebugOption Option;
        bool bDraw, bAllowed, bGenerate;
    } Cases[] = {
        // Positions as the page numbers them; a position never decides.
        {{0, TEXT("Draw Navigation State"), true}, true, true, true},
        {{1, TEXT("Force All Movement As Blocked"), false}, false, false, true},
        {{2, TEXT("Allowed To Move"), false}, false, false, true},
        {{3, TEXT("Teleport"), true}, false, true, true},
        {{4, TEXT("Generate"), false}, false, true, false},
        {{7, TEXT("Unknown"), true}, false, true, true},
    };
    for (const auto& C : Cases)
    {
        PurroNavigationDebug::bDrawNavigationState = false;
        PurroNavigationDebug::bAllowedToMove = true;
        PurroNavigationDebug::bGenerate = true;
        UTarnwickPurroNavigation::OnDebugOptionChanged(C.Option);
        EXPECT_EQ(PurroNavigationDebug::bDrawNavigationState, C.bDraw) << *C.Option.Name;
        EXPECT_EQ(PurroNavigationDebug::bAllowedToMove, C.bAllowed) << *C.Option.Name;
        EXPECT_EQ(PurroNavigationDebug::bGenerate, C.bGenerate) << *C.Option.Name;
    }
    PurroNavigationDebug::bAllowedToMove = true;
    PurroNavigationDebug::bGenerate = true;
    PurroNavigationDebug::bDrawNavigationState = false;
}
}

#include "DrawDebugHelpers.h"
#include "Navigation/NavDebugData.h"

// With its debug data the tester draws a box per loaded grid of its controller, in the view's colour,
// every debug interval; without the switch it draws none of them.
TEST_F(NavigationTester, TheTesterDrawsItsLoadedGridsInTheirDebugColour)
{
    StartWorld();
    Tester->SetActorLocation(TesterGridCentre(5));
    Tester->RunOnce();
    ASSERT_EQ(NumGrids(), 27);
    Tester->NavDebugData = NewObject<UNavDebugData>(Tester);
    const FColor Grids(12, 34, 56);
    Tester->NavDebugData->ShowLoadedGrids.DebugData = FNavDebugData_Values(Grids, 2.0f, 0.5f);
    const UDebugDrawSubsystem* Shapes = World->GetSubsystem<UDebugDrawSubsystem>();
    ASSERT_NE(Shapes, nullptr);
    const auto Drawn = [&] {
        int32 Count = 0;
        for (const FDebugDrawnBox& Box : Shapes->GetShownBoxes()) Count += Box.Color == Grids ? 1 : 0;
        for (const FDebugDrawnLine& Line : Shapes->GetShownLines()) Count += Line.Color == Grids ? 1 : 0;
        return Count;
    };

    Tick(1.0f);
    EXPECT_EQ(Drawn(), 0) << "the view is off";
    Tester->NavDebugData->ShowLoadedGrids.Show = true;
    Tick(1.0f);
    const int32 PerGrid = Drawn() / 27;
    EXPECT_GT(PerGrid, 0);
    EXPECT_EQ(Drawn(), PerGrid * 27) << "one shape per loaded grid";
    Tester->NavDebugData = nullptr;
    World->Tick(LEVELTICK_ViewportsOnly, 1.0f);
    Tick(1.0f);
    EXPECT_EQ(Drawn(), 0) << "nothing without debug data";
}

// A new debug data takes the project's draw values for its simple views (hidden) and the default
// palette for its tile views; the palette can be written again without touching what is shown.
TEST(NavigationDebugData, ANewOneTakesTheProjectDefaultsAndThePalette)
{
    UTarnwickNavigationDeveloperSettings* Settings = const_cast<UTarnwickNavigationDeveloperSettings*>(UTarnwickNavigationDeveloperSettings::Get());
    ASSERT_NE(Settings, nullptr);
    const FNavDebugData_Values Saved = Settings->LoadedGrids;
    const FNavDebugData_Values SavedClimb = Settings->ClimbToAlgorithm;
    Settings->LoadedGrids = FNavDebugData_Values(FColor(1, 2, 3), 4.0f, 0.5f);
    Settings->ClimbToAlgorithm = FNavDebugData_Values(FColor(7, 8, 9), 1.5f, 0.25f);
    UNavDebugData* Debug = NewObject<UNavDebugData>();
    Settings->LoadedGrids = Saved;
    Settings->ClimbToAlgorithm = SavedClimb;

    EXPECT_TRUE(Debug->UseDebugValues);
    EXPECT_EQ(Debug->ShowGridTileRange, FIntVector(1, 1, 1));
    EXPECT_EQ(Debug->UseImpactPointIndexEndTile, -1);
    EXPECT_FLOAT_EQ(Debug->HeightOffsetForConnectionLines, 50.0f);
    EXPECT_FALSE(Debug->ShowLoadedGrids.Show);
    EXPECT_EQ(Debug->ShowLoadedGrids.DebugData.Color, FColor(1, 2, 3));
    EXPECT_FLOAT_EQ(Debug->ShowLoadedGrids.DebugData.Thickness, 4.0f);
    EXPECT_EQ(Debug->Show_ClimbToAlgorithm.DebugData.Color, FColor(7, 8, 9));
    EXPECT_EQ(Debug->NinthPass_ShowBorderTiles.DebugData.Color, FNavDebugData_Values().Color) << "not taken from the settings";

    const struct
    {
        const TCHAR* Name;
        const FNavDebugData_TileData& View;
        FColor Tile;
        float Size;
        FColor Impact;
        FColor Normal;
    } Rows[] = {
        {TEXT("second pass, opposite normal"), Debug->SecondPass_FoundImpactPointOppositeNormal, FColor(169, 7, 228), 0.94f, FColor(169, 7, 228), FColor(255, 0, 255)},
        {TEXT("second pass, no impact"), Debug->SecondPass_NoImpactPoint, FColor(255, 255, 255), 0.86f, FColor(255, 0, 0), FColor(0, 0, 255)},
        {TEXT("fifth pass, hanging"), Debug->FifthPass_ShowHangingTiles, FColor(255, 0, 0), 0.89f, FColor(255, 0, 0), FColor(255, 0, 0)},
        {TEXT("seventh pass, wrong tile"), Debug->SeventhPass_ShowFoundImpactPointWrongTile, FColor(218, 176, 126), 0.92f, FColor(218, 176, 126), FColor(218, 176, 126)},
        {TEXT("a view off the palette"), Debug->FifthPass_NeighborGrid_ShowHangingTiles, FColor(46, 204, 113), 0.98f, FColor(46, 204, 113), FColor(0, 255, 255)},
    };
    for (const auto& Row : Rows)
    {
        EXPECT_EQ(Row.View.TileColor.Color, Row.Tile) << Row.Name;
        EXPECT_FLOAT_EQ(Row.View.TileColor.Thickness, 0.5f) << Row.Name;
        EXPECT_FLOAT_EQ(Row.View.TileColor.SizeMultiplier, Row.Size) << Row.Name;
        EXPECT_EQ(Row.View.ImpactPointsColor.Color, Row.Impact) << Row.Name;
        EXPECT_EQ(Row.View.ImpactPointArrowColor.Color, Row.Tile) << Row.Name;
        EXPECT_EQ(Row.View.NormalColor.Color, Row.Normal) << Row.Name;
        EXPECT_FLOAT_EQ(Row.View.NormalArrowColor.SizeMultiplier, 5.0f) << Row.Name;
    }
    EXPECT_EQ(Debug->ShowValidBorderTiles.TileColor.Color, FColor(255, 255, 255));
    EXPECT_FLOAT_EQ(Debug->ShowValidBorderTiles.TileColor.Thickness, 0.3f);
    EXPECT_EQ(Debug->ThirdPass_IsOverlappingNeighborGrid.TileColor.Color, FColor(255, 0, 255));

    Debug->SecondPass_NoImpactPoint.ShowTiles = true;
    Debug->SecondPass_NoImpactPoint.TileColor.Color = FColor(9, 9, 9);
    Debug->SetDefaultDebugValues();
    EXPECT_EQ(Debug->SecondPass_NoImpactPoint.TileColor.Color, FColor(255, 255, 255));
    EXPECT_TRUE(Debug->SecondPass_NoImpactPoint.ShowTiles) << "what is shown stays";
}

#include "NavigationAnalysisTestFixture.h"
#include "NavigationPlanTestTypes.h"
#include "Navigation/TarnwickNavGrid.h"

namespace
{
TArray<FDebugDrawnLine> TesterLinesOf(const UWorld* World, const FColor& Colour)
{
    TArray<FDebugDrawnLine> Out;
    for (const FDebugDrawnLine& Line : World->GetSubsystem<UDebugDrawSubsystem>()->GetShownLines())
    {
        if (Line.Color == Colour) Out.Add(Line);
    }
    return Out;
}

// The low and high corners of the lines.
TPair<FVector, FVector> TesterBoundsOf(const TArray<FDebugDrawnLine>& Lines)
{
    FVector Min(1e30, 1e30, 1e30), Max(-1e30, -1e30, -1e30);
    for (const FDebugDrawnLine& Line : Lines)
    {
        for (const FVector& P : {Line.Start, Line.End})
        {
            Min = FVector(FMath::Min(Min.X, P.X), FMath::Min(Min.Y, P.Y), FMath::Min(Min.Z, P.Z));
            Max = FVector(FMath::Max(Max.X, P.X), FMath::Max(Max.Y, P.Y), FMath::Max(Max.Z, P.Z));
        }
    }
    return {Min, Max};
}
}

// The test path runs from the tester plus StartPathLocation to the tester plus EndPathLocation through
// the published parts: its result is kept as text, and with TryCalculatePath it is drawn in the path
// colours, raised by the height offset: the start and end, the chain of parts and the tile path.
TEST_F(NavigationTester, TheTesterDrawsItsTestPathInThePathColours)
{
    using namespace NavPlanTest;
    StartWorld();
    Tester->SetActorLocation(PlanTileFloor({0, 0, 0}));
    URZ_WorldGridController* Controller = Tester->GetWorldGridController();
    ASSERT_NE(Controller, nullptr);
    FPlanWorld Plan;
    Plan.Place(MakeCorridor(5), 0);
    Controller->PublishSnapshots(Plan.Publish());
    Tester->StartPathLocation = FVector::ZeroVector;
    Tester->EndPathLocation = PlanTileFloor({4, 0, 0}) - PlanTileFloor({0, 0, 0});
    const FColor TilePath(1, 200, 1), Parts(2, 200, 2), Start(3, 200, 3), End(4, 200, 4);
    Tester->PathColors = {{ATarnwickEditorNavSystem::TilePathColorKey, TilePath},
                          {ATarnwickEditorNavSystem::PartPathColorKey, Parts},
                          {ATarnwickEditorNavSystem::StartColorKey, Start},
                          {ATarnwickEditorNavSystem::EndColorKey, End}};
    Tester->HeightOffset = 30.0f;
    Tester->DrawStartAndEndLocation = true;
    EXPECT_EQ(Tester->TestPathResult, TEXT("No Test"));

    Tester->TestPath = true;
    Tick(1.0f);
    EXPECT_EQ(Tester->TestPathResult, TEXT("Success_PathFound"));
    for (const FColor& Colour : {TilePath, Parts, Start, End})
    {
        EXPECT_TRUE(TesterLinesOf(World, Colour).IsEmpty()) << "the path is drawn only with TryCalculatePath";
    }

    Tester->TryCalculatePath = true;
    Tick(1.0f);
    const FVector Lift(0, 0, 30), Radius(2, 2, 2);
    const auto ExpectSpan = [](const TArray<FDebugDrawnLine>& Lines, const FVector& Min, const FVector& Max, const char* What) {
        ASSERT_FALSE(Lines.IsEmpty()) << What;
        const auto [Low, High] = TesterBoundsOf(Lines);
        EXPECT_TRUE(Low.Equals(Min, 0.01)) << What << " low " << *Low.ToString();
        EXPECT_TRUE(High.Equals(Max, 0.01)) << What << " high " << *High.ToString();
    };
    ExpectSpan(TesterLinesOf(World, Start), PlanTileFloor({0, 0, 0}) + Lift - Radius, PlanTileFloor({0, 0, 0}) + Lift + Radius, "start");
    ExpectSpan(TesterLinesOf(World, End), PlanTileFloor({4, 0, 0}) + Lift - Radius, PlanTileFloor({4, 0, 0}) + Lift + Radius, "end");
    // The corridor's one part: a point and a box (0.98 of a tile) at its average tile.
    ExpectSpan(TesterLinesOf(World, Parts), FVector(1, 1, 31), FVector(99, 99, 129), "chain of parts");
    EXPECT_EQ(TesterLinesOf(World, Parts)[0].Thickness, 1.0f) << "GridPathPointThickness";
    // The tile path's points from the start's to the end's, joined.
    ExpectSpan(TesterLinesOf(World, TilePath), PlanTileFloor({0, 0, 0}) + Lift - Radius, PlanTileFloor({4, 0, 0}) + Lift + Radius, "tile path");
}

// The grid tile's extent is drawn with the main grid switch; the views of grid contents show the
// tester's own grid tile, or with ShowGridTiles every grid within ShowGridTileRange of it.
TEST_F(NavigationTester, TheViewsShowTheGridsWithinTheChosenRange)
{
    StartWorld();
    Tester->SetActorLocation(TesterGridCentre(5));
    Tester->RunOnce();
    URZ_WorldGridController* Controller = Tester->GetWorldGridController();
    ASSERT_NE(Controller, nullptr);
    // One path tile in the tester's grid tile (5, 0, 0) and one in the next (6, 0, 0).
    for (const int32 X : {5, 6})
    {
        UTarnwickNavGrid* Grid = Controller->GetNavGridByGridTile(FTarnwickTile(X, 0, 0));
        ASSERT_NE(Grid, nullptr);
        const TSharedPtr<PurroSurfaceAnalyzerWorker> Worker = std::make_shared<PurroSurfaceAnalyzerWorker>();
        FPathTileMap Tiles;
        FTarnwickPathTileData& Data = Tiles.Add(FTarnwickTile(X * 16 + 5, 8, 8));
        Data.Tile = FTarnwickTile(X * 16 + 5, 8, 8);
        Data.TileSize = 100;
        Worker->Results.SharedPathTiles = std::make_shared<const FPathTileMap>(MoveTemp(Tiles));
        Grid->OnGenerateGridComplete(Worker);
        ASSERT_EQ(Grid->GetSharedPathTiles()->Num(), 1);
    }
    Tester->NavDebugData = NewObject<UNavDebugData>(Tester);
    const FColor Tiles(5, 6, 7), Extent(8, 9, 10);
    Tester->NavDebugData->SixthPass_ShowAllWalkableTiles.ShowTiles = true;
    Tester->NavDebugData->SixthPass_ShowAllWalkableTiles.TileColor = FNavDebugData_Values(Tiles, 0.0f, 1.0f);
    Tester->NavDebugData->ShowMainGridExtent.ShowTiles = true;
    Tester->NavDebugData->ShowMainGridExtent.TileColor = FNavDebugData_Values(Extent, 0.0f, 0.5f);

    const struct
    {
        const char* Name;
        bool bShowGridTiles;
        FIntVector Range;
        bool bIncludeNeighborGrid;
        double HighX; // the far side of the last tile drawn
    } Cases[] = {
        {"own grid tile", false, FIntVector(1, 1, 1), false, 8600.0},
        {"range 0", true, FIntVector(0, 0, 0), false, 8600.0},
        {"range 1", true, FIntVector(1, 1, 1), false, 10200.0},
        {"own grid tile and its neighbours", false, FIntVector(0, 0, 0), true, 10200.0},
        {"range 0 and the neighbours", true, FIntVector(0, 0, 0), true, 10200.0},
    };
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        Tester->NavDebugData->ShowGridTiles = C.bShowGridTiles;
        Tester->NavDebugData->ShowGridTileRange = C.Range;
        Tester->NavDebugData->IncludeNeighborGrid = C.bIncludeNeighborGrid;
        World->Tick(LEVELTICK_ViewportsOnly, 1.0f);
        Tick(1.0f);
        const TArray<FDebugDrawnLine> Drawn = TesterLinesOf(World, Tiles);
        EXPECT_EQ(Drawn.Num(), C.HighX > 9000.0 ? 24 : 12);
        EXPECT_DOUBLE_EQ(TesterBoundsOf(Drawn).Value.X, C.HighX);
        EXPECT_DOUBLE_EQ(TesterBoundsOf(Drawn).Key.X, 8500.0);
        // Grid tile (5, 0, 0) spans 8000..9600 on X; half of it is drawn around its centre.
        const TArray<FDebugDrawnLine> Box = TesterLinesOf(World, Extent);
        ASSERT_EQ(Box.Num(), 12);
        EXPECT_TRUE(TesterBoundsOf(Box).Key.Equals(FVector(8400, 400, 400))) << *TesterBoundsOf(Box).Key.ToString();
        EXPECT_TRUE(TesterBoundsOf(Box).Value.Equals(FVector(9200, 1200, 1200))) << *TesterBoundsOf(Box).Value.ToString();
    }
}

// The main grid's neighbour switch draws the extents of the 26 grid tiles around the tester's own, in
// the main grid's values, whether they are loaded or not (the own extent stays with its own switch).
TEST_F(NavigationTester, TheMainGridsNeighbourTilesAreDrawnAroundIt)
{
    StartWorld();
    Tester->SetActorLocation(TesterGridCentre(5));
    Tester->RunOnce();
    Tester->NavDebugData = NewObject<UNavDebugData>(Tester);
    const FColor Extent(31, 9, 10);
    Tester->NavDebugData->ShowMainGridExtent.TileColor = FNavDebugData_Values(Extent, 0.0f, 1.0f);
    World->Tick(LEVELTICK_ViewportsOnly, 1.0f);
    Tick(1.0f);
    EXPECT_TRUE(TesterLinesOf(World, Extent).IsEmpty());

    Tester->NavDebugData->ShowMainGridNeighborTiles = true;
    Tick(1.0f);
    const TArray<FDebugDrawnLine> Drawn = TesterLinesOf(World, Extent);
    ASSERT_EQ(Drawn.Num(), 26 * 12);
    // Grid tiles (4..6, -1..1, -1..1), 1600 wide: 6400..11200 on X, -1600..3200 on Y and Z.
    EXPECT_TRUE(TesterBoundsOf(Drawn).Key.Equals(FVector(6400, -1600, -1600))) << *TesterBoundsOf(Drawn).Key.ToString();
    EXPECT_TRUE(TesterBoundsOf(Drawn).Value.Equals(FVector(11200, 3200, 3200))) << *TesterBoundsOf(Drawn).Value.ToString();
}

// The memory view puts one line on screen per tester, replaced at each drawing: the grids, their tiles
// and the bytes their records hold, which grow with the tiles.
TEST_F(NavigationTester, TheMemoryViewShowsTheGridsAndTheirRecordsOnScreen)
{
    // An engine for the on-screen messages while the test runs (none runs without the engine loop).
    struct FEngineForTest
    {
        UEngine* const Previous = GEngine;
        UEngine* const Engine = NewObject<UEngine>(GetTransientPackage());
        FEngineForTest()
        {
            Engine->AddToRoot();
            GEngine = Engine;
        }
        ~FEngineForTest()
        {
            GEngine = Previous;
            Engine->RemoveFromRoot();
        }
    } EngineForTest;
    StartWorld();
    Tester->SetActorLocation(TesterGridCentre(5));
    Tester->RunOnce();
    const int32 Grids = NumGrids();
    ASSERT_EQ(Grids, 27);
    Tester->NavDebugData = NewObject<UNavDebugData>(Tester);
    const auto MemoryLines = [] {
        TArray<FString> Lines;
        for (const FScreenMessageString& Message : GEngine->GetOnScreenDebugMessages())
        {
            if (Message.ScreenMessage.StartsWith(TEXT("Nav memory: "))) Lines.Add(Message.ScreenMessage);
        }
        return Lines;
    };
    Tick(1.0f);
    EXPECT_TRUE(MemoryLines().IsEmpty()) << "off by default";

    Tester->NavDebugData->ShowNavMemory = true;
    Tick(1.0f);
    ASSERT_EQ(MemoryLines().Num(), 1);
    EXPECT_EQ(MemoryLines()[0], TEXT("Nav memory: 27 grids, 0 path tiles, 0 air tiles, 0.0 KB"));

    UTarnwickNavGrid* Grid = Tester->GetWorldGridController()->GetNavGridByGridTile(FTarnwickTile(5, 0, 0));
    ASSERT_NE(Grid, nullptr);
    const TSharedPtr<PurroSurfaceAnalyzerWorker> Worker = std::make_shared<PurroSurfaceAnalyzerWorker>();
    FPathTileMap Tiles;
    for (int32 X = 0; X < 2; ++X)
    {
        FTarnwickPathTileData& Data = Tiles.Add(FTarnwickTile(80 + X, 8, 8));
        Data.Tile = FTarnwickTile(80 + X, 8, 8);
        Data.ImpactPointLocations.Add(FVector(8050.0 + X * 100.0, 850.0, 820.0));
    }
    Worker->Results.SharedPathTiles = std::make_shared<const FPathTileMap>(MoveTemp(Tiles));
    Grid->OnGenerateGridComplete(Worker);
    Tick(1.0f);
    const TArray<FString> Lines = MemoryLines();
    ASSERT_EQ(Lines.Num(), 1) << "the line is replaced, not added";
    EXPECT_TRUE(Lines[0].StartsWith(TEXT("Nav memory: 27 grids, 2 path tiles, 0 air tiles, "))) << *Lines[0];
    EXPECT_FALSE(Lines[0].EndsWith(TEXT(" 0.0 KB"))) << *Lines[0];
}

// The refresh switch lists the timers of the navigation's category once, keeping the flags set; each
// tracker's flag becomes its timer's report flag.
TEST_F(NavigationTester, ThePerformanceTrackersSetTheTimersReportFlags)
{
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
    for (const TCHAR* Name : {TEXT("FindAndConnectNeighbors"), TEXT("FindPath")})
    {
        UTarnwickPerformanceDebugMenu::TryStartTimer(Name, NAME_None);
        UTarnwickPerformanceDebugMenu::TryStopTimer(Name, NAME_None);
    }
    UTarnwickPerformanceDebugMenu::TryStartTimer(TEXT("Elsewhere"), TEXT("Other"));
    UTarnwickPerformanceDebugMenu::TryStopTimer(TEXT("Elsewhere"), TEXT("Other"));
    StartWorld();
    Tester->NavDebugData = NewObject<UNavDebugData>(Tester);
    Tester->NavDebugData->PerformanceTrackers.Add(TEXT("FindPath"), true);
    Tester->NavDebugData->RefreshPerformanceTrackers = true;
    Tick(1.0f);

    EXPECT_FALSE(Tester->NavDebugData->RefreshPerformanceTrackers);
    const TMap<FName, bool>& Trackers = Tester->NavDebugData->PerformanceTrackers;
    ASSERT_EQ(Trackers.Num(), 2) << "only the navigation's category";
    EXPECT_EQ(Trackers.FindRef(TEXT("FindPath")), true) << "a flag set before stays";
    ASSERT_TRUE(Trackers.Contains(TEXT("FindAndConnectNeighbors")));
    EXPECT_EQ(Trackers.FindRef(TEXT("FindAndConnectNeighbors")), false);

    // The reports show the reported timers only.
    TArray<FString> Reported;
    UTarnwickPerformanceDebugMenu::AddOnScreenDebugMessage = [&Reported](int32, float, FColor, const FString& Text) { Reported.Add(Text); };
    UTarnwickPerformanceDebugMenu::ReportTimers(true, false, false);
    UTarnwickPerformanceDebugMenu::AddOnScreenDebugMessage = nullptr;
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
    ASSERT_EQ(Reported.Num(), 1);
    EXPECT_TRUE(Reported[0].StartsWith(TEXT("FindPath "))) << *Reported[0];
}

// In a played world (as the window plays it) the world's own ticks run the tester's drawing once it
// is asked to tick in a game; without ForceTickInGame it draws nothing there.
TEST_F(NavigationTester, InAPlayedWorldTheTesterDrawsOnlyWhenAskedToTickInGame)
{
    StartWorld(true);
    Tester->NavDebugData = NewObject<UNavDebugData>(Tester);
    const FColor Extent(21, 22, 23);
    Tester->NavDebugData->ShowMainGridExtent.ShowTiles = true;
    Tester->NavDebugData->ShowMainGridExtent.TileColor = FNavDebugData_Values(Extent, 0.0f, 1.0f);
    World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_TRUE(TesterLinesOf(World, Extent).IsEmpty());
    Tester->ForceTickInGame = true;
    World->Tick(LEVELTICK_All, 0.1f);
    const TArray<FDebugDrawnLine> Box = TesterLinesOf(World, Extent);
    ASSERT_EQ(Box.Num(), 12);
    // The tester stands in grid tile (0, 0, 0): 0..1600 on every axis.
    EXPECT_TRUE(TesterBoundsOf(Box).Key.Equals(FVector(0, 0, 0))) << *TesterBoundsOf(Box).Key.ToString();
    EXPECT_TRUE(TesterBoundsOf(Box).Value.Equals(FVector(1600, 1600, 1600))) << *TesterBoundsOf(Box).Value.ToString();
}

// The range test's two rings lie flat around the tester at MinRange and MaxRange; the tile position is
// the box of the tile the tester stands in.
TEST_F(NavigationTester, TheRangeRingsAndTheTilePositionAreDrawnAroundTheTester)
{
    StartWorld();
    const FVector At(250.0, 350.0, 50.0);
    Tester->SetActorLocation(At);
    const FColor Inner(31, 1, 1), Outer(32, 1, 1), TileBox(33, 1, 1);
    Tester->PathColors = {{ATarnwickEditorNavSystem::EndColorKey, Inner},
                          {ATarnwickEditorNavSystem::StartColorKey, Outer},
                          {ATarnwickEditorNavSystem::TilePathColorKey, TileBox}};
    Tick(1.0f);
    for (const FColor& Colour : {Inner, Outer, TileBox}) EXPECT_TRUE(TesterLinesOf(World, Colour).IsEmpty());

    Tester->VisualizeRange = true;
    Tester->ShowTilePosition = true;
    Tick(1.0f);
    const struct
    {
        FColor Colour;
        FVector Min, Max;
    } Cases[] = {
        {Inner, At - FVector(500, 500, 0), At + FVector(500, 500, 0)},
        {Outer, At - FVector(2000, 2000, 0), At + FVector(2000, 2000, 0)},
        // Tile (2, 3, 0) spans 200..300, 300..400, 0..100.
        {TileBox, FVector(200, 300, 0), FVector(300, 400, 100)},
    };
    for (const auto& C : Cases)
    {
        const TArray<FDebugDrawnLine> Lines = TesterLinesOf(World, C.Colour);
        ASSERT_FALSE(Lines.IsEmpty());
        const auto [Low, High] = TesterBoundsOf(Lines);
        EXPECT_TRUE(Low.Equals(C.Min, 0.01)) << *Low.ToString();
        EXPECT_TRUE(High.Equals(C.Max, 0.01)) << *High.ToString();
    }
}

// The tester asks its controller to keep the passes' records exactly while one of their views is on,
// and the controller's grids then ask their analyses for them.
TEST_F(NavigationTester, TheTesterAsksForPassRecordsOnlyWhileAViewOfThemIsOn)
{
    StartWorld();
    Tester->RunOnce();
    URZ_WorldGridController* Controller = Tester->GetWorldGridController();
    ASSERT_NE(Controller, nullptr);
    const UTarnwickNavGrid* Grid = Controller->GetNavGridByGridTile(FTarnwickTile(0, 0, 0));
    ASSERT_NE(Grid, nullptr);
    Tick(1.0f);
    EXPECT_FALSE(Controller->ShouldKeepPassRecords()) << "no debug data";
    Tester->NavDebugData = NewObject<UNavDebugData>(Tester);
    Tester->NavDebugData->ShowTiles = true;
    Tick(1.0f);
    EXPECT_FALSE(Controller->ShouldKeepPassRecords()) << "a view of the built grid needs no records";
    Tester->NavDebugData->SeventhPass_ShowStillOverlappingTiles.ShowTraces = true;
    Tick(1.0f);
    EXPECT_TRUE(Controller->ShouldKeepPassRecords());
    EXPECT_TRUE(Grid->ShouldKeepPassRecords());
    Tester->NavDebugData->SeventhPass_ShowStillOverlappingTiles.ShowTraces = false;
    Tester->NavDebugData->ShowOctree.Show = true;
    Tick(1.0f);
    EXPECT_TRUE(Controller->ShouldKeepPassRecords());
    Tester->NavDebugData->ShowOctree.Show = false;
    Tick(1.0f);
    EXPECT_FALSE(Grid->ShouldKeepPassRecords());
}

namespace
{
// A tester over the published corridor (0..4, 0, 0) of grid tile (0, 0, 0), focused on tile (0, 0, 0);
// the corridor's part has a border tile (3, 0, 0) and the open-area tiles 3 and 4.
class NavigationTesterOnACorridor : public NavigationTester
{
protected:
    void StartCorridor()
    {
        using namespace NavPlanTest;
        StartWorld();
        Tester->SetActorLocation(PlanTileFloor({0, 0, 0}));
        Controller = Tester->GetWorldGridController();
        ASSERT_NE(Controller, nullptr);
        Corridor = MakeCorridor(5);
        Corridor->BorderTilesByNeighborGridTile.Add(FTarnwickTile(1, 0, 0), {FTarnwickTile(3, 0, 0)});
        Corridor->OpenAreaPathTiles = {FTarnwickTile(3, 0, 0), FTarnwickTile(4, 0, 0)};
        FPlanWorld Plan;
        Plan.Place(Corridor, 0);
        Controller->PublishSnapshots(Plan.Publish());
        Tick(1.0f);
        ASSERT_EQ(Tester->FocusLocationTile, FTarnwickTile(0, 0, 0));
    }

    // The corridor whose grid connections are traced with capsules against every channel (and its
    // neighbour traces with spheres when asked), over a floor with its top at 0 under grid tile
    // (0, 0, 0); that tile's grid, or null.
    UTarnwickNavGrid* StartOnAFloor(bool bSphereNeighbourTraces)
    {
        StartCorridor();
        if (HasFatalFailure()) return nullptr;
        Tester->RunOnce();
        UNavGenerationDataTraceProfiles* Profiles = NewObject<UNavGenerationDataTraceProfiles>(GetTransientPackage());
        if (bSphereNeighbourTraces) Profiles->Profiles.NeighborTraceProfile.ShapeType = ETraceShape::Sphere;
        Profiles->Profiles.GridConnectionProfile.ShapeType = ETraceShape::Capsule;
        Asset->EditNavGenerationData().TraceProfiles = Profiles;
        Asset->EditNavGenerationData().CollisionProfile = FName(TEXT("BlockAll"));
        ANavigationAnalyzerBlock* Floor = World->SpawnActor<ANavigationAnalyzerBlock>(ANavigationAnalyzerBlock::StaticClass(), FTransform(FVector(800, 800, -250)));
        Floor->Box->SetBoxExtent(FVector(2500, 2500, 250));
        return Controller->GetNavGridByGridTile(FTarnwickTile(0, 0, 0));
    }

    // Draws once with every path colour new, so that each drawing's shapes are told apart.
    void DrawWithNewColours()
    {
        ++Round;
        for (int32 Key = 0; Key <= ATarnwickEditorNavSystem::ClosedSetColorKey; ++Key) Tester->PathColors.Add(Key, Colour(Key));
        Tick(1.0f);
    }
    FColor Colour(int32 Key) const { return FColor(static_cast<uint8>(Round), static_cast<uint8>(100 + Key), 7); }
    TArray<FDebugDrawnLine> Lines(int32 Key) const { return TesterLinesOf(World, Colour(Key)); }

    // The lines of a box of 0.98 of the tile at X of the corridor.
    static void ExpectTileBox(const TArray<FDebugDrawnLine>& Box, int32 X, const char* What)
    {
        ASSERT_EQ(Box.Num(), 12) << What;
        const auto [Low, High] = TesterBoundsOf(Box);
        EXPECT_TRUE(Low.Equals(FVector(X * 100 + 1, 1, 1), 0.01)) << What << " " << *Low.ToString();
        EXPECT_TRUE(High.Equals(FVector(X * 100 + 99, 99, 99), 0.01)) << What << " " << *High.ToString();
    }

    URZ_WorldGridController* Controller = nullptr;
    NavGridPathPlanner::FPartRef Corridor;
    int32 Round = 0;
};
}

// With the test path drawn: its target tiles, the border tiles of its parts and the tiles its tile
// search closed, each only with its switch.
TEST_F(NavigationTesterOnACorridor, TheTestPathShowsItsTargetAndBorderTilesAndItsClosedSet)
{
    StartCorridor();
    using Keys = ATarnwickEditorNavSystem;
    Tester->StartPathLocation = FVector::ZeroVector;
    Tester->EndPathLocation = FVector(400, 0, 0);
    Tester->TryCalculatePath = true;
    DrawWithNewColours();
    EXPECT_TRUE(Lines(Keys::StartColorKey).IsEmpty());
    EXPECT_TRUE(Lines(Keys::EndColorKey).IsEmpty());
    EXPECT_TRUE(Lines(Keys::ClosedSetColorKey).IsEmpty());
    const int32 PartLines = Lines(Keys::PartPathColorKey).Num();
    ASSERT_GT(PartLines, 0) << "the chain of parts";

    Tester->ShowTargetTiles = true;
    Tester->ShowAllBorderTiles = true;
    Tester->VisualizeClosedSet = true;
    Tester->PathColors.Reset();
    DrawWithNewColours();
    ExpectTileBox(Lines(Keys::StartColorKey), 0, "start tile");
    ExpectTileBox(Lines(Keys::EndColorKey), 4, "target tile");
    const TArray<FDebugDrawnLine> Parts = Lines(Keys::PartPathColorKey);
    ASSERT_EQ(Parts.Num(), PartLines + 12);
    ExpectTileBox(TArray<FDebugDrawnLine>(Parts.GetData() + PartLines, 12), 3, "the part's border tile");
    // Every tile of the corridor is closed on the way from 0 to 4: points of radius 1 at their centres.
    const TArray<FDebugDrawnLine> Closed = Lines(Keys::ClosedSetColorKey);
    ASSERT_FALSE(Closed.IsEmpty());
    const auto [Low, High] = TesterBoundsOf(Closed);
    EXPECT_TRUE(Low.Equals(FVector(49, 49, 49), 0.01)) << *Low.ToString();
    EXPECT_TRUE(High.Equals(FVector(451, 51, 51), 0.01)) << *High.ToString();
    EXPECT_EQ(Closed.Num() % 5, 0) << "five points alike";
}

// The lookup of the focused tile's part and tile: the tile found and its part's tiles, only the tile,
// or the part's open-area tiles with the nearest of them found.
TEST_F(NavigationTesterOnACorridor, TheClosestPartAndTileLookupShowsWhatItFound)
{
    StartCorridor();
    using Keys = ATarnwickEditorNavSystem;
    DrawWithNewColours();
    EXPECT_TRUE(Lines(Keys::TilePathColorKey).IsEmpty()) << "off";

    Tester->FindClosestGridTilePartAndTile = true;
    DrawWithNewColours();
    ExpectTileBox(Lines(Keys::TilePathColorKey), 0, "the focused tile itself");
    const TArray<FDebugDrawnLine> Part = Lines(Keys::PartPathColorKey);
    ASSERT_EQ(Part.Num(), 5 * 12) << "the part's five tiles";
    EXPECT_TRUE(TesterBoundsOf(Part).Value.Equals(FVector(499, 99, 99), 0.01));

    Tester->ShowOnlyFoundTile = true;
    DrawWithNewColours();
    ExpectTileBox(Lines(Keys::TilePathColorKey), 0, "only the tile");
    EXPECT_TRUE(Lines(Keys::PartPathColorKey).IsEmpty());

    Tester->ShowOnlyFoundTile = false;
    Tester->FindOnlyOpenArea = true;
    DrawWithNewColours();
    ExpectTileBox(Lines(Keys::TilePathColorKey), 3, "the nearest open-area tile");
    EXPECT_EQ(Lines(Keys::PartPathColorKey).Num(), 2 * 12) << "the open-area tiles";

    Corridor->OpenAreaPathTiles.Reset();
    DrawWithNewColours();
    EXPECT_TRUE(Lines(Keys::TilePathColorKey).IsEmpty()) << "a part without open area finds nothing";

    // The valid islands: the corridor is of island 0.
    Tester->FindOnlyOpenArea = false;
    Tester->ValidWorldGridIslandIds = {1, 2};
    DrawWithNewColours();
    EXPECT_TRUE(Lines(Keys::TilePathColorKey).IsEmpty()) << "no part of the valid islands";
    EXPECT_TRUE(Lines(Keys::PartPathColorKey).IsEmpty());
    Tester->ValidWorldGridIslandIds = {2, 0};
    DrawWithNewColours();
    ExpectTileBox(Lines(Keys::TilePathColorKey), 0, "found again in its island");
    EXPECT_EQ(Lines(Keys::PartPathColorKey).Num(), 5 * 12);
}

// The grid tiles the lookup searches for the focused location, and the tiles around it that decide them.
TEST_F(NavigationTesterOnACorridor, TheSearchedGridTilesAndTheNearbyThresholdAreShown)
{
    StartCorridor();
    using Keys = ATarnwickEditorNavSystem;
    Tester->VisualizeSearchedGridTiles = true;
    Tester->ShowFindNearbyGridsThreshold = true;
    DrawWithNewColours();
    // Focus (25, 50, 10): its tile's neighbours reach into the grid tiles -1..0 on every axis.
    const TArray<FDebugDrawnLine> Grids = Lines(Keys::StartColorKey);
    ASSERT_EQ(Grids.Num(), 8 * 12);
    EXPECT_TRUE(TesterBoundsOf(Grids).Key.Equals(FVector(-1600, -1600, -1600), 0.01)) << *TesterBoundsOf(Grids).Key.ToString();
    EXPECT_TRUE(TesterBoundsOf(Grids).Value.Equals(FVector(1600, 1600, 1600), 0.01));
    const TArray<FDebugDrawnLine> Threshold = Lines(Keys::EndColorKey);
    ASSERT_EQ(Threshold.Num(), 12);
    EXPECT_TRUE(TesterBoundsOf(Threshold).Key.Equals(FVector(-100, -100, -100), 0.01)) << *TesterBoundsOf(Threshold).Key.ToString();
    EXPECT_TRUE(TesterBoundsOf(Threshold).Value.Equals(FVector(200, 200, 200), 0.01));
}

// At the focused location: every free octree cube holding it, and the flow field's way to the ground
// from the air cube holding it; ShowOnlySpecificTile keeps the grid views to the focused tile.
TEST_F(NavigationTesterOnACorridor, TheFocusedLocationsCubesGroundDirectionAndTile)
{
    StartCorridor();
    Tester->RunOnce();
    UTarnwickNavGrid* Grid = Controller->GetNavGridByGridTile(FTarnwickTile(0, 0, 0));
    ASSERT_NE(Grid, nullptr);
    const auto Worker = std::make_shared<PurroSurfaceAnalyzerWorker>();
    Worker->Results.FreeOctreeTiles = {FTarnwickOctreeTile{FTarnwickTile(0, 0, 0), 100, 2}, FTarnwickOctreeTile{FTarnwickTile(0, 0, 0), 100, 1},
                                       FTarnwickOctreeTile{FTarnwickTile(1, 0, 0), 100, 1}};
    PurroGridTilePart Air(FTarnwickTile(0, 0, 0), 100, 3);
    FTarnwickAirTileData& Held = Air.AirTiles.Add(FTarnwickOctreeTile{FTarnwickTile(0, 0, 0), 100, 1});
    Held.FlowCost = 2.0f;
    Held.FlowTargetLocation = FVector(450, 50, 10);
    Air.AirTiles.Add(FTarnwickOctreeTile{FTarnwickTile(1, 0, 0), 100, 1}); // unreached
    Worker->Results.TileParts = {PurroGridTilePart::Publish(Air)};
    FPathTileMap Tiles;
    for (int32 X = 0; X < 2; ++X) Tiles.Add(FTarnwickTile(X, 0, 0)).Tile = FTarnwickTile(X, 0, 0);
    Worker->Results.SharedPathTiles = std::make_shared<const FPathTileMap>(MoveTemp(Tiles));
    Grid->OnGenerateGridComplete(Worker);

    using Keys = ATarnwickEditorNavSystem;
    Tester->GetAllOctreeTileSizesByLocation = true;
    Tester->FindClosestGroundDirection = true;
    DrawWithNewColours();
    const TArray<FDebugDrawnLine> Cubes = Lines(Keys::PartPathColorKey);
    ASSERT_EQ(Cubes.Num(), 2 * 12) << "the cubes of 200 and 100 at the origin";
    EXPECT_TRUE(TesterBoundsOf(Cubes).Key.Equals(FVector(0, 0, 0), 0.01));
    EXPECT_TRUE(TesterBoundsOf(Cubes).Value.Equals(FVector(200, 200, 200), 0.01));
    const TArray<FDebugDrawnLine> Arrow = Lines(Keys::TilePathColorKey);
    ASSERT_EQ(Arrow.Num(), 3) << "a shaft and its head";
    EXPECT_TRUE(Arrow[0].Start.Equals(Tester->FocusWorldLocation, 0.01));
    EXPECT_TRUE(Arrow[0].End.Equals(FVector(450, 50, 10), 0.01));

    Tester->GetAllOctreeTileSizesByLocation = false;
    Tester->FindClosestGroundDirection = false;
    Tester->NavDebugData = NewObject<UNavDebugData>(Tester);
    FNavDebugData_TileData& All = Tester->NavDebugData->SixthPass_ShowAllWalkableTiles;
    All.ShowTiles = true;
    for (const bool bOnlyFocused : {false, true})
    {
        Tester->ShowOnlySpecificTile = bOnlyFocused;
        const FColor Shade(bOnlyFocused ? 91 : 92, 1, 1);
        All.TileColor = FNavDebugData_Values(Shade, 1.0f, 1.0f);
        Tick(1.0f);
        EXPECT_EQ(TesterLinesOf(World, Shade).Num(), bOnlyFocused ? 12 : 24) << bOnlyFocused;
    }
}


// The walk test between the start and end actors' path tiles and the climb test between the tiles at
// ClimbFrom and ClimbTo: a line between their impact points in the view's colour when the test of the
// analysis passes, in the end colour when something stands in the way.
TEST_F(NavigationTesterOnACorridor, TheWalkAndClimbTestsDrawTheirResult)
{
    UTarnwickNavGrid* Grid = StartOnAFloor(true);
    ASSERT_NE(Grid, nullptr);
    // Walkable tiles 1 and 3 on the floor, and two tiles of a wall face (facing -X) high above it, at
    // 6 and 7 tiles up.
    FPathTileMap Tiles;
    const auto AddTile = [&Tiles](const FTarnwickTile& Tile, const FVector& Point, const FVector& Normal, ETileSurfaceType Surface) {
        FTarnwickPathTileData& Data = Tiles.Add(Tile);
        Data.Tile = Tile;
        Data.ImpactPointLocations.Add(Point);
        Data.ImpactPointNormals.Add(Normal);
        Data.SurfaceTypes.Add(Surface);
    };
    AddTile({1, 0, 0}, FVector(150, 50, 0), FVector(0, 0, 1), ETileSurfaceType::Walkable);
    AddTile({3, 0, 0}, FVector(350, 50, 0), FVector(0, 0, 1), ETileSurfaceType::Walkable);
    AddTile({5, 0, 6}, FVector(550, 50, 650), FVector(-1, 0, 0), ETileSurfaceType::Climbable);
    AddTile({5, 0, 7}, FVector(550, 50, 750), FVector(-1, 0, 0), ETileSurfaceType::Climbable);
    CompleteGrid(*Grid, MoveTemp(Tiles));
    Tester->NavDebugData = NewObject<UNavDebugData>(Tester);
    UNavDebugData& Views = *Tester->NavDebugData;
    Views.StartTile = PlaceMarker(FVector(150, 50, 50));
    Views.EndTile = PlaceMarker(FVector(350, 50, 50));
    const FColor Walk(81, 2, 3), Climb(82, 2, 3);
    Views.ShowWalkToAlgorithm.TileColor = FNavDebugData_Values(Walk, 1.0f, 1.0f);
    Views.Show_ClimbToAlgorithm.DebugData = FNavDebugData_Values(Climb, 1.0f, 1.0f);
    // Focused and placed at tile (0, 0, 0): the climb test's ends are offsets from the tester at (50, 50, 10).
    Tester->ClimbFrom = FVector(500, 0, 640);
    Tester->ClimbTo = FVector(500, 0, 740);

    using Keys = ATarnwickEditorNavSystem;
    const auto ExpectLine = [](const TArray<FDebugDrawnLine>& Lines, const FVector& From, const FVector& To, const char* What) {
        ASSERT_EQ(Lines.Num(), 1) << What;
        EXPECT_TRUE(Lines[0].Start.Equals(From, 0.01)) << What << " " << *Lines[0].Start.ToString();
        EXPECT_TRUE(Lines[0].End.Equals(To, 0.01)) << What << " " << *Lines[0].End.ToString();
    };
    DrawWithNewColours();
    EXPECT_TRUE(TesterLinesOf(World, Walk).IsEmpty()) << "both tests off";
    EXPECT_TRUE(TesterLinesOf(World, Climb).IsEmpty());

    Views.ShowWalkToAlgorithm.ShowTiles = true;
    Tester->TryClimbToDebug = true;
    DrawWithNewColours();
    ExpectLine(TesterLinesOf(World, Walk), FVector(150, 50, 0), FVector(350, 50, 0), "walkable floor");
    ExpectLine(TesterLinesOf(World, Climb), FVector(550, 50, 650), FVector(550, 50, 750), "free wall face");
    EXPECT_TRUE(Lines(Keys::EndColorKey).IsEmpty());

    // The detailed test alone walks the same floor.
    Tester->OnlyUseDetailedCanWalkTo = true;
    const int32 WalkLines = TesterLinesOf(World, Walk).Num();
    DrawWithNewColours();
    EXPECT_EQ(TesterLinesOf(World, Walk).Num(), WalkLines + 1);

    // A wall across the floor between the walk's ends and a block on the climb's way: both fail.
    ANavigationAnalyzerBlock* Wall = World->SpawnActor<ANavigationAnalyzerBlock>(ANavigationAnalyzerBlock::StaticClass(), FTransform(FVector(250, 50, 300)));
    Wall->Box->SetBoxExtent(FVector(10, 300, 300));
    ANavigationAnalyzerBlock* Block = World->SpawnActor<ANavigationAnalyzerBlock>(ANavigationAnalyzerBlock::StaticClass(), FTransform(FVector(500, 50, 700)));
    Block->Box->SetBoxExtent(FVector(20, 20, 20));
    for (const bool bDetailed : {true, false})
    {
        Tester->OnlyUseDetailedCanWalkTo = bDetailed;
        DrawWithNewColours();
        const TArray<FDebugDrawnLine> Failed = Lines(Keys::EndColorKey);
        ASSERT_EQ(Failed.Num(), 2) << "the walk and the climb, detailed only: " << bDetailed;
        EXPECT_TRUE(Failed[0].Start.Equals(FVector(150, 50, 0), 0.01)) << *Failed[0].Start.ToString();
        EXPECT_TRUE(Failed[1].Start.Equals(FVector(550, 50, 650), 0.01)) << *Failed[1].Start.ToString();
    }
}

// The walk test's simulation: with the view's traces each step is a line from where the capsule stood
// to where the step left it, chained from the start's capsule centre to the end's; ShowTraceStep picks
// one step; a walk the direct step test decides runs no simulation and draws no steps.
TEST_F(NavigationTesterOnACorridor, TheWalkTestDrawsItsSimulationStepByStep)
{
    UTarnwickNavGrid* Grid = StartOnAFloor(false);
    ASSERT_NE(Grid, nullptr);
    FPathTileMap Tiles;
    for (const int32 X : {1, 3})
    {
        FTarnwickPathTileData& Data = Tiles.Add(FTarnwickTile(X, 0, 0));
        Data.Tile = FTarnwickTile(X, 0, 0);
        Data.ImpactPointLocations.Add(FVector(X * 100 + 50, 50, 0));
        Data.ImpactPointNormals.Add(FVector(0, 0, 1));
        Data.SurfaceTypes.Add(ETileSurfaceType::Walkable);
    }
    CompleteGrid(*Grid, MoveTemp(Tiles));
    Tester->NavDebugData = NewObject<UNavDebugData>(Tester);
    UNavDebugData& Views = *Tester->NavDebugData;
    Views.StartTile = PlaceMarker(FVector(150, 50, 50));
    Views.EndTile = PlaceMarker(FVector(350, 50, 50));
    Views.ShowWalkToAlgorithm.ShowTiles = true;
    Views.ShowWalkToAlgorithm.ShowTraces = true;
    int32 Round = 0;
    const auto DrawSteps = [&] {
        const FLinearColor Trace(0.0f, 0.5f, static_cast<float>(++Round) / 255.0f, 1.0f);
        Views.ShowWalkToAlgorithm.TraceColor = Trace;
        DrawWithNewColours();
        return TesterLinesOf(World, Trace.ToFColor(false));
    };

    EXPECT_TRUE(DrawSteps().IsEmpty()) << "the direct step decides the floor";

    Tester->OnlyUseDetailedCanWalkTo = true;
    const TArray<FDebugDrawnLine> Steps = DrawSteps();
    const double Lift = Asset->GetNavGenerationData().GetCapsuleHalfHeight(false) + 1.0;
    ASSERT_GE(Steps.Num(), 8) << "200 units in steps of at most half a radius";
    EXPECT_TRUE(Steps[0].Start.Equals(FVector(150, 50, Lift), 0.01)) << *Steps[0].Start.ToString();
    EXPECT_LE(FVector::Dist(Steps.Last().End, FVector(350, 50, Lift)), 2.0) << *Steps.Last().End.ToString();
    for (int32 Step = 1; Step < Steps.Num(); ++Step) EXPECT_EQ(Steps[Step].Start, Steps[Step - 1].End) << Step;

    Views.ShowTraceStep = 3;
    const TArray<FDebugDrawnLine> Third = DrawSteps();
    ASSERT_EQ(Third.Num(), 1);
    EXPECT_EQ(Third[0].Start, Steps[2].Start);
    EXPECT_EQ(Third[0].End, Steps[2].End);
}
