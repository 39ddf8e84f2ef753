/*
 * Checks how a list of items replicates as deltas, from the server's marks to the callbacks and
 * values on the client. Some tests go through a server and client pair: they change the server's
 * list, mark the item or the list, send, then compare the client's values and its callback log.
 * Others call the list's delta serializer directly through WriteList and ReadList and hold the
 * base states themselves, which lets them cut an update short or build one by hand. The order of
 * change, mark, send matters throughout, because a write finds its work from keys that marking
 * moves.
 */
#include "ReplicationTestTypes.h"

#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <climits>

using namespace RepTest;

namespace
{
// A replicated pair of list holders. Every change is made on the server's list; the client's list
// records its callbacks as text lines, so a test can compare both their order and their arguments.
struct FListPair : TRepPair<URepTestListHolder>
{
    FRepTestList& ServerList() { return Server->List; }
    FRepTestList& ClientList() { return Client->List; }
    // Sends and returns what the client's callbacks logged.
    TArray<FString> SendAndLog()
    {
        // Cleared before the send so that the returned lines belong to this one update and not to
        // earlier ones.
        ClientList().Log.Reset();
        Send();
        return ClientList().Log;
    }
};

// One delta write of a list against an old state.
bool WriteList(FRepTestList& List, INetDeltaBaseState* OldState, TSharedPtr<INetDeltaBaseState>& OutNewState, FBitWriter& Writer,
               UPackageMap* Map = nullptr)
{
    // Only Writer is set here and only Reader in ReadList; the same NetDeltaSerialize call serves
    // both directions. A null OldState asks for a write from nothing, and the state to pass as
    // OldState next time comes back through OutNewState.
    FNetDeltaSerializeInfo Parms;
    Parms.Writer = &Writer;
    Parms.OldState = OldState;
    Parms.NewState = &OutNewState;
    Parms.Map = Map;
    return List.NetDeltaSerialize(Parms);
}

bool ReadList(FRepTestList& List, FBitReader& Reader, UPackageMap* Map = nullptr)
{
    FNetDeltaSerializeInfo Parms;
    Parms.Reader = &Reader;
    Parms.Map = Map;
    return List.NetDeltaSerialize(Parms);
}
}

TEST(FastArray, ItemsAreAddedChangedAndRemovedWithTheirCallbacks)
{
    FListPair Pair;
    Pair.ServerList().AddItem(1, TEXT("one"));
    Pair.ServerList().AddItem(2, TEXT("two"));
    // The per-item line comes first with the item's value, then one line for the whole group with
    // its indices and the list size, and last the line that closes the update.
    EXPECT_EQ(Pair.SendAndLog(), (TArray<FString>{TEXT("ItemAdd 1"), TEXT("ItemAdd 2"), TEXT("Add [0,1] 2"), TEXT("Receive")}));
    ASSERT_EQ(Pair.ClientList().Values(), (TArray<int32>{1, 2}));
    EXPECT_EQ(Pair.ClientList().Items[1].Label, TEXT("two"));
    // The identity travels with the item. Later changes and removals are matched by it, not by
    // position or value.
    EXPECT_EQ(Pair.ClientList().Items[0].ReplicationID, Pair.ServerList().Items[0].ReplicationID);
    EXPECT_EQ(Pair.ClientList().Items[1].LocalOnly, -1);

    // Unchanged: nothing written.
    EXPECT_FALSE(Pair.Write(FListPair::Flags()));

    Pair.ServerList().Items[1].Value = 20;
    Pair.ServerList().MarkItemDirty(Pair.ServerList().Items[1]);
    EXPECT_EQ(Pair.SendAndLog(), (TArray<FString>{TEXT("ItemChange 20"), TEXT("Change [1] 2"), TEXT("Receive")}));
    EXPECT_EQ(Pair.ClientList().Values(), (TArray<int32>{1, 20}));

    Pair.ServerList().Items.RemoveAt(0);
    // A removed item is no longer there to be marked, so the list itself has to be. Without this
    // the next write would see nothing new.
    Pair.ServerList().MarkArrayDirty();
    EXPECT_EQ(Pair.SendAndLog(), (TArray<FString>{TEXT("ItemRemove 1"), TEXT("Remove [0] 1"), TEXT("Receive")}));
    EXPECT_EQ(Pair.ClientList().Values(), (TArray<int32>{20}));
}

