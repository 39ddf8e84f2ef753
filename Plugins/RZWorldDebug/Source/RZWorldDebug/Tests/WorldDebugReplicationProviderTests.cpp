// The replication provider over a listen server with its host and two clients joined in one process:
// the kinds, relevancy settings and keys of the replicated actors, the channel state for the observed
// client, what a client received, and the notes of a world without a network.

#include "Capture/RZ_WorldDebugReplication.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameStateBase.h"
#include "WorldDebugTestSupport.h"

#include <limits>

// A replicated actor with a root, placed where it is put.
class ATwReplicationTestActor : public AActor
{
    DECLARE_CLASS(ATwReplicationTestActor, AActor)

public:
    ATwReplicationTestActor()
    {
        // Set in the constructor, so spawning one on the server is enough to have it replicated.
        bReplicates = true;
        // The root holds the location of an actor; without one the spawn location would have
        // nowhere to go and the position checks nothing to read.
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    }
};
IMPLEMENT_CLASS(ATwReplicationTestActor);

// A pawn class of the tests' own. Its kind has to come from its base class or from the player
// controlling it, since the class itself is not known to the provider.
class ATwReplicationTestPawn : public APawn
{
    DECLARE_CLASS(ATwReplicationTestPawn, APawn)

public:
    ATwReplicationTestPawn()
    {
        bReplicates = true;
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    }
};
IMPLEMENT_CLASS(ATwReplicationTestPawn);

// Used as a class and never spawned: it stands for a type derived from AInfo in the test of kinds.
class ATwReplicationTestWorldState : public AInfo
{
    DECLARE_CLASS(ATwReplicationTestWorldState, AInfo)

public:
    ATwReplicationTestWorldState() = default;
};
IMPLEMENT_CLASS(ATwReplicationTestWorldState);

namespace
{
using WorldDebugTest::FactLines;
// Reaches 10 km from the origin to each side in centimetres, so the bounds don't filter out the
// actors of the fixture.
const FBox2D WholeMap(FVector2D(-1.0e6, -1.0e6), FVector2D(1.0e6, 1.0e6));

// Gives -1 without a controller or a player state, so a missing player shows up as a failed
// comparison and not as a crash.
int32 PlayerIdOf(const APlayerController* Controller)
{
    const APlayerState* State = Controller ? Controller->GetPlayerState<APlayerState>() : nullptr;
    return State ? State->GetPlayerId() : -1;
}

// Asks for the replication layer alone. Whether a client was given is kept in bHasClient, because
// ClientId is 0 both for no client and for a client with the id 0.
FRZ_WorldDebugQuery ReplicationQuery(std::optional<int32> ClientId = std::nullopt, const FString& Selected = FString())
{
    FRZ_WorldDebugQuery Query;
    Query.LayerMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Replication);
    Query.bHasClient = ClientId.has_value();
    Query.ClientId = ClientId.value_or(0);
    Query.SelectedKey = Selected;
    return Query;
}

// Returns a marker when no note has this label, which keeps a missing note apart from one with an
// empty value.
FString AvailabilityOf(const FRZ_WorldDebugFrame& Frame, const TCHAR* Label)
{
    for (const FRZ_WorldDebugFact& Fact : Frame.Availability)
    {
        if (Fact.Label == Label) return Fact.Value;
    }
    return TEXT("<none>");
}
}

