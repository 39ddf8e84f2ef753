#include "RZ_ConsoleTransport.h"

#include "RZDeveloperConsoleLog.h"

#include "Engine/NetConnection.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformTime.h"
#include "Misc/Guid.h"
#include "RZ_ConsoleCatalogue.h"
#include "RZ_ConsoleResolution.h"
#include "RZ_ConsoleSubsystem.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ConsoleTransport)
    .Event("ServerRun", &ThisClass::ServerRun_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Id", "Command"})
    .Event("ClientOutput", &ThisClass::ClientOutput_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable, {"Id", "Output", "State"})
    .Event("ServerState", &ThisClass::ServerState_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Request", "Categories"})
    .Event("ClientState", &ThisClass::ClientState_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable,
           {"Request", "Entries", "Omitted", "bAvailable", "bUnchanged"})
    .Event("ServerEndState", &ThisClass::ServerEndState_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Request"});

namespace
{
// One error message, as refusals travel.
TArray<FRZ_ConsoleOutputMessage> ErrorOutput(const TCHAR* Text)
{
    return {{Text, ERZ_ConsoleOutputLevel::Error, FString()}};
}

// Writes a message nobody waits for to the log at its level.
void LogUnclaimedOutput(const FRZ_ConsoleOutputMessage& Message, const FString& State)
{
    const FString Text = Message.Text.EndsWith(TEXT("\n")) ? Message.Text.LeftChop(1) : Message.Text;
    switch (Message.Level)
    {
    case ERZ_ConsoleOutputLevel::Log: UE_LOG(LogTemp, Log, TEXT("Console [%s]: %s"), *State, *Text); break;
    case ERZ_ConsoleOutputLevel::Warning: UE_LOG(LogTemp, Warning, TEXT("Console [%s]: %s"), *State, *Text); break;
    case ERZ_ConsoleOutputLevel::Error:
    case ERZ_ConsoleOutputLevel::Fatal: UE_LOG(LogTemp, Error, TEXT("Console [%s]: %s"), *State, *Text); break;
    case ERZ_ConsoleOutputLevel::Verbose: UE_LOG(LogTemp, Verbose, TEXT("Console [%s]: %s"), *State, *Text); break;
    case ERZ_ConsoleOutputLevel::VeryVerbose: UE_LOG(LogTemp, VeryVerbose, TEXT("Console [%s]: %s"), *State, *Text); break;
    default: UE_LOG(LogTemp, Display, TEXT("Console [%s]: %s"), *State, *Text); break;
    }
}
}

URZ_ConsoleTransport::URZ_ConsoleTransport()
{
    SetIsReplicatedByDefault(true);
}

URZ_ConsoleTransport* URZ_ConsoleTransport::ForPlayer(const APlayerController* Player)
{
    return IsValid(Player) ? Player->FindComponentByClass<URZ_ConsoleTransport>() : nullptr;
}

APlayerController* URZ_ConsoleTransport::GetOwningController() const
{
    return Cast<APlayerController>(GetOwner());
}

namespace
{
// Whether the server's resolution of a client's line may run there: a declared command (not one
// that passes its line through to the engine) or an exec function, meant for the server.
bool IsServerCommand(APlayerController* Owner, const FString& Resolved)
{
    const TArray<FRZ_ConsoleToken> Tokens = RZ_Console::Tokenize(Resolved);
    if (Tokens.IsEmpty()) return false;
    const FRZ_ConsoleCommandLookup Lookup = RZ_Console::LookupCommand(Owner, Tokens[0].Text);
    const bool bDeclared = Lookup.Definition.IsValid() && !Lookup.bHandlerManaged;
    return Lookup.bServer && (bDeclared || Lookup.bExecFunction);
}
}

bool URZ_ConsoleTransport::TakeLineAllowance()
{
    // The world's unpaused clock: lines that arrive together count together however busy the machine.
    const UWorld* World = GetWorld();
    const double Now = World ? World->GetRealTimeSeconds() : FPlatformTime::Seconds();
    while (!RecentLineTimes.IsEmpty() && Now - RecentLineTimes[0] >= 1.0) RecentLineTimes.RemoveAt(0);
    if (RecentLineTimes.Num() >= MaxLinesPerSecond) return false;
    RecentLineTimes.Add(Now);
    return true;
}

void URZ_ConsoleTransport::SendToServer(const FString& Line, FRZ_ConsoleSink Sink)
{
    SendToServer(FGuid::NewGuid().ToString(), Line, MoveTemp(Sink));
}

void URZ_ConsoleTransport::SendToServer(const FString& Id, const FString& Line, FRZ_ConsoleSink Sink)
{
    if (Sink) PendingSinks.Add(Id, MoveTemp(Sink));
    ServerRun(Id, Line);
}

void URZ_ConsoleTransport::ServerRun(const FString& Id, const FString& Command)
{
    ProcessEventWithArgs(this, TEXT("ServerRun"), Id, Command);
}

void URZ_ConsoleTransport::ServerRun_Implementation(const FString& Id, const FString& Command)
{
    APlayerController* Owner = GetOwningController();
    if (!Owner || !Owner->HasAuthority() || Id.Len() > MaxIdLength) return;
    // The server gives a cheat manager only to players who may cheat: the host, and clients only
    // when the host allows client cheats.
    if (!RZ_DeveloperConsole::IsEnabled() || !Owner->CheatManager || Command.Len() > MaxCommandLength)
    {
        if (int32 HeldBack = 0; ShouldLogNetRefusal(Owner, TEXT("ConsoleCommand"), HeldBack))
        {
            UE_LOG(LogRZDeveloperConsole, Warning, TEXT("Console command refused for %s: server execution is unavailable or the command is too long.%s"),
                   *Owner->GetName(), *DescribeHeldBackRefusals(HeldBack));
        }
        ClientOutput(Id, ErrorOutput(TEXT("Server execution is unavailable or the command is too long.")), TEXT("Unavailable"));
        return;
    }
    // A line from another machine: at most so many a second, and only what the server itself finds
    // to be a command for the server.
    if (!Owner->IsLocalController())
    {
        if (!TakeLineAllowance())
        {
            if (int32 HeldBack = 0; ShouldLogNetRefusal(Owner, TEXT("ConsoleCommand"), HeldBack))
            {
                UE_LOG(LogRZDeveloperConsole, Warning, TEXT("Console command refused for %s: too many commands.%s"), *Owner->GetName(),
                       *DescribeHeldBackRefusals(HeldBack));
            }
            ClientOutput(Id, ErrorOutput(TEXT("Too many console commands; wait a moment and try again.")), TEXT("Unavailable"));
            return;
        }
        FString Resolved, Error;
        bool bServer = false;
        if (RZConsole_Resolve(Owner, Command, Resolved, bServer, Error) && !IsServerCommand(Owner, Resolved))
        {
            if (int32 HeldBack = 0; ShouldLogNetRefusal(Owner, TEXT("ConsoleCommand"), HeldBack))
            {
                UE_LOG(LogRZDeveloperConsole, Warning, TEXT("Console command refused for %s: not a server command.%s"), *Owner->GetName(),
                       *DescribeHeldBackRefusals(HeldBack));
            }
            ClientOutput(Id, ErrorOutput(TEXT("The server runs only declared or exec commands meant for the server.")), TEXT("Unavailable"));
            return;
        }
    }
    TWeakObjectPtr<URZ_ConsoleTransport> WeakThis(this);
    RZ_Console::RunCaptured(Owner, Command, [WeakThis, Id](const TArray<FRZ_ConsoleOutputMessage>& Messages, const FString& State) {
        if (URZ_ConsoleTransport* Transport = WeakThis.Get()) Transport->ClientOutput(Id, Messages, State);
    });
}

void URZ_ConsoleTransport::ClientOutput(const FString& Id, const TArray<FRZ_ConsoleOutputMessage>& Output, const FString& State)
{
    APlayerController* Owner = GetOwningController();
    // On the machine of a local player (the host) the answer needs no network.
    if (Owner && Owner->IsLocalController())
    {
        ClientOutput_Implementation(Id, Output, State);
        return;
    }
    ProcessEventWithArgs(this, TEXT("ClientOutput"), Id, Output, State);
}

void URZ_ConsoleTransport::ClientOutput_Implementation(const FString& Id, const TArray<FRZ_ConsoleOutputMessage>& Output, const FString& State)
{
    FRZ_ConsoleSink* Sink = PendingSinks.Find(Id);
    if (!Sink)
    {
        // Written only where no console run would capture it as its own output.
        if (!RZ_Console::GetCurrentExecution())
        {
            for (const FRZ_ConsoleOutputMessage& Message : Output) LogUnclaimedOutput(Message, State);
        }
        return;
    }
    (*Sink)(Output, State);
    // An empty state word marks a batch; any other word ends the run unless more output follows.
    if (!State.IsEmpty() && State != TEXT("Pending output")) PendingSinks.Remove(Id);
}
