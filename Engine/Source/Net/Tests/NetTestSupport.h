#pragma once

#include "Connection/NetPacketFormat.h"
#include "Logging/LogCapture.h"
#include "NetRawPeer.h"
#include "Net/LoopbackTransport.h"
#include "Net/NetPacketConnection.h"
#include "Serialization/BitWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace NetTest
{
inline constexpr uint16 ServerPort = 7777;
inline constexpr float FrameSeconds = 1.0f / 60.0f;

// Nonces that are the same on every run.
inline std::function<uint64()> CountingNonces(uint64 Start)
{
    return [Next = Start]() mutable { return Next++; };
}

// A payload that names its channel and its place in the channel's order, padded to Size bytes
// with a pattern that depends on both, so any mix-up shows.
inline TArray<uint8> MakePayload(uint32 Channel, uint32 Index, int32 Size)
{
    TArray<uint8> Bytes;
    Bytes.AddZeroed(Size < 8 ? 8 : Size);
    for (int32 I = 0; I < 4; ++I)
    {
        Bytes[I] = static_cast<uint8>(Channel >> (8 * I));
        Bytes[4 + I] = static_cast<uint8>(Index >> (8 * I));
    }
    for (int32 I = 8; I < Bytes.Num(); ++I)
    {
        Bytes[I] = static_cast<uint8>(I * 31 + Channel * 7 + Index * 13);
    }
    return Bytes;
}

inline uint32 PayloadIndex(const FNetBunch& Bunch)
{
    uint32 Index = 0;
    for (int32 I = 0; I < 4 && 4 + I < Bunch.Data.Num(); ++I)
    {
        Index |= static_cast<uint32>(Bunch.Data[4 + I]) << (8 * I);
    }
    return Index;
}

inline int32 CountLogNetWarnings(const FLogCapture& Capture)
{
    int32 Count = 0;
    for (const FCapturedLogMessage& Message : Capture.GetMessages(FName(TEXT("LogNet"))))
    {
        Count += Message.Verbosity == ELogVerbosity::Warning ? 1 : 0;
    }
    return Count;
}

// A client and a server connection over one loopback network, stepped frame by frame: each step
// pumps the network, hands the datagrams to the connections, ticks both and collects what they
// received.
class FConnectionPair
{
public:
    FLoopbackNetwork Network;
    FLoopbackTransport ServerTransport{Network};
    FLoopbackTransport ClientTransport{Network};
    FNetConnectionSettings ServerSettings;
    FNetConnectionSettings ClientSettings;
    std::unique_ptr<FNetPacketConnection> Server;
    std::unique_ptr<FNetPacketConnection> Client;
    std::vector<FNetBunch> ServerReceived;
    std::vector<FNetBunch> ClientReceived;
    // When false, received bunches stay queued in the connections.
    bool bDrain = true;

    FConnectionPair()
    {
        ServerSettings.NonceSource = CountingNonces(1000);
        ClientSettings.NonceSource = CountingNonces(2000);
    }

    // Starts the client; the server connection appears when the link comes up.
    void Start()
    {
        EXPECT_TRUE(ServerTransport.Listen(ServerPort));
        const FNetPeerId Peer = ClientTransport.Connect(TEXT("127.0.0.1"), ServerPort);
        Client = std::make_unique<FNetPacketConnection>(ClientTransport, Peer, ENetConnectionRole::Client, ClientSettings);
    }

    // Starts and steps until both ends are connected.
    void Connect()
    {
        Start();
        ASSERT_TRUE(StepUntil([this] { return Server && Server->IsConnected() && Client->IsConnected(); }, 200));
    }

    void Step(float DeltaSeconds = FrameSeconds)
    {
        Network.Pump();
        Route(ServerTransport, /*bServer*/ true);
        Route(ClientTransport, /*bServer*/ false);
        if (Server)
        {
            Server->Tick(DeltaSeconds);
        }
        if (Client)
        {
            Client->Tick(DeltaSeconds);
        }
        if (bDrain)
        {
            Drain();
        }
    }

    void Drain()
    {
        for (FNetBunch Bunch; Server && Server->PopReceivedBunch(Bunch);)
        {
            ServerReceived.push_back(std::move(Bunch));
        }
        for (FNetBunch Bunch; Client && Client->PopReceivedBunch(Bunch);)
        {
            ClientReceived.push_back(std::move(Bunch));
        }
    }

    bool StepUntil(const std::function<bool()>& Done, int32 MaxSteps, float DeltaSeconds = FrameSeconds)
    {
        for (int32 StepIndex = 0; StepIndex < MaxSteps; ++StepIndex)
        {
            if (Done())
            {
                return true;
            }
            Step(DeltaSeconds);
        }
        return Done();
    }

    void Steps(int32 Count, float DeltaSeconds = FrameSeconds)
    {
        for (int32 StepIndex = 0; StepIndex < Count; ++StepIndex)
        {
            Step(DeltaSeconds);
        }
    }

private:
    void Route(FLoopbackTransport& Transport, bool bServer)
    {
        for (FNetTransportEvent Event; Transport.Poll(Event);)
        {
            std::unique_ptr<FNetPacketConnection>& Connection = bServer ? Server : Client;
            switch (Event.Type)
            {
            case ENetTransportEventType::Connected:
                if (bServer && !Server)
                {
                    Server = std::make_unique<FNetPacketConnection>(ServerTransport, Event.PeerId,
                                                                    ENetConnectionRole::Server, ServerSettings);
                }
                break;
            case ENetTransportEventType::Datagram:
                if (Connection)
                {
                    Connection->ReceivePacket(Event.Data.GetData(), Event.Data.Num());
                }
                break;
            case ENetTransportEventType::Disconnected:
                if (Connection)
                {
                    Connection->NotifyTransportDisconnected();
                }
                break;
            }
        }
    }
};

// FRawPeer, the hand-driven far end, is in NetRawPeer.h.

// A client connection whose server is driven by hand, up to the client's hello, which the raw
// server has taken (its session keys are agreed on its side).
class FClientWithRawServer
{
public:
    FLoopbackNetwork Network;
    FLoopbackTransport ServerTransport{Network};
    FLoopbackTransport ClientTransport{Network};
    FRawPeer RawServer{ServerTransport};
    std::unique_ptr<FNetPacketConnection> Client;
    NetPacket::FPacket Hello;

    void Start(const FNetConnectionSettings& Settings = FNetConnectionSettings())
    {
        ASSERT_TRUE(ServerTransport.Listen(ServerPort));
        Client = std::make_unique<FNetPacketConnection>(ClientTransport, ClientTransport.Connect(TEXT("127.0.0.1"), ServerPort),
                                                        ENetConnectionRole::Client, Settings);
        Network.Pump();
        FNetTransportEvent Event;
        ASSERT_TRUE(ServerTransport.Poll(Event));
        RawServer.PeerId = Event.PeerId;
        Client->Tick(FrameSeconds);
        Network.Pump();
        const std::vector<NetPacket::FPacket> Hellos = RawServer.Receive();
        ASSERT_EQ(Hellos.size(), 1u);
        ASSERT_EQ(Hellos[0].Type, NetPacket::EPacketType::Hello);
        Hello = Hellos[0];
        ASSERT_TRUE(RawServer.TakeHello(Hello));
    }
};
}
