/*
 * Checks who controls a pawn, where the camera looks from and which objects tick. The fixture
 * starts the engine loop with one local player, so PC already has a pawn when a test begins; tests
 * then possess, release, spawn or destroy and check that controller, pawn and player state agree.
 * The view target follows possession at once, while the camera's location changes when the camera
 * updates. The test of tickable objects uses a bare world and runs the tick passes itself.
 */
#include "Camera/PlayerCameraManager.h"
#include "Components/CapsuleComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/Controller.h"
#include "GameFramework/DefaultPawn.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Tickable.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Claims the first local player when spawned, even if that player's controller already has a pawn.
class APawnTestAutoPawn : public APawn
{
    DECLARE_CLASS(APawnTestAutoPawn, APawn)

public:
    APawnTestAutoPawn() { AutoPossessPlayer = EAutoReceiveInput::Player0; }
};
IMPLEMENT_CLASS(APawnTestAutoPawn);

class APawnTestAIController : public AController
{
    DECLARE_CLASS(APawnTestAIController, AController)
};
IMPLEMENT_CLASS(APawnTestAIController);

class APawnTestSpawnedAIPawn : public ACharacter
{
    DECLARE_CLASS(APawnTestSpawnedAIPawn, ACharacter)

public:
    APawnTestSpawnedAIPawn()
    {
        // Both settings are needed: the first asks for a controller when the pawn is spawned
        // during play, the second says of which class.
        AutoPossessAI = EAutoPossessAI::Spawned;
        AIControllerClass = APawnTestAIController::StaticClass();
    }
};
IMPLEMENT_CLASS(APawnTestSpawnedAIPawn);

namespace
{
struct FPawnFixture : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    APlayerController* PC = nullptr;
    void SetUp() override
    {
        // Names the map alone; the other parameters keep their defaults.
        ASSERT_TRUE(Loop.Init({.Map = TEXT("PawnTestMap")}));
        World = Loop.GetWorld();
        FString Error;
        // The last argument asks for a player controller to be spawned too, which is why PC can be
        // read from the local player right away.
        ULocalPlayer* Local = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(Local, nullptr) << *Error;
        PC = Local->PlayerController;
        ASSERT_NE(PC, nullptr);
    }
    void TearDown() override { Loop.Exit(); }
    template <typename T>
    T* Spawn()
    {
        FActorSpawnParameters Params;
        Params.NameMode = ESpawnActorNameMode::Requested;
        return World->SpawnActor<T>(T::StaticClass(), Params);
    }
};

// Counts its ticks and lets a test choose the answers the tick pass asks for. The base class
// enters the object in the list of tickables when it is constructed and takes it out when it is
// destroyed, so plain locals are enough.
struct FCountingTickable : FTickableGameObject
{
    int32 Ticks = 0;
    ETickableTickType Type = ETickableTickType::Conditional;
    bool bTickable = true;
    // Null means the object belongs to no world, and it then ticks in the pass for a null world.
    UWorld* World = nullptr;
    void Tick(float) override { ++Ticks; }
    TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(FCountingTickable, STATGROUP_Tickables); }
    ETickableTickType GetTickableTickType() const override { return Type; }
    bool IsTickable() const override { return bTickable; }
    UWorld* GetTickableGameObjectWorld() const override { return World; }
};
}

TEST_F(FPawnFixture, PossessionMovesThePawnBetweenControllers)
{
    APawn* First = PC->GetPawn();
    ASSERT_NE(First, nullptr);
    APawn* Second = Spawn<APawn>();
    // Possessing a second pawn without releasing the first must undo all the first one's links:
    // controller, player state and owner.
    PC->Possess(Second);
    EXPECT_EQ(PC->GetPawn(), Second);
    EXPECT_EQ(Second->GetController(), PC);
    EXPECT_EQ(Second->GetPlayerState(), PC->PlayerState);
    EXPECT_EQ(PC->PlayerState->GetPawn(), Second);
    EXPECT_EQ(First->GetController(), nullptr);
    EXPECT_EQ(First->GetPlayerState(), nullptr);
    EXPECT_EQ(First->GetOwner(), nullptr);

    PC->UnPossess();
    EXPECT_EQ(PC->GetPawn(), nullptr);
    EXPECT_FALSE(Second->IsControlled());
    EXPECT_FALSE(Second->IsPlayerControlled());
}

TEST_F(FPawnFixture, AutoPossessPlayerAndSpawnedAIGetTheirControllers)
{
    // Spawning is all it takes; the test never calls Possess.
    APawnTestAutoPawn* Auto = Spawn<APawnTestAutoPawn>();
    ASSERT_NE(Auto, nullptr);
    EXPECT_EQ(PC->GetPawn(), Auto);
    EXPECT_TRUE(Auto->IsLocallyControlled());

    APawnTestSpawnedAIPawn* AI = Spawn<APawnTestSpawnedAIPawn>();
    ASSERT_NE(AI, nullptr);
    AController* Brain = AI->GetController();
    ASSERT_NE(Brain, nullptr);
    EXPECT_TRUE(Brain->IsA<APawnTestAIController>());
    EXPECT_FALSE(Brain->IsPlayerController());
    // AI controllers want no player state, so the pawn counts as nobody's player.
    EXPECT_EQ(Brain->PlayerState, nullptr);
    EXPECT_FALSE(AI->IsPlayerControlled());
    ASSERT_NE(AI->GetCapsuleComponent(), nullptr);
    // The test class sets no capsule size, so this is the character's default half height.
    EXPECT_FLOAT_EQ(AI->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 88.f);
}

