#include "System/TarnwickHeadlessSession.h"

#include "Async/TaskGraphInterfaces.h"
#include "Engine/AssetManager.h"
#include "Engine/Engine.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "Game/TarnwickGameState.h"
#include "GameFlow/RZ_GameFlowTasks.h"
#include "GameFramework/PlayerController.h"
#include "GameplayTagsManager.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Misc/App.h"
#include "Misc/ConfigCacheIni.h"
#include "Modules/ModuleManager.h"
#include "Net/ENetTransport.h"
#include "Net/LoopbackTransport.h"
#include "Net/NetLog.h"
#include "Net/NetPlayerIdentity.h"
#include "Player/TarnwickLocalPlayer.h"
#include "Player/TarnwickPlayerGnome.h"
#include "Quest/RZ_NewWorldQuests.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerState.h"
#include "RZ_PlayerSaveComponent.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_TasksCollection.h"
#include "RZ_VoxelWorldSettings.h"
#include "Save/RZ_AutoSaveComponent.h"
#include "ScriptHost.h"
#include "System/FrontendRun.h"
#include "System/PathToLocation.h"
#include "System/TarnwickAssetManager.h"
#include "System/TarnwickGameInstance.h"
#include "System/TarnwickHeadlessHost.h"
#include "System/TarnwickSessionReports.h"
#include "System/TarnwickSessionWatches.h"
#include "System/TarnwickSummaryLines.h"
#include "System/WalkingCreature.h"
#include "Templates/UnrealTemplate.h"
#include "VoxelWorld.h"
#include "World/RZ_WorldCreationSubsystem.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <limits>
#include <optional>

namespace TarnwickSession
{
namespace
{
// A new world starts its quests for the first player; a continued one has them from its save.
// Whether a player of another machine has a gnome in the world.
bool HasOtherPlayer(UWorld* World)
{
    for (const ACharacter* Character : PlayerCharacters(World))
    {
        if (!Character->IsLocallyControlled()) return true;
    }
    return false;
}

void StartQuestsOfNewWorld(UWorld* World, bool bContinued)
{
    const APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    if (bContinued || !Controller) return;
    RZNewWorldQuests::StartNewWorldQuests(World, Controller->PlayerState.Get());
}

// The content scripts load once the engine runs and before a world is made, so that the script
// classes a world's subsystems and actors are made from exist when it is; each script's
// "void OnWorldCreated()" runs once the world has been created.
void LoadContentScripts()
{
    FScriptHost::Get().LoadFolder(FScriptHost::GetContentScriptsFolder());
}

void RunWorldCreatedScripts()
{
    FScriptHost::Get().CallFolderFunction(TEXT("void OnWorldCreated()"));
}

// The lines the areas and the session registered for the report, as they tell of the world.
void PrintReport(ETarnwickReport Report, UWorld* World)
{
    for (const FString& Line : FTarnwickSummaryLines::Get().Describe(Report, World)) PrintLine("%s", *Line);
}

// World creation, and every run's frames of fixed length, take steps of this many seconds of game time.
constexpr float WorldCreationStep = 1.0f / 30.0f;
// The longest the default run lets its walking creature walk, in game time.
constexpr double CreatureWalkSeconds = 30.0;

// How long, in real time, the last stage's terrain probe may take to report once world creation
// has finished (its samples are queried on worker threads).
constexpr double ProbeReportSeconds = 60.0;

FPrimaryAssetId WorldMapId()
{
    return FPrimaryAssetId(FPrimaryAssetType(TEXT("Map")), FName(TEXT("TarnwickWorld")));
}

FPrimaryAssetId CollectionIdOf(const FString& Collection)
{
    return FPrimaryAssetId(URZ_TasksCollection::PrimaryAssetType, FName(*Collection));
}

std::atomic<bool> GStopRequested = false;
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void RequestStop(int)
{
    GStopRequested = true;
    // Long steps inside a frame of world creation look at the process's stop request.
    FApp::RequestStop();
}
}

bool IsStopRequested()
{
    return GStopRequested;
}

namespace
{

// While it lives, SIGINT and SIGTERM ask the run to stop (GStopRequested); the handlers that were
// there before come back after, unless a stop was asked for: then the run is ending, and a signal
// while it winds down (the engine's exit, the summary) must not end it another way, as the default
// action would, with the signal's own exit status.
class FScopedStopSignals
{
public:
    FScopedStopSignals() : PreviousInt(std::signal(SIGINT, RequestStop)), PreviousTerm(std::signal(SIGTERM, RequestStop)) {}
    ~FScopedStopSignals()
    {
        if (GStopRequested) return;
        std::signal(SIGINT, PreviousInt);
        std::signal(SIGTERM, PreviousTerm);
    }
    FScopedStopSignals(const FScopedStopSignals&) = delete;
    FScopedStopSignals& operator=(const FScopedStopSignals&) = delete;

private:
    using FHandler = void (*)(int);
    FHandler PreviousInt;
    FHandler PreviousTerm;
};

// A console variable set as the command line sets one, for the run's length; then its value before,
// set by whom it was set before.
class FScopedConsoleVariable
{
public:
    FScopedConsoleVariable(const TCHAR* Name, const TCHAR* Value) : Variable(IConsoleManager::Get().FindConsoleVariable(Name))
    {
        if (!Variable) return;
        Previous = Variable->GetString();
        PreviousSetBy = Variable->GetSetBy();
        Variable->Set(Value, ECVF_SetByCommandline);
    }
    ~FScopedConsoleVariable()
    {
        if (!Variable) return;
        Variable->Set(*Previous, ECVF_SetByCommandline);
        Variable->SetFlags((Variable->GetFlags() & ~ECVF_SetByMask) | PreviousSetBy);
    }
    FScopedConsoleVariable(const FScopedConsoleVariable&) = delete;
    FScopedConsoleVariable& operator=(const FScopedConsoleVariable&) = delete;

private:
    IConsoleVariable* Variable = nullptr;
    FString Previous;
    EConsoleVariableFlags PreviousSetBy = ECVF_SetByConstructor;
};

// Players get the player's gnome, which their controller's player spawn component spawns (the game
// flow asks it for the local player); the game's state carries the save session and the map. For
// the run's length: the game mode's defaults come back after it.
class FPlayerGnomes
{
public:
    FPlayerGnomes() = default;
    FPlayerGnomes(const FPlayerGnomes&) = delete;
    FPlayerGnomes& operator=(const FPlayerGnomes&) = delete;

private:
    ATarnwickGameMode* Mode = GetMutableDefault<ATarnwickGameMode>();
    TGuardValue<TSubclassOf<AGameStateBase>> GameState{Mode->GameStateClass, ATarnwickGameState::StaticClass()};
    TGuardValue<TSubclassOf<APawn>> Pawn{Mode->DefaultPawnClass, ATarnwickPlayerGnome::StaticClass()};
    TGuardValue<bool> SpawnComponent{Mode->SpawnPlayersWithSpawnComponent, true};
};

// The engine of one run, with what the game needs around it: the task collection world creation
// runs, the voxel terrain generated from the seed of the world it is in, and the game's asset
// manager (installed before the engine would install the plain one). On every way out of the run
// the engine exits first (its worlds end, background work reports back), then the rest goes back to
// what it was.
class FRunEngine
{
public:
    explicit FRunEngine(const FString& Collection)
        : CollectionSetting(GetMutableDefault<URZ_VoxelWorldSettings>()->VoxelTaskCollectionId, CollectionIdOf(Collection)),
          SeedSource(AVoxelWorld::GraphSeedSource, [](const AVoxelWorld& VoxelWorld) {
              const int32 Seed = WorldSeedOf(VoxelWorld.GetWorld());
              return Seed == -1 ? VoxelWorld.Seed : Seed;
          })
    {
        UAssetManager::InstallAssetManager(UTarnwickAssetManager::StaticClass());
    }
    ~FRunEngine()
    {
        Loop.Exit();
        UAssetManager::UninstallAssetManager();
        if (bSignedIn) ULocalPlayer::SetDefaultUniqueNetId(FString());
    }
    FRunEngine(const FRunEngine&) = delete;
    FRunEngine& operator=(const FRunEngine&) = delete;

