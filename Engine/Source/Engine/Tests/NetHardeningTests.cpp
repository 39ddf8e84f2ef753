// What a host does about clients that misbehave, idle or leave: links that are released, limits on
// what one client may hold or send, and calls checked before they run.

#include "Engine/ActorChannel.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/WorldSettings.h"
#include "Logging/LogCapture.h"
#include "Net/LoopbackTransport.h"
#include "Net/NetPacketConnection.h"
#include "NetTestHelpers.h"
#include "NetTestTypes.h"
#include "Serialization/BitWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <unordered_map>
#include <vector>

using namespace NetTestHelpers;

namespace
{
int32 CountActorsOf(UWorld* World, UClass* Class)
{
    int32 Count = 0;
    for (TActorIterator<AActor> It(World); It; ++It)
    {
        if (It->IsA(Class) && !It->IsActorBeingDestroyed()) ++Count;
    }
    return Count;
}

int32 CountWarnings(const FLogCapture& Capture)
{
    int32 Count = 0;
    for (const FCapturedLogMessage& Message : Capture.GetMessages(FName(TEXT("LogNet"))))
    {
        if (Message.Verbosity == ELogVerbosity::Warning) ++Count;
    }
    return Count;
}

FNetPeerId PeerOf(UNetConnection* Connection)
{
    return Connection->GetPacketConnection()->GetPeerId();
}
}

TEST(NetHardening, AClosedConnectionReleasesItsLinkAndTheLeavingPlayersPawn)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    APlayerController* Leaving = Session.ServerControllerOf(1);
    ANetTestPawn* Pawn = Session.Server()->SpawnActor<ANetTestPawn>(ANetTestPawn::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Pawn, nullptr);
    Leaving->Possess(Pawn);
    TWeakObjectPtr<APlayerController> WeakLeaving(Leaving);
    TWeakObjectPtr<ANetTestPawn> WeakPawn(Pawn);
    const FNetPeerId Peer = PeerOf(Session.ServerDriver()->ClientConnections[1]);
    INetTransport* ServerTransport = Session.ServerDriver()->GetTransport();
    ASSERT_TRUE(ServerTransport->IsPeerConnected(Peer));

    Session.ClientDriver(1)->ServerConnection->Close();
    ASSERT_TRUE(Session.TickUntil([&] { return !WeakLeaving.IsValid() || WeakLeaving->IsActorBeingDestroyed(); }, 120));
    Session.Tick(2);
    EXPECT_TRUE(!WeakPawn.IsValid() || WeakPawn->IsActorBeingDestroyed());
    EXPECT_FALSE(ServerTransport->IsPeerConnected(Peer));
    // The player who stays keeps everything.
    EXPECT_NE(Session.ServerControllerOf(0), nullptr);
    EXPECT_FALSE(Session.ServerDriver()->ClientConnections[0]->IsClosed());
}

TEST(NetHardening, LinksThatNeverSayHelloAreDropped)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    FLogCapture Capture;
    // One link that never starts the handshake, and one that completes it but never says the game's hello.
    FLoopbackTransport Silent(Session.Network());
    const FNetPeerId SilentPeer = Silent.Connect(TEXT("127.0.0.1"), Session.GetPort());
    FLoopbackTransport HalfWay(Session.Network());
    const FNetPeerId HalfPeer = HalfWay.Connect(TEXT("127.0.0.1"), Session.GetPort());
    FNetPacketConnection HalfConnection(HalfWay, HalfPeer, ENetConnectionRole::Client);
    auto PumpOwn = [&]
    {
        FNetTransportEvent Event;
        while (Silent.Poll(Event)) {}
        while (HalfWay.Poll(Event))
        {
            if (Event.Type == ENetTransportEventType::Datagram) HalfConnection.ReceivePacket(Event.Data.GetData(), Event.Data.Num());
        }
        HalfConnection.Tick(Session.GetDeltaSeconds());
        HalfWay.Flush();
    };
    Session.TickUntil([&] { PumpOwn(); return HalfConnection.IsConnected(); }, 60);
    ASSERT_TRUE(HalfConnection.IsConnected());
    EXPECT_EQ(Session.ServerDriver()->ClientConnections.Num(), 3);

    // Three seconds of game time, and the moment a closed link lingers.
    for (int32 Frame = 0; Frame < 130; ++Frame)
    {
        Session.Tick(1);
        PumpOwn();
    }
    EXPECT_EQ(Session.ServerDriver()->ClientConnections.Num(), 1);
    EXPECT_FALSE(Silent.IsPeerConnected(SilentPeer));
    EXPECT_FALSE(HalfWay.IsPeerConnected(HalfPeer));
    EXPECT_FALSE(Session.ServerDriver()->ClientConnections[0]->IsClosed());
}

