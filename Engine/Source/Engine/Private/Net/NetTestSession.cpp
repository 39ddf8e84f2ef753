/*
 * Runs a listen server and its clients in one process, over either an in-memory network or ENet on
 * the local host. The constructor brings up the transport, the engine and the listening world in
 * that order, then adds the requested clients. StartClient gives each client its own transport and
 * game instance, and Tick advances the session frame by frame while AddClient waits for a join.
 * Objects are matched between the two sides by their network GUID.
 */
#include "Engine/NetTestSession.h"

#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetConnection.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Net/ENetTransport.h"
#include "Net/NetLog.h"
#include "Net/NetPlayerIdentity.h"
#include "UObject/UObjectGlobals.h"

FNetTestSession::FNetTestSession() : FNetTestSession(FParams()) {}

FNetTestSession::FNetTestSession(const FParams& InParams) : Params(InParams)
{
    LoopbackNetwork = std::make_unique<FLoopbackNetwork>();
    // MakeTransport dereferences LoopbackNetwork unless ENet is used, so the network has to exist
    // first.
    ServerTransport = MakeTransport();
    if (Params.bUseENet)
    {
        if (!ServerTransport->Listen(0, TEXT("127.0.0.1")))
        {
            UE_LOG(LogNet, Error, TEXT("FNetTestSession: no UDP port to listen on"));
            return;
        }
        // Listening on port 0 lets the system choose a free port. The chosen one is stored back
        // because both the listen URL and each client's URL are built from Params.Port.
        Params.Port = ServerTransport->GetLocalPort();
    }

    FEngineLoop::FInitParams Init;
    Init.Map = (Params.Map.IsEmpty() ? FString(TEXT("NetTestMap")) : Params.Map) + TEXT("?listen");
    Init.GameModeClass = Params.GameModeClass;
    Init.GameInstanceClass = Params.GameInstanceClass;
    if (!Loop.Init(Init))
    {
        UE_LOG(LogNet, Error, TEXT("FNetTestSession: the engine could not start"));
        return;
    }
    // The server's own player, as a listen server has.
    if (UGameInstance* GameInstance = Loop.GetGameInstance())
    {
        FString Error;
        ULocalPlayer::CreateLocalPlayer(GameInstance, 0, Error, true);
    }
    UWorld* World = Server();
    FURL ListenURL = World ? World->URL : FURL();
    ListenURL.Port = Params.Port;
    // The driver gets a bare pointer; the session keeps ownership of the transport and must
    // outlive its use.
    if (!World || !World->Listen(ListenURL, ServerTransport.get()))
    {
        UE_LOG(LogNet, Error, TEXT("FNetTestSession: the server could not listen"));
        return;
    }
    // Reached only once the server listens; each failure above returns before it. The loop below
    // clears it again at the first client that fails and starts no more. Index 0 asks for the name
    // Player2, index 1 for Player3.
    bReady = true;
    for (int32 Index = 0; Index < Params.NumClients && bReady; ++Index)
    {
        bReady = AddClient(FString::Printf(TEXT("?Name=Player%d"), Index + 2)) != INDEX_NONE;
    }
}

FNetTestSession::~FNetTestSession()
{
    // Worlds go (and their drivers with them) before the transports they use.
    Loop.Exit();
    // The clients' loopback transports were built on LoopbackNetwork, as was the server's, so the
    // network is released last.
    Clients.clear();
    ServerTransport.reset();
    LoopbackNetwork.reset();
}

UWorld* FNetTestSession::Server() const
{
    return Loop.GetWorld();
}

UWorld* FNetTestSession::Client(int32 ClientIndex) const
{
    if (ClientIndex < 0 || ClientIndex >= NumClients()) return nullptr;
    return Clients[ClientIndex].Context ? Clients[ClientIndex].Context->World() : nullptr;
}

UNetDriver* FNetTestSession::ServerDriver() const
{
    return Server() ? Server()->GetNetDriver() : nullptr;
}

UNetDriver* FNetTestSession::ClientDriver(int32 ClientIndex) const
{
    // The pending driver is looked at only while the client has no world. Once there is a world,
    // its driver is the answer, even when that is null.
    if (UWorld* World = Client(ClientIndex)) return World->GetNetDriver();
    if (ClientIndex >= 0 && ClientIndex < NumClients() && Clients[ClientIndex].Context)
        return Clients[ClientIndex].Context->PendingNetDriver;
    return nullptr;
}

UGameInstance* FNetTestSession::ClientGameInstance(int32 ClientIndex) const
{
    return ClientIndex >= 0 && ClientIndex < NumClients() ? Clients[ClientIndex].GameInstance : nullptr;
}

APlayerController* FNetTestSession::ClientController(int32 ClientIndex) const
{
    UGameInstance* GameInstance = ClientGameInstance(ClientIndex);
    ULocalPlayer* Player = GameInstance ? GameInstance->GetFirstGamePlayer() : nullptr;
    APlayerController* PC = Player ? Player->PlayerController.Get() : nullptr;
    // A controller left from another world doesn't count, so this yields null until the player has
    // one in the client's current world.
    return IsValid(PC) && PC->GetWorld() == Client(ClientIndex) ? PC : nullptr;
}

APlayerController* FNetTestSession::ServerControllerOf(int32 ClientIndex) const
{
    UNetDriver* Driver = ClientDriver(ClientIndex);
    UNetDriver* Host = ServerDriver();
    if (!Driver || !Host || !Driver->ServerConnection) return nullptr;
    // The server's connection for this client is the one its controller's copy came through.
    APlayerController* ClientPC = ClientController(ClientIndex);
    if (!ClientPC) return nullptr;
    // The GUID names the same actor on both sides: the client's driver turns its copy into a GUID,
    // and the server's cache turns that back into the original. A GUID that leads to no player
    // controller gives null.
    const FNetworkGUID Guid = Driver->GetGUID(ClientPC);
    return Cast<APlayerController>(Host->GetGUIDCache().GetObject(Guid));
}