// Each test gets a new session with a host and two clients, and one actor for each situation: a
// plain one, a pawn with a player, a pawn without one, a dormant actor and one that isn't
// replicated. The members point to the server's objects; the copies on a client are looked up
// through the session.
class FWorldDebugReplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Session.IsReady());
        UWorld* Server = Session.Server();
        // On a listen server the host's controller is the local one; those of the joined clients
        // belong to remote connections.
        for (const TWeakObjectPtr<AActor>& Weak : Server->PlayerControllerList)
        {
            APlayerController* Controller = Cast<APlayerController>(Weak.Get());
            if (Controller && Controller->IsLocalController()) Host = Controller;
        }
        ASSERT_NE(Host, nullptr);
        Plain = Spawn<ATwReplicationTestActor>(FVector(100.0, 0.0, 0.0));
        Guest = Spawn<ATwReplicationTestPawn>(FVector(200.0, 0.0, 0.0));
        // Being controlled is the one difference between Guest and Wanderer, which have the same
        // class. Client 0 is the observed client in most tests.
        Session.ServerControllerOf(0)->Possess(Guest);
        Wanderer = Spawn<ATwReplicationTestPawn>(FVector(300.0, 0.0, 0.0));
        Sleeper = Spawn<ATwReplicationTestActor>(FVector(400.0, 0.0, 0.0));
        Local = Spawn<ATwReplicationTestActor>(FVector(500.0, 0.0, 0.0));
        // The same class as Plain but with replication switched off, so its absence from a frame
        // is due to this setting and not to its type.
        Local->SetReplicates(false);
        // Sleeper has to reach both clients before it is put to sleep, so that the tests see a
        // channel that was open and then went dormant.
        ASSERT_TRUE(Session.TickUntil([&] {
            return Session.FindClientCopy(0, Plain) && Session.FindClientCopy(0, Guest) && Session.FindClientCopy(1, Sleeper) &&
                   Session.FindClientCopy(0, Sleeper);
        }));
        Sleeper->SetNetDormancy(DORM_DormantAll);
        // Dormancy is kept per connection. The wait below is for client 0, whose view of Sleeper
        // the tests check.
        UNetConnection* First = Session.ServerControllerOf(0)->GetNetConnection();
        ASSERT_NE(First, nullptr);
        // Dormancy takes effect while the session ticks, not at the call. The network id of Plain
        // is awaited as well, because keys are built from it.
        ASSERT_TRUE(Session.TickUntil([&] {
            return Session.ServerDriver()->IsActorDormantFor(*Sleeper, *First) &&
                   Session.ServerDriver()->GetGUID(Plain).IsValid();
        }));
        // Every channel open has been acknowledged by now.
        Session.Tick(10);
    }

    // Spawns in the server's world, where the actor has authority; clients get it through
    // replication, which takes further ticks.
    template <class T>
    T* Spawn(const FVector& Location)
    {
        return Session.Server()->template SpawnActor<T>(T::StaticClass(), Location, FRotator::ZeroRotator);
    }
    // Built from the id the server's driver gave the actor. Until there is one the key matches no
    // entry, so callers tick first. The same key serves for frames captured on a client.
    FString KeyOf(const AActor* Actor) const
    {
        return FString::Printf(TEXT("net:%u"), Session.ServerDriver()->GetGUID(Actor).Value);
    }
    FRZ_WorldDebugFrame CaptureServer(const FRZ_WorldDebugQuery& Query, const FBox2D& Bounds = WholeMap)
    {
        return FRZ_WorldDebugCapture::Capture(Session.Server(), Bounds, Query);
    }

    // Declared before the session, so it exists while the session starts and until after it is
    // torn down.
    FWorldDebugTestClock Clock;
    FNetTestSession Session{FNetTestSession::FParams{.NumClients = 2}};
    // The worlds of the session own these objects; the pointers are of no use once the session
    // ends.
    APlayerController* Host = nullptr;
    ATwReplicationTestActor* Plain = nullptr;
    ATwReplicationTestPawn* Guest = nullptr;
    ATwReplicationTestPawn* Wanderer = nullptr;
    ATwReplicationTestActor* Sleeper = nullptr;
    ATwReplicationTestActor* Local = nullptr;
};

