// The quest state on a client, and its round trip through the save object and handler.

#include "Engine/EngineLoop.h"
#include "Engine/NetTestSession.h"
#include "GameFramework/PlayerController.h"
#include "QuestTestGraph.h"
#include "Quest/RZ_QuestSaveObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// One quest: Gather (needs 3) then Bring, then the end.
struct FTwoStepQuest
{
    // The links fix the order of play: Bring becomes active only once Gather is complete, and the
    // quest ends when Bring does.
    FTwoStepQuest() : Graph(QuestTestTags::QuestA)
    {
        // The tests count against this 3: payloads of 2 and then 1 complete Gather. Bring is given
        // no count, and one payload of amount 1 completes it.
        Gather = Graph.Objective(TEXT("Gather"), 3);
        Bring = Graph.Objective(TEXT("Bring"));
        FQuestTestGraph::Link(Graph.Start, Gather);
        FQuestTestGraph::Link(Gather, Bring);
        FQuestTestGraph::Link(Bring, Graph.End);
    }
    FQuestTestGraph Graph;
    URZ_QuestVerbNode* Gather = nullptr;
    URZ_QuestVerbNode* Bring = nullptr;
};

// Emits one payload through the callback subsystem of the given world, so the caller decides whose
// quest state hears it. Amounts add up in the active objective: 2 followed by 1 gives the 3 that
// Gather needs.
void Emit(UWorld* World, APlayerState* Player, int32 Amount)
{
    FQuestTestPayload Payload;
    Payload.PlayerContext = Player;
    Payload.Amount = Amount;
    URZ_CallbackSubsystem::Get(World)->EmitCallback(QuestTestTags::Event, FInstancedStruct::Make(Payload));
}
}

TEST(QuestReplication, AClientReadsTheServersListsAndTracksItsOwnQuest)
{
    FNetTestSession Session({.NumClients = 1});
    ASSERT_TRUE(Session.IsReady());
    FTwoStepQuest Quest;
    UWorld* Server = Session.Server();
    URZ_QuestStateSubsystem* ServerState = URZ_QuestStateSubsystem::Get(Server);
    ASSERT_TRUE(ServerState->RegisterQuest(Quest.Graph.Asset));
    ServerState->TryInitializeQuestState();
    ARZ_QuestReplicationActor* ServerActor = URZ_QuestStateSubsystem::GetQuestReplicationActor(Server);
    ASSERT_NE(ServerActor, nullptr);
    // The payload is emitted in the server's world, so it must name the server's copy of the
    // player state for client 0, not the client's own copy.
    APlayerState* Player = Session.ServerControllerOf(0)->PlayerState.Get();
    ASSERT_NE(Player, nullptr);
    ServerState->StartQuest(QuestTestTags::QuestA, Player);
    Emit(Server, Player, 2);

    UWorld* Client = Session.Client(0);
    URZ_QuestStateSubsystem* ClientState = URZ_QuestStateSubsystem::Get(Client);
    ASSERT_NE(ClientState, nullptr);
    ARZ_QuestReplicationActor* ClientActor = nullptr;
    const FRZ_QuestObjective Gather = Quest.Graph.Key(Quest.Gather);
    // Replication needs ticks, so the actor is looked up again on each pass until it exists on the
    // client. GetPtr is tested before Get because the objective can be active before its state has
    // arrived. Waiting for the count of 2, not just for the actor, keeps the checks below from
    // running on a half-filled copy, and a timeout ends the test before ClientActor is used.
    ASSERT_TRUE(Session.TickUntil([&] {
        ClientActor = URZ_QuestStateSubsystem::GetQuestReplicationActor(Client);
        return ClientActor && ClientActor->IsObjectiveActive(Gather) && ClientActor->GetQuestObjectiveState(Gather).GetPtr<FQuestTestProgress>() &&
               ClientActor->GetQuestObjectiveState(Gather).Get<FQuestTestProgress>().Count == 2;
    }));
    EXPECT_TRUE(ClientActor->IsQuestActive(QuestTestTags::QuestA));
    // No TrackQuest call was made on either side; starting the quest is enough for the client to
    // track it.
    EXPECT_EQ(ClientState->GetCurrentlyTrackedQuest(), QuestTestTags::QuestA);
    // The auxiliary state stays on the server; the client never advances quests.
    EXPECT_FALSE(ClientActor->GetQuestObjectiveAuxState(Gather).IsValid());
    EXPECT_FALSE(ClientState->IsQuestStateInitialized());
    EXPECT_EQ(ClientState->NumObjectiveCallbacks(), 0);

    // The first payload brings the sum to 2 + 1 = 3 and completes Gather, which activates Bring;
    // the second completes Bring and with it the quest. The server does this inside the emit, so
    // its actor is checked without a tick.
    Emit(Server, Player, 1);
    Emit(Server, Player, 1);
    ASSERT_TRUE(ServerActor->IsQuestCompleted(QuestTestTags::QuestA));
    // Completed and no longer active are separate facts on the client, so the wait lasts until
    // both hold; the list checks after it rely on that.
    ASSERT_TRUE(Session.TickUntil([&] { return ClientActor->IsQuestCompleted(QuestTestTags::QuestA) && !ClientActor->IsQuestActive(QuestTestTags::QuestA); }));
    EXPECT_EQ(ClientActor->GetCompletedObjectives().Num(), 2);
    EXPECT_TRUE(ClientActor->GetActiveObjectives().IsEmpty());
    EXPECT_FALSE(ClientState->GetCurrentlyTrackedQuest().IsValid());
}

