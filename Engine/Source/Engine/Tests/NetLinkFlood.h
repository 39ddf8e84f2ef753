#pragma once

// Links a host did not ask for, from one address of the loopback range, over UDP: each link is
// reopened as soon as it ends, so the flood keeps its number of links however the host deals with
// them. Silent links never say the handshake's hello; speaking ones finish the handshake and say
// the game's hello, then never ask to join. The flood is stepped by hand, beside the session.

#include "Net/ENetTransport.h"
#include "Net/NetPacketConnection.h"
#include "Serialization/BitReader.h"
#include "Serialization/BitWriter.h"

#include <map>
#include <memory>

class FNetLinkFlood
{
public:
    FNetLinkFlood(const FString& InFrom, uint16 InPort, int32 InLinks, bool bInSpeak)
        : From(InFrom), Port(InPort), NumLinks(InLinks), bSpeak(bInSpeak), Transport(InLinks + 8)
    {
        bBound = Transport.IsAvailable() && Transport.BindLocalAddress(From);
    }

    bool IsBound() const { return bBound; }

    // Polls, reopens what ended, speaks where it should; DeltaSeconds moves the links' clocks.
    void Pump(float DeltaSeconds)
    {
        if (!bBound) return;
        while (static_cast<int32>(Links.size()) < NumLinks)
        {
            const FNetPeerId Peer = Transport.Connect(TEXT("127.0.0.1"), Port);
            if (Peer == InvalidNetPeerId) break;
            ++Opened;
            FLink& Link = Links[Peer];
            if (bSpeak) Link.Connection = std::make_unique<FNetPacketConnection>(Transport, Peer, ENetConnectionRole::Client);
        }
        FNetTransportEvent Event;
        while (Transport.Poll(Event))
        {
            const auto It = Links.find(Event.PeerId);
            if (It == Links.end()) continue;
            if (Event.Type == ENetTransportEventType::Connected) ++Up;
            if (Event.Type == ENetTransportEventType::Datagram && It->second.Connection)
            {
                It->second.Connection->ReceivePacket(Event.Data.GetData(), Event.Data.Num());
            }
            if (Event.Type == ENetTransportEventType::Disconnected)
            {
                ++Reasons[Event.Reason];
                Links.erase(It);
            }
        }
        for (auto It = Links.begin(); It != Links.end();)
        {
            FNetPacketConnection* Connection = It->second.Connection.get();
            if (!Connection)
            {
                ++It;
                continue;
            }
            FNetBunch Bunch;
            while (Connection->PopReceivedBunch(Bunch))
            {
                FBitReader Reader = Bunch.MakeReader();
                uint8 Type = 0;
                FString Text;
                Reader << Type << Text;
                // The control messages: hello, welcome, join, failure.
                if (Bunch.ChannelIndex == 0 && Type == 3 && !Reader.IsError()) ++Reasons[Text];
            }
            if (Connection->IsConnected() && !It->second.bHelloSent)
            {
                FBitWriter Hello;
                uint8 HelloType = 0;
                FString Map = TEXT("NetTestMap");
                FString Options;
                Hello << HelloType << Map << Options;
                Connection->SendBunch(0, Hello, true);
                It->second.bHelloSent = true;
            }
            Connection->Tick(DeltaSeconds);
            if (Connection->IsClosed())
            {
                ++Reasons[FString()];
                Transport.Disconnect(It->first);
                It = Links.erase(It);
                continue;
            }
            ++It;
        }
        Transport.Flush();
    }

    // How many of the flood's links ended with this reason (empty: with none).
    int32 EndedWith(const FString& Reason) const
    {
        const auto It = Reasons.find(Reason);
        return It != Reasons.end() ? It->second : 0;
    }
    int64 GetNumOpened() const { return Opened; }
    int64 GetNumUp() const { return Up; }

private:
    struct FLink
    {
        std::unique_ptr<FNetPacketConnection> Connection;
        bool bHelloSent = false;
    };

    FString From;
    uint16 Port = 0;
    int32 NumLinks = 0;
    bool bSpeak = false;
    bool bBound = false;
    FENetTransport Transport;
    std::map<FNetPeerId, FLink> Links;
    std::map<FString, int32> Reasons;
    int64 Opened = 0;
    int64 Up = 0;
};
