// A host under traffic it did not ask for: a frame takes a bounded share of what arrives, text from
// clients never becomes names the host keeps, and links that stop on their way in lose their place.

#include "Engine/ActorChannel.h"
#include "Engine/Engine.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "Logging/LogCapture.h"
#include "Net/ENetTransport.h"
#include "Net/LoopbackTransport.h"
#include "Net/NetPacketConnection.h"
#include "NetTestHelpers.h"
#include "NetTestTypes.h"
#include "Serialization/BitWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

using namespace NetTestHelpers;

namespace
{
// A listening transport with one peer that never stops sending: every poll has another datagram.
class FEndlessTransport : public INetTransport
{
public:
    explicit FEndlessTransport(int32 InDatagramBytes) : DatagramBytes(InDatagramBytes) {}

    bool Listen(uint16, const FString&) override { return true; }
    FNetPeerId Connect(const FString&, uint16) override { return InvalidNetPeerId; }
    bool Send(FNetPeerId, const uint8*, int32) override { return true; }
    void Flush() override {}
    bool Poll(FNetTransportEvent& OutEvent) override
    {
        OutEvent = FNetTransportEvent();
        OutEvent.PeerId = 1;
        if (!bAnnounced)
        {
            bAnnounced = true;
            OutEvent.Type = ENetTransportEventType::Connected;
            return true;
        }
        OutEvent.Type = ENetTransportEventType::Datagram;
        OutEvent.Data.SetNumZeroed(DatagramBytes);
        ++Polled;
        return true;
    }
    void Disconnect(FNetPeerId) override {}
    void Close() override {}
    bool IsListening() const override { return true; }
    uint16 GetLocalPort() const override { return 7777; }
    bool IsPeerConnected(FNetPeerId PeerId) const override { return PeerId == 1; }
    FString GetPeerAddress(FNetPeerId) const override { return TEXT("10.0.0.9:4000"); }
    int32 GetMaxDatagramSize() const override { return 1200; }

    int64 Polled = 0;

private:
    int32 DatagramBytes = 0;
    bool bAnnounced = false;
};

// A client's call with the name and the parameter text it chooses, on the channel of an actor it owns.
void SendForgedCall(UNetConnection* ToServer, AActor* ClientCopy, const FString& FunctionName, const FString& TagText)
{
    const FActorChannel* Channel = ToServer->FindActorChannel(ClientCopy);
    ASSERT_NE(Channel, nullptr);
    FBitWriter Writer;
    Writer.WriteInt(static_cast<uint32>(EActorBunchKind::Call), static_cast<uint32>(EActorBunchKind::Max));
    Writer.WriteIntPacked(Channel->GetActorGUID().Value);
    Writer.WriteIntPacked(0);
    FString Name = FunctionName;
    FString Tag = TagText;
    Writer << Name << Tag;
    ToServer->GetPacketConnection()->SendBunch(static_cast<uint32>(Channel->GetChannelIndex()), Writer, true);
}

// Text no name of this process has ever been made from.
FString FreshText(const char* What, int32 Index)
{
    return FString((std::string("NeverNamed_") + What + "_" + std::to_string(::getpid()) + "_" + std::to_string(Index)).c_str());
}
}

// Each budget alone ends the frame's receiving while datagrams keep coming; what is left waits.
TEST(NetHostTraffic, AFrameTakesABudgetedShareOfAnEndlessStream)
{
    struct FCase
    {
        const char* Name;
        int32 Packets;
        int64 Bytes;
        float Seconds;
        int32 DatagramBytes;
        int32 WantAtMost;
    };
    const FCase Cases[] = {
        {"packets", 50, 0, 0.0f, 16, 50},
        {"bytes", 0, 10 * 1000, 0.0f, 1000, 10},
        // Only the time bounds this one: a frame of a few milliseconds takes far fewer than a million.
        {"time", 0, 0, 0.003f, 16, 1000000},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FEndlessTransport Transport(Case.DatagramBytes);
        UNetDriver* Driver = NewObject<UNetDriver>();
        Driver->MaxReceivePacketsPerFrame = Case.Packets;
        Driver->MaxReceiveBytesPerFrame = Case.Bytes;
        Driver->MaxReceiveSecondsPerFrame = Case.Seconds;
        ASSERT_TRUE(Driver->InitListen(nullptr, 7777, Transport));
        const double Start = FPlatformTime::Seconds();
        Driver->TickDispatch(1.0f / 30.0f);
        const double Took = FPlatformTime::Seconds() - Start;
        EXPECT_TRUE(Driver->bLastDispatchHitBudget);
        EXPECT_GT(Driver->LastDispatchEvents, 1);
        EXPECT_LE(Driver->LastDispatchEvents, Case.WantAtMost + 1);
        EXPECT_LT(Took, 1.0);
        // The next frame takes its own share, and the stream's junk counts against its sender.
        const int64 PolledBefore = Transport.Polled;
        Driver->TickDispatch(1.0f / 30.0f);
        EXPECT_GT(Transport.Polled, PolledBefore);
        Driver->Shutdown();
        Driver->MarkAsGarbage();
    }
}