namespace
{
class FQuestSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        Player = World->SpawnActor<APlayerState>();
        Handler = NewObject<URZ_QuestStateSubsystemSaveHandler>();
        // The fixture's raw pointer does not keep the handler alive for the garbage collector, so
        // it is rooted until TearDown. It is unrooted before the loop exits, while the object
        // still exists.
        Handler->AddToRoot();
    }
    void TearDown() override
    {
        Handler->RemoveFromRoot();
        Loop.Exit();
    }
    FEngineLoop Loop;
    UWorld* World = nullptr;
    APlayerState* Player = nullptr;
    URZ_QuestStateSubsystemSaveHandler* Handler = nullptr;
};
}

TEST_F(FQuestSaveTest, TheSaveObjectCarriesTheListsTrackingAndAuxiliaryStateAcrossALoad)
{
    FTwoStepQuest Quest;
    URZ_QuestStateSubsystem* QuestState = URZ_QuestStateSubsystem::Get(World);
    ASSERT_TRUE(QuestState->RegisterQuest(Quest.Graph.Asset));
    QuestState->TryInitializeQuestState();
    ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(World);
    QuestState->StartQuest(QuestTestTags::QuestA, Player);
    Emit(World, Player, 2);
    URZ_QuestSubsystemSaveObject* Saved = QuestState->GetSaveObject();
    ASSERT_NE(Saved, nullptr);
    EXPECT_EQ(Saved->GetOuter(), QuestState);
    Handler->PrepareSave(Saved, MakeShared<FJsonObject>());
    EXPECT_EQ(Saved->ActiveQuests, TArray<FGameplayTag>{QuestTestTags::QuestA});
    EXPECT_EQ(Saved->CurrentlyTrackedQuest, QuestTestTags::QuestA);
    ASSERT_EQ(Saved->ActiveObjectives.Num(), 1);
    // The running sum of 2 travels in the auxiliary state; this is the value the verb continues
    // from after the load.
    EXPECT_EQ(Saved->ActiveObjectives[0].AuxState.Get<FQuestTestProgress>().Count, 2);

    // A later session: everything since the save is lost, the save brings back its state.
    const TArray<FGameplayTag> SavedQuests = Saved->ActiveQuests;
    // Both arrays are copied by value, so the progress made below cannot change them, whatever it
    // does to Saved.
    const TArray<FRZ_ActiveQuestObjective> SavedObjectives = Saved->ActiveObjectives;
    // 2 + 1 = 3 completes Gather, which gives the load something to undo.
    Emit(World, Player, 1);
    ASSERT_TRUE(Actor->IsObjectiveCompleted(Quest.Graph.Key(Quest.Gather)));
    // An empty tag clears the tracking, so finding QuestA tracked after the load proves that it
    // came from the save.
    QuestState->TrackQuest(FGameplayTag());
    // Puts Saved back to the moment of the save. Both completed lists are emptied because at a sum
    // of 2 nothing had been completed yet.
    Saved->ActiveQuests = SavedQuests;
    Saved->ActiveObjectives = SavedObjectives;
    Saved->CompletedObjectives.Reset();
    Saved->CompletedQuests.Reset();
    Saved->CurrentlyTrackedQuest = QuestTestTags::QuestA;
    Handler->OnLoaded(Saved, MakeShared<FJsonObject>());
    EXPECT_FALSE(Actor->IsObjectiveCompleted(Quest.Graph.Key(Quest.Gather)));
    EXPECT_TRUE(Actor->IsObjectiveActive(Quest.Graph.Key(Quest.Gather)));
    EXPECT_EQ(QuestState->GetCurrentlyTrackedQuest(), QuestTestTags::QuestA);
    // Gather is the one active objective, so one callback is expected; a second would mean that a
    // binding from before the load had survived. QuestA is already active, so no start trigger
    // waits for it.
    EXPECT_EQ(QuestState->NumObjectiveCallbacks(), 1);
    EXPECT_EQ(QuestState->NumStartTriggerCallbacks(), 0);
    // The verb resumes from the saved sum: one more completes Gather.
    Emit(World, Player, 1);
    // The restored 2 plus 1 reaches 3. Had the verb started again from 0, the sum would be 1 and
    // Gather would still be active.
    EXPECT_TRUE(Actor->IsObjectiveCompleted(Quest.Graph.Key(Quest.Gather)));
    EXPECT_TRUE(Actor->IsObjectiveActive(Quest.Graph.Key(Quest.Bring)));
}

