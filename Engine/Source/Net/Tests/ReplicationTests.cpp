/*
 * Tests property replication from layout to callbacks: which properties are written, under which
 * conditions they go out, when notifies run, and how late references and damaged data are handled.
 * Most tests change a server object, let its replicator write the difference into a bit buffer,
 * feed that buffer to a second replicator bound to a client object, and compare the two objects.
 * Send does write, receive and callbacks in one go; tests that need to look between those steps
 * call them separately, and the order then matters. The last test drives the change tracker
 * directly, without any transfer.
 */
#include "ReplicationTestTypes.h"

#include "Logging/LogCapture.h"
#include "Math/RandomStream.h"
#include "Net/DataReplication.h"
#include "Net/NetLog.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace RepTest;

// Local is declared between BaseA and BaseB but is not replicated, so it is missing from the names
// and leaves no gap in the indices.
TEST(ReplicationLayout, ParentsFirstThenDeclarationOrder)
{
    const TSharedPtr<const FRepLayout> Layout = FRepLayout::Get(URepTestDerived::StaticClass());
    ASSERT_TRUE(Layout);
    TArray<FString> Names;
    for (const FRepLayout::FRepParent& Parent : Layout->GetParents()) Names.Add(Parent.Property->GetName());
    EXPECT_EQ(Names, (TArray<FString>{TEXT("BaseA"), TEXT("BaseB"), TEXT("DerivedA"), TEXT("Counter"), TEXT("Numbers"), TEXT("Note")}));
    // The index stored on the property must equal its position in the layout, since callers use
    // one to find the other.
    for (int32 I = 0; I < Layout->GetNumParents(); ++I) EXPECT_EQ(Layout->GetParent(I).Property->RepIndex, I);

    // The parent's properties keep their indices in the subclass, and the layout is built once.
    EXPECT_EQ(FRepLayout::FindRepIndex(URepTestBase::StaticClass(), TEXT("BaseB")), 1);
    EXPECT_EQ(FRepLayout::FindRepIndex(URepTestDerived::StaticClass(), TEXT("BaseB")), 1);
    EXPECT_EQ(FRepLayout::FindRepIndex(URepTestDerived::StaticClass(), TEXT("Local")), INDEX_NONE);
    // Compares shared pointers, so it demands the very same layout object and not just an equal
    // one.
    EXPECT_EQ(FRepLayout::Get(URepTestDerived::StaticClass()), Layout);
}

// Checks what the layout derives from each registration: whether there is a callback, whether it
// takes the old value, and whether the property is a struct with its own delta serializer. The
// references point into Layout, which has to outlive them.
TEST(ReplicationLayout, NotifyShapesAreKnown)
{
    const TSharedPtr<const FRepLayout> Layout = FRepLayout::Get(URepTestNotifies::StaticClass());
    const FRepLayout::FRepParent& Health = Layout->GetParent(FRepLayout::FindRepIndex(URepTestNotifies::StaticClass(), TEXT("Health")));
    const FRepLayout::FRepParent& Armor = Layout->GetParent(FRepLayout::FindRepIndex(URepTestNotifies::StaticClass(), TEXT("Armor")));
    const FRepLayout::FRepParent& List = Layout->GetParent(FRepLayout::FindRepIndex(URepTestNotifies::StaticClass(), TEXT("List")));
    EXPECT_NE(Health.RepNotifyFunction, nullptr);
    EXPECT_FALSE(Health.bNotifyTakesOldValue);
    EXPECT_TRUE(Armor.bNotifyTakesOldValue);
    EXPECT_TRUE(List.bIsDeltaStruct);
    EXPECT_FALSE(Health.bIsDeltaStruct);
}

// Follows one pair through a full send, an idle write, a change of one property and a change of
// two.
TEST(ReplicationDelta, OnlyChangedPropertiesAreWritten)
{
    TRepPair<URepTestDerived> Pair;
    Pair.Server->BaseA = 1;
    Pair.Server->BaseB = 2;
    Pair.Server->DerivedA = 3;
    Pair.Server->Counter = 4;
    Pair.Server->Numbers = {1, 2, 3, 4, 5, 6, 7, 8};
    Pair.Server->Note = TEXT("a long note that costs many bits to send");
    ASSERT_TRUE(Pair.Send());
    // All six replicated properties were moved off their defaults, so all six are written.
    EXPECT_EQ(Pair.Sender.GetLastWrittenPropertyCount(), 6);
    // Kept in a local because every Write replaces LastBits, even one that writes nothing.
    const int64 FullBits = Pair.LastBits;

    // Unchanged: nothing at all is written.
    EXPECT_FALSE(Pair.Write(TRepPair<URepTestDerived>::Flags()));
    EXPECT_EQ(Pair.LastBits, 0);
    EXPECT_EQ(Pair.Sender.GetLastWrittenBits(), 0);

    // One int32: its handle distance, its length, 32 bits of value and the end mark.
    Pair.Server->Counter = 5;
    ASSERT_TRUE(Pair.Send());
    EXPECT_EQ(Pair.Sender.GetLastWrittenPropertyCount(), 1);
    // 56 bits in total. A packed integer spends a byte on each seven bits of value, so the handle
    // distance, the length 32 and the end mark 0 take one byte each.
    EXPECT_EQ(Pair.LastBits, 8 + 8 + 32 + 8);
    EXPECT_EQ(Pair.Sender.GetLastWrittenBits(), Pair.LastBits);
    EXPECT_LT(Pair.LastBits, FullBits);
    EXPECT_EQ(Pair.Client->Counter, 5);
    EXPECT_EQ(Pair.Client->Note, Pair.Server->Note);

    // Two properties far apart.
    Pair.Server->BaseA = 10;
    Pair.Server->Note = TEXT("short");
    ASSERT_TRUE(Pair.Send());
    EXPECT_EQ(Pair.Sender.GetLastWrittenPropertyCount(), 2);
    EXPECT_EQ(Pair.Client->BaseA, 10);
    EXPECT_EQ(Pair.Client->Note, TEXT("short"));
    EXPECT_EQ(Pair.Client->Counter, 5);
}