void FNetTestSession::Tick(int32 Frames)
{
    for (int32 Frame = 0; Frame < Frames; ++Frame)
    {
        // Drivers come and go (a client's pending driver, its world's): each frame gets the share.
        if (UNetDriver* Host = ServerDriver()) Host->MaxReceiveSecondsPerFrame = Params.MaxReceiveSecondsPerFrame;
        for (int32 Index = 0; Index < NumClients(); ++Index)
        {
            if (UNetDriver* Driver = ClientDriver(Index)) Driver->MaxReceiveSecondsPerFrame = Params.MaxReceiveSecondsPerFrame;
        }
        Loop.Tick(Params.DeltaSeconds);
        // With ENet the loopback network exists but has no transports on it, so there is nothing
        // to pump.
        if (LoopbackNetwork && !Params.bUseENet) LoopbackNetwork->Pump();
    }
}

bool FNetTestSession::TickUntil(TFunctionRef<bool()> Pred, int32 MaxFrames)
{
    // The condition is tested before each frame and once more after the last. With MaxFrames 3
    // that is up to three ticks and four tests; with 0 it is a single test and no tick.
    for (int32 Frame = 0; Frame < MaxFrames; ++Frame)
    {
        if (Pred()) return true;
        Tick(1);
    }
    return Pred();
}

bool FNetTestSession::StartClient(const FString& Options)
{
    if (!GEngine) return false;
    FClient Client;
    Client.Transport = MakeTransport();
    UClass* InstanceClass = Params.GameInstanceClass ? Params.GameInstanceClass : UGameInstance::StaticClass();
    Client.GameInstance = NewObject<UGameInstance>(GEngine, InstanceClass);
    if (!Client.GameInstance) return false;
    Client.GameInstance->InitializeStandalone();
    Client.Context = Client.GameInstance->GetWorldContext();
    FString Error;
    ULocalPlayer::CreateLocalPlayer(Client.GameInstance, 0, Error, false);
    // With port 7777, no map set and options "?Name=Player2", what follows the host is
    // ":7777/NetTestMap?Name=Player2". The options must therefore bring their own question mark.
    FURL URL(*(FString(TEXT("127.0.0.1:")) + FString::Printf(TEXT("%u"), static_cast<uint32>(Params.Port)) + TEXT("/") +
               (Params.Map.IsEmpty() ? FString(TEXT("NetTestMap")) : Params.Map) + Options));
    // The index this client will take if it connects. A failed attempt adds nothing to Clients, so
    // the next attempt gets the same index and the same configured identity.
    const size_t Index = Clients.size();
    std::shared_ptr<const FNetPlayerIdentity> Identity =
        Index < Params.ClientIdentities.size() ? Params.ClientIdentities[Index] : nullptr;
    // Covers both a list shorter than the number of clients and a null entry in it.
    if (!Identity) Identity = FNetPlayerIdentity::Generate();
    if (!Client.Context || !GEngine->ConnectToServer(*Client.Context, URL, Client.Transport.get(), Error, std::move(Identity)))
    {
        UE_LOG(LogNet, Error, TEXT("FNetTestSession: client could not connect: %s"), *Error);
        return false;
    }
    // Moving the record hands over ownership of the transport without relocating the transport
    // itself, so the pointer given to ConnectToServer stays good when the vector grows.
    Clients.push_back(std::move(Client));
    return true;
}

std::unique_ptr<INetTransport> FNetTestSession::MakeTransport()
{
    if (!Params.bUseENet) return std::make_unique<FLoopbackTransport>(*LoopbackNetwork);
    auto Transport = std::make_unique<FENetTransport>();
    Transport->SetServiceTimeoutMs(2);
    return Transport;
}

bool FNetTestSession::HasJoined(int32 ClientIndex) const
{
    // A join counts only when both ends show it: a controller in the client's world, and the
    // server's original of that same controller.
    if (!Client(ClientIndex) || !ClientController(ClientIndex)) return false;
    return ServerControllerOf(ClientIndex) != nullptr;
}

int32 FNetTestSession::AddClient(const FString& Options, bool bWaitForJoin)
{
    if (!StartClient(Options)) return INDEX_NONE;
    // StartClient has just appended the client, so it is the last one.
    const int32 Index = NumClients() - 1;
    if (!bWaitForJoin) return Index;
    if (!TickUntil([this, Index] { return HasJoined(Index); }, Params.JoinFrames))
    {
        UE_LOG(LogNet, Warning, TEXT("FNetTestSession: client %d did not join"), Index);
        // A client that runs out of frames stays in Clients and keeps its index, so later clients
        // are numbered after it.
        return INDEX_NONE;
    }
    return Index;
}

UObject* FNetTestSession::FindClientCopyObject(int32 ClientIndex, const UObject* ServerObject) const
{
    UNetDriver* Host = ServerDriver();
    UNetDriver* Driver = ClientDriver(ClientIndex);
    if (!Host || !Driver || !ServerObject) return nullptr;
    const FNetworkGUID Guid = Host->GetGUID(ServerObject);
    if (!Guid.IsValid()) return nullptr;
    UObject* Copy = Driver->GetGUIDCache().GetObject(Guid);
    // The client may not have received the object yet, or may be destroying its copy; both give
    // null.
    return IsValid(Copy) ? Copy : nullptr;
}
