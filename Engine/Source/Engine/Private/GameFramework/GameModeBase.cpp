/*
 * Runs the server side of a game: it spawns the session and game state actors, admits players and
 * gives them pawns. JoinPlayer drives a login from start to end: PreLogin and Login ask the
 * session for approval, Login spawns and initialises the controller, and PostLogin sets the HUD
 * and goes on to RestartPlayer or to spectating. RestartPlayer finds a start spot, then a pawn is
 * spawned and possessed, with FailedToRestartPlayer as the exit when none results. InitGame has to
 * create GameSession before any login, since Login refuses everyone without it. An empty error
 * string means success.
 */
#include "GameFramework/GameModeBase.h"

#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/DefaultPawn.h"
#include "GameFramework/GameSession.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/HUD.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerStart.h"
#include "GameFramework/PlayerState.h"
#include "GameFramework/WorldSettings.h"
#include "Kismet/GameplayStatics.h"
#include "Logging/LogMacros.h"
#include "Math/UnrealMathUtility.h"
#include "UObject/ReflectionBuilder.h"

DEFINE_LOG_CATEGORY_STATIC(LogGameMode, Log, All);

IMPLEMENT_CLASS(AGameModeBase)
    .Property("GameSessionClass", &ThisClass::GameSessionClass, CPF_Edit)
    .Property("GameStateClass", &ThisClass::GameStateClass, CPF_Edit)
    .Property("PlayerControllerClass", &ThisClass::PlayerControllerClass, CPF_Edit)
    .Property("PlayerStateClass", &ThisClass::PlayerStateClass, CPF_Edit)
    .Property("HUDClass", &ThisClass::HUDClass, CPF_Edit)
    .Property("DefaultPawnClass", &ThisClass::DefaultPawnClass, CPF_Edit)
    .Property("DefaultPlayerName", &ThisClass::DefaultPlayerName, CPF_Config | CPF_Edit)
    .Property("bStartPlayersAsSpectators", &ThisClass::bStartPlayersAsSpectators, CPF_Edit)
    .Property("GameSession", &ThisClass::GameSession, CPF_Transient)
    .Property("GameState", &ThisClass::GameState, CPF_Transient)
    .Property("OptionsString", &ThisClass::OptionsString, CPF_None)
    .Config("Game");

AGameModeBase::AGameModeBase()
{
    bReplicates = false;
    GameSessionClass = AGameSession::StaticClass();
    GameStateClass = AGameStateBase::StaticClass();
    PlayerControllerClass = APlayerController::StaticClass();
    PlayerStateClass = APlayerState::StaticClass();
    HUDClass = AHUD::StaticClass();
    DefaultPawnClass = ADefaultPawn::StaticClass();
}

// A cleared class setting falls back to AGameSession, so InitGame has a class to spawn even when
// the property was emptied.
UClass* AGameModeBase::GetGameSessionClass() const
{
    return GameSessionClass ? GameSessionClass.Get() : AGameSession::StaticClass();
}

void AGameModeBase::PreInitializeComponents()
{
    Super::PreInitializeComponents();
    InitGameState();
}

void AGameModeBase::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
    UWorld* World = GetWorld();
    OptionsString = Options;
    if (!World) return;
    // A second call keeps the session that exists and only applies the new options to it.
    if (!GameSession)
    {
        FActorSpawnParameters Params;
        Params.Instigator = GetInstigator();
        Params.ObjectFlags = Params.ObjectFlags | RF_Transient;
        Params.NameMode = ESpawnActorNameMode::Requested;
        GameSession = World->SpawnActor<AGameSession>(GetGameSessionClass(), Params);
    }
    if (GameSession) GameSession->InitOptions(Options);
}

void AGameModeBase::InitGameState()
{
    UWorld* World = GetWorld();
    if (!World) return;
    if (!GameState)
    {
        // A game state already registered with the world is adopted rather than duplicated; only
        // one spawned here is registered through SetGameState.
        if (AGameStateBase* Existing = World->GetGameState())
        {
            GameState = Existing;
        }
        else
        {
            FActorSpawnParameters Params;
            Params.Instigator = GetInstigator();
            Params.ObjectFlags = Params.ObjectFlags | RF_Transient;
            Params.NameMode = ESpawnActorNameMode::Requested;
            UClass* StateClass = GameStateClass ? GameStateClass.Get() : AGameStateBase::StaticClass();
            GameState = World->SpawnActor<AGameStateBase>(StateClass, Params);
            World->SetGameState(GameState);
        }
    }
    if (GameState)
    {
        // Adopted and new states are linked alike. GameModeClass is set first so that it already
        // holds its value when ReceivedGameModeClass runs.
        GameState->AuthorityGameMode = this;
        GameState->GameModeClass = GetClass();
        GameState->ReceivedGameModeClass();
    }
}