// A new sender starts from the default values, so even an initial update carries Counter alone.
// The client was built with the same defaults and needs nothing else.
TEST(ReplicationDelta, ValuesEqualToTheDefaultsAreNotSentFirst)
{
    TRepPair<URepTestDerived> Pair;
    Pair.Server->Counter = 9;
    ASSERT_TRUE(Pair.Send(TRepPair<URepTestDerived>::Flags(false, true, true)));
    EXPECT_EQ(Pair.Sender.GetLastWrittenPropertyCount(), 1);
}

// The force flag makes the sender write all six properties, although only BaseA and Note ever
// changed and both had already been sent.
TEST(ReplicationDelta, ForcedResendCarriesEveryChangedFromDefaultValue)
{
    TRepPair<URepTestDerived> Pair;
    Pair.Server->BaseA = 1;
    Pair.Server->Note = TEXT("n");
    ASSERT_TRUE(Pair.Send());
    // The control: without the flag there is nothing left to send, so the six properties below are
    // due to the flag alone.
    EXPECT_FALSE(Pair.Write(TRepPair<URepTestDerived>::Flags()));
    FReplicationFlags Flags = TRepPair<URepTestDerived>::Flags();
    Flags.bForceInitialDirty = true;
    ASSERT_TRUE(Pair.Write(Flags));
    EXPECT_EQ(Pair.Sender.GetLastWrittenPropertyCount(), 6);
    ASSERT_TRUE(Pair.Deliver());
    EXPECT_EQ(Pair.Client->BaseA, 1);
}

// A write that overflows must not mark its values as sent, or the client would miss them until
// they changed again.
TEST(ReplicationDelta, AFailedWriteCountsAsNotSent)
{
    TRepPair<URepTestDerived> Pair;
    Pair.Server->Note = TEXT("this does not fit in sixteen bits");
    // Sixteen bits hold at most a handle and a length, so the string overflows the writer and sets
    // its error state.
    FBitWriter Small(16);
    EXPECT_FALSE(Pair.Sender.ReplicateProperties(Small, TRepPair<URepTestDerived>::Flags(), Pair.ServerMap));
    EXPECT_TRUE(Small.IsError());
    // The next send still carries the value.
    ASSERT_TRUE(Pair.Send());
    // Note has not been touched since the failed write, so its arrival shows that the sender still
    // saw it as pending.
    EXPECT_EQ(Pair.Client->Note, Pair.Server->Note);
}

// Two senders replicate the same server object and share one tracker, while each remembers on its
// own what its client has received.
TEST(ReplicationDelta, ConnectionsKeepTheirOwnShadows)
{
    URepTestConditions* Server = NewObject<URepTestConditions>(GetTransientPackage());
    URepTestConditions* ClientA = NewObject<URepTestConditions>(GetTransientPackage());
    URepTestConditions* ClientB = NewObject<URepTestConditions>(GetTransientPackage());
    FObjectReplicator SenderA, SenderB, ReceiverA, ReceiverB;
    SenderA.InitWithObject(Server, true);
    SenderB.InitWithObject(Server, true);
    ReceiverA.InitWithObject(ClientA, false);
    ReceiverB.InitWithObject(ClientB, false);
    FRepChangedPropertyTracker Tracker;

    // Writes one update and applies it at once. It returns false when nothing was written as well
    // as when the receiver refused the data. No package map is needed because the class replicates
    // only int32 values.
    auto Transfer = [&](FObjectReplicator& Sender, FObjectReplicator& Receiver, bool bInitial)
    {
        FReplicationFlags Flags;
        Flags.bNetSimulated = true;
        Flags.bNetInitial = bInitial;
        FBitWriter Writer;
        if (!Sender.ReplicateProperties(Writer, Flags, nullptr, &Tracker)) return false;
        FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
        bool bUnmapped = false;
        const bool bOk = Receiver.ReceivedBunch(Reader, nullptr, bUnmapped);
        Receiver.CallRepNotifies();
        return bOk;
    };

    Server->AlwaysValue = 1;
    Server->InitialOnlyValue = 5;
    ASSERT_TRUE(Transfer(SenderA, ReceiverA, true));
    EXPECT_EQ(ClientA->AlwaysValue, 1);
    EXPECT_EQ(ClientA->InitialOnlyValue, 5);

    Server->AlwaysValue = 2;
    Server->InitialOnlyValue = 6;
    ASSERT_TRUE(Transfer(SenderA, ReceiverA, false));
    EXPECT_EQ(ClientA->AlwaysValue, 2);
    EXPECT_EQ(ClientA->InitialOnlyValue, 5); // sent with the first state only

    // A late joiner gets the whole current state, initial-only values included.
    ASSERT_TRUE(Transfer(SenderB, ReceiverB, true));
    EXPECT_EQ(ClientB->AlwaysValue, 2);
    EXPECT_EQ(ClientB->InitialOnlyValue, 6);
    // Only AlwaysValue and InitialOnlyValue differ from the defaults, so the late joiner's full
    // state is two properties.
    EXPECT_EQ(SenderB.GetLastWrittenPropertyCount(), 2);

    // Sending to one connection does not use up the change for the other.
    Server->AlwaysValue = 3;
    // B is served first this time, so A's send would come up empty if B's had consumed the change.
    ASSERT_TRUE(Transfer(SenderB, ReceiverB, false));
    ASSERT_TRUE(Transfer(SenderA, ReceiverA, false));
    EXPECT_EQ(ClientA->AlwaysValue, 3);
    EXPECT_EQ(ClientB->AlwaysValue, 3);
    // The server's InitialOnlyValue is 6 and client A still holds 5, yet nothing is written: a
    // change held back by its condition does not make an update.
    EXPECT_FALSE(Transfer(SenderA, ReceiverA, false));
}

