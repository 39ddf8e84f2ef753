#include "Components/SceneComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/DefaultPawn.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameSession.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/HUD.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerStart.h"
#include "GameFramework/PlayerState.h"
#include "MapLoader.h"
#include "Subsystems/LocalPlayerSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A remote player's connection as the net driver will hand it over.
class ULoginTestConnection : public UPlayer
{
    DECLARE_CLASS(ULoginTestConnection, UPlayer)
};
IMPLEMENT_CLASS(ULoginTestConnection);

class ALoginTestPawn : public APawn
{
    DECLARE_CLASS(ALoginTestPawn, APawn)

public:
    ALoginTestPawn() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
    int32 Jumps = 0;
    void Jump(int32 Times) { Jumps += Times; }
};
IMPLEMENT_CLASS(ALoginTestPawn)
    .Function("Jump", &ThisClass::Jump, FUNC_Exec, {{"Times", "1"}});

class ULoginTestCheatManager : public UCheatManager
{
    DECLARE_CLASS(ULoginTestCheatManager, UCheatManager)

public:
    int32 Given = 0;
    FString GivenWhat;
    bool bInitCalled = false;
    void InitCheatManager() override { bInitCalled = true; }
    void GiveItems(int32 Count, const FString& What)
    {
        Given += Count;
        GivenWhat = What;
    }
    // Also a controller function: the cheat manager is asked first.
    void Shout() { ++Shouts; }
    int32 Shouts = 0;
};
IMPLEMENT_CLASS(ULoginTestCheatManager)
    .Function("GiveItems", &ThisClass::GiveItems, FUNC_Exec, {"Count", "What"})
    .Function("Shout", &ThisClass::Shout, FUNC_Exec);

class ALoginTestController : public APlayerController
{
    DECLARE_CLASS(ALoginTestController, APlayerController)

public:
    ALoginTestController() { CheatClass = ULoginTestCheatManager::StaticClass(); }
    float Speed = 0.f;
    int32 Shouts = 0;
    void SetSpeed(float NewSpeed) { Speed = NewSpeed; }
    void Shout() { ++Shouts; }
};
IMPLEMENT_CLASS(ALoginTestController)
    .Function("SetSpeed", &ThisClass::SetSpeed, FUNC_Exec, {"NewSpeed"})
    .Function("Shout", &ThisClass::Shout, FUNC_Exec);

class ALoginTestGameMode : public AGameModeBase
{
    DECLARE_CLASS(ALoginTestGameMode, AGameModeBase)

public:
    ALoginTestGameMode()
    {
        DefaultPawnClass = ALoginTestPawn::StaticClass();
        PlayerControllerClass = ALoginTestController::StaticClass();
    }
    int32 PostLogins = 0;
    int32 Logouts = 0;
    void PostLogin(APlayerController* NewPlayer) override
    {
        Super::PostLogin(NewPlayer);
        ++PostLogins;
    }
    void Logout(AController* Exiting) override
    {
        ++Logouts;
        Super::Logout(Exiting);
    }
};
IMPLEMENT_CLASS(ALoginTestGameMode);

class ULoginTestLocalPlayerSubsystem : public ULocalPlayerSubsystem
{
    DECLARE_CLASS(ULoginTestLocalPlayerSubsystem, ULocalPlayerSubsystem)

public:
    APlayerController* Seen = nullptr;
    void PlayerControllerChanged(APlayerController* NewPlayerController) override { Seen = NewPlayerController; }
};
IMPLEMENT_CLASS(ULoginTestLocalPlayerSubsystem);

namespace
{
struct FLoginFixture : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    ALoginTestGameMode* GameMode = nullptr;

    void Start(ENetMode NetMode)
    {
        FEngineLoop::FInitParams Params;
        Params.Map = TEXT("LoginTestMap");
        Params.GameModeClass = ALoginTestGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        World->SetNetMode(NetMode);
        GameMode = World->GetAuthGameMode<ALoginTestGameMode>();
        ASSERT_NE(GameMode, nullptr);
        Loop.Tick(1.f / 30.f);
    }
    void TearDown() override { Loop.Exit(); }

    APlayerStart* AddStart(const FVector& Location, FName Tag = NAME_None)
    {
        FActorSpawnParameters Params;
        Params.NameMode = ESpawnActorNameMode::Requested;
        APlayerStart* Start = World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), Location, FRotator(0.0, 90.0, 0.0), Params);
        if (Start) Start->PlayerStartTag = Tag;
        return Start;
    }
    APlayerController* JoinRemote(const FString& Options, const FString& UniqueId, FString& Error)
    {
        ULoginTestConnection* Connection = NewObject<ULoginTestConnection>(World);
        return GameMode->JoinPlayer(Connection, ROLE_AutonomousProxy, Options, UniqueId, Error);
    }
};
}

