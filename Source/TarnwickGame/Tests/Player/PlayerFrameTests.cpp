/*
 * Checks what the game's controller and player state do about possession, spectating, names and
 * welcomes. The fixture starts the engine loop and spawns one controller by hand, and each test
 * adds the actors it needs. Welcomes depend on the net mode: one test lets a client join a
 * session, another switches the fixture's world from standalone to listen server, and both read
 * the names from a controller that stores them.
 */
#include "Camera/CameraActor.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Engine/EngineLoop.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/DefaultPawn.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerStart.h"
#include "Player/RZ_PlayerIdentityComponent.h"
#include "Player/TarnwickPlayerController.h"
#include "Player/TarnwickPlayerState.h"
#include "RZ_PlayerStartSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A game controller that records the welcomes it receives.
class ATwWelcomedController : public ATarnwickPlayerController
{
    DECLARE_CLASS(ATwWelcomedController, ATarnwickPlayerController)

public:
    ATwWelcomedController() = default;
    // Keeps the name at the receiving end of the message, so a test can compare exactly who was
    // welcomed.
    void ReceiveHandleWelcomeMessage_Implementation(const FString& PlayerName) override { Welcomes.Add(PlayerName); }
    TArray<FString> Welcomes;
};
IMPLEMENT_CLASS(ATwWelcomedController);

class ATwWelcomeGameMode : public AGameModeBase
{
    DECLARE_CLASS(ATwWelcomeGameMode, AGameModeBase)

public:
    ATwWelcomeGameMode()
    {
        PlayerControllerClass = ATwWelcomedController::StaticClass();
        PlayerStateClass = ATarnwickPlayerState::StaticClass();
    }
};
IMPLEMENT_CLASS(ATwWelcomeGameMode);

namespace
{
class FTwPlayerFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        Controller = World->SpawnActor<ATarnwickPlayerController>();
        ASSERT_NE(Controller, nullptr);
    }
    void TearDown() override { Loop.Exit(); }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    ATarnwickPlayerController* Controller = nullptr;
};
}

// The game's camera logic keeps the view: possession never makes the pawn the view target; a placed
// camera auto-activating for the player does become it, unless the controller leaves its camera
// target alone (as dialogue scenes make it).
TEST_F(FTwPlayerFrameTest, PossessionLeavesTheViewToTheGamesCameraLogic)
{
    const AActor* Before = Controller->GetViewTarget();
    APawn* First = World->SpawnActor<APawn>();
    Controller->Possess(First);
    EXPECT_EQ(Controller->GetPawn(), First);
    EXPECT_EQ(Controller->GetViewTarget(), Before);

    ACameraActor* Camera = World->SpawnActor<ACameraActor>();
    Camera->AutoActivateForPlayer = EAutoReceiveInput::Player0;
    Controller->bAutoManageActiveCameraTarget = false;
    // The camera is looked for on possession, so the pawn is dropped and a new one possessed for
    // each setting of the flag.
    Controller->UnPossess();
    Controller->Possess(World->SpawnActor<APawn>());
    EXPECT_EQ(Controller->GetViewTarget(), Before);

    // The same steps with the flag on now pick the camera. This shows that the flag, and not an
    // unusable camera, kept the view unchanged before.
    Controller->bAutoManageActiveCameraTarget = true;
    Controller->UnPossess();
    Controller->Possess(World->SpawnActor<APawn>());
    EXPECT_EQ(Controller->GetViewTarget(), Camera);
}

TEST_F(FTwPlayerFrameTest, ASpectatorIsPlacedAtAPlayerStartOrStaysWhereTheEngineMadeIt)
{
    Controller->SetActorLocation(FVector(7.0, 8.0, 9.0));
    // No start has been registered yet, so the spectator appears at the controller's own location.
    ASpectatorPawn* Unplaced = Controller->SpawnSpectatorPawn();
    ASSERT_NE(Unplaced, nullptr);
    EXPECT_EQ(Unplaced->GetActorLocation(), FVector(7.0, 8.0, 9.0));

    URZ_PlayerStartSubsystem* Starts = World->GetSubsystem<URZ_PlayerStartSubsystem>();
    ASSERT_NE(Starts, nullptr);
    const FVector Places[] = {FVector(100.0, 0.0, 50.0), FVector(-300.0, 400.0, 20.0)};
    for (const FVector& Place : Places)
    {
        // The test hands the starts to the subsystem itself. Their yaw of 90 has to turn up on the
        // spectator again; a yaw of 0 could not be told from a default rotation.
        Starts->AddPlayerStart(World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), Place, FRotator(0.0, 90.0, 0.0)));
    }
    // Either start may be chosen, so several spectators are made and each has to stand exactly on
    // one of the two. The test does not ask that both turn up.
    for (int32 Attempt = 0; Attempt < 8; ++Attempt)
    {
        ASpectatorPawn* Spectator = Controller->SpawnSpectatorPawn();
        ASSERT_NE(Spectator, nullptr);
        const FVector At = Spectator->GetActorLocation();
        EXPECT_TRUE(At == Places[0] || At == Places[1]) << *At.ToString();
        EXPECT_NEAR(Spectator->GetActorRotation().Yaw, 90.0, 1e-3);
    }
}