namespace
{
// Every condition property set on the server, sent once under the flags; the names that arrived.
TArray<FString> ReceivedUnder(bool bOwner, bool bSimulated, bool bInitial, TRepPair<URepTestConditions>* InPair = nullptr)
{
    // Built on every call but used only when the caller passes no pair. Callers pass one to set
    // conditions on its tracker or server object beforehand.
    TRepPair<URepTestConditions> Local;
    TRepPair<URepTestConditions>& Pair = InPair ? *InPair : Local;
    URepTestConditions* S = Pair.Server;
    // The client's values start at 0, so a 1 found there later can only have come through the
    // update.
    S->AlwaysValue = S->InitialOnlyValue = S->OwnerOnlyValue = S->SkipOwnerValue = S->SimulatedOnlyValue = 1;
    S->AutonomousOnlyValue = S->InitialOrOwnerValue = S->CustomValue = S->NeverValue = S->DynamicValue = 1;
    Pair.Send(TRepPair<URepTestConditions>::Flags(bOwner, bSimulated, bInitial));
    TArray<FString> Names;
    for (const FRepLayout::FRepParent& Parent : FRepLayout::Get(URepTestConditions::StaticClass())->GetParents())
    {
        // Reads each property through reflection as an int32, which holds because every replicated
        // property of this class is one. A property of another type would need its own handling
        // here.
        if (*Parent.Property->ContainerPtrToValuePtr<int32>(Pair.Client) == 1) Names.Add(Parent.Property->GetName());
    }
    return Names;
}
}

TEST(ReplicationConditions, EachConditionUnderEachFlagCombination)
{
    struct FCase
    {
        bool bOwner, bSimulated, bInitial;
        TArray<FString> Expected;
    };
    // Each list follows from the flags. An owner gains OwnerOnly and loses SkipOwner, and the
    // initial flag adds InitialOnly. InitialOrOwner needs either of the two. SimulatedOnly follows
    // the simulated flag, but AutonomousOnly needs an owner that is not simulated, so it is absent
    // from the first row, where all flags are off. CustomValue and DynamicValue appear in every
    // row because nothing here switches them, and NeverValue in none. The names stand in layout
    // order, which the comparison requires.
    const TArray<FCase> Cases = {
        {false, false, false, {"AlwaysValue", "SkipOwnerValue", "CustomValue", "DynamicValue"}},
        {false, true, false, {"AlwaysValue", "SkipOwnerValue", "SimulatedOnlyValue", "CustomValue", "DynamicValue"}},
        {true, false, false, {"AlwaysValue", "OwnerOnlyValue", "AutonomousOnlyValue", "InitialOrOwnerValue", "CustomValue", "DynamicValue"}},
        {true, true, false, {"AlwaysValue", "OwnerOnlyValue", "SimulatedOnlyValue", "InitialOrOwnerValue", "CustomValue", "DynamicValue"}},
        {false, false, true, {"AlwaysValue", "InitialOnlyValue", "SkipOwnerValue", "InitialOrOwnerValue", "CustomValue", "DynamicValue"}},
        {false, true, true, {"AlwaysValue", "InitialOnlyValue", "SkipOwnerValue", "SimulatedOnlyValue", "InitialOrOwnerValue", "CustomValue", "DynamicValue"}},
        {true, false, true, {"AlwaysValue", "InitialOnlyValue", "OwnerOnlyValue", "AutonomousOnlyValue", "InitialOrOwnerValue", "CustomValue", "DynamicValue"}},
        {true, true, true, {"AlwaysValue", "InitialOnlyValue", "OwnerOnlyValue", "SimulatedOnlyValue", "InitialOrOwnerValue", "CustomValue", "DynamicValue"}},
    };
    for (const FCase& Case : Cases)
    {
        // Names the flag combination in a failure message, since all rows share one assertion.
        SCOPED_TRACE(FString::Printf(TEXT("owner %d simulated %d initial %d"), Case.bOwner, Case.bSimulated, Case.bInitial).ToStdString());
        EXPECT_EQ(ReceivedUnder(Case.bOwner, Case.bSimulated, Case.bInitial), Case.Expected);
    }
}

