/*
 * Runs a server world and its clients side by side in one process, in a FNetTestSession made
 * afresh by each test, and checks what the clients see of the server's actors, components and
 * sub-objects. The usual path is to spawn or change something on the server, tick the session
 * until a condition holds on a client or a frame limit runs out, and then compare both sides by
 * pointer and value. Values written between a spawn and the next tick are meant to be in place
 * when the actor is first sent. Garbage collection and console variables are shared by the whole
 * process, so a test that uses them touches server and clients alike.
 */
#include "Engine/ActorChannel.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "Math/RandomStream.h"
#include "NetTestTypes.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <memory>

#include <gtest/gtest.h>

namespace
{
// Callers write properties right after this returns, before a frame runs, so the client's first
// sight of the actor already has them. The owner goes in through the spawn parameters for the same
// reason: it decides which client counts as the owner.
ANetTestActor* SpawnOnServer(FNetTestSession& Session, const FVector& Location = FVector::ZeroVector, AActor* Owner = nullptr)
{
    FActorSpawnParameters Params;
    Params.Owner = Owner;
    return Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), Location, FRotator(0, 90, 0), Params);
}

// Looks the copy up again after each frame and keeps the last result, so a timeout returns null
// and callers must test for it. A copy that exists may still lack values written later; those need
// a wait of their own.
template <class T>
T* WaitForCopy(FNetTestSession& Session, int32 ClientIndex, const T* ServerObject, int32 MaxFrames = 120)
{
    T* Copy = nullptr;
    Session.TickUntil([&] { return (Copy = Session.FindClientCopy(ClientIndex, ServerObject)) != nullptr; }, MaxFrames);
    return Copy;
}

// Walks all actors and filters with IsA, so subclasses count too. Actors being destroyed are left
// out because they can still turn up in the iterator.
int32 CountActors(UWorld* World, UClass* Class)
{
    int32 Count = 0;
    for (TActorIterator<AActor> It(World); It; ++It)
    {
        if (It->IsA(Class) && !It->IsActorBeingDestroyed()) ++Count;
    }
    return Count;
}
}

TEST(NetReplication, SpawnedActorAppearsWithItsStateAndGoesWhenDestroyed)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    // This actor is the target of the reference below and is never destroyed, which is why one
    // actor remains in the count at the end.
    ANetTestActor* Other = SpawnOnServer(Session, FVector(5, 5, 5));
    ANetTestActor* Actor = SpawnOnServer(Session, FVector(100, 200, 300));
    Actor->Health = 42;
    Actor->Speed = 2.5f;
    Actor->Target = Other;

    ANetTestActor* Copy = WaitForCopy(Session, 0, Actor);
    ASSERT_NE(Copy, nullptr);
    // Both worlds share one address space, so a lookup that returned the server's own object would
    // pass the value checks; the pointer and world checks rule that out.
    EXPECT_NE(Copy, Actor);
    EXPECT_EQ(Copy->GetWorld(), Session.Client(0));
    EXPECT_EQ(Copy->GetActorLocation(), FVector(100, 200, 300));
    // Roles are seen from the side that holds the object: what is authority on the server shows up
    // on the client as the remote role.
    EXPECT_EQ(Copy->GetLocalRole(), ROLE_SimulatedProxy);
    EXPECT_EQ(Copy->GetRemoteRole(), ROLE_Authority);
    EXPECT_TRUE(Copy->HasActorBegunPlay());
    EXPECT_EQ(Copy->Health, 42);
    EXPECT_FLOAT_EQ(Copy->Speed, 2.5f);
    // Reaching 42 fires the callback once. This is the base for the later counts: 2 after Health
    // becomes 7, and still 2 after a frame in which Speed alone changed.
    EXPECT_EQ(Copy->HealthNotifies, 1);
    // The reference resolves to the client's copy of the other actor, now or once it arrives.
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->Target != nullptr; }, 60));
    EXPECT_EQ(Copy->Target.Get(), Session.FindClientCopy(0, Other));

    // Later changes arrive; an unchanged value fires no callback.
    Actor->Health = 7;
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->Health == 7; }, 60));
    EXPECT_EQ(Copy->HealthNotifies, 2);
    Actor->Speed = 3.0f;
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->Speed == 3.0f; }, 60));
    EXPECT_EQ(Copy->HealthNotifies, 2);

    // A client cannot destroy the server's actor.
    EXPECT_FALSE(Copy->Destroy());
    // Taken before the server destroys its actor, since the copy may be collected during the ticks
    // and the raw pointer must not be followed after that.
    TWeakObjectPtr<ANetTestActor> WeakCopy(Copy);
    Actor->Destroy();
    ASSERT_TRUE(Session.TickUntil([&] { return !WeakCopy.IsValid() || WeakCopy->IsActorBeingDestroyed(); }, 60));
    EXPECT_EQ(CountActors(Session.Client(0), ANetTestActor::StaticClass()), 1);
}