// A UDP transport waits for traffic once between two flushes (a frame), not on every poll that
// finds nothing.
TEST(NetHostTraffic, AUdpPollWaitsOnlyOnceBetweenFlushes)
{
    FENetTransport Transport;
    ASSERT_TRUE(Transport.IsAvailable());
    ASSERT_TRUE(Transport.Listen(0, TEXT("127.0.0.1")));
    Transport.SetServiceTimeoutMs(FENetTransport::MaxServiceTimeoutMs);
    FNetTransportEvent Event;
    double Start = FPlatformTime::Seconds();
    EXPECT_FALSE(Transport.Poll(Event));
    const double First = FPlatformTime::Seconds() - Start;
    Start = FPlatformTime::Seconds();
    for (int32 Index = 0; Index < 20; ++Index) EXPECT_FALSE(Transport.Poll(Event));
    const double Again = FPlatformTime::Seconds() - Start;
    Transport.Flush();
    Start = FPlatformTime::Seconds();
    EXPECT_FALSE(Transport.Poll(Event));
    const double AfterFlush = FPlatformTime::Seconds() - Start;
    // Twenty waits would take a second; none takes a fortieth of it.
    EXPECT_GE(First, 0.03);
    EXPECT_LT(Again, 0.5);
    EXPECT_GE(AfterFlush, 0.03);
}

// Calls naming no function, and name arguments naming nothing, are refused and counted against the
// client; their text never enters the name table. A known name still arrives.
TEST(NetHostTraffic, TextFromAClientIsLookedUpNeverAddedAsANameAndUnknownNamesCount)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    const FOwnedActor Owned = SpawnOwnedBy(Session, 0);
    ASSERT_NE(Owned.Client, nullptr);
    UNetConnection* ToServer = Session.ClientDriver(0)->ServerConnection;
    UNetConnection* ToClient = Session.ServerDriver()->ClientConnections[0];

    SendForgedCall(ToServer, Owned.Client, TEXT("ServerTag"), TEXT("ServerAdd"));
    ASSERT_TRUE(Session.TickUntil([&] { return Owned.Server->ServerTags.Num() == 1; }, 60));
    EXPECT_EQ(Owned.Server->ServerTags[0], FName(TEXT("ServerAdd")));

    FLogCapture Capture;
    TArray<FString> Texts;
    for (int32 Index = 0; Index < 100 && !ToClient->IsClosed(); ++Index)
    {
        Texts.Add(FreshText("Function", Index));
        SendForgedCall(ToServer, Owned.Client, Texts.Last(), FString());
        Texts.Add(FreshText("Tag", Index));
        SendForgedCall(ToServer, Owned.Client, TEXT("ServerTag"), Texts.Last());
        Session.Tick(1);
    }
    Session.TickUntil([&] { return ToClient->IsClosed(); }, 60);
    EXPECT_TRUE(ToClient->IsClosed());
    EXPECT_EQ(ToClient->GetPacketConnection()->GetCloseReason(), ENetCloseReason::Misbehaving);
    EXPECT_EQ(Owned.Server->ServerTags.Num(), 1);
    for (const FString& Text : Texts) EXPECT_TRUE(FName(Text, FNAME_Find).IsNone()) << *Text;
}