TEST_F(FPawnFixture, DestroyingAPawnReleasesItsController)
{
    APawn* Pawn = PC->GetPawn();
    ASSERT_NE(Pawn, nullptr);
    // The pawn is destroyed while possessed, so both the controller's and the player state's links
    // have to be cleared by the destruction.
    Pawn->Destroy();
    EXPECT_EQ(PC->GetPawn(), nullptr);
    EXPECT_EQ(PC->PlayerState->GetPawn(), nullptr);
}

TEST(Tickable, ObjectsTickInTheirWorldByTickType)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
    FCountingTickable Conditional;
    Conditional.World = World;
    FCountingTickable Always;
    Always.World = World;
    Always.Type = ETickableTickType::Always;
    // Not tickable on purpose: the type Always ticks without regard to IsTickable, while
    // Conditional depends on it.
    Always.bTickable = false;
    FCountingTickable Never;
    Never.World = World;
    Never.Type = ETickableTickType::Never;
    FCountingTickable NoWorld;

    // Never is skipped despite being tickable, and NoWorld is skipped because its null world is
    // not the one being ticked.
    FTickableGameObject::TickObjects(World, 0.1f);
    EXPECT_EQ(Conditional.Ticks, 1);
    EXPECT_EQ(Always.Ticks, 1);
    EXPECT_EQ(Never.Ticks, 0);
    EXPECT_EQ(NoWorld.Ticks, 0);

    Conditional.bTickable = false;
    FTickableGameObject::TickObjects(World, 0.1f);
    EXPECT_EQ(Conditional.Ticks, 1);
    // Paused: only objects that tick when paused.
    FTickableGameObject::TickObjects(World, 0.1f, true);
    // The pass before the pause brought this to 2, and the paused pass added nothing.
    EXPECT_EQ(Always.Ticks, 2);
    FTickableGameObject::TickObjects(nullptr, 0.1f);
    EXPECT_EQ(NoWorld.Ticks, 1);
    {
        // Lives for this block, so the pass after it runs with the object already gone.
        FCountingTickable Temporary;
        Temporary.World = World;
        FTickableGameObject::TickObjects(World, 0.1f);
        EXPECT_EQ(Temporary.Ticks, 1);
    }
    // A destroyed object has left the list.
    FTickableGameObject::TickObjects(World, 0.1f);
    // The world was made by hand, outside an engine loop, so the test has to end it.
    World->DestroyWorld(false);
}

// ---- The camera manager.

TEST_F(FPawnFixture, EachControllerHasATransientCameraManagerThatGoesWithIt)
{
    APlayerCameraManager* Camera = PC->PlayerCameraManager;
    ASSERT_NE(Camera, nullptr);
    EXPECT_EQ(Camera->PCOwner, PC);
    EXPECT_EQ(Camera->GetOwner(), PC);
    EXPECT_TRUE(Camera->HasAnyFlags(RF_Transient));
    EXPECT_FALSE(Camera->GetIsReplicated());
    PC->Destroy();
    // Destroying marks the camera manager as no longer valid. No collection has run since, so the
    // pointer can still be checked.
    EXPECT_FALSE(IsValid(Camera));
}

TEST_F(FPawnFixture, TheViewFollowsThePossessedPawnAndFallsBackToTheController)
{
    // Lets go of the pawn from the set-up, so the controller becomes its own view target.
    if (PC->GetPawn()) PC->UnPossess();
    EXPECT_EQ(PC->GetViewTarget(), PC);
    // This place is used again further down, whenever the view falls back to the controller.
    PC->SetActorLocation(FVector(10.0, 20.0, 30.0));
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(PC->PlayerCameraManager->GetCameraLocation(), FVector(10.0, 20.0, 30.0)) << "a controller without pawn views from its own place";

    ASpectatorPawn* Spectator = World->SpawnActor<ASpectatorPawn>(ASpectatorPawn::StaticClass(), FVector(100.0, 0.0, 0.0), FRotator::ZeroRotator);
    PC->Possess(Spectator);
    EXPECT_EQ(PC->GetViewTarget(), Spectator);
    // The view target has already changed, but the camera still reports the old place until it
    // updates.
    Spectator->SetActorLocation(FVector(200.0, 0.0, 0.0));
    EXPECT_EQ(PC->PlayerCameraManager->GetCameraLocation(), FVector(10.0, 20.0, 30.0)) << "the camera moves when it updates";
    // An update of zero seconds is enough, since the move to the new target takes no time.
    PC->PlayerCameraManager->UpdateCamera(0.0f);
    EXPECT_EQ(PC->PlayerCameraManager->GetCameraLocation(), FVector(200.0, 0.0, 0.0));

    PC->UnPossess();
    EXPECT_EQ(PC->GetViewTarget(), PC);

    // A view target that is destroyed gives the view back to the controller.
    ADefaultPawn* Other = World->SpawnActor<ADefaultPawn>(ADefaultPawn::StaticClass(), FVector(0.0, 500.0, 0.0), FRotator::ZeroRotator);
    PC->SetViewTarget(Other);
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(PC->PlayerCameraManager->GetCameraLocation(), FVector(0.0, 500.0, 0.0));
    Other->Destroy();
    // The controller has not moved, so this tick brings the camera back to (10, 20, 30).
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(PC->GetViewTarget(), PC);
    EXPECT_EQ(PC->PlayerCameraManager->GetCameraLocation(), FVector(10.0, 20.0, 30.0));
}