TEST(NetHardening, OneAddressHoldsNoMoreLinksThanItsLimit)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    Session.ServerDriver()->MaxConnectionsPerAddress = 3;
    FLogCapture Capture;
    FLoopbackTransport Greedy(Session.Network());
    TArray<FNetPeerId> Peers;
    for (int32 Index = 0; Index < 5; ++Index) Peers.Add(Greedy.Connect(TEXT("127.0.0.1"), Session.GetPort()));
    FNetTransportEvent Event;
    for (int32 Frame = 0; Frame < 5; ++Frame)
    {
        Session.Tick(1);
        while (Greedy.Poll(Event)) {}
    }
    // The links past the limit come up only to be told why at their hello; one that never says it
    // goes at its hello deadline.
    int32 Admitted = 0;
    for (UNetConnection* Connection : Session.ServerDriver()->ClientConnections) Admitted += Connection->AdmissionRefusal.IsEmpty() ? 1 : 0;
    EXPECT_EQ(Admitted, 1 + 3);
    for (int32 Frame = 0; Frame < 130; ++Frame)
    {
        Session.Tick(1);
        while (Greedy.Poll(Event)) {}
    }
    int32 Connected = 0;
    for (const FNetPeerId Peer : Peers) Connected += Greedy.IsPeerConnected(Peer) ? 1 : 0;
    EXPECT_EQ(Connected, 0);
    EXPECT_EQ(Session.ServerDriver()->ClientConnections.Num(), 1);
}

TEST(NetHardening, AFloodOfMalformedBunchesClosesTheConnectionAfterAFewWarnings)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    const FOwnedActor Owned = SpawnOwnedBy(Session, 0);
    ASSERT_NE(Owned.Client, nullptr);
    UNetConnection* ToServer = Session.ClientDriver(0)->ServerConnection;
    UNetConnection* ToClient = Session.ServerDriver()->ClientConnections[0];
    const int32 Channel = ToServer->FindActorChannel(Owned.Client)->GetChannelIndex();

    FLogCapture Capture;
    // Clients send nothing but calls on actor channels: an update from one is malformed.
    for (int32 Index = 0; Index < 300; ++Index)
    {
        FBitWriter Writer;
        Writer.WriteInt(static_cast<uint32>(EActorBunchKind::Update), static_cast<uint32>(EActorBunchKind::Max));
        Writer.WriteIntPacked(static_cast<uint32>(Index));
        ToServer->GetPacketConnection()->SendBunch(static_cast<uint32>(Channel), Writer, true);
    }
    Session.TickUntil([&] { return ToClient->IsClosed(); }, 120);
    ASSERT_TRUE(ToClient->IsClosed());
    EXPECT_EQ(ToClient->GetPacketConnection()->GetCloseReason(), ENetCloseReason::Misbehaving);
    EXPECT_LE(CountWarnings(Capture), 20);
}

