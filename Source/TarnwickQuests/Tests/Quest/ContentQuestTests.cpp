// The content's quest as the program plays it: loaded from its file with its nodes and verbs
// inside it, started for a new world's first player, met by debug messages, described per line.

#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "Quest/RZ_NewWorldQuests.h"
#include "Quest/RZ_QuestAsset.h"
#include "Quest/RZ_QuestReplicationActor.h"
#include "Quest/RZ_QuestStartConditions.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "Quest/RZ_QuestVerb_DebugMessage.h"
#include "RZCallbackTags.h"
#include "RZ_CallbackSubsystem.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// An object path: the package, a dot, then the object in it, which here has the same name.
const TCHAR* const FirstStepsPath = TEXT("/Game/Quests/Q_FirstSteps.Q_FirstSteps");

// Runs an engine loop with one player and the content quest registered, and makes that quest the
// only one a new world starts.
class FContentQuestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        Player = World->SpawnActor<APlayerState>();
        Quest = LoadObject<URZ_QuestAsset>(nullptr, FirstStepsPath);
        ASSERT_NE(Quest, nullptr);
        QuestState = URZ_QuestStateSubsystem::Get(World);
        ASSERT_NE(QuestState, nullptr);
        ASSERT_TRUE(QuestState->RegisterQuest(Quest));
        // The settings are a class default object shared by the whole process, so the old list is
        // kept for TearDown before this quest's tag replaces it.
        SavedQuests = GetMutableDefault<URZ_NewWorldQuestSettings>()->Quests;
        GetMutableDefault<URZ_NewWorldQuestSettings>()->Quests = {Quest->GetQuestTag()};
    }

    void TearDown() override
    {
        GetMutableDefault<URZ_NewWorldQuestSettings>()->Quests = SavedQuests;
        Loop.Exit();
        CollectGarbage();
    }

    void Say(const TCHAR* Message) const
    {
        FRZ_CallbackSubsystemDebugPayloadType Payload;
        Payload.Message = Message;
        Payload.PlayerContext = Player;
        URZ_CallbackSubsystem::Get(World)->EmitCallback(RZCallbackTags::RZ_Callback_DebugCallback, FInstancedStruct::Make(Payload));
    }

    std::string QuestLine() const
    {
        const TArray<FString> Lines = RZNewWorldQuests::DescribeQuests(World);
        // With any count but one the text gives the number, such as "0 lines", so a failed
        // comparison shows what was there and an empty array is not indexed.
        return Lines.Num() == 1 ? std::string(*Lines[0]) : std::to_string(Lines.Num()) + " lines";
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    APlayerState* Player = nullptr;
    URZ_QuestAsset* Quest = nullptr;
    URZ_QuestStateSubsystem* QuestState = nullptr;
    TArray<FGameplayTag> SavedQuests;
};
}

TEST_F(FContentQuestTest, TheQuestFileHoldsItsGraphWithNodesAndVerbsInsideTheAsset)
{
    EXPECT_EQ(Quest->GetQuestTag().ToString(), FString(TEXT("Quests.FirstSteps")));
    EXPECT_EQ(Quest->CompilationState, ERZ_CompilationState::Compiled);
    URZ_QuestStartNode* Start = Quest->GetStartNode();
    ASSERT_NE(Start, nullptr);
    ASSERT_EQ(Start->StartConditions.Num(), 1);
    ASSERT_NE(Start->StartConditions[0], nullptr);
    EXPECT_EQ(Start->StartConditions[0]->GetOuter(), Start);
    ASSERT_EQ(Start->GetQuestOutgoingNodes().Num(), 2);
    for (URZ_CommonGraphNode* Node : Start->GetQuestOutgoingNodes())
    {
        const URZ_QuestVerbNode* Objective = Cast<URZ_QuestVerbNode>(Node);
        ASSERT_NE(Objective, nullptr);
        const URZ_QuestVerb_DebugMessage* Verb = Cast<URZ_QuestVerb_DebugMessage>(Objective->Verb.Get());
        ASSERT_NE(Verb, nullptr);
        // The runtime finds an objective's node and quest through the verb's outers.
        EXPECT_EQ(Verb->GetObjectiveNode(), Objective);
        EXPECT_EQ(FindOwningQuestAsset(Verb), Quest);
        EXPECT_EQ(Quest->FindNodeByID(Objective->NodeID), Objective);
        ASSERT_EQ(Objective->IngoingNodes.Num(), 1);
        EXPECT_EQ(Objective->IngoingNodes[0].Get(), Start);
        URZ_QuestFlowNode* Flow = Objective->GetOutgoingFlowNode();
        ASSERT_NE(Flow, nullptr);
        // And means that the end needs both objectives, which is why hello alone leaves the quest
        // active in the next test.
        EXPECT_EQ(Flow->QuestFlowType, ERZ_QuestFlowType::And);
        ASSERT_EQ(Flow->GetQuestOutgoingNodes().Num(), 1);
        EXPECT_EQ(Flow->GetQuestOutgoingNodes()[0].Get(), Quest->GetEndNode());
    }
    // The start, two objectives and the end make four, so the fifth is a single And node that both
    // objectives lead into. A flow node for each objective would make six.
    EXPECT_EQ(Quest->AllNodes.Num(), 5);
}