TEST(NetReplication, StableNamedActorsBindToTheClientsOwnCopy)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    // Gives the actor the same name in whichever world it is called for. Required_ReturnNull makes
    // a name clash fail instead of choosing another name, so an actor that comes back does carry
    // the shared one.
    auto SpawnShared = [](UWorld* World)
    {
        FActorSpawnParameters Params;
        Params.Name = FName(TEXT("SharedThing"));
        Params.NameMode = ESpawnActorNameMode::Required_ReturnNull;
        ANetTestActor* Actor = World->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
        Actor->bForceNetAddressable = true;
        return Actor;
    };
    // Both worlds are named after the same map but live in packages of their own.
    EXPECT_NE(Session.Server()->GetOutermost(), Session.Client(0)->GetOutermost());
    // Both actors are made before the next frame, so the client has an actor to bind to when the
    // server's one arrives.
    ANetTestActor* ClientOwn = SpawnShared(Session.Client(0));
    ANetTestActor* ServerActor = SpawnShared(Session.Server());
    ServerActor->Health = 55;
    ServerActor->Part->Level = 4;

    ANetTestActor* Copy = WaitForCopy(Session, 0, ServerActor);
    // Pointer equality is the point of the test: the client's existing actor was taken over and no
    // second one was spawned beside it.
    EXPECT_EQ(Copy, ClientOwn);
    ASSERT_TRUE(Session.TickUntil([&] { return ClientOwn->Health == 55; }, 60));
    // Binding leaves the client's actor a proxy of the server's, even though the client spawned it
    // itself.
    EXPECT_EQ(ClientOwn->GetLocalRole(), ROLE_SimulatedProxy);
    // The default component is found by its name, not made again.
    ASSERT_TRUE(Session.TickUntil([&] { return ClientOwn->Part->Level == 4; }, 60));
    EXPECT_EQ(Session.FindClientCopy(0, ServerActor->Part.Get()), ClientOwn->Part.Get());
    EXPECT_EQ(CountActors(Session.Client(0), ANetTestActor::StaticClass()), 1);
    // An empty event list shows that the default component was matched without going through the
    // creation callback for sub-objects.
    EXPECT_TRUE(ClientOwn->SubobjectEvents.IsEmpty());
}

TEST(NetReplication, ConditionsAndRolesDifferForTheOwnerAndOthers)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    APlayerController* OwnerPC = Session.ServerControllerOf(0);
    ASSERT_NE(OwnerPC, nullptr);
    // Owning the actor through client 0's controller is what makes that client the owner for both
    // the role and the property conditions.
    ANetTestActor* Actor = SpawnOnServer(Session, FVector::ZeroVector, OwnerPC);
    Actor->SetAutonomousProxy(true);
    Actor->OwnerSecret = 11;
    Actor->NotForOwner = 22;

    ANetTestActor* OwnerCopy = WaitForCopy(Session, 0, Actor);
    ANetTestActor* OtherCopy = WaitForCopy(Session, 1, Actor);
    ASSERT_NE(OwnerCopy, nullptr);
    ASSERT_NE(OtherCopy, nullptr);
    // The zeros checked below must mean "withheld" and not "still on the way", so a few more
    // frames give a wrongly sent value time to arrive.
    Session.Tick(5);
    EXPECT_EQ(OwnerCopy->GetLocalRole(), ROLE_AutonomousProxy);
    EXPECT_EQ(OtherCopy->GetLocalRole(), ROLE_SimulatedProxy);
    EXPECT_EQ(OwnerCopy->OwnerSecret, 11);
    EXPECT_EQ(OwnerCopy->NotForOwner, 0);
    EXPECT_EQ(OtherCopy->OwnerSecret, 0);
    EXPECT_EQ(OtherCopy->NotForOwner, 22);
    // The owner is the client's own controller; the other client has no copy of that controller.
    EXPECT_EQ(OwnerCopy->GetOwner(), Session.ClientController(0));
    EXPECT_EQ(OtherCopy->GetOwner(), nullptr);
    EXPECT_EQ(Session.FindClientCopy(1, OwnerPC), nullptr);
}

TEST(NetReplication, InitialOnlyValuesReachLateJoinersAsTheyStandThen)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = SpawnOnServer(Session);
    // Keeps the actor relevant to the late joiner wherever that player's view happens to be.
    Actor->bAlwaysRelevant = true;
    Actor->InitialValue = 1;
    ANetTestActor* Early = WaitForCopy(Session, 0, Actor);
    ASSERT_NE(Early, nullptr);
    EXPECT_EQ(Early->InitialValue, 1);

    // Both values change before the same frame. Once Health reads 3 on the client, the update that
    // could have carried InitialValue has come, so a value still at 1 was held back and is not
    // late.
    Actor->InitialValue = 2;
    Actor->Health = 3;
    ASSERT_TRUE(Session.TickUntil([&] { return Early->Health == 3; }, 60));
    EXPECT_EQ(Early->InitialValue, 1);

    const int32 Late = Session.AddClient(TEXT("?Name=Late"));
    ASSERT_NE(Late, INDEX_NONE);
    ANetTestActor* LateCopy = WaitForCopy(Session, Late, Actor);
    ASSERT_NE(LateCopy, nullptr);
    // The first send to a new client reads the property as it is now, so this client gets 2 and
    // never sees the 1 that the early client keeps.
    EXPECT_EQ(LateCopy->InitialValue, 2);
    EXPECT_EQ(LateCopy->Health, 3);
}