// Asks without a client, so the frame describes the actors themselves: key, class, kind and
// relevancy. The fields about a connection must then say that none was chosen.
TEST_F(FWorldDebugReplicationTest, ReplicatedActorsAreKeyedByTheirNetworkIdWithTheirKindAndRelevancy)
{
    const FRZ_WorldDebugFrame Frame = CaptureServer(ReplicationQuery());
    EXPECT_EQ(AvailabilityOf(Frame, TEXT("Replication")), TEXT("Existing GUIDs / legacy channels"));
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(KeyOf(Plain));
    ASSERT_NE(Entry, nullptr);
    // The receipt key repeats the network key. It stays empty for an actor that has no network id
    // yet.
    EXPECT_EQ(Entry->ReceiptKey, KeyOf(Plain));
    EXPECT_EQ(Entry->Layer, ERZ_WorldDebugLayer::Replication);
    EXPECT_EQ(Entry->Position, FVector(100.0, 0.0, 0.0));
    EXPECT_TRUE(Entry->bHasPosition);
    EXPECT_EQ(Entry->Object.Get(), Plain);
    EXPECT_TRUE(Entry->Replication.bNetActor);
    EXPECT_EQ(Entry->Replication.NetKind, ERZ_WorldDebugNetKind::Other);
    EXPECT_EQ(Entry->Replication.NetActorClass, ATwReplicationTestActor::StaticClass()->GetPathName());
    EXPECT_EQ(Entry->Replication.NetRelevancyPolicy, TEXT("Distance / custom"));
    // The entry holds the distance and the actor's setting its square: the default of 225000000
    // gives 15000 cm.
    EXPECT_DOUBLE_EQ(Entry->Replication.NetCullDistance, 15000.0);
    EXPECT_TRUE(Entry->Replication.bNetDistanceRelevancy);
    // Without a client in the query the server has no connection to show.
    EXPECT_EQ(Entry->Replication.NetConnectionState, TEXT("Select client"));
    EXPECT_EQ(Entry->Replication.NetClient, TEXT(""));
    EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Unknown);
    EXPECT_FALSE(Entry->bActive || Entry->Replication.bNetClientObserved);
    EXPECT_TRUE(Entry->Facts.IsEmpty()) << "facts only for the selected observation";

    // A pawn a player controls is a player whatever its class; the same class uncontrolled is a character.
    ASSERT_NE(Frame.FindEntry(KeyOf(Guest)), nullptr);
    EXPECT_EQ(Frame.FindEntry(KeyOf(Guest))->Replication.NetKind, ERZ_WorldDebugNetKind::Player);
    ASSERT_NE(Frame.FindEntry(KeyOf(Wanderer)), nullptr);
    EXPECT_EQ(Frame.FindEntry(KeyOf(Wanderer))->Replication.NetKind, ERZ_WorldDebugNetKind::Character);
    // The clients' controllers replicate to their owners.
    const FRZ_WorldDebugEntry* Controller = Frame.FindEntry(KeyOf(Session.ServerControllerOf(1)));
    // Without this check a controller missing from the frame would be read through a null pointer.
    ASSERT_NE(Controller, nullptr);
    EXPECT_EQ(Controller->Replication.NetKind, ERZ_WorldDebugNetKind::Controller);
    // Not replicated: not observed.
    for (const FRZ_WorldDebugEntry& Each : Frame.Entries) EXPECT_NE(Each.Object.Get(), Local);
}

