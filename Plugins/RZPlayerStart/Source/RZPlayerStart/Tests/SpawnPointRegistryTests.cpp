// The spawn-point registry: its list operations, listeners, and the list as clients receive it
// (over the test network, and as raw updates that carry malformed entries).

#include "SpawnPointTestSupport.h"

#include "Engine/NetTestSession.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "RZ_ReferenceSubsystem.h"

#include <gtest/gtest.h>

using namespace SpawnPointTesting;

namespace
{
// Builds a valid-looking entry for the list tests. Charges defaults to -1, the value a default
// entry also carries, so a test passes a number just where it wants to watch the charges change.
// Identity is not checked: a zero FGuid gives an entry without identity, which some tests ask for
// on purpose.
FRZ_SpawnPointEntry MakeEntry(const FGuid& Identity, int32 Charges = -1)
{
    FRZ_SpawnPointEntry Entry;
    Entry.PersistentReference.Id = Identity;
    Entry.SpawnPointState.Charges = Charges;
    Entry.SpawnPointState.bInitialized = true;
    Entry.Map = FName(TEXT("Camp"));
    return Entry;
}

// Keeps list order and repeated identities, so comparing its result checks position and duplicates
// as well as membership.
TArray<FGuid> IdentitiesOf(const TArray<FRZ_SpawnPointEntry>& Entries)
{
    TArray<FGuid> Result;
    for (const FRZ_SpawnPointEntry& Entry : Entries) Result.Add(Entry.GetIdentity());
    return Result;
}

// Fixed, distinct and non-zero, so each counts as a valid identity; FGuid() serves as the invalid
// one.
const FGuid A(1, 0, 0, 1);
const FGuid B(2, 0, 0, 2);
const FGuid C(3, 0, 0, 3);
}

TEST(RZSpawnPointList, ADefaultEntryIsEmpty)
{
    const FRZ_SpawnPointEntry Entry;
    // INDEX_NONE marks an entry that no list has taken in yet; marking an item dirty in a fast
    // array gives it a real ID.
    EXPECT_EQ(Entry.ReplicationID, INDEX_NONE);
    EXPECT_EQ(Entry.ReplicationKey, INDEX_NONE);
    EXPECT_FALSE(Entry.SpawnPointTag.IsValid());
    EXPECT_EQ(Entry.SpawnPointState.Charges, -1);
    EXPECT_TRUE(Entry.SpawnPointState.Name.IsEmpty());
    EXPECT_EQ(Entry.SpawnPointState.Location, FVector::ZeroVector);
    EXPECT_EQ(Entry.SpawnPointState.Owner.Get(), nullptr);
    EXPECT_FALSE(Entry.SpawnPointState.bInitialized);
    EXPECT_TRUE(Entry.Map.IsNone());
    EXPECT_EQ(Entry.ActorClass.Get(), nullptr);
    EXPECT_FALSE(Entry.GetIdentity().IsValid());
}

TEST(RZSpawnPointList, AnIdentityIsListedOnceAndTheZeroIdentityNever)
{
    FRZ_SpawnPointList List;
    List.AddOrUpdateEntry(MakeEntry(A, 3));
    List.AddOrUpdateEntry(MakeEntry(B));
    // Plain copies, because the update below changes this same element in place and a reference
    // would show the new values.
    const int32 ID = List.Entries[0].ReplicationID;
    const int32 Key = List.Entries[0].ReplicationKey;
    // Without this the later ID comparison could hold trivially, with INDEX_NONE on both sides.
    ASSERT_NE(ID, INDEX_NONE);

    // Same identity but different contents: charges go from 3 to 1 and the map from Camp to Cave,
    // so the checks below can tell an overwritten entry from an ignored update.
    FRZ_SpawnPointEntry Update = MakeEntry(A, 1);
    Update.Map = FName(TEXT("Cave"));
    List.AddOrUpdateEntry(Update);
    ASSERT_EQ(List.Entries.Num(), 2);
    EXPECT_EQ(List.Entries[0].SpawnPointState.Charges, 1);
    EXPECT_EQ(List.Entries[0].Map, FName(TEXT("Cave")));
    EXPECT_EQ(List.Entries[0].ReplicationID, ID) << "an update keeps the replication identity";
    EXPECT_NE(List.Entries[0].ReplicationKey, Key) << "and marks the entry changed";

    // A zero identity cannot be told apart from another zero identity, so the list must refuse it;
    // the count stays at two and the order stays A, B.
    List.AddOrUpdateEntry(MakeEntry(FGuid()));
    EXPECT_EQ(IdentitiesOf(List.Entries), (TArray<FGuid>{A, B}));
}