TEST(NetReplication, CustomConditionsFollowPreReplication)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = SpawnOnServer(Session);
    Actor->bSendCustom = false;
    Actor->CustomValue = 9;
    ANetTestActor* Copy = WaitForCopy(Session, 0, Actor);
    ASSERT_NE(Copy, nullptr);
    Session.Tick(5);
    // The condition is set in the actor's pre-replication step, so a zero on the client proves
    // something only if that step has run.
    EXPECT_GT(Actor->PreReplicationCount, 0);
    EXPECT_EQ(Copy->CustomValue, 0);
    // CustomValue is not written again. Switching the condition on must be enough to send the 9
    // that was set before the actor was first replicated.
    Actor->bSendCustom = true;
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->CustomValue == 9; }, 60));
}

TEST(NetReplication, RegisteredSubObjectsAreMadeAndRemovedOnClients)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = SpawnOnServer(Session);
    ANetTestActor* Copy = WaitForCopy(Session, 0, Actor);
    ASSERT_NE(Copy, nullptr);

    // The outer is the actor itself, and the client's object must sit under the client's copy of
    // that actor in the same way.
    UNetTestSubObject* Sub = NewObject<UNetTestSubObject>(Actor, UNetTestSubObject::StaticClass(), FName(TEXT("Extra")));
    Sub->Value = 31;
    Actor->AddReplicatedSubObject(Sub);
    UNetTestSubObject* SubCopy = WaitForCopy(Session, 0, Sub);
    ASSERT_NE(SubCopy, nullptr);
    EXPECT_EQ(SubCopy->GetOuter(), Copy);
    // The object and its value are waited for separately, since finding the copy does not promise
    // that its properties have been applied.
    ASSERT_TRUE(Session.TickUntil([&] { return SubCopy->Value == 31; }, 60));
    Sub->Value = 32;
    ASSERT_TRUE(Session.TickUntil([&] { return SubCopy->Value == 32; }, 60));
    // Two values have been sent by now but one creation was announced: updates reuse the object
    // made the first time.
    ASSERT_EQ(Copy->SubobjectEvents.Num(), 1);
    EXPECT_EQ(Copy->SubobjectEvents[0], TEXT("Created Extra"));
    // The client's copy survives a collection while the server still sends it.
    Actor->Kept = Sub;
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
    ASSERT_TRUE(IsValid(SubCopy));
    Sub->Value = 33;
    ASSERT_TRUE(Session.TickUntil([&] { return SubCopy->Value == 33; }, 60));

    // Objects on a replicated component's own list travel too.
    UNetTestSubObject* OnPart = NewObject<UNetTestSubObject>(Actor->Part.Get(), UNetTestSubObject::StaticClass(), FName(TEXT("OnPart")));
    OnPart->Value = 5;
    // The component is switched to its own registered list before the object is put on it.
    Actor->Part->bReplicateUsingRegisteredSubObjectList = true;
    Actor->Part->AddReplicatedSubObject(OnPart);
    UNetTestSubObject* OnPartCopy = WaitForCopy(Session, 0, OnPart);
    ASSERT_NE(OnPartCopy, nullptr);
    EXPECT_EQ(OnPartCopy->GetOuter(), Copy->Part.Get());

    // A component added at run time is made on the client by its class.
    UNetTestComponent* Runtime = NewObject<UNetTestComponent>(Actor, UNetTestComponent::StaticClass(), FName(TEXT("Runtime")));
    Runtime->RegisterComponent();
    // Level is set before the next frame, so it belongs to the component's first send and can be
    // checked below without another wait.
    Runtime->Level = 8;
    UNetTestComponent* RuntimeCopy = WaitForCopy(Session, 0, Runtime);
    ASSERT_NE(RuntimeCopy, nullptr);
    EXPECT_EQ(RuntimeCopy->GetOwner(), Copy);
    EXPECT_TRUE(RuntimeCopy->IsRegistered());
    EXPECT_EQ(RuntimeCopy->Level, 8);
    TWeakObjectPtr<UNetTestComponent> WeakRuntimeCopy(RuntimeCopy);
    Runtime->DestroyComponent();
    // The validity test comes first so that the pointer is followed only while the object lives. A
    // component that is collected, marked as garbage or being destroyed counts as gone.
    ASSERT_TRUE(Session.TickUntil([&] { return !IsValid(WeakRuntimeCopy.Get()) || WeakRuntimeCopy->IsBeingDestroyed(); }, 60));

    TWeakObjectPtr<UNetTestSubObject> WeakSubCopy(SubCopy);
    // Leaving the list is enough to remove the client's copy; the server's object itself lives on,
    // held by Kept.
    Actor->RemoveReplicatedSubObject(Sub);
    ASSERT_TRUE(Session.TickUntil([&] { return !IsValid(WeakSubCopy.Get()); }, 60));
    // Last is used instead of a fixed index because the objects added in between may have logged
    // events of their own.
    EXPECT_EQ(Copy->SubobjectEvents.Last(), TEXT("Destroyed Extra"));
    EXPECT_EQ(Session.FindClientCopy(0, Sub), nullptr);
}