TEST_F(FLoginFixture, TwoRemotePlayersGetControllersPlayerStatesAndPossessedPawns)
{
    Start(NM_ListenServer);
    const APlayerStart* Spot = AddStart(FVector(100.0, 200.0, 50.0));
    ASSERT_NE(Spot, nullptr);
    EXPECT_EQ(Spot->GetActorLocation(), FVector(100.0, 200.0, 50.0));
    AGameStateBase* GameState = World->GetGameState();
    ASSERT_NE(GameState, nullptr);
    EXPECT_EQ(GameState->AuthorityGameMode, GameMode);
    EXPECT_EQ(GameState->GameModeClass.Get(), ALoginTestGameMode::StaticClass());

    FString Error;
    APlayerController* A = JoinRemote(TEXT("?Name=Alice"), TEXT("net-a"), Error);
    ASSERT_NE(A, nullptr) << *Error;
    APlayerController* B = JoinRemote(FString(), TEXT("net-b"), Error);
    ASSERT_NE(B, nullptr) << *Error;
    EXPECT_NE(A, B);
    EXPECT_TRUE(A->IsA<ALoginTestController>());
    EXPECT_EQ(GameMode->PostLogins, 2);
    EXPECT_EQ(GameMode->GetNumPlayers(), 2);

    ASSERT_EQ(GameState->PlayerArray.Num(), 2);
    EXPECT_EQ(GameState->PlayerArray[0], A->PlayerState);
    EXPECT_EQ(GameState->PlayerArray[1], B->PlayerState);
    EXPECT_EQ(A->PlayerState->GetPlayerName(), FString(TEXT("Alice")));
    EXPECT_EQ(B->PlayerState->GetPlayerName(), FString::Printf(TEXT("Player%d"), B->PlayerState->GetPlayerId()));
    EXPECT_GE(A->PlayerState->GetPlayerId(), 256);
    EXPECT_NE(A->PlayerState->GetPlayerId(), B->PlayerState->GetPlayerId());
    EXPECT_EQ(A->PlayerState->GetUniqueId(), FString(TEXT("net-a")));
    EXPECT_FALSE(A->PlayerState->IsABot());
    EXPECT_EQ(A->PlayerState->GetPlayerController(), A);

    for (APlayerController* PC : {A, B})
    {
        APawn* Pawn = PC->GetPawn();
        ASSERT_NE(Pawn, nullptr);
        EXPECT_TRUE(Pawn->IsA<ALoginTestPawn>());
        EXPECT_EQ(Pawn->GetController(), PC);
        EXPECT_EQ(Pawn->GetOwner(), PC);
        EXPECT_EQ(Pawn->GetPlayerState(), PC->PlayerState);
        EXPECT_EQ(PC->PlayerState->GetPawn(), Pawn);
        EXPECT_TRUE(Pawn->IsPlayerControlled());
        EXPECT_EQ(Pawn->GetActorLocation(), Spot->GetActorLocation());
        // A remote player's controller on the server is not local and has no HUD.
        EXPECT_FALSE(PC->IsLocalController());
        EXPECT_FALSE(Pawn->IsLocallyControlled());
        EXPECT_EQ(PC->GetHUD(), nullptr);
        EXPECT_EQ(PC->GetRemoteRole(), ROLE_AutonomousProxy);
    }
    EXPECT_NE(A->GetPawn(), B->GetPawn());
}

TEST_F(FLoginFixture, LeavingLogsOutAndRemovesPlayerStateAndPawn)
{
    Start(NM_ListenServer);
    FString Error;
    APlayerController* A = JoinRemote(FString(), TEXT("a"), Error);
    APlayerController* B = JoinRemote(FString(), TEXT("b"), Error);
    ASSERT_TRUE(A && B);
    APawn* PawnA = A->GetPawn();
    APlayerState* StateA = A->PlayerState;
    AGameStateBase* GameState = World->GetGameState();

    // The connection closes: the player goes, then its controller is destroyed.
    A->Player->PlayerController = nullptr;
    A->Player = nullptr;
    A->Destroy();

    EXPECT_EQ(GameMode->Logouts, 1);
    ASSERT_EQ(GameState->PlayerArray.Num(), 1);
    EXPECT_EQ(GameState->PlayerArray[0], B->PlayerState);
    EXPECT_TRUE(StateA->IsActorBeingDestroyed());
    EXPECT_TRUE(PawnA->IsActorBeingDestroyed());
    EXPECT_EQ(GameMode->GetNumPlayers(), 1);
    EXPECT_NE(B->GetPawn(), nullptr);
}

