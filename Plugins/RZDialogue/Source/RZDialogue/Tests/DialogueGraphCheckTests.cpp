// Dialogue graphs are content: one an instance could not walk (action nodes that lead round to
// themselves, a connection to a node that is not there) gets no instance, with the node named; an
// advance ends at an action node it passed already, a dialogue whose next node is missing finishes
// with a warning, and a dialogue that loops stops adding to the choices every player is sent.

#include "DialogueTestGraph.h"
#include "Dialogue/RZ_DialogueSubsystem.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
class FDialogueGraphCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        Gnome = World->SpawnActor<ADialogueTestParticipant>();
        Gnome->Tag = DialogueTestTags::Gnome;
    }
    void TearDown() override
    {
        Graphs.clear();
        Loop.Exit();
    }
    FDialogueTestGraph& NewGraph()
    {
        Graphs.push_back(std::make_unique<FDialogueTestGraph>(TEXT("GraphCheck")));
        return *Graphs.back();
    }
    ADialogueRecordingInstance* Create(FDialogueTestGraph& Graph)
    {
        return Cast<ADialogueRecordingInstance>(URZ_DialogueSubsystem::Get(World)->CreateDialogueInstance(
            Graph.Asset, ADialogueRecordingInstance::StaticClass(), nullptr, {Gnome}));
    }
    ADialogueRecordingInstance* CreateStarted(FDialogueTestGraph& Graph)
    {
        ADialogueRecordingInstance* Instance = Create(Graph);
        if (Instance) Instance->StartDialogue();
        return Instance;
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    ADialogueTestParticipant* Gnome = nullptr;
    std::vector<std::unique_ptr<FDialogueTestGraph>> Graphs;
};

URZ_DialogueContentNode* Line(FDialogueTestGraph& Graph, const TCHAR* Text)
{
    return Graph.Content(DialogueTestTags::Gnome, {Text});
}
}

