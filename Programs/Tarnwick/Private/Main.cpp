// The Tarnwick program. It starts the engine's services and loads every module that registered
// itself while the program loaded. By default it then hosts a new world (or continues the most
// recent one), creates it with the world-creation task collection of the content folder, whose
// game flow loads the latest save, starts auto-saving and spawns the player's gnome, prints the
// terrain's fingerprint and the locations placed on it (with their checksum and how many streamed
// in around the start), plays on for the time asked, saves the world at its end and shuts down. With -exec it runs console commands and reports what was
// registered instead; -host and -join host a listen server or join one over UDP for a while.

#include "CoreMinimal.h"
#include "Async/TaskGraphInterfaces.h"
#include "GameFramework/PlayerState.h"
#include "Engine/AssetManager.h"
#include "LoadingScreenManager.h"
#include "Engine/Engine.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Net/NetLog.h"
#include "Net/NetPlayerIdentity.h"
#include "Engine/World.h"
#include "GameplayTagsManager.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Net/ENetTransport.h"
#include "Net/LoopbackTransport.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Misc/Paths.h"
#include "RZ_Location.h"
#include "RZ_PlayerSaveComponent.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_ServerPlayerSaveLoadObject.h"
#include "Save/RZ_AutoSaveComponent.h"
#include "Save/RZ_GameSaveLoadObject.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_TasksCollection.h"
#include "RZ_VoxelWorldSettings.h"
#include "RZ_TimeOfDaySubsystem.h"
#include "RZ_TimeOfDaySubsystemActor.h"
#include "VoxelWorld.h"
#include "AbilitySystemComponent.h"
#include "Player/TarnwickPlayerGnome.h"
#include "Player/TarnwickLocalPlayer.h"
#include "Components/CapsuleComponent.h"
#include "Engine/HitResult.h"
#include "EngineUtils.h"
#include "Game/TarnwickGameMode.h"
#include "Game/TarnwickGameState.h"
#include "Player/RZ_PlayerCheatComponent.h"
#include "Player/TarnwickPlayerController.h"
#include "GameFlow/RZ_GameFlowTasks.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerController.h"
#include "Physics/CollisionShape.h"
#include "System/TarnwickAssetManager.h"
#include "System/TarnwickGameInstance.h"
#include "System/TarnwickHeadlessHost.h"
#include "World/RZ_WorldCreationSubsystem.h"
#include "World/RZ_WorldLifecycleSubsystem.h"
#include "RZ_WorldSeedSubsystem.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "ScriptHost.h"
#include "PathToLocation.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCategoryRegistry.h"
#include "Misc/App.h"
#include "Misc/ConfigCacheIni.h"
#include "Modules/ModuleManager.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace
{
const char* const GUsage =
    "Usage: tarnwick [options]\n"
    "\n"
    "Without options: hosts a new world (no window), creates it with the world-creation task\n"
    "collection of the content folder, prints the terrain's fingerprint, the locations placed\n"
    "on it per type with their placement CRC and how many streamed in around the start, and exits.\n"
    "\n"
    "World creation (the default run):\n"
    "  -seed <N>         The world seed, 1 to 2147483647 (default: drawn from 1 to 32767).\n"
    "  -world <name>     The new world's name (default: World_<date>-<time>, with _2, _3...\n"
    "                    when that is taken). With -continue: the world to continue.\n"
    "  -continue         Continue the most recently played world (or the one -world names)\n"
    "                    instead of making a new one.\n"
    "  -saved <dir>      The saved-data folder: the world's metadata and saves, and this\n"
    "                    installation's player identity (default: the project's Saved/\n"
    "                    folder, next to its Content/ folder). Also with -host and -join.\n"
    "  -collection <id>  The task collection to run, a TasksCollection asset name\n"
    "                    (default: WorldCreation, Content/Tasks/WorldCreation.json).\n"
    "  -frames <N>       Frames of 1/30 s world creation may take (default 6000).\n"
    "  -time <seconds>   How long the world plays on once created (default 0).\n"
    "  -autosave <seconds>  The auto-save interval (default 150; 0 saves nothing).\n"
    "\n"
    "World creation ends with the game flow, whose steps print \"Game flow: <step> started\"\n"
    "and \"... finished\" (also with -host and -join): it loads a continued world's newest\n"
    "save (\"Save loaded: <slot>\", with the players' characters), writes a staging copy\n"
    "(slot StagingSave), starts auto-saving and spawns the player's gnome; the loading\n"
    "screen (\"Loading screen shown\" / \"cleared\") stays up until it is done. The world\n"
    "is saved at once, every auto-save interval and at the end of the run (also after an\n"
    "interrupt), in turn into the slots AutoSave_0, AutoSave_1 and AutoSave_2 of the world's\n"
    "folder; each written save prints \"World saved: <slot>\".\n"
    "\n"
    "Other runs:\n"
    "  -exec <command>   Run a console command after start-up (repeatable; quote a command\n"
    "                    with arguments: -exec \"DumpCVars tw.\"). Also -exec=<command>.\n"
    "                    Without the world-creation options above, no world is created.\n"
    "  -quiet            Print only the results (the summary lines, the output of the\n"
    "                    commands) and errors, not the log.\n"
    "  -host             Host a listen server (no window) on a UDP port of this machine, on a\n"
    "                    new world created as the default run creates one.\n"
    "    -port <N>       The port to listen on (default 7777; 0 picks a free one).\n"
    "    -seed <N>       The world seed (default: drawn from 1 to 32767).\n"
    "  -join <address>   Join a host: 127.0.0.1 or 127.0.0.1:7777. Commands of -exec run\n"
    "                    through the joined player once its gnome is there (-exec \"Cheat God\"\n"
    "                    asks the host for a cheat; a host lets joined players cheat only with\n"
    "                    bAllowCheatsForClients=True in [/Script/TarnwickGame.TarnwickGameMode]\n"
    "                    of its Config/Game.ini, and prints \"God features on|off for ...\").\n"
    "  -time <seconds>   How long to host or stay joined (default 10).\n"
    "  -h, --help        Show this help.\n"
    "\n"
    "Every run stands each player's gnome on the ground at the player start and prints\n"
    "\"Players: N, pawns on ground: M\" at its end (a host also whenever it changes), after\n"
    "\"Other player at X=.. Y=.. Z=..\" for each other player's gnome it sees.\n"
    "Hosting and joining print \"World seed: N\" once the seed is known. A client whose host\n"
    "does not answer, refuses it or goes away stops with \"no answer from <address>\", \"the host\n"
    "<address> refused to let us join: <reason>\" or \"lost connection to the host\".\n"
    "\n"
    "Exit status: 0 on success; 1 when world creation failed (a missing collection or setting,\n"
    "a world name in use, nothing to continue, no finish in time), a command was not recognised\n"
    "or failed (a value a console variable refused), the world seed never became known or the\n"
    "connection to the host failed, was refused or was lost; 2 on a bad option or one that does\n"
    "not go with the chosen run.\n";

struct FOptions
{
    std::vector<std::string> Commands;
    bool bQuiet = false;
    bool bHelp = false;
    bool bHost = false;
    std::string JoinAddress;
    int Port = FURL::DefaultPort;
    bool bHasPort = false;
    bool bHasSeed = false;
    int Seed = 0;
    double Seconds = 10.0;
    bool bHasTime = false;
    // World creation.
    bool bCreateWorld = false;
    bool bContinue = false;
    std::string WorldName;
    std::string SavedDir;
    std::string Collection = "WorldCreation";
    bool bHasCollection = false;
    int MaxFrames = 6000;
    bool bHasFrames = false;
    double AutoSaveSeconds = 150.0;
    bool bHasAutoSave = false;
};

// A whole decimal number within [Min, Max], digits only (no sign, no blanks).
bool ParseInt(const std::string& Text, long Min, long Max, int& Out)
{
    if (Text.empty() || Text.size() > 10) return false;
    long Value = 0;
    for (const char C : Text)
    {
        if (C < '0' || C > '9') return false;
        Value = Value * 10 + (C - '0');
    }
    if (Value < Min || Value > Max) return false;
    Out = static_cast<int>(Value);
    return true;
}

bool ParseSeconds(const std::string& Text, double& Out)
{
    // Digits with at most one point, nothing else (strtod would take blanks, signs and "inf").
    if (Text.empty() || Text.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* End = nullptr;
    const double Value = std::strtod(Text.c_str(), &End);
    if (*End != '\0' || !(Value >= 0.0) || Value > 86400.0) return false;
    Out = Value;
    return true;
}

// Answers false, with a message, for an option it does not know.
bool ParseOptions(int Argc, char** Argv, FOptions& Out)
{
    for (int Index = 1; Index < Argc; ++Index)
    {
        const std::string Arg = Argv[Index];
        if (Arg == "-h" || Arg == "--help" || Arg == "-help")
        {
            Out.bHelp = true;
        }
        else if (Arg == "-quiet" || Arg == "--quiet")
        {
            Out.bQuiet = true;
        }
        else if (Arg == "-exec" || Arg == "--exec")
        {
            if (Index + 1 >= Argc)
            {
                std::fprintf(stderr, "tarnwick: %s needs a command\n", Arg.c_str());
                return false;
            }
            Out.Commands.push_back(Argv[++Index]);
        }
        else if (Arg == "-host" || Arg == "--host")
        {
            Out.bHost = true;
        }
        else if (Arg == "-continue" || Arg == "--continue")
        {
            Out.bContinue = true;
            Out.bCreateWorld = true;
        }
        else if (Arg == "-join" || Arg == "-port" || Arg == "-seed" || Arg == "-time" || Arg == "-world" || Arg == "-saved" ||
                 Arg == "-collection" || Arg == "-frames" || Arg == "-autosave")
        {
            if (Index + 1 >= Argc)
            {
                std::fprintf(stderr, "tarnwick: %s needs a value\n", Arg.c_str());
                return false;
            }
            const std::string Value = Argv[++Index];
            bool bOk = true;
            const char* Why = "";
            if (Arg == "-join") Out.JoinAddress = Value, bOk = !Value.empty();
            else if (Arg == "-port") bOk = ParseInt(Value, 0, 65535, Out.Port), Out.bHasPort = true, Why = " (a port is 0 to 65535)";
            else if (Arg == "-seed")
            {
                FString Reason;
                bOk = ParseInt(Value, 0, 2147483647L, Out.Seed) && URZ_WorldLifecycleSubsystem::IsValidWorldSeed(Out.Seed, &Reason);
                Out.bHasSeed = true;
                Why = " (a world seed is a whole number from 1 to 2147483647)";
            }
            else if (Arg == "-world") Out.WorldName = Value, bOk = !Value.empty();
            else if (Arg == "-saved") Out.SavedDir = Value, bOk = !Value.empty();
            else if (Arg == "-collection") Out.Collection = Value, bOk = !Value.empty(), Out.bHasCollection = true;
            else if (Arg == "-frames") bOk = ParseInt(Value, 1, 10000000L, Out.MaxFrames), Out.bHasFrames = true, Why = " (1 to 10000000 frames)";
            else if (Arg == "-autosave") bOk = ParseSeconds(Value, Out.AutoSaveSeconds), Out.bHasAutoSave = true, Why = " (0 to 86400 seconds)";
            else bOk = ParseSeconds(Value, Out.Seconds), Out.bHasTime = true, Why = " (0 to 86400 seconds)";
            if (!bOk)
            {
                std::fprintf(stderr, "tarnwick: bad value '%s' for %s%s\n", Value.c_str(), Arg.c_str(), Why);
                return false;
            }
        }
        else if (Arg.rfind("-exec=", 0) == 0 || Arg.rfind("--exec=", 0) == 0)
        {
            Out.Commands.push_back(Arg.substr(Arg.find('=') + 1));
        }
        else
        {
            std::fprintf(stderr, "tarnwick: unknown option '%s' (see --help)\n", Arg.c_str());
            return false;
        }
    }
    if (Out.bHost && !Out.JoinAddress.empty())
    {
        std::fprintf(stderr, "tarnwick: -host and -join exclude each other\n");
        return false;
    }
    // Every option belongs to a run; one that does not apply to the chosen run is refused, not
    // silently ignored.
    std::vector<const char*> Misplaced;
    if (Out.bHost || !Out.JoinAddress.empty())
    {
        if (Out.bContinue) Misplaced.push_back("-continue");
        if (!Out.WorldName.empty()) Misplaced.push_back("-world");
        if (Out.bHasCollection) Misplaced.push_back("-collection");
        if (Out.bHasFrames) Misplaced.push_back("-frames");
        if (Out.bHasAutoSave) Misplaced.push_back("-autosave");
        if (!Out.JoinAddress.empty() && Out.bHasSeed) Misplaced.push_back("-seed");
        if (!Out.JoinAddress.empty() && Out.bHasPort) Misplaced.push_back("-port");
        if (!Misplaced.empty())
        {
            std::string List;
            for (const char* Name : Misplaced) List += (List.empty() ? "" : ", ") + std::string(Name);
            std::fprintf(stderr, "tarnwick: %s %s not go with %s (see --help)%s\n", List.c_str(), Misplaced.size() == 1 ? "does" : "do",
                         Out.bHost ? "-host" : "-join",
                         !Out.JoinAddress.empty() && Out.bHasPort ? "; the host's port goes into -join's address" : "");
            return false;
        }
        return true;
    }
    Out.bCreateWorld = Out.bCreateWorld || Out.bHasSeed || !Out.WorldName.empty() || !Out.SavedDir.empty() || Out.bHasCollection ||
                       Out.bHasFrames || Out.bHasTime || Out.bHasAutoSave;
    // Nothing else asked for: the default run creates a world.
    if (Out.Commands.empty()) Out.bCreateWorld = true;
    if (!Out.bHasTime) Out.Seconds = 0.0;
    if (Out.bHasPort)
    {
        std::fprintf(stderr, "tarnwick: -port goes with -host only (see --help)\n");
        return false;
    }
    if (Out.bContinue && Out.bHasSeed)
    {
        std::fprintf(stderr, "tarnwick: -continue takes the world's own seed; leave out -seed\n");
        return false;
    }
    return true;
}

// The seed of the world, -1 while it is not known.
int WorldSeedOf(UWorld* World)
{
    ARZ_WorldSeedSubsystemActor* Actor = World ? URZ_WorldSeedSubsystem::GetWorldSeedActor(World) : nullptr;
    return Actor ? Actor->WorldSeed : -1;
}

// Prints a result line at once, whatever the output is (a pipe or file included).
void PrintLine(const char* Format, ...) __attribute__((format(printf, 1, 2)));
void PrintLine(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    std::vprintf(Format, Args);
    va_end(Args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void SetConsoleVariable(const TCHAR* Name, const TCHAR* Value)
{
    if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name))
    {
        Variable->Set(Value, ECVF_SetByCommandline);
    }
}

// How long, in real time, the last stage's terrain probe may take to report once world creation
// has finished (its samples are queried on worker threads).
constexpr double ProbeReportSeconds = 60.0;

// The voxel terrain is generated from the seed of the world it is in.
void BindVoxelSeedToTheWorldSeed()
{
    AVoxelWorld::GraphSeedSource = [](const AVoxelWorld& VoxelWorld) {
        const int32 Seed = WorldSeedOf(VoxelWorld.GetWorld());
        return Seed == -1 ? VoxelWorld.Seed : Seed;
    };
}

// How many frames the content levels of the locations streamed in around the start may take to
// be shown once world creation has finished.
constexpr int32 LocationStreamingFrames = 300;

// World creation runs in steps of this many seconds of game time.

// World creation runs in steps of this many seconds of game time.
constexpr float WorldCreationStep = 1.0f / 30.0f;

// Players get the player's gnome, which their controller's player spawn component spawns (the
// game flow asks it for the local player). The game's state carries the save session and the map.
void UsePlayerGnomes()
{
    ATarnwickGameMode* Mode = GetMutableDefault<ATarnwickGameMode>();
    Mode->GameStateClass = ATarnwickGameState::StaticClass();
    Mode->DefaultPawnClass = ATarnwickPlayerGnome::StaticClass();
    Mode->SpawnPlayersWithSpawnComponent = true;
}

// The players' characters in the world (on a client, the copies of the others' too).
TArray<ACharacter*> PlayerCharacters(UWorld* World)
{
    TArray<ACharacter*> Characters;
    if (!World) return Characters;
    for (TActorIterator<ACharacter> It(World); It; ++It)
    {
        if (IsValid(*It) && It->GetPlayerState()) Characters.Add(*It);
    }
    return Characters;
}

// Where a character's capsule, swept down from Height above its place to as far below, first rests
// on the ground (other players' characters are not ground); unset when nothing is below it.
std::optional<FVector> GroundUnder(UWorld* World, const ACharacter* Character, double Height)
{
    const UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
    if (!World || !Capsule) return std::nullopt;
    const FVector At = Character->GetActorLocation();
    FCollisionQueryParams Params(FName(TEXT("StandOnGround")), false, Character);
    for (ACharacter* Other : PlayerCharacters(World)) Params.AddIgnoredActor(Other);
    const FCollisionShape Shape = FCollisionShape::MakeCapsule(Capsule->GetScaledCapsuleRadius(), Capsule->GetScaledCapsuleHalfHeight());
    FHitResult Hit;
    if (!World->SweepSingleByChannel(Hit, At + FVector(0.0, 0.0, Height), At - FVector(0.0, 0.0, Height), FQuat::Identity, ECC_Pawn, Shape, Params) ||
        !Hit.IsValidBlockingHit())
    {
        return std::nullopt;
    }
    return Hit.Location;
}

// Stands each player's character, once, on the ground below its start (until the movement component
// lands it by itself): the server every player's, a client its own (which it moves itself).
struct FPlayerGrounding
{
    void StandNewPlayersOnGround(UWorld* World)
    {
        for (ACharacter* Character : PlayerCharacters(World))
        {
            const bool bMovedHere = Character->GetLocalRole() == ROLE_Authority || Character->GetLocalRole() == ROLE_AutonomousProxy;
            if (!bMovedHere || Placed.Contains(Character)) continue;
            if (const std::optional<FVector> Ground = GroundUnder(World, Character, 100000.0))
            {
                Character->SetActorLocation(*Ground);
                Placed.Add(Character);
            }
        }
    }
    TSet<TWeakObjectPtr<ACharacter>> Placed;
};

// Where this machine sees the other players' characters.
void PrintOtherPlayers(UWorld* World)
{
    for (ACharacter* Character : PlayerCharacters(World))
    {
        if (Character->IsLocallyControlled()) continue;
        const FVector At = Character->GetActorLocation();
        PrintLine("Other player at X=%.0f Y=%.0f Z=%.0f", At.X, At.Y, At.Z);
    }
}

// The players of the world and how many of their characters stand on the ground (a floor within
// 2.4 cm below the capsule).
FString PlayersLine(UWorld* World)
{
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    const int Players = GameState ? GameState->PlayerArray.Num() : 0;
    int OnGround = 0;
    for (ACharacter* Character : PlayerCharacters(World))
    {
        const std::optional<FVector> Floor = GroundUnder(World, Character, 2.4);
        if (Floor && FVector::Dist(*Floor, Character->GetActorLocation()) <= 2.4 + UE_KINDA_SMALL_NUMBER) ++OnGround;
    }
    return FString::Printf(TEXT("Players: %d, pawns on ground: %d"), Players, OnGround);
}

void PrintPlayers(UWorld* World)
{
    PrintLine("%s", *PlayersLine(World));
}

// The world's clock: the time of day it stands at, as a fraction of the day.
void PrintWorldClock(UWorld* World)
{
    int32 Clocks = 0;
    double Time = -1.0;
    for (TActorIterator<ARZ_TimeOfDaySubsystemActor> It(World); It; ++It)
    {
        ++Clocks;
        Time = It->GameTimeOfDay.CurrentTime;
    }
    PrintLine("World clock: %.6f of the day (clock actors: %d)", Time, Clocks);
}

// The world's saves as the run makes them: each written world file is printed; a failed save is
// an error of the run.
class FWorldSaveWatch
{
public:
    // With bInReportLoad, the save the game flow loads is printed as soon as it has loaded
    // ("Save loaded: <slot>" and the world's clock as the save put it).
    FWorldSaveWatch(URZ_SaveSubsystem* InSubsystem, bool bInReportLoad) : Subsystem(InSubsystem), bReportLoad(bInReportLoad)
    {
        if (!Subsystem) return;
        Started = Subsystem->OnSaveStarted.AddLambda([this](const FString& Path) {
            ++Running;
            // The game flow's load-game step writes its staging save right after loading the
            // world's save, while that save is still the outermost one.
            if (!bStaged && FPaths::GetBaseFilename(Path) == TEXT("StagingSave"))
            {
                bStaged = true;
                if (const URZ_SaveLoadObject* Loaded = Subsystem->GetOutermostSaveObject())
                {
                    GameFlowLoad = {Loaded->GetSaveFileName(), Loaded->DidLoadSucceed(), Loaded->GetOperationError()};
                    if (bReportLoad && GameFlowLoad->bSucceeded)
                    {
                        PrintLine("Save loaded: %s", *GameFlowLoad->Slot);
                        PrintWorldClock(Loaded->GetWorld());
                    }
                }
                else if (bReportLoad)
                {
                    PrintLine("Save loaded: none (the world has no saves)");
                }
            }
        });
        Finished = Subsystem->OnSaveFinished.AddLambda([this](const FString& Path, const FString& Error) {
            --Running;
            const FString Slot = FPaths::GetBaseFilename(Path);
            if (!Error.IsEmpty())
            {
                std::fprintf(stderr, "tarnwick: the save '%s' failed: %s\n", *Slot, *Error);
                bFailed = true;
            }
            else if (FPaths::GetCleanFilename(FPaths::GetPath(Path)) == Slot && Slot != TEXT("StagingSave") &&
                     !Path.Contains(TEXT("/LocalPlayerData/")))
            {
                // A world's file (the players' files lie in their folder below it, a local player's
                // own file in the local-player folder), other than the game flow's staging copy of
                // what it loaded.
                PrintLine("World saved: %s", *Slot);
            }
        });
    }
    ~FWorldSaveWatch()
    {
        if (!Subsystem) return;
        Subsystem->OnSaveStarted.Remove(Started);
        Subsystem->OnSaveFinished.Remove(Finished);
    }
    FWorldSaveWatch(const FWorldSaveWatch&) = delete;
    FWorldSaveWatch& operator=(const FWorldSaveWatch&) = delete;

    // Runs the game thread's tasks until every save started has been written (at most a minute).
    void WaitForWrites() const
    {
        const double Start = FPlatformTime::Seconds();
        while (Running > 0 && FPlatformTime::Seconds() - Start < 60.0)
        {
            FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
            if (Running > 0) FPlatformProcess::Sleep(0.001f);
        }
        if (Running > 0) std::fprintf(stderr, "tarnwick: %d saves were not written in time\n", Running);
    }
    bool HasFailed() const { return bFailed || Running > 0; }
    // How the save the game flow's load-game step loaded went.
    struct FLoad
    {
        FString Slot;
        bool bSucceeded = false;
        FString Error;
    };
    // Whether the game flow's load-game step ran, and the save it loaded (none for a new world).
    bool HasStaged() const { return bStaged; }
    const std::optional<FLoad>& GetGameFlowLoad() const { return GameFlowLoad; }

private:
    URZ_SaveSubsystem* Subsystem = nullptr;
    bool bReportLoad = false;
    bool bStaged = false;
    std::optional<FLoad> GameFlowLoad;
    FDelegateHandle Started;
    FDelegateHandle Finished;
    int32 Running = 0;
    bool bFailed = false;
};

// Prints the game-flow steps of world creation (loading the save, spawning the player, the waits,
// videos and customization) as the task runner starts and finishes them.
class FGameFlowStepPrinter : public FOutputDevice
{
public:
    FGameFlowStepPrinter() { GLog->AddOutputDevice(this); }
    ~FGameFlowStepPrinter() override { GLog->RemoveOutputDevice(this); }
    FGameFlowStepPrinter(const FGameFlowStepPrinter&) = delete;
    FGameFlowStepPrinter& operator=(const FGameFlowStepPrinter&) = delete;

    void Serialize(const TCHAR* Text, ELogVerbosity::Type, const FName& Category) override
    {
        if (Category != FName(TEXT("LogRZTasks"))) return;
        const FString Line(Text);
        const TCHAR* Kind = Line.StartsWith(TEXT("Starting Task: ")) ? TEXT("started") : Line.StartsWith(TEXT("Finishing Task: ")) ? TEXT("finished") : nullptr;
        if (!Kind) return;
        FString Name = Line.Mid(Line.Find(TEXT(": ")) + 2);
        if (const int32 Duration = Name.Find(TEXT(" (Duration")); Duration != INDEX_NONE) Name = Name.Left(Duration);
        if (!IsGameFlowStep(Name)) return;
        PrintLine("Game flow: %s %s", *Name, Kind);
    }

private:
    static bool IsGameFlowStep(const FString& Name)
    {
        static const TCHAR* const Steps[] = {TEXT("LoadGame_Task"), TEXT("SpawnPlayerCharacter_Task"), TEXT("Start AI Spawning Task"),
                                             TEXT("ActivateFogOfWar_Task"), TEXT("Generate World Map"), TEXT("Wait For Locations"),
                                             TEXT("WaitForLevelStreaming_Task"), TEXT("PlayFullScreenVideo_Task"), TEXT("PlayIntroVideo_Task"),
                                             TEXT("StartCustomization_Task")};
        for (const TCHAR* Step : Steps)
        {
            if (Name.Contains(Step)) return true;
        }
        return false;
    }
};

// Prints when the loading screen comes up and when it clears (the game flow holds it while world
// creation runs); remembers whether it is up.
class FLoadingScreenWatch
{
public:
    explicit FLoadingScreenWatch(UGameInstance* GameInstance)
    {
        Manager = GameInstance ? GameInstance->GetSubsystem<ULoadingScreenManager>() : nullptr;
        if (!Manager) return;
        Handle = Manager->OnLoadingScreenVisibilityChangedDelegate().AddLambda([](bool bShown) {
            PrintLine("Loading screen %s", bShown ? "shown" : "cleared");
        });
    }
    ~FLoadingScreenWatch()
    {
        if (ULoadingScreenManager* Still = Manager.Get()) Still->OnLoadingScreenVisibilityChangedDelegate().Remove(Handle);
    }
    FLoadingScreenWatch(const FLoadingScreenWatch&) = delete;
    FLoadingScreenWatch& operator=(const FLoadingScreenWatch&) = delete;

    bool IsShown() const
    {
        const ULoadingScreenManager* Still = Manager.Get();
        return Still && Still->GetLoadingScreenDisplayStatus();
    }

private:
    TWeakObjectPtr<ULoadingScreenManager> Manager;
    FDelegateHandle Handle;
};

// Tells when a player's god features (the God cheat) turn on or off on this server.
struct FGodFeatureWatch
{
    void PrintChanges(UWorld* World)
    {
        if (!World) return;
        for (TActorIterator<ATarnwickPlayerController> It(World); It; ++It)
        {
            const URZ_PlayerCheatComponent* Cheats = IsValid(*It) ? It->GetCheatComponent() : nullptr;
            if (!Cheats) continue;
            const bool bOn = Cheats->AreAllGodFeaturesEnabled();
            bool& bWasOn = Known.FindOrAdd(TWeakObjectPtr<ATarnwickPlayerController>(*It), false);
            if (bOn == bWasOn) continue;
            bWasOn = bOn;
            PrintLine("God features %s for %s", bOn ? "on" : "off", It->IsLocalController() ? "the host's player" : "a joined player");
        }
    }
    TMap<TWeakObjectPtr<ATarnwickPlayerController>, bool> Known;
};

// Runs the commands of -exec through a joined player's controller (a cheat goes to the host).
// False when one is not recognised.
bool RunPlayerCommands(APlayerController& Controller, const FOptions& Options)
{
    bool bOk = true;
    for (const std::string& Command : Options.Commands)
    {
        if (!Options.bQuiet) PrintLine("> %s", Command.c_str());
        const FString Result = Controller.ConsoleCommand(FString(Command.c_str()), false);
        if (Result.StartsWith(TEXT("Command not recognized")))
        {
            std::fprintf(stderr, "tarnwick: unknown command '%s'\n", Command.c_str());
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
};

// Runs the engine for Seconds of real time, printing the seed once it is known. StopReason, asked
// once a frame, ends the run early. Answers whether the seed was known and how the run ended.
bool RunNetworked(FEngineLoop& Loop, double Seconds, const TFunctionRef<UWorld*()>& GetPlayWorld,
                  const TFunctionRef<ENetworkedEnd()>& StopReason, ENetworkedEnd& OutEnd)
{
    const double Start = FPlatformTime::Seconds();
    bool bPrinted = false;
    OutEnd = ENetworkedEnd::TimeUp;
    while (FPlatformTime::Seconds() - Start < Seconds)
    {
        Loop.TickMeasured();
        const int Seed = WorldSeedOf(GetPlayWorld());
        if (!bPrinted && Seed != -1)
        {
            PrintLine("World seed: %d", Seed);
            bPrinted = true;
        }
        OutEnd = StopReason();
        if (OutEnd != ENetworkedEnd::TimeUp) break;
        FPlatformProcess::Sleep(0.005f);
    }
    return bPrinted;
}

// The host's own player joins through no connection: it logs in as this installation's player
// identity, as it does when it joins another host, so its identity and its saved data are its own.
void SignInLocalUser()
{
    FString Error;
    if (const std::shared_ptr<const FNetPlayerIdentity> Identity = FNetPlayerIdentity::LoadOrCreateInstallation(Error))
    {
        ULocalPlayer::SetDefaultUniqueNetId(Identity->GetPlayerId());
    }
    else
    {
        std::fprintf(stderr, "tarnwick: no player identity, the player is not saved: %s\n", *Error);
    }
}

int Host(const FOptions& Options)
{
    // The host's world is made as the default run makes one, then played on for the time asked.
    const FPrimaryAssetId CollectionId(URZ_TasksCollection::PrimaryAssetType, FName(*FString(Options.Collection.c_str())));
    GetMutableDefault<URZ_VoxelWorldSettings>()->VoxelTaskCollectionId = CollectionId;
    BindVoxelSeedToTheWorldSeed();
    UsePlayerGnomes();
    UAssetManager::InstallAssetManager(UTarnwickAssetManager::StaticClass());
    FENetTransport Transport;
    Transport.SetServiceTimeoutMs(5);
    FEngineLoop Loop;
    if (!Transport.IsAvailable() || !Loop.Init({.GameInstanceClass = UTarnwickGameInstance::StaticClass()}))
    {
        std::fprintf(stderr, "tarnwick: the engine could not start\n");
        UAssetManager::UninstallAssetManager();
        return 1;
    }
    FString Error;
    SignInLocalUser();
    ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true, UTarnwickLocalPlayer::StaticClass());
    const FGameFlowStepPrinter GameFlowSteps;
    const FLoadingScreenWatch LoadingScreen(Loop.GetGameInstance());
    // The game flow saves the host's world from its creation on; the host saves it once more at
    // its end.
    const FWorldSaveWatch Watch(URZ_SaveSubsystem::Get(), false);
    FTarnwickHeadlessHostOptions HostOptions;
    HostOptions.Seed = Options.bHasSeed ? Options.Seed : URZ_WorldCreationSubsystem::DrawRandomSeed();
    HostOptions.MapId = FPrimaryAssetId(FPrimaryAssetType(TEXT("Map")), FName(TEXT("TarnwickWorld")));
    HostOptions.Transport = &Transport;
    HostOptions.Port = Options.Port;
    HostOptions.DeltaSeconds = WorldCreationStep;
    const FTarnwickHeadlessHostResult Result = TarnwickHostWorldHeadless(Loop, HostOptions);
    if (!Result.bSuccess)
    {
        std::fprintf(stderr, "tarnwick: cannot host on UDP port %d: %s\n", Options.Port, *Result.Error);
        Loop.Exit();
        UAssetManager::UninstallAssetManager();
        AVoxelWorld::GraphSeedSource = nullptr;
        return 1;
    }
    PrintLine("Hosting on UDP port %d", int(Transport.GetLocalPort()));
    // Players coming, landing and going are told as they happen, as are the cheats they were let run.
    FPlayerGrounding Grounding;
    FString LastPlayers;
    FGodFeatureWatch GodFeatures;
    ENetworkedEnd End = ENetworkedEnd::TimeUp;
    const bool bSeedKnown = RunNetworked(
        Loop, Options.Seconds, [&Loop] { return Loop.GetWorld(); },
        [&] {
            Grounding.StandNewPlayersOnGround(Loop.GetWorld());
            GodFeatures.PrintChanges(Loop.GetWorld());
            const FString Players = PlayersLine(Loop.GetWorld());
            if (Players != LastPlayers)
            {
                PrintOtherPlayers(Loop.GetWorld());
                PrintLine("%s", *Players);
                LastPlayers = Players;
            }
            return ENetworkedEnd::TimeUp;
        },
        End);
    PrintOtherPlayers(Loop.GetWorld());
    PrintPlayers(Loop.GetWorld());
    const ATarnwickGameMode* Mode = Loop.GetWorld() ? Loop.GetWorld()->GetAuthGameMode<ATarnwickGameMode>() : nullptr;
    if (URZ_AutoSaveComponent* AutoSave = Mode ? Mode->AutoSaveComponent.Get() : nullptr)
    {
        AutoSave->TryRequestAutoSave();
        AutoSave->StopAutoSave();
    }
    Watch.WaitForWrites();
    // The world's saves; what the players' components write as the world ends is theirs.
    const bool bSaved = !Watch.HasFailed();
    Loop.Exit();
    UAssetManager::UninstallAssetManager();
    AVoxelWorld::GraphSeedSource = nullptr;
    return bSeedKnown && bSaved ? 0 : 1;
}

int Join(const FOptions& Options)
{
    FString Address(Options.JoinAddress.c_str());
    int Port = FURL::DefaultPort;
    FString HostName = Address;
    const int32 Colon = Address.Find(TEXT(":"));
    if (Colon != INDEX_NONE)
    {
        HostName = Address.Left(Colon);
        if (!ParseInt(Address.Mid(Colon + 1).ToStdString(), 1, 65535, Port) || HostName.IsEmpty())
        {
            std::fprintf(stderr, "tarnwick: bad address '%s'\n", Options.JoinAddress.c_str());
            return 2;
        }
    }
    // The client's world builds the host's terrain from the host's seed, as the host did.
    const FPrimaryAssetId CollectionId(URZ_TasksCollection::PrimaryAssetType, FName(*FString(Options.Collection.c_str())));
    GetMutableDefault<URZ_VoxelWorldSettings>()->VoxelTaskCollectionId = CollectionId;
    BindVoxelSeedToTheWorldSeed();
    UAssetManager::InstallAssetManager(UTarnwickAssetManager::StaticClass());
    FENetTransport Transport;
    Transport.SetServiceTimeoutMs(5);
    FEngineLoop Loop;
    if (!Loop.Init({.GameInstanceClass = UTarnwickGameInstance::StaticClass()}))
    {
        std::fprintf(stderr, "tarnwick: the engine could not start\n");
        UAssetManager::UninstallAssetManager();
        AVoxelWorld::GraphSeedSource = nullptr;
        return 1;
    }
    // The collection is in memory before the host's seed arrives and starts the terrain.
    if (UAssetManager::IsInitialized())
    {
        UAssetManager& Assets = UAssetManager::Get();
        const TSharedPtr<FStreamableHandle> CollectionLoad = Assets.LoadPrimaryAsset(CollectionId);
        for (int Frame = 0; Frame < 300 && !Assets.GetPrimaryAssetObject(CollectionId) && CollectionLoad && CollectionLoad->IsLoadingInProgress();
             ++Frame)
        {
            Loop.Tick(WorldCreationStep);
        }
    }
    UGameInstance* GameInstance = Loop.GetGameInstance();
    FString Error;
    ULocalPlayer::CreateLocalPlayer(GameInstance, 0, Error, false, UTarnwickLocalPlayer::StaticClass());
    const FGameFlowStepPrinter GameFlowSteps;
    const FLoadingScreenWatch LoadingScreen(GameInstance);
    FURL URL;
    URL.Host = HostName;
    URL.Port = Port;
    URL.Map = TEXT("Untitled");
    if (!Transport.IsAvailable() || !GEngine->ConnectToServer(*GameInstance->GetWorldContext(), URL, &Transport, Error))
    {
        std::fprintf(stderr, "tarnwick: cannot join %s: %s\n", Options.JoinAddress.c_str(), *Error);
        Loop.Exit();
        UAssetManager::UninstallAssetManager();
        AVoxelWorld::GraphSeedSource = nullptr;
        return 1;
    }
    PrintLine("Joining %s:%d", *HostName, Port);
    const FWorldContext* Context = GameInstance->GetWorldContext();
    auto ClientWorld = [&Loop]() -> UWorld*
    {
        UWorld* World = Loop.GetWorld();
        return World && World->GetNetMode() == NM_Client ? World : nullptr;
    };
    // The client joins through a pending driver until the host's map is loaded; a client world
    // then plays on the host's connection. Either going away ends the run.
    bool bJoined = false;
    // Why the host refused the player, when it did ("Server full.").
    FString Refusal;
    FPlayerGrounding Grounding;
    bool bCommandsRun = Options.Commands.empty();
    bool bCommandsOk = true;
    auto StopReason = [&]() -> ENetworkedEnd
    {
        if (UWorld* World = ClientWorld())
        {
            bJoined = true;
            Grounding.StandNewPlayersOnGround(World);
            // The host takes the player's calls once its join is complete, which the possessed
            // gnome shows.
            APlayerController* Controller = bCommandsRun ? nullptr : GameInstance->GetFirstLocalPlayerController(World);
            if (Controller && Controller->GetPawn())
            {
                bCommandsRun = true;
                bCommandsOk = RunPlayerCommands(*Controller, Options);
            }
            const UNetDriver* Driver = World->GetNetDriver();
            if (Driver && Driver->ServerConnection && !Driver->ServerConnection->FailureMessage.IsEmpty())
            {
                Refusal = Driver->ServerConnection->FailureMessage;
            }
            const bool bConnected = Driver && Driver->ServerConnection && !Driver->ServerConnection->IsClosed() &&
                                    Driver->ServerConnection->GetLoginState() != ENetLoginState::Closed;
            return bConnected ? ENetworkedEnd::TimeUp : ENetworkedEnd::LostHost;
        }
        if (Context && Context->PendingNetDriver) return ENetworkedEnd::TimeUp;
        return bJoined ? ENetworkedEnd::LostHost : ENetworkedEnd::NoAnswer;
    };
    ENetworkedEnd End = ENetworkedEnd::TimeUp;
    const bool bSeedKnown = RunNetworked(Loop, Options.Seconds, ClientWorld, StopReason, End);
    if (End == ENetworkedEnd::TimeUp && ClientWorld())
    {
        PrintOtherPlayers(ClientWorld());
        PrintPlayers(ClientWorld());
    }
    // Back to a clear state: the client's world and driver go before the program ends.
    Loop.Exit();
    UAssetManager::UninstallAssetManager();
    AVoxelWorld::GraphSeedSource = nullptr;
    if (End == ENetworkedEnd::NoAnswer)
    {
        std::fprintf(stderr, "tarnwick: no answer from %s\n", Options.JoinAddress.c_str());
        return 1;
    }
    if (End == ENetworkedEnd::LostHost && !Refusal.IsEmpty())
    {
        std::fprintf(stderr, "tarnwick: the host %s refused to let us join: %s\n", Options.JoinAddress.c_str(), *NetLogSafe(Refusal, 256));
        return 1;
    }
    if (End == ENetworkedEnd::LostHost)
    {
        std::fprintf(stderr, "tarnwick: lost connection to the host %s\n", Options.JoinAddress.c_str());
        return 1;
    }
    if (!bSeedKnown) std::fprintf(stderr, "tarnwick: the world seed did not arrive from %s\n", Options.JoinAddress.c_str());
    if (!bCommandsRun) std::fprintf(stderr, "tarnwick: the player's gnome never came; the commands did not run\n");
    return bSeedKnown && bCommandsRun && bCommandsOk ? 0 : 1;
}

// Keeps the last terrain probe line of a label, from whichever thread logs it.
class FProbeLineCatcher : public FOutputDevice
{
public:
    explicit FProbeLineCatcher(FString InPrefix) : Prefix(MoveTemp(InPrefix)) {}

    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override
    {
        const FString Line(Text);
        if (!Line.StartsWith(Prefix) || !Line.Contains(TEXT("height CRC "))) return;
        std::lock_guard Lock(Mutex);
        Caught = Line;
    }
    bool CanBeUsedOnAnyThread() const override { return true; }

    std::optional<FString> Get() const
    {
        std::lock_guard Lock(Mutex);
        return Caught;
    }

private:
    FString Prefix;
    mutable std::mutex Mutex;
    std::optional<FString> Caught;
};

// The eight hex digits after "height CRC " in a probe line.
FString HeightCrcOf(const FString& Line)
{
    const FString Key = TEXT("height CRC ");
    const int32 At = Line.Find(Key);
    return At == INDEX_NONE ? FString() : Line.Mid(At + Key.Len(), 8);
}

// Every location type the content holds, by name, with the number placed in the world; then the
// placement checksum and how many locations streamed in around the world's gen sources.
void PrintLocations(FEngineLoop& Loop, UWorld* World)
{
    URZ_LocationsWorldSubsystem* Locations = URZ_LocationsWorldSubsystem::Get(World);
    if (!Locations)
    {
        PrintLine("Locations placed: none (the world has no locations registry)");
        return;
    }
    // The content levels of the active locations come in over frames.
    for (int32 Frame = 0; Frame < LocationStreamingFrames && !Locations->LoadingLocations.IsEmpty(); ++Frame)
    {
        Loop.Tick(WorldCreationStep);
    }

    std::vector<std::pair<std::string, int32>> Counts;
    auto CountOf = [&Counts](const std::string& Name) -> int32& {
        for (auto& Entry : Counts)
        {
            if (Entry.first == Name) return Entry.second;
        }
        return Counts.emplace_back(Name, 0).second;
    };
    TArray<FPrimaryAssetId> TypeIds;
    if (UAssetManager* Assets = UAssetManager::GetIfInitialized())
    {
        Assets->GetPrimaryAssetIdList(URZ_LocationPrimaryDataAsset::LocationAssetType, TypeIds);
    }
    for (const FPrimaryAssetId& Id : TypeIds) CountOf(Id.PrimaryAssetName.ToString().ToStdString());
    TArray<URZ_Location*> Placed;
    Locations->GetAllLocations(Placed);
    for (const URZ_Location* Location : Placed)
    {
        if (const URZ_LocationPrimaryDataAsset* Type = Location ? Location->GetLocationAsset() : nullptr) ++CountOf(Type->GetName().ToStdString());
    }
    std::sort(Counts.begin(), Counts.end());
    for (const auto& [Name, Count] : Counts) PrintLine("Locations placed: %s %d", Name.c_str(), Count);

    int32 Records = 0;
    const uint32 Crc = Locations->ComputePlacementCrc(Records);
    PrintLine("Location placement CRC: %08X (%d records)", Crc, Records);

    TArray<URZ_Location*> Active;
    Locations->GetActiveLocations(Active);
    const int32 Shown = static_cast<int32>(std::count_if(Active.begin(), Active.end(), [](const URZ_Location* Location) { return Location && Location->IsLoaded(); }));
    PrintLine("Locations streamed in around the start: %d of %d (%d shown)", Active.Num(), Placed.Num(), Shown);
}

// Every player gets the component that saves and loads its character with the world (the game's
// player state will carry it).
void GivePlayersSaveComponents(UWorld* World)
{
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    if (!GameState) return;
    for (APlayerState* PlayerState : GameState->PlayerArray)
    {
        if (!IsValid(PlayerState) || PlayerState->FindComponentByClass<URZ_PlayerSaveComponent>()) continue;
        URZ_PlayerSaveComponent* Component = NewObject<URZ_PlayerSaveComponent>(PlayerState, TEXT("PlayerSaveComponent"));
        Component->RegisterComponent();
    }
}

// Reports the save the game flow loaded for a continued world. False when the world had a save
// and it did not load.
bool ReportGameFlowLoad(const FWorldSaveWatch& Watch)
{
    if (!Watch.HasStaged())
    {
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

// The players' characters: where each stands, whether it was given its start equipment, and its
// attributes with their base values.
void PrintPlayerCharacters(UWorld* World)
{
    for (ACharacter* Character : PlayerCharacters(World))
    {
        const FVector At = Character->GetActorLocation();
        FString Line = FString::Printf(TEXT("Player character at X=%.1f Y=%.1f Z=%.1f"), At.X, At.Y, At.Z);
        if (const ARZ_CharacterBase* Base = Cast<ARZ_CharacterBase>(Character))
        {
            Line += FString::Printf(TEXT(", start equipment %s"), Base->HasInitializedStartEquipment ? TEXT("given") : TEXT("not given"));
            TArray<FGameplayAttribute> Attributes;
            if (const UAbilitySystemComponent* Abilities = Base->GetTarnwickAbilitySystemComponent()) Abilities->GetAllAttributes(Attributes);
            Line += FString::Printf(TEXT(", attributes:%s"), Attributes.IsEmpty() ? TEXT(" none") : TEXT(""));
            for (const FGameplayAttribute& Attribute : Attributes)
            {
                Line += FString::Printf(TEXT(" %s=%g"), *Attribute.GetName(),
                                        static_cast<double>(Base->GetTarnwickAbilitySystemComponent()->GetNumericAttributeBase(Attribute)));
            }
        }
        PrintLine("%s", *Line);
    }
}

std::atomic<bool> GStopRequested = false;
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void RequestStop(int)
{
    GStopRequested = true;
}

// The game flow loaded a continued world's save and started saving (at once and on the interval);
// reports the load, plays on for the time asked (an interrupt ends it early) and saves at the end.
// False when a save failed, a continued world's save did not load or saving never started.
bool SaveAndPlay(FEngineLoop& Loop, const FOptions& Options, const FWorldSaveWatch& Watch)
{
    UWorld* World = Loop.GetWorld();
    GivePlayersSaveComponents(World);
    bool bOk = true;
    if (Options.bContinue)
    {
        bOk = ReportGameFlowLoad(Watch);
        PrintPlayerCharacters(World);
    }
    const ATarnwickGameMode* Mode = World ? World->GetAuthGameMode<ATarnwickGameMode>() : nullptr;
    URZ_AutoSaveComponent* AutoSave = Mode ? Mode->AutoSaveComponent.Get() : nullptr;
    if (!AutoSave || (Options.AutoSaveSeconds > 0.0 && !AutoSave->CanAutoSave()))
    {
        std::fprintf(stderr, "tarnwick: the game flow did not start saving; the world is not saved\n");
        return false;
    }
    const auto PreviousInt = std::signal(SIGINT, RequestStop);
    const auto PreviousTerm = std::signal(SIGTERM, RequestStop);
    const double Start = FPlatformTime::Seconds();
    while (!GStopRequested && FPlatformTime::Seconds() - Start < Options.Seconds)
    {
        Loop.TickMeasured();
        FPlatformProcess::Sleep(0.005f);
    }
    std::signal(SIGINT, PreviousInt);
    std::signal(SIGTERM, PreviousTerm);
    PrintPlayerCharacters(World);
    PrintWorldClock(World);
    AutoSave->TryRequestAutoSave();
    AutoSave->StopAutoSave();
    Watch.WaitForWrites();
    return bOk && !Watch.HasFailed();
}

// Hosts a new world (or the most recent one) without a window, creates it with the configured task
// collection and prints the terrain fingerprint of its last generation stage.
int CreateWorld(const FOptions& Options)
{
    const FPrimaryAssetId CollectionId(URZ_TasksCollection::PrimaryAssetType, FName(*FString(Options.Collection.c_str())));
    GetMutableDefault<URZ_VoxelWorldSettings>()->VoxelTaskCollectionId = CollectionId;
    // Every generation stage fingerprints the terrain around the world's start.
    SetConsoleVariable(TEXT("tw.Voxel.TerrainProbe.Enabled"), TEXT("1"));
    BindVoxelSeedToTheWorldSeed();
    UsePlayerGnomes();
    // The game flow's load-game step starts saving on the interval asked.
    GetMutableDefault<URZ_LoadGame_Task>()->AutoSaveInterval = static_cast<float>(Options.AutoSaveSeconds);

    // The game's asset manager, installed before the engine would install the plain one.
    UAssetManager::InstallAssetManager(UTarnwickAssetManager::StaticClass());
    FEngineLoop Loop;
    if (!Loop.Init({.GameInstanceClass = UTarnwickGameInstance::StaticClass()}))
    {
        std::fprintf(stderr, "tarnwick: the engine could not start\n");
        UAssetManager::UninstallAssetManager();
        return 1;
    }
    FString Error;
    SignInLocalUser();
    ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true, UTarnwickLocalPlayer::StaticClass());

    FProbeLineCatcher Catcher(TEXT("Voxel terrain probe 'stage End':"));
    GLog->AddOutputDevice(&Catcher);
    // The game flow saves from world creation on.
    const FWorldSaveWatch Watch(URZ_SaveSubsystem::Get(), Options.bContinue);
    const FGameFlowStepPrinter GameFlowSteps;

    // Nobody can join a run that ends as soon as its world is made, so the session listens on a
    // network inside this process.
    FLoopbackNetwork Network;
    FLoopbackTransport Transport(Network);
    FTarnwickHeadlessHostOptions HostOptions;
    HostOptions.WorldName = FString(Options.WorldName.c_str());
    HostOptions.Seed = Options.bHasSeed ? Options.Seed : 0;
    HostOptions.bContinueMostRecentWorld = Options.bContinue;
    HostOptions.MapId = FPrimaryAssetId(FPrimaryAssetType(TEXT("Map")), FName(TEXT("TarnwickWorld")));
    HostOptions.Transport = &Transport;
    HostOptions.Port = 0;
    HostOptions.DeltaSeconds = WorldCreationStep;
    HostOptions.MaxFrames = Options.MaxFrames;
    // An interrupt stops the creation cleanly, so the half-made world is discarded.
    HostOptions.StopRequested = &GStopRequested;
    const auto PreviousInt = std::signal(SIGINT, RequestStop);
    const auto PreviousTerm = std::signal(SIGTERM, RequestStop);
    const FTarnwickHeadlessHostResult Result = TarnwickHostWorldHeadless(Loop, HostOptions);
    std::signal(SIGINT, PreviousInt);
    std::signal(SIGTERM, PreviousTerm);

    int ExitCode = 0;
    if (!Result.bSuccess)
    {
        std::fprintf(stderr, "tarnwick: world creation failed: %s\n", *Result.Error);
        ExitCode = 1;
    }
    else
    {
        const double WaitStart = FPlatformTime::Seconds();
        while (!Catcher.Get() && FPlatformTime::Seconds() - WaitStart < ProbeReportSeconds)
        {
            Loop.Tick(WorldCreationStep);
            FPlatformProcess::Sleep(0.001f);
        }
        PrintLine("World '%s' %s with seed %d in %d frames (%.1f s of game time)", *Result.WorldInfo.Name,
                  Result.bContinued ? "continued" : "created", Result.Seed, Result.Frames, Result.Frames * WorldCreationStep);
        PrintLine("World metadata: %s", *URZ_WorldLifecycleSubsystem::GetMetadataFilePath(Result.WorldInfo.Name));
        if (const std::optional<FString> Line = Catcher.Get())
        {
            PrintLine("Terrain fingerprint: %s", *HeightCrcOf(*Line));
        }
        else
        {
            std::fprintf(stderr, "tarnwick: the terrain probe of the last generation stage did not report\n");
            ExitCode = 1;
        }
        PrintLocations(Loop, Loop.GetWorld());
        const FPathToLocation Path = FindPathToNearestLocation(Loop.GetWorld(), WorldCreationStep);
        PrintLine("%s", *Path.Line);
        if (!Path.Timing.IsEmpty()) PrintLine("%s", *Path.Timing);
        FPlayerGrounding().StandNewPlayersOnGround(Loop.GetWorld());
        // The content scripts load once the world exists.
        FScriptHost::Get().LoadFolder(FScriptHost::GetContentScriptsFolder());
        const URZ_TimeOfDaySubsystem* Clock = UWorld::GetSubsystem<URZ_TimeOfDaySubsystem>(Loop.GetWorld());
        const ARZ_TimeOfDaySubsystemActor* Time = Clock ? Clock->GetTimeOfDayActor() : nullptr;
        std::printf("In-game time: %s\n", Time && Time->GetHasTimeStarted() ? *Time->GetTimeAsString(false) : "no clock");
        PrintPlayers(Loop.GetWorld());
        PrintLine("Player gnome: %s", *ATarnwickPlayerGnome::DescribeFirstPlayerGnome(Loop.GetWorld()));
        if (!SaveAndPlay(Loop, Options, Watch)) ExitCode = 1;
    }
    std::fflush(stdout);
    GLog->RemoveOutputDevice(&Catcher);
    Loop.Exit();
    UAssetManager::UninstallAssetManager();
    AVoxelWorld::GraphSeedSource = nullptr;
    return ExitCode;
}

// Console output goes to standard output, one line per message; what a command reports as an error
// goes to standard error and fails the run.
class FStdOutDevice : public FOutputDevice
{
public:
    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override
    {
        const bool bError = (Verbosity & ELogVerbosity::VerbosityMask) <= ELogVerbosity::Error &&
                            (Verbosity & ELogVerbosity::VerbosityMask) != ELogVerbosity::NoLogging;
        std::FILE* Stream = bError ? stderr : stdout;
        std::fputs(Text, Stream);
        std::fputc('\n', Stream);
        std::fflush(Stream);
        bFailed = bFailed || bError;
    }
    bool bFailed = false;
};

// Notes whether anything logged an error while it is attached (a command that fails logs one).
class FErrorWatch : public FOutputDevice
{
public:
    FErrorWatch() { GLog->AddOutputDevice(this); }
    ~FErrorWatch() override { GLog->RemoveOutputDevice(this); }
    FErrorWatch(const FErrorWatch&) = delete;
    FErrorWatch& operator=(const FErrorWatch&) = delete;

    void Serialize(const TCHAR*, ELogVerbosity::Type Verbosity, const FName&) override
    {
        const uint8 Level = Verbosity & ELogVerbosity::VerbosityMask;
        if (Level != ELogVerbosity::NoLogging && Level <= ELogVerbosity::Error) bSawError = true;
    }
    bool CanBeUsedOnAnyThread() const override { return true; }
    std::atomic<bool> bSawError = false;
};

void PrintList(const char* Title, const std::vector<std::string>& Names)
{
    std::string Line;
    for (size_t Index = 0; Index < Names.size(); ++Index)
    {
        Line += (Index == 0 ? " " : ", ");
        Line += Names[Index];
    }
    PrintLine("%s (%zu):%s", Title, Names.size(), Line.c_str());
}

void PrintSummary()
{
    PrintLine("%s", FApp::GetProjectName());

    std::vector<std::string> Modules;
    for (const FName& Name : FModuleManager::Get().GetRegisteredModuleNames())
    {
        Modules.push_back(Name.ToString().ToStdString());
    }
    PrintList("Modules", Modules);

    std::vector<std::string> Categories;
    FLogCategoryRegistry::Get().ForEach([&](FLogCategoryBase& Category) { Categories.push_back(Category.GetCategoryNameText()); });
    PrintList("Log categories", Categories);

    std::vector<std::string> Variables;
    std::vector<std::string> Commands;
    IConsoleManager::Get().ForEachConsoleObjectThatStartsWith(
        FConsoleObjectVisitor::CreateLambda([&](const TCHAR* Name, IConsoleObject* Object) {
            (Object->AsVariable() ? Variables : Commands).push_back(Name);
        }));
    PrintList("Console variables", Variables);
    PrintList("Console commands", Commands);

    std::vector<std::string> Tags;
    for (const FGameplayTag& Tag : UGameplayTagsManager::Get().GetAllTags())
    {
        Tags.push_back(Tag.ToString().ToStdString());
    }
    PrintList("Gameplay tags", Tags);
}
}

int main(int Argc, char** Argv)
{
    // Lines reach a pipe or file as they are printed, not when the program ends.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    FOptions Options;
    if (!ParseOptions(Argc, Argv, Options))
    {
        return 2;
    }
    if (Options.bHelp)
    {
        std::fputs(GUsage, stdout);
        PrintLine("\nThis program's project folder: %s (saved data: %s)", *FPaths::ProjectDir(), *FPaths::ProjectSavedDir());
        return 0;
    }

    // The saved-data folder holds the configuration, the worlds and the player identity of every run.
    if (!Options.SavedDir.empty()) FPaths::SetProjectSavedDir(FString(Options.SavedDir.c_str()));
    // Quiet runs print their results and errors only; the log's other lines stay out of the way.
    if (Options.bQuiet) GLog->SetStandardStreamsVerbosity(ELogVerbosity::Error);
    FConfigCacheIni::InitializeConfigSystem();
    FModuleManager::Get().LoadAllModules();
    UGameplayTagsManager::Get().ConstructGameplayTagTree();

    const bool bNetworked = Options.bHost || !Options.JoinAddress.empty();
    if (!Options.bQuiet && !Options.bCreateWorld && !bNetworked)
    {
        PrintSummary();
    }

    int ExitCode = 0;
    FStdOutDevice Output;
    // A joining player runs its commands once it has joined.
    for (const std::string& Command : Options.JoinAddress.empty() ? Options.Commands : std::vector<std::string>())
    {
        if (!Options.bQuiet)
        {
            PrintLine("> %s", Command.c_str());
        }
        Output.bFailed = false;
        const FErrorWatch Watch;
        if (!IConsoleManager::Get().ProcessUserConsoleInput(Command.c_str(), Output, nullptr))
        {
            std::fprintf(stderr, "tarnwick: unknown command '%s'\n", Command.c_str());
            ExitCode = 1;
        }
        else if (Output.bFailed || Watch.bSawError)
        {
            std::fprintf(stderr, "tarnwick: the command '%s' failed\n", Command.c_str());
            ExitCode = 1;
        }
    }
    std::fflush(stdout);

    if (ExitCode == 0 && Options.bHost) ExitCode = Host(Options);
    else if (ExitCode == 0 && !Options.JoinAddress.empty()) ExitCode = Join(Options);
    else if (ExitCode == 0 && Options.bCreateWorld) ExitCode = CreateWorld(Options);
    std::fflush(stdout);

    FScriptHost::Shutdown();
    FModuleManager::Get().UnloadAllModules();
    return ExitCode;
}
