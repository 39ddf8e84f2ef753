/*
 * Tests the data coordinator in a running game and over a network session. The fixture starts an
 * engine loop, takes the subsystem from its world and binds a rooted listener that writes each
 * event down as text. The tests store poses whose timestamp serves as the value to compare, then
 * check the stored record, the events and the logged errors. The network test does without the
 * fixture and runs a server and one client instead.
 */
#include "DataCoordinator/RZ_DataCoordinatorSubsystem.h"
#include "Engine/EngineLoop.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameplayTagsManager.h"
#include "Logging/LogCapture.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A record type of the tests: a pose at a time.
struct FDataCoordinatorTestPose
{
    DECLARE_STRUCT(FDataCoordinatorTestPose)

    FTransform Transform;
    // The one field the tests compare; KeyAt writes it and TimeOf reads it back.
    float Timestamp = 0.0f;
};
IMPLEMENT_STRUCT(FDataCoordinatorTestPose)
    .Property("Transform", &FDataCoordinatorTestPose::Transform)
    .Property("Timestamp", &FDataCoordinatorTestPose::Timestamp);

// A second record type, which a data type of poses refuses.
struct FDataCoordinatorTestSocket
{
    DECLARE_STRUCT(FDataCoordinatorTestSocket)

    bool bHasSocketSet = false;
};
IMPLEMENT_STRUCT(FDataCoordinatorTestSocket)
    .Property("bHasSocketSet", &FDataCoordinatorTestSocket::bHasSocketSet);

// Records what the data coordinator tells it.
class UDataCoordinatorTestListener : public UObject
{
    DECLARE_CLASS(UDataCoordinatorTestListener, UObject)

public:
    void OnEntityEvent(FGameplayTag DataType, FGameplayTag Entity, ERZ_DataCoordinatorEventType EventType)
    {
        // Writes type, entity and the event's number, so an Added event ends in ":0" and a Removed
        // event in ":2".
        Events.Add(FString::Printf(TEXT("%s/%s:%d"), *DataType.ToString(), *Entity.ToString(), int32(EventType)));
    }
    TArray<FString> Events;
};

IMPLEMENT_CLASS(UDataCoordinatorTestListener)
    .Function("OnEntityEvent", &ThisClass::OnEntityEvent, FUNC_None, {"DataType", "Entity", "EventType"});

namespace
{
FGameplayTag CoordinatorTag(const TCHAR* Name)
{
    // The tag has to be added before it is requested, since the request looks it up among the
    // known tags.
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}

FInstancedStruct KeyAt(float Time)
{
    FDataCoordinatorTestPose Key;
    Key.Timestamp = Time;
    return FInstancedStruct::Make(Key);
}

float TimeOf(const FInstancedStruct& Data)
{
    // Returns -1 for an empty struct or another structure, a time no test stores, so a missing
    // record cannot pass for a pose.
    return Data.GetPtr<FDataCoordinatorTestPose>() ? Data.Get<FDataCoordinatorTestPose>().Timestamp : -1.0f;
}

// A running game whose world has the coordinator, and a listener that records its events.
class FDataCoordinator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        // The fatal asserts stop the setup before a null pointer is used further down.
        ASSERT_NE(World, nullptr);
        Coordinator = World->GetSubsystem<URZ_DataCoordinatorSubsystem>();
        ASSERT_NE(Coordinator, nullptr);
        Type = CoordinatorTag(TEXT("Test.Coordinator.Poses"));
        Gnome = CoordinatorTag(TEXT("Test.Coordinator.Gnome"));
        Listener = NewObject<UDataCoordinatorTestListener>();
        // The fixture holds the listener by a plain pointer, which does not keep it from garbage
        // collection; rooting it does.
        Listener->AddToRoot();
        Rooted.Add(Listener);
        // The name must match the one registered for the listener class, since the binding is
        // resolved through reflection.
        Callback.BindUFunction(Listener, FName(TEXT("OnEntityEvent")));
    }

    void TearDown() override
    {
        for (UObject* Object : Rooted)
        {
            // Undoes AddToRoot while the engine is still running, so this comes before Loop.Exit.
            if (IsValid(Object)) Object->RemoveFromRoot();
        }
        Loop.Exit();
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    TArray<UObject*> Rooted;
    URZ_DataCoordinatorSubsystem* Coordinator = nullptr;
    FGameplayTag Type;
    FGameplayTag Gnome;
    UDataCoordinatorTestListener* Listener = nullptr;
    K2_OnDataCoordinatorEntityEvent Callback;
};
}

