#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "Engine/NetDriver.h"
#include "Net/LoopbackTransport.h"
#include "Templates/Function.h"

#include <memory>
#include <vector>

class APlayerController;
class FNetPlayerIdentity;
class UGameInstance;
class UWorld;
struct FWorldContext;

// A listen server and clients in one process, over an in-process loopback network, stepped frame
// by frame with a fixed delta. Every world loads the same map (an empty one by default). The
// session runs the engine, so none may be running when it starts.
//
//   FNetTestSession Session({.NumClients = 2});
//   ASomething* OnServer = Session.Server()->SpawnActor<ASomething>();
//   ASomething* OnClient = nullptr;
//   Session.TickUntil([&] { return (OnClient = Session.FindClientCopy(0, OnServer)) != nullptr; });
//   Session.Network().SetFilter(FLoopbackNetwork::DropEveryNth(3));   // lose packets on purpose
class FNetTestSession
{
public:
    struct FParams
    {
        int32 NumClients = 1;
        // A map of Content/Maps (empty: an empty world).
        FString Map;
        UClass* GameModeClass = nullptr;
        UClass* GameInstanceClass = nullptr;
        float DeltaSeconds = 1.0f / 30.0f;
        uint16 Port = 7777;
        // The frames each client may take to join.
        int32 JoinFrames = 300;
        // Every driver's real-time share of a frame for receiving (UNetDriver's
        // MaxReceiveSecondsPerFrame). 0, the default here, leaves only the packet and byte bounds:
        // frames, not the machine's speed, pace a test.
        float MaxReceiveSecondsPerFrame = 0.0f;
        // Real UDP through ENet on 127.0.0.1 (a free port) in place of the loopback network. Each
        // poll of a transport then waits a few milliseconds for traffic.
        bool bUseENet = false;
        // The player identity each client proves, by index (AddClient's included); past the end,
        // or null, a fresh one: every client is another player.
        std::vector<std::shared_ptr<const FNetPlayerIdentity>> ClientIdentities;
    };

    FNetTestSession();
    explicit FNetTestSession(const FParams& InParams);
    ~FNetTestSession();
    FNetTestSession(const FNetTestSession&) = delete;
    FNetTestSession& operator=(const FNetTestSession&) = delete;

    // Whether the server listens and every client has joined and has its player controller.
    bool IsReady() const { return bReady; }

    UWorld* Server() const;
    UWorld* Client(int32 ClientIndex) const;
    int32 NumClients() const { return static_cast<int32>(Clients.size()); }
    UNetDriver* ServerDriver() const;
    UNetDriver* ClientDriver(int32 ClientIndex) const;
    UGameInstance* ClientGameInstance(int32 ClientIndex) const;
    // The client's own player controller, and the server's controller of that client.
    APlayerController* ClientController(int32 ClientIndex) const;
    APlayerController* ServerControllerOf(int32 ClientIndex) const;

    void Tick(int32 Frames = 1);
    // Ticks until Pred holds (checked before each frame); false when MaxFrames passed without it.
    bool TickUntil(TFunctionRef<bool()> Pred, int32 MaxFrames = 600);
    FLoopbackNetwork& Network() { return *LoopbackNetwork; }
    // The port the server listens on.
    uint16 GetPort() const { return Params.Port; }
    float GetDeltaSeconds() const { return Params.DeltaSeconds; }

    // A late joiner: connects another client with these URL options ("?Name=Late") and ticks
    // until it has joined. Its index, or INDEX_NONE when it could not join. Without bWaitForJoin
    // it returns once the connection is started; the client's world appears when the server's
    // welcome arrives, before the server's actors do.
    int32 AddClient(const FString& Options = FString(), bool bWaitForJoin = true);

    // The client's copy of a replicated object of the server (by network GUID), null when it has none.
    UObject* FindClientCopyObject(int32 ClientIndex, const UObject* ServerObject) const;
    template <class T>
    T* FindClientCopy(int32 ClientIndex, const T* ServerObject) const
    {
        return Cast<T>(FindClientCopyObject(ClientIndex, ServerObject));
    }

private:
    struct FClient
    {
        UGameInstance* GameInstance = nullptr;
        FWorldContext* Context = nullptr;
        std::unique_ptr<INetTransport> Transport;
    };

    bool StartClient(const FString& Options);
    bool HasJoined(int32 ClientIndex) const;

    FParams Params;
    FEngineLoop Loop;
    std::unique_ptr<FLoopbackNetwork> LoopbackNetwork;
    std::unique_ptr<INetTransport> ServerTransport;
    std::unique_ptr<INetTransport> MakeTransport();
    std::vector<FClient> Clients;
    bool bReady = false;
};
