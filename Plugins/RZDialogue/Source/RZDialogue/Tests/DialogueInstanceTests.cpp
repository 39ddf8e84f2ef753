// The dialogue instance's state machine on one machine: lines, choices, actions, waits, locks,
// interrupts and resumes, the end, and the replay of replicated choices.

#include "DialogueTestGraph.h"
#include "Dialogue/RZ_DialogueSubsystem.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Logging/LogCapture.h"
#include "TimerManager.h"

#include <gtest/gtest.h>

namespace
{
// A running game with a gnome and a trader taking part.
class FDialogueInstanceTest : public ::testing::Test
{
protected:
    // A fatal failure in here makes gtest skip the test body, so the tests can use World, Gnome
    // and Trader without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        Gnome = Participant(DialogueTestTags::Gnome);
        Trader = Participant(DialogueTestTags::Trader);
    }
    void TearDown() override
    {
        // Fixture members are destroyed after TearDown, so without this reset the graph would
        // outlive the engine loop it was used in.
        Graph.reset();
        Loop.Exit();
    }
    // Spawns an actor and tags it before it is handed to an instance; the tag is what ties a
    // content node's speaker to an actor.
    ADialogueTestParticipant* Participant(FGameplayTag Tag)
    {
        ADialogueTestParticipant* Actor = World->SpawnActor<ADialogueTestParticipant>();
        Actor->Tag = Tag;
        return Actor;
    }
    // Goes through the subsystem, as the game would, with both participants whether or not the
    // graph lets them speak. The result is null when no instance is made or it has another class.
    // Link the graph before calling this.
    ADialogueRecordingInstance* Create()
    {
        URZ_DialogueSubsystem* Subsystem = URZ_DialogueSubsystem::Get(World);
        return Cast<ADialogueRecordingInstance>(
            Subsystem->CreateDialogueInstance(Graph->Asset, ADialogueRecordingInstance::StaticClass(), nullptr, {Gnome, Trader}));
    }
    // Leaves the dialogue standing at the start node with nothing spoken; the first
    // AdvanceDialogue enters the first linked node. Hands back null if creation failed.
    ADialogueRecordingInstance* CreateStarted()
    {
        ADialogueRecordingInstance* Instance = Create();
        if (Instance) Instance->StartDialogue();
        return Instance;
    }
    // The saved state names nodes by their position in AllNodes, so expected paths are built with
    // this. A node that is not in the graph gives INDEX_NONE.
    int32 IndexOf(const URZ_CommonGraphNode* Node) const { return Graph->Asset->AllNodes.IndexOfByKey(Node); }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    ADialogueTestParticipant* Gnome = nullptr;
    ADialogueTestParticipant* Trader = nullptr;
    // Made together with the fixture, before SetUp starts the loop. The name turns up in brackets
    // in the log messages the tests look for.
    std::unique_ptr<FDialogueTestGraph> Graph = std::make_unique<FDialogueTestGraph>(TEXT("InstanceTest"));
};
}