// Sub-objects that leave their actor's list while the actor stays (a departed player's records on a
// lasting actor) leave nothing in the server's tables once they are collected.
TEST(NetReplication, SubObjectsThatLeftAndWereCollectedLeaveNoEntries)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = SpawnOnServer(Session);
    ANetTestActor* Copy = WaitForCopy(Session, 0, Actor);
    ASSERT_NE(Copy, nullptr);
    UNetDriver* Driver = Session.ServerDriver();
    // Clears leftovers from start-up and gives the driver a few frames to drop their entries, so
    // that the two counts taken next are a steady base for the exact comparison at the end.
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
    Session.Tick(3);
    const int32 Entries = Driver->GetNumObjectEntries();
    const int32 Numbers = Driver->GetGUIDCache().Num();

    constexpr int32 Visitors = 12;
    // One visitor arrives in full and leaves again before the next is made. Values run from 1 to
    // 12, so each wait looks for that visitor's own number.
    for (int32 Visitor = 0; Visitor < Visitors; ++Visitor)
    {
        UNetTestSubObject* Sub =
            NewObject<UNetTestSubObject>(Actor, UNetTestSubObject::StaticClass(), FName(*FString::Printf(TEXT("Visitor%d"), Visitor)));
        Sub->Value = Visitor + 1;
        Actor->AddReplicatedSubObject(Sub);
        UNetTestSubObject* SubCopy = WaitForCopy(Session, 0, Sub);
        ASSERT_NE(SubCopy, nullptr);
        ASSERT_TRUE(Session.TickUntil([&] { return SubCopy->Value == Visitor + 1; }, 60));
        TWeakObjectPtr<UNetTestSubObject> WeakSubCopy(SubCopy);
        Actor->RemoveReplicatedSubObject(Sub);
        ASSERT_TRUE(Session.TickUntil([&] { return !IsValid(WeakSubCopy.Get()); }, 60));
    }
    // Leaving the list does not drop the entries by itself. At least 12 more than the base must be
    // there now, or the equality after the collection would prove nothing.
    EXPECT_GE(Driver->GetNumObjectEntries(), Entries + Visitors) << "each was replicated while it was on the list";

    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
    // The driver gets frames after the collection in which to notice that the objects are gone and
    // let go of their entries and numbers.
    Session.Tick(3);
    EXPECT_EQ(Driver->GetNumObjectEntries(), Entries);
    EXPECT_EQ(Driver->GetGUIDCache().Num(), Numbers);

    // The actor goes on replicating, and a sub-object added now still reaches the client.
    Actor->Health = 77;
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->Health == 77; }, 60));
    UNetTestSubObject* Later = NewObject<UNetTestSubObject>(Actor, UNetTestSubObject::StaticClass(), FName(TEXT("Later")));
    Later->Value = 5;
    Actor->AddReplicatedSubObject(Later);
    UNetTestSubObject* LaterCopy = WaitForCopy(Session, 0, Later);
    ASSERT_NE(LaterCopy, nullptr);
    EXPECT_TRUE(Session.TickUntil([&] { return LaterCopy->Value == 5; }, 60));
}

TEST(NetReplication, FastArrayListsSendTheirChangesThroughTheActor)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = SpawnOnServer(Session);
    for (int32 Value : {1, 2, 3})
    {
        // The reference is valid until the array next grows, so the item is filled and marked
        // within its own pass of the loop.
        FNetTestItem& Item = Actor->List.Items.AddDefaulted_GetRef();
        Item.Value = Value;
        Actor->List.MarkItemDirty(Item);
    }
    ANetTestActor* Copy = WaitForCopy(Session, 0, Actor);
    ASSERT_NE(Copy, nullptr);
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->List.Values() == TArray<int32>({1, 2, 3}); }, 60));

    // The edit is marked while the item is still at index 1; the removal then shifts it to 0. The
    // list goes from {1, 2, 3} to {1, 20, 3} to {20, 3}.
    Actor->List.Items[1].Value = 20;
    Actor->List.MarkItemDirty(Actor->List.Items[1]);
    Actor->List.Items.RemoveAt(0);
    // A removed item cannot be marked itself, so the array as a whole is marked to have the
    // removal noticed.
    Actor->List.MarkArrayDirty();
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->List.Values() == TArray<int32>({20, 3}); }, 60));
}

TEST(NetReplication, FastArrayItemsHeldBackByTheLimitArriveWithoutFurtherChanges)
{
    IConsoleVariable* Limit = IConsoleManager::Get().FindConsoleVariable(TEXT("net.MaxNumberOfAllowedTArrayChangesPerUpdate"));
    ASSERT_NE(Limit, nullptr);
    const int32 Before = Limit->GetInt();
    // The limit is shared by the whole process. Restoring it in a destructor also covers the early
    // return of a failed ASSERT, so later tests do not run with the lowered limit.
    struct FRestore
    {
        IConsoleVariable* Variable;
        int32 Value;
        ~FRestore() { Variable->Set(Value); }
    } Restore{Limit, Before};
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = SpawnOnServer(Session);
    ANetTestActor* Copy = WaitForCopy(Session, 0, Actor);
    ASSERT_NE(Copy, nullptr);
    Session.Tick(5);

    // Seven items in one frame, two a send: the list's key moves once, the rest follow unmarked.
    Limit->Set(2);
    // Seven items at two a send take four sends, 2 + 2 + 2 + 1, and no item is touched after the
    // first of them.
    for (int32 Value = 1; Value <= 7; ++Value)
    {
        FNetTestItem& Item = Actor->List.Items.AddDefaulted_GetRef();
        Item.Value = Value;
        Actor->List.MarkItemDirty(Item);
    }
    EXPECT_TRUE(Session.TickUntil([&] { return Copy->List.Values() == TArray<int32>({1, 2, 3, 4, 5, 6, 7}); }, 60));
}