TEST(NetHardening, ServerCallsNeverReceiveNonFiniteNumbersUnlessTheirValidationTakesThem)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    const FOwnedActor Owned = SpawnOwnedBy(Session, 0);
    ASSERT_NE(Owned.Client, nullptr);
    FLogCapture Capture;
    Owned.Client->ServerSpeed(std::numeric_limits<float>::quiet_NaN());
    Owned.Client->ServerSpeed(std::numeric_limits<float>::infinity());
    Owned.Client->ServerSpeed(2.5f);
    Owned.Client->ServerCheckedSpeed(std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(Session.TickUntil([&] { return Owned.Server->ServerSpeeds.Num() == 2; }, 60));
    EXPECT_EQ(Owned.Server->ServerSpeeds[0], 2.5f);
    EXPECT_TRUE(std::isnan(Owned.Server->ServerSpeeds[1]));

    // A call its validation refuses is a broken rule: it does not run and the client is cut off.
    Owned.Client->ServerCheckedSpeed(-1.0f);
    UNetConnection* ToClient = Session.ServerDriver()->ClientConnections[0];
    ASSERT_TRUE(Session.TickUntil([&] { return ToClient->IsClosed(); }, 60));
    EXPECT_EQ(ToClient->GetPacketConnection()->GetCloseReason(), ENetCloseReason::ProtocolViolation);
    EXPECT_EQ(Owned.Server->ServerSpeeds.Num(), 2);
}

TEST(NetHardening, ObjectArgumentsResolveOnlyToWhatTheCallerWasSent)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    const FOwnedActor Owned = SpawnOwnedBy(Session, 0);
    ASSERT_NE(Owned.Client, nullptr);

    // What it was sent is taken.
    Owned.Client->ServerPoint(Owned.Client);
    ASSERT_TRUE(Session.TickUntil([&] { return Owned.Server->ReceivedRef != nullptr; }, 60));
    EXPECT_EQ(Owned.Server->ReceivedRef, Owned.Server);

    // Client 0 names the number of client 1's controller, which it was never sent.
    const FNetworkGUID Forged = Session.ServerDriver()->GetGUID(Session.ServerControllerOf(1));
    ASSERT_TRUE(Forged.IsDynamic());
    AActor* Local = Session.Client(0)->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    Session.ClientDriver(0)->GetGUIDCache().RegisterGUID(Forged, Local);
    Owned.Client->ServerAdd(1);
    Owned.Client->ServerPoint(Local);
    Owned.Client->ServerAdd(2);
    ASSERT_TRUE(Session.TickUntil([&] { return Owned.Server->ServerReceived.Num() == 2; }, 60));
    EXPECT_EQ(Owned.Server->ReceivedRef, nullptr);
}

// An object a client names by path outside the world is found by its full path, name by name
// under its outers; a bare name, which would ask for a search of every object, names nothing.
TEST(NetHardening, AnObjectNamedByAClientIsFoundByItsFullPathNeverByABareName)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    const FOwnedActor Owned = SpawnOwnedBy(Session, 0);
    ASSERT_NE(Owned.Client, nullptr);
    const AActor* Target = Session.Server()->GetWorldSettings();
    ASSERT_NE(Target, nullptr);
    struct FCase
    {
        const char* Name;
        FString Path;
        const AActor* Want;
    };
    const FCase Cases[] = {
        {"its full path", Target->GetPathName(), Target},
        {"its bare name", Target->GetName(), nullptr},
        {"its path decorated with a class", FString::Printf(TEXT("WorldSettings'%s'"), *Target->GetPathName()), nullptr},
        {"a path with an empty part", Target->GetPathName().Replace(TEXT(":"), TEXT("::")), nullptr},
    };
    UNetConnection* ToServer = Session.ClientDriver(0)->ServerConnection;
    const FActorChannel* Channel = ToServer->FindActorChannel(Owned.Client);
    ASSERT_NE(Channel, nullptr);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Owned.Server->ReceivedRef = nullptr;
        Owned.Server->ServerReceived.Reset();
        // ServerPoint with its reference written as the path alone, then a call that marks the end.
        FBitWriter Writer;
        Writer.WriteInt(static_cast<uint32>(EActorBunchKind::Call), static_cast<uint32>(EActorBunchKind::Max));
        Writer.WriteIntPacked(Channel->GetActorGUID().Value);
        Writer.WriteIntPacked(0);
        FString Function = TEXT("ServerPoint");
        Writer << Function;
        Writer.WriteIntPacked(FNetGUIDCache::PathOnlyGUID);
        Writer.WriteBit(false);
        Writer.WriteIntPacked(1);
        FString Path = Case.Path;
        Writer << Path;
        ToServer->GetPacketConnection()->SendBunch(static_cast<uint32>(Channel->GetChannelIndex()), Writer, true);
        Owned.Client->ServerAdd(1);
        ASSERT_TRUE(Session.TickUntil([&] { return Owned.Server->ServerReceived.Num() == 1; }, 60));
        EXPECT_EQ(Owned.Server->ReceivedRef, Case.Want) << *Case.Path;
    }
}