TEST_F(FDialogueInstanceTest, AThreeLineNodeSpeaksEachLineThenLeavesByTheChosenOutput)
{
    // A choice's position is the output it leaves by: "Yes" is 0 and "No" is 1.
    URZ_DialogueContentNode* Greeting = Graph->Content(DialogueTestTags::Gnome, {TEXT("One"), TEXT("Two"), TEXT("Three")}, {TEXT("Yes"), TEXT("No")});
    URZ_DialogueContentNode* Yes = Graph->Content(DialogueTestTags::Trader, {TEXT("Good")});
    URZ_DialogueContentNode* No = Graph->Content(DialogueTestTags::Trader, {TEXT("Pity")});
    FDialogueTestGraph::Link(Graph->Start, Greeting);
    FDialogueTestGraph::Link(Greeting, Yes, 0);
    FDialogueTestGraph::Link(Greeting, No, 1);
    ADialogueRecordingInstance* Instance = CreateStarted();
    ASSERT_NE(Instance, nullptr);
    EXPECT_EQ(Instance->GetCurrentNode(), Graph->Start);
    EXPECT_TRUE(Instance->Entries(TEXT("start:")).IsEmpty());

    // Entering the node speaks line 0; the choice is not used while lines remain.
    EXPECT_TRUE(Instance->AdvanceDialogue(0, false));
    // Choice 1 is passed while lines remain on purpose: if it were used early, the dialogue would
    // already stand at No instead of speaking "Two" and "Three".
    EXPECT_TRUE(Instance->AdvanceDialogue(1, false));
    EXPECT_TRUE(Instance->AdvanceDialogue(1, false));
    EXPECT_EQ(Instance->Entries(TEXT("start:")), (TArray<FString>{TEXT("start:One"), TEXT("start:Two"), TEXT("start:Three")}));
    EXPECT_EQ(Instance->GetCurrentNode(), Greeting);
    // Only the last line carries the choices; the duration is the subtitle's.
    ASSERT_EQ(Instance->StartedLines.Num(), 3);
    EXPECT_TRUE(Instance->StartedLines[0].Choices.IsEmpty());
    EXPECT_EQ(Instance->StartedLines[2].Choices.Num(), 2);
    EXPECT_EQ(Instance->StartedLines[2].Speaker, DialogueTestTags::Gnome);
    EXPECT_DOUBLE_EQ(Instance->StartedLines[2].Duration, 5.0 / 12.0);
    EXPECT_EQ(Instance->GetCurrentDialogueLine().Line.Line.ToString(), TEXT("Three"));

    // No line is left now, so the same call that moved to the next line before takes output 1 and
    // enters No.
    EXPECT_TRUE(Instance->AdvanceDialogue(1, false));
    EXPECT_EQ(Instance->GetCurrentNode(), No);
    EXPECT_EQ(Instance->Journal.Last(), TEXT("advanced"));
    // The start node is not part of the path, which begins with the first content node entered.
    EXPECT_EQ(Instance->GetState().DialoguePath, (TArray<int32>{IndexOf(Greeting), IndexOf(No)}));
    // Each line ended before the next began.
    EXPECT_EQ(Instance->Entries(TEXT("end:")), (TArray<FString>{TEXT("end:One"), TEXT("end:Two"), TEXT("end:Three")}));
}

TEST_F(FDialogueInstanceTest, AChoiceThroughAnActionNodeFollowsTheSameOutputThere)
{
    UDialogueTestAction* Pay = nullptr;
    URZ_DialogueContentNode* Offer = Graph->Content(DialogueTestTags::Trader, {TEXT("Buy?")}, {TEXT("No"), TEXT("Yes")});
    URZ_DialogueActionNode* Payment = Graph->Action(&Pay);
    URZ_DialogueContentNode* Wrong = Graph->Content(DialogueTestTags::Trader, {TEXT("Output 0")});
    URZ_DialogueContentNode* Thanks = Graph->Content(DialogueTestTags::Trader, {TEXT("Thanks")});
    FDialogueTestGraph::Link(Graph->Start, Offer);
    // The offer reaches the payment by output 1, and the payment has both outputs linked. Falling
    // back to output 0 after the action would land on the node that says "Output 0".
    FDialogueTestGraph::Link(Offer, Payment, 1);
    FDialogueTestGraph::Link(Payment, Wrong, 0);
    FDialogueTestGraph::Link(Payment, Thanks, 1);
    ADialogueRecordingInstance* Instance = CreateStarted();
    ASSERT_TRUE(Instance->AdvanceDialogue(0, false));
    // One call does it all: it leaves the offer, applies the action and enters the node behind it.
    EXPECT_TRUE(Instance->AdvanceDialogue(1, false));
    EXPECT_EQ(Pay->Applied, 1);
    EXPECT_EQ(Instance->GetCurrentNode(), Thanks);
    // Action nodes are passed through: the path lists content nodes only.
    EXPECT_EQ(Instance->GetState().DialoguePath, (TArray<int32>{IndexOf(Offer), IndexOf(Thanks)}));
}