TEST(FastArray, OneUpdateWithRemovalAdditionAndChange)
{
    FListPair Pair;
    for (int32 V : {1, 2, 3, 4}) Pair.ServerList().AddItem(V);
    Pair.SendAndLog();

    FRepTestList& List = Pair.ServerList();
    List.Items.RemoveAt(1); // 2 goes
    // After the removal the list is 1, 3, 4, so index 2 is the item holding 4. Marking it also
    // moves the list's key, which is why the removal above needs no MarkArrayDirty of its own.
    List.Items[2].Value = 40; // 4 changes
    List.MarkItemDirty(List.Items[2]);
    List.AddItem(5);
    // Removals are reported first, then additions, then changes. The size in each group line is
    // the final one: 4 items, less 1, plus 1, gives 4 even in the Remove line. The index in that
    // line is still the one the item had before it went.
    EXPECT_EQ(Pair.SendAndLog(), (TArray<FString>{TEXT("ItemRemove 2"), TEXT("Remove [1] 4"), TEXT("ItemAdd 5"), TEXT("Add [3] 4"),
                                                  TEXT("ItemChange 40"), TEXT("Change [2] 4"), TEXT("Receive")}));
    EXPECT_EQ(Pair.ClientList().Values(), (TArray<int32>{1, 3, 40, 5}));
    // Only what changed travelled: one deletion and two items.
    EXPECT_EQ(Pair.Sender.GetLastWrittenPropertyCount(), 1);
}

TEST(FastArray, OnlyChangedItemsCostBits)
{
    FListPair Pair;
    for (int32 V = 0; V < 50; ++V) Pair.ServerList().AddItem(V, TEXT("a label of some length"));
    Pair.Send();
    const int64 FullBits = Pair.LastBits;
    Pair.ServerList().Items[25].Value = 99;
    Pair.ServerList().MarkItemDirty(Pair.ServerList().Items[25]);
    Pair.Send();
    // One item of 50 is 2 percent of the list; the bound allows 5 percent, which leaves room for
    // the update's own header and the item's identity.
    EXPECT_LT(Pair.LastBits * 20, FullBits);
    EXPECT_EQ(Pair.ClientList().Items[25].Value, 99);
}

TEST(FastArray, ReorderedItemsKeepTheirIdentity)
{
    FListPair Pair;
    for (int32 V : {1, 2, 3}) Pair.ServerList().AddItem(V);
    Pair.Send();

    // Moving items on the server sends nothing: no item's key moved.
    Pair.ServerList().Items.Swap(0, 2);
    EXPECT_FALSE(Pair.Write(FListPair::Flags()));

    // The client's own order differs; a change still reaches the right item.
    Pair.ClientList().Items.Swap(0, 1);
    ASSERT_EQ(Pair.ClientList().Values(), (TArray<int32>{2, 1, 3}));
    FRepTestItem& Three = Pair.ServerList().Items[0];
    // Guards the setup: after the swap the server holds 3, 2, 1, so index 0 must be the item the
    // next lines change.
    ASSERT_EQ(Three.Value, 3);
    Three.Value = 30;
    Pair.ServerList().MarkItemDirty(Three);
    // The index is the client's own: the item sits at 0 on the server but at 2 on the client.
    EXPECT_EQ(Pair.SendAndLog(), (TArray<FString>{TEXT("ItemChange 30"), TEXT("Change [2] 3"), TEXT("Receive")}));
    EXPECT_EQ(Pair.ClientList().Values(), (TArray<int32>{2, 1, 30}));

    // The server now holds 30, 2, 1 and the client 2, 1, 30, so index 2 here is index 1 in the
    // client's Remove line.
    Pair.ServerList().Items.RemoveAt(2); // the item holding 1
    Pair.ServerList().MarkArrayDirty();
    EXPECT_EQ(Pair.SendAndLog(), (TArray<FString>{TEXT("ItemRemove 1"), TEXT("Remove [1] 2"), TEXT("Receive")}));
    EXPECT_EQ(Pair.ClientList().Values(), (TArray<int32>{2, 30}));
}

