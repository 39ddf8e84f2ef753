// The Tarnwick program. It reads its options, sets up where its output goes, starts the program's
// services and hands the run to the game's headless session: by default it hosts a new world (or
// continues the most recent one), creates it with the world-creation task collection of the content
// folder, prints what it made and plays on for the time asked; with -exec it runs console commands
// and reports what was registered instead; -host and -join host a listen server or join one over
// UDP for a while. Its exit status is the session's, or 2 for a bad option.

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "Misc/App.h"
#include "Misc/OutputDeviceRedirector.h"
#include "HAL/PlatformProcess.h"
#include "GauntletModule.h"
#include "ImGuiWindowHost.h"
#include "Misc/CommandLine.h"
#include "Misc/Paths.h"
#include "RZ_ConsoleExecution.h"
#include "System/TarnwickHeadlessSession.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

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
    "The run ends with its summary: the world line (\"World 'X' created with seed N ...\"), its\n"
    "metadata file, \"Saves: ...\", \"Players: ...\" and the path line.\n"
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
    "                    With a world (the default run, -host), a command runs once the\n"
    "                    world is created; one that sets a console variable runs before,\n"
    "                    so the world is made with it, and once more when the world exists\n"
    "                    if the world listens to that variable (-exec \"tw.time.hour 12\"\n"
    "                    sets the world's clock).\n"
    "  -NoDeveloperConsole\n"
    "                    Run without the developer console: no player gets one.\n"
    "  -quiet            Print only the results and errors, not the log: the default run's\n"
    "                    summary (its last lines: the world, its seed, the saves, the\n"
    "                    players, the path), the output of the commands, the result lines\n"
    "                    of -host and -join.\n"
    "  -host             Host a listen server (no window) on a UDP port of this machine, on a\n"
    "                    world created (or continued) as the default run does, saved as it\n"
    "                    saves, the joined players' data with it.\n"
    "    -port <N>       The port to listen on (default 7777; 0 picks a free one).\n"
    "    -seed, -world, -continue, -autosave, -saved  As for the default run.\n"
    "  -join <address>   Join a host: 127.0.0.1 or 127.0.0.1:7777. Commands of -exec run\n"
    "                    through the joined player once its gnome is there (-exec \"Cheat God\"\n"
    "                    asks the host for a cheat; a host lets joined players cheat only with\n"
    "                    bAllowCheatsForClients=True in [/Script/TarnwickGame.TarnwickGameMode]\n"
    "                    of its Config/Game.ini, and prints \"God features on|off for ...\").\n"
    "                    -exec \"tw.Dialogue.Start /Game/Dialogue/DLG_Welcome.DLG_Welcome\" (a cheat\n"
    "                    too, also on a host) starts a dialogue for the player: its lines print as\n"
    "                    \"Dialogue line: <text>\", its choices as \"Dialogue choice <N>: <text>\", and the\n"
    "                    run takes the first (\"Dialogue choice 0 taken\").\n"
    "    -bind <address> Join from this address of the machine (127.0.0.2, say), not the\n"
    "                    one the system picks: a host takes a few links from one address only.\n"
    "  -time <seconds>   How long to host or stay joined (default 10; with -host, 0 hosts\n"
    "                    until SIGINT or SIGTERM, as a server runs).\n"
    "  -frontend         Show the front end instead of a world: the front-end map's flow puts\n"
    "                    up the press-start screen and, once its Start button is pressed, the\n"
    "                    main screen (drawn in the window with -window); it prints\n"
    "                    \"Front-end flow: <step>\" and \"Menu screen: <screen>\" as they change.\n"
    "    -time <seconds> How long the front end shows (default 10; it waits for its first\n"
    "                    screen). Closing the window or an interrupt ends it too.\n"
    "                    A -screenshot of its screens needs -screenshot-frame: the last frame\n"
    "                    comes once the front end has ended.\n"
    "  -window           Open a window (SDL2 and OpenGL; any run) that shows the debug windows\n"
    "                    (Dear ImGui) every frame. -exec \"Vorby.Wixlet.CommandPalette\" opens the\n"
    "                    command palette (Ctrl+Shift+O in the window), -exec\n"
    "                    \"Vorby.Wixlet.ShowImGuiDemoWindow 1\" ImGui's demo window. Alt+` in the\n"
    "                    window opens the developer console. Closing the window ends the run as\n"
    "                    an interrupt does. Needs X11 or Xvfb (xvfb-run).\n"
    "    -screenshot <file.png>  Write what the window shows to a PNG file: the last frame\n"
    "                    of the run, or with -screenshot-frame <N> the window's N-th frame.\n"
    "  -gauntlet <controller>  Run the automated tests of the test controller (a class name,\n"
    "                    RZ_GauntletController_CollectPSO say) on the world the run makes: its\n"
    "                    tests, read from its settings asset (primary asset TarnwickGauntlet:<class>),\n"
    "                    run one after another; the run ends when they end, with exit status 0\n"
    "                    when every test passed and 255 at the first failure (a test that runs out\n"
    "                    of time fails, except a benchmark's); the world plays up to -time seconds\n"
    "                    (default 600), and a run whose tests did not end by then fails.\n"
    "  -project <dir>    The project folder, which holds the content (Content/) and the\n"
    "                    configuration (Config/); any run. Without it: the first folder\n"
    "                    holding Content/ from the program's folder upwards, else the source\n"
    "                    folder the program was built from (a build folder anywhere works).\n"
    "  -h, --help        Show this help (and the project folder in use).\n"
    "\n"
    "Every run stands each player's gnome on the ground at the player start and prints\n"
    "\"Players: N, pawns on ground: M\" at its end (a host also whenever it changes), after\n"
    "\"Other player at X=.. Y=.. Z=..\" for each other player's gnome it sees (a client also\n"
    "\"Own gnome at X=.. Y=.. Z=..\", at its end and before its -exec commands).\n"
    "A host and a client also print, at their end, \"Creature <class> at X=.. Y=.. Z=..\" for\n"
    "each creature (a character no player plays) they see, then \"Creatures seen: N\".\n"
    "The default run and a host place a walking creature whose behaviour tree, the content\n"
    "script Content/Scripts/CreatureWalk.as, walks it to a point 12 m ahead; they print \"Creatures: 1 spawned,\n"
    "1 brain running, moved <m> m\" (a host places it once a joined player's gnome is there, at\n"
    "\"Walking creature placed at X=.. Y=.. Z=..\"; a client prints \"Walking creature first seen\n"
    "at X=.. Y=.. Z=..\").\n"
    "Hosting and joining print \"World seed: N\" once the seed is known. A client whose host\n"
    "does not answer, refuses it or goes away stops with \"no answer from <address>\", \"the host\n"
    "<address> refused to let us join: <reason>\" or \"lost connection to the host\".\n"
    "\n"
    "SIGINT and SIGTERM end a run at any moment once its world is made (its playing, hosting\n"
    "or joining time, and what it reports before); it saves and ends as when its time is up.\n"
    "A client whose host ended prints \"the host ended the session\".\n"
    "\n"
    "Exit status: 0 on success; 1 when world creation failed (a missing collection or setting,\n"
    "a world name in use, nothing to continue, no finish in time), a command was not recognised\n"
    "or failed (a value a console variable refused), the world seed never became known or the\n"
    "connection to the host failed, was refused or was lost, there is no player identity or no\n"
    "project folder (no Content/ in the folder -project names, or without -project in the\n"
    "program's folder, a folder above it or the source folder); 2 on a bad option or one that\n"
    "does not go with the chosen run.\n";

