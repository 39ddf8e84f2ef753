/*
 * Exercises a tracker that keeps mesh states by socket name and applies them to the socket
 * components registered under those names. The single-world tests share an actor with two nested
 * sockets; the network test follows a state from the server's tracker to a component created only
 * on the client. Loader hooks create the meshes on request. Whether a mesh is already in memory
 * decides the timing: a loaded one is set within the call, an unloaded one arrives some frames
 * later.
 */
#include "Components/SceneComponent.h"
#include "Engine/NetTestSession.h"
#include "Logging/LogCapture.h"
#include "MeshSockets/RZ_MeshSocketTrackerComponent.h"
#include "MeshSockets/RZ_StaticMeshSocketComponent.h"
#include "MeshSocketTestSupport.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// An actor with a tracker and two socket components ("SocketA" under the root, "SocketB" under
// SocketA). Meshes under /Game/SocketTest/ are made by the loader hook when first asked for.
class FMeshSockets : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        Hook = MeshSocketTest::AddMeshLoaderHook();
        Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Root = NewObject<USceneComponent>(Owner, TEXT("Root"));
        Owner->SetRootComponent(Root);
        Root->RegisterComponent();
        SocketA = NewObject<URZ_StaticMeshSocketComponent>(Owner, TEXT("SocketA"));
        SocketA->SetupAttachment(Root);
        SocketA->RegisterComponent();
        SocketB = NewObject<URZ_StaticMeshSocketComponent>(Owner, TEXT("SocketB"));
        SocketB->SetupAttachment(SocketA);
        SocketB->RegisterComponent();
        // The tracker is registered without collecting the sockets. Looking one up by name gives
        // null until a test calls RegisterSocketsUnder.
        Tracker = NewObject<URZ_MeshSocketTrackerComponent>(Owner, TEXT("Tracker"));
        Tracker->RegisterComponent();
    }
    void TearDown() override
    {
        RemoveAssetLoaderHook(Hook);
        FWorldGenerationFixture::TearDown();
    }

    static TSoftObjectPtr<UStaticMesh> Mesh(const TCHAR* Name) { return MeshSocketTest::Mesh(Name); }
    static FMeshSocketState SetState(const TCHAR* MeshName) { return MeshSocketTest::SetState(MeshName); }
    static FString MeshName(const URZ_StaticMeshSocketComponent* Socket) { return MeshSocketTest::MeshName(Socket); }

    // Handle of the loader hook, kept so that TearDown can remove that hook.
    int32 Hook = INDEX_NONE;
    AActor* Owner = nullptr;
    USceneComponent* Root = nullptr;
    URZ_StaticMeshSocketComponent* SocketA = nullptr;
    URZ_StaticMeshSocketComponent* SocketB = nullptr;
    URZ_MeshSocketTrackerComponent* Tracker = nullptr;
};
}

TEST_F(FMeshSockets, AddingAnExistingSocketWarnsAndChangesNothingWhileUpdatingReplacesIt)
{
    // Both meshes are brought into memory first, so applying a state sets the mesh within the call
    // and the checks below need no frames to pass.
    Mesh(TEXT("Chair")).LoadSynchronous();
    Mesh(TEXT("Lamp")).LoadSynchronous();
    Tracker->RegisterSocketsUnder(Root);
    // Counts changes from here on. The first add makes one, the refused add none and the update a
    // second.
    const FMeshSocketAnnouncements Changes(Tracker);
    Tracker->AddMeshSocketState(TEXT("SocketA"), SetState(TEXT("Chair")));
    EXPECT_TRUE(SocketA->IsSocketSet());
    EXPECT_EQ(MeshName(SocketA), TEXT("Chair"));
    EXPECT_FALSE(SocketA->bHiddenInGame);
    // A set socket carries this collision profile; after a reset it is back on the MeshSocket
    // profile, as the next test shows.
    EXPECT_EQ(SocketA->GetCollisionProfileName(), FName(TEXT("StaticWorldAsset")));

    FLogCapture Capture;
    Tracker->AddMeshSocketState(TEXT("SocketA"), SetState(TEXT("Lamp")));
    // The message text is matched, so rewording the tracker's warning needs a change here as well.
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTemp")), ELogVerbosity::Warning, TEXT("MeshSocketTracker::AddMeshSocketState: Socket 'SocketA' already exists.")));
    EXPECT_EQ(MeshName(SocketA), TEXT("Chair"));
    EXPECT_EQ(Changes.Num(), 1);

    // Update takes the route that add refuses: it replaces the entry under the same name, so the
    // list still holds one state.
    Tracker->UpdateMeshSocketState(TEXT("SocketA"), SetState(TEXT("Lamp")));
    EXPECT_EQ(MeshName(SocketA), TEXT("Lamp"));
    EXPECT_EQ(Tracker->GetMeshSocketStates().Num(), 1);
    EXPECT_EQ(Changes.Num(), 2);
}