// A custom condition holds a change back without losing it.
TEST(ReplicationConditions, CustomConditionSwitchedOffAndOnAgain)
{
    TRepPair<URepTestConditions> Pair;
    Pair.Server->bShowCustom = false;
    // Send does not call PreReplication, so the tracker has to be told here, before the first
    // update.
    Pair.Server->PreReplication(Pair.Tracker);
    Pair.Server->CustomValue = 4;
    Pair.Server->AlwaysValue = 1;
    // AlwaysValue gives the update something to carry; CustomValue, changed to 4, stays behind.
    ASSERT_TRUE(Pair.Send());
    EXPECT_EQ(Pair.Client->CustomValue, 0);
    EXPECT_EQ(Pair.Client->AlwaysValue, 1);

    // Switched off, a change stays back; switched on, the current value goes out.
    Pair.Server->CustomValue = 8;
    // CustomValue is now the only difference and it is switched off, so the writer produces
    // nothing.
    EXPECT_FALSE(Pair.Write(TRepPair<URepTestConditions>::Flags()));
    Pair.Server->bShowCustom = true;
    Pair.Server->PreReplication(Pair.Tracker);
    ASSERT_TRUE(Pair.Send());
    // The client goes from 0 straight to 8: the 4 was withheld and had been overwritten by the
    // time the condition came on.
    EXPECT_EQ(Pair.Client->CustomValue, 8);
}

// Each block uses a new pair, so neither a condition nor a sent value carries over from the block
// before. The condition is set ahead of the send because ReceivedUnder sends just once.
TEST(ReplicationConditions, DynamicConditionChangesAtRunTime)
{
    const uint16 RepIndex = static_cast<uint16>(FRepLayout::FindRepIndex(URepTestConditions::StaticClass(), TEXT("DynamicValue")));
    {
        TRepPair<URepTestConditions> Pair;
        Pair.Tracker.SetDynamicCondition(Pair.Server, RepIndex, COND_OwnerOnly);
        EXPECT_FALSE(ReceivedUnder(false, true, false, &Pair).Contains(TEXT("DynamicValue")));
    }
    {
        TRepPair<URepTestConditions> Pair;
        Pair.Tracker.SetDynamicCondition(Pair.Server, RepIndex, COND_OwnerOnly);
        EXPECT_TRUE(ReceivedUnder(true, false, false, &Pair).Contains(TEXT("DynamicValue")));
    }
    {
        TRepPair<URepTestConditions> Pair;
        Pair.Tracker.SetDynamicCondition(Pair.Server, RepIndex, COND_Never);
        // All three flags are on, and the property still stays back under COND_Never.
        EXPECT_FALSE(ReceivedUnder(true, true, true, &Pair).Contains(TEXT("DynamicValue")));
    }
}

// Here the condition is set through the server object, and the pair's tracker is left alone until
// the last block.
TEST(ReplicationConditions, AnObjectSetsItsDynamicConditionBeforeAnyConnection)
{
    {
        TRepPair<URepTestConditions> Pair;
        Pair.Server->SetDynamicCondition(COND_OwnerOnly);
        EXPECT_FALSE(ReceivedUnder(false, true, true, &Pair).Contains(TEXT("DynamicValue")));
    }
    {
        TRepPair<URepTestConditions> Pair;
        Pair.Server->SetDynamicCondition(COND_OwnerOnly);
        EXPECT_TRUE(ReceivedUnder(true, false, false, &Pair).Contains(TEXT("DynamicValue")));
    }
    {
        // The tracker's own setting wins.
        TRepPair<URepTestConditions> Pair;
        Pair.Server->SetDynamicCondition(COND_Never);
        const uint16 RepIndex = static_cast<uint16>(FRepLayout::FindRepIndex(URepTestConditions::StaticClass(), TEXT("DynamicValue")));
        // The object says COND_Never and the tracker COND_None. The value arrives, so the
        // tracker's entry decides.
        Pair.Tracker.SetDynamicCondition(Pair.Server, RepIndex, COND_None);
        EXPECT_TRUE(ReceivedUnder(false, true, false, &Pair).Contains(TEXT("DynamicValue")));
    }
}

// The callback depends on the receiver's own value, not on whether data came in.
TEST(ReplicationNotifies, RunOnlyWhenTheReceivedValueDiffers)
{
    TRepPair<URepTestNotifies> Pair;
    Pair.Server->Health = 50;
    ASSERT_TRUE(Pair.Send());
    EXPECT_EQ(Pair.Client->Health, 50);
    EXPECT_EQ(Pair.Client->HealthCalls, 1);

    // The client already holds the value the server sends: no callback.
    Pair.Client->Health = 40;
    Pair.Server->Health = 40;
    ASSERT_TRUE(Pair.Send());
    EXPECT_EQ(Pair.Client->HealthCalls, 1);

    // Nothing is called without a receive.
    Pair.Receiver.CallRepNotifies();
    EXPECT_EQ(Pair.Client->HealthCalls, 1);
}