namespace
{
// Far ends driven by hand, all from one address: the link's handshake, then whatever game
// messages the test sends.
struct FHandDrivenClients
{
    struct FLink
    {
        FNetPeerId Peer = InvalidNetPeerId;
        std::unique_ptr<FNetPacketConnection> Connection;
        // The texts of the refusals the server sent.
        TArray<FString> Failures;
    };
    FLoopbackTransport Transport;
    std::vector<FLink> Links;

    FHandDrivenClients(FNetTestSession& Session, int32 Count) : Transport(Session.Network())
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            FLink& Link = Links.emplace_back();
            Link.Peer = Transport.Connect(TEXT("127.0.0.1"), Session.GetPort());
            Link.Connection = std::make_unique<FNetPacketConnection>(Transport, Link.Peer, ENetConnectionRole::Client);
        }
    }
    FLink* Find(FNetPeerId Peer)
    {
        for (FLink& Link : Links)
        {
            if (Link.Peer == Peer) return &Link;
        }
        return nullptr;
    }
    bool AllConnected() const
    {
        for (const FLink& Link : Links)
        {
            if (!Link.Connection->IsConnected()) return false;
        }
        return true;
    }
    void Pump(float DeltaSeconds)
    {
        FNetTransportEvent Event;
        while (Transport.Poll(Event))
        {
            FLink* Link = Find(Event.PeerId);
            if (!Link) continue;
            if (Event.Type == ENetTransportEventType::Datagram) Link->Connection->ReceivePacket(Event.Data.GetData(), Event.Data.Num());
            if (Event.Type == ENetTransportEventType::Disconnected) Link->Connection->NotifyTransportDisconnected();
        }
        for (FLink& Link : Links)
        {
            FNetBunch Bunch;
            while (Link.Connection->PopReceivedBunch(Bunch))
            {
                FBitReader Reader = Bunch.MakeReader();
                uint8 Type = 0;
                FString Text;
                Reader << Type << Text;
                // The control messages: hello, welcome, join, failure.
                if (Bunch.ChannelIndex == 0 && Type == 3 && !Reader.IsError()) Link.Failures.Add(Text);
            }
            Link.Connection->Tick(DeltaSeconds);
        }
        Transport.Flush();
    }
    void SayHello(int32 Index)
    {
        FBitWriter Writer;
        uint8 Type = 0;
        FString Map = TEXT("NetTestMap");
        FString Options;
        Writer << Type << Map << Options;
        Links[Index].Connection->SendBunch(0, Writer, true);
    }
};
}

// A link that said its hello but never asks to join is dropped at its deadline and told why; a
// player that does join meanwhile stays.
TEST(NetHostTraffic, AWelcomedLinkThatNeverJoinsIsDroppedAndToldWhy)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    Session.ServerDriver()->ConnectionSettings.JoinTimeoutSeconds = 1.0f;
    FHandDrivenClients Idle(Session, 1);
    const float Step = Session.GetDeltaSeconds();
    ASSERT_TRUE(Session.TickUntil([&] { Idle.Pump(Step); return Idle.AllConnected(); }, 60));
    Idle.SayHello(0);
    UNetConnection* Waiting = nullptr;
    ASSERT_TRUE(Session.TickUntil([&] {
        Idle.Pump(Step);
        for (UNetConnection* Connection : Session.ServerDriver()->ClientConnections)
        {
            if (Connection->GetLoginState() == ENetLoginState::Welcomed) Waiting = Connection;
        }
        return Waiting != nullptr;
    }, 60));
    for (int32 Frame = 0; Frame < 10; ++Frame)
    {
        Session.Tick(1);
        Idle.Pump(Step);
    }
    EXPECT_FALSE(Waiting->IsClosed());
    ASSERT_TRUE(Session.TickUntil([&] { Idle.Pump(Step); return Waiting->IsClosed(); }, 90));
    const TArray<FString>& Failures = Idle.Links[0].Failures;
    Session.TickUntil([&] { Idle.Pump(Step); return Failures.Num() > 0; }, 30);
    ASSERT_EQ(Failures.Num(), 1);
    EXPECT_EQ(Failures[0], FString(TEXT("The join did not come in time.")));
    EXPECT_FALSE(Session.ServerDriver()->ClientConnections[0]->IsClosed());
    EXPECT_NE(Session.ServerControllerOf(0), nullptr);
}

