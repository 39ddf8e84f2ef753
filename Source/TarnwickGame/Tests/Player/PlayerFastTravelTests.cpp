/*
 * Sends requests to a controller's fast travel component and checks where the pawn lands, which
 * delegates fire and whether the queue empties. Small controller, pawn, ground and task classes
 * supply known sizes and a record of what ran. One fixture is a standalone game, where the asking
 * player is also the authority. The other has a server and a client, where the client asks and the
 * server decides. Fades and moves go on while the world ticks, so a test triggers a request, ticks
 * and then compares.
 */
#include "Character/RZ_PlayerCameraManager.h"
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFramework/Pawn.h"
#include "Logging/LogCapture.h"
#include "Player/RZ_PlayerFastTravelComponent.h"
#include "Player/TarnwickPlayerController.h"
#include "RZ_TasksCollection.h"
#include "TaskSystem/RZ_WaitForAllPCGTasks_Task.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <memory>

// A player controller that carries a fast travel component, as content gives it one.
class ATwTravelController : public ATarnwickPlayerController
{
    DECLARE_CLASS(ATwTravelController, ATarnwickPlayerController)

public:
    ATwTravelController()
    {
        // The host test casts the controller's camera manager to this class and fails on any
        // other.
        PlayerCameraManagerClass = ARZ_PlayerCameraManager::StaticClass();
        FastTravel = CreateDefaultSubobject<URZ_PlayerFastTravelComponent>(TEXT("FastTravel"));
    }
    void BeginPlay() override
    {
        Super::BeginPlay();
        // Set at BeginPlay and not in the constructor, so a value that is not null also shows that
        // the controller has begun play. The client fixture waits for that.
        FastTravel->PlayerController = this;
    }
    TObjectPtr<URZ_PlayerFastTravelComponent> FastTravel;
};
IMPLEMENT_CLASS(ATwTravelController).Property("FastTravel", &ThisClass::FastTravel);

class ATwTravelGameMode : public ATarnwickGameMode
{
    DECLARE_CLASS(ATwTravelGameMode, ATarnwickGameMode)

public:
    ATwTravelGameMode() { PlayerControllerClass = ATwTravelController::StaticClass(); }
};
IMPLEMENT_CLASS(ATwTravelGameMode);

// A pawn in a capsule of radius 30 and half height 60.
class ATwTravelPawn : public APawn
{
    DECLARE_CLASS(ATwTravelPawn, APawn)

public:
    ATwTravelPawn()
    {
        Capsule = CreateDefaultSubobject<UCapsuleComponent>(TEXT("Capsule"));
        Capsule->SetCapsuleSize(30.0f, 60.0f);
        RootComponent = Capsule.Get();
    }
    TObjectPtr<UCapsuleComponent> Capsule;
};
IMPLEMENT_CLASS(ATwTravelPawn).Property("Capsule", &ThisClass::Capsule);