TEST(FastArray, ALateConnectionGetsTheWholeList)
{
    FListPair Pair;
    for (int32 V : {1, 2, 3}) Pair.ServerList().AddItem(V);
    Pair.Send();
    Pair.ServerList().Items[0].Value = 10;
    Pair.ServerList().MarkItemDirty(Pair.ServerList().Items[0]);
    Pair.Send();

    URepTestListHolder* Late = NewObject<URepTestListHolder>(GetTransientPackage());
    // A second sender for the same server object has no base state from the first one's sends, so
    // it must write all three items although nothing was marked since.
    FObjectReplicator Sender, Receiver;
    Sender.InitWithObject(Pair.Server, true);
    Receiver.InitWithObject(Late, false);
    FBitWriter Writer;
    ASSERT_TRUE(Sender.ReplicateProperties(Writer, FListPair::Flags(false, true, true), nullptr));
    // The length is given in bits because the last byte of the buffer may be only partly used.
    FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
    bool bUnmapped = false;
    ASSERT_TRUE(Receiver.ReceivedBunch(Reader, nullptr, bUnmapped));
    // The earlier change is already part of the item, so the newcomer gets 10 as an addition and
    // no separate change callback.
    EXPECT_EQ(Late->List.Values(), (TArray<int32>{10, 2, 3}));
    EXPECT_EQ(Late->List.Log, (TArray<FString>{TEXT("ItemAdd 10"), TEXT("ItemAdd 2"), TEXT("ItemAdd 3"), TEXT("Add [0,1,2] 3"), TEXT("Receive")}));
}

TEST(FastArray, BaseStatesCompareByContent)
{
    FRepTestList List;
    List.AddItem(1);
    List.AddItem(2);
    TSharedPtr<INetDeltaBaseState> A, B, C;
    FBitWriter W1, W2, W3;
    // Two writes from nothing of an unchanged list produce two separate state objects, so the
    // comparison below has to look at content and not at the pointers.
    ASSERT_TRUE(WriteList(List, nullptr, A, W1));
    ASSERT_TRUE(WriteList(List, nullptr, B, W2));
    ASSERT_TRUE(A && B);
    EXPECT_TRUE(A->IsStateEqual(B.get()));
    EXPECT_TRUE(B->IsStateEqual(A.get()));

    // Unchanged since A: nothing written and no new state.
    TSharedPtr<INetDeltaBaseState> Same;
    FBitWriter W4;
    EXPECT_FALSE(WriteList(List, A.get(), Same, W4));
    EXPECT_EQ(W4.GetNumBits(), 0);

    List.Items[0].Value = 5;
    List.MarkItemDirty(List.Items[0]);
    ASSERT_TRUE(WriteList(List, A.get(), C, W3));
    EXPECT_FALSE(C->IsStateEqual(A.get()));

    // Only the list-wide key moved: the states differ in it.
    FFastArraySerializerBaseState X, Y;
    X.IDToKeyMap.Add(1, 1);
    Y.IDToKeyMap.Add(1, 1);
    X.ArrayReplicationKey = 3;
    Y.ArrayReplicationKey = 4;
    EXPECT_FALSE(X.IsStateEqual(&Y));
    Y.ArrayReplicationKey = 3;
    EXPECT_TRUE(X.IsStateEqual(&Y));
    // The list keys are equal again here, so the extra map entry alone must make the states
    // differ.
    Y.IDToKeyMap.Add(2, 1);
    EXPECT_FALSE(X.IsStateEqual(&Y));
}

TEST(FastArray, TheWriteFilterHoldsItemsBack)
{
    FListPair Pair;
    Pair.ServerList().WriteLimit = 10;
    Pair.ServerList().AddItem(5);
    Pair.ServerList().AddItem(15);
    Pair.Send();
    EXPECT_EQ(Pair.ClientList().Values(), (TArray<int32>{5}));

    // Let through later: it arrives as an addition.
    Pair.ServerList().WriteLimit = 20;
    // Moving the limit touches no key, so the list must be marked for the filter to be asked
    // again.
    Pair.ServerList().MarkArrayDirty();
    EXPECT_EQ(Pair.SendAndLog(), (TArray<FString>{TEXT("ItemAdd 15"), TEXT("Add [1] 2"), TEXT("Receive")}));

    // Held back after it was sent: that connection loses it.
    Pair.ServerList().WriteLimit = 10;
    Pair.ServerList().MarkArrayDirty();
    EXPECT_EQ(Pair.SendAndLog(), (TArray<FString>{TEXT("ItemRemove 15"), TEXT("Remove [1] 1"), TEXT("Receive")}));
    EXPECT_EQ(Pair.ClientList().Values(), (TArray<int32>{5}));
}