TEST_F(FDataCoordinator, SetReplaceAndRemoveFireTheirEventsAndRemovalCanStillReadTheRecord)
{
    Coordinator->RegisterEntityEvent(Type, Gnome, Callback);
    // Tells two failures apart: -2 means the removal event never came, -1 that it came when the
    // record could no longer be read.
    float SeenOnRemoval = -2.0f;
    // Reads the store from inside the callback, which is what ties down the order of event and
    // removal in RemoveEntity.
    Coordinator->OnEntityEvent(Type, Gnome).AddLambda([&](FGameplayTag, FGameplayTag Entity, ERZ_DataCoordinatorEventType Event) {
        if (Event == ERZ_DataCoordinatorEventType::Removed) SeenOnRemoval = TimeOf(Coordinator->GetEntityData(Type, Entity));
    });
    Coordinator->SetEntityData(Type, Gnome, KeyAt(1.0f));
    // The second set of the same entity must replace the record and count as Updated, not add
    // another one.
    Coordinator->SetEntityData(Type, Gnome, KeyAt(2.0f));
    EXPECT_EQ(TimeOf(Coordinator->GetEntityData(Type, Gnome)), 2.0f);
    Coordinator->RemoveEntity(Type, Gnome);
    EXPECT_EQ(SeenOnRemoval, 2.0f);
    EXPECT_FALSE(Coordinator->GetEntityData(Type, Gnome).IsValid());
    const FString Prefix = Type.ToString() + TEXT("/") + Gnome.ToString();
    // The whole list is compared, so an extra, missing or reordered event fails: Added is 0,
    // Updated 1 and Removed 2.
    EXPECT_EQ(Listener->Events, TArray<FString>({Prefix + TEXT(":0"), Prefix + TEXT(":1"), Prefix + TEXT(":2")}));
    // The actor stays, with an empty list.
    ASSERT_NE(Coordinator->FindActor(Type), nullptr);
    EXPECT_TRUE(Coordinator->FindActor(Type)->Data.Items.IsEmpty());
}

TEST_F(FDataCoordinator, ASecondStructureTypeIsRefusedAndInvalidDataChangesNothing)
{
    Coordinator->SetEntityData(Type, Gnome, KeyAt(1.0f));
    // Capturing starts after the first, valid set, which has fixed the type's structure to the
    // pose.
    FLogCapture Capture;
    Coordinator->SetEntityData(Type, Gnome, FInstancedStruct::Make(FDataCoordinatorTestSocket()));
    // Reflected structure names carry no F prefix, so the message says DataCoordinatorTestPose.
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogRZDataCoordinatorSubsystem")), ELogVerbosity::Error,
                                 TEXT("Trying to set entity data, but the Data passed in is of the wrong type. We expect DataCoordinatorTestPose, but got DataCoordinatorTestSocket")))
        << (Capture.Num() > 0 ? "logged something else" : "nothing logged");
    Coordinator->SetEntityData(Type, Gnome, FInstancedStruct());
    EXPECT_TRUE(Capture.Contains(TEXT("Trying to set entity data, but the Data passed in is invalid.")));
    // The record still holds the first time, 1, after both refused calls.
    EXPECT_EQ(TimeOf(Coordinator->GetEntityData(Type, Gnome)), 1.0f);
}

TEST_F(FDataCoordinator, ADelegateRegisteredTwiceFiresTwiceAndUnregisteringUnknownEntitiesDoesNothing)
{
    Coordinator->RegisterEntityEvent(Type, Gnome, Callback);
    Coordinator->RegisterEntityEvent(Type, Gnome, Callback);
    // No listener was registered for this entity, so the call finds no record and must leave the
    // two bindings on the gnome alone.
    Coordinator->UnregisterEntityEvent(Type, CoordinatorTag(TEXT("Test.Coordinator.Nobody")), Callback);
    Coordinator->SetEntityData(Type, Gnome, KeyAt(1.0f));
    // One set gives one Added event, heard once for each of the two registrations.
    EXPECT_EQ(Listener->Events.Num(), 2);
    Coordinator->UnregisterEntityEvent(Type, Gnome, Callback);
    Coordinator->SetEntityData(Type, Gnome, KeyAt(2.0f));
    // The count stays at 2 after another set, so a single unregister has ended both registrations.
    EXPECT_EQ(Listener->Events.Num(), 2);
}

TEST(DataCoordinatorNet, ClientsReadReplicatedRecordsAndCannotChangeThem)
{
    FNetTestSession::FParams Params;
    Params.NumClients = 1;
    FNetTestSession Session(Params);
    // Stops the test here if the session did not start, before its worlds are used.
    ASSERT_TRUE(Session.IsReady());
    const FGameplayTag Type = CoordinatorTag(TEXT("Test.Coordinator.Poses"));
    const FGameplayTag Gnome = CoordinatorTag(TEXT("Test.Coordinator.Gnome"));
    URZ_DataCoordinatorSubsystem* Server = Session.Server()->GetSubsystem<URZ_DataCoordinatorSubsystem>();
    URZ_DataCoordinatorSubsystem* Client = Session.Client(0)->GetSubsystem<URZ_DataCoordinatorSubsystem>();
    ASSERT_TRUE(Server && Client);
    Server->SetEntityData(Type, Gnome, KeyAt(3.5f));
    // Replication takes some ticks, so the test waits until the client reads 3.5 and fails if that
    // never happens.
    ASSERT_TRUE(Session.TickUntil([&] { return TimeOf(Client->GetEntityData(Type, Gnome)) == 3.5f; }));
    FLogCapture Capture;
    Client->SetEntityData(Type, Gnome, KeyAt(9.0f));
    Client->RemoveEntity(Type, Gnome);
    EXPECT_TRUE(Capture.Contains(TEXT("Trying to change entity data from a client, you can only change data from a server/authority.")));
    EXPECT_TRUE(Capture.Contains(TEXT("Trying to remove entity data from a client, you can only remove data from a server/authority.")));
    // Gives a change wrongly made on either side time to spread before both are read again.
    Session.Tick(5);
    EXPECT_EQ(TimeOf(Server->GetEntityData(Type, Gnome)), 3.5f);
    // The client's own copy is checked too, as a local write there would not show on the server.
    EXPECT_EQ(TimeOf(Client->GetEntityData(Type, Gnome)), 3.5f);
}