// Play begins through the game state when there is one, because HandleBeginPlay also raises the
// flag that is replicated to clients. Without a game state the world is told directly, so actors
// still begin play on the server.
void AGameModeBase::StartPlay()
{
    if (GameState)
    {
        GameState->HandleBeginPlay();
    }
    else if (UWorld* World = GetWorld())
    {
        World->DispatchWorldBeginPlay();
    }
}

bool AGameModeBase::HasMatchStarted() const
{
    return GameState && GameState->HasMatchStarted();
}

// An empty ErrorMessage lets the login go on. A null session passes here, but Login then turns the
// player away, so the missing session is still caught.
void AGameModeBase::PreLogin(const FString& Options, const FString& Address, const FString& UniqueId, FString& ErrorMessage)
{
    ErrorMessage = GameSession ? GameSession->ApproveLogin(Options) : FString();
}

APlayerController* AGameModeBase::Login(UPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Portal, const FString& Options,
                                        const FString& UniqueId, FString& ErrorMessage)
{
    if (!GameSession)
    {
        ErrorMessage = TEXT("Failed to spawn player controller, GameSession is null");
        return nullptr;
    }
    // Approval comes before the controller is spawned, so the newcomer is not yet in the player
    // count that the session compares with its limit.
    ErrorMessage = GameSession->ApproveLogin(Options);
    if (!ErrorMessage.IsEmpty()) return nullptr;
    APlayerController* NewPlayerController = SpawnPlayerController(InRemoteRole, Options);
    if (!NewPlayerController)
    {
        ErrorMessage = TEXT("Failed to spawn player controller");
        return nullptr;
    }
    ErrorMessage = InitNewPlayer(NewPlayerController, UniqueId, Options, Portal);
    if (!ErrorMessage.IsEmpty())
    {
        // The controller already exists in the world at this point, so a failed initialisation has
        // to destroy it or it would stay behind without a player.
        NewPlayerController->Destroy();
        return nullptr;
    }
    return NewPlayerController;
}

// Takes the player through the whole login and returns null with a non-empty ErrorMessage on
// failure. The role decides how the controller is set up: ROLE_None leaves it unreplicated,
// ROLE_AutonomousProxy marks it as driven by a remote client, and ROLE_SimulatedProxy makes
// SpawnPlayerController treat it as local.
APlayerController* AGameModeBase::JoinPlayer(UPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Options, const FString& UniqueId,
                                             FString& ErrorMessage, const FString& Address)
{
    ErrorMessage.Empty();
    if (!NewPlayer)
    {
        ErrorMessage = TEXT("No player to log in");
        return nullptr;
    }
    PreLogin(Options, Address, UniqueId, ErrorMessage);
    if (!ErrorMessage.IsEmpty()) return nullptr;
    APlayerController* PC = Login(NewPlayer, InRemoteRole, FString(), Options, UniqueId, ErrorMessage);
    if (!PC)
    {
        if (ErrorMessage.IsEmpty()) ErrorMessage = TEXT("Login failed");
        return nullptr;
    }
    PC->SetRole(ROLE_Authority);
    PC->SetReplicates(InRemoteRole != ROLE_None);
    if (InRemoteRole == ROLE_AutonomousProxy) PC->SetAutonomousProxy(true);
    // The player is attached before PostLogin, which sets the HUD class and may possess a pawn, so
    // both happen on a controller that has its player.
    PC->SetPlayer(NewPlayer);
    PostLogin(PC);
    return PC;
}