TEST(FastArray, IdentitiesSkipTheNoneValueWhenTheCounterWraps)
{
    FRepTestList List;
    // The next value after -2 would be -1, which is INDEX_NONE and means no identity, so the
    // allocator has to step over it to 0.
    List.IDCounter = -2;
    EXPECT_EQ(List.AllocateReplicationID(), 0);
    // Past the largest value the counter goes on from the smallest; negative identities other than
    // INDEX_NONE are valid.
    List.IDCounter = INT_MAX;
    EXPECT_EQ(List.AllocateReplicationID(), INT_MIN);

    FRepTestItem& Item = List.Items.AddDefaulted_GetRef();
    List.IDCounter = -2;
    const int32 KeyBefore = List.ArrayReplicationKey;
    // The same skip, reached through marking: an item without an identity is given one here, and
    // its first mark leaves its key at 0.
    List.MarkItemDirty(Item);
    EXPECT_EQ(Item.ReplicationID, 0);
    EXPECT_EQ(Item.ReplicationKey, 0);
    EXPECT_NE(List.ArrayReplicationKey, KeyBefore);
}

TEST(FastArray, CopiesAreNewEntriesAndMovesKeepTheIdentity)
{
    FRepTestItem Item;
    Item.ReplicationID = 4;
    Item.ReplicationKey = 2;
    Item.Value = 9;
    // A copy is a new entry, so it takes the value but neither the identity nor the key. Otherwise
    // two items of one list could share an identity.
    const FRepTestItem Copy = Item;
    EXPECT_EQ(Copy.ReplicationID, INDEX_NONE);
    EXPECT_EQ(Copy.ReplicationKey, INDEX_NONE);
    EXPECT_EQ(Copy.Value, 9);
    FRepTestItem Moved = std::move(Item);
    EXPECT_EQ(Moved.ReplicationID, 4);

    // Growing the list moves its items.
    FRepTestList List;
    List.AddItem(1);
    const int32 Id = List.Items[0].ReplicationID;
    // Enough additions to make the array outgrow its storage. If relocation copied items instead
    // of moving them, the first one would lose its identity here.
    for (int32 I = 0; I < 100; ++I) List.Items.AddDefaulted();
    EXPECT_EQ(List.Items[0].ReplicationID, Id);
}

TEST(FastArray, UnresolvedItemReferencesResolveLater)
{
    FListPair Pair;
    UObject* Target = NewObject<URepTestKinds>(GetTransientPackage());
    // Registered on the server's map only, so the client receives a reference it cannot resolve
    // yet.
    Pair.ServerMap->Register(Target, 77);
    FRepTestItem& Item = Pair.ServerList().AddItem(1);
    // Set after AddItem has marked the item, which is enough here because nothing has been sent
    // and the first write carries the whole item.
    Item.Ref = Target;
    EXPECT_EQ(Pair.SendAndLog(), (TArray<FString>{TEXT("ItemAdd 1"), TEXT("Add [0] 1"), TEXT("Receive unmapped")}));
    EXPECT_EQ(Pair.ClientList().Items[0].Ref.Get(), nullptr);
    EXPECT_TRUE(Pair.bLastHasUnmapped);

    Pair.ClientMap->Register(Target, 77);
    Pair.ClientList().Log.Reset();
    bool bMapped = false;
    // Nothing is sent again: the receiver kept track of the unresolved reference and fills it in
    // once the client's map knows the object.
    Pair.Receiver.UpdateUnmappedObjects(bMapped);
    EXPECT_TRUE(bMapped);
    EXPECT_EQ(Pair.ClientList().Items[0].Ref.Get(), Target);
    EXPECT_EQ(Pair.ClientList().Items[0].ReplicationID, Pair.ServerList().Items[0].ReplicationID);
    // The late resolution is reported as a change of the item, without the closing Receive line,
    // since no update arrived.
    EXPECT_EQ(Pair.ClientList().Log, (TArray<FString>{TEXT("ItemChange 1"), TEXT("Change [0] 1")}));
    EXPECT_FALSE(Pair.Receiver.HasUnmappedObjects());
}

