/*
 * Checks where a remote function runs when called on the server, the owning client or elsewhere,
 * and how the calls that travel arrive. Most tests get a server actor and its copy on the owning
 * client from SpawnOwnedBy, call on one end, tick, and read what the other end recorded. The
 * callspace checks ask for the decision without making the call. Filters on the loopback network
 * drop datagrams, and log captures show the warnings for calls that are refused.
 */
#include "Engine/ActorChannel.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"
#include "GameFramework/WorldSettings.h"
#include "NetTestHelpers.h"
#include "NetTestTypes.h"
#include "Serialization/BitArchive.h"
#include "UObject/Class.h"

#include <gtest/gtest.h>

using namespace NetTestHelpers;

namespace
{
// Asks where a call would run, without running it. The name must be a function of the object's
// class, since the lookup's result goes straight on.
int32 Callspace(UObject* Object, const TCHAR* FunctionName)
{
    return Object->GetFunctionCallspace(Object->FindFunction(FName(FunctionName)), nullptr);
}
}

TEST(NetRemoteCalls, CallspacesFollowRoleAndOwnership)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    FOwnedActor Owned = SpawnOwnedBy(Session, 0);
    ASSERT_NE(Owned.Client, nullptr);
    ANetTestActor* Unowned = Session.FindClientCopy(1, Owned.Server);
    ASSERT_NE(Unowned, nullptr);

    // The owning client sends its server calls; another client has no connection to send them on.
    EXPECT_EQ(Callspace(Owned.Client, TEXT("ServerAdd")), FunctionCallspace::Remote);
    {
        // Opened before the call because the warning is logged while the callspace is worked out.
        // Absorbed means the call neither runs here nor is sent.
        FLogCapture Capture;
        EXPECT_EQ(Callspace(Unowned, TEXT("ServerAdd")), FunctionCallspace::Absorbed);
        EXPECT_TRUE(Capture.Contains(TEXT("No owning connection for actor"), ELogVerbosity::Warning));
    }
    // On the server: server functions run here, client functions go to the owner, multicasts both.
    EXPECT_EQ(Callspace(Owned.Server, TEXT("ServerAdd")), FunctionCallspace::Local);
    EXPECT_EQ(Callspace(Owned.Server, TEXT("ClientNote")), FunctionCallspace::Remote);
    // The two are flags, so a multicast made on the server has both bits set.
    EXPECT_EQ(Callspace(Owned.Server, TEXT("MulticastPing")), FunctionCallspace::Local | FunctionCallspace::Remote);
    // On a client, client functions and multicasts run locally.
    EXPECT_EQ(Callspace(Owned.Client, TEXT("ClientNote")), FunctionCallspace::Local);
    EXPECT_EQ(Callspace(Owned.Client, TEXT("MulticastPing")), FunctionCallspace::Local);

    // Owned by the listen server's own player: client functions run on the server.
    FActorSpawnParameters Params;
    Params.Owner = Session.Server()->GetFirstPlayerController();
    ANetTestActor* HostOwned = Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
    EXPECT_EQ(Callspace(HostOwned, TEXT("ClientNote")), FunctionCallspace::Local);
    // Nobody's: a client function has no one to go to.
    ANetTestActor* Nobodys = Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    EXPECT_EQ(Callspace(Nobodys, TEXT("ClientNote")), FunctionCallspace::Absorbed);
}

TEST(NetRemoteCalls, StandaloneWorldsRunEverythingLocally)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({.Map = TEXT("Standalone")}));
    ANetTestActor* Actor = Loop.GetWorld()->SpawnActor<ANetTestActor>();
    EXPECT_EQ(Callspace(Actor, TEXT("ServerAdd")), FunctionCallspace::Local);
    Actor->ServerAdd(3);
    Actor->ClientNote(4);
    Actor->MulticastPing();
    // No tick lies between the calls and these checks, so each ran at once, and only once.
    EXPECT_EQ(Actor->ServerReceived, TArray<int32>({3}));
    EXPECT_EQ(Actor->ClientReceived, TArray<int32>({4}));
    EXPECT_EQ(Actor->MulticastCount, 1);
    Loop.Exit();
}