class ATwTravelGround : public AActor
{
    DECLARE_CLASS(ATwTravelGround, AActor)

public:
    ATwTravelGround()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        // Extents are half sizes. Spawned at (5000, 0, -50), the box spans 4800 to 5200 in X and
        // its top lies at Z 0.
        Box->SetBoxExtent(FVector(200.0, 200.0, 50.0));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(ATwTravelGround).Property("Box", &ThisClass::Box);

namespace
{
TArray<FString> GTravelTasksRun;
}

// A task that notes its name when it runs and is done at once.
class URZ_TwTravelNoteTask : public URZ_Task
{
    DECLARE_CLASS(URZ_TwTravelNoteTask, URZ_Task)

public:
    URZ_TwTravelNoteTask() = default;
    void OnStartTask() override
    {
        GTravelTasksRun.Add(Note);
        FinishTask();
    }
    FString Note;
};
IMPLEMENT_CLASS(URZ_TwTravelNoteTask).Property("Note", &ThisClass::Note);

// A wait for procedural generation that notes it ran instead of waiting.
class URZ_TwTravelPCGWaitTask : public URZ_WaitForAllPCGTasks_Task
{
    DECLARE_CLASS(URZ_TwTravelPCGWaitTask, URZ_WaitForAllPCGTasks_Task)

public:
    URZ_TwTravelPCGWaitTask() = default;
    // Being a subclass of the real wait, this task also shows that leaving out the waits covers
    // derived classes. The base version is not called, so nothing here waits.
    void OnStartTask() override
    {
        GTravelTasksRun.Add(TEXT("wait"));
        FinishTask();
    }
};
IMPLEMENT_CLASS(URZ_TwTravelPCGWaitTask);

namespace
{
FRZ_TravelOptions TravelOptions(bool bFade)
{
    FRZ_TravelOptions Options;
    Options.bFade = bFade;
    return Options;
}

// A standalone game: the player's controller is both local and the authority, as the host's is.
class FTwHostTravelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("TwTravelMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("TwTravelMap")));
        World->BeginPlay();
        Controller = World->SpawnActor<ATwTravelController>();
        ASSERT_NE(Controller, nullptr);
        Travel = Controller->FastTravel;
        Pawn = World->SpawnActor<ATwTravelPawn>(ATwTravelPawn::StaticClass(), FVector(0.0, 0.0, 1000.0), FRotator::ZeroRotator);
        Controller->Possess(Pawn);
        // Notes where the pawn stands at the moment of the finish, so two requests that end during
        // one run of frames can still be told apart.
        Travel->OnFastTravelFinishedDelegate.AddLambda([this] { Finishes.Add(Pawn->GetActorLocation()); });
        Travel->OnFastTravelFailedDelegate.AddLambda([this] { ++Failures; });
    }
    void TearDown() override
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
    }
    void Frames(int32 Count)
    {
        for (int32 Frame = 0; Frame < Count; ++Frame) World->Tick(LEVELTICK_All, 1.0f / 30.0f);
    }

    UWorld* World = nullptr;
    ATwTravelController* Controller = nullptr;
    URZ_PlayerFastTravelComponent* Travel = nullptr;
    ATwTravelPawn* Pawn = nullptr;
    TArray<FVector> Finishes;
    int32 Failures = 0;
};
}

TEST_F(FTwHostTravelTest, TwoRequestsRunOneAfterTheOtherAndLandWhereTheyAsked)
{
    World->SpawnActor<ATwTravelGround>(ATwTravelGround::StaticClass(), FVector(5000.0, 0.0, -50.0), FRotator::ZeroRotator);
    // No floor within twice the half height below: exactly the point. A floor 100 below: on it.
    const FVector InTheAir(-3000.0, 400.0, 700.0);
    // The floor search reaches 2 * 60 = 120 down. The box top at Z 0 is 100 below this point and
    // is found; nothing lies under the other point.
    const FVector AboveGround(5000.0, 0.0, 100.0);
    Travel->TriggerFastTravel(InTheAir, TravelOptions(true));
    Travel->TriggerFastTravel(AboveGround, TravelOptions(false));
    // The request being carried out still counts as queued, so the total is 2 and not 1.
    EXPECT_EQ(Travel->GetQueuedRequestCount(), 2);
    // The first fades out over two seconds before anything moves.
    Frames(30);
    // Thirty frames are one second, half of the fade out. The first request has not moved the pawn
    // yet, and the second, which has no fade, has not overtaken it.
    EXPECT_EQ(Pawn->GetActorLocation(), FVector(0.0, 0.0, 1000.0));
    EXPECT_TRUE(Finishes.IsEmpty());
    Frames(60);
    ASSERT_EQ(Finishes.Num(), 2);
    EXPECT_EQ(Finishes[0], InTheAir);
    // Floor at 0, half height 60 and a gap of 5: the pawn's centre ends at 65, not at the 100 that
    // was asked for.
    EXPECT_NEAR(Finishes[1].Z, 0.0 + 60.0 + 5.0, 0.01);
    EXPECT_NEAR(Finishes[1].X, 5000.0, 0.01);
    EXPECT_EQ(Travel->GetQueuedRequestCount(), 0);
    EXPECT_EQ(Failures, 0);
    // The fade in started at the end.
    const ARZ_PlayerCameraManager* Camera = Cast<ARZ_PlayerCameraManager>(Controller->PlayerCameraManager.Get());
    ASSERT_NE(Camera, nullptr);
    EXPECT_FALSE(Camera->HasPendingFadeCallback());
}