struct FOptions
{
    std::vector<std::string> Commands;
    bool bQuiet = false;
    bool bHelp = false;
    bool bNoDeveloperConsole = false;
    bool bHost = false;
    bool bFrontend = false;
    std::string JoinAddress;
    std::string BindAddress;
    // -join's address split into the host's name and port.
    std::string JoinHost;
    int JoinPort = FURL::DefaultPort;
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
    // -project: the project folder (any run).
    std::string ProjectDir;
    std::string Collection = "WorldCreation";
    bool bHasCollection = false;
    int MaxFrames = 6000;
    bool bHasFrames = false;
    double AutoSaveSeconds = 150.0;
    bool bHasAutoSave = false;
    // The window and its screenshot (any run).
    bool bWindow = false;
    std::string ScreenshotFile;
    int ScreenshotFrame = 0;
    bool bHasScreenshotFrame = false;
    // -gauntlet: the automated test controller that drives the run.
    std::string GauntletController;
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

// Splits -join's address into the host's name and port (the default port when it names none).
// False, with a message, when the port is no number from 1 to 65535 or the name is missing.
bool ParseJoinAddress(FOptions& Out)
{
    const std::string& Address = Out.JoinAddress;
    const size_t Colon = Address.find(':');
    Out.JoinHost = Address.substr(0, Colon);
    if (Colon != std::string::npos && (!ParseInt(Address.substr(Colon + 1), 1, 65535, Out.JoinPort) || Out.JoinHost.empty()))
    {
        std::fprintf(stderr, "tarnwick: bad address '%s'\n", Address.c_str());
        return false;
    }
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
        else if (Arg == "-NoDeveloperConsole")
        {
            Out.bNoDeveloperConsole = true;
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
        else if (Arg == "-window" || Arg == "--window")
        {
            Out.bWindow = true;
        }
        else if (Arg == "-screenshot" || Arg == "-screenshot-frame")
        {
            if (Index + 1 >= Argc || std::string(Argv[Index + 1]).empty())
            {
                std::fprintf(stderr, "tarnwick: %s needs a value\n", Arg.c_str());
                return false;
            }
            const std::string Value = Argv[++Index];
            if (Arg == "-screenshot") Out.ScreenshotFile = Value;
            else if (!ParseInt(Value, 1, 10000000L, Out.ScreenshotFrame))
            {
                std::fprintf(stderr, "tarnwick: bad value '%s' for -screenshot-frame (1 to 10000000)\n", Value.c_str());
                return false;
            }
            else Out.bHasScreenshotFrame = true;
        }
        else if (Arg == "-host" || Arg == "--host")
        {
            Out.bHost = true;
        }
        else if (Arg == "-frontend" || Arg == "--frontend")
        {
            Out.bFrontend = true;
        }
        else if (Arg == "-continue" || Arg == "--continue")
        {
            Out.bContinue = true;
            Out.bCreateWorld = true;
        }
        else if (Arg == "-join" || Arg == "-bind" || Arg == "-port" || Arg == "-seed" || Arg == "-time" || Arg == "-world" || Arg == "-saved" ||
                 Arg == "-collection" || Arg == "-frames" || Arg == "-autosave" || Arg == "-project" || Arg == "-gauntlet")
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
            else if (Arg == "-bind") Out.BindAddress = Value, bOk = !Value.empty();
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
            else if (Arg == "-project") Out.ProjectDir = Value, bOk = !Value.empty();
            else if (Arg == "-gauntlet") Out.GauntletController = Value, bOk = !Value.empty(), Out.bCreateWorld = true;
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
    if (!Out.ScreenshotFile.empty() && !Out.bWindow)
    {
        std::fprintf(stderr, "tarnwick: -screenshot goes with -window (see --help)\n");
        return false;
    }
    if (Out.bHasScreenshotFrame && Out.ScreenshotFile.empty())
    {
        std::fprintf(stderr, "tarnwick: -screenshot-frame goes with -screenshot (see --help)\n");
        return false;
    }
    if (Out.bHost && !Out.JoinAddress.empty())
    {
        std::fprintf(stderr, "tarnwick: -host and -join exclude each other\n");
        return false;
    }
    // The front end is a run of its own: it makes no world and runs no commands.
    if (Out.bFrontend)
    {
        std::vector<const char*> Misplaced;
        if (Out.bHost) Misplaced.push_back("-host");
        if (!Out.JoinAddress.empty()) Misplaced.push_back("-join");
        if (!Out.BindAddress.empty()) Misplaced.push_back("-bind");
        if (Out.bHasPort) Misplaced.push_back("-port");
        if (!Out.Commands.empty()) Misplaced.push_back("-exec");
        if (Out.bHasSeed) Misplaced.push_back("-seed");
        if (!Out.WorldName.empty()) Misplaced.push_back("-world");
        if (Out.bContinue) Misplaced.push_back("-continue");
        if (Out.bHasCollection) Misplaced.push_back("-collection");
        if (Out.bHasFrames) Misplaced.push_back("-frames");
        if (Out.bHasAutoSave) Misplaced.push_back("-autosave");
        if (Misplaced.empty()) return true;
        std::string List;
        for (const char* Name : Misplaced) List += (List.empty() ? "" : ", ") + std::string(Name);
        std::fprintf(stderr, "tarnwick: %s %s not go with -frontend (see --help)\n", List.c_str(), Misplaced.size() == 1 ? "does" : "do");
        return false;
    }
    // Every option belongs to a run; one that does not apply to the chosen run is refused, not
    // silently ignored.
    std::vector<const char*> Misplaced;
    if (Out.bHost || !Out.JoinAddress.empty())
    {
        const bool bJoin = !Out.JoinAddress.empty();
        if (bJoin && Out.bContinue) Misplaced.push_back("-continue");
        if (bJoin && !Out.WorldName.empty()) Misplaced.push_back("-world");
        if (Out.bHasCollection) Misplaced.push_back("-collection");
        if (Out.bHasFrames) Misplaced.push_back("-frames");
        if (bJoin && Out.bHasAutoSave) Misplaced.push_back("-autosave");
        if (bJoin && Out.bHasSeed) Misplaced.push_back("-seed");
        if (!Out.JoinAddress.empty() && Out.bHasPort) Misplaced.push_back("-port");
        if (Out.bHost && !Out.BindAddress.empty()) Misplaced.push_back("-bind");
        if (!Misplaced.empty())
        {
            std::string List;
            for (const char* Name : Misplaced) List += (List.empty() ? "" : ", ") + std::string(Name);
            std::fprintf(stderr, "tarnwick: %s %s not go with %s (see --help)%s\n", List.c_str(), Misplaced.size() == 1 ? "does" : "do",
                         Out.bHost ? "-host" : "-join",
                         !Out.JoinAddress.empty() && Out.bHasPort ? "; the host's port goes into -join's address" : "");
            return false;
        }
        if (Out.bHost && Out.bContinue && Out.bHasSeed)
        {
            std::fprintf(stderr, "tarnwick: -continue takes the world's own seed; leave out -seed\n");
            return false;
        }
        return Out.JoinAddress.empty() || ParseJoinAddress(Out);
    }
    if (!Out.BindAddress.empty())
    {
        std::fprintf(stderr, "tarnwick: -bind goes with -join only (see --help)\n");
        return false;
    }
    Out.bCreateWorld = Out.bCreateWorld || Out.bHasSeed || !Out.WorldName.empty() || !Out.SavedDir.empty() || Out.bHasCollection ||
                       Out.bHasFrames || Out.bHasTime || Out.bHasAutoSave;
    // Nothing else asked for: the default run creates a world.
    if (Out.Commands.empty()) Out.bCreateWorld = true;
    // The automated tests play until they end (or for at most this long).
    if (!Out.bHasTime) Out.Seconds = Out.GauntletController.empty() ? 0.0 : 600.0;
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


// Where the program's project is: the folder it is in (with a trailing '/'), or why there is none.
struct FProjectFolder
{
    FString Dir;
    FString Missing;
};

// The folder -project names, which must hold Content/; without -project, the first folder holding
// Content/ from the program's folder upwards, else the source folder the program was built from.
FProjectFolder FindProjectFolder(const FOptions& Options)
{
    FProjectFolder Project;
    if (!Options.ProjectDir.empty())
    {
        FString Given = FPaths::ConvertRelativePathToFull(FString(Options.ProjectDir.c_str()));
        FPaths::NormalizeDirectoryName(Given);
        if (FPaths::DirectoryExists(FPaths::Combine(Given, TEXT("Content")))) Project.Dir = Given + TEXT("/");
        else Project.Missing = FString::Printf(TEXT("no Content/ in %s, the folder -project names"), *Given);
        return Project;
    }
    const FString ProgramDir = FPlatformProcess::BaseDir();
    Project.Dir = FPaths::FindProjectDirAbove(ProgramDir);
    if (!Project.Dir.IsEmpty()) return Project;
    FString SourceDir = TEXT(TARNWICK_SOURCE_DIR);
    FPaths::NormalizeDirectoryName(SourceDir);
    if (FPaths::DirectoryExists(FPaths::Combine(SourceDir, TEXT("Content"))))
    {
        Project.Dir = SourceDir + TEXT("/");
        return Project;
    }
    Project.Missing = FString::Printf(TEXT("looked for Content/ in %s and every folder above it, and in %s, the source folder the program was built from"),
                                      *ProgramDir, *SourceDir);
    return Project;
}

// The window is the game's viewport: the first local player of every game world looks through it
// (its engine console, the developer console's key and the execution toast's card).
void AttachWindowViewport()
{
    if (!GEngine) return;
    for (const TUniquePtr<FWorldContext>& Context : GEngine->GetWorldContexts())
    {
        UWorld* World = Context ? Context->World() : nullptr;
        UGameInstance* GameInstance = World && World->IsGameWorld() ? World->GetGameInstance() : nullptr;
        ULocalPlayer* Player = GameInstance ? GameInstance->GetFirstGamePlayer() : nullptr;
        if (!Player || Player->ViewportClient) continue;
        UGameViewportClient* Viewport = NewObject<UGameViewportClient>(GameInstance, UGameViewportClient::GetConfiguredClass());
        Viewport->Init(GameInstance);
        Viewport->AddLocalPlayer(Player);
    }
}

FTSTicker::FDelegateHandle GWindowViewportTicker;

// The window of -window; false, with a message, when there is no display or it cannot be made.
bool OpenWindow(const FOptions& Options, FImGuiWindowHost& Window)
{
    FImGuiWindowHost::FOptions WindowOptions;
    WindowOptions.Title = TEXT("Tarnwick");
    WindowOptions.ScreenshotFile = FString(Options.ScreenshotFile.c_str());
    WindowOptions.ScreenshotFrame = Options.ScreenshotFrame;
    FString Error;
    bool bNoDisplay = false;
    if (!Window.Open(WindowOptions, Error, bNoDisplay))
    {
        std::fprintf(stderr, "tarnwick: %s\n", *Error);
        return false;
    }
    // Closing the window ends the run as an interrupt does: it saves and ends.
    Window.OnCloseRequested().AddLambda([] { FTarnwickHeadlessSession::RequestStop(); });
    // The window's focus reaches the viewport of every game world.
    Window.OnFocusChanged().AddLambda([](bool bFocused) {
        if (!GEngine) return;
        for (const TUniquePtr<FWorldContext>& Context : GEngine->GetWorldContexts())
        {
            UGameViewportClient* Viewport = Context ? Context->GameViewport.Get() : nullptr;
            if (!IsValid(Viewport)) continue;
            if (bFocused) Viewport->ReceivedFocus();
            else Viewport->LostFocus();
        }
    });
    GWindowViewportTicker = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([](float) {
        AttachWindowViewport();
        return true;
    }));
    return true;
}

// Takes the screenshot asked for when it waits for the last frame; false, with a message, when it
// was not written.
bool FinishWindow(const FOptions& Options, FImGuiWindowHost& Window)
{
    FTSTicker::GetCoreTicker().RemoveTicker(GWindowViewportTicker);
    FSlateApplication::Shutdown();
    if (Options.ScreenshotFile.empty()) return true;
    if (!Window.Finish())
    {
        std::fprintf(stderr, "tarnwick: no screenshot: %s\n", *Window.GetScreenshotError());
        return false;
    }
    std::printf("Screenshot written: %s\n", Options.ScreenshotFile.c_str());
    return true;
}

// The session the options ask for.
FTarnwickSessionOptions ToSessionOptions(const FOptions& Options)
{
    FTarnwickSessionOptions Session;
    Session.Run = Options.bFrontend              ? ETarnwickSessionRun::Frontend
                  : Options.bHost                ? ETarnwickSessionRun::Host
                  : !Options.JoinAddress.empty() ? ETarnwickSessionRun::Join
                  : Options.bCreateWorld         ? ETarnwickSessionRun::CreateWorld
                                                 : ETarnwickSessionRun::CommandsOnly;
    for (const std::string& Command : Options.Commands) Session.Commands.Add(FString(Command.c_str()));
    // Commands go through the developer console's resolution: its refusals are the error text.
    Session.ResolveCommand = &RZ_Console::ResolveForWorld;
    Session.bQuiet = Options.bQuiet;
    Session.Seed = Options.bHasSeed ? Options.Seed : 0;
    Session.Seconds = Options.Seconds;
    Session.WorldName = FString(Options.WorldName.c_str());
    Session.bContinue = Options.bContinue;
    Session.Collection = FString(Options.Collection.c_str());
    Session.MaxFrames = Options.MaxFrames;
    Session.AutoSaveSeconds = Options.AutoSaveSeconds;
    Session.Port = Options.Port;
    Session.JoinAddress = FString(Options.JoinAddress.c_str());
    Session.JoinHost = FString(Options.JoinHost.c_str());
    Session.JoinPort = Options.JoinPort;
    Session.JoinBindAddress = FString(Options.BindAddress.c_str());
    return Session;
}
}

int main(int Argc, char** Argv)
{
    // Lines reach a pipe or file as they are printed, not when the program ends.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    FOptions Options;
    if (!ParseOptions(Argc, Argv, Options))
    {
        return static_cast<int>(ETarnwickExitCode::BadOption);
    }
    // The project is the folder holding Content/ (and Config/).
    const FProjectFolder Project = FindProjectFolder(Options);
    if (!Project.Dir.IsEmpty()) FPaths::SetProjectDir(Project.Dir);
    if (Options.bHelp)
    {
        std::fputs(GUsage, stdout);
        if (Project.Dir.IsEmpty()) std::printf("\nThis program has no project folder: %s\n", *Project.Missing);
        else std::printf("\nThis program's project folder: %s (saved data: %s)\n", *FPaths::ProjectDir(), *FPaths::ProjectSavedDir());
        return static_cast<int>(ETarnwickExitCode::Success);
    }
    if (Project.Dir.IsEmpty())
    {
        std::fprintf(stderr, "tarnwick: no project folder: %s\n", *Project.Missing);
        return static_cast<int>(ETarnwickExitCode::Failed);
    }

    // The engine's switch tests read the program's command line.
    if (Options.bNoDeveloperConsole) FCommandLine::Append(TEXT(" -NoDeveloperConsole"));
    // The saved-data folder holds the configuration, the worlds and the player identity of every run.
    if (!Options.SavedDir.empty()) FPaths::SetProjectSavedDir(FString(Options.SavedDir.c_str()));
    // Quiet runs print their results and errors only; the log's other lines stay out of the way.
    if (Options.bQuiet) GLog->SetStandardStreamsVerbosity(ELogVerbosity::Error);
    // Headless: no renderer and no UI, whatever the run plays.
    // (-window shows the debug windows only; the world is still not rendered.)
    FApp::SetCanEverRender(false);
    // The windowing application runs while the window is open; it is up before the modules start, so
    // the developer console makes its shortcuts and its drawn view (a headless run has neither).
    if (Options.bWindow) FSlateApplication::Create();
    // A screenshot that cannot be written fails the run before any world is made.
    if (!Options.ScreenshotFile.empty())
    {
        std::string Folder = Options.ScreenshotFile.substr(0, Options.ScreenshotFile.find_last_of('/') == std::string::npos ? 0 : Options.ScreenshotFile.find_last_of('/'));
        if (Folder.empty()) Folder = Options.ScreenshotFile[0] == '/' ? "/" : ".";
        const bool bExists = ::access(Options.ScreenshotFile.c_str(), F_OK) == 0;
        if ((bExists ? ::access(Options.ScreenshotFile.c_str(), W_OK) : ::access(Folder.c_str(), W_OK | X_OK)) != 0)
        {
            std::fprintf(stderr, "tarnwick: cannot write the screenshot %s: %s\n", Options.ScreenshotFile.c_str(), std::strerror(errno));
            return static_cast<int>(ETarnwickExitCode::Failed);
        }
    }
    const FTarnwickProgramServices Services;
    FImGuiWindowHost Window;
    if (Options.bWindow && !OpenWindow(Options, Window))
    {
        FSlateApplication::Shutdown();
        return static_cast<int>(ETarnwickExitCode::Failed);
    }
    // An automated test run: its controller's end ends the session's play, and its exit code is the run's.
    FGauntletTestFramework& Gauntlet = FGauntletTestFramework::Get();
    if (!Options.GauntletController.empty())
    {
        Gauntlet.Configure(FString(Options.GauntletController.c_str()));
        Gauntlet.OnTestEnded().AddLambda([](int32) { FTarnwickHeadlessSession::RequestStop(); });
    }
    const ETarnwickExitCode Result = FTarnwickHeadlessSession(ToSessionOptions(Options)).Run();
    if (Options.bWindow && !FinishWindow(Options, Window)) return static_cast<int>(ETarnwickExitCode::Failed);
    if (Options.GauntletController.empty()) return static_cast<int>(Result);
    // The controller's end stops the run (a stop during the world's creation fails it): its code is the run's.
    if (Gauntlet.GetExitCode()) return *Gauntlet.GetExitCode();
    if (Result != ETarnwickExitCode::Success) return static_cast<int>(Result);
    std::fprintf(stderr, "tarnwick: the test controller %s did not end its run\n", Options.GauntletController.c_str());
    return static_cast<int>(ETarnwickExitCode::Failed);
}
