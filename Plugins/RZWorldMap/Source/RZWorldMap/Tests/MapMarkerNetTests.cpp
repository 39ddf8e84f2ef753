/*
 * Runs a server and one client in a single process and checks what the client makes of the
 * server's marker list. The server adds, removes and moves markers; the client receives the list
 * by replication, builds its own feature objects from the archetype and raises its own events.
 * Replication needs frames to arrive, so the test waits with TickUntil for the client state a
 * change should lead to, and only then checks events and lookups.
 */
#include "Engine/AssetManager.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "MarkerTestSupport.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

using namespace RZMarkerTesting;

// A replicated actor that carries a map manager, as the game state does.
class ARZTestMapOwner : public AActor
{
    DECLARE_CLASS(ARZTestMapOwner, AActor)

public:
    ARZTestMapOwner()
    {
        bReplicates = true;
        // Relevance then does not depend on distance or on a viewer, so the client gets its copy
        // wherever the actor stands.
        bAlwaysRelevant = true;
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        // A default subobject exists under the same name on server and client, which lets the
        // replicated manager be matched with the client's own.
        Manager = CreateDefaultSubobject<URZ_MapManager>(TEXT("MapManager"));
    }
    TObjectPtr<URZ_MapManager> Manager;
};
IMPLEMENT_CLASS(ARZTestMapOwner).Property("Manager", &ThisClass::Manager);

namespace
{
struct FClientEvents
{
    int32 Added = 0;
    int32 Removed = 0;
    // Counts events that are neither an add nor a removal; it must still be 0 after the move.
    int32 Other = 0;
};
}

TEST(RZMapMarkerNet, ClientsBuildTheirOwnFeaturesAndKeepLookupsAfterRemovals)
{
    FNetTestSession Session({.NumClients = 1});
    ASSERT_TRUE(Session.IsReady());
    ASSERT_TRUE(UAssetManager::IsInitialized());
    URZTestRecordingFeature::Journal().Reset();
    const FGameplayTag Gnome = Tag(TEXT("Map.Marker.NetGnome"));
    AddArchetype(TEXT("AR_NetGnome"), Gnome, {URZTestTickingFeature::StaticClass()});

    ARZTestMapOwner* ServerOwner = Session.Server()->SpawnActor<ARZTestMapOwner>(ARZTestMapOwner::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(ServerOwner, nullptr);
    URZ_MapManager* Server = ServerOwner->Manager;
    URZ_MapManager* Client = nullptr;
    // The condition stores the client's copy while looking for it, so Client is set once the wait
    // succeeds.
    ASSERT_TRUE(Session.TickUntil([&] { return (Client = Session.FindClientCopy(0, Server)) != nullptr; }));
    FClientEvents Events;
    // Bound before the first marker is added, so that no add goes uncounted.
    Client->Markers.OnMarkerEvent.AddLambda([&](ERZ_MarkerEventType Type, const FRZ_MapMarker&, URZ_MapManager* From) {
        EXPECT_EQ(From, Client);
        if (Type == ERZ_MarkerEventType::Added) ++Events.Added;
        else if (Type == ERZ_MarkerEventType::Removed) ++Events.Removed;
        else ++Events.Other;
    });

    const FRZ_MarkerHandle A = Server->AddMarker(Spec(Gnome, FVector(1.0, 0.0, 0.0)));
    const FRZ_MarkerHandle B = Server->AddMarker(Spec(Gnome, FVector(2.0, 0.0, 0.0)));
    const FRZ_MarkerHandle C = Server->AddMarker(Spec(Gnome, FVector(3.0, 0.0, 0.0)));
    ASSERT_TRUE(Session.TickUntil([&] { return Client->GetMarkerCount() == 3; }));
    EXPECT_EQ(Events.Added, 3);
    FRZ_MapMarker OnClient;
    ASSERT_TRUE(Client->FindMarker(B, OnClient));
    ASSERT_NE(OnClient.Archetype, nullptr);
    ASSERT_EQ(OnClient.Features.Num(), 1) << "made on the client from the replicated archetype";
    URZ_MarkerFeature* ClientFeature = OnClient.Features[0];
    EXPECT_EQ(ClientFeature->GetOuter(), Client);
    EXPECT_EQ(ClientFeature->Handle, B);
    FRZ_MapMarker OnServer;
    ASSERT_TRUE(Server->FindMarker(B, OnServer));
    // Both sides share one process, so a feature object used by both would show up here as the
    // same pointer.
    EXPECT_NE(OnServer.Features[0], ClientFeature);

    // Client features tick with the client's frames.
    const int32 TicksBefore = URZTestRecordingFeature::CountOf(TEXT("Tick"), ClientFeature);
    Session.Tick(3);
    // Counted for this one feature, because the server's features write to the same journal. The
    // bound is a minimum of one tick for each of the 3 session frames.
    EXPECT_GE(URZTestRecordingFeature::CountOf(TEXT("Tick"), ClientFeature), TicksBefore + 3);

    ASSERT_TRUE(Server->RemoveMarker(A));
    ASSERT_TRUE(Session.TickUntil([&] { return Client->GetMarkerCount() == 2; }));
    EXPECT_EQ(Events.Removed, 1);
    EXPECT_FALSE(Client->HasMarker(A));
    for (const FRZ_MarkerHandle& Handle : {B, C})
    {
        FRZ_MapMarker Found;
        ASSERT_TRUE(Client->FindMarker(Handle, Found));
        EXPECT_EQ(Found.Handle, Handle);
    }
    // Three markers with one ticking feature each, less the removed one, leave 2.
    EXPECT_EQ(Client->Markers.TickingFeatures.Num(), 2) << "the removed marker's feature stops ticking";

    // A move replicates silently.
    Server->UpdateMarkerLocation(C, FVector(30.0, 40.0, 0.0));
    // A move does not change the marker count, so the wait has to watch the location itself.
    ASSERT_TRUE(Session.TickUntil([&] {
        FRZ_MapMarker Found;
        return Client->FindMarker(C, Found) && Found.Location == FVector(30.0, 40.0, 0.0);
    }));
    EXPECT_EQ(Events.Other, 0);
    EXPECT_EQ(Events.Added, 3);
    ASSERT_TRUE(Client->FindMarker(C, OnClient));
    EXPECT_EQ(OnClient.Features.Num(), 1) << "a change keeps the client's features";

    // A later add after the removal finds the rebuilt index.
    const FRZ_MarkerHandle D = Server->AddMarker(Spec(Gnome, FVector(4.0, 0.0, 0.0)));
    ASSERT_TRUE(Session.TickUntil([&] { return Client->HasMarker(D); }));
    for (const FRZ_MarkerHandle& Handle : {B, C, D})
    {
        FRZ_MapMarker Found;
        ASSERT_TRUE(Client->FindMarker(Handle, Found));
        EXPECT_EQ(Found.Handle, Handle);
    }
    URZTestRecordingFeature::Journal().Reset();
}