TEST(ReplicationNotifies, CallbackWithAParameterGetsTheOldValue)
{
    TRepPair<URepTestNotifies> Pair;
    Pair.Server->Armor = 30;
    ASSERT_TRUE(Pair.Send());
    Pair.Server->Armor = 45;
    ASSERT_TRUE(Pair.Send());
    // The first call reports the default 0 and the second reports 30, the value the first update
    // had set.
    EXPECT_EQ(Pair.Client->ArmorOldValues, (TArray<int32>{0, 30}));
    EXPECT_EQ(Pair.Client->Armor, 45);

    // Two receives before the callbacks run: one call, with the value before the first.
    Pair.Server->Armor = 50;
    // Write and ReceivedBunch are called separately from here on because Deliver would run the
    // callbacks after each receive.
    ASSERT_TRUE(Pair.Write(TRepPair<URepTestNotifies>::Flags()));
    FBitReader First(Pair.LastBytes.GetData(), Pair.LastBits);
    bool bUnmapped = false;
    ASSERT_TRUE(Pair.Receiver.ReceivedBunch(First, Pair.ClientMap, bUnmapped));
    Pair.Server->Armor = 55;
    ASSERT_TRUE(Pair.Write(TRepPair<URepTestNotifies>::Flags()));
    FBitReader Second(Pair.LastBytes.GetData(), Pair.LastBits);
    ASSERT_TRUE(Pair.Receiver.ReceivedBunch(Second, Pair.ClientMap, bUnmapped));
    EXPECT_TRUE(Pair.Receiver.HasPendingRepNotifies());
    Pair.Receiver.CallRepNotifies();
    // The old value is 45, held before both receives. The intermediate 50 is not reported,
    // although it was on the client for a while.
    EXPECT_EQ(Pair.Client->ArmorOldValues, (TArray<int32>{0, 30, 45}));
    EXPECT_FALSE(Pair.Receiver.HasPendingRepNotifies());
}

// Sends 50 and then the default 100, with no callbacks in between.
TEST(ReplicationNotifies, AValueChangedAndChangedBackBeforeTheCallbacksCallsNothing)
{
    TRepPair<URepTestNotifies> Pair;
    bool bUnmapped = false;
    for (int32 Value : {50, 100})
    {
        Pair.Server->Health = Value;
        // The second round also writes, since 100 differs from the 50 sent just before, even
        // though it equals the default.
        ASSERT_TRUE(Pair.Write(TRepPair<URepTestNotifies>::Flags()));
        FBitReader Reader(Pair.LastBytes.GetData(), Pair.LastBits);
        ASSERT_TRUE(Pair.Receiver.ReceivedBunch(Reader, Pair.ClientMap, bUnmapped));
    }
    Pair.Receiver.CallRepNotifies();
    EXPECT_EQ(Pair.Client->Health, 100);
    // The client went from 100 to 50 and back, so there is no net change to report when the
    // callbacks finally run.
    EXPECT_EQ(Pair.Client->HealthCalls, 0);
}

// The server's 7 differs from the default 0 and is therefore sent, while the client already holds
// 7. An ordinary notify would stay silent here.
TEST(ReplicationNotifies, AlwaysNotifyRunsForAnEqualValue)
{
    TRepPair<URepTestNotifies> Pair;
    Pair.Client->Pulse = 7;
    Pair.Server->Pulse = 7;
    ASSERT_TRUE(Pair.Send());
    EXPECT_EQ(Pair.Client->PulseCalls, 1);
}

TEST(ReplicationNotifies, CallbacksRunAfterTheWholeUpdateIsApplied)
{
    TRepPair<URepTestNotifies> Pair;
    Pair.Server->Health = 10;
    Pair.Server->Armor = 20;
    ASSERT_TRUE(Pair.Write(TRepPair<URepTestNotifies>::Flags()));
    FBitReader Reader(Pair.LastBytes.GetData(), Pair.LastBits);
    bool bUnmapped = false;
    ASSERT_TRUE(Pair.Receiver.ReceivedBunch(Reader, Pair.ClientMap, bUnmapped));
    // Receiving only queues the callbacks; they wait for CallRepNotifies.
    EXPECT_EQ(Pair.Client->HealthCalls, 0);
    Pair.Receiver.CallRepNotifies();
    // Health's callback runs first and already sees Armor at 20, so both values were in place
    // before either callback started.
    EXPECT_EQ(Pair.Client->HealthSawArmor, 20);
    EXPECT_EQ(Pair.Client->Calls, (TArray<FString>{TEXT("Health"), TEXT("Armor")}));
}

TEST(ReplicationUnmapped, ReferenceResolvedLaterRunsItsNotify)
{
    TRepPair<URepTestNotifies> Pair;
    UObject* Target = NewObject<URepTestKinds>(GetTransientPackage());
    // Only the server's map knows GUID 50 at this point, so the client receives a number it cannot
    // turn into an object.
    Pair.ServerMap->Register(Target, 50);
    Pair.Server->Target = Target;
    ASSERT_TRUE(Pair.Send());
    EXPECT_EQ(Pair.Client->Target.Get(), nullptr);
    EXPECT_TRUE(Pair.bLastHasUnmapped);
    EXPECT_TRUE(Pair.Receiver.HasUnmappedObjects());
    // The client's pointer was null and still is, so there is no change to announce yet.
    EXPECT_EQ(Pair.Client->TargetCalls, 0);

    // Starts as the opposite of the expected result, so the check shows that the call really set
    // it.
    bool bMapped = true;
    Pair.Receiver.UpdateUnmappedObjects(bMapped);
    EXPECT_FALSE(bMapped);

    Pair.ClientMap->Register(Target, 50);
    Pair.Receiver.UpdateUnmappedObjects(bMapped);
    EXPECT_TRUE(bMapped);
    EXPECT_EQ(Pair.Client->Target.Get(), Target);
    // The notify ran from UpdateUnmappedObjects itself; there is no CallRepNotifies after the
    // reference was resolved.
    EXPECT_EQ(Pair.Client->TargetCalls, 1);
    EXPECT_FALSE(Pair.Receiver.HasUnmappedObjects());
}