TEST(NetHardening, CallsBeyondAFramesBudgetWaitForTheNextFrames)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    const FOwnedActor Owned = SpawnOwnedBy(Session, 0);
    ASSERT_NE(Owned.Client, nullptr);
    const int32 Budget = Session.ServerDriver()->ServerCallBudgetPerFrame;
    ASSERT_GT(Budget, 0);
    const int32 NumCalls = Budget * 3 + 5;
    for (int32 Index = 0; Index < NumCalls; ++Index) Owned.Client->ServerAdd(Index);
    ASSERT_TRUE(Session.TickUntil([&] { return Owned.Server->ServerReceived.Num() > 0; }, 60));
    EXPECT_LE(Owned.Server->ServerReceived.Num(), Budget);
    ASSERT_TRUE(Session.TickUntil([&] { return Owned.Server->ServerReceived.Num() == NumCalls; }, 120));
    for (int32 Index = 0; Index < NumCalls; ++Index) EXPECT_EQ(Owned.Server->ServerReceived[Index], Index);
}

TEST(NetHardening, ClientsMakeOnlyReplicatedClassesOfTheGame)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    UNetConnection* ToClient = Session.ServerDriver()->ClientConnections[0];
    FLogCapture Capture;
    // A server that names a class no game actor replicates as (its game mode) gets nothing made.
    FBitWriter Writer;
    Writer.WriteInt(static_cast<uint32>(EActorBunchKind::Open), static_cast<uint32>(EActorBunchKind::Max));
    Writer.WriteIntPacked(100000u);
    Writer.WriteBit(false);
    FString ClassPath = AGameModeBase::StaticClass()->GetPathName();
    FString Name = TEXT("Forged");
    Writer << ClassPath << Name;
    double Zero = 0.0;
    for (int32 Index = 0; Index < 6; ++Index) Writer << Zero;
    const int32 Before = CountActorsOf(Session.Client(0), AGameModeBase::StaticClass());
    ToClient->GetPacketConnection()->SendBunch(900u, Writer, true);
    Session.Tick(5);
    EXPECT_EQ(CountActorsOf(Session.Client(0), AGameModeBase::StaticClass()), Before);
    EXPECT_GT(CountWarnings(Capture), 0);
}

TEST(NetHardening, ChannelIndicesAreReusedLowestFirstUpToTheLimit)
{
    FLoopbackNetwork Network;
    FLoopbackTransport Transport(Network);
    FNetConnectionSettings Settings;
    Settings.MaxChannels = 5;
    UNetConnection* Connection = NewObject<UNetConnection>();
    Connection->InitConnection(nullptr, Transport, 1, ENetConnectionRole::Server, Settings);
    TArray<int32> Made;
    for (int32 Index = 0; Index < 4; ++Index) Made.Add(Connection->CreateChannel()->GetChannelIndex());
    EXPECT_EQ(Made, TArray<int32>({1, 2, 3, 4}));
    EXPECT_EQ(Connection->CreateChannel(), nullptr);
    Connection->RemoveChannel(3);
    Connection->RemoveChannel(2);
    EXPECT_EQ(Connection->CreateChannel()->GetChannelIndex(), 2);
    EXPECT_EQ(Connection->CreateChannel()->GetChannelIndex(), 3);
    EXPECT_EQ(Connection->CreateChannel(), nullptr);
    EXPECT_EQ(Connection->GetNumChannels(), 4);
}

