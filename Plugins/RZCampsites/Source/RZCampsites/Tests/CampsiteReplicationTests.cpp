/*
 * Ticks a server and one client together while the server activates and clears an anchor, and
 * checks that the client's copy shows each state and reports each change once.
 */
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "RZ_CampsiteSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <memory>

TEST(CampsiteReplication, ClientsSeeTheActiveCampsiteAndAreToldOfEachChange)
{
    FNetTestSession::FParams Params;
    Params.NumClients = 1;
    auto Session = std::make_unique<FNetTestSession>(Params);
    ASSERT_TRUE(Session->IsReady());
    EXPECT_NE(URZ_CampsiteSubsystem::Get(Session->Server()), nullptr);
    EXPECT_EQ(URZ_CampsiteSubsystem::Get(Session->Client(0)), nullptr) << "clients have no campsite director";

    // Loaded content, as campsite data is: it travels by its path.
    UPackage* Package = CreatePackage(TEXT("/Game/CampsiteNetTest/Camp"));
    Package->SetFlags(RF_WasLoaded);
    URZ_CampsiteData* Data = NewObject<URZ_CampsiteData>(Package, FName(TEXT("Camp")), RF_Public | RF_WasLoaded);
    // The root set keeps Data alive through garbage collection, since the test holds it only by
    // raw pointer.
    Data->AddToRoot();
    // No campsite data is known to the server, so it claims nothing: the test activates the anchor.
    ARZ_CampsiteAnchorActor* Anchor =
        Session->Server()->SpawnActor<ARZ_CampsiteAnchorActor>(ARZ_CampsiteAnchorActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Anchor, nullptr);
    ASSERT_TRUE(Session->TickUntil([&] { return Session->FindClientCopy(0, Anchor) != nullptr; }));
    ARZ_CampsiteAnchorActor* Copy = Session->FindClientCopy(0, Anchor);
    int32 ClientChanges = 0;
    // Bound before the activation and on the client's copy, so the count holds only changes that
    // arrived there.
    Copy->OnActiveCampsiteDataChanged.AddLambda([&ClientChanges](ARZ_CampsiteAnchorActor*) { ++ClientChanges; });

    Anchor->ActivateCampsite(Data);
    EXPECT_TRUE(Session->TickUntil([&] { return Copy->ActiveCampsiteData == Data; }));
    EXPECT_EQ(ClientChanges, 1);
    Anchor->ClearCampsite();
    EXPECT_TRUE(Session->TickUntil([&] { return Copy->ActiveCampsiteData == nullptr; }));
    EXPECT_EQ(ClientChanges, 2);

    // The session goes first because its anchors may still refer to Data; after that Data can be
    // unrooted and collected.
    Session.reset();
    Data->RemoveFromRoot();
    CollectGarbage();
}