// A reference still waiting for its object must not overwrite a value that was received after it.
TEST(ReplicationUnmapped, ANewerValueReplacesThePendingReference)
{
    TRepPair<URepTestNotifies> Pair;
    UObject* Late = NewObject<URepTestKinds>(GetTransientPackage());
    Pair.ServerMap->Register(Late, 60);
    Pair.Server->Target = Late;
    ASSERT_TRUE(Pair.Send());
    // Null travels as GUID 0, which resolves at once, so this update settles the property and
    // drops the wait for GUID 60.
    Pair.Server->Target = nullptr;
    Pair.Server->Health = 1;
    ASSERT_TRUE(Pair.Send());
    EXPECT_FALSE(Pair.Receiver.HasUnmappedObjects());
    Pair.ClientMap->Register(Late, 60);
    bool bMapped = true;
    Pair.Receiver.UpdateUnmappedObjects(bMapped);
    // GUID 60 can now be resolved, but nothing waits for it any more, so nothing is mapped and
    // Target stays null.
    EXPECT_FALSE(bMapped);
    EXPECT_EQ(Pair.Client->Target.Get(), nullptr);
}

// Cuts one valid update at every bit position and expects each prefix to be refused as a whole.
TEST(ReplicationMalformed, EveryTruncationIsDroppedAndLogged)
{
    TRepPair<URepTestDerived> Pair;
    Pair.Server->BaseA = 1;
    Pair.Server->Counter = 2;
    Pair.Server->Numbers = {3, 4};
    Pair.Server->Note = TEXT("note");
    ASSERT_TRUE(Pair.Write(TRepPair<URepTestDerived>::Flags()));
    const TArray<uint8> Full = Pair.LastBytes;
    const int64 FullBits = Pair.LastBits;

    // Starts at 0 bits, which is malformed too because the end mark is missing, and stops one bit
    // short of the full update.
    for (int64 Bits = 0; Bits < FullBits; ++Bits)
    {
        SCOPED_TRACE(Bits);
        // A new capture for each length, so that a message from an earlier round cannot satisfy
        // the check. The client object is new for the same reason.
        FLogCapture Capture;
        URepTestDerived* Client = NewObject<URepTestDerived>(GetTransientPackage());
        FObjectReplicator Receiver;
        Receiver.InitWithObject(Client, false);
        FBitReader Reader(Full.GetData(), Bits);
        bool bUnmapped = false;
        EXPECT_FALSE(Receiver.ReceivedBunch(Reader, nullptr, bUnmapped));
        EXPECT_TRUE(Capture.Contains(TEXT("FObjectReplicator::ReceivedBunch: malformed property update for")));
        // Nothing of a dropped update is applied.
        EXPECT_EQ(Client->BaseA, 0);
        // Longer prefixes contain complete values for BaseA and Counter, and these must not be
        // applied either.
        EXPECT_EQ(Client->Counter, 0);
        EXPECT_TRUE(Client->Numbers.IsEmpty());
        EXPECT_TRUE(Client->Note.IsEmpty());
    }
}