TEST_F(FTwPlayerFrameTest, ThePlayersDisplayedNameIsItsIdentitysAndAnOwnerRefreshesItsIdentityAttachment)
{
    ATarnwickPlayerState* State = World->SpawnActor<ATarnwickPlayerState>();
    ASSERT_NE(State, nullptr);
    // Without an identity the stored name is returned. Once an identity is set, its display name
    // takes precedence.
    State->SetPlayerName(TEXT("Platform"));
    EXPECT_EQ(State->GetPlayerName(), TEXT("Platform"));
    URZ_TovelkIdentityRuntimeData* Identity = NewObject<URZ_TovelkIdentityRuntimeData>(World);
    Identity->TovelkDisplayName = FText::FromString(TEXT("Bramble"));
    State->SetCharacterIdentity(Identity);
    EXPECT_EQ(State->GetPlayerName(), TEXT("Bramble"));

    URZ_PlayerIdentityComponent* Attachment = URZ_PlayerIdentityComponent::FindOrAddTo(*Controller);
    ASSERT_NE(Attachment, nullptr);
    ASSERT_TRUE(Attachment->HasBegunPlay());
    World->Tick(LEVELTICK_All, 0.1f);
    // The tick before lets a refresh left from attaching run out. Without this check the last
    // expectation could pass on that old refresh and not on the change of owner.
    ASSERT_FALSE(Attachment->IsRefreshScheduled());
    State->SetOwner(Controller);
    EXPECT_TRUE(Attachment->IsRefreshScheduled());
}

// Outside a standalone game a new player is welcomed by name on every game controller.
TEST(TwPlayerFrameNet, AJoiningPlayerIsWelcomedByName)
{
    FNetTestSession Session({.NumClients = 1, .GameModeClass = ATwWelcomeGameMode::StaticClass()});
    ASSERT_TRUE(Session.IsReady());
    ATwWelcomedController* OnClient = Cast<ATwWelcomedController>(Session.ClientController(0));
    ASSERT_NE(OnClient, nullptr);
    const APlayerState* Joined = Session.ServerControllerOf(0)->PlayerState;
    ASSERT_NE(Joined, nullptr);
    // With an empty name the wait below could be met by a welcome that names nobody.
    ASSERT_FALSE(Joined->GetPlayerName().IsEmpty());
    // The name is read anew on each pass, so the welcome is compared with the name the server
    // holds at that moment.
    EXPECT_TRUE(Session.TickUntil([&] { return OnClient->Welcomes.Contains(Joined->GetPlayerName()); }, 120))
        << OnClient->Welcomes.Num() << " welcomes";
}

TEST_F(FTwPlayerFrameTest, AStandaloneGameWelcomesNobody)
{
    ASSERT_EQ(World->GetNetMode(), NM_Standalone);
    ATwWelcomedController* Alone = World->SpawnActor<ATwWelcomedController>();
    ATarnwickPlayerState* State = World->SpawnActor<ATarnwickPlayerState>();
    State->SetOwner(Alone);
    State->SetPlayerName(TEXT("Solo"));
    World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_TRUE(Alone->Welcomes.IsEmpty());
    // The control: the same player in a listen server's world is welcomed.
    World->SetNetMode(NM_ListenServer);
    ATarnwickPlayerState* Hosted = World->SpawnActor<ATarnwickPlayerState>();
    Hosted->SetOwner(Alone);
    Hosted->SetPlayerName(TEXT("Host"));
    World->Tick(LEVELTICK_All, 0.1f);
    // Exactly one entry: the player from the standalone part is not welcomed late once the net
    // mode has changed.
    EXPECT_EQ(Alone->Welcomes, (TArray<FString>{TEXT("Host")}));
}
