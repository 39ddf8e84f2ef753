#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

// How a run of the game without a window ends: the program's exit status.
enum class ETarnwickExitCode : int32
{
    Success = 0,
    // World creation failed, a command was not recognised or failed, the world seed never became
    // known, or the connection to the host failed, was refused or was lost.
    Failed = 1,
    // A bad option, or one that does not go with the chosen run.
    BadOption = 2,
};

// What a session does once its commands have run.
enum class ETarnwickSessionRun : uint8
{
    // Nothing more: the commands were all.
    CommandsOnly,
    // Create a new world (or continue one) and play it for a while.
    CreateWorld,
    // Host a listen server over UDP on a new world.
    Host,
    // Join a host over UDP.
    Join,
    // Show the front end: the front-end map, its press-start and main screens.
    Frontend,
};

// What one headless session does, as the program's command line chose it.
struct FTarnwickSessionOptions
{
    ETarnwickSessionRun Run = ETarnwickSessionRun::CreateWorld;
    // Console commands run after start-up; a joining player runs them through its controller once
    // its gnome is there.
    TArray<FString> Commands;
    // When set, the developer console's resolution of a command for the world's local player (none
    // before a world exists): false with the refusal, else the line to run in OutLine. A refused
    // command fails with the console's sentence; unset, commands run as typed.
    TFunction<bool(UWorld* World, const FString& Command, FString& OutLine, FString& OutError)> ResolveCommand;
    // Print only the results and errors: no echo of the commands, no summary of what is registered.
    bool bQuiet = false;
    // The world seed, 1 to 2147483647; 0 draws one.
    int32 Seed = 0;
    // How long the created world plays on, how long to host or stay joined, or how long the front
    // end shows (real seconds).
    double Seconds = 0.0;

    // World creation: the new world's name (empty: "World_<date>-<time>", numbered when taken), or
    // with bContinue the world to continue (empty: the most recently played one).
    FString WorldName;
    bool bContinue = false;
    // The task collection world creation runs (and a client's terrain is built with).
    FString Collection = TEXT("WorldCreation");
    // Frames of 1/30 s world creation may take.
    int32 MaxFrames = 6000;
    // The auto-save interval; 0 saves nothing on the interval.
    double AutoSaveSeconds = 150.0;

    // Hosting: the UDP port to listen on (0 picks a free one).
    int32 Port = 7777;

    // Joining: the host's address as given (for messages), and its name and port.
    FString JoinAddress;
    FString JoinHost;
    int32 JoinPort = 7777;
    // Joining: the address of this machine the client's link goes out from (empty: the system's choice).
    FString JoinBindAddress;
};

// A run of the game without a window: runs the commands asked for, then creates (or continues) a
// world and plays it for a while, hosts one, or joins a host, reporting as it goes on standard
// output and its errors on standard error. Each run starts the engine for itself, and on every way
// out the engine exits and the game's settings the run changed go back to what they were.
// Game thread only; the program's modules must be loaded (FTarnwickProgramServices).
class FTarnwickHeadlessSession
{
public:
    explicit FTarnwickHeadlessSession(FTarnwickSessionOptions InOptions);

    // Runs the whole session; answers how it ended. SIGINT and SIGTERM stop world creation (which
    // then fails) and end the time a world plays on early.
    ETarnwickExitCode Run();
    // Ends the running session's playing, hosting or joining time early, as SIGINT does (the
    // program's window calls it when the user closes it). Game thread.
    static void RequestStop();

private:
    // Which of the commands of -exec a step of the run takes.
    enum class ECommands : uint8
    {
        All,
        // Those that set a console variable: a world is made with them.
        Settings,
        // The others: they run once the world exists, with the settings whose variables the world
        // listens to (set again, so that the world hears them).
        WorldCommands,
    };
    // World: where the commands run (null before a world exists).
    ETarnwickExitCode RunCommands(ECommands Which, UWorld* World = nullptr) const;
    // OutSummary: the lines that end the run (the world, its seed, the saves, the players, the path).
    ETarnwickExitCode CreateWorld(TArray<FString>& OutSummary) const;
    ETarnwickExitCode Host() const;
    ETarnwickExitCode Join() const;

    FTarnwickSessionOptions Options;
};

// The program's services for as long as it lives: the configuration (read from the saved-data
// folder, which must be chosen first), every module registered and the gameplay tag tree. At its
// end the scripts and the modules shut down.
class FTarnwickProgramServices
{
public:
    FTarnwickProgramServices();
    ~FTarnwickProgramServices();
    FTarnwickProgramServices(const FTarnwickProgramServices&) = delete;
    FTarnwickProgramServices& operator=(const FTarnwickProgramServices&) = delete;
};