// Follows the channels of one client through their states on the server's side. Each capture is a
// snapshot, so a new frame is taken after anything changes.
TEST_F(FWorldDebugReplicationTest, TheObservedClientsChannelsReadOpenAcknowledgedDormantOrOpening)
{
    // Player ids are given out while the session runs, so the id is read and not written as a
    // number.
    const int32 GuestId = PlayerIdOf(Session.ServerControllerOf(0));
    const FString GuestKey = FString::Printf(TEXT("player:%d"), GuestId);
    {
        const FRZ_WorldDebugFrame Frame = CaptureServer(ReplicationQuery(GuestId));
        const FRZ_WorldDebugEntry* Open = Frame.FindEntry(KeyOf(Plain));
        ASSERT_NE(Open, nullptr);
        EXPECT_EQ(Open->Replication.NetClient, GuestKey);
        EXPECT_EQ(Open->Replication.NetConnectionState, TEXT("Open acknowledged"));
        EXPECT_EQ(Open->State, ERZ_WorldDebugState::Present);
        const FRZ_WorldDebugEntry* Dormant = Frame.FindEntry(KeyOf(Sleeper));
        ASSERT_NE(Dormant, nullptr);
        EXPECT_EQ(Dormant->Replication.NetConnectionState, TEXT("Dormant"));
        // A dormant channel counts as pending, the same state as one still opening; the text is
        // what tells the two apart.
        EXPECT_EQ(Dormant->State, ERZ_WorldDebugState::Pending);
        EXPECT_FALSE(Open->bActive) << "the server observes no client receipt";
    }
    // The second client's view of the same actors: its own channels.
    {
        // The state is looked up on the connection of the client named in the query, so the second
        // client's id leads to a different channel of the same actor.
        const FRZ_WorldDebugFrame Frame = CaptureServer(ReplicationQuery(PlayerIdOf(Session.ServerControllerOf(1))));
        ASSERT_NE(Frame.FindEntry(KeyOf(Plain)), nullptr);
        EXPECT_EQ(Frame.FindEntry(KeyOf(Plain))->Replication.NetConnectionState, TEXT("Open acknowledged"));
    }
    // A channel whose open has not arrived: opening, pending.
    Session.Network().SetFilter([](const FLoopbackDatagramInfo&) { return ELoopbackFate::Drop; });
    // Spawned while the network drops every datagram: the server opens a channel, but no
    // acknowledgement can come back.
    ATwReplicationTestActor* Late = Spawn<ATwReplicationTestActor>(FVector(600.0, 0.0, 0.0));
    // The ticks let the server number the actor and open its channel. Without them KeyOf would
    // have no id to build the key from.
    Session.Tick(2);
    {
        const FRZ_WorldDebugFrame Frame = CaptureServer(ReplicationQuery(GuestId));
        const FRZ_WorldDebugEntry* Opening = Frame.FindEntry(KeyOf(Late));
        ASSERT_NE(Opening, nullptr);
        EXPECT_EQ(Opening->Replication.NetConnectionState, TEXT("Opening"));
        EXPECT_EQ(Opening->State, ERZ_WorldDebugState::Pending);
    }
    // With datagrams passing again the open gets through and is acknowledged, and the entry turns
    // from Pending to Present. The condition captures a new frame on each try, because an old one
    // would never change.
    Session.Network().ClearFilter();
    ASSERT_TRUE(Session.TickUntil([&] {
        const FRZ_WorldDebugFrame Frame = CaptureServer(ReplicationQuery(GuestId));
        const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(KeyOf(Late));
        return Entry && Entry->State == ERZ_WorldDebugState::Present;
    }));
}

// Two queries that name a client but lead to no channel. The text tells them apart, while the
// state is Unknown in both, as there is no channel to judge by.
TEST_F(FWorldDebugReplicationTest, TheHostsOwnPlayerIsLocalAuthorityAndAnUnknownPlayerHasNoConnection)
{
    struct FCase
    {
        int32 ClientId;
        const TCHAR* Expected;
    };
    // The host plays in the server's own process and needs no connection to it. The id 9999 stands
    // for a player who isn't in the session.
    const FCase Cases[] = {{PlayerIdOf(Host), TEXT("Local authority")}, {9999, TEXT("No connection")}};
    for (const FCase& Case : Cases)
    {
        const FRZ_WorldDebugFrame Frame = CaptureServer(ReplicationQuery(Case.ClientId));
        const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(KeyOf(Plain));
        ASSERT_NE(Entry, nullptr) << Case.Expected;
        EXPECT_EQ(Entry->Replication.NetConnectionState, Case.Expected);
        EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Unknown) << Case.Expected;
        // The client key repeats the id of the query, even for a player who doesn't exist.
        EXPECT_EQ(Entry->Replication.NetClient, FString::Printf(TEXT("player:%d"), Case.ClientId));
    }
}