    // Starts the engine with the game's game instance. False (with the error printed) when it could not.
    bool Start(bool bTransportAvailable = true)
    {
        if (bTransportAvailable && Loop.Init({.GameInstanceClass = UTarnwickGameInstance::StaticClass()})) return true;
        std::fprintf(stderr, "tarnwick: the engine could not start\n");
        return false;
    }

    // The host's own player joins through no connection: it logs in as this installation's player
    // identity, as it does when it joins another host, so its identity and its saved data are its
    // own. It stays signed in until the engine has exited.
    // False (with the error printed) when this installation has no identity to log in with.
    bool SignInLocalUser()
    {
        FString Error;
        const std::shared_ptr<const FNetPlayerIdentity> Identity = FNetPlayerIdentity::LoadOrCreateInstallation(Error);
        if (!Identity)
        {
            std::fprintf(stderr, "tarnwick: no player identity: %s\n", *Error);
            return false;
        }
        ULocalPlayer::SetDefaultUniqueNetId(Identity->GetPlayerId());
        bSignedIn = true;
        return true;
    }

    FEngineLoop& GetLoop() { return Loop; }

private:
    TGuardValue<FPrimaryAssetId> CollectionSetting;
    TGuardValue<TFunction<int32(const AVoxelWorld&)>> SeedSource;
    FEngineLoop Loop;
    bool bSignedIn = false;
};

// Whether the command sets (or shows) a console variable rather than running a command.
bool IsSettingCommand(const FString& Command)
{
    FString Name = Command.TrimStartAndEnd();
    int32 Blank = INDEX_NONE;
    if (Name.FindChar(' ', Blank)) Name.LeftInline(Blank);
    return !Name.IsEmpty() && IConsoleManager::Get().FindConsoleVariable(*Name, false) != nullptr;
}

// A setting command whose variable something of the world now listens to (the clock hears "tw.time.hour"
// and "tw.time.timespeedscale" only when they change, never reading them at its start): set once more
// when the world exists, so that the world hears it.
bool IsSettingTheWorldHears(const FString& Command)
{
    FString Name = Command.TrimStartAndEnd();
    int32 Blank = INDEX_NONE;
    if (Name.FindChar(' ', Blank)) Name.LeftInline(Blank);
    IConsoleVariable* Variable = Name.IsEmpty() ? nullptr : IConsoleManager::Get().FindConsoleVariable(*Name, false);
    return Variable && Variable->OnChangedDelegate().IsBound();
}

// Removes a new world whose run failed once it was made (its saves and metadata), so that its name
// can be used again; says so.
void DiscardFailedWorld(FEngineLoop& Loop, const FString& WorldName)
{
    UGameInstance* GameInstance = Loop.GetGameInstance();
    URZ_WorldLifecycleSubsystem* Lifecycle = GameInstance ? GameInstance->GetSubsystem<URZ_WorldLifecycleSubsystem>() : nullptr;
    if (Lifecycle && Lifecycle->DiscardUnfinishedWorld(WorldName, /*bWithItsSaves*/ true))
    {
        std::fprintf(stderr, "tarnwick: the world '%s' is not kept: its run failed (the name can be used again)\n", *WorldName);
    }
}

// Whether anything could run a command of this name: a console variable or command, or a function of
// some class (the exec functions of the players' controllers, pawns, cheat managers and HUDs, native or
// script). A name nothing has is an unknown command whether or not a world exists.
bool IsKnownCommandName(const FString& Command)
{
    FString Name = Command.TrimStartAndEnd();
    int32 Blank = INDEX_NONE;
    if (Name.FindChar(' ', Blank)) Name.LeftInline(Blank);
    if (Name.IsEmpty() || IConsoleManager::Get().FindConsoleObject(*Name, false)) return true;
    TArray<UClass*> Classes;
    GetDerivedClasses(UObject::StaticClass(), Classes, true);
    const FName FunctionName(*Name);
    return Classes.ContainsByPredicate([&FunctionName](const UClass* Class) { return Class && Class->FindFunctionByName(FunctionName); });
}

// The commands of -exec no one could run: told as unknown before a world is made for them. False
// when there was one.
bool CheckCommandsAreKnown(const TArray<FString>& Commands)
{
    bool bAllKnown = true;
    for (const FString& Command : Commands)
    {
        if (IsKnownCommandName(Command)) continue;
        std::fprintf(stderr, "tarnwick: unknown command '%s'\n", *Command);
        bAllKnown = false;
    }
    return bAllKnown;
}

// Tells the joined players the session ends and plays on until they have left (a few seconds at
// most), so the word reaches each of them.
void LetPlayersLeave(FEngineLoop& Loop)
{
    constexpr double MaxSeconds = 3.0;
    UWorld* World = Loop.GetWorld();
    UNetDriver* Driver = World ? World->GetNetDriver() : nullptr;
    if (!Driver) return;
    Driver->SendSessionEnded();
    const double Start = FPlatformTime::Seconds();
    while (Driver->GetNumOpenClientConnections() > 0 && FPlatformTime::Seconds() - Start < MaxSeconds)
    {
        Loop.TickMeasured();
        FPlatformProcess::Sleep(0.005f);
    }
}

// What the result line says of newer worlds passed over: their metadata could not be read.
FString PassedOverNote(const FTarnwickHeadlessHostResult& Result)
{
    if (Result.NewerUnreadableMetadata.IsEmpty()) return FString();
    FString Files;
    for (const FString& File : Result.NewerUnreadableMetadata)
    {
        if (!Files.IsEmpty()) Files += TEXT(", ");
        Files += File;
    }
    return FString::Printf(TEXT("; not the newest world: the newer metadata %s could not be read"), *Files);
}

// The save slots of the world other than Failed, newest first.
TArray<FString> RemainingSlotsOf(const FString& WorldName, const FString& Failed)
{
    TArray<FRZ_SaveFileInfo> Slots;
    URZ_SaveBlueprintFunctionLibrary::GetSaveSlots(URZ_WorldLifecycleSubsystem::GetWorldFolder(WorldName), Slots, true);
    TArray<FString> Names;
    for (const FRZ_SaveFileInfo& Slot : Slots)
    {
        if (Slot.Name != Failed && Slot.Name != TEXT("StagingSave")) Names.AddUnique(Slot.Name);
    }
    return Names;
}

// What the result line adds for a continued world: the saves and the newer worlds passed over, a
// backup loaded in place of a damaged save.
FString ResultLineNotes(const FTarnwickHeadlessHostResult& Result)
{
    FString Notes;
    if (!Result.SkippedDamagedSaves.IsEmpty()) Notes = TEXT(", skipping ") + FString::Join(Result.SkippedDamagedSaves, TEXT(", "));
    if (Result.bContinuedFromBackup) Notes += FString::Printf(TEXT(", loading the backup of the damaged save %s"), *Result.ContinuedSlot);
    return Notes + PassedOverNote(Result);
}

// What the result line adds of the players' saved characters that did not come from the save the
// world was loaded from: which earlier save's copy each one has, or that none could be loaded.
FString CharacterNotes(UWorld* World)
{
    FString Notes;
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    for (const APlayerState* PlayerState : GameState ? GameState->PlayerArray : TArray<TObjectPtr<APlayerState>>())
    {
        const URZ_PlayerSaveComponent* Save = IsValid(PlayerState) ? PlayerState->FindComponentByClass<URZ_PlayerSaveComponent>() : nullptr;
        if (Save && !Save->GetCharacterLoadNote().IsEmpty()) Notes += TEXT(", ") + Save->GetCharacterLoadNote();
    }
    return Notes;
}

// Reports the save the game flow loaded for a continued world. False when the world had a save and
// it did not load.
bool ReportGameFlowLoad(const FWorldSaveWatch& Watch, const FString& WorldName)
{
    if (!Watch.HasStaged())
    {
        // The game flow saves nothing after a failed load: the world's saves stay as they were.
        const URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
        const URZ_SaveLoadObject* Loaded = Saves ? Saves->GetOutermostSaveObject() : nullptr;
        if (Loaded && Loaded->HasLoadCompleted() && !Loaded->DidLoadSucceed())
        {
            const TArray<FString> Remaining = RemainingSlotsOf(WorldName, Loaded->GetSaveFileName());
            std::fprintf(stderr, "tarnwick: the save '%s' did not load: %s; nothing was saved, the saves that remain: %s\n", *Loaded->GetSaveFileName(),
                         *Loaded->GetOperationError(), Remaining.IsEmpty() ? "none" : *FString::Join(Remaining, TEXT(", ")));
            return false;
        }
        std::fprintf(stderr, "tarnwick: the game flow did not load the world's save\n");
        return false;
    }
    const std::optional<FWorldSaveWatch::FLoad>& Load = Watch.GetGameFlowLoad();
    if (Load && !Load->bSucceeded)
    {
        std::fprintf(stderr, "tarnwick: the save '%s' did not load: %s\n", *Load->Slot, *Load->Error);
        return false;
    }
    return true;
}

// The game flow loaded a continued world's save and started saving (at once and on the interval);
// reports the load, plays on for the time asked (an interrupt ends it early) and saves at the end.
// False when a save failed, a continued world's save did not load or saving never started.
bool SaveAndPlay(FEngineLoop& Loop, const FTarnwickSessionOptions& Options, const FWorldSaveWatch& Watch, const FString& WorldName)
{
    UWorld* World = Loop.GetWorld();
    GivePlayersSaveComponents(World);
    // A save that did not load ends the run before anything is saved.
    if (Options.bContinue && !ReportGameFlowLoad(Watch, WorldName)) return false;
    if (Options.bContinue) PrintPlayerCharacters(World);
    const ATarnwickGameMode* Mode = World ? World->GetAuthGameMode<ATarnwickGameMode>() : nullptr;
    URZ_AutoSaveComponent* AutoSave = Mode ? Mode->AutoSaveComponent.Get() : nullptr;
    if (!AutoSave || (Options.AutoSaveSeconds > 0.0 && !AutoSave->CanAutoSave()))
    {
        std::fprintf(stderr, "tarnwick: the game flow did not start saving; the world is not saved\n");
        return false;
    }
    {
        const FScopedStopSignals StopSignals;
        const double Start = FPlatformTime::Seconds();
        while (!GStopRequested && FPlatformTime::Seconds() - Start < Options.Seconds)
        {
            Loop.TickMeasured();
            FPlatformProcess::Sleep(0.005f);
        }
    }
    // One frame at the end, whatever the time played: what the commands set (the clock) reaches the
    // world's systems (the environment), and the summary tells the world as it ends.
    Loop.Tick(WorldCreationStep);
    PrintPlayerCharacters(World);
    PrintWorldClock(World);
    AutoSave->TryRequestAutoSave();
    AutoSave->StopAutoSave();
    Watch.WaitForWrites();
    return !Watch.HasFailed();
}

// Runs one line in the engine's console, or, when that does not know it, as an exec function of the
// world's local player. False when nothing knew it.
bool RunLine(const FString& Line, FOutputDevice& Output, UWorld* World)
{
    if (IConsoleManager::Get().ProcessUserConsoleInput(*Line, Output, World)) return true;
    for (APlayerController* Controller : World ? World->GetPlayerControllers() : TArray<APlayerController*>())
    {
        if (!Controller || !Controller->IsLocalController()) continue;
        const FString Result = Controller->ConsoleCommand(Line, false);
        if (Result.StartsWith(TEXT("Command not recognized"))) return false;
        if (!Result.IsEmpty()) Output.Log(Result);
        return true;
    }
    return false;
}

// Runs the commands of -exec through a joined player's controller (a cheat goes to the host).
// False when one is not recognised.
bool RunPlayerCommands(APlayerController& Controller, const FTarnwickSessionOptions& Options)
{
    bool bOk = true;
    for (const FString& Command : Options.Commands)
    {
        if (!Options.bQuiet) PrintLine("> %s", *Command);
        FString Line = Command;
        FString Refusal;
        if (Options.ResolveCommand && !Options.ResolveCommand(Controller.GetWorld(), Command, Line, Refusal))
        {
            std::fprintf(stderr, "tarnwick: the command '%s' was refused: %s\n", *Command, *Refusal);
            bOk = false;
            continue;
        }
        const FString Result = Controller.ConsoleCommand(Line, false);
        if (Result.StartsWith(TEXT("Command not recognized")))
        {
            std::fprintf(stderr, "tarnwick: unknown command '%s'\n", *Command);
            bOk = false;
        }
        else if (!Result.IsEmpty())
        {
            PrintLine("%s", *Result);
        }
    }
    return bOk;
}

// How a networked run went: still running, or why it stopped early.
enum class ENetworkedEnd
{
    TimeUp,
    NoAnswer,
    LostHost,
    // SIGINT or SIGTERM: the run ends as when its time is up.
    Interrupted,
    // The host told us it ended the session.
    HostEnded,
};

// A networked run's frames start NetworkedFramePeriod apart: the frame sleeps what is left of its
// period once it is done (the transport never waits), so the frame rate stays the same whatever
// the traffic, as long as a frame's work fits its period.
constexpr double NetworkedFramePeriod = 0.01;

// The frames a networked run played, and its longest.
struct FFrameRecord
{
    int32 Frames = 0;
    double Seconds = 0.0;
    double LongestSeconds = 0.0;
};

// Runs the engine for Seconds of real time, printing the seed once it is known. StopReason, asked
// once a frame, ends the run early. Answers whether the seed was known and how the run ended.
bool RunNetworked(FEngineLoop& Loop, double Seconds, const TFunctionRef<UWorld*()>& GetPlayWorld, const TFunctionRef<ENetworkedEnd()>& StopReason,
                  ENetworkedEnd& OutEnd, FFrameRecord* OutFrames = nullptr)
{
    const FScopedStopSignals StopSignals;
    const double Start = FPlatformTime::Seconds();
    bool bPrinted = false;
    auto PrintSeedOnce = [&] {
        const int32 Seed = WorldSeedOf(GetPlayWorld());
        if (!bPrinted && Seed != -1)
        {
            PrintLine("World seed: %d", Seed);
            bPrinted = true;
        }
    };
    // A host knows its seed before its first frame of play.
    PrintSeedOnce();
    OutEnd = ENetworkedEnd::TimeUp;
    FFrameRecord Record;
    double FrameStart = Start;
    while (FrameStart - Start < Seconds)
    {
        if (GStopRequested)
        {
            OutEnd = ENetworkedEnd::Interrupted;
            break;
        }
        Loop.TickMeasured();
        PrintSeedOnce();
        OutEnd = StopReason();
        const double FrameEnd = FPlatformTime::Seconds();
        ++Record.Frames;
        Record.LongestSeconds = std::max(Record.LongestSeconds, FrameEnd - FrameStart);
        if (OutEnd != ENetworkedEnd::TimeUp) break;
        const double Left = FrameStart + NetworkedFramePeriod - FrameEnd;
        if (Left > 0.0) FPlatformProcess::Sleep(static_cast<float>(Left));
        FrameStart = FPlatformTime::Seconds();
    }
    Record.Seconds = FPlatformTime::Seconds() - Start;
    if (OutFrames) *OutFrames = Record;
    return bPrinted;
}

// How a joined run ended, told once the client's world is gone.
struct FJoinEnd
{
    // Set when the run ended before it joined (the engine did not start, the connection was not made).
    std::optional<ETarnwickExitCode> EarlyExit;
    ENetworkedEnd End = ENetworkedEnd::TimeUp;
    bool bSeedKnown = false;
    bool bCommandsRun = false;
    bool bCommandsOk = true;
    // Why the host refused the player, when it did ("Server full.").
    FString Refusal;
};

// Joins the host, plays for the time asked, then leaves: the client's world and driver are gone
// when it returns.
FJoinEnd PlayJoined(const FTarnwickSessionOptions& Options)
{
    FJoinEnd Out;
    // The client's world builds the host's terrain from the host's seed, as the host did. The
    // transport outlives the engine, whose drivers use it until they go.
    FENetTransport Transport;
    if (!Options.JoinBindAddress.IsEmpty() && !Transport.BindLocalAddress(Options.JoinBindAddress))
    {
        std::fprintf(stderr, "tarnwick: cannot send from the address %s\n", *Options.JoinBindAddress);
        Out.EarlyExit = ETarnwickExitCode::Failed;
        return Out;
    }
    FRunEngine Engine(Options.Collection);
    if (!Engine.Start())
    {
        Out.EarlyExit = ETarnwickExitCode::Failed;
        return Out;
    }
    FEngineLoop& Loop = Engine.GetLoop();
    // The content scripts declare classes of actors the host replicates (the workbench with the recipes).
    LoadContentScripts();
    // The collection is in memory before the host's seed arrives and starts the terrain.
    if (UAssetManager::IsInitialized())
    {
        const FPrimaryAssetId CollectionId = CollectionIdOf(Options.Collection);
        UAssetManager& Assets = UAssetManager::Get();
        const TSharedPtr<FStreamableHandle> CollectionLoad = Assets.LoadPrimaryAsset(CollectionId);
        for (int32 Frame = 0; Frame < 300 && !Assets.GetPrimaryAssetObject(CollectionId) && CollectionLoad && CollectionLoad->IsLoadingInProgress();
             ++Frame)
        {
            Loop.Tick(WorldCreationStep);
        }
    }
    UGameInstance* GameInstance = Loop.GetGameInstance();
    FString Error;
    ULocalPlayer::CreateLocalPlayer(GameInstance, 0, Error, false, UTarnwickLocalPlayer::StaticClass());
    // A quiet run prints its results and errors only.
    const FGameFlowStepPrinter GameFlowSteps(!Options.bQuiet);
    const FLoadingScreenWatch LoadingScreen(GameInstance, !Options.bQuiet);
    FURL URL;
    URL.Host = Options.JoinHost;
    URL.Port = Options.JoinPort;
    URL.Map = TEXT("Untitled");
    if (!Transport.IsAvailable() || !GEngine->ConnectToServer(*GameInstance->GetWorldContext(), URL, &Transport, Error))
    {
        std::fprintf(stderr, "tarnwick: cannot join %s: %s\n", *Options.JoinAddress, *Error);
        Out.EarlyExit = ETarnwickExitCode::Failed;
        return Out;
    }
    PrintLine("Joining %s:%d", *Options.JoinHost, Options.JoinPort);
    const FWorldContext* Context = GameInstance->GetWorldContext();
    auto ClientWorld = [&Loop]() -> UWorld* {
        UWorld* World = Loop.GetWorld();
        return World && World->GetNetMode() == NM_Client ? World : nullptr;
    };
    // The client joins through a pending driver until the host's map is loaded; a client world then
    // plays on the host's connection. Either going away ends the run.
    bool bJoined = false;
    FPlayerGrounding Grounding;
    FAbilityActivationWatch Abilities;
    FDialoguePresenter Dialogues;
    FWalkingCreatureSighting Sighting;
    Out.bCommandsRun = Options.Commands.IsEmpty();
    auto StopReason = [&]() -> ENetworkedEnd {
        if (UWorld* World = ClientWorld())
        {
            bJoined = true;
            Grounding.StandNewPlayersOnGround(World);
            Sighting.Watch(World);
            Abilities.PrintChanges(World);
            Dialogues.Present(World);
            // The host takes the player's calls once its join is complete, which the possessed gnome shows.
            APlayerController* Controller = Out.bCommandsRun ? nullptr : GameInstance->GetFirstLocalPlayerController(World);
            if (Controller && Controller->GetPawn())
            {
                Out.bCommandsRun = true;
                PrintLine("%s", *OwnPawnLine(*Controller->GetPawn()));
                Out.bCommandsOk = RunPlayerCommands(*Controller, Options);
            }
            const UNetDriver* Driver = World->GetNetDriver();
            if (Driver && Driver->ServerConnection && !Driver->ServerConnection->FailureMessage.IsEmpty())
            {
                Out.Refusal = Driver->ServerConnection->FailureMessage;
            }
            if (Driver && Driver->ServerConnection && Driver->ServerConnection->bSessionEndedByServer) return ENetworkedEnd::HostEnded;
            const bool bConnected = Driver && Driver->ServerConnection && !Driver->ServerConnection->IsClosed() &&
                                    Driver->ServerConnection->GetLoginState() != ENetLoginState::Closed;
            return bConnected ? ENetworkedEnd::TimeUp : ENetworkedEnd::LostHost;
        }
        if (Context && Context->PendingNetDriver) return ENetworkedEnd::TimeUp;
        // Refused before the map came: the host said why.
        if (!bJoined && Context && !Context->PendingNetFailure.IsEmpty())
        {
            Out.Refusal = Context->PendingNetFailure;
            return ENetworkedEnd::LostHost;
        }
        return bJoined ? ENetworkedEnd::LostHost : ENetworkedEnd::NoAnswer;
    };
    Out.bSeedKnown = RunNetworked(Loop, Options.Seconds, ClientWorld, StopReason, Out.End);
    if ((Out.End == ENetworkedEnd::TimeUp || Out.End == ENetworkedEnd::Interrupted) && ClientWorld())
    {
        PrintReport(ETarnwickReport::ClientEnd, ClientWorld());
    }
    return Out;
}
}
}