TEST_F(FDialogueInstanceTest, ALockStopsAdvancingUntilEveryReasonIsReleased)
{
    URZ_DialogueContentNode* First = Graph->Content(DialogueTestTags::Gnome, {TEXT("A"), TEXT("B")});
    FDialogueTestGraph::Link(Graph->Start, First);
    ADialogueRecordingInstance* Instance = CreateStarted();
    ASSERT_TRUE(Instance->AdvanceDialogue(0, false));
    // A copy of the whole journal, so that comparing it later shows a refused advance neither
    // ended a line nor started one.
    const TArray<FString> Before = Instance->Journal;
    Instance->LockDialogue(TEXT("Sequence"));
    // Locks are kept by reason, not counted: three calls with two different reasons leave two
    // locks, and one unlock releases "Sequence" although it was locked twice.
    Instance->LockDialogue(TEXT("Sequence"));
    Instance->LockDialogue(TEXT("Camera"));
    EXPECT_EQ(Instance->DialogueLocks.Num(), 2);
    EXPECT_FALSE(Instance->AdvanceDialogue(0, false));
    Instance->UnlockDialogue(TEXT("Sequence"));
    // "Camera" still holds the dialogue, so releasing one of the two reasons is not enough.
    EXPECT_FALSE(Instance->AdvanceDialogue(0, false));
    EXPECT_EQ(Instance->Journal, Before);
    EXPECT_EQ(Instance->GetState().SpeakingLineIndex, 0);
    Instance->UnlockDialogue(TEXT("Camera"));
    EXPECT_TRUE(Instance->AdvanceDialogue(0, false));
    EXPECT_EQ(Instance->Journal.Last(), TEXT("start:B"));
}

TEST_F(FDialogueInstanceTest, WhereTheGraphGoesNoFurtherDecidesHowItEnds)
{
    // Output 0: a quit node; output 1: a node whose condition fails; output 2: nothing at all.
    URZ_DialogueContentNode* Ask = Graph->Content(DialogueTestTags::Gnome, {TEXT("Well?")}, {TEXT("Bye"), TEXT("Locked"), TEXT("End")});
    URZ_DialogueContentNode* Locked = Graph->Content(DialogueTestTags::Gnome, {TEXT("Secret")});
    FDialogueTestGraph::Link(Graph->Start, Ask);
    FDialogueTestGraph::Link(Ask, Graph->Quit(), 0);
    FDialogueTestGraph::Link(Ask, Locked, 1);
    FDialogueTestGraph::Condition(Locked, false);
    struct FCase
    {
        int32 Choice;
        bool bFinished;
        bool bWarned;
        const TCHAR* Finish;
    };
    // Choice 0 reaches the quit node and finishes without a warning. Choice 1 finds a node that
    // refuses, so the dialogue warns but stays active. Choice 2 has no connection, so it warns and
    // finishes as "end".
    const FCase Cases[] = {{0, true, false, TEXT("finish:quit")}, {1, false, true, nullptr}, {2, true, true, TEXT("finish:end")}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Choice);
        // A finished dialogue cannot be advanced again, so each row gets its own instance.
        ADialogueRecordingInstance* Instance = CreateStarted();
        // Enters the question, whose single line is also its last, so the next advance uses its
        // choice at once.
        ASSERT_TRUE(Instance->AdvanceDialogue(0, false));
        // Starts after the first advance so that it catches just the messages of the choice under
        // test.
        FLogCapture Capture;
        // False means that no further node or line was reached, not that something failed:
        // quitting gives it too. HasEnded has to tell a finish from a refusal.
        EXPECT_FALSE(Instance->AdvanceDialogue(Case.Choice, true));
        EXPECT_EQ(Capture.Contains(TEXT("unable to find a next node"), ELogVerbosity::Warning), Case.bWarned);
        EXPECT_EQ(Instance->HasEnded(), Case.bFinished);
        EXPECT_EQ(Instance->IsActive(), !Case.bFinished);
        EXPECT_EQ(Instance->Entries(TEXT("finish:")), Case.Finish ? TArray<FString>{Case.Finish} : TArray<FString>{});
        // The dialogue stays where it was, finished or not.
        EXPECT_EQ(Instance->GetCurrentNode(), Ask);
    }
}