// Links that come up and never speak cannot keep a player out: a new link takes the place of the
// oldest silent one once the waiting room is full, and the player still joins.
TEST(NetHostTraffic, SilentLinksMakeRoomForAPlayerThatJoins)
{
    FNetTestSession Session({.NumClients = 0});
    ASSERT_TRUE(Session.IsReady());
    UNetDriver* Server = Session.ServerDriver();
    Server->MaxWaitingConnections = 4;
    Server->MaxConnectionsPerAddress = 0;
    FLoopbackTransport Silent(Session.Network());
    for (int32 Index = 0; Index < 6; ++Index) Silent.Connect(TEXT("127.0.0.1"), Session.GetPort());
    FNetTransportEvent Event;
    Session.TickUntil([&] { while (Silent.Poll(Event)) {} return Server->ClientConnections.Num() >= 6; }, 10);
    int32 Open = 0;
    for (UNetConnection* Connection : Server->ClientConnections) Open += Connection->IsClosed() ? 0 : 1;
    EXPECT_LE(Open, 4);
    const int32 Player = Session.AddClient(TEXT("?Name=Late"));
    ASSERT_NE(Player, INDEX_NONE);
    EXPECT_NE(Session.ServerControllerOf(Player), nullptr);
}

// Links from many addresses that say their hello and never join cannot hold the waiting room until
// their join deadline: once they have had their grace, a player coming up takes the place of the one
// welcomed longest ago (told why) and joins. Before the grace is over, a player is refused and told.
TEST(NetHostTraffic, LinksThatNeverJoinFromManyAddressesMakeRoomForAPlayerThatJoins)
{
    FNetTestSession Session({.NumClients = 0});
    ASSERT_TRUE(Session.IsReady());
    UNetDriver* Server = Session.ServerDriver();
    constexpr int32 Room = 4;
    Server->MaxWaitingConnections = Room;
    Server->WelcomedGraceSeconds = 1.0f;
    const float Step = Session.GetDeltaSeconds();
    // Each its own transport: its own address.
    std::vector<std::unique_ptr<FHandDrivenClients>> Stalled;
    for (int32 Index = 0; Index < Room; ++Index) Stalled.push_back(std::make_unique<FHandDrivenClients>(Session, 1));
    const auto PumpAll = [&] {
        for (const auto& Clients : Stalled) Clients->Pump(Step);
    };
    const auto CountState = [&](ENetLoginState State) {
        int32 Count = 0;
        for (UNetConnection* Connection : Server->ClientConnections) Count += !Connection->IsClosed() && Connection->GetLoginState() == State;
        return Count;
    };
    ASSERT_TRUE(Session.TickUntil([&] {
        PumpAll();
        for (const auto& Clients : Stalled) if (!Clients->AllConnected()) return false;
        return true;
    }, 60));
    for (const auto& Clients : Stalled) Clients->SayHello(0);
    ASSERT_TRUE(Session.TickUntil([&] { PumpAll(); return CountState(ENetLoginState::Welcomed) == Room; }, 60));
    std::set<FString> Addresses;
    for (UNetConnection* Connection : Server->ClientConnections) Addresses.insert(Connection->GetRemoteAddress());
    ASSERT_EQ(static_cast<int32>(Addresses.size()), Room);

    // Within the grace, every waiting link keeps its place: the early player is told to try again.
    const int32 Early = Session.AddClient(TEXT("?Name=Early"), /*bWaitForJoin*/ false);
    ASSERT_NE(Early, INDEX_NONE);
    FWorldContext* EarlyContext = GEngine->GetWorldContextFromGameInstance(Session.ClientGameInstance(Early));
    ASSERT_NE(EarlyContext, nullptr);
    Session.TickUntil([&] { PumpAll(); return Session.ClientDriver(Early) == nullptr || Session.ServerControllerOf(Early) != nullptr; }, 20);
    EXPECT_EQ(Session.ServerControllerOf(Early), nullptr);
    EXPECT_EQ(EarlyContext->PendingNetFailure, FString(TEXT("The server is busy with other players joining; try again.")));
    EXPECT_EQ(CountState(ENetLoginState::Welcomed), Room);
    for (const auto& Clients : Stalled) EXPECT_TRUE(Clients->Links[0].Failures.IsEmpty());

    // Past the grace (and well before the join deadline), the player gets in.
    ASSERT_LT(Server->WelcomedGraceSeconds * 2.0f, Server->ConnectionSettings.JoinTimeoutSeconds);
    for (int32 Frame = 0; Frame < static_cast<int32>(Server->WelcomedGraceSeconds / Step) + 1; ++Frame)
    {
        Session.Tick(1);
        PumpAll();
    }
    const int32 Player = Session.AddClient(TEXT("?Name=Late"), /*bWaitForJoin*/ false);
    ASSERT_NE(Player, INDEX_NONE);
    ASSERT_TRUE(Session.TickUntil([&] { PumpAll(); return Session.ServerControllerOf(Player) != nullptr; }, 120));
    int32 Told = 0;
    Session.TickUntil([&] {
        PumpAll();
        Told = 0;
        for (const auto& Clients : Stalled) Told += Clients->Links[0].Failures.Num();
        return Told > 0;
    }, 30);
    ASSERT_EQ(Told, 1);
    for (const auto& Clients : Stalled)
    {
        if (!Clients->Links[0].Failures.IsEmpty())
        {
            EXPECT_EQ(Clients->Links[0].Failures[0], FString(TEXT("The join did not come while other players waited to join; try again.")));
        }
    }
    EXPECT_EQ(CountState(ENetLoginState::Welcomed), Room - 1);
}