TEST_F(FMeshSockets, AStateWithoutItsSocketWaitsUntilTheSocketRegistersAndResetsKeepTheLastMesh)
{
    Mesh(TEXT("Chair")).LoadSynchronous();
    // No socket is registered yet, so the state is only stored under its name and the component
    // stays as it was. Registration has to apply it later without a second call.
    Tracker->AddMeshSocketState(TEXT("SocketB"), SetState(TEXT("Chair")));
    EXPECT_FALSE(SocketB->IsSocketSet());
    EXPECT_EQ(Tracker->FindSocketComponentByName(TEXT("SocketB")), nullptr);
    Tracker->RegisterSocketsUnder(Root); // finds SocketB below SocketA too
    EXPECT_EQ(Tracker->GetTrackedSocketsCopy().Num(), 2);
    EXPECT_EQ(Tracker->FindSocketComponentByName(TEXT("SocketB")), SocketB);
    EXPECT_TRUE(SocketB->IsSocketSet());
    EXPECT_EQ(MeshName(SocketB), TEXT("Chair"));

    // An empty mesh pointer means that the current mesh is kept. The reset clears the set flag,
    // hides the component and turns collision off, yet Chair stays assigned. The network test
    // passes a mesh instead and sees it replace the old one.
    Tracker->ResetMeshSocketState(TEXT("SocketB"), TSoftObjectPtr<UStaticMesh>());
    EXPECT_FALSE(SocketB->IsSocketSet());
    EXPECT_TRUE(SocketB->bHiddenInGame);
    EXPECT_EQ(SocketB->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    EXPECT_EQ(SocketB->GetCollisionProfileName(), FName(TEXT("MeshSocket")));
    EXPECT_TRUE(SocketB->TypeTags.IsEmpty());
    EXPECT_EQ(MeshName(SocketB), TEXT("Chair"));
    // Resetting keeps the entry in the list with its new state instead of removing it.
    EXPECT_EQ(Tracker->GetMeshSocketStates().Num(), 1);

    Tracker->UnregisterSocket(SocketB);
    EXPECT_EQ(Tracker->GetTrackedSocketsCopy().Num(), 1);
}

TEST_F(FMeshSockets, ALateLoadOfAnEarlierMeshNeverReplacesTheMeshAskedForLast)
{
    Tracker->RegisterSocketsUnder(Root);
    int32 CollisionEvents = 0;
    SocketA->OnCollisionChanged.AddLambda([&] { ++CollisionEvents; });
    SocketA->ApplySocketState(SetState(TEXT("Slow"))); // not in memory: loads over frames
    EXPECT_EQ(MeshName(SocketA), TEXT("none"));
    Mesh(TEXT("Fast")).LoadSynchronous();
    SocketA->ApplySocketState(SetState(TEXT("Fast")));
    EXPECT_EQ(MeshName(SocketA), TEXT("Fast"));
    // Five frames give the load of Slow time to finish. Its result has to be dropped, because Fast
    // was asked for after it.
    Frames(5);
    EXPECT_EQ(MeshName(SocketA), TEXT("Fast"));

    // Two unloaded meshes: the second wins.
    SocketA->ApplySocketState(SetState(TEXT("First")));
    SocketA->ApplySocketState(SetState(TEXT("Second")));
    Frames(5);
    EXPECT_EQ(MeshName(SocketA), TEXT("Second"));
    // Slow, Fast, First and Second raise one event each when applied. The fifth comes from
    // Second's load, which ends while that mesh is still wanted. The loads of Slow and First are
    // superseded and raise none, and Fast came from memory during its own application.
    EXPECT_EQ(CollisionEvents, 5); // four applications and one completed load
}

TEST_F(FMeshSockets, ClientsLeaveTheListToTheServer)
{
    // As a simulated proxy the owner has no authority, so both the add and the update must leave
    // the replicated list empty.
    Owner->SetRole(ROLE_SimulatedProxy);
    Tracker->AddMeshSocketState(TEXT("SocketA"), SetState(TEXT("Chair")));
    Tracker->UpdateMeshSocketState(TEXT("SocketA"), SetState(TEXT("Chair")));
    EXPECT_TRUE(Tracker->GetMeshSocketStates().IsEmpty());
}

// A replicated actor carrying sockets.
class AMeshSocketTestActor : public AActor
{
    DECLARE_CLASS(AMeshSocketTestActor, AActor)

public:
    AMeshSocketTestActor()
    {
        // Without this flag the server would not send the actor to clients, and the tracker on it
        // would not arrive either.
        bReplicates = true;
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    }
};
IMPLEMENT_CLASS(AMeshSocketTestActor);

// A client applies the server's states to its own socket components: what was there before it
// registered them, and every later change.
TEST(MeshSocketTrackingNet, ClientsApplyReplicatedStatesToTheirSockets)
{
    // Serves only paths below its own folder and returns null for others.
    // "/Game/SocketNetTest/Chair.Chair" is cut at the first dot into the package
    // "/Game/SocketNetTest/Chair" and the object name "Chair".
    const int32 Hook = AddAssetLoaderHook([](UClass*, const FString& Path) -> UObject* {
        if (!Path.StartsWith(TEXT("/Game/SocketNetTest/"))) return nullptr;
        return NewObject<UStaticMesh>(CreatePackage(*Path.Left(Path.Find(TEXT(".")))), FName(*Path.Mid(Path.Find(TEXT(".")) + 1)), RF_Public);
    });
    auto Mesh = [](const TCHAR* Name) {
        return TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(FString::Printf(TEXT("/Game/SocketNetTest/%s.%s"), Name, Name)));
    };
    {
        // The session lives in an inner scope, so it is destroyed before the hook is removed and
        // the hook stays available to every load made during the session.
        FNetTestSession::FParams Params;
        Params.NumClients = 1;
        FNetTestSession Session(Params);
        ASSERT_TRUE(Session.IsReady());
        AActor* Owner = Session.Server()->SpawnActor<AMeshSocketTestActor>(AMeshSocketTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        URZ_MeshSocketTrackerComponent* Tracker = NewObject<URZ_MeshSocketTrackerComponent>(Owner, TEXT("Tracker"));
        Tracker->RegisterComponent();
        FMeshSocketState Chair;
        Chair.MeshAsset = Mesh(TEXT("Chair"));
        Chair.bHasSocketSet = true;
        // The server has no component called SocketA. The tracker stores and replicates the state
        // by name alone.
        Tracker->AddMeshSocketState(TEXT("SocketA"), Chair);

        URZ_MeshSocketTrackerComponent* ClientTracker = nullptr;
        // The client's copy is looked up again on each tick, since it may not exist yet. The
        // captured pointer still holds the copy once the wait succeeds.
        ASSERT_TRUE(Session.TickUntil([&] {
            ClientTracker = Session.FindClientCopy(0, Tracker);
            return ClientTracker && ClientTracker->GetMeshSocketStates().Num() == 1;
        })) << "copy " << (ClientTracker != nullptr) << " actor " << (Session.FindClientCopy(0, Owner) != nullptr);
        EXPECT_TRUE(ClientTracker->HasReceivedInitialStates());
        AActor* ClientOwner = ClientTracker->GetOwner();
        // The client makes this component itself; it is matched to the server's state by the name
        // SocketA.
        URZ_StaticMeshSocketComponent* Socket = NewObject<URZ_StaticMeshSocketComponent>(ClientOwner, TEXT("SocketA"));
        Socket->RegisterComponent();
        ClientTracker->RegisterSocket(Socket);
        // The state arrived before this socket existed, so the stored states are applied once it
        // is registered. The mesh may still need some ticks to load, hence the wait that follows.
        ClientTracker->ApplyAllMeshSocketStates();
        ASSERT_TRUE(Session.TickUntil([&] { return Socket->GetStaticMesh() != nullptr; }));
        EXPECT_TRUE(Socket->IsSocketSet());
        EXPECT_EQ(Socket->GetStaticMesh()->GetName(), TEXT("Chair"));

        // A later change reaches the socket through replication alone.
        Tracker->ResetMeshSocketState(TEXT("SocketA"), Mesh(TEXT("Stump")));
        // Waits for the flag and the mesh together, because the flag can change before Stump has
        // loaded. The pointer test has to come before the name is read.
        EXPECT_TRUE(Session.TickUntil([&] { return !Socket->IsSocketSet() && Socket->GetStaticMesh() && Socket->GetStaticMesh()->GetName() == TEXT("Stump"); }));
        EXPECT_TRUE(Socket->bHiddenInGame);
    }
    RemoveAssetLoaderHook(Hook);
}