APlayerController* AGameModeBase::SpawnPlayerController(ENetRole InRemoteRole, const FString& Options)
{
    UWorld* World = GetWorld();
    if (!World) return nullptr;
    FActorSpawnParameters Params;
    Params.Instigator = GetInstigator();
    Params.ObjectFlags = Params.ObjectFlags | RF_Transient;
    Params.NameMode = ESpawnActorNameMode::Requested;
    // Construction is deferred so that the local flag can be set between SpawnActor and
    // FinishSpawning. A controller that was spawned must reach FinishSpawning, or the actor stays
    // half built.
    Params.bDeferConstruction = true;
    UClass* ControllerClass = PlayerControllerClass ? PlayerControllerClass.Get() : APlayerController::StaticClass();
    APlayerController* PC = World->SpawnActor<APlayerController>(ControllerClass, FVector::ZeroVector, FRotator::ZeroRotator, Params);
    if (!PC) return nullptr;
    // The listen server's own player is known to be local before the controller initializes.
    if (InRemoteRole == ROLE_SimulatedProxy) PC->SetAsLocalPlayerController();
    PC->FinishSpawning(FTransform::Identity);
    return PC;
}

// Returns an error text, or an empty string on success. The order matters: RegisterPlayer assigns
// the id that the fallback name uses, and the spectator mark has to be set before PostLogin
// decides between a pawn and spectating.
FString AGameModeBase::InitNewPlayer(APlayerController* NewPlayerController, const FString& UniqueId, const FString& Options,
                                     const FString& Portal)
{
    if (!NewPlayerController) return TEXT("No player controller");
    if (!NewPlayerController->PlayerState) return TEXT("The player controller has no player state");
    if (GameSession) GameSession->RegisterPlayer(NewPlayerController, UniqueId, UGameplayStatics::HasOption(Options, TEXT("bIsFromInvite")));
    // A login that asked to spectate (and was approved as a spectator) stays one: it gets no pawn
    // and counts among the spectators, not the players.
    if (UGameplayStatics::ParseOption(Options, TEXT("SpectatorOnly")) == TEXT("1")) NewPlayerController->PlayerState->SetIsOnlyASpectator(true);

    // The spot is remembered on the controller, and FindPlayerStart prefers it over a random one,
    // so the first RestartPlayer uses the spot chosen here instead of drawing again.
    if (AActor* StartSpot = FindPlayerStart(NewPlayerController, Portal))
    {
        NewPlayerController->StartSpot = StartSpot;
    }
    // Names are cut to 20 characters. A missing or empty one becomes the default name plus the
    // player id, so with a DefaultPlayerName of Guest and id 256 the player is called Guest256.
    FString InName = UGameplayStatics::ParseOption(Options, TEXT("Name")).Left(20);
    if (InName.IsEmpty())
    {
        InName = FString::Printf(TEXT("%s%d"), *DefaultPlayerName, NewPlayerController->PlayerState->GetPlayerId());
    }
    ChangeName(NewPlayerController, InName, false);
    return FString();
}

void AGameModeBase::ChangeName(AController* Controller, const FString& NewName, bool bNameChange)
{
    if (Controller && Controller->PlayerState && !NewName.IsEmpty()) Controller->PlayerState->SetPlayerName(NewName);
}

void AGameModeBase::PostLogin(APlayerController* NewPlayer)
{
    if (!NewPlayer) return;
    GenericPlayerInitialization(NewPlayer);
    HandleStartingNewPlayer(NewPlayer);
}

void AGameModeBase::GenericPlayerInitialization(AController* C)
{
    if (APlayerController* PC = Cast<APlayerController>(C)) InitializeHUDForPlayer(PC);
}

void AGameModeBase::InitializeHUDForPlayer(APlayerController* NewPlayer)
{
    if (NewPlayer) NewPlayer->ClientSetHUD(HUDClass);
}

void AGameModeBase::Logout(AController* Exiting)
{
    if (APlayerController* PC = Cast<APlayerController>(Exiting))
    {
        if (GameSession) GameSession->NotifyLogout(PC);
    }
}

// A controller that can neither restart nor must spectate, for example one without a player state,
// is left as it is, with no pawn.
void AGameModeBase::HandleStartingNewPlayer(APlayerController* NewPlayer)
{
    if (PlayerCanRestart(NewPlayer)) RestartPlayer(NewPlayer);
    else if (NewPlayer && IsValid(NewPlayer) && MustSpectate(NewPlayer)) NewPlayer->BeginSpectatingState();
}

bool AGameModeBase::PlayerCanRestart(APlayerController* Player)
{
    return Player && IsValid(Player) && !Player->IsActorBeingDestroyed() && Player->PlayerState &&
           !Player->PlayerState->IsOnlyASpectator() && !MustSpectate(Player);
}