TEST(RZSpawnPointList, RemovingAnEntryInTheMiddleMovesTheLastIntoItsPlace)
{
    FRZ_SpawnPointList List;
    for (const FGuid& Id : {A, B, C}) List.AddOrUpdateEntry(MakeEntry(Id));
    // Taken after the three additions, so that a later difference can come from the removal alone.
    const int32 ArrayKey = List.GetArrayReplicationKey();
    EXPECT_TRUE(List.RemoveEntriesWithIdentity(B));
    // From A, B, C the removal leaves two entries, with C now at index 1 where B was. Code that
    // holds an index across a removal would therefore read another point's entry.
    EXPECT_EQ(IdentitiesOf(List.Entries), (TArray<FGuid>{A, C}));
    // A removed item is no longer there to be marked dirty, so the array's own key has to change;
    // otherwise replication would see nothing new and clients would keep B.
    EXPECT_NE(List.GetArrayReplicationKey(), ArrayKey);
    EXPECT_FALSE(List.RemoveEntriesWithIdentity(B)) << "nothing left to remove";
}

// A server list written as one update and read by a client list, as the fast-array replication does.
TEST(RZSpawnPointList, AClientDropsReceivedEntriesWithoutIdentityOrWithAListedOne)
{
    struct FCase
    {
        const TCHAR* Name;
        TArray<FGuid> Sent;
        TArray<FGuid> Kept;
    };
    // Each row gives the identities placed in the server list and those the client should end up
    // with. The last row sends A, B, A and keeps A, B: the first A stays in place and the repeat
    // is dropped.
    const FCase Cases[] = {
        {TEXT("well-formed entries (control)"), {A, B}, {A, B}},
        {TEXT("an entry without identity"), {A, FGuid(), B}, {A, B}},
        {TEXT("only an entry without identity"), {FGuid()}, {}},
        {TEXT("the same identity twice"), {A, B, A}, {A, B}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Both lists are new for each case, so replication IDs and keys from one case cannot
        // influence the next.
        FRZ_SpawnPointList Server;
        // Placed directly: the server's own operations never list such entries.
        for (const FGuid& Id : Case.Sent) Server.MarkItemDirty(Server.Entries.Add_GetRef(MakeEntry(Id)));
        FBitWriter Writer;
        TSharedPtr<INetDeltaBaseState> NewState;
        FNetDeltaSerializeInfo Write;
        // No earlier state is supplied, just a place for the new one, so the whole list is written
        // as a first update instead of a difference.
        Write.Writer = &Writer;
        Write.NewState = &NewState;
        ASSERT_TRUE(Server.NetDeltaSerialize(Write));

        FRZ_SpawnPointList Client;
        // The length is given in bits because a bit stream need not end on a byte boundary.
        FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
        FNetDeltaSerializeInfo Read;
        Read.Reader = &Reader;
        // The read itself must succeed even with malformed entries: they are filtered out
        // afterwards, and the well-formed ones in the same update still arrive.
        ASSERT_TRUE(Client.NetDeltaSerialize(Read));
        EXPECT_EQ(IdentitiesOf(Client.Entries), Case.Kept);
    }
}

namespace
{
// Adds nothing to the fixture; gtest takes the suite name from the class, so these tests are
// grouped under a name of their own.
class FSpawnPointRegistryTest : public FSpawnPointWorldTest
{
};
}

TEST_F(FSpawnPointRegistryTest, AListenerBoundTwiceHearsTwiceAndStopsCompletely)
{
    USpawnPointTestListener* Listener = NewObject<USpawnPointTestListener>(GetTransientPackage());
    // The root flag keeps the listener from being garbage collected during the test; adding it to
    // Rooted lets TearDown take the flag away again.
    Listener->AddToRoot();
    Rooted.Add(Listener);
    FRZ_OnSpawnPointListUpdatedDynamic Delegate;
    Delegate.BindDynamic(Listener, &USpawnPointTestListener::HandleList);
    Registry()->ListenForSpawnPointListUpdates(Delegate);
    Registry()->ListenForSpawnPointListUpdates(Delegate);
    Registry()->ListenForSpawnPointListUpdates(FRZ_OnSpawnPointListUpdatedDynamic()) /* unbound: ignored */;

    SpawnPoint(Tag(TEXT("SpawnPoint.Test.Bed")));
    EXPECT_EQ(Listener->ListUpdates, 4) << "two broadcasts of the registration, each delivered twice";
    // Each count is 1, so the entry was already in the list when the first of the two broadcasts
    // went out.
    EXPECT_EQ(Listener->EntryCounts, (TArray<int32>{1, 1, 1, 1}));

    // Takes the listening object, not a delegate, so one call has to drop both bindings. If one
    // were left, the second spawn point would raise the count above 4.
    Registry()->StopListeningForSpawnPointListUpdates(Listener);
    SpawnPoint(Tag(TEXT("SpawnPoint.Test.Bed")));
    EXPECT_EQ(Listener->ListUpdates, 4);
}

TEST_F(FSpawnPointRegistryTest, RemovingAPointInTheMiddleMovesTheLastEntryAndStopsItsObservation)
{
    const FGameplayTag Type = Tag(TEXT("SpawnPoint.Test.Bed"));
    URZ_SpawnPointComponent* First = SpawnPoint(Type)->SpawnPointComponent;
    URZ_SpawnPointComponent* Middle = SpawnPoint(Type)->SpawnPointComponent;
    URZ_SpawnPointComponent* Last = SpawnPoint(Type)->SpawnPointComponent;
    // One observation per registered point. Asserting 3 here gives the later 2 its meaning:
    // exactly one observation ended.
    ASSERT_EQ(Registry()->GetNumReferenceObservations(), 3);

    // Removal starts at the component, so this covers the whole path: the component loses its
    // registered state, the registry its entry and its observation.
    Middle->RemoveSpawnPoint();
    EXPECT_FALSE(Middle->IsRegisteredSpawnPoint());
    EXPECT_EQ(IdentitiesOf(Registry()->GetSpawnPointList()), (TArray<FGuid>{First->GetReferenceIdentity(), Last->GetReferenceIdentity()}));
    EXPECT_EQ(Registry()->GetNumReferenceObservations(), 2);
    EXPECT_FALSE(Registry()->IsObserving(Middle->GetReferenceIdentity()));
    EXPECT_FALSE(Middle->IsAvailableForIdentity(nullptr)) << "its reference was withdrawn";
}

// Over the test network: the game state's registry and a spawn point reach a client.
namespace
{
// Returns null while the world, the game state or the component is missing. On a client that is
// normal at first, because the game state arrives by replication, so callers poll this instead of
// asking once.
URZ_SpawnPointRegistryComponent* RegistryOf(UWorld* World)
{
    const ASpawnPointTestGameState* State = World ? World->GetGameState<ASpawnPointTestGameState>() : nullptr;
    return State ? State->SpawnPointRegistryComponent.Get() : nullptr;
}
}

TEST(RZSpawnPointRegistryNet, ClientsReceiveTheListAndResolveEntriesThroughTheirOwnBinding)
{
    FNetTestSession Session({.NumClients = 1, .GameModeClass = ASpawnPointTestGameMode::StaticClass()});
    ASSERT_TRUE(Session.IsReady());
    URZ_SpawnPointRegistryComponent* Server = RegistryOf(Session.Server());
    ASSERT_NE(Server, nullptr);
    URZ_SpawnPointRegistryComponent* Client = nullptr;
    // The predicate assigns Client as it tests it, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(Session.TickUntil([&] { return (Client = RegistryOf(Session.Client(0))) != nullptr; }));
    int32 ClientBroadcasts = 0;
    // Bound before the spawn point exists, so the broadcast for its arrival is counted.
    Client->OnSpawnPointListUpdated.AddLambda([&](const TArray<FRZ_SpawnPointEntry>&) { ++ClientBroadcasts; });

    FActorSpawnParameters Parameters;
    // The tag has to be set before the actor begins play, since registration happens during
    // FinishSpawning; the assertion below it expects a registered point without a tick in between.
    Parameters.bDeferConstruction = true;
    ARZ_SpawnPointProviderActor* Actor = Session.Server()->SpawnActor<ARZ_SpawnPointProviderActor>(
        ARZ_SpawnPointProviderActor::StaticClass(), FVector(10.0, 20.0, 30.0), FRotator::ZeroRotator, Parameters);
    ASSERT_NE(Actor, nullptr);
    Actor->SpawnPointComponent->DefaultSpawnPointTag = Tag(TEXT("SpawnPoint.Test.NetBed"));
    Actor->FinishSpawning(FTransform(FVector(10.0, 20.0, 30.0)));
    URZ_SpawnPointComponent* OnServer = Actor->SpawnPointComponent;
    ASSERT_TRUE(OnServer->IsRegisteredSpawnPoint());
    const FGuid Identity = OnServer->GetReferenceIdentity();

    ASSERT_TRUE(Session.TickUntil([&] { return Client->GetSpawnPointList().Num() == 1; }));
    // A copy, because later ticks may change the list while this entry is still being compared.
    const FRZ_SpawnPointEntry Entry = Client->GetSpawnPointList()[0];
    EXPECT_EQ(Entry.GetIdentity(), Identity);
    EXPECT_EQ(Entry.SpawnPointTag, OnServer->DefaultSpawnPointTag);
    EXPECT_EQ(Entry.ActorClass.Get(), ARZ_SpawnPointProviderActor::StaticClass());
    EXPECT_EQ(Entry.SpawnPointState.Location, FVector(10.0, 20.0, 30.0));
    // A lower bound, since the number of updates that carry the entry is not part of what is
    // tested.
    EXPECT_GE(ClientBroadcasts, 1);
    EXPECT_TRUE(Client->IsObserving(Identity));

    URZ_SpawnPointComponent* OnClient = nullptr;
    // The list and the actor replicate separately, so the entry can arrive before the client has
    // the actor it refers to. The wait ends when the client's copy exists and the entry resolves
    // to that copy, not to the server's object.
    ASSERT_TRUE(Session.TickUntil([&] {
        OnClient = Session.FindClientCopy(0, OnServer);
        return OnClient && URZ_SpawnPointBlueprintFunctionLibrary::ResolveEntry(Session.Client(0), Client->GetSpawnPointList()[0]) == OnClient;
    }));
    EXPECT_FALSE(OnClient->IsRegisteredSpawnPoint()) << "only the server registers";
    EXPECT_EQ(OnClient->GetReferenceIdentity(), Identity);
    EXPECT_TRUE(OnClient->IsAvailableForIdentity(nullptr));

    // A consumption reaches the client's entry and the client's component.
    const int32 Before = ClientBroadcasts;
    OnServer->SetSpawnPointName(FText::FromString(TEXT("Root hollow")));
    // The name travels two ways, in the registry entry and in the component's own state, and
    // either may arrive first, so both are awaited together.
    ASSERT_TRUE(Session.TickUntil([&] {
        return Client->GetSpawnPointList()[0].SpawnPointState.Name.ToString() == TEXT("Root hollow") &&
               OnClient->SpawnPointState.Name.ToString() == TEXT("Root hollow");
    }));
    EXPECT_GT(ClientBroadcasts, Before);

    // Server-side calls on the client's copy change nothing.
    OnClient->ConsumeSpawnPointCharge();
    OnClient->SetSpawnPointName(FText::FromString(TEXT("Nope")));
    EXPECT_EQ(OnClient->SpawnPointState.Name.ToString(), TEXT("Root hollow"));
    EXPECT_FALSE(OnClient->SetSpawnPointOwner(nullptr));

    // Destroyed on the server: the entry leaves the client's list too.
    Actor->Destroy();
    // The observation count is read after the list has emptied, because the client ends its
    // observation when the entry goes.
    ASSERT_TRUE(Session.TickUntil([&] { return Client->GetSpawnPointList().IsEmpty(); }));
    EXPECT_EQ(Client->GetNumReferenceObservations(), 0);
}

TEST(RZSpawnPointRegistryNet, ALateJoinerReceivesEveryCurrentEntry)
{
    FNetTestSession Session({.NumClients = 1, .GameModeClass = ASpawnPointTestGameMode::StaticClass()});
    ASSERT_TRUE(Session.IsReady());
    URZ_SpawnPointRegistryComponent* Server = RegistryOf(Session.Server());
    ASSERT_NE(Server, nullptr);
    // Three points at x = 0, 100 and 200 are registered before the late client exists, so it has
    // to receive them as current state, not as later changes.
    for (int32 Index = 0; Index < 3; ++Index)
    {
        FActorSpawnParameters Parameters;
        Parameters.bDeferConstruction = true;
        ARZ_SpawnPointProviderActor* Actor = Session.Server()->SpawnActor<ARZ_SpawnPointProviderActor>(
            ARZ_SpawnPointProviderActor::StaticClass(), FVector(Index * 100.0, 0.0, 0.0), FRotator::ZeroRotator, Parameters);
        ASSERT_NE(Actor, nullptr);
        Actor->SpawnPointComponent->DefaultSpawnPointTag = Tag(TEXT("SpawnPoint.Test.NetBed"));
        Actor->FinishSpawning(FTransform(FVector(Index * 100.0, 0.0, 0.0)));
    }
    ASSERT_EQ(Server->GetSpawnPointList().Num(), 3);
    // The returned index selects the new client in the session; INDEX_NONE means the join failed.
    const int32 Late = Session.AddClient(TEXT("?Name=Late"));
    ASSERT_NE(Late, INDEX_NONE);
    URZ_SpawnPointRegistryComponent* Client = nullptr;
    // The registry is fetched again on each check, and its list is read just when the pointer is
    // not null.
    ASSERT_TRUE(Session.TickUntil([&] { return (Client = RegistryOf(Session.Client(Late))) != nullptr && Client->GetSpawnPointList().Num() == 3; }));
    TArray<FGuid> Expected = IdentitiesOf(Server->GetSpawnPointList());
    TArray<FGuid> Received = IdentitiesOf(Client->GetSpawnPointList());
    // The client's list need not have the server's order. Sorting both sides by text gives them a
    // common order, so the comparison is about membership alone.
    Expected.Sort([](const FGuid& L, const FGuid& R) { return L.ToString() < R.ToString(); });
    Received.Sort([](const FGuid& L, const FGuid& R) { return L.ToString() < R.ToString(); });
    EXPECT_EQ(Received, Expected);
    EXPECT_EQ(Client->GetNumReferenceObservations(), 3);
}