TEST_F(FQuestSaveTest, ATrackedQuestThatIsNoLongerActiveIsNotRestoredAsTracked)
{
    FTwoStepQuest Quest;
    URZ_QuestStateSubsystem* QuestState = URZ_QuestStateSubsystem::Get(World);
    ASSERT_TRUE(QuestState->RegisterQuest(Quest.Graph.Asset));
    // The load comes first: it creates the actor and the save object itself.
    URZ_QuestSubsystemSaveObject* Restored = NewObject<URZ_QuestSubsystemSaveObject>(QuestState);
    // Built by hand so that the tracked quest appears only among the completed ones, with
    // ActiveQuests left empty.
    Restored->CompletedQuests = {QuestTestTags::QuestA};
    Restored->CurrentlyTrackedQuest = QuestTestTags::QuestA;
    Restored->CompletedObjectives = {Quest.Graph.Key(Quest.Gather), Quest.Graph.Key(Quest.Bring)};
    // TryInitializeQuestState is not called in this test, so the initialized state checked below
    // results from the load alone.
    Handler->OnLoaded(Restored, MakeShared<FJsonObject>());
    ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(World);
    ASSERT_NE(Actor, nullptr);
    EXPECT_TRUE(QuestState->IsQuestStateInitialized());
    EXPECT_TRUE(Actor->IsQuestCompleted(QuestTestTags::QuestA));
    EXPECT_FALSE(QuestState->GetCurrentlyTrackedQuest().IsValid());
    // A completed quest leaves nothing to listen for, neither a start trigger nor an objective.
    EXPECT_EQ(QuestState->NumStartTriggerCallbacks(), 0);
    EXPECT_EQ(QuestState->NumObjectiveCallbacks(), 0);
}