TEST(FastArray, ListNotifyRunsWhenTheListArrives)
{
    TRepPair<URepTestNotifies> Pair;
    Pair.Server->List.AddItem(3);
    ASSERT_TRUE(Pair.Send());
    EXPECT_EQ(Pair.Client->ListCalls, 1);
    EXPECT_FALSE(Pair.Write(TRepPair<URepTestNotifies>::Flags()));
}

// A damaged list update changes nothing and runs no callback.
TEST(FastArray, TruncatedAndOversizedUpdatesChangeNothing)
{
    FRepTestList Server;
    for (int32 V : {1, 2, 3}) Server.AddItem(V, TEXT("label"));
    TSharedPtr<INetDeltaBaseState> First;
    FBitWriter Initial;
    ASSERT_TRUE(WriteList(Server, nullptr, First, Initial));

    FRepTestList Client;
    FBitReader InitialReader(Initial.GetData(), Initial.GetNumBits());
    ASSERT_TRUE(ReadList(Client, InitialReader));

    Server.Items.RemoveAt(0);
    // With the first item gone, index 0 holds 2. The update therefore carries one deletion and two
    // items, the one now holding 20 and the new one holding 4.
    Server.Items[0].Value = 20;
    Server.MarkItemDirty(Server.Items[0]);
    Server.AddItem(4, TEXT("new"));
    TSharedPtr<INetDeltaBaseState> Second;
    FBitWriter Update;
    ASSERT_TRUE(WriteList(Server, First.get(), Second, Update));

    // Tries every length short of the whole update, from zero bits up, so the cut falls in the
    // counts, in the deletion and inside each item.
    for (int64 Bits = 0; Bits < Update.GetNumBits(); ++Bits)
    {
        SCOPED_TRACE(Bits);
        FRepTestList Copy;
        Copy.Items = Client.Items;
        // Copying the items dropped their identities, so they are put back by hand. Without them
        // the update would not match the items this list already holds.
        for (int32 I = 0; I < Copy.Items.Num(); ++I) Copy.Items[I].ReplicationID = Client.Items[I].ReplicationID;
        FBitReader Reader(Update.GetData(), Bits);
        EXPECT_FALSE(ReadList(Copy, Reader));
        EXPECT_EQ(Copy.Values(), (TArray<int32>{1, 2, 3}));
        // An empty log shows the reader found the damage before it announced anything, not after a
        // first callback.
        EXPECT_TRUE(Copy.Log.IsEmpty());
    }

    struct FCase
    {
        const char* What;
        uint32 NumDeleted;
        uint32 NumChanged;
    };
    for (const FCase& Case : {FCase{"too many changes", 0, 70000}, FCase{"too many deletions", 70000, 0}, FCase{"counts past the data", 300, 300}})
    {
        SCOPED_TRACE(Case.What);
        FBitWriter Writer;
        // The header written by hand: one leading value, then the number of deletions, then the
        // number of changed items.
        Writer.WriteIntPacked(5);
        Writer.WriteIntPacked(Case.NumDeleted);
        Writer.WriteIntPacked(Case.NumChanged);
        // Only 64 bits follow the counts. Even at one bit each, 300 deletions could not fit, so
        // that case promises more than the data holds.
        Writer.WriteBits(0, 64);
        FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
        FRepTestList Target;
        EXPECT_FALSE(ReadList(Target, Reader));
        EXPECT_TRUE(Reader.IsError());
        EXPECT_TRUE(Target.Items.IsEmpty());
    }

    // The same identity twice in one update is refused.
    FBitWriter Twice;
    Twice.WriteIntPacked(5);
    Twice.WriteIntPacked(0);
    Twice.WriteIntPacked(2);
    for (int32 I = 0; I < 2; ++I)
    {
        // Each entry is an identity followed by the item's properties. Both entries use 9, and the
        // item bodies are written by the ordinary struct serializer.
        Twice.WriteIntPacked(9);
        FRepTestItem Item;
        UE::Net::NetSerializeStruct(Twice, FRepTestItem::StaticStruct(), &Item, nullptr);
    }
    FBitReader TwiceReader(Twice.GetData(), Twice.GetNumBits());
    FRepTestList Target;
    EXPECT_FALSE(ReadList(Target, TwiceReader));
    EXPECT_TRUE(Target.Items.IsEmpty());
}