// A link over the limit of its address is told why when it says its hello, not left to time out.
TEST(NetHostTraffic, ALinkOverItsAddressLimitIsToldWhy)
{
    FNetTestSession Session({.NumClients = 0});
    ASSERT_TRUE(Session.IsReady());
    Session.ServerDriver()->MaxConnectionsPerAddress = 1;
    FHandDrivenClients Clients(Session, 2);
    const float Step = Session.GetDeltaSeconds();
    ASSERT_TRUE(Session.TickUntil([&] { Clients.Pump(Step); return Clients.AllConnected(); }, 60));
    Clients.SayHello(0);
    Clients.SayHello(1);
    const TArray<FString>& Refused = Clients.Links[1].Failures;
    Session.TickUntil([&] { Clients.Pump(Step); return Refused.Num() > 0; }, 60);
    ASSERT_EQ(Refused.Num(), 1);
    EXPECT_EQ(Refused[0], FString(TEXT("Too many connections from this address.")));
    EXPECT_TRUE(Clients.Links[0].Failures.IsEmpty());
}

TEST(NetHostTraffic, WarningsAboutRefusedLinksKeepToOneBudgetAndTellWhatTheyHeldBack)
{
    FNetTestSession Session({.NumClients = 0});
    ASSERT_TRUE(Session.IsReady());
    UNetDriver* Driver = Session.ServerDriver();
    Driver->MaxConnectionsPerAddress = 1;
    Driver->ConnectionSettings.WarningBurst = 5;
    Driver->ConnectionSettings.WarningsPerSecond = 1.0f;
    // Fewer than the waiting room holds, so that every link comes up.
    constexpr int32 Links = 14;
    FLogCapture Log;
    FHandDrivenClients Clients(Session, Links);
    const float Step = Session.GetDeltaSeconds();
    ASSERT_TRUE(Session.TickUntil([&] { Clients.Pump(Step); return Clients.AllConnected(); }, 60));
    for (int32 Index = 0; Index < Links; ++Index) Clients.SayHello(Index);
    int32 Told = 0;
    Session.TickUntil(
        [&] {
            Clients.Pump(Step);
            Told = 0;
            for (const FHandDrivenClients::FLink& Link : Clients.Links) Told += Link.Failures.Num();
            return Told >= Links - 1;
        },
        120);
    // Every refused link still hears why; the log holds a budget's worth of lines about them.
    EXPECT_EQ(Told, Links - 1);
    const double Seconds = Session.Server()->GetTimeSeconds();
    const int32 Budget = Driver->ConnectionSettings.WarningBurst + static_cast<int32>(Seconds * Driver->ConnectionSettings.WarningsPerSecond) + 1;
    const int32 Written = Log.Count(TEXT("Refusing a link from")) + Log.Count(TEXT("Refused "));
    EXPECT_GE(Written, Driver->ConnectionSettings.WarningBurst);
    EXPECT_LE(Written, Budget) << Seconds << " s";
    // After a quiet while, the next link over the limit is warned about, with how many were held back.
    Session.Tick(static_cast<int32>(2.0f / Step));
    FHandDrivenClients::FLink& Late = Clients.Links.emplace_back();
    Late.Peer = Clients.Transport.Connect(TEXT("127.0.0.1"), Session.GetPort());
    Late.Connection = std::make_unique<FNetPacketConnection>(Clients.Transport, Late.Peer, ENetConnectionRole::Client);
    FNetPacketConnection* LateConnection = Late.Connection.get();
    ASSERT_TRUE(Session.TickUntil([&] { Clients.Pump(Step); return LateConnection->IsConnected(); }, 60));
    bool bToldHeldBack = false;
    for (const FCapturedLogMessage& Message : Log.GetMessages())
    {
        const bool bAboutLinks = Message.Message.Contains(TEXT("more warnings about links held back"));
        if (bAboutLinks && !Message.Message.Contains(TEXT("(0 more warnings"))) bToldHeldBack = true;
    }
    EXPECT_TRUE(bToldHeldBack);
}