// Spawns one actor per case, changes its settings and captures them together in one small
// rectangle. The same capture also shows how the bounds treat a distant actor and one without a
// usable position.
TEST_F(FWorldDebugReplicationTest, RelevancyPolicyCullDistanceAndPositionFollowTheActorsSettings)
{
    struct FCase
    {
        const TCHAR* Name;
        TFunction<void(ATwReplicationTestActor&)> Setup;
        const TCHAR* Policy;
        // In centimetres, the square root of the actor's setting: 250000 gives 500. Zero stays 0,
        // and a value that is not a number also becomes 0 instead of reaching the entry.
        double Cull;
    };
    const FCase Cases[] = {
        {TEXT("always"), [](ATwReplicationTestActor& A) { A.bAlwaysRelevant = true; }, TEXT("Always relevant"), 15000.0},
        {TEXT("owner relevance"),
         [this](ATwReplicationTestActor& A) {
             // The policy needs the flag and an owner. The next case sets the flag alone and falls
             // back to the distance policy.
             A.bNetUseOwnerRelevancy = true;
             A.SetOwner(Session.ServerControllerOf(0));
         },
         TEXT("Owner relevance"), 15000.0},
        {TEXT("owner relevance without owner"), [](ATwReplicationTestActor& A) { A.bNetUseOwnerRelevancy = true; }, TEXT("Distance / custom"), 15000.0},
        {TEXT("owner only"),
         [this](ATwReplicationTestActor& A) {
             // The owner is the second client's controller, but the query names no client: the
             // policy describes the actor, not whether somebody can see it.
             A.bOnlyRelevantToOwner = true;
             A.SetOwner(Session.ServerControllerOf(1));
         },
         TEXT("Owner only"), 15000.0},
        {TEXT("cull 500"), [](ATwReplicationTestActor& A) { A.NetCullDistanceSquared = 250000.0f; }, TEXT("Distance / custom"), 500.0},
        {TEXT("cull 0"), [](ATwReplicationTestActor& A) { A.NetCullDistanceSquared = 0.0f; }, TEXT("Distance / custom"), 0.0},
        {TEXT("cull NaN"), [](ATwReplicationTestActor& A) { A.NetCullDistanceSquared = std::numeric_limits<float>::quiet_NaN(); }, TEXT("Distance / custom"), 0.0},
    };
    TArray<ATwReplicationTestActor*> Actors;
    for (const FCase& Case : Cases)
    {
        ATwReplicationTestActor* Actor = Spawn<ATwReplicationTestActor>(FVector(50.0, 50.0, 0.0));
        Case.Setup(*Actor);
        // Kept in step with Cases, so that one index finds both the actor and its expectation.
        Actors.Add(Actor);
    }
    // Far away: outside a small rectangle. Nowhere: no usable position, so never tested against it.
    ATwReplicationTestActor* Far = Spawn<ATwReplicationTestActor>(FVector(5000.0, 0.0, 0.0));
    ATwReplicationTestActor* Nowhere = Spawn<ATwReplicationTestActor>(FVector::ZeroVector);
    // The actor is spawned at a finite place and its root moved afterwards. One coordinate that is
    // not a number is enough to make the whole position unusable.
    Nowhere->GetRootComponent()->SetWorldLocation(FVector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0));
    Session.Tick(3);

    // The upper corner is exactly where the case actors stand, (50, 50), so the bounds have to
    // include their edge.
    const FRZ_WorldDebugFrame Frame = CaptureServer(ReplicationQuery(), FBox2D(FVector2D(0.0, 0.0), FVector2D(50.0, 50.0)));
    // Searches by object and not by key, so it works whether or not an actor has a network id by
    // now.
    auto Find = [&](const AActor* Actor) -> const FRZ_WorldDebugEntry* {
        for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
        {
            if (Entry.Object.Get() == Actor) return &Entry;
        }
        return nullptr;
    };
    for (int32 Index = 0; Index < Actors.Num(); ++Index)
    {
        const FRZ_WorldDebugEntry* Entry = Find(Actors[Index]);
        ASSERT_NE(Entry, nullptr) << Cases[Index].Name << ": on the rectangle's corner, inside";
        EXPECT_EQ(Entry->Replication.NetRelevancyPolicy, Cases[Index].Policy) << Cases[Index].Name;
        EXPECT_DOUBLE_EQ(Entry->Replication.NetCullDistance, Cases[Index].Cull) << Cases[Index].Name;
    }
    EXPECT_EQ(Find(Far), nullptr);
    const FRZ_WorldDebugEntry* Unplaced = Find(Nowhere);
    // An actor that can't be placed is still reported, without a position and with zeros in place
    // of the bad value, so nothing further on has to calculate with it.
    ASSERT_NE(Unplaced, nullptr);
    EXPECT_FALSE(Unplaced->bHasPosition);
    EXPECT_EQ(Unplaced->Position, FVector::ZeroVector);
}