TEST(NetReplication, AnActorWithManySubObjectsSendsEachChangeAdditionAndRemoval)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = SpawnOnServer(Session);
    TArray<UNetTestSubObject*> Subs;
    TArray<TObjectPtr<UObject>> Keep;
    auto AddSub = [&](int32 Index)
    {
        UNetTestSubObject* Sub = NewObject<UNetTestSubObject>(Actor, UNetTestSubObject::StaticClass(), FName(*FString::Printf(TEXT("Sub%d"), Index)));
        Sub->Value = Index;
        Actor->AddReplicatedSubObject(Sub);
        Keep.Add(Sub);
        return Sub;
    };
    // All 40 are on the list before the first frame, so they go out with the new actor. Each one's
    // value is its index, 0 to 39.
    for (int32 Index = 0; Index < 40; ++Index) Subs.Add(AddSub(Index));
    ANetTestActor* Copy = WaitForCopy(Session, 0, Actor);
    ASSERT_NE(Copy, nullptr);
    // Looks the copy up on each call, so it follows objects that come and go. A missing copy gives
    // -1, a value no sub-object here has, and so cannot be taken for a real one.
    auto CopyValue = [&](const UNetTestSubObject* Sub)
    {
        const UNetTestSubObject* SubCopy = Session.FindClientCopy(0, Sub);
        return SubCopy ? SubCopy->Value : -1;
    };
    ASSERT_TRUE(Session.TickUntil([&] { return CopyValue(Subs.Last()) == 39; }, 60));
    Session.Tick(5);

    // Unmarked writes to a few of them, frames apart and in the same frame.
    Subs[3]->Value = 103;
    ASSERT_TRUE(Session.TickUntil([&] { return CopyValue(Subs[3]) == 103; }, 60));
    Subs[17]->Value = 117;
    Subs[39]->Value = 139;
    ASSERT_TRUE(Session.TickUntil([&] { return CopyValue(Subs[17]) == 117 && CopyValue(Subs[39]) == 139; }, 60));
    Subs[3]->Value = 203;
    ASSERT_TRUE(Session.TickUntil([&] { return CopyValue(Subs[3]) == 203; }, 60));

    // One added, one let go: the client follows both.
    UNetTestSubObject* Added = AddSub(40);
    TWeakObjectPtr<UNetTestSubObject> GoneCopy(Session.FindClientCopy(0, Subs[20]));
    ASSERT_TRUE(GoneCopy.IsValid());
    // One comes and one goes before the same frame, so the list holds 40 entries before and after.
    // The change has to be found from the objects themselves, as their number stays the same.
    Actor->RemoveReplicatedSubObject(Subs[20]);
    ASSERT_TRUE(Session.TickUntil([&] { return CopyValue(Added) == 40 && !IsValid(GoneCopy.Get()); }, 60));
    Subs[5]->Value = 105;
    ASSERT_TRUE(Session.TickUntil([&] { return CopyValue(Subs[5]) == 105; }, 60));
    for (int32 Index = 0; Index < Subs.Num(); ++Index)
    {
        if (Index == 20) continue;
        // The objects written above must show their last value, so index 3 expects 203 and not
        // 103. The others must still equal their index; 20 is skipped because its copy is gone.
        const int32 Expected = Index == 3 ? 203 : Index == 5 ? 105 : Index == 17 ? 117 : Index == 39 ? 139 : Index;
        EXPECT_EQ(CopyValue(Subs[Index]), Expected) << Index;
    }
}

TEST(NetReplication, PossessionReachesTheOwnerAsAutonomous)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    APlayerController* ServerPC = Session.ServerControllerOf(0);
    ANetTestPawn* Pawn = Session.Server()->SpawnActor<ANetTestPawn>(ANetTestPawn::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    // Possession happens before the pawn is first sent, so client 0 is already its owner when the
    // copies are made.
    ServerPC->Possess(Pawn);

    ANetTestPawn* OwnerCopy = WaitForCopy(Session, 0, Pawn);
    ANetTestPawn* OtherCopy = WaitForCopy(Session, 1, Pawn);
    ASSERT_NE(OwnerCopy, nullptr);
    ASSERT_NE(OtherCopy, nullptr);
    APlayerController* ClientPC = Session.ClientController(0);
    // The pawn points to its controller and the controller to its pawn. These are properties of
    // two actors and may arrive in different frames, so both are waited for.
    ASSERT_TRUE(Session.TickUntil([&] { return OwnerCopy->GetController() == ClientPC && ClientPC->GetPawn() == OwnerCopy; }, 60));
    EXPECT_EQ(OwnerCopy->GetLocalRole(), ROLE_AutonomousProxy);
    EXPECT_TRUE(OwnerCopy->IsLocallyControlled());
    EXPECT_EQ(OtherCopy->GetLocalRole(), ROLE_SimulatedProxy);
    // The controller exists on the owner's client alone, so the reference to it has nothing to
    // resolve to here.
    EXPECT_EQ(OtherCopy->GetController(), nullptr);
}