TEST(FastArray, ListTypesAreReflectedUnderTheEngineNames)
{
    // Reflected names leave out the F prefix of the C++ type.
    EXPECT_EQ(FFastArraySerializer::StaticStruct()->GetName(), TEXT("FastArraySerializer"));
    EXPECT_EQ(FFastArraySerializerItem::StaticStruct()->GetName(), TEXT("FastArraySerializerItem"));
    EXPECT_TRUE(FRepTestList::StaticStruct()->IsChildOf(FFastArraySerializer::StaticStruct()));
    EXPECT_TRUE(FRepTestItem::StaticStruct()->IsChildOf(FFastArraySerializerItem::StaticStruct()));
}

TEST(FastArray, ItemsAddedWithoutMarkingGetAnIdentityWhenWritten)
{
    FListPair Pair;
    // Added straight to the array, so the item has no identity yet; only the list is marked, and
    // the write has to assign one.
    FRepTestItem& Item = Pair.ServerList().Items.AddDefaulted_GetRef();
    Item.Value = 6;
    Pair.ServerList().MarkArrayDirty();
    EXPECT_EQ(Pair.SendAndLog(), (TArray<FString>{TEXT("ItemAdd 6"), TEXT("Add [0] 1"), TEXT("Receive")}));
    EXPECT_NE(Pair.ServerList().Items[0].ReplicationID, INDEX_NONE);
    EXPECT_EQ(Pair.ClientList().Items[0].ReplicationID, Pair.ServerList().Items[0].ReplicationID);
    // Giving it an identity during the write is not a change the next write has to send.
    EXPECT_FALSE(Pair.Write(FListPair::Flags()));
}

TEST(FastArray, ChangesBeyondThePerUpdateLimitFollowLater)
{
    IConsoleVariable* Limit = IConsoleManager::Get().FindConsoleVariable(TEXT("net.MaxNumberOfAllowedTArrayChangesPerUpdate"));
    ASSERT_NE(Limit, nullptr);
    // Confirms the value that FRestore writes back below; the two must stay equal.
    EXPECT_EQ(Limit->GetInt(), 2048);
    Limit->Set(2);
    struct FRestore
    {
        IConsoleVariable* Variable;
        // Runs on every way out, including the early return of a failed ASSERT, so the lowered
        // limit does not leak into other tests in the same process.
        ~FRestore() { Variable->Set(2048); }
    } Restore{Limit};

    FListPair Pair;
    for (int32 V : {1, 2, 3, 4, 5}) Pair.ServerList().AddItem(V);
    ASSERT_TRUE(Pair.Send());
    // Five additions at two per update: the client has 2 items after the first send and 4 after
    // the second. The base state must record only what was really written, or the rest would never
    // follow.
    EXPECT_EQ(Pair.ClientList().Values(), (TArray<int32>{1, 2}));
    ASSERT_TRUE(Pair.Send());
    EXPECT_EQ(Pair.ClientList().Values(), (TArray<int32>{1, 2, 3, 4}));
    // A change made meanwhile waits its turn with the rest.
    Pair.ServerList().Items[0].Value = 10;
    Pair.ServerList().MarkItemDirty(Pair.ServerList().Items[0]);
    // Two entries are left, the item holding 5 and the change to 10. That exactly fills the limit,
    // so this send catches up and the next write has nothing to do.
    ASSERT_TRUE(Pair.Send());
    EXPECT_EQ(Pair.ClientList().Values(), (TArray<int32>{10, 2, 3, 4, 5}));
    EXPECT_FALSE(Pair.Write(FListPair::Flags()));
}