TEST_F(FDialogueInstanceTest, FinishingStartsTheLifeSpanAndForgetsTheParticipants)
{
    // With the start node linked straight to a quit node, the first advance already finishes the
    // dialogue.
    FDialogueTestGraph::Link(Graph->Start, Graph->Quit());
    ADialogueRecordingInstance* Instance = CreateStarted();
    URZ_DialogueSubsystem* Subsystem = URZ_DialogueSubsystem::Get(World);
    EXPECT_EQ(Subsystem->GetDialogueInstanceForActor(Gnome), Instance);
    EXPECT_FALSE(Instance->AdvanceDialogue(0, false));
    EXPECT_TRUE(Instance->HasEnded());
    // Finishing does not clear the started flag, so HasStarted alone does not tell whether a
    // dialogue is still running.
    EXPECT_TRUE(Instance->HasStarted());
    EXPECT_FLOAT_EQ(Instance->GetLifeSpan(), 10.0f);
    // The subsystem lets go at once, while the instance actor lives on until its life span of 10
    // seconds runs out. A participant is therefore free for another dialogue before the old actor
    // is gone.
    EXPECT_EQ(Subsystem->GetDialogueInstanceForActor(Gnome), nullptr);
    EXPECT_TRUE(Subsystem->GetDialogueInstances().IsEmpty());
}

TEST_F(FDialogueInstanceTest, RefusedTransitionsSayWhyAndChangeNothing)
{
    URZ_DialogueContentNode* Only = Graph->Content(DialogueTestTags::Gnome, {TEXT("Hi")});
    FDialogueTestGraph::Link(Graph->Start, Only);
    // Three instances share one graph and differ in how far they are, which works because progress
    // is held by the instance and not by the asset.
    ADialogueRecordingInstance* Fresh = Create();
    ADialogueRecordingInstance* Running = CreateStarted();
    ADialogueRecordingInstance* Finished = CreateStarted();
    Finished->AdvanceDialogue(0, false);
    // The first advance spoke "Hi"; this one finds nothing linked after it and finishes the
    // dialogue.
    Finished->AdvanceDialogue(0, false);
    ASSERT_TRUE(Finished->HasEnded());

    struct FCase
    {
        ADialogueRecordingInstance* Instance;
        TFunction<bool(ARZ_DialogueInstance&)> Call;
        // The part of the error that follows the dialogue's name in brackets. It also shows which
        // check came first where several would refuse.
        const TCHAR* Message;
    };
    const FCase Cases[] = {
        {Running, [](ARZ_DialogueInstance& I) { return I.StartDialogue(); }, TEXT("while it is already active")},
        // A finished dialogue says so (it has started too, and is not "active").
        {Finished, [](ARZ_DialogueInstance& I) { return I.StartDialogue(); }, TEXT("while it is already finished")},
        {Fresh, [](ARZ_DialogueInstance& I) { return I.AdvanceDialogue(0, false); }, TEXT("while it is not active")},
        {Fresh, [](ARZ_DialogueInstance& I) { return I.InterruptDialogue(); }, TEXT("while it is not active")},
        {Fresh, [](ARZ_DialogueInstance& I) { return I.ResumeDialogue(); }, TEXT("while it is not started")},
        {Running, [](ARZ_DialogueInstance& I) { return I.ResumeDialogue(); }, TEXT("while it is active")},
        {Finished, [](ARZ_DialogueInstance& I) { return I.InterruptDialogue(); }, TEXT("while it is not active")},
        // A finished dialogue is not interrupted, and that is asked before whether it finished.
        {Finished, [](ARZ_DialogueInstance& I) { return I.ResumeDialogue(); }, TEXT("while it is not interrupted")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Message);
        // Has to be a copy: a reference to the instance's own state would change along with it and
        // the comparisons below could not fail.
        const FRZ_DialogueState Before = Case.Instance->GetState();
        FLogCapture Capture;
        EXPECT_FALSE(Case.Call(*Case.Instance));
        EXPECT_TRUE(Capture.Contains(FString(TEXT("[InstanceTest] ")) + Case.Message, ELogVerbosity::Error));
        EXPECT_EQ(Case.Instance->GetState().bStarted, Before.bStarted);
        EXPECT_EQ(Case.Instance->GetState().bActive, Before.bActive);
        EXPECT_EQ(Case.Instance->GetState().bFinished, Before.bFinished);
        EXPECT_EQ(Case.Instance->GetState().CurrentNodeIndex, Before.CurrentNodeIndex);
    }
}

