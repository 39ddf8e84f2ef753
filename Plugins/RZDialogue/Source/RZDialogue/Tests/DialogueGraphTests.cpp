// The graph's walk: which outgoing node a dialogue may enter, by output and by condition.

#include "DialogueTestGraph.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

TEST(DialogueGraph, OutgoingNodesAreTakenByOutputAndConnectionOrderAndConditions)
{
    FDialogueTestGraph Graph(TEXT("GraphWalk"));
    URZ_DialogueContentNode* Ask = Graph.Content(DialogueTestTags::Gnome, {TEXT("Which way?")}, {TEXT("Left"), TEXT("Right"), TEXT("Back")});
    URZ_DialogueContentNode* Closed = Graph.Content(DialogueTestTags::Gnome, {TEXT("Closed")});
    URZ_DialogueContentNode* Open = Graph.Content(DialogueTestTags::Gnome, {TEXT("Open")});
    URZ_DialogueContentNode* Right = Graph.Content(DialogueTestTags::Gnome, {TEXT("Right")});
    // Closed is linked to output 0 before Open, and that order is what the expectations rest on:
    // with both passing, the first valid node is Closed, so swapping these two links would break
    // the last checks.
    FDialogueTestGraph::Link(Ask, Closed, 0);
    FDialogueTestGraph::Link(Ask, Open, 0);
    FDialogueTestGraph::Link(Ask, Right, 1);
    FDialogueTestGraph::Condition(Closed, false);
    FDialogueTestGraph::Condition(Open, true);
    const FRZ_DialogueContext Context;

    struct FCase
    {
        int32 Output;
        URZ_DialogueBaseNode* First;
        // The full list for the output in connection order; First is its head, or null where the
        // list is empty.
        TArray<URZ_DialogueBaseNode*> Valid;
    };
    const FCase Cases[] = {
        {0, Open, {Open}},     // the first connection's condition fails: the second is taken
        {1, Right, {Right}},   // a node without a condition may always be entered
        {2, nullptr, {}},      // choice 2 has no connection even though 0 and 1 have valid nodes
        {7, nullptr, {}},      // no such output
        {-1, nullptr, {}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Output);
        EXPECT_EQ(Ask->GetFirstValidOutgoingNode(Context, Case.Output), Case.First);
        EXPECT_EQ(Ask->GetValidOutgoingNodes(Context, Case.Output), Case.Valid);
    }
    // Both passing: both valid, in connection order.
    Cast<UDialogueTestCondition>(Closed->Condition.Get())->bPass = true;
    // The conditions are asked again on each call, so flipping bPass changes the answer without
    // relinking the graph.
    EXPECT_EQ(Ask->GetFirstValidOutgoingNode(Context, 0), Closed);
    EXPECT_EQ(Ask->GetValidOutgoingNodes(Context, 0), (TArray<URZ_DialogueBaseNode*>{Closed, Open}));
}

TEST(DialogueGraph, EveryKindOfNodeWithAConditionAsksIt)
{
    FDialogueTestGraph Graph(TEXT("NodeKinds"));
    URZ_DialogueBaseNode* const Nodes[] = {Graph.Content(DialogueTestTags::Gnome, {TEXT("Hi")}), Graph.Action(), Graph.Delayed()};
    const FRZ_DialogueContext Context;
    // Each node is asked three times: with no condition, with a refusing one, and with that same
    // one marked as garbage.
    for (URZ_DialogueBaseNode* Node : Nodes)
    {
        SCOPED_TRACE(*Node->GetName());
        EXPECT_TRUE(Node->CanEnter(Context));
        UDialogueTestCondition* Condition = FDialogueTestGraph::Condition(Node, false);
        EXPECT_FALSE(Node->CanEnter(Context));
        // Exactly one question per CanEnter: the call made before the condition was attached
        // cannot count, and a node that refused without asking would leave this at 0.
        EXPECT_EQ(Condition->Asked, 1);
        // A condition on its way out counts as none.
        Condition->MarkAsGarbage();
        EXPECT_TRUE(Node->CanEnter(Context));
    }
    EXPECT_TRUE(Graph.Quit()->CanEnter(Context));
    EXPECT_TRUE(Graph.Start->CanEnter(Context));
    // Only the start node may not be deleted in the editor.
    EXPECT_FALSE(Graph.Start->CanUserDeleteNode());
    EXPECT_TRUE(Graph.Quit()->CanUserDeleteNode());
    EXPECT_TRUE(Nodes[0]->CanUserDeleteNode());
}

TEST(DialogueGraph, AScriptConditionPassesUnlessItsScriptAnswers)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({}));
    {
        // The inner block destroys the script host and the graph, whose node holds script-made
        // conditions, before the loop exits.
        FScriptHost Host;
        // The first class overrides nothing and so shows the base class's answer; the second
        // passes only when the context carries a dialogue.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("DialogueConditions"), TEXT("DialogueConditions.as"), R"(
            class UScriptSilentCondition : URZ_DialogueConditionAngelscriptBase
            {
            }
            class UScriptRefusingCondition : URZ_DialogueConditionAngelscriptBase
            {
                bool K2_DoesConditionPass(const FRZ_DialogueContext&in ExecutionContext) const override { return ExecutionContext.Dialogue != null; }
            }
        )"));
        UClass* Silent = Host.FindScriptClass(TEXT("UScriptSilentCondition"));
        UClass* Refusing = Host.FindScriptClass(TEXT("UScriptRefusingCondition"));
        ASSERT_NE(Silent, nullptr);
        ASSERT_NE(Refusing, nullptr);
        FDialogueTestGraph Graph(TEXT("ScriptConditions"));
        URZ_DialogueContentNode* Node = Graph.Content(DialogueTestTags::Gnome, {TEXT("Hi")});
        const FRZ_DialogueContext Context;
        Node->Condition = Cast<URZ_DialogueCondition>(NewObject<UObject>(Node, Silent));
        // A node without a condition may be entered too, so a failed cast would let the next check
        // pass for the wrong reason; this assertion rules that out.
        ASSERT_NE(Node->Condition.Get(), nullptr);
        EXPECT_TRUE(Node->CanEnter(Context));
        Node->Condition = Cast<URZ_DialogueCondition>(NewObject<UObject>(Node, Refusing));
        ASSERT_NE(Node->Condition.Get(), nullptr);
        EXPECT_FALSE(Node->CanEnter(Context));
        FRZ_DialogueContext WithDialogue;
        WithDialogue.Dialogue = Graph.Asset;
        // The same condition object refused the empty context just above. Passing now shows that
        // the context reaches the script and that the refusal was the script's own answer.
        EXPECT_TRUE(Node->CanEnter(WithDialogue));
    }
    Loop.Exit();
}