using namespace TarnwickSession;

FTarnwickHeadlessSession::FTarnwickHeadlessSession(FTarnwickSessionOptions InOptions) : Options(MoveTemp(InOptions)) {}

void FTarnwickHeadlessSession::RequestStop()
{
    GStopRequested = true;
    FApp::RequestStop();
}

ETarnwickExitCode FTarnwickHeadlessSession::Run()
{
    // An interrupt belongs to the session it came in, and is heard from its start to its end.
    GStopRequested = false;
    FApp::ClearStopRequest();
    const FScopedStopSignals StopSignals;
    if (!Options.bQuiet && Options.Run == ETarnwickSessionRun::CommandsOnly) PrintSummary();
    // A joining player runs its commands once it has joined; a run with a world sets its variables
    // first and runs its other commands once the world exists.
    const bool bWithWorld = Options.Run == ETarnwickSessionRun::CreateWorld || Options.Run == ETarnwickSessionRun::Host;
    ETarnwickExitCode ExitCode = Options.Run == ETarnwickSessionRun::Join ? ETarnwickExitCode::Success
                                 : bWithWorld                              ? RunCommands(ECommands::Settings)
                                                                           : RunCommands(ECommands::All);
    std::fflush(stdout);
    if (ExitCode == ETarnwickExitCode::Success)
    {
        switch (Options.Run)
        {
        case ETarnwickSessionRun::CommandsOnly: break;
        case ETarnwickSessionRun::CreateWorld:
        {
            TArray<FString> Summary;
            ExitCode = CreateWorld(Summary);
            // Printed once the engine has ended, so the results are the run's last lines.
            for (const FString& Line : Summary) PrintSummaryLine("%s", *Line);
            break;
        }
        case ETarnwickSessionRun::Host: ExitCode = Host(); break;
        case ETarnwickSessionRun::Join: ExitCode = Join(); break;
        case ETarnwickSessionRun::Frontend:
        {
            const FScopedStopSignals StopSignals;
            ExitCode = RunFrontend(Options, GStopRequested);
            break;
        }
        }
    }
    std::fflush(stdout);
    return ExitCode;
}