TEST_F(FDialogueInstanceTest, ResumingAtAReentryNodeRestartsItAndSaysSo)
{
    URZ_DialogueContentNode* Hello = Graph->Content(DialogueTestTags::Gnome, {TEXT("Hello")});
    URZ_DialogueContentNode* Story = Graph->Content(DialogueTestTags::Gnome, {TEXT("Once"), TEXT("upon")});
    URZ_DialogueContentNode* Aside = Graph->Content(DialogueTestTags::Trader, {TEXT("Hm")});
    URZ_DialogueDelayedActionNode* Wait = Graph->Delayed();
    // Marks the point a resume may return to; none of the other nodes in this graph is one.
    Story->bReentryNode = true;
    FDialogueTestGraph::Link(Graph->Start, Hello);
    FDialogueTestGraph::Link(Hello, Story);
    FDialogueTestGraph::Link(Story, Aside);
    FDialogueTestGraph::Link(Aside, Wait);

    // Interrupted in the middle of the re-entry node itself: it starts again at line 0.
    ADialogueRecordingInstance* Instance = CreateStarted();
    for (int32 Step = 0; Step < 3; ++Step) Instance->AdvanceDialogue(0, false);
    ASSERT_EQ(Instance->GetCurrentNode(), Story);
    ASSERT_EQ(Instance->GetState().SpeakingLineIndex, 1);
    EXPECT_TRUE(Instance->InterruptDialogue());
    EXPECT_TRUE(Instance->IsInterrupted());
    EXPECT_FALSE(Instance->IsActive());
    EXPECT_EQ(Instance->Journal.Last(), TEXT("interrupted"));
    // Cleared after the interruption, so the comparison below sees just what the resume itself
    // adds.
    Instance->Journal.Reset();
    EXPECT_TRUE(Instance->ResumeDialogue());
    EXPECT_EQ(Instance->Journal, (TArray<FString>{TEXT("start:Once"), TEXT("resumed")}));
    EXPECT_TRUE(Instance->IsActive());
    EXPECT_FALSE(Instance->IsInterrupted());

    // Interrupted while waiting past it: the walk back finds it and drops the path after it.
    Instance->AdvanceDialogue(0, false);
    Instance->AdvanceDialogue(0, false);
    Instance->AdvanceDialogue(0, false);
    // Back at "Once", the three advances went to "upon", then Aside, then the delayed node.
    ASSERT_EQ(Instance->GetCurrentNode(), Wait);
    // The delayed node is where the dialogue stands but is not recorded in the path, so the walk
    // back starts from Aside.
    ASSERT_EQ(Instance->GetState().DialoguePath, (TArray<int32>{IndexOf(Hello), IndexOf(Story), IndexOf(Aside)}));
    ASSERT_TRUE(Instance->InterruptDialogue());
    Instance->Journal.Reset();
    EXPECT_TRUE(Instance->ResumeDialogue());
    EXPECT_EQ(Instance->GetCurrentNode(), Story);
    EXPECT_EQ(Instance->Journal, (TArray<FString>{TEXT("start:Once"), TEXT("resumed")}));
    // The re-entry node itself stays as the path's last entry and is not added a second time;
    // Aside is dropped.
    EXPECT_EQ(Instance->GetState().DialoguePath, (TArray<int32>{IndexOf(Hello), IndexOf(Story)}));
}