TEST_F(FTwHostTravelTest, AServerWithoutAPawnFinishesTheRequestAndReportsTheFailure)
{
    Controller->UnPossess();
    FLogCapture Capture;
    Travel->TriggerFastTravel(FVector(100.0, 0.0, 0.0), TravelOptions(false));
    // No frame has been ticked: without a pawn the request fails inside the trigger call.
    EXPECT_EQ(Failures, 1);
    // A failed request fires the finished delegate as well as the failed one. A listener that
    // needs to know whether the player moved has to ask DidLastFastTravelSucceed.
    EXPECT_EQ(Finishes.Num(), 1);
    EXPECT_FALSE(Travel->DidLastFastTravelSucceed());
    EXPECT_TRUE(Capture.Contains(TEXT("failed: the player has no pawn.")));
    // The queue is free again: the next request runs.
    Controller->Possess(Pawn);
    Travel->TriggerFastTravel(FVector(200.0, 0.0, 300.0), TravelOptions(false));
    Frames(3);
    EXPECT_EQ(Pawn->GetActorLocation(), FVector(200.0, 0.0, 300.0));
    EXPECT_EQ(Finishes.Num(), 2);
    EXPECT_TRUE(Travel->DidLastFastTravelSucceed());
}

TEST_F(FTwHostTravelTest, WithoutThePCGWaitOnlyTheWaitTasksAreLeftOut)
{
    URZ_TasksCollection* Collection = NewObject<URZ_TasksCollection>(World, FName(TEXT("TwTravelTasks")));
    URZ_TwTravelNoteTask* Before = NewObject<URZ_TwTravelNoteTask>(Collection);
    Before->Note = TEXT("before");
    URZ_TwTravelNoteTask* After = NewObject<URZ_TwTravelNoteTask>(Collection);
    After->Note = TEXT("after");
    // With the wait between the two notes, the result shows both that it was skipped and that the
    // task after it still ran. Both cases use this one collection, so a run must leave it fit for
    // the next.
    Collection->Tasks = {Before, NewObject<URZ_TwTravelPCGWaitTask>(Collection), After};
    Travel->FastTravelTasksCollection = Collection;
    struct FCase
    {
        bool bWaitForPCG;
        TArray<FString> Expected;
    };
    const FCase Cases[] = {{true, {TEXT("before"), TEXT("wait"), TEXT("after")}}, {false, {TEXT("before"), TEXT("after")}}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.bWaitForPCG);
        GTravelTasksRun.Reset();
        FRZ_TravelOptions Options = TravelOptions(false);
        Options.bWaitForPCG = Case.bWaitForPCG;
        const int32 FinishesBefore = Finishes.Num();
        Travel->TriggerFastTravel(FVector(10.0, 0.0, 500.0), Options);
        Frames(10);
        EXPECT_EQ(GTravelTasksRun, Case.Expected);
        EXPECT_EQ(Finishes.Num(), FinishesBefore + 1);
    }
}