// Facts are gathered for the selected key, so both halves select an actor first: one with a
// network id and one the driver has not yet seen.
TEST_F(FWorldDebugReplicationTest, TheSelectedActorCarriesItsFactsAndAnActorWithoutNetworkIdIsUnidentified)
{
    {
        // The key is selected in capitals, and the entry must get its facts all the same.
        const FRZ_WorldDebugFrame Frame = CaptureServer(ReplicationQuery(std::nullopt, KeyOf(Sleeper).ToUpper()));
        const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(KeyOf(Sleeper));
        ASSERT_NE(Entry, nullptr);
        // The whole text is compared, so the order of the facts and their number count as well as
        // their values.
        EXPECT_EQ(FactLines(*Entry), WorldDebugTest::Lines({
                                         TEXT("Category|Other actors"),
                                         TEXT("Actor class|") + ATwReplicationTestActor::StaticClass()->GetPathName(),
                                         TEXT("Actor path|") + Sleeper->GetPathName(),
                                         TEXT("Network ID|") + KeyOf(Sleeper),
                                         TEXT("Owner|None"),
                                         TEXT("Actor dormancy|DORM_DormantAll"),
                                         TEXT("Always relevant|No"),
                                         TEXT("Owner only|No"),
                                         TEXT("Observation|Server channel state\nClient presence requires its own report"),
                                     }));
    }
    // Spawned since the last send: the driver has not numbered it yet.
    ATwReplicationTestActor* Unsent = Spawn<ATwReplicationTestActor>(FVector(10.0, 0.0, 0.0));
    ASSERT_TRUE(Unsent->HasActorBegunPlay());
    // A precondition of this half: no tick may come between the spawn and the capture, or the
    // driver could give the actor an id and the key below would no longer exist.
    ASSERT_FALSE(Session.ServerDriver()->GetGUID(Unsent).IsValid());
    // Without an id the key is made from the actor's path, under a prefix of its own, so it can't
    // be taken for a network key.
    const FString Key = TEXT("net-unidentified:") + Unsent->GetPathName();
    const FRZ_WorldDebugFrame Frame = CaptureServer(ReplicationQuery(std::nullopt, Key));
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Key);
    ASSERT_NE(Entry, nullptr);
    // No receipt key, since a client would have no network id under which to report this actor.
    EXPECT_TRUE(Entry->ReceiptKey.IsEmpty());
    EXPECT_NE(FactLines(*Entry).Find(TEXT("Network ID|Unassigned")), INDEX_NONE) << *FactLines(*Entry);
}

// Captures in the world of client 0 and looks its entries up with keys made on the server. This
// works because both sides know an actor by the same network id.
TEST_F(FWorldDebugReplicationTest, AClientSeesWhatItReceivedUnderTheServersKeys)
{
    const int32 GuestId = PlayerIdOf(Session.ServerControllerOf(0));
    // No client is named: a client reports on its own connection, and the checks below expect its
    // own player id in the entries.
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(Session.Client(0), WholeMap, ReplicationQuery());
    EXPECT_EQ(Frame.Observer, TEXT("Local client"));
    EXPECT_EQ(AvailabilityOf(Frame, TEXT("Replication")), TEXT("Existing GUIDs / legacy channels"));
    // Sleeper is here for the contrast: the server's frame calls its channel Dormant and pending,
    // while the client that has the copy reports it open and present.
    for (const AActor* ServerActor : {static_cast<const AActor*>(Plain), static_cast<const AActor*>(Sleeper)})
    {
        const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(KeyOf(ServerActor));
        ASSERT_NE(Entry, nullptr) << "the same key as the server's observation";
        // The key is shared but the object isn't: the entry points to the client's copy.
        EXPECT_EQ(Entry->Object.Get(), Session.FindClientCopyObject(0, ServerActor));
        // Having received the actor is something the client alone can state; in the server's frame
        // this flag and bActive stay off.
        EXPECT_TRUE(Entry->Replication.bNetClientObserved);
        EXPECT_TRUE(Entry->bActive);
        EXPECT_EQ(Entry->Replication.NetClient, FString::Printf(TEXT("player:%d"), GuestId));
        // The client's channels were opened by the server.
        EXPECT_EQ(Entry->Replication.NetConnectionState, TEXT("Open acknowledged"));
        EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Present);
    }
    // The client's own pawn is a player's on the client too.
    const FRZ_WorldDebugEntry* Pawn = Frame.FindEntry(KeyOf(Guest));
    ASSERT_NE(Pawn, nullptr);
    EXPECT_EQ(Pawn->Replication.NetKind, ERZ_WorldDebugNetKind::Player);
}