TEST_F(FDialogueInstanceTest, ResumingWithoutAReentryNodeGoesBackToTheFirstSpokenNodeOrTheStart)
{
    URZ_DialogueActionNode* Setup = Graph->Action();
    URZ_DialogueContentNode* Hello = Graph->Content(DialogueTestTags::Gnome, {TEXT("Hello")});
    URZ_DialogueContentNode* More = Graph->Content(DialogueTestTags::Gnome, {TEXT("More")});
    URZ_DialogueDelayedActionNode* Wait = Graph->Delayed();
    FDialogueTestGraph::Link(Graph->Start, Setup);
    FDialogueTestGraph::Link(Setup, Hello);
    FDialogueTestGraph::Link(Hello, More);
    FDialogueTestGraph::Link(More, Wait);

    // At a content node that is no re-entry node: no resumption point, start over by choice 0.
    ADialogueRecordingInstance* Instance = CreateStarted();
    // This advance passes through the action node and stops at Hello; the next one reaches More.
    Instance->AdvanceDialogue(0, false);
    Instance->AdvanceDialogue(0, false);
    ASSERT_EQ(Instance->GetCurrentNode(), More);
    ASSERT_TRUE(Instance->InterruptDialogue());
    Instance->Journal.Reset();
    {
        FLogCapture Capture;
        EXPECT_TRUE(Instance->ResumeDialogue());
        EXPECT_TRUE(Capture.Contains(TEXT("Unable to find resumption point for [InstanceTest], starting from start node.")));
    }
    EXPECT_EQ(Instance->GetCurrentNode(), Hello);
    // The last entry is "advanced" and not "resumed": starting over goes through the start node
    // with an ordinary advance, so code waiting for a resume sees none here.
    EXPECT_EQ(Instance->Journal, (TArray<FString>{TEXT("start:Hello"), TEXT("advanced")}));

    // Waiting in a delayed node with no re-entry node on the path: the path's first node.
    Instance->AdvanceDialogue(0, false);
    // Hello was followed by More, and this second advance enters the delayed node.
    Instance->AdvanceDialogue(0, false);
    ASSERT_EQ(Instance->GetCurrentNode(), Wait);
    ASSERT_TRUE(Instance->InterruptDialogue());
    Instance->Journal.Reset();
    EXPECT_TRUE(Instance->ResumeDialogue());
    // The action node before Hello is not in the path, so the path's first entry is Hello. The
    // dialogue re-enters it directly, which is why the journal below ends with "resumed" this
    // time.
    EXPECT_EQ(Instance->GetCurrentNode(), Hello);
    EXPECT_EQ(Instance->Journal, (TArray<FString>{TEXT("start:Hello"), TEXT("resumed")}));
}

TEST_F(FDialogueInstanceTest, ADelayedActionHoldsTheDialogueUntilItAdvancesIt)
{
    UDialogueTestDelayedAction* Wait = nullptr;
    // Also hands out the action object, which the test needs to end the wait by itself.
    URZ_DialogueDelayedActionNode* Cinematic = Graph->Delayed(&Wait);
    URZ_DialogueContentNode* After = Graph->Content(DialogueTestTags::Gnome, {TEXT("After")});
    FDialogueTestGraph::Link(Graph->Start, Cinematic);
    FDialogueTestGraph::Link(Cinematic, After);
    ADialogueRecordingInstance* Instance = CreateStarted();
    // Entering the delayed node counts as moving on, so the result is true although no line is
    // spoken.
    EXPECT_TRUE(Instance->AdvanceDialogue(0, false));
    EXPECT_EQ(Wait->Started, 1);
    EXPECT_EQ(Wait->OwningDialogueInstance.Get(), Instance);
    EXPECT_EQ(Instance->GetCurrentNode(), Cinematic);
    EXPECT_TRUE(Instance->Entries(TEXT("start:")).IsEmpty());
    // The test makes no second AdvanceDialogue call: the action moves the dialogue on through the
    // instance it was given when it started.
    EXPECT_TRUE(Wait->Finish());
    EXPECT_EQ(Instance->GetCurrentNode(), After);
}