ETarnwickExitCode FTarnwickHeadlessSession::RunCommands(ECommands Which, UWorld* World) const
{
    ETarnwickExitCode ExitCode = ETarnwickExitCode::Success;
    FCommandOutputDevice Output;
    for (const FString& Command : Options.Commands)
    {
        const bool bSetting = IsSettingCommand(Command);
        const bool bHeardAgain = Which == ECommands::WorldCommands && bSetting && IsSettingTheWorldHears(Command);
        if (Which != ECommands::All && bSetting != (Which == ECommands::Settings) && !bHeardAgain) continue;
        if (!Options.bQuiet) PrintLine("> %s", *Command);
        Output.bFailed = false;
        FString Line = Command;
        FString Refusal;
        if (Options.ResolveCommand && !Options.ResolveCommand(World, Command, Line, Refusal))
        {
            std::fprintf(stderr, "tarnwick: the command '%s' was refused: %s\n", *Command, *Refusal);
            ExitCode = ETarnwickExitCode::Failed;
            continue;
        }
        const FErrorWatch Watch;
        if (!RunLine(Line, Output, World))
        {
            std::fprintf(stderr, "tarnwick: unknown command '%s'\n", *Command);
            ExitCode = ETarnwickExitCode::Failed;
        }
        else if (Output.bFailed || Watch.bSawError)
        {
            std::fprintf(stderr, "tarnwick: the command '%s' failed\n", *Command);
            ExitCode = ETarnwickExitCode::Failed;
        }
    }
    return ExitCode;
}