namespace
{
// A joined client whose pawn stands on the server at (0, 0, 1000).
class FTwClientTravelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FNetTestSession::FParams Params;
        Params.GameModeClass = ATwTravelGameMode::StaticClass();
        Session = std::make_unique<FNetTestSession>(Params);
        ASSERT_TRUE(Session->IsReady());
        ServerController = Cast<ATwTravelController>(Session->ServerControllerOf(0));
        ClientController = Cast<ATwTravelController>(Session->ClientController(0));
        ASSERT_NE(ServerController, nullptr);
        ASSERT_NE(ClientController, nullptr);
        // This is the server's actor, so the positions compared in the test are the server's and
        // not the client's view of them.
        Pawn = Session->Server()->SpawnActor<ATwTravelPawn>(ATwTravelPawn::StaticClass(), Start, FRotator::ZeroRotator);
        ServerController->Possess(Pawn);
        // The client's controller sets this pointer in its BeginPlay, so no request is made before
        // the component knows its controller.
        ASSERT_TRUE(Session->TickUntil([&] { return ClientController->FastTravel->PlayerController != nullptr; }));
        // Bound on the client's component: both counters hold what the client is told, also for
        // travel that the server started.
        ClientController->FastTravel->OnFastTravelFailedDelegate.AddLambda([this] { ++Failures; });
        ClientController->FastTravel->OnFastTravelFinishedDelegate.AddLambda([this] { ++Finishes; });
    }
    void TearDown() override { Session.reset(); }
    // Lets a request run to its end on the client.
    void Settle()
    {
        // Refused requests finish too, so this serves the failing steps as well. The count is read
        // after the request was made, so the finish has to arrive during the ticks to be seen.
        const int32 Before = Finishes;
        Session->TickUntil([&] { return Finishes > Before; }, 120);
    }

    const FVector Start{0.0, 0.0, 1000.0};
    std::unique_ptr<FNetTestSession> Session;
    ATwTravelController* ServerController = nullptr;
    ATwTravelController* ClientController = nullptr;
    ATwTravelPawn* Pawn = nullptr;
    int32 Failures = 0;
    int32 Finishes = 0;
};
}

TEST_F(FTwClientTravelTest, TheServerMovesAClientOnlyToDestinationsItIssuedOrKnows)
{
    URZ_PlayerFastTravelComponent* ServerTravel = ServerController->FastTravel;
    URZ_PlayerFastTravelComponent* ClientTravel = ClientController->FastTravel;
    const FVector Issued(2500.0, -300.0, 800.0);
    const FVector Known(-4000.0, 100.0, 900.0);
    // Listed as known below and still refused: a known point has to lie within the world too.
    const FVector OutsideWorld(1.0e7, 0.0, 900.0);
    ServerTravel->KnownTravelPoints = {Known, OutsideWorld};

    struct FStep
    {
        const char* What;
        TFunction<void()> Request;
        FVector Expected;
        // A running total since the start of the test, not the failures of one step.
        int32 ExpectedFailures;
    };
    // The steps share one session and build on each other. The client's own point is refused and
    // the pawn stays at Start; the issued point is reached. Asking for it again is refused, as an
    // issued destination serves one travel. That request lies 0.5 higher because the pawn already
    // stands at Issued, where a granted move to the same point would leave no trace. The known
    // point works, and the one outside the world leaves the pawn at Known with the third failure.
    const FStep Steps[] = {
        {"a point the client chose", [&] { ClientTravel->TriggerFastTravel(FVector(1234.0, 0.0, 500.0), TravelOptions(false)); }, Start, 1},
        {"a destination the server issued", [&] { ServerTravel->TriggerFastTravel(Issued, TravelOptions(false)); }, Issued, 1},
        {"the issued destination again", [&] { ClientTravel->TriggerFastTravel(Issued + FVector(0.0, 0.0, 0.5), TravelOptions(false)); }, Issued, 2},
        {"a known travel point", [&] { ClientTravel->TriggerFastTravel(Known, TravelOptions(false)); }, Known, 2},
        {"a known point outside the world", [&] { ClientTravel->TriggerFastTravel(OutsideWorld, TravelOptions(false)); }, Known, 3},
    };
    for (const FStep& Step : Steps)
    {
        SCOPED_TRACE(Step.What);
        Step.Request();
        Settle();
        EXPECT_EQ(Pawn->GetActorLocation(), Step.Expected);
        EXPECT_EQ(Failures, Step.ExpectedFailures);
        // A refusal has to clear the client's queue as well, or the next step's request would be
        // stuck behind it.
        EXPECT_EQ(ClientTravel->GetQueuedRequestCount(), 0);
    }
}