TEST_F(FDialogueInstanceTest, ALineTimerIsStoppedByAdvancingAndByResetting)
{
    URZ_DialogueContentNode* Talk = Graph->Content(DialogueTestTags::Gnome, {TEXT("A"), TEXT("B")});
    FDialogueTestGraph::Link(Graph->Start, Talk);
    ADialogueRecordingInstance* Instance = CreateStarted();
    Instance->AdvanceDialogue(0, false);
    FTimerManager& Timers = World->GetTimerManager();
    // The timer is put into the state's own handle by hand, because that handle is the one the
    // instance has to clear. World time does not move in this test, so the timer cannot run out by
    // itself.
    Timers.SetTimer(Instance->GetMutableState().SpeakingLineTimerHandle, 5.0f, false);
    // Copied before the advance invalidates the state's handle. Asking about the invalidated
    // handle would report an inactive timer even if the real one were still running.
    FTimerHandle Advanced = Instance->GetState().SpeakingLineTimerHandle;
    Instance->AdvanceDialogue(0, false);
    EXPECT_FALSE(Timers.IsTimerActive(Advanced));
    EXPECT_FALSE(Instance->GetState().SpeakingLineTimerHandle.IsValid());

    Timers.SetTimer(Instance->GetMutableState().SpeakingLineTimerHandle, 5.0f, false);
    FTimerHandle Reset = Instance->GetState().SpeakingLineTimerHandle;
    Instance->ResetDialogue();
    EXPECT_FALSE(Timers.IsTimerActive(Reset));
    // Reset goes back to not started; what was registered and who speaks stay.
    EXPECT_FALSE(Instance->HasStarted());
    // A reset dialogue has no current node at all, unlike a started one, which stands at the start
    // node.
    EXPECT_EQ(Instance->GetState().CurrentNodeIndex, INDEX_NONE);
    EXPECT_EQ(Instance->SpeakerTagToActorMap.FindRef(DialogueTestTags::Gnome), Gnome);
    // Starting is refused for a dialogue that is active or finished, so success here shows the
    // reset really made it startable again, without registering the speakers anew.
    EXPECT_TRUE(Instance->StartDialogue());
}

TEST_F(FDialogueInstanceTest, ALineEndingOnItsOwnMovesOnWhenAskedTo)
{
    URZ_DialogueContentNode* Talk = Graph->Content(DialogueTestTags::Gnome, {TEXT("A"), TEXT("B")});
    URZ_DialogueContentNode* Next = Graph->Content(DialogueTestTags::Trader, {TEXT("C")});
    FDialogueTestGraph::Link(Graph->Start, Talk);
    FDialogueTestGraph::Link(Talk, Next);
    ADialogueRecordingInstance* Instance = CreateStarted();
    Instance->AdvanceDialogue(0, false);
    // With false the end of a line is only noted: the index stays at 0 and it takes another call
    // to go on.
    Instance->OnSpeakingLineFinished(false);
    EXPECT_EQ(Instance->GetState().SpeakingLineIndex, 0);
    Instance->OnSpeakingLineFinished(true);
    EXPECT_EQ(Instance->Journal.Last(), TEXT("start:B"));
    // "B" was the last line, so the same call now leaves the node instead of moving to another
    // line.
    Instance->OnSpeakingLineFinished(true);
    EXPECT_EQ(Instance->GetCurrentNode(), Next);
    EXPECT_EQ(Instance->Journal.Last(), TEXT("advanced"));
}

TEST_F(FDialogueInstanceTest, ReplicatedChoicesReplayOnlyTheNewOnes)
{
    URZ_DialogueContentNode* Hello = Graph->Content(DialogueTestTags::Gnome, {TEXT("Hello")}, {TEXT("a"), TEXT("b"), TEXT("c")});
    URZ_DialogueContentNode* C = Graph->Content(DialogueTestTags::Gnome, {TEXT("Chose c")});
    FDialogueTestGraph::Link(Graph->Start, Hello);
    // Output 0 is linked to a different node than output 2, so a choice replayed twice or taken
    // from the wrong place would end at "Chose a".
    FDialogueTestGraph::Link(Hello, Graph->Content(DialogueTestTags::Gnome, {TEXT("Chose a")}), 0);
    FDialogueTestGraph::Link(Hello, C, 2);
    // As a client receives it: a fresh copy, first [0], then [0, 2].
    ADialogueRecordingInstance* Copy = Create();
    Copy->Choices = {0};
    // Called by hand with the previous array, as the engine does after replication. Nothing was
    // known before, so the copy starts itself and plays choice 0, which leads from the start node
    // to Hello.
    Copy->OnRep_Choices({});
    EXPECT_TRUE(Copy->HasStarted());
    EXPECT_EQ(Copy->GetCurrentNode(), Hello);
    Copy->Journal.Reset();
    Copy->Choices = {0, 2};
    // One choice was known already, so the replay begins at index 1 and plays just the 2. Playing
    // the 0 again would have left Hello by output 0.
    Copy->OnRep_Choices({0});
    EXPECT_EQ(Copy->GetCurrentNode(), C);
    // There is no second "start:Hello", so the known part was not played again.
    EXPECT_EQ(Copy->Journal, (TArray<FString>{TEXT("end:Hello"), TEXT("start:Chose c"), TEXT("advanced")}));
}