// Hosts a new world (or the most recent one) without a window, creates it with the configured task
// collection and prints the terrain fingerprint of its last generation stage, then what the world
// holds; plays on for the time asked and saves.
ETarnwickExitCode FTarnwickHeadlessSession::CreateWorld(TArray<FString>& OutSummary) const
{
    // A quiet run shows its summary and errors only.
    const FScopedDetailLines Details(!Options.bQuiet);
    // Every generation stage fingerprints the terrain around the world's start.
    const FScopedConsoleVariable TerrainProbe(TEXT("tw.Voxel.TerrainProbe.Enabled"), TEXT("1"));
    const FPlayerGnomes Gnomes;
    // The game flow's load-game step starts saving on the interval asked.
    const TGuardValue<float> AutoSaveInterval(GetMutableDefault<URZ_LoadGame_Task>()->AutoSaveInterval, static_cast<float>(Options.AutoSaveSeconds));
    // Nobody can join a run that ends as soon as its world is made, so the session listens on a
    // network inside this process (which outlives the engine that uses it).
    FLoopbackNetwork Network;
    FLoopbackTransport Transport(Network);
    FRunEngine Engine(Options.Collection);
    if (!Engine.Start()) return ETarnwickExitCode::Failed;
    FEngineLoop& Loop = Engine.GetLoop();
    if (!Engine.SignInLocalUser()) return ETarnwickExitCode::Failed;
    LoadContentScripts();
    // A command nothing knows fails the run before its world is made.
    if (!CheckCommandsAreKnown(Options.Commands)) return ETarnwickExitCode::Failed;
    FString Error;
    ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true, UTarnwickLocalPlayer::StaticClass());

    const FProbeLineCatcher Catcher(TEXT("Voxel terrain probe 'stage End':"));
    // The game flow saves from world creation on.
    const FWorldSaveWatch Watch(URZ_SaveSubsystem::Get(), Options.bContinue);
    const FGameFlowStepPrinter GameFlowSteps;

    FTarnwickHeadlessHostOptions HostOptions;
    HostOptions.WorldName = Options.WorldName;
    HostOptions.Seed = Options.Seed;
    HostOptions.bContinueMostRecentWorld = Options.bContinue;
    HostOptions.MapId = WorldMapId();
    HostOptions.Transport = &Transport;
    HostOptions.Port = 0;
    HostOptions.DeltaSeconds = WorldCreationStep;
    HostOptions.MaxFrames = Options.MaxFrames;
    // An interrupt stops the creation cleanly, so the half-made world is discarded.
    HostOptions.StopRequested = &GStopRequested;
    const FTarnwickHeadlessHostResult Result = [&] {
        const FScopedStopSignals StopSignals;
        return TarnwickHostWorldHeadless(Loop, HostOptions);
    }();
    if (!Result.bSuccess)
    {
        std::fprintf(stderr, "tarnwick: world creation failed: %s\n", *Result.Error);
        return ETarnwickExitCode::Failed;
    }
    // A continued world whose saves did not load is no world continued: the run ends before it says so.
    if (Options.bContinue && !ReportGameFlowLoad(Watch, Result.WorldInfo.Name)) return ETarnwickExitCode::Failed;

    ETarnwickExitCode ExitCode = ETarnwickExitCode::Success;
    const double WaitStart = FPlatformTime::Seconds();
    // Once the world exists, an interrupt skips what is left to the run's end: it saves and ends.
    // The probe's answer comes through the game thread's queue: the world waits for it without playing on,
    // so how long the workers take to sample does not move the world's clock (nor what plays in it).
    while (!Catcher.Get() && FPlatformTime::Seconds() - WaitStart < ProbeReportSeconds && !GStopRequested)
    {
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        FPlatformProcess::Sleep(0.001f);
    }
    OutSummary.Add(FString::Printf(TEXT("World '%s' %s with seed %d in %d frames (%.1f s of game time)%s"), *Result.WorldInfo.Name,
                                   Result.bContinued ? "continued" : "created", Result.Seed, Result.Frames, Result.Frames * WorldCreationStep,
                                   *(ResultLineNotes(Result) + CharacterNotes(Loop.GetWorld()))));
    // A world that plays on says so as soon as it is made, too: its summary comes only at the end.
    if (Options.Seconds > 0.0) PrintLine("%s", *OutSummary.Last());
    OutSummary.Add(FString::Printf(TEXT("World metadata: %s"), *URZ_WorldLifecycleSubsystem::GetMetadataFilePath(Result.WorldInfo.Name)));
    if (const std::optional<FString> Line = Catcher.Get())
    {
        PrintLine("Terrain fingerprint: %s", *HeightCrcOf(*Line));
    }
    else if (!GStopRequested)
    {
        std::fprintf(stderr, "tarnwick: the terrain probe of the last generation stage did not report\n");
        ExitCode = ETarnwickExitCode::Failed;
    }
    if (!GStopRequested) PrintLocations(Loop, Loop.GetWorld(), WorldCreationStep);
    const FPathToLocation Path = GStopRequested ? FPathToLocation{TEXT("Path to the nearest location: not looked for (the run was interrupted)")}
                                                 : FindPathToNearestLocation(Loop.GetWorld(), WorldCreationStep);
    const FTarnwickSummaryLine PathLine(TEXT("Session.Path"), {{ETarnwickReport::RunEnd, 200}}, [&Path](UWorld*) { return Path.Line; });
    if (!Path.Timing.IsEmpty()) PrintLine("%s", *Path.Timing);
    if (!Path.Walk.IsEmpty()) PrintLine("%s", *Path.Walk);
    FPlayerGrounding().StandNewPlayersOnGround(Loop.GetWorld());
    // The content scripts hear that the world exists, and the commands run in it.
    RunWorldCreatedScripts();
    // The walking creature's brain comes from the content scripts: it walks before the world plays on.
    FWalkingCreature Walker;
    if (!GStopRequested && Walker.PrepareNavigation(Loop.GetWorld(), WorldCreationStep) && Walker.Spawn(Loop.GetWorld()))
    {
        Walker.WalkUntilResting(Loop, WorldCreationStep, CreatureWalkSeconds);
    }
    PrintLine("%s", *Walker.Line());
    StartQuestsOfNewWorld(Loop.GetWorld(), Result.bContinued);
    if (!GStopRequested && RunCommands(ECommands::WorldCommands, Loop.GetWorld()) != ETarnwickExitCode::Success) ExitCode = ETarnwickExitCode::Failed;
    PrintReport(ETarnwickReport::NewWorld, Loop.GetWorld());
    if (!SaveAndPlay(Loop, Options, Watch, Result.WorldInfo.Name)) ExitCode = ETarnwickExitCode::Failed;
    FString Saves;
    for (const FString& Slot : Watch.GetSavedSlots())
    {
        if (!Saves.IsEmpty()) Saves += TEXT(", ");
        Saves += Slot;
    }
    OutSummary.Add(FString::Printf(TEXT("Saves: %s"), Saves.IsEmpty() ? "none" : *Saves));
    OutSummary.Append(FTarnwickSummaryLines::Get().Describe(ETarnwickReport::RunEnd, Loop.GetWorld()));
    // A new world whose run failed is not kept half made: its name is free again.
    if (ExitCode != ETarnwickExitCode::Success && !Result.bContinued) DiscardFailedWorld(Loop, Result.WorldInfo.Name);
    std::fflush(stdout);
    return ExitCode;
}