bool AGameModeBase::MustSpectate(APlayerController* NewPlayerController) const
{
    return NewPlayerController && NewPlayerController->PlayerState && NewPlayerController->PlayerState->IsOnlyASpectator();
}

void AGameModeBase::RestartPlayer(AController* NewPlayer)
{
    if (!NewPlayer || NewPlayer->IsActorBeingDestroyed()) return;
    AActor* StartSpot = FindPlayerStart(NewPlayer);
    if (!StartSpot)
    {
        if (NewPlayer->StartSpot.Get())
        {
            StartSpot = NewPlayer->StartSpot.Get();
            UE_LOG(LogGameMode, Warning, TEXT("RestartPlayer: Player start not found, using last start spot"));
        }
    }
    RestartPlayerAtPlayerStart(NewPlayer, StartSpot);
}

// A pawn the controller already holds is kept, and StartSpot then does not move it. Otherwise a
// default pawn is spawned there. A null StartSpot is accepted and stands for the world origin.
void AGameModeBase::RestartPlayerAtPlayerStart(AController* NewPlayer, AActor* StartSpot)
{
    if (!NewPlayer || NewPlayer->IsActorBeingDestroyed()) return;
    if (!NewPlayer->GetPawn() && GetDefaultPawnClassForController(NewPlayer))
    {
        APawn* NewPawn = SpawnDefaultPawnFor(NewPlayer, StartSpot);
        if (IsValid(NewPawn)) NewPlayer->SetPawn(NewPawn);
    }
    if (!IsValid(NewPlayer->GetPawn()))
    {
        FailedToRestartPlayer(NewPlayer);
        return;
    }
    FRotator Rotation = StartSpot ? StartSpot->GetActorRotation() : FRotator::ZeroRotator;
    Rotation.Pitch = 0.0;
    Rotation.Roll = 0.0;
    FinishRestartPlayer(NewPlayer, Rotation);
}

void AGameModeBase::RestartPlayerAtTransform(AController* NewPlayer, const FTransform& SpawnTransform)
{
    if (!NewPlayer || NewPlayer->IsActorBeingDestroyed()) return;
    if (!NewPlayer->GetPawn() && GetDefaultPawnClassForController(NewPlayer))
    {
        APawn* NewPawn = SpawnDefaultPawnAtTransform(NewPlayer, SpawnTransform);
        if (IsValid(NewPawn)) NewPlayer->SetPawn(NewPawn);
    }
    if (!IsValid(NewPlayer->GetPawn()))
    {
        FailedToRestartPlayer(NewPlayer);
        return;
    }
    FinishRestartPlayer(NewPlayer, SpawnTransform.Rotator());
}

// Callers must pass a controller that holds a valid pawn. The pawn is read first and the pointer
// then cleared, so Possess starts from a controller that holds nothing; the check afterwards
// catches a possession that did not take effect.
void AGameModeBase::FinishRestartPlayer(AController* NewPlayer, const FRotator& StartRotation)
{
    APawn* Pawn = NewPlayer->GetPawn();
    // SetPawn above only remembered it; possession makes it the controller's.
    NewPlayer->SetPawn(nullptr);
    NewPlayer->Possess(Pawn);
    if (!IsValid(NewPlayer->GetPawn()))
    {
        FailedToRestartPlayer(NewPlayer);
        return;
    }
    SetPlayerDefaults(NewPlayer->GetPawn());
}

void AGameModeBase::FailedToRestartPlayer(AController* NewPlayer)
{
    UE_LOG(LogGameMode, Warning, TEXT("FailedToRestartPlayer: %s has no pawn"), NewPlayer ? *NewPlayer->GetName() : TEXT("None"));
}

// A null class is a valid answer: no default pawn is spawned, and the restart only succeeds if the
// controller already has a pawn.
UClass* AGameModeBase::GetDefaultPawnClassForController(AController* InController)
{
    return DefaultPawnClass.Get();
}