// Records the pawn changes its controller announces.
class UNetTestPawnChangeListener : public UObject
{
    DECLARE_CLASS(UNetTestPawnChangeListener, UObject)

public:
    void OnPawnChanged(APawn* OldPawn, APawn* NewPawn) { Heard.Add({OldPawn, NewPawn}); }
    // The pointers are kept for comparison and are not followed, so pairs stay usable whatever has
    // become of the pawns.
    TArray<TPair<APawn*, APawn*>> Heard;
};
// Dynamic delegates call through reflection, so the method has to be registered under its own name
// for AddDynamic below to bind it.
IMPLEMENT_CLASS(UNetTestPawnChangeListener).Function("OnPawnChanged", &ThisClass::OnPawnChanged, FUNC_None, {"OldPawn", "NewPawn"});

TEST(NetReplication, AClientControllerHearsEachPawnChangeWithTheOldAndNewPawn)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    APlayerController* ServerPC = Session.ServerControllerOf(0);
    APlayerController* ClientPC = Session.ClientController(0);
    // The player starts with the game mode's default pawn; its copy arrives first.
    ASSERT_NE(ServerPC->GetPawn(), nullptr);
    // Waits for the starting possession to finish before the listener is bound, so that change is
    // not recorded and the list begins empty.
    ASSERT_TRUE(Session.TickUntil([&] { return ClientPC->GetPawn() && ClientPC->GetPawn() == Session.FindClientCopy(0, ServerPC->GetPawn()); }, 120));
    APawn* DefaultCopy = ClientPC->GetPawn();
    UNetTestPawnChangeListener* Listener = NewObject<UNetTestPawnChangeListener>();
    Listener->AddToRoot();
    // The listener is rooted because just local pointers refer to it. The deleter takes it off the
    // root on every way out, a failed ASSERT included, and leaves the freeing to the garbage
    // collector.
    const std::unique_ptr<UObject, void (*)(UObject*)> Unroot(Listener, [](UObject* Object) { Object->RemoveFromRoot(); });
    ClientPC->OnPossessedPawnChanged.AddDynamic(Listener, &UNetTestPawnChangeListener::OnPawnChanged);
    const TArray<TPair<APawn*, APawn*>>& Heard = Listener->Heard;
    auto Spawn = [&] { return Session.Server()->SpawnActor<ANetTestPawn>(ANetTestPawn::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator); };

    ANetTestPawn* First = Spawn();
    // The controller still holds the default pawn here, so this one call both releases the old
    // pawn and takes the new one.
    ServerPC->Possess(First);
    ASSERT_TRUE(Session.TickUntil([&] { return ClientPC->GetPawn() && ClientPC->GetPawn() == Session.FindClientCopy(0, First); }, 120));
    APawn* FirstCopy = ClientPC->GetPawn();

    ANetTestPawn* Second = Spawn();
    ServerPC->Possess(Second);
    ASSERT_TRUE(Session.TickUntil([&] { return ClientPC->GetPawn() && ClientPC->GetPawn() == Session.FindClientCopy(0, Second); }, 120));
    APawn* SecondCopy = ClientPC->GetPawn();

    ServerPC->UnPossess();
    ASSERT_TRUE(Session.TickUntil([&] { return ClientPC->GetPawn() == nullptr; }, 120));
    // Extra frames let a surplus announcement turn up before the list is compared.
    Session.Tick(5);

    // Each possession lets go of the pawn before within one server frame: the client sees one
    // change each time, from the pawn before to the new one.
    const TArray<TPair<APawn*, APawn*>> Expected = {{DefaultCopy, FirstCopy}, {FirstCopy, SecondCopy}, {SecondCopy, nullptr}};
    EXPECT_EQ(Heard, Expected);
}

TEST(NetReplication, RefusedPlayersAreToldWhy)
{
    FLogCapture Capture;
    // Starts with no clients so that the two players join by hand, one after the other, under the
    // game mode that refuses some. The log capture is opened first to cover both logins.
    FNetTestSession Session({.NumClients = 0, .GameModeClass = ANetTestRefuseGameMode::StaticClass()});
    ASSERT_TRUE(Session.IsReady());
    EXPECT_NE(Session.AddClient(TEXT("?Name=Welcome")), INDEX_NONE);
    EXPECT_EQ(Session.AddClient(TEXT("?Name=Banned")), INDEX_NONE);
    EXPECT_TRUE(Capture.Contains(TEXT("Banned players may not join"), ELogVerbosity::Warning));
    // One client was let in, yet the count is 2, since the server also has a controller that
    // belongs to no client connection. The refused player must not add a third.
    EXPECT_EQ(Session.Server()->GetNumPlayerControllers(), 2);
}

TEST(NetReplication, AClosedClientConnectionLogsThePlayerOut)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    TWeakObjectPtr<APlayerController> Leaving(Session.ServerControllerOf(1));
    ASSERT_TRUE(Leaving.IsValid());
    // The client closes its own end; the server has to notice this and log the player out by
    // itself.
    Session.ClientDriver(1)->ServerConnection->Close();
    ASSERT_TRUE(Session.TickUntil([&] { return !Leaving.IsValid() || Leaving->IsActorBeingDestroyed(); }, 120));
    // What is left is client 0's controller and the one without a client connection, hence two
    // controllers but a single connection below.
    EXPECT_EQ(Session.Server()->GetNumPlayerControllers(), 2);
    EXPECT_EQ(Session.ServerDriver()->ClientConnections.Num(), 1);
}