// Hosts a listen server on a new world or a continued one, made as the default run makes one, and
// plays on for the time asked (an interrupt ends it early); players coming, landing and going are
// told as they happen, as are the cheats they were let run. The world is saved, the joined players'
// data in it, from its creation on and once more at the end; the joined players are told the
// session ended.
ETarnwickExitCode FTarnwickHeadlessSession::Host() const
{
    const FScopedStopSignals StopSignals;
    const FPlayerGnomes Gnomes;
    const TGuardValue<float> AutoSaveInterval(GetMutableDefault<URZ_LoadGame_Task>()->AutoSaveInterval, static_cast<float>(Options.AutoSaveSeconds));
    // The transport outlives the engine, whose drivers use it until they go.
    FENetTransport Transport;
    FRunEngine Engine(Options.Collection);
    if (!Engine.Start(Transport.IsAvailable())) return ETarnwickExitCode::Failed;
    FEngineLoop& Loop = Engine.GetLoop();
    if (!Engine.SignInLocalUser()) return ETarnwickExitCode::Failed;
    LoadContentScripts();
    if (!CheckCommandsAreKnown(Options.Commands)) return ETarnwickExitCode::Failed;
    FString Error;
    ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true, UTarnwickLocalPlayer::StaticClass());
    const FGameFlowStepPrinter GameFlowSteps(!Options.bQuiet);
    const FLoadingScreenWatch LoadingScreen(Loop.GetGameInstance(), !Options.bQuiet);
    // The game flow saves the host's world from its creation on; the host saves it once more at its end.
    const FWorldSaveWatch Watch(URZ_SaveSubsystem::Get(), Options.bContinue);
    FTarnwickHeadlessHostOptions HostOptions;
    HostOptions.WorldName = Options.WorldName;
    HostOptions.bContinueMostRecentWorld = Options.bContinue;
    HostOptions.Seed = Options.bContinue || Options.Seed != 0 ? Options.Seed : URZ_WorldCreationSubsystem::DrawRandomSeed();
    HostOptions.MapId = WorldMapId();
    HostOptions.Transport = &Transport;
    HostOptions.Port = Options.Port;
    HostOptions.DeltaSeconds = WorldCreationStep;
    HostOptions.MaxFrames = Options.MaxFrames;
    HostOptions.StopRequested = &GStopRequested;
    const FTarnwickHeadlessHostResult Result = TarnwickHostWorldHeadless(Loop, HostOptions);
    if (!Result.bSuccess)
    {
        std::fprintf(stderr, "tarnwick: cannot host on UDP port %d: %s\n", Options.Port, *Result.Error);
        return ETarnwickExitCode::Failed;
    }
    PrintLine("Hosting on UDP port %d", int32(Transport.GetLocalPort()));
    PrintLine("World '%s' %s with seed %d%s", *Result.WorldInfo.Name, Result.bContinued ? "continued" : "created", Result.Seed,
              *(ResultLineNotes(Result) + CharacterNotes(Loop.GetWorld())));
    UWorld* World = Loop.GetWorld();
    // A save that did not load ends the session before anything is saved.
    if (Options.bContinue && !ReportGameFlowLoad(Watch, Result.WorldInfo.Name)) return ETarnwickExitCode::Failed;
    RunWorldCreatedScripts();
    StartQuestsOfNewWorld(World, Result.bContinued);
    // The walking creature's brain comes from the content scripts; it is placed once the first joined
    // player's gnome is there, so that player sees it walk.
    FWalkingCreature Walker;
    const bool bWalkerAsked = Walker.RequestNavigation(World);
    const FTarnwickSummaryLine WalkerLine(TEXT("Session.WalkingCreature"), {{ETarnwickReport::HostEnd, 600}},
                                          [&Walker](UWorld*) { return Walker.Line(); });
    bool bOk = RunCommands(ECommands::WorldCommands, World) == ETarnwickExitCode::Success;
    if (Options.bContinue) PrintPlayerCharacters(World);
    FPlayerGrounding Grounding;
    FString LastPlayers;
    FGodFeatureWatch GodFeatures;
    FAbilityActivationWatch Abilities;
    FDialoguePresenter Dialogues;
    ENetworkedEnd End = ENetworkedEnd::TimeUp;
    FFrameRecord Frames;
    // A time of 0 hosts until SIGINT or SIGTERM, as a server runs.
    const double HostSeconds = Options.Seconds > 0.0 ? Options.Seconds : std::numeric_limits<double>::infinity();
    const bool bSeedKnown = RunNetworked(
        Loop, HostSeconds, [&Loop] { return Loop.GetWorld(); },
        [&] {
            GivePlayersSaveComponents(Loop.GetWorld());
            Grounding.StandNewPlayersOnGround(Loop.GetWorld());
            GodFeatures.PrintChanges(Loop.GetWorld());
            Abilities.PrintChanges(Loop.GetWorld());
            Dialogues.Present(Loop.GetWorld());
            const FString Players = PlayersLine(Loop.GetWorld());
            if (Players != LastPlayers)
            {
                PrintOtherPlayers(Loop.GetWorld());
                PrintLine("%s", *Players);
                LastPlayers = Players;
            }
            if (bWalkerAsked && !Walker.HasSpawned() && Walker.IsNavigationReady() && HasOtherPlayer(Loop.GetWorld()) && Walker.Spawn(Loop.GetWorld()))
            {
                const FVector& At = Walker.GetPlacedAt();
                PrintLine("Walking creature placed at X=%.0f Y=%.0f Z=%.0f", At.X, At.Y, At.Z);
            }
            return ENetworkedEnd::TimeUp;
        },
        End, &Frames);
    PrintLine("Host frames: %d in %.1f s, the longest %.1f ms", Frames.Frames, Frames.Seconds, Frames.LongestSeconds * 1000.0);
    PrintReport(ETarnwickReport::HostEnd, Loop.GetWorld());
    const ATarnwickGameMode* Mode = Loop.GetWorld() ? Loop.GetWorld()->GetAuthGameMode<ATarnwickGameMode>() : nullptr;
    if (URZ_AutoSaveComponent* AutoSave = Mode ? Mode->AutoSaveComponent.Get() : nullptr)
    {
        AutoSave->TryRequestAutoSave();
        AutoSave->StopAutoSave();
    }
    Watch.WaitForWrites();
    LetPlayersLeave(Loop);
    // What the leaving players' data wrote.
    Watch.WaitForWrites();
    // The world's saves; what the players' components write as the world ends is theirs.
    bOk = bOk && !Watch.HasFailed();
    return bSeedKnown && bOk ? ETarnwickExitCode::Success : ETarnwickExitCode::Failed;
}