// A full waiting room gives a newcomer from a quiet address the place of a link of the address that
// holds the most there, even within that link's grace; what comes after the newcomer never takes
// its place while it joins.
TEST(NetHostTraffic, ACrowdedAddressGivesWayToAPlayerAndNeverTheNewcomersPlace)
{
    FNetTestSession Session({.NumClients = 0});
    ASSERT_TRUE(Session.IsReady());
    UNetDriver* Server = Session.ServerDriver();
    constexpr int32 Room = 4;
    Server->MaxWaitingConnections = Room;
    const float Step = Session.GetDeltaSeconds();
    // Two addresses, two links each, that say hello and never join: the room is full, every link
    // within its grace.
    std::vector<std::unique_ptr<FHandDrivenClients>> Crowds;
    for (int32 Index = 0; Index < 2; ++Index) Crowds.push_back(std::make_unique<FHandDrivenClients>(Session, 2));
    const auto PumpAll = [&] {
        for (const auto& Clients : Crowds) Clients->Pump(Step);
    };
    ASSERT_TRUE(Session.TickUntil([&] {
        PumpAll();
        for (const auto& Clients : Crowds) if (!Clients->AllConnected()) return false;
        return true;
    }, 60));
    for (const auto& Clients : Crowds) for (int32 Link = 0; Link < 2; ++Link) Clients->SayHello(Link);
    int32 Welcomed = 0;
    ASSERT_TRUE(Session.TickUntil([&] {
        PumpAll();
        Welcomed = 0;
        for (UNetConnection* Connection : Server->ClientConnections)
            Welcomed += !Connection->IsClosed() && Connection->GetLoginState() == ENetLoginState::Welcomed;
        return Welcomed == Room;
    }, 60));
    ASSERT_GT(Server->WelcomedGraceSeconds, 2.0f);

    const int32 Player = Session.AddClient(TEXT("?Name=Newcomer"), /*bWaitForJoin*/ false);
    ASSERT_NE(Player, INDEX_NONE);
    // More links of the crowded addresses come right behind it.
    for (const auto& Clients : Crowds)
    {
        FHandDrivenClients::FLink& Late = Clients->Links.emplace_back();
        Late.Peer = Clients->Transport.Connect(TEXT("127.0.0.1"), Session.GetPort());
        Late.Connection = std::make_unique<FNetPacketConnection>(Clients->Transport, Late.Peer, ENetConnectionRole::Client);
    }
    ASSERT_TRUE(Session.TickUntil([&] { PumpAll(); return Session.ServerControllerOf(Player) != nullptr; }, 120));
    FWorldContext* Context = GEngine->GetWorldContextFromGameInstance(Session.ClientGameInstance(Player));
    ASSERT_NE(Context, nullptr);
    EXPECT_TRUE(Context->PendingNetFailure.IsEmpty()) << *Context->PendingNetFailure;
    // The links that gave way were told why.
    int32 Told = 0;
    for (const auto& Clients : Crowds) for (const FHandDrivenClients::FLink& Link : Clients->Links) Told += Link.Failures.Num();
    EXPECT_GE(Told, 1);
}