// Builds frames by hand. Each property is a packed handle, a packed payload length in bits and the
// payload, and a packed 0 ends the update.
TEST(ReplicationMalformed, BadFramesAreRefused)
{
    struct FCase
    {
        const char* What;
        std::function<void(FBitWriter&)> Write;
    };
    // Handles start at 1 because 0 is the end mark. The class has six replicated properties, so 7
    // is the first handle past them, 1 is BaseA with its 32 bits, and 5 is Numbers. In the last
    // case the count 60000 needs three packed bytes, which uses up the declared 24 bits and leaves
    // no room for a single element.
    const std::vector<FCase> Cases = {
        {"handle past the layout", [](FBitWriter& W) { W.WriteIntPacked(7); W.WriteIntPacked64(32); W.WriteBits(1, 32); W.WriteIntPacked(0); }},
        {"payload longer than the value", [](FBitWriter& W) { W.WriteIntPacked(1); W.WriteIntPacked64(40); W.WriteBits(1, 40); W.WriteIntPacked(0); }},
        {"payload shorter than the value", [](FBitWriter& W) { W.WriteIntPacked(1); W.WriteIntPacked64(16); W.WriteBits(1, 16); W.WriteIntPacked(0); }},
        {"payload length past the data", [](FBitWriter& W) { W.WriteIntPacked(1); W.WriteIntPacked64(1u << 30); W.WriteBits(1, 32); }},
        {"no end mark", [](FBitWriter& W) { W.WriteIntPacked(1); W.WriteIntPacked64(32); W.WriteBits(1, 32); }},
        {"array count beyond its payload", [](FBitWriter& W) { W.WriteIntPacked(5); W.WriteIntPacked64(24); W.WriteIntPacked(60000); W.WriteBits(0, 16); W.WriteIntPacked(0); }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        URepTestDerived* Client = NewObject<URepTestDerived>(GetTransientPackage());
        FObjectReplicator Receiver;
        Receiver.InitWithObject(Client, false);
        FBitWriter Writer;
        Case.Write(Writer);
        FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
        bool bUnmapped = false;
        EXPECT_FALSE(Receiver.ReceivedBunch(Reader, nullptr, bUnmapped));
        // The payloads for BaseA carry the value 1, so a frame that was applied by mistake would
        // show up here.
        EXPECT_EQ(Client->BaseA, 0);
        EXPECT_TRUE(Client->Numbers.IsEmpty());
    }

    // The empty update is well formed.
    URepTestDerived* Client = NewObject<URepTestDerived>(GetTransientPackage());
    FObjectReplicator Receiver;
    Receiver.InitWithObject(Client, false);
    FBitWriter Empty;
    // A lone end mark is a valid update without properties, unlike a buffer of zero bits, which is
    // refused.
    Empty.WriteIntPacked(0);
    FBitReader Reader(Empty.GetData(), Empty.GetNumBits());
    bool bUnmapped = false;
    EXPECT_TRUE(Receiver.ReceivedBunch(Reader, nullptr, bUnmapped));
}

// Random bytes, and valid updates with random bits flipped, never crash the receiver.
TEST(ReplicationMalformed, FuzzedUpdatesNeverCrash)
{
    // Thousands of refused updates: their warnings are not the subject here.
    LogNet.SetVerbosity(ELogVerbosity::Error);
    // Restores the log level in a destructor, so it also happens when the assertion below ends the
    // test early.
    struct FRestore
    {
        ~FRestore() { LogNet.ResetToDefaultVerbosity(); }
    } Restore;
    // A fixed seed gives the same inputs on each run, so a failure can be repeated.
    FRandomStream Random(20261219);
    TRepPair<URepTestKinds> Source;
    UObject* Referenced = NewObject<URepTestNotifies>(GetTransientPackage());
    // Both maps know the object under GUID 5, so an undamaged reference resolves immediately.
    Source.ServerMap->Register(Referenced, 5);
    Source.ClientMap->Register(Referenced, 5);
    // Fills strings, containers, an optional, an instanced struct and a reference, so that flipped
    // bits reach many different readers.
    Source.Server->Str = TEXT("fuzz");
    Source.Server->InnerArray = {FRepTestInner{1, TEXT("a"), {1, 2}}};
    Source.Server->StringMap.Add(TEXT("k"), 1);
    Source.Server->IntSet.Add(3);
    Source.Server->MaybeString = FString(TEXT("m"));
    Source.Server->Instanced = FInstancedStruct::Make(FRepTestInner{2, TEXT("b"), {}});
    Source.Server->Ref = Referenced;
    ASSERT_TRUE(Source.Write(TRepPair<URepTestKinds>::Flags()));
    const TArray<uint8> Valid = Source.LastBytes;

    // This client and its receiver live through all iterations, unlike the ones created inside the
    // loop, so later input meets whatever state earlier input left behind.
    URepTestNotifies* ListClient = NewObject<URepTestNotifies>(GetTransientPackage());
    FObjectReplicator ListReceiver;
    ListReceiver.InitWithObject(ListClient, false);

    int32 Accepted = 0;
    for (int32 Iteration = 0; Iteration < 3000; ++Iteration)
    {
        TArray<uint8> Bytes;
        // Even rounds use 0 to 47 random bytes, odd rounds a copy of the valid update with one to
        // four flips.
        if (Iteration % 2 == 0)
        {
            const int32 Size = static_cast<int32>(Random.GetUnsignedInt() % 48);
            for (int32 I = 0; I < Size; ++I) Bytes.Add(static_cast<uint8>(Random.GetUnsignedInt()));
        }
        else
        {
            Bytes = Valid;
            const int32 Flips = 1 + static_cast<int32>(Random.GetUnsignedInt() % 4);
            for (int32 F = 0; F < Flips; ++F)
            {
                // Picks a bit across the whole buffer: bit 13 is bit 5 of byte 1. Two flips may
                // hit the same bit and cancel out.
                const uint32 Bit = Random.GetUnsignedInt() % static_cast<uint32>(Bytes.Num() * 8);
                Bytes[static_cast<int32>(Bit / 8)] ^= static_cast<uint8>(1u << (Bit % 8));
            }
        }
        URepTestKinds* Client = NewObject<URepTestKinds>(GetTransientPackage());
        FObjectReplicator Receiver;
        Receiver.InitWithObject(Client, false);
        FBitReader Reader(Bytes.GetData(), static_cast<int64>(Bytes.Num()) * 8);
        bool bUnmapped = false;
        if (Receiver.ReceivedBunch(Reader, Source.ClientMap, bUnmapped)) ++Accepted;
        // Runs after refused updates as well, since a refusal must leave nothing behind that makes
        // the callbacks fail.
        Receiver.CallRepNotifies();

        FBitReader ListReader(Bytes.GetData(), static_cast<int64>(Bytes.Num()) * 8);
        // The same bytes go to a class they were not written for, one with a fast array and
        // notifies. The result is ignored because only surviving the call matters.
        ListReceiver.ReceivedBunch(ListReader, Source.ClientMap, bUnmapped);
        ListReceiver.CallRepNotifies();
    }
    // Some flipped updates stay well formed (a flipped value bit); most are refused.
    EXPECT_GT(Accepted, 0);
    // Together the two bounds show that the input reached both the accepting and the refusing
    // path.
    EXPECT_LT(Accepted, 3000);
}

// The tracker compares the object once a frame with one shadow value a parent: a change of one
// property moves that parent's version alone, whatever the kind of value, and the next comparison
// finds the shadow holding the new value. A delta struct (a fast array list) has no shadow.
TEST(ReplicationTracker, AChangeMovesItsOwnParentsVersionAlone)
{
    // Name is the registered property name, which can differ from the field: the bPacked case
    // changes FlagBits.
    struct FCase
    {
        const TCHAR* Name;
        std::function<void(URepTestKinds&)> Change;
    };
    const FCase Cases[] = {
        {TEXT("bFlag"), [](URepTestKinds& O) { O.bFlag = true; }},
        {TEXT("bPacked"), [](URepTestKinds& O) { O.FlagBits |= 0x04; }},
        {TEXT("I8"), [](URepTestKinds& O) { O.I8 = -3; }},
        {TEXT("I64"), [](URepTestKinds& O) { O.I64 = int64(1) << 40; }},
        {TEXT("U16"), [](URepTestKinds& O) { O.U16 = 65535; }},
        {TEXT("F32"), [](URepTestKinds& O) { O.F32 = 0.5f; }},
        {TEXT("F64"), [](URepTestKinds& O) { O.F64 = -2.25; }},
        {TEXT("Str"), [](URepTestKinds& O) { O.Str = TEXT("a string long enough to live on the heap"); }},
        {TEXT("Name"), [](URepTestKinds& O) { O.Name = FName(TEXT("Changed")); }},
        {TEXT("Outer"), [](URepTestKinds& O) { O.Outer.Inner.Values.Add(7); }},
        {TEXT("InnerArray"), [](URepTestKinds& O) { O.InnerArray.Add(FRepTestInner{3, TEXT("x"), {1, 2}}); }},
        {TEXT("StringMap"), [](URepTestKinds& O) { O.StringMap.Add(TEXT("key"), 4); }},
        {TEXT("MaybeString"), [](URepTestKinds& O) { O.MaybeString = FString(TEXT("set")); }},
    };
    const TSharedPtr<const FRepLayout> Layout = FRepLayout::Get(URepTestKinds::StaticClass());
    ASSERT_TRUE(Layout);
    // Takes a snapshot with one version per parent, at the parent's layout index, so two snapshots
    // can be compared directly.
    const auto VersionsOf = [&](const FRepChangedPropertyTracker& Tracker)
    {
        std::vector<uint32> Versions;
        for (int32 I = 0; I < Layout->GetNumParents(); ++I) Versions.push_back(Tracker.GetParentVersion(I));
        return Versions;
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const int32 Changed = FRepLayout::FindRepIndex(URepTestKinds::StaticClass(), FName(Case.Name));
        ASSERT_NE(Changed, INDEX_NONE);
        URepTestKinds* Object = NewObject<URepTestKinds>(GetTransientPackage());
        FRepChangedPropertyTracker Tracker;
        // The last argument is the frame number. Comparison happens once a frame, so each call
        // passes a higher number to get a new one.
        Tracker.UpdateSharedChanges(Object, *Layout, 1);
        const std::vector<uint32> Before = VersionsOf(Tracker);
        Tracker.UpdateSharedChanges(Object, *Layout, 2);
        // Comparing an unchanged object must move no version, which makes Before a valid baseline
        // for the change below.
        EXPECT_EQ(VersionsOf(Tracker), Before);

        Case.Change(*Object);
        Tracker.UpdateSharedChanges(Object, *Layout, 3);
        const std::vector<uint32> After = VersionsOf(Tracker);
        for (int32 I = 0; I < Layout->GetNumParents(); ++I)
        {
            // Only growth is required, not a particular step. All other parents must keep their
            // exact version.
            if (I == Changed) EXPECT_GT(After[I], Before[I]);
            else EXPECT_EQ(After[I], Before[I]) << *Layout->GetParent(I).Property->GetName();
        }
        Tracker.UpdateSharedChanges(Object, *Layout, 4);
        // If the shadow still held the old value, this comparison would find the same difference
        // again and raise the version once more.
        EXPECT_EQ(VersionsOf(Tracker), After);
    }

    // A list beside a plain property: the list's changes show only to its own serializer.
    const TSharedPtr<const FRepLayout> ListLayout = FRepLayout::Get(URepTestListHolder::StaticClass());
    const int32 List = FRepLayout::FindRepIndex(URepTestListHolder::StaticClass(), TEXT("List"));
    const int32 Counter = FRepLayout::FindRepIndex(URepTestListHolder::StaticClass(), TEXT("Counter"));
    ASSERT_NE(List, INDEX_NONE);
    ASSERT_NE(Counter, INDEX_NONE);
    URepTestListHolder* Holder = NewObject<URepTestListHolder>(GetTransientPackage());
    FRepChangedPropertyTracker Tracker;
    // The first comparison sets the baseline for both versions.
    Tracker.UpdateSharedChanges(Holder, *ListLayout, 1);
    const uint32 ListBefore = Tracker.GetParentVersion(List);
    const uint32 CounterBefore = Tracker.GetParentVersion(Counter);
    Holder->Counter = 5;
    Tracker.UpdateSharedChanges(Holder, *ListLayout, 2);
    // List has no shadow to compare, so a neighbour's change must leave its version alone.
    EXPECT_EQ(Tracker.GetParentVersion(List), ListBefore);
    EXPECT_GT(Tracker.GetParentVersion(Counter), CounterBefore);
}