TEST_F(FLoginFixture, ListenServerOwnPlayerIsLocalWithHUDAndSubsystems)
{
    Start(NM_ListenServer);
    FString Error;
    ULocalPlayer* Local = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(Local, nullptr) << *Error;
    APlayerController* PC = Local->PlayerController;
    ASSERT_NE(PC, nullptr);
    EXPECT_EQ(PC->Player, Local);
    EXPECT_EQ(PC->GetLocalPlayer(), Local);
    EXPECT_TRUE(PC->IsLocalPlayerController());
    ASSERT_NE(PC->GetPawn(), nullptr);
    EXPECT_TRUE(PC->GetPawn()->IsLocallyControlled());
    ASSERT_NE(PC->GetHUD(), nullptr);
    EXPECT_EQ(PC->GetHUD()->GetOwningPlayerController(), PC);
    // No player start: the pawn stands at the origin.
    EXPECT_EQ(PC->GetPawn()->GetActorLocation(), FVector::ZeroVector);

    ULoginTestLocalPlayerSubsystem* Subsystem = Local->GetSubsystem<ULoginTestLocalPlayerSubsystem>();
    ASSERT_NE(Subsystem, nullptr);
    EXPECT_EQ(Subsystem->GetLocalPlayer(), Local);
    EXPECT_EQ(Subsystem->Seen, PC);
    EXPECT_EQ(Local->GetControllerId(), 0);

    // A second player on the same controller id is refused.
    EXPECT_EQ(ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true), nullptr);
    EXPECT_FALSE(Error.IsEmpty());
}

TEST_F(FLoginFixture, TaggedStartIsChosenWhenTheLoginAsksForIt)
{
    Start(NM_ListenServer);
    AddStart(FVector(1.0, 0.0, 0.0), FName(TEXT("Red")));
    APlayerStart* Blue = AddStart(FVector(2.0, 0.0, 0.0), FName(TEXT("Blue")));
    EXPECT_EQ(GameMode->FindPlayerStart(nullptr, TEXT("Blue")), Blue);
    EXPECT_EQ(Blue->GetActorLocation(), FVector(2.0, 0.0, 0.0));
    // Without a start at all the origin (world settings) is used.
    EXPECT_NE(GameMode->FindPlayerStart(nullptr), nullptr);
}

TEST_F(FLoginFixture, PlayerStartPlacedByTheMapDocumentIsWhereTheDefaultPawnAppears)
{
    Start(NM_ListenServer);
    FString Error;
    ASSERT_TRUE(FMapLoader::LoadPlacedActorsFromText(World, TEXT(R"({ "Actors": [
            { "Class": "/Script/Engine.PlayerStart", "Name": "PlayerStart_1", "Location": [1000, 2000, 100], "Rotation": [0, 90, 0] } ] })"),
                                                     TEXT("Starts.json"), Error))
        << *Error;
    AActor* Found = GameMode->FindPlayerStart(nullptr);
    ASSERT_NE(Found, nullptr);
    EXPECT_TRUE(Found->IsA<APlayerStart>());
    EXPECT_EQ(Found->GetActorLocation(), FVector(1000.0, 2000.0, 100.0));

    // The engine's own default pawn class stands where it is spawned.
    ASSERT_EQ(GetDefault<AGameModeBase>()->DefaultPawnClass.Get(), ADefaultPawn::StaticClass());
    GameMode->DefaultPawnClass = GetDefault<AGameModeBase>()->DefaultPawnClass;
    APlayerController* PC = JoinRemote(FString(), TEXT("net-a"), Error);
    ASSERT_NE(PC, nullptr) << *Error;
    APawn* Pawn = PC->GetPawn();
    ASSERT_NE(Pawn, nullptr);
    EXPECT_TRUE(Pawn->IsA<ADefaultPawn>());
    EXPECT_TRUE(Pawn->GetActorLocation().Equals(FVector(1000.0, 2000.0, 100.0)));
    EXPECT_NEAR(Pawn->GetActorRotation().Yaw, 90.0, 1e-6);
}