TEST_F(FDialogueGraphCheckTest, AGraphAnInstanceCannotWalkGetsNoInstanceAndTheNodeIsNamed)
{
    FDialogueTestGraph& Elsewhere = NewGraph();
    URZ_DialogueContentNode* Foreign = Line(Elsewhere, TEXT("Elsewhere"));
    struct FCase
    {
        const char* Name;
        // Builds the graph after its start node; returns the node the refusal names.
        std::function<const URZ_CommonGraphNode*(FDialogueTestGraph&)> Build;
        const TCHAR* Problem;
    };
    const FCase Cases[] = {
        {"an action node linked to itself",
         [](FDialogueTestGraph& G) {
             URZ_DialogueActionNode* A = G.Action();
             FDialogueTestGraph::Link(G.Start, A);
             FDialogueTestGraph::Link(A, A);
             return A;
         },
         TEXT("leads back to itself through action nodes alone")},
        {"two action nodes linked to each other",
         [](FDialogueTestGraph& G) {
             URZ_DialogueActionNode* A = G.Action();
             URZ_DialogueActionNode* B = G.Action();
             FDialogueTestGraph::Link(G.Start, A);
             FDialogueTestGraph::Link(A, B);
             FDialogueTestGraph::Link(B, A);
             return A;
         },
         TEXT("leads back to itself through action nodes alone")},
        {"action nodes that lead round through a second output",
         [](FDialogueTestGraph& G) {
             URZ_DialogueActionNode* A = G.Action();
             URZ_DialogueActionNode* B = G.Action();
             FDialogueTestGraph::Link(G.Start, A);
             FDialogueTestGraph::Link(A, B, 1);
             FDialogueTestGraph::Link(B, A, 1);
             FDialogueTestGraph::Link(B, Line(G, TEXT("Out")), 0);
             return A;
         },
         TEXT("leads back to itself through action nodes alone")},
        {"a connection to a missing node",
         [](FDialogueTestGraph& G) {
             URZ_DialogueContentNode* Hello = Line(G, TEXT("Hello"));
             FDialogueTestGraph::Link(G.Start, Hello);
             Hello->OutgoingNodes[0].OutgoingNodes.Add(nullptr);
             return Hello;
         },
         TEXT("connects output 0 to a node that is missing")},
        {"a connection to another dialogue's node",
         [Foreign](FDialogueTestGraph& G) {
             FDialogueTestGraph::Link(G.Start, Foreign);
             return G.Start;
         },
         TEXT("which is not a node of the graph")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FDialogueTestGraph& Graph = NewGraph();
        const URZ_CommonGraphNode* Named = Case.Build(Graph);
        FLogCapture Capture;
        EXPECT_EQ(Create(Graph), nullptr);
        EXPECT_TRUE(Capture.Contains(TEXT("Trying to start a dialogue [GraphCheck], but its graph cannot be run: "), ELogVerbosity::Error));
        EXPECT_TRUE(Capture.Contains(Case.Problem, ELogVerbosity::Error));
        EXPECT_TRUE(Capture.Contains(URZ_CommonGraphAsset::DescribeNode(Named), ELogVerbosity::Error));
    }

    // The control: content nodes may lead round (a question asked again), and action nodes may follow
    // one another; the dialogue runs.
    FDialogueTestGraph& Graph = NewGraph();
    UDialogueTestAction* First = nullptr;
    UDialogueTestAction* Second = nullptr;
    URZ_DialogueActionNode* A = Graph.Action(&First);
    URZ_DialogueActionNode* B = Graph.Action(&Second);
    URZ_DialogueContentNode* Ask = Line(Graph, TEXT("Again?"));
    URZ_DialogueContentNode* Answer = Line(Graph, TEXT("Again."));
    FDialogueTestGraph::Link(Graph.Start, A);
    FDialogueTestGraph::Link(A, B);
    FDialogueTestGraph::Link(B, Ask);
    FDialogueTestGraph::Link(Ask, Answer);
    FDialogueTestGraph::Link(Answer, Ask);
    FLogCapture Capture;
    ADialogueRecordingInstance* Instance = CreateStarted(Graph);
    ASSERT_NE(Instance, nullptr);
    for (int32 Advance = 0; Advance < 5; ++Advance) EXPECT_TRUE(Instance->AdvanceDialogue(0, true)) << Advance;
    EXPECT_EQ(First->Applied, 1);
    EXPECT_EQ(Second->Applied, 1);
    EXPECT_EQ(Instance->Entries(TEXT("start:")).Num(), 5);
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
}

// A loop of action nodes that gets past the check (a graph changed after its instance was made) ends
// the advance, and the dialogue, at the first action node the advance reaches again.
TEST_F(FDialogueGraphCheckTest, AnAdvanceEndsAtAnActionNodeItPassedAlready)
{
    FDialogueTestGraph& Graph = NewGraph();
    UDialogueTestAction* First = nullptr;
    UDialogueTestAction* Second = nullptr;
    URZ_DialogueActionNode* A = Graph.Action(&First);
    URZ_DialogueActionNode* B = Graph.Action(&Second);
    FDialogueTestGraph::Link(Graph.Start, A);
    FDialogueTestGraph::Link(A, B);
    FDialogueTestGraph::Link(B, Line(Graph, TEXT("After")));
    ADialogueRecordingInstance* Instance = CreateStarted(Graph);
    ASSERT_NE(Instance, nullptr);
    B->OutgoingNodes[0].OutgoingNodes = {A};

    FLogCapture Capture;
    EXPECT_FALSE(Instance->AdvanceDialogue(0, false));
    EXPECT_TRUE(Instance->HasEnded());
    EXPECT_EQ(First->Applied, 1);
    EXPECT_EQ(Second->Applied, 1);
    EXPECT_TRUE(Capture.Contains(TEXT("is reached again within one advance; finishing it"), ELogVerbosity::Error));
    EXPECT_EQ(Instance->Entries(TEXT("finish:")), (TArray<FString>{TEXT("finish:end")}));
}

// An output connected only to nodes that are not there finishes the dialogue with a warning; one whose
// nodes are there but whose conditions refuse keeps the dialogue where it is, as before.
TEST_F(FDialogueGraphCheckTest, ADialogueWhoseNextNodeIsMissingFinishesWithAWarning)
{
    struct FCase
    {
        const char* Name;
        std::function<void(URZ_DialogueContentNode& Hello, URZ_DialogueContentNode& Next)> Break;
        bool bFinishes;
    };
    const FCase Cases[] = {
        {"the next node is missing", [](URZ_DialogueContentNode& Hello, URZ_DialogueContentNode&) { Hello.OutgoingNodes[0].OutgoingNodes = {nullptr}; },
         true},
        {"the next node is going", [](URZ_DialogueContentNode&, URZ_DialogueContentNode& Next) { Next.MarkAsGarbage(); }, true},
        {"the next node's condition refuses",
         [](URZ_DialogueContentNode&, URZ_DialogueContentNode& Next) { FDialogueTestGraph::Condition(&Next, false); }, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FDialogueTestGraph& Graph = NewGraph();
        URZ_DialogueContentNode* Hello = Line(Graph, TEXT("Hello"));
        URZ_DialogueContentNode* Next = Line(Graph, TEXT("Next"));
        FDialogueTestGraph::Link(Graph.Start, Hello);
        FDialogueTestGraph::Link(Hello, Next);
        ADialogueRecordingInstance* Instance = CreateStarted(Graph);
        ASSERT_NE(Instance, nullptr);
        ASSERT_TRUE(Instance->AdvanceDialogue(0, false));
        Case.Break(*Hello, *Next);

        FLogCapture Capture;
        EXPECT_FALSE(Instance->AdvanceDialogue(0, false));
        EXPECT_EQ(Instance->HasEnded(), Case.bFinishes);
        EXPECT_EQ(Capture.Contains(TEXT("only to nodes that are missing; finishing it"), ELogVerbosity::Warning), Case.bFinishes);
        EXPECT_EQ(Instance->IsActive(), !Case.bFinishes);
    }
}

// Every player replays the registered choices from the first, so the list only grows: a dialogue that
// loops is finished once it holds the most one dialogue keeps, instead of growing without end.
TEST_F(FDialogueGraphCheckTest, ALoopingDialogueStopsGrowingItsChoices)
{
    FDialogueTestGraph& Graph = NewGraph();
    URZ_DialogueContentNode* Ask = Line(Graph, TEXT("Again?"));
    URZ_DialogueContentNode* Answer = Line(Graph, TEXT("Again."));
    FDialogueTestGraph::Link(Graph.Start, Ask);
    FDialogueTestGraph::Link(Ask, Answer);
    FDialogueTestGraph::Link(Answer, Ask);
    ADialogueRecordingInstance* Instance = CreateStarted(Graph);
    ASSERT_NE(Instance, nullptr);
    const int32 Most = ARZ_DialogueInstance::MaxRegisteredChoices;
    for (int32 Choice = 0; Choice < Most; ++Choice) Instance->RegisterChoice(0, false);
    EXPECT_TRUE(Instance->IsActive());
    EXPECT_EQ(Instance->Choices.Num(), Most);

    FLogCapture Capture;
    for (int32 Choice = 0; Choice < 100; ++Choice) Instance->RegisterChoice(0, false);
    EXPECT_EQ(Instance->Choices.Num(), Most);
    EXPECT_TRUE(Instance->HasEnded());
    EXPECT_EQ(Capture.Count(TEXT("the most one dialogue keeps; finishing it")), 100);
}