TEST_F(FContentQuestTest, ANewWorldStartsItAndTheDebugMessagesWalkItToTheEnd)
{
    // Nothing to describe before the quest state has its replication actor.
    EXPECT_EQ(QuestLine(), "0 lines");
    QuestState->TryInitializeQuestState();
    EXPECT_EQ(QuestLine(), "Quest Quests.FirstSteps 'First steps': not started; Say hello: waiting; Say farewell: waiting");
    // No player, no start.
    EXPECT_TRUE(RZNewWorldQuests::StartNewWorldQuests(World, nullptr).IsEmpty());
    const TArray<FGameplayTag> Started = RZNewWorldQuests::StartNewWorldQuests(World, Player);
    ASSERT_EQ(Started.Num(), 1);
    EXPECT_EQ(Started[0], Quest->GetQuestTag());

    struct FStep
    {
        const TCHAR* Message;
        const TCHAR* Line;
    };
    // Each line is checked right after its message. "hi" matches no objective, "HELLO" shows that
    // the comparison respects case, the second "hello" changes nothing, and "farewell" finishes
    // the last objective, which completes the quest through the And node.
    const FStep Steps[] = {
        {TEXT("hi"), TEXT("active; Say hello: active; Say farewell: active")},
        {TEXT("HELLO"), TEXT("active; Say hello: active; Say farewell: active")},
        {TEXT("hello"), TEXT("active; Say hello: done; Say farewell: active")},
        {TEXT("hello"), TEXT("active; Say hello: done; Say farewell: active")},
        {TEXT("farewell"), TEXT("completed; Say hello: done; Say farewell: done")},
    };
    for (const FStep& Step : Steps)
    {
        Say(Step.Message);
        EXPECT_EQ(QuestLine(), std::string("Quest Quests.FirstSteps 'First steps': ") + Step.Line) << Step.Message;
    }
    // Starting again leaves a completed quest as it is.
    EXPECT_EQ(RZNewWorldQuests::StartNewWorldQuests(World, Player).Num(), 1);
    // The call above still returns one tag for the completed quest, so its count does not tell
    // whether anything was started; these two state checks do.
    EXPECT_TRUE(URZ_QuestStateSubsystem::GetQuestReplicationActor(World)->IsQuestCompleted(Quest->GetQuestTag()));
    EXPECT_FALSE(URZ_QuestStateSubsystem::GetQuestReplicationActor(World)->IsQuestActive(Quest->GetQuestTag()));
}

// Covers two refusals, and after each one the quest has to be still pending, so that a refused
// start does not change its state.
TEST_F(FContentQuestTest, AQuestWhoseStartConditionFailsOrThatIsNotLoadedIsNotStarted)
{
    URZ_QuestStartNode* Start = Quest->GetStartNode();
    ASSERT_NE(Start, nullptr);
    // An Or of nothing never holds.
    const TArray<TObjectPtr<URZ_QuestStartCondition>> Saved = Start->StartConditions;
    // The Or gets the start node as its outer, just like the condition loaded from the file.
    Start->StartConditions = {NewObject<URZ_QuestStartCondition_Or>(Start)};
    EXPECT_TRUE(RZNewWorldQuests::StartNewWorldQuests(World, Player).IsEmpty());
    // Put back before the second case, so that the refusal there cannot come from the empty Or.
    Start->StartConditions = Saved;
    EXPECT_TRUE(URZ_QuestStateSubsystem::GetQuestReplicationActor(World)->IsQuestPendingActivation(Quest->GetQuestTag()));

    // An existing tag that belongs to a callback and to no registered quest, so there is nothing
    // to start under it. TearDown restores the list.
    GetMutableDefault<URZ_NewWorldQuestSettings>()->Quests = {RZCallbackTags::RZ_Callback_DebugCallback};
    EXPECT_TRUE(RZNewWorldQuests::StartNewWorldQuests(World, Player).IsEmpty());
    EXPECT_TRUE(URZ_QuestStateSubsystem::GetQuestReplicationActor(World)->IsQuestPendingActivation(Quest->GetQuestTag()));
}
