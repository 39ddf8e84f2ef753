// Peers a host did not ask for, for the program's network checks: links that speak the wire with the
// project's own Net module (UDP through ENet, from an address of the loopback range the caller names)
// and then behave as the mode says.
//
//   TarnwickNetPeers silent <port> <from> <links> <seconds>
//       keeps <links> links open from <from> that never say the handshake's hello, and opens a new one
//       for each that is dropped or refused
//   TarnwickNetPeers hello-only <port> <from> <links> <seconds>
//       the same with links that finish the handshake and say the game's hello, then never ask to join
//   TarnwickNetPeers cycle|rejoin <port> <from> <cycles> [<seconds>]
//       joins as a new player each time (cycle: a fresh identity) or as the same one (rejoin), waits
//       until the host has opened actor channels to the player, and leaves; at most <seconds> in all
//       (default 120)
//
// Each mode prints what it saw at its end: "Links opened: N, refused: R, dropped: D" with the host's
// reasons ("Refusal: <text>", once each), or "Cycles joined: J of C". The exit status is 0 when the
// mode ran (a flood whose links were all refused ran too), 2 for a bad command line or a transport
// that cannot start.

#include "HAL/PlatformProcess.h"
#include "Misc/App.h"
#include "HAL/PlatformTime.h"
#include "Net/ENetTransport.h"
#include "Net/NetPacketConnection.h"
#include "Net/NetPlayerIdentity.h"
#include "Serialization/BitReader.h"
#include "Serialization/BitWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace
{
constexpr double FramePeriod = 0.01;

// The control messages of the game's channel 0 (hello, welcome, join, failure) and the first kind of
// actor bunch (an open).
constexpr uint8 ControlHello = 0;
constexpr uint8 ControlWelcome = 1;
constexpr uint8 ControlJoin = 2;
constexpr uint8 ControlFailure = 3;

struct FCounts
{
    int64 Opened = 0;
    int64 Refused = 0;
    int64 Dropped = 0;
    std::set<std::string> Reasons;

    void Print() const
    {
        std::printf("Links opened: %lld, refused: %lld, dropped: %lld\n", static_cast<long long>(Opened), static_cast<long long>(Refused),
                    static_cast<long long>(Dropped));
        for (const std::string& Reason : Reasons) std::printf("Refusal: %s\n", Reason.c_str());
        std::fflush(stdout);
    }
};

// One link of a flood: its transport peer and, once it speaks, its connection.
struct FLink
{
    std::unique_ptr<FNetPacketConnection> Connection;
    bool bHelloSent = false;
};

void SendHello(FNetPacketConnection& Connection)
{
    FBitWriter Writer;
    uint8 Type = ControlHello;
    FString Map = TEXT("Untitled");
    FString Options;
    Writer << Type << Map << Options;
    Connection.SendBunch(0, Writer, /*bReliable*/ true);
}

void SendJoin(FNetPacketConnection& Connection)
{
    FBitWriter Writer;
    uint8 Type = ControlJoin;
    Writer << Type;
    Connection.SendBunch(0, Writer, /*bReliable*/ true);
}

// A control message's type, and the text of a failure.
bool ReadControl(const FNetBunch& Bunch, uint8& OutType, FString& OutText)
{
    if (Bunch.ChannelIndex != 0) return false;
    FBitReader Reader = Bunch.MakeReader();
    Reader << OutType;
    if (OutType == ControlFailure) Reader << OutText;
    return !Reader.IsError();
}

int RunFlood(uint16 Port, const FString& From, int32 NumLinks, double Seconds, bool bSpeak)
{
    FENetTransport Transport(NumLinks + 8);
    if (!Transport.IsAvailable() || !Transport.BindLocalAddress(From))
    {
        std::fprintf(stderr, "TarnwickNetPeers: cannot send from %s\n", *From);
        return 2;
    }
    FCounts Counts;
    std::map<FNetPeerId, FLink> Links;
    auto Open = [&] {
        const FNetPeerId Peer = Transport.Connect(TEXT("127.0.0.1"), Port);
        if (Peer == InvalidNetPeerId) return;
        ++Counts.Opened;
        FLink& Link = Links[Peer];
        if (bSpeak) Link.Connection = std::make_unique<FNetPacketConnection>(Transport, Peer, ENetConnectionRole::Client);
    };
    const double Start = FPlatformTime::Seconds();
    while (FPlatformTime::Seconds() - Start < Seconds)
    {
        while (static_cast<int32>(Links.size()) < NumLinks) Open();
        FNetTransportEvent Event;
        while (Transport.Poll(Event))
        {
            const auto It = Links.find(Event.PeerId);
            if (It == Links.end()) continue;
            if (Event.Type == ENetTransportEventType::Datagram && It->second.Connection)
            {
                It->second.Connection->ReceivePacket(Event.Data.GetData(), Event.Data.Num());
            }
            else if (Event.Type == ENetTransportEventType::Disconnected)
            {
                if (!Event.Reason.IsEmpty())
                {
                    ++Counts.Refused;
                    Counts.Reasons.insert(std::string(*Event.Reason));
                }
                else
                {
                    ++Counts.Dropped;
                }
                Links.erase(It);
            }
        }
        for (auto It = Links.begin(); It != Links.end();)
        {
            FNetPacketConnection* Connection = It->second.Connection.get();
            if (Connection)
            {
                FNetBunch Bunch;
                while (Connection->PopReceivedBunch(Bunch))
                {
                    uint8 Type = 0;
                    FString Text;
                    if (ReadControl(Bunch, Type, Text) && Type == ControlFailure)
                    {
                        ++Counts.Refused;
                        Counts.Reasons.insert(std::string(*Text));
                    }
                }
                if (Connection->IsConnected() && !It->second.bHelloSent)
                {
                    SendHello(*Connection);
                    It->second.bHelloSent = true;
                }
                Connection->Tick(static_cast<float>(FramePeriod));
                if (Connection->IsClosed())
                {
                    // The host closed it, or it timed out: a new one takes its place.
                    ++Counts.Dropped;
                    Transport.Disconnect(It->first);
                    It = Links.erase(It);
                    continue;
                }
            }
            ++It;
        }
        Transport.Flush();
        FPlatformProcess::Sleep(static_cast<float>(FramePeriod));
    }
    Counts.Print();
    return 0;
}

int RunCycles(uint16 Port, const FString& From, int32 Cycles, double Seconds, bool bSamePlayer)
{
    const std::shared_ptr<const FNetPlayerIdentity> Same = FNetPlayerIdentity::Generate();
    FENetTransport Transport(4);
    if (!Transport.IsAvailable() || !Transport.BindLocalAddress(From))
    {
        std::fprintf(stderr, "TarnwickNetPeers: cannot send from %s\n", *From);
        return 2;
    }
    int32 Joined = 0;
    int32 Done = 0;
    const double Start = FPlatformTime::Seconds();
    while (Done < Cycles && FPlatformTime::Seconds() - Start < Seconds)
    {
        ++Done;
        const FNetPeerId Peer = Transport.Connect(TEXT("127.0.0.1"), Port);
        if (Peer == InvalidNetPeerId) break;
        FNetConnectionSettings Settings;
        Settings.Identity = bSamePlayer ? Same : FNetPlayerIdentity::Generate();
        FNetPacketConnection Connection(Transport, Peer, ENetConnectionRole::Client, Settings);
        bool bHelloSent = false;
        bool bJoinSent = false;
        bool bInGame = false;
        const double CycleStart = FPlatformTime::Seconds();
        // In the game once the host opens actor channels to the player (its controller among them).
        while (!bInGame && !Connection.IsClosed() && FPlatformTime::Seconds() - CycleStart < 10.0)
        {
            FNetTransportEvent Event;
            while (Transport.Poll(Event))
            {
                if (Event.PeerId != Peer) continue;
                if (Event.Type == ENetTransportEventType::Datagram) Connection.ReceivePacket(Event.Data.GetData(), Event.Data.Num());
                if (Event.Type == ENetTransportEventType::Disconnected) Connection.NotifyTransportDisconnected();
            }
            FNetBunch Bunch;
            while (Connection.PopReceivedBunch(Bunch))
            {
                uint8 Type = 0;
                FString Text;
                if (Bunch.ChannelIndex != 0)
                {
                    bInGame = bJoinSent;
                }
                else if (ReadControl(Bunch, Type, Text) && Type == ControlWelcome && !bJoinSent)
                {
                    SendJoin(Connection);
                    bJoinSent = true;
                }
            }
            if (Connection.IsConnected() && !bHelloSent)
            {
                SendHello(Connection);
                bHelloSent = true;
            }
            Connection.Tick(static_cast<float>(FramePeriod));
            Transport.Flush();
            FPlatformProcess::Sleep(static_cast<float>(FramePeriod));
        }
        Joined += bInGame ? 1 : 0;
        // Leaves as a player does: the close goes out, then the link.
        Connection.Close();
        Transport.Flush();
        Transport.Disconnect(Peer);
        for (int32 Frame = 0; Frame < 5; ++Frame)
        {
            FNetTransportEvent Event;
            while (Transport.Poll(Event)) {}
            Transport.Flush();
            FPlatformProcess::Sleep(static_cast<float>(FramePeriod));
        }
    }
    std::printf("Cycles joined: %d of %d\n", Joined, Done);
    std::fflush(stdout);
    return 0;
}

bool ParseInt(const char* Text, long Min, long Max, long& Out)
{
    char* End = nullptr;
    Out = std::strtol(Text, &End, 10);
    return End && *End == '\0' && Out >= Min && Out <= Max;
}

int Usage()
{
    std::fprintf(stderr, "usage: TarnwickNetPeers silent|hello-only <port> <from> <links> <seconds>\n"
                         "       TarnwickNetPeers cycle|rejoin <port> <from> <cycles> [<seconds>]\n");
    return 2;
}
}

int main(int Argc, char** Argv)
{
    if (Argc < 5) return Usage();
    // The handshake is bound to the game's name: a peer of another game does not get in.
    FApp::SetProjectName(TEXT("Tarnwick"));
    const std::string Mode = Argv[1];
    long Port = 0, Count = 0, Seconds = 120;
    if (!ParseInt(Argv[2], 1, 65535, Port) || !ParseInt(Argv[4], 1, 100000, Count)) return Usage();
    const FString From(Argv[3]);
    if (Mode == "silent" || Mode == "hello-only")
    {
        if (Argc != 6 || !ParseInt(Argv[5], 0, 3600, Seconds)) return Usage();
        return RunFlood(static_cast<uint16>(Port), From, static_cast<int32>(Count), static_cast<double>(Seconds), Mode == "hello-only");
    }
    if (Mode == "cycle" || Mode == "rejoin")
    {
        if (Argc > 6 || (Argc == 6 && !ParseInt(Argv[5], 1, 3600, Seconds))) return Usage();
        return RunCycles(static_cast<uint16>(Port), From, static_cast<int32>(Count), static_cast<double>(Seconds), Mode == "rejoin");
    }
    return Usage();
}
