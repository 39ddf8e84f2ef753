// The Revel between a server and a client: the client learns the members, their ids and their
// data objects from the replicated list, and hears them join and leave.

#include "DeveloperSettings/RZ_RevelDeveloperSettings.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Revel/RZ_RevelMember.h"
#include "Revel/RZ_RevelMemberListComponent.h"
#include "Revel/RZ_RevelSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A member's data object with a little state of its own, as a script's would have.
class URevelNetTestData : public URZ_RevelMemberDataObject
{
    DECLARE_CLASS(URevelNetTestData, URZ_RevelMemberDataObject)

public:
    URevelNetTestData() = default;
};
IMPLEMENT_CLASS(URevelNetTestData);

// A replicated actor that joins the Revel at begin play.
class ARevelNetTestMember : public AActor
{
    DECLARE_CLASS(ARevelNetTestMember, AActor)

public:
    ARevelNetTestMember()
    {
        // Replication has to be on for the client to get a copy at all, and constant relevance
        // keeps that copy from depending on where a viewer stands.
        bReplicates = true;
        bAlwaysRelevant = true;
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        Member = CreateDefaultSubobject<URZ_RevelMemberComponent>(TEXT("Member"));
        // Set in the constructor, so the server's actor and the client's copy both have the class
        // and the flag before they begin play.
        Member->RevelMemberObjectTypeClass = URevelNetTestData::StaticClass();
        Member->RegisterToRevelOnBeginPlay = true;
    }
    TObjectPtr<URZ_RevelMemberComponent> Member;
};
IMPLEMENT_CLASS(ARevelNetTestMember).Property("Member", &ThisClass::Member);

namespace
{

class FRevelNetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The setting lives on the class default object, which outlasts the session, so the old
        // value is kept here for TearDown. The new one is set before the session is made, so that
        // its worlds start with the native actor.
        Saved = GetMutableDefault<URZ_RevelDeveloperSettings>()->RevelActor;
        GetMutableDefault<URZ_RevelDeveloperSettings>()->RevelActor =
            TSoftClassPtr<AActor>(FSoftObjectPath(TEXT("/Script/TarnwickGame.RZ_RevelSubsystemActor")));
        Session = std::make_unique<FNetTestSession>(FNetTestSession::FParams{});
        ASSERT_TRUE(Session->IsReady());
        URZ_RevelSubsystem* Revel = Session->Server()->GetSubsystem<URZ_RevelSubsystem>();
        ASSERT_NE(Revel, nullptr);
        ARZ_RevelSubsystemActor* Actor = Cast<ARZ_RevelSubsystemActor>(Revel->GetActor());
        ASSERT_NE(Actor, nullptr);
        ServerList = Actor->RevelMemberListComponent;
        ASSERT_NE(ServerList, nullptr);
        // The assignment inside the condition is deliberate: each try stores what it found, and
        // ticking stops once the server's list has a copy on client 0.
        ASSERT_TRUE(Session->TickUntil([&] { return (ClientList = Session->FindClientCopy(0, ServerList.Get())) != nullptr; }));
    }
    void TearDown() override
    {
        // The session ends before the setting is put back, so its worlds never run with the
        // restored class.
        Session.reset();
        GetMutableDefault<URZ_RevelDeveloperSettings>()->RevelActor = Saved;
    }
    // Spawns in the server's world only. A test has to tick the session before a client copy can
    // be found.
    ARevelNetTestMember* SpawnMember() const
    {
        return Session->Server()->SpawnActor<ARevelNetTestMember>(ARevelNetTestMember::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    }

    std::unique_ptr<FNetTestSession> Session;
    TSoftClassPtr<AActor> Saved;
    TObjectPtr<URZ_RevelMemberListComponent> ServerList;
    URZ_RevelMemberListComponent* ClientList = nullptr;
};
}

TEST_F(FRevelNetTest, AClientFindsEachMembersDataObjectByItsReplicatedIdAndSeesItLeave)
{
    ARevelNetTestMember* Ada = SpawnMember();
    ARevelNetTestMember* Bo = SpawnMember();
    ASSERT_NE(Ada, nullptr);
    ASSERT_NE(Bo, nullptr);
    // Ids count from 0 in order of joining, so the second member holds 1. The checks below look
    // for that number on the client.
    ASSERT_EQ(Bo->Member->GetRevelId().Id, 1);
    ARevelNetTestMember* ClientBo = nullptr;
    // The actor, the list's array and the component's id need not arrive in the same tick, so all
    // three are awaited together. The null test comes first because the copy may not exist yet.
    ASSERT_TRUE(Session->TickUntil([&] {
        ClientBo = Session->FindClientCopy(0, Bo);
        return ClientBo && ClientList->GetCount() == 2 && ClientBo->Member->GetRevelId().Id == 1;
    }));
    EXPECT_FALSE(ClientBo->HasAuthority()) << "the client's own copy";
    EXPECT_EQ(ClientBo->Member->GetRevelMemberListComponent(), ClientList) << "found at the client's begin play";
    URZ_RevelMemberDataObject* ClientData = ClientBo->Member->GetRevelMemberDataObject();
    ASSERT_NE(ClientData, nullptr);
    // Compares pointers: the object the client's component finds by id must be the very copy of
    // the server's object, not a second one made locally.
    EXPECT_EQ(ClientData, Session->FindClientCopy(0, Bo->Member->GetRevelMemberDataObject())) << "the server's object, replicated";
    EXPECT_EQ(ClientData->GetClass(), URevelNetTestData::StaticClass());
    EXPECT_EQ(ClientData->GetRevelId().Id, 1);
    // The lookup by component has to work on a client although the component map, checked next,
    // stays empty there.
    EXPECT_EQ(ClientList->GetRevelMemberDataObjectByComponent(ClientBo->Member), ClientData);
    EXPECT_TRUE(ClientList->RevelMemberObjectMap.IsEmpty()) << "clients keep no component map";

    // A client cannot take a member out; the server can.
    ClientBo->Member->UnregisterFromRevel();
    // Read straight after the call with no tick between, so it shows that the client's own call
    // left the id alone.
    EXPECT_EQ(ClientBo->Member->GetRevelId().Id, 1);
    // Destroying the server's actor also takes its member out, and the client's count falls from 2
    // to 1 once that replicates.
    Ada->Destroy();
    ASSERT_TRUE(Session->TickUntil([&] { return ClientList->GetCount() == 1; }));
    // Lookup goes by id and not by position: with member 0 gone, id 1 still gives the same object
    // although it is now the only entry.
    EXPECT_EQ(ClientList->GetRevelMemberDataObjectByRevelId(FRevelId(0)), nullptr);
    EXPECT_EQ(ClientList->GetRevelMemberDataObjectByRevelId(FRevelId(1)), ClientData);
    EXPECT_EQ(ServerList->GetCount(), 1);
}