// Runs a single world without a session. A missing network is reported as a note and not as an
// empty frame without a reason.
TEST(WorldDebugReplication, AWorldWithoutNetworkGetsOneNoteAndTheLayerMaskGuardsTheHook)
{
    FWorldDebugTestClock Clock;
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
    UWorld* World = Loop.GetWorld();
    // A replicated actor is present, so the count of zero below is due to the missing network and
    // not to an empty world.
    World->SpawnActor<ATwReplicationTestActor>();
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, WholeMap, ReplicationQuery());
    EXPECT_EQ(AvailabilityOf(Frame, TEXT("Replication")), TEXT("Standalone; no network driver"));
    EXPECT_EQ(WorldDebugTest::CountOf(Frame, ERZ_WorldDebugLayer::Replication), 0);

    FRZ_WorldDebugQuery Other = ReplicationQuery();
    // With another layer asked for, the provider must not even leave its note, which is why the
    // marker for a missing note is expected.
    Other.LayerMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Clients);
    EXPECT_EQ(AvailabilityOf(FRZ_WorldDebugCapture::Capture(World, WholeMap, Other), TEXT("Replication")), TEXT("<none>"));
    // The loop owns the world, so it ends after the last capture.
    Loop.Exit();
}

// Checks the kind from the class alone, without an actor. A class not listed itself takes the kind
// of the closest base class that is, and one with no such base, or no class at all, is Other.
TEST(WorldDebugReplication, AClassTakesTheKindOfItsNearestListedAncestor)
{
    struct FCase
    {
        const UClass* Class;
        ERZ_WorldDebugNetKind Kind;
    };
    // The test pawn reaches Character through APawn, and the test world state reaches WorldState
    // through AInfo. The test actor has nothing but AActor above it and ends as Other.
    const FCase Cases[] = {
        {APawn::StaticClass(), ERZ_WorldDebugNetKind::Character},
        {ACharacter::StaticClass(), ERZ_WorldDebugNetKind::Character},
        {ATwReplicationTestPawn::StaticClass(), ERZ_WorldDebugNetKind::Character},
        {APlayerController::StaticClass(), ERZ_WorldDebugNetKind::Controller},
        {AGameStateBase::StaticClass(), ERZ_WorldDebugNetKind::WorldState},
        {ATwReplicationTestWorldState::StaticClass(), ERZ_WorldDebugNetKind::WorldState},
        {ATwReplicationTestActor::StaticClass(), ERZ_WorldDebugNetKind::Other},
        {AActor::StaticClass(), ERZ_WorldDebugNetKind::Other},
        {nullptr, ERZ_WorldDebugNetKind::Other},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(GetWorldDebugNetKindOfClass(Case.Class), Case.Kind) << (Case.Class ? *Case.Class->GetPathName() : TEXT("null"));
        // Given a bare class, both functions must agree. Player doesn't appear in the table
        // because it depends on who controls a pawn, which a class can't tell.
        EXPECT_EQ(ClassifyWorldDebugNetKind(Case.Class), Case.Kind);
    }
}