// Channels are found by their actor's GUID through many opens, closes and re-assignments, in a
// shuffled order, as a plain map of the same steps finds them (GUIDs of every kind: two apart as
// the server gives them, and ones that crowd the same part of the table).
TEST(NetHardening, ChannelsAreFoundByTheirActorsGuidThroughOpensAndCloses)
{
    FLoopbackNetwork Network;
    FLoopbackTransport Transport(Network);
    FNetConnectionSettings Settings;
    Settings.MaxChannels = 4096;
    UNetConnection* Connection = NewObject<UNetConnection>();
    Connection->InitConnection(nullptr, Transport, 1, ENetConnectionRole::Server, Settings);
    std::mt19937 Random(11);
    std::vector<uint32> Guids;
    for (uint32 Index = 0; Index < 1500; ++Index) Guids.push_back(3 + 2 * Index);
    for (uint32 Index = 1; Index <= 500; ++Index) Guids.push_back(Index << 20);
    std::unordered_map<uint32, int32> Expected;
    std::unordered_map<uint32, FActorChannel*> ByGuid;
    auto CheckAll = [&](const char* Step)
    {
        for (const uint32 Guid : Guids)
        {
            FActorChannel* Found = Connection->FindActorChannel(FNetworkGUID(Guid));
            const auto It = Expected.find(Guid);
            if (It == Expected.end()) ASSERT_EQ(Found, nullptr) << Step << ": " << Guid;
            else ASSERT_TRUE(Found && Found->GetChannelIndex() == It->second) << Step << ": " << Guid;
        }
    };
    std::shuffle(Guids.begin(), Guids.end(), Random);
    for (const uint32 Guid : Guids)
    {
        FActorChannel* Channel = Connection->CreateChannel();
        ASSERT_NE(Channel, nullptr);
        Connection->SetChannelActor(*Channel, nullptr, FNetworkGUID(Guid));
        Expected[Guid] = Channel->GetChannelIndex();
        ByGuid[Guid] = Channel;
    }
    CheckAll("opened");
    std::shuffle(Guids.begin(), Guids.end(), Random);
    for (size_t Index = 0; Index < Guids.size(); Index += 2)
    {
        Connection->RemoveChannel(ByGuid[Guids[Index]]->GetChannelIndex());
        Expected.erase(Guids[Index]);
        ByGuid.erase(Guids[Index]);
    }
    CheckAll("half closed");
    // A channel given another actor is found by the new GUID only.
    for (size_t Index = 1; Index + 2 < Guids.size(); Index += 6)
    {
        FActorChannel* Channel = ByGuid[Guids[Index]];
        Connection->SetChannelActor(*Channel, nullptr, FNetworkGUID(Guids[Index + 1]));
        Expected.erase(Guids[Index]);
        ByGuid.erase(Guids[Index]);
        Expected[Guids[Index + 1]] = Channel->GetChannelIndex();
        ByGuid[Guids[Index + 1]] = Channel;
    }
    CheckAll("moved");
    for (size_t Index = 0; Index < Guids.size(); Index += 2)
    {
        if (ByGuid.count(Guids[Index]) != 0) continue;
        FActorChannel* Channel = Connection->CreateChannel();
        ASSERT_NE(Channel, nullptr);
        Connection->SetChannelActor(*Channel, nullptr, FNetworkGUID(Guids[Index]));
        Expected[Guids[Index]] = Channel->GetChannelIndex();
        ByGuid[Guids[Index]] = Channel;
    }
    CheckAll("reopened");
    EXPECT_EQ(Connection->GetNumChannels(), static_cast<int32>(Expected.size()));
}

TEST(NetHardening, AConnectionOutOfChannelsSaysSoOnce)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    // A late joiner whose connection has few channels: the game's own actors fill them.
    Session.ServerDriver()->ConnectionSettings.MaxChannels = 8;
    FLogCapture Capture;
    ASSERT_NE(Session.AddClient(TEXT("?Name=Late")), INDEX_NONE);
    for (int32 Index = 0; Index < 20; ++Index)
    {
        Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    }
    Session.Tick(10);
    EXPECT_EQ(Capture.GetMessages(FName(TEXT("LogNet"))).FilterByPredicate([](const FCapturedLogMessage& Message)
                                                                           { return Message.Message.Contains(TEXT("No free channel")); }).Num(),
              1);
}