TEST(NetRemoteCalls, ReliableCallsArriveOnceAndInOrderUnderLoss)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    FOwnedActor Owned = SpawnOwnedBy(Session, 0);
    ASSERT_NE(Owned.Client, nullptr);

    // Set only after the actor has reached its client, so the loss strikes the calls and not the
    // setup.
    Session.Network().SetFilter(FLoopbackNetwork::DropEveryNth(3));
    TArray<int32> Expected;
    for (int32 Value = 1; Value <= 40; ++Value)
    {
        Owned.Client->ServerAdd(Value);
        // Ten times the value keeps the directions apart: 7 goes up while 70 comes down.
        Owned.Server->ClientNote(Value * 10);
        Expected.Add(Value);
        // Four calls each way share a frame, so order must hold within a frame as well as across
        // the ten frames.
        if (Value % 4 == 0) Session.Tick(1);
    }
    // At least 40, so that a duplicate also ends the wait and then shows in the comparison below.
    // Lost calls must be sent again, hence the long limit.
    ASSERT_TRUE(Session.TickUntil([&] { return Owned.Server->ServerReceived.Num() >= 40 && Owned.Client->ClientReceived.Num() >= 40; }, 600));
    Session.Network().ClearFilter();
    EXPECT_EQ(Owned.Server->ServerReceived, Expected);
    for (int32 Index = 0; Index < 40; ++Index) EXPECT_EQ(Owned.Client->ClientReceived[Index], (Index + 1) * 10);
    // Without a drop the test would prove nothing about loss.
    EXPECT_GT(Session.Network().GetNumDatagramsDropped(), 0);
    // The calls ran on the other end only.
    EXPECT_TRUE(Owned.Client->ServerReceived.IsEmpty());
    EXPECT_TRUE(Owned.Server->ClientReceived.IsEmpty());
}

TEST(NetRemoteCalls, UnreliableCallsMayBeLostButNeverDuplicated)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    FOwnedActor Owned = SpawnOwnedBy(Session, 0);
    ASSERT_NE(Owned.Client, nullptr);
    Session.Network().SetFilter(FLoopbackNetwork::DropEveryNth(2));
    for (int32 Value = 1; Value <= 20; ++Value)
    {
        Owned.Client->ServerUnreliable(Value);
        // A tick after each call spreads the calls over frames, so that some get lost while others
        // arrive.
        Session.Tick(1);
    }
    Session.Network().ClearFilter();
    Session.Tick(10);
    EXPECT_LT(Owned.Server->ServerReceived.Num(), 20);
    // Strictly rising values rule out both repeats and reordering: 1, 3, 5 passes and 1, 3, 3
    // fails.
    for (int32 Index = 1; Index < Owned.Server->ServerReceived.Num(); ++Index)
    {
        EXPECT_GT(Owned.Server->ServerReceived[Index], Owned.Server->ServerReceived[Index - 1]);
    }
}

TEST(NetRemoteCalls, MulticastsRunOnTheServerAndEveryClient)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = Session.Server()->SpawnActor<ANetTestActor>();
    ANetTestActor* First = nullptr;
    ANetTestActor* Second = nullptr;
    // Both copies must exist before the multicast, since it can run only on clients that have the
    // actor.
    ASSERT_TRUE(Session.TickUntil([&] {
        First = Session.FindClientCopy(0, Actor);
        Second = Session.FindClientCopy(1, Actor);
        return First && Second;
    }));
    Actor->MulticastPing();
    EXPECT_EQ(Actor->MulticastCount, 1);
    ASSERT_TRUE(Session.TickUntil([&] { return First->MulticastCount == 1 && Second->MulticastCount == 1; }, 60));
    // A multicast called on a client stays there.
    First->MulticastPing();
    // Gives a stray call time to arrive, so that the unchanged counts mean something.
    Session.Tick(10);
    EXPECT_EQ(First->MulticastCount, 2);
    EXPECT_EQ(Actor->MulticastCount, 1);
    EXPECT_EQ(Second->MulticastCount, 1);
}