TEST(NetReplication, MalformedBunchesAreDroppedWithALogOnBothEnds)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = SpawnOnServer(Session);
    ANetTestActor* Copy = WaitForCopy(Session, 0, Actor);
    ASSERT_NE(Copy, nullptr);
    UNetConnection* ToClient = Session.ServerDriver()->ClientConnections[0];
    UNetConnection* ToServer = Session.ClientDriver(0)->ServerConnection;
    // The index is read at the server's end and used for sending both ways, as the channel has the
    // same number on both sides.
    const int32 Channel = ToClient->FindActorChannel(Actor)->GetChannelIndex();

    struct FCase
    {
        const char* Name;
        TArray<uint8> Bytes;
        // The length is counted in bits, so a case can stop in the middle of a byte: 9 bits of a
        // two-byte array send the first byte and one bit of the second.
        int64 Bits;
    };
    const TArray<FCase> Cases = {
        {"kind only", {0x01}, 2},                                       // an update that stops after its kind
        {"huge counts", {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 48},     // roles then absurd lengths
        {"authority role", {0x0D}, 4},                                 // an update naming the client the authority
        {"truncated open", {0x00, 0x80}, 9},
    };
    for (const FCase& Case : Cases)
    {
        // A new capture for each case, so a warning from an earlier case cannot satisfy the check
        // for this one.
        FLogCapture Capture;
        // Sends on the packet connection directly, going round the channel code that would write a
        // well-formed bunch.
        ToClient->GetPacketConnection()->SendBunchBits(static_cast<uint32>(Channel), Case.Bytes.GetData(), Case.Bits, true);
        ToServer->GetPacketConnection()->SendBunchBits(static_cast<uint32>(Channel), Case.Bytes.GetData(), Case.Bits, true);
        Session.Tick(4);
        EXPECT_TRUE(Capture.Contains(TEXT("Dropped a malformed bunch"), ELogVerbosity::Warning)) << Case.Name;
    }
    // Both ends carry on.
    Actor->Health = 1234;
    // This update uses the same channel the bad bunches were sent on, so its arrival shows that
    // the channel survived along with the connection.
    ASSERT_TRUE(Session.TickUntil([&] { return IsValid(Copy) && Copy->Health == 1234; }, 60));
    EXPECT_FALSE(ToClient->IsClosed());
    EXPECT_FALSE(ToServer->IsClosed());
}

TEST(NetReplication, ReferencesToActorsNotSentYetResolveWhenTheyArrive)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Later = SpawnOnServer(Session);
    Later->SetActorHiddenInGame(true);  // not relevant, so not sent
    ANetTestActor* Pointing = SpawnOnServer(Session);
    Pointing->Target = Later;
    Pointing->Health = 5;
    ANetTestActor* Copy = WaitForCopy(Session, 0, Pointing);
    ASSERT_NE(Copy, nullptr);
    Session.Tick(5);
    // Health arrived, so the update was applied although its reference could not be resolved;
    // Target reads as null in the meantime.
    EXPECT_EQ(Copy->Health, 5);
    EXPECT_EQ(Copy->Target, nullptr);

    // Nothing about the pointing actor changes; its reference maps once the target arrives.
    Later->SetActorHiddenInGame(false);
    ANetTestActor* LaterCopy = WaitForCopy(Session, 0, Later);
    ASSERT_NE(LaterCopy, nullptr);
    // The limit is a short 10 frames because the target's copy is already there; mapping the
    // waiting reference is all that is left.
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->Target.Get() == LaterCopy; }, 10));
}

TEST(NetReplication, ComponentsChooseConditionsAtRunTime)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = SpawnOnServer(Session, FVector::ZeroVector, Session.ServerControllerOf(0));
    // The condition is chosen on this component instance, before the first frame, so the first
    // send to either client already obeys it.
    Actor->Part->SecretCondition = COND_OwnerOnly;
    Actor->Part->Secret = 17;
    Actor->Part->Level = 1;
    ANetTestActor* OwnerCopy = WaitForCopy(Session, 0, Actor);
    ANetTestActor* OtherCopy = WaitForCopy(Session, 1, Actor);
    ASSERT_NE(OwnerCopy, nullptr);
    ASSERT_NE(OtherCopy, nullptr);
    // Level has no such restriction and serves as the marker: once both clients show 1, the
    // component's first values have come and a Secret of 0 means it was withheld.
    ASSERT_TRUE(Session.TickUntil([&] { return OwnerCopy->Part->Level == 1 && OtherCopy->Part->Level == 1; }, 60));
    EXPECT_EQ(OwnerCopy->Part->Secret, 17);
    EXPECT_EQ(OtherCopy->Part->Secret, 0);
}