TEST_F(FLoginFixture, ServerFullRefusesTheLogin)
{
    Start(NM_ListenServer);
    GameMode->GameSession->MaxPlayers = 1;
    FString Error;
    ASSERT_NE(JoinRemote(FString(), TEXT("a"), Error), nullptr);
    EXPECT_EQ(JoinRemote(FString(), TEXT("b"), Error), nullptr);
    EXPECT_EQ(Error, FString(TEXT("Server full.")));
    EXPECT_EQ(World->GetGameState()->PlayerArray.Num(), 1);
    EXPECT_EQ(GameMode->JoinPlayer(nullptr, ROLE_AutonomousProxy, FString(), FString(), Error), nullptr);
    EXPECT_FALSE(Error.IsEmpty());
}

// A login that asks to spectate takes a spectator's place: no pawn, not counted among the players,
// refused once the spectators are full, and never a way past a full game.
TEST_F(FLoginFixture, ASpectatorLoginSpectatesAndTakesNoPlayersPlace)
{
    Start(NM_ListenServer);
    GameMode->GameSession->MaxPlayers = 1;
    GameMode->GameSession->MaxSpectators = 1;
    FString Error;
    ASSERT_NE(JoinRemote(FString(), TEXT("a"), Error), nullptr) << *Error;
    APlayerController* Spectator = JoinRemote(TEXT("?SpectatorOnly=1"), TEXT("b"), Error);
    ASSERT_NE(Spectator, nullptr) << *Error;
    EXPECT_EQ(Spectator->GetPawn(), nullptr);
    ASSERT_NE(Spectator->PlayerState, nullptr);
    EXPECT_TRUE(Spectator->PlayerState->IsOnlyASpectator());
    EXPECT_EQ(GameMode->GetNumPlayers(), 1);
    EXPECT_EQ(GameMode->GetNumSpectators(), 1);
    EXPECT_EQ(JoinRemote(TEXT("?SpectatorOnly=1"), TEXT("c"), Error), nullptr);
    EXPECT_EQ(Error, FString(TEXT("Server full.")));
    EXPECT_EQ(JoinRemote(FString(), TEXT("d"), Error), nullptr);
    EXPECT_EQ(Error, FString(TEXT("Server full.")));
}

TEST_F(FLoginFixture, ConsoleCommandRoutesToCheatManagerThenControllerThenPawn)
{
    Start(NM_Standalone);
    FString Error;
    ULocalPlayer* Local = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(Local, nullptr) << *Error;
    ALoginTestController* PC = Cast<ALoginTestController>(Local->PlayerController.Get());
    ASSERT_NE(PC, nullptr);
    // Standalone games allow cheats: the controller made its cheat manager of CheatClass.
    ULoginTestCheatManager* Cheats = Cast<ULoginTestCheatManager>(PC->CheatManager);
    ASSERT_NE(Cheats, nullptr);
    EXPECT_TRUE(Cheats->bInitCalled);
    EXPECT_EQ(Cheats->GetOuterAPlayerController(), PC);

    PC->ConsoleCommand(TEXT("GiveItems 5 Torch"));
    EXPECT_EQ(Cheats->Given, 5);
    EXPECT_EQ(Cheats->GivenWhat, FString(TEXT("Torch")));

    PC->ConsoleCommand(TEXT("Shout"));
    EXPECT_EQ(Cheats->Shouts, 1);
    EXPECT_EQ(PC->Shouts, 0);

    PC->ConsoleCommand(TEXT("SetSpeed 2.5"));
    EXPECT_FLOAT_EQ(PC->Speed, 2.5f);

    ALoginTestPawn* Pawn = PC->GetPawn<ALoginTestPawn>();
    ASSERT_NE(Pawn, nullptr);
    PC->ConsoleCommand(TEXT("Jump 3"));
    PC->ConsoleCommand(TEXT("Jump"));
    EXPECT_EQ(Pawn->Jumps, 4);

    const FString Unknown = PC->ConsoleCommand(TEXT("NoSuchCommandAnywhere 1 2"), false);
    EXPECT_TRUE(Unknown.Contains(TEXT("Command not recognized: NoSuchCommandAnywhere 1 2"))) << *Unknown;
    EXPECT_TRUE(PC->ConsoleCommand(TEXT("   "), false).IsEmpty());
}

TEST_F(FLoginFixture, RemotePlayersGetNoCheatsUnlessTheGameModeAllowsThem)
{
    Start(NM_ListenServer);
    FString Error;
    APlayerController* Remote = JoinRemote(FString(), TEXT("r"), Error);
    ASSERT_NE(Remote, nullptr);
    EXPECT_FALSE(GameMode->AllowCheats(Remote));
    EXPECT_EQ(Remote->CheatManager, nullptr);
    Remote->EnableCheats();
    EXPECT_EQ(Remote->CheatManager, nullptr);
    Remote->AddCheats(true);
    EXPECT_NE(Remote->CheatManager, nullptr);
}