TEST_F(FDialogueInstanceTest, AChoiceFromAClientIsRegisteredOnlyWhenTheDialogueOffersIt)
{
    URZ_DialogueContentNode* Hello = Graph->Content(DialogueTestTags::Gnome, {TEXT("Hello")}, {TEXT("a"), TEXT("b")});
    URZ_DialogueContentNode* Plain = Graph->Content(DialogueTestTags::Gnome, {TEXT("Plain")});
    FDialogueTestGraph::Link(Graph->Start, Hello);
    FDialogueTestGraph::Link(Hello, Plain, 1);
    FDialogueTestGraph::Link(Plain, Graph->Content(DialogueTestTags::Gnome, {TEXT("End")}));

    ADialogueRecordingInstance* NotStarted = Create();
    ADialogueRecordingInstance* Locked = CreateStarted();
    // This one is started and at the start node, where 0 would be accepted, so the lock alone
    // causes its refusal.
    Locked->LockDialogue(TEXT("Sequence"));
    ADialogueRecordingInstance* Instance = CreateStarted();
    ADialogueRecordingInstance* Finished = CreateStarted();
    Finished->FinishDialogue(false);
    struct FCase
    {
        ADialogueRecordingInstance* Instance;
        int32 Choice;
    };
    // At the start node nothing is offered but going on (0).
    const FCase Refused[] = {{NotStarted, 0}, {Locked, 0}, {Finished, 0}, {Instance, 1}, {Instance, -1}};
    for (const FCase& Case : Refused)
    {
        SCOPED_TRACE(Case.Choice);
        FLogCapture Capture;
        // Calls the body of the server function directly, which runs the checks without a network
        // connection.
        Case.Instance->Server_AdvanceDialogue_Implementation(Case.Choice, false);
        EXPECT_TRUE(Case.Instance->Choices.IsEmpty());
        EXPECT_TRUE(Capture.Contains(TEXT("Refused choice"), ELogVerbosity::Warning));
    }
    // Neither 1 nor -1 moved it: a refused choice leaves the node as it was, besides not being
    // recorded.
    EXPECT_EQ(Instance->GetCurrentNode(), Graph->Start);
    Instance->Server_AdvanceDialogue_Implementation(0, false);
    // An accepted choice is recorded and also advances the server's own copy.
    EXPECT_EQ(Instance->GetCurrentNode(), Hello);
    // On a node with two choices: 2 is out of range, 1 is taken and recorded for the clients.
    Instance->Server_AdvanceDialogue_Implementation(2, false);
    // The valid choices of this node are 0 and 1, so the list still holds just the 0 taken at the
    // start node.
    EXPECT_EQ(Instance->Choices, TArray<int32>{0});
    Instance->Server_AdvanceDialogue_Implementation(1, false);
    EXPECT_EQ(Instance->Choices, (TArray<int32>{0, 1}));
    // Choice 1 left Hello by output 1, the one output linked there.
    EXPECT_EQ(Instance->GetCurrentNode(), Plain);
    // A node without choices takes 0 only.
    Instance->Server_AdvanceDialogue_Implementation(1, false);
    // Plain does have a node linked to output 0, so it is the number 1 that is refused here and
    // not the end of the graph.
    EXPECT_EQ(Instance->Choices, (TArray<int32>{0, 1}));
}