TEST(NetReplication, RandomBunchesNeverBreakEitherEnd)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = SpawnOnServer(Session);
    ANetTestActor* Copy = WaitForCopy(Session, 0, Actor);
    ASSERT_NE(Copy, nullptr);
    UNetConnection* ToClient = Session.ServerDriver()->ClientConnections[0];
    UNetConnection* ToServer = Session.ClientDriver(0)->ServerConnection;
    const int32 ActorChannel = ToClient->FindActorChannel(Actor)->GetChannelIndex();

    // A fixed seed makes a failure repeatable. An added, removed or reordered draw changes the
    // whole sequence after it.
    FRandomStream Random(1234);
    FLogCapture Capture;  // keeps the expected warnings out of the test output
    for (int32 Round = 0; Round < 200; ++Round)
    {
        TArray<uint8> Bytes;
        const int32 NumBytes = Random.RandRange(1, 40);
        for (int32 Index = 0; Index < NumBytes; ++Index) Bytes.Add(static_cast<uint8>(Random.RandRange(0, 255)));
        // Mostly updates and calls on the live channel, some on the control channel and unknown channels.
        const int32 Pick = Random.RandRange(0, 9);
        // Pick runs from 0 to 9: 0 to 5 choose the actor's channel, 6 and 7 channel 0, and 8 and 9
        // a number from 1 to 100, which may or may not be open.
        const uint32 Channel = Pick < 6 ? static_cast<uint32>(ActorChannel) : (Pick < 8 ? 0u : static_cast<uint32>(Random.RandRange(1, 100)));
        // The low two bits hold the bunch's kind. On the actor's channel it is forced to 1 in odd
        // rounds and 2 in even ones, unless it is 1 already: 0x07 in round 4 becomes 0x06. At
        // least one byte is drawn, so Bytes[0] exists.
        if (Pick < 6 && (Bytes[0] & 3) != 1) Bytes[0] = static_cast<uint8>((Bytes[0] & ~3) | (Round % 2 ? 1 : 2));
        // Cuts 0 to 7 bits off the end so that bunches also stop inside a byte: 3 bytes less 5
        // bits is 19. The smallest is 1 byte less 7, which still leaves 1 bit.
        const int64 Bits = static_cast<int64>(NumBytes) * 8 - Random.RandRange(0, 7);
        // The server's bunches are trusted more than a client's, but neither may crash the other end.
        if (Round % 2 == 0) ToClient->GetPacketConnection()->SendBunchBits(Channel, Bytes.GetData(), Bits, Random.RandRange(0, 1) == 1);
        else ToServer->GetPacketConnection()->SendBunchBits(Channel, Bytes.GetData(), Bits, Random.RandRange(0, 1) == 1);
        // A frame runs once in ten rounds, so several junk bunches wait at each end and are
        // handled together.
        if (Round % 10 == 0) Session.Tick(1);
    }
    Session.Tick(10);
    // Junk may get its sender cut off for misbehaving (and the sender then sees the close), and
    // nothing else ends either side.
    for (UNetConnection* End : {ToServer, ToClient})
    {
        const ENetCloseReason Reason = End->GetPacketConnection()->GetCloseReason();
        EXPECT_TRUE(!End->IsClosed() || Reason == ENetCloseReason::Misbehaving || Reason == ENetCloseReason::RemoteClose)
            << LexToString(Reason);
    }
    // Without a single log line there would be no sign that the junk had reached the code that
    // rejects it.
    EXPECT_GT(Capture.Num(), 0);
}

// The world tells the driver of actors it destroys; an actor can also go without that (marked as
// garbage in its level, then perhaps collected). Its channels close all the same, on the next frame.
TEST(NetReplication, ActorsThatGoWithoutBeingDestroyedCloseTheirChannels)
{
    struct FCase
    {
        const TCHAR* Name;
        bool bCollect;
    };
    for (const FCase& Case : {FCase{TEXT("marked as garbage"), false}, FCase{TEXT("marked and collected"), true}})
    {
        // Both cases run the same checks, so the trace adds the case's name to a failure message.
        SCOPED_TRACE(Case.Name);
        FNetTestSession Session;
        ASSERT_TRUE(Session.IsReady());
        // A neighbour that stays, to show that closing the other actor's channel leaves this one's
        // copy alone.
        ANetTestActor* Kept = SpawnOnServer(Session, FVector(10, 0, 0));
        ANetTestActor* Actor = SpawnOnServer(Session, FVector(20, 0, 0));
        ASSERT_NE(WaitForCopy(Session, 0, Kept), nullptr);
        ANetTestActor* Copy = WaitForCopy(Session, 0, Actor);
        ASSERT_NE(Copy, nullptr);
        // Frames with nothing gone first: the driver has settled into passing channels by.
        Session.Tick(5);
        UNetConnection* Connection = Session.ServerDriver()->ClientConnections[0];
        // Read while both actors have open channels; exactly one fewer is expected once the copy
        // is gone.
        const int32 ChannelsBefore = Connection->GetNumChannels();

        TWeakObjectPtr<ANetTestActor> WeakCopy(Copy);
        Actor->MarkAsGarbage();
        // After a full collection the server's actor may be freed memory, so nothing below uses
        // Actor; the outcome is read from the weak copy and the channel count.
        if (Case.bCollect) CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
        ASSERT_TRUE(Session.TickUntil([&] { return !WeakCopy.IsValid() || WeakCopy->IsActorBeingDestroyed(); }, 60));
        EXPECT_EQ(Connection->GetNumChannels(), ChannelsBefore - 1);
        EXPECT_NE(Session.FindClientCopy(0, Kept), nullptr);
    }
}