ETarnwickExitCode FTarnwickHeadlessSession::Join() const
{
    // An interrupt leaves the session as the end of the time does.
    const FScopedStopSignals StopSignals;
    const FJoinEnd Ended = PlayJoined(Options);
    if (Ended.EarlyExit) return *Ended.EarlyExit;
    if (Ended.End == ENetworkedEnd::HostEnded)
    {
        PrintLine("tarnwick: the host ended the session");
        return Ended.bSeedKnown ? ETarnwickExitCode::Success : ETarnwickExitCode::Failed;
    }
    // Asked to stop: the player left, whether or not the join had finished.
    if (Ended.End == ENetworkedEnd::Interrupted) return Ended.bCommandsOk ? ETarnwickExitCode::Success : ETarnwickExitCode::Failed;
    if (Ended.End == ENetworkedEnd::NoAnswer)
    {
        std::fprintf(stderr, "tarnwick: no answer from %s\n", *Options.JoinAddress);
        return ETarnwickExitCode::Failed;
    }
    if (Ended.End == ENetworkedEnd::LostHost && !Ended.Refusal.IsEmpty())
    {
        std::fprintf(stderr, "tarnwick: the host %s refused to let us join: %s\n", *Options.JoinAddress, *NetLogSafe(Ended.Refusal, 256));
        return ETarnwickExitCode::Failed;
    }
    if (Ended.End == ENetworkedEnd::LostHost)
    {
        std::fprintf(stderr, "tarnwick: lost connection to the host %s\n", *Options.JoinAddress);
        return ETarnwickExitCode::Failed;
    }
    if (!Ended.bSeedKnown) std::fprintf(stderr, "tarnwick: the world seed did not arrive from %s\n", *Options.JoinAddress);
    if (!Ended.bCommandsRun) std::fprintf(stderr, "tarnwick: the player's gnome never came; the commands did not run\n");
    return Ended.bSeedKnown && Ended.bCommandsRun && Ended.bCommandsOk ? ETarnwickExitCode::Success : ETarnwickExitCode::Failed;
}

FTarnwickProgramServices::FTarnwickProgramServices()
{
    FConfigCacheIni::InitializeConfigSystem();
    FModuleManager::Get().LoadAllModules();
    UGameplayTagsManager::Get().ConstructGameplayTagTree();
}

FTarnwickProgramServices::~FTarnwickProgramServices()
{
    FScriptHost::Shutdown();
    FModuleManager::Get().UnloadAllModules();
}
