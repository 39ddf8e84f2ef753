#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleStateSampler.h"
#include "Templates/SharedPointer.h"

#include <functional>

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

    // The state summary's exchange. A client asks for the server's non-default states of a category
    // mask under a request id; the server answers at most one request every 0.2 s per transport,
    // only for a player with a cheat manager and a mask of bits 0 to 13, from a sampler of its own
    // for that request (a new id or mask starts a new one; an end or a refusal drops it), with an
    // empty answer flagged unchanged when the entries are those it sent last.
    static constexpr double MinStateRequestSeconds = 0.2;
    void ServerState(const FGuid& Request, uint32 Categories);
    void ServerState_Implementation(const FGuid& Request, uint32 Categories);
    void ClientState(const FGuid& Request, const TArray<FRZ_ConsoleStateEntry>& Entries, int32 Omitted, bool bAvailable, bool bUnchanged);
    void ClientState_Implementation(const FGuid& Request, const TArray<FRZ_ConsoleStateEntry>& Entries, int32 Omitted, bool bAvailable,
                                    bool bUnchanged);
    void ServerEndState(const FGuid& Request);
    void ServerEndState_Implementation(const FGuid& Request);
    void EndPlay(const EEndPlayReason::Type Reason) override;
    // The server's sampler for the client's current request, or null.
    const FRZ_ConsoleStateSampler* GetStateSampler() const { return StateSampler.get(); }
    // The exchange's clock in seconds (the platform clock when unset); also handed to the sampler.
    std::function<double()> StateClock;

private:
    APlayerController* GetOwningController() const;
    void DropStateSampler();
    TSharedPtr<FRZ_ConsoleStateSampler> StateSampler;
    TOptional<FGuid> StateRequest;
    TOptional<uint32> StateMask;
    TOptional<double> LastStateRequestTime;
    // What the last answer to the current request carried.
    TOptional<TArray<FRZ_ConsoleStateEntry>> SentEntries;
    // Counts a line from the client against the rate limit; false when over it.
    bool TakeLineAllowance();

    // When the lines accepted within the last second arrived (the world's real time), oldest first.
    TArray<double> RecentLineTimes;

    // Sinks of the lines sent and not yet finished, by id.
    TMap<FString, FRZ_ConsoleSink> PendingSinks;
};