APawn* AGameModeBase::SpawnDefaultPawnFor(AController* NewPlayer, AActor* StartSpot)
{
    FTransform SpawnTransform = FTransform::Identity;
    if (StartSpot)
    {
        // Only the yaw of the start is kept so that the pawn stands upright: a start with pitch 30
        // and yaw 90 gives a pawn with pitch 0 and yaw 90.
        FRotator Rotation = StartSpot->GetActorRotation();
        Rotation.Pitch = 0.0;
        Rotation.Roll = 0.0;
        SpawnTransform = FTransform(Rotation, StartSpot->GetActorLocation());
    }
    return SpawnDefaultPawnAtTransform(NewPlayer, SpawnTransform);
}

APawn* AGameModeBase::SpawnDefaultPawnAtTransform(AController* NewPlayer, const FTransform& SpawnTransform)
{
    UWorld* World = GetWorld();
    UClass* PawnClass = GetDefaultPawnClassForController(NewPlayer);
    if (!World || !PawnClass) return nullptr;
    FActorSpawnParameters Params;
    Params.Instigator = GetInstigator();
    Params.ObjectFlags = Params.ObjectFlags | RF_Transient;
    Params.NameMode = ESpawnActorNameMode::Requested;
    APawn* Result = World->SpawnActor<APawn>(PawnClass, SpawnTransform, Params);
    if (!Result)
    {
        UE_LOG(LogGameMode, Warning, TEXT("SpawnDefaultPawnAtTransform: Couldn't spawn Pawn of type %s at %s"), *PawnClass->GetName(),
               *SpawnTransform.ToString());
    }
    return Result;
}

// Looks for a spot in a fixed order: a start whose tag matches IncomingName, the spot remembered
// on the controller, a random start, and last the world settings actor. A name that matches no tag
// is no error and falls through to the next step.
AActor* AGameModeBase::FindPlayerStart(AController* Player, const FString& IncomingName)
{
    UWorld* World = GetWorld();
    if (!World) return nullptr;
    if (!IncomingName.IsEmpty())
    {
        const FName Tag(*IncomingName);
        for (TActorIterator<APlayerStart> It(World); It; ++It)
        {
            if (*It && (*It)->PlayerStartTag == Tag) return *It;
        }
    }
    if (ShouldSpawnAtStartSpot(Player)) return Player->StartSpot.Get();
    AActor* Best = ChoosePlayerStart(Player);
    if (!Best)
    {
        UE_LOG(LogGameMode, Log, TEXT("FindPlayerStart: PATHS NOT DEFINED or NO PLAYERSTART with positive rating"));
        // The origin: the world settings actor sits there.
        Best = World->GetWorldSettings(false, false);
    }
    return Best;
}

AActor* AGameModeBase::ChoosePlayerStart(AController* Player)
{
    UWorld* World = GetWorld();
    if (!World) return nullptr;
    TArray<APlayerStart*> Starts;
    for (TActorIterator<APlayerStart> It(World); It; ++It)
    {
        if (*It) Starts.Add(*It);
    }
    if (Starts.Num() == 0) return nullptr;
    // RandRange includes both ends, hence the minus one: three starts give an index from 0 to 2.
    // The empty case must be handled above, as it would give a range of 0 to -1.
    return Starts[FMath::RandRange(0, Starts.Num() - 1)];
}

bool AGameModeBase::ShouldSpawnAtStartSpot(AController* Player)
{
    return Player && Player->StartSpot.Get() != nullptr;
}

// Counts the controllers that have a player state and need not spectate. GetNumSpectators counts
// the opposite case, so no controller is in both, and one without a player state is in neither.
int32 AGameModeBase::GetNumPlayers()
{
    int32 Count = 0;
    if (UWorld* World = GetWorld())
    {
        for (const auto& Entry : World->PlayerControllerList)
        {
            APlayerController* PC = Cast<APlayerController>(Entry.Get());
            if (PC && PC->PlayerState && !MustSpectate(PC)) ++Count;
        }
    }
    return Count;
}

int32 AGameModeBase::GetNumSpectators()
{
    int32 Count = 0;
    if (UWorld* World = GetWorld())
    {
        for (const auto& Entry : World->PlayerControllerList)
        {
            APlayerController* PC = Cast<APlayerController>(Entry.Get());
            if (PC && PC->PlayerState && MustSpectate(PC)) ++Count;
        }
    }
    return Count;
}

bool AGameModeBase::AllowCheats(APlayerController* P)
{
    // Cheats are limited to standalone games; every networked mode, a listen server included, gets
    // false.
    return GetNetMode() == NM_Standalone;
}