TEST(NetRemoteCalls, ObjectParametersResolveOnTheServer)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    FOwnedActor Owned = SpawnOwnedBy(Session, 0);
    ASSERT_NE(Owned.Client, nullptr);
    ANetTestActor* Other = Session.Server()->SpawnActor<ANetTestActor>();
    ANetTestActor* OtherCopy = nullptr;
    ASSERT_TRUE(Session.TickUntil([&] { return (OtherCopy = Session.FindClientCopy(0, Other)) != nullptr; }));
    // The client passes its own copy, a different object from the server's; the reference must
    // come out as the server's actor.
    Owned.Client->ServerPoint(OtherCopy);
    ASSERT_TRUE(Session.TickUntil([&] { return Owned.Server->ReceivedRef != nullptr; }, 60));
    EXPECT_EQ(Owned.Server->ReceivedRef.Get(), Other);
    // Stable objects travel by path: the client's world settings name the server's.
    Owned.Client->ServerPoint(Session.Client(0)->GetWorldSettings());
    // Waits for the exact object, since the earlier call already left a non-null reference here.
    ASSERT_TRUE(Session.TickUntil([&] { return Owned.Server->ReceivedRef.Get() == Session.Server()->GetWorldSettings(); }, 60));
    Owned.Client->ServerPoint(nullptr);
    ASSERT_TRUE(Session.TickUntil([&] { return Owned.Server->ReceivedRef == nullptr; }, 60));
}

TEST(NetRemoteCalls, ServerCallsOnActorsTheCallerDoesNotOwnAreDropped)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    FOwnedActor Owned = SpawnOwnedBy(Session, 0);
    ASSERT_NE(Owned.Client, nullptr);
    ANetTestActor* Intruder = Session.FindClientCopy(1, Owned.Server);
    ASSERT_NE(Intruder, nullptr);
    // The second client claims the actor for itself and calls.
    Intruder->SetOwner(Session.ClientController(1));
    ASSERT_EQ(Callspace(Intruder, TEXT("ServerAdd")), FunctionCallspace::Remote);
    FLogCapture Capture;
    Intruder->ServerAdd(666);
    Owned.Client->ServerAdd(1);
    ASSERT_TRUE(Session.TickUntil([&] { return Owned.Server->ServerReceived.Num() == 1; }, 60));
    // The two calls come over separate connections, so the intruder's may arrive after the
    // owner's; these frames give it time to show up.
    Session.Tick(5);
    EXPECT_EQ(Owned.Server->ServerReceived, TArray<int32>({1}));
    EXPECT_TRUE(Capture.Contains(TEXT("Rejected server call ServerAdd"), ELogVerbosity::Warning));
}

TEST(NetRemoteCalls, ComponentCallsTravelThroughTheirOwner)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    FOwnedActor Owned = SpawnOwnedBy(Session, 0);
    ASSERT_NE(Owned.Client, nullptr);
    UNetTestComponent* ClientPart = Owned.Client->Part;
    EXPECT_EQ(Callspace(ClientPart, TEXT("ServerSetLevel")), FunctionCallspace::Remote);
    ClientPart->ServerSetLevel(6);
    // The caller's own component does not change at the call; it waits for the server's value to
    // replicate.
    EXPECT_EQ(ClientPart->Level, 0);
    ASSERT_TRUE(Session.TickUntil([&] { return Owned.Server->Part->Level == 6; }, 60));
    // And the change comes back as replicated state.
    ASSERT_TRUE(Session.TickUntil([&] { return ClientPart->Level == 6; }, 60));
}

TEST(NetRemoteCalls, TextArgumentsLongerThanANameArrive)
{
    // A function's name is read under the names' 1024-byte limit; the text arguments after it are
    // not, so a console line of a few thousand characters reaches the server's own checks.
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    FOwnedActor Owned = SpawnOwnedBy(Session, 0);
    ASSERT_NE(Owned.Client, nullptr);
    // Lengths at the limit, one past it and far past it: 1024, 1025 and 5000 characters. A
    // different letter in each would reveal a mix-up.
    const TArray<FString> Texts{FString::ChrN(FBitArchive::MaxNameLength, TEXT('a')), FString::ChrN(FBitArchive::MaxNameLength + 1, TEXT('b')),
                                FString::ChrN(5000, TEXT('c'))};
    for (const FString& Text : Texts) Owned.Client->ServerText(Text);
    ASSERT_TRUE(Session.TickUntil([&] { return Owned.Server->ServerTexts.Num() == Texts.Num(); }, 120));
    EXPECT_EQ(Owned.Server->ServerTexts, Texts);
}
