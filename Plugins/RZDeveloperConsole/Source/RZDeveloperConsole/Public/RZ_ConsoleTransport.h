#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "RZ_ConsoleExecution.h"

class APlayerController;

// The developer console's channel between a client and the server, on every player controller
// (the default subobject "DeveloperConsole"). Everything the server receives is checked again
// there: a command runs on the server only for a player the server gave a cheat manager (the host,
// and clients only when the host allows client cheats), only within the size limits, only when the
// server's own resolution of the line is a declared or exec command meant for the server (never a
// line passed through to the engine, one the command handles itself, or a local one), and at most
// MaxLinesPerSecond lines a second from one connection.
class URZ_ConsoleTransport : public UActorComponent
{
    DECLARE_CLASS(URZ_ConsoleTransport, UActorComponent)

public:
    static constexpr int32 MaxIdLength = 64;
    static constexpr int32 MaxCommandLength = 4096;
    static constexpr int32 MaxLinesPerSecond = 10;

    URZ_ConsoleTransport();

    // The transport of a player controller, or null.
    static URZ_ConsoleTransport* ForPlayer(const APlayerController* Player);

    // Sends a line to the server; Sink receives the output that comes back for it.
    void SendToServer(const FString& Line, FRZ_ConsoleSink Sink);
    // As above, under the caller's Id (a record's).
    void SendToServer(const FString& Id, const FString& Line, FRZ_ConsoleSink Sink);

    // Reliable to the server: runs the command there for the owner (when allowed).
    void ServerRun(const FString& Id, const FString& Command);
    void ServerRun_Implementation(const FString& Id, const FString& Command);
    // Reliable to the owning client: a batch of output messages, or (last) the state word. What
    // nobody waits for is written to the log ("Console [<state>]: <text>").
    void ClientOutput(const FString& Id, const TArray<FRZ_ConsoleOutputMessage>& Output, const FString& State);
    void ClientOutput_Implementation(const FString& Id, const TArray<FRZ_ConsoleOutputMessage>& Output, const FString& State);

private:
    APlayerController* GetOwningController() const;
    // Counts a line from the client against the rate limit; false when over it.
    bool TakeLineAllowance();

    // When the lines accepted within the last second arrived (the world's real time), oldest first.
    TArray<double> RecentLineTimes;

    // Sinks of the lines sent and not yet finished, by id.
    TMap<FString, FRZ_ConsoleSink> PendingSinks;
};
