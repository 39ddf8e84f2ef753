/*
 * Runs one dialogue: it keeps the position in the graph, speaks the lines of content nodes,
 * applies action nodes on the way and tells listeners through delegates. StartDialogue only places
 * the instance on the start node; each AdvanceDialogue then speaks the next line or moves to the
 * next node, until FinishDialogue closes the run. State is local to each machine and is not
 * replicated. What travels is Context and the list of choices: RegisterChoice appends to the list
 * and advances, and OnRep_Choices replays the new entries through the same AdvanceDialogue.
 * Position changes that must reach clients therefore have to go through RegisterChoice.
 */
#include "Dialogue/RZ_DialogueInstance.h"

#include "Dialogue/RZ_DialogueSubsystem.h"
#include "Engine/NetConnection.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "RZDialogueLog.h"
#include "TimerManager.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_DialogueLineContext)
    .Property("Speaker", &ThisStruct::Speaker, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SpeakerName", &ThisStruct::SpeakerName, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Line", &ThisStruct::Line, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Duration", &ThisStruct::Duration, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Choices", &ThisStruct::Choices, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
// CurrentNodeIndex and the entries of DialoguePath are indices into the dialogue's AllNodes, and
// INDEX_NONE means no node. The two cached fields only save looking the current node up again.
IMPLEMENT_STRUCT(FRZ_DialogueState)
    .Property("bStarted", &ThisStruct::bStarted, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("bActive", &ThisStruct::bActive, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("bInterrupted", &ThisStruct::bInterrupted, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("bFinished", &ThisStruct::bFinished, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SpeakingLineIndex", &ThisStruct::SpeakingLineIndex, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("DialoguePath", &ThisStruct::DialoguePath, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("CurrentNodeIndex", &ThisStruct::CurrentNodeIndex)
    .Property("CachedNodeIndex", &ThisStruct::CachedNodeIndex)
    .Property("CachedCurrentNode", &ThisStruct::CachedCurrentNode);

// Context and Choices are marked as replicated and State is not, so a client's State comes from
// its own replay of Choices.
IMPLEMENT_CLASS(ARZ_DialogueInstance)
    .Property("OnDialogueResumed", &ThisClass::OnDialogueResumed, CPF_BlueprintAssignable)
    .Property("OnDialogueInterrupted", &ThisClass::OnDialogueInterrupted, CPF_BlueprintAssignable)
    .Property("OnDialogueFinished", &ThisClass::OnDialogueFinished, CPF_BlueprintAssignable)
    .Property("OnDialogueNodeAdvanced", &ThisClass::OnDialogueNodeAdvanced, CPF_BlueprintAssignable)
    .Property("OnDialogueLineStartedDelegate", &ThisClass::OnDialogueLineStartedDelegate, CPF_BlueprintAssignable)
    .Property("OnDialogueLineEndedDelegate", &ThisClass::OnDialogueLineEndedDelegate, CPF_BlueprintAssignable)
    .Property("Context", &ThisClass::Context, CPF_Transient | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated(COND_None)
    .Property("State", &ThisClass::State, CPF_Transient | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Choices", &ThisClass::Choices, CPF_Transient | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated(COND_None, &ThisClass::OnRep_Choices)
    .Property("LocalPlayerController", &ThisClass::LocalPlayerController, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SpeakerTagToActorMap", &ThisClass::SpeakerTagToActorMap)
    .Property("DialogueLocks", &ThisClass::DialogueLocks)
    .Function("StartDialogue", &ThisClass::StartDialogue, FUNC_BlueprintCallable | FUNC_BlueprintAuthorityOnly)
    .Function("InterruptDialogue", &ThisClass::InterruptDialogue, FUNC_BlueprintCallable | FUNC_BlueprintAuthorityOnly)
    .Function("ResumeDialogue", &ThisClass::ResumeDialogue, FUNC_BlueprintCallable | FUNC_BlueprintAuthorityOnly)
    .Function("ResetDialogue", &ThisClass::ResetDialogue, FUNC_BlueprintCallable | FUNC_BlueprintAuthorityOnly)
    .Function("RegisterChoice", &ThisClass::RegisterChoice, FUNC_BlueprintCallable | FUNC_BlueprintAuthorityOnly,
              {"Choice", "bWarnOnMissingNextNode"})
    .Function("GetCurrentDialogueLine", &ThisClass::GetCurrentDialogueLine, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetDialogueContext", &ThisClass::GetDialogueContext, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("HasStarted", &ThisClass::HasStarted, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("IsActive", &ThisClass::IsActive, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("IsInterrupted", &ThisClass::IsInterrupted, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("HasEnded", &ThisClass::HasEnded, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Event("Server_StartDialogue", &ThisClass::Server_StartDialogue_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_BlueprintCallable)
    .Event("Server_AdvanceDialogue", &ThisClass::Server_AdvanceDialogue_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_BlueprintCallable, {"Choice", "bWarnOnMissingNextNode"})
    .Event("Server_InterruptDialogue", &ThisClass::Server_InterruptDialogue_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_BlueprintCallable)
    .Event("Server_ResumeDialogue", &ThisClass::Server_ResumeDialogue_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_BlueprintCallable)
    .Event("Server_ResetDialogue", &ThisClass::Server_ResetDialogue_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_BlueprintCallable)
    .Function("OnSpeakingLineFinished", &ThisClass::OnSpeakingLineFinished, FUNC_Private, {"bContinueAfterFinish"});

// ---- State.

URZ_DialogueBaseNode* FRZ_DialogueState::GetCurrentNode(const FRZ_DialogueContext& InContext)
{
    // Tested before the cache, so that a cleared position gives null and not the node that was
    // cached last.
    if (CurrentNodeIndex == INDEX_NONE) return nullptr;
    // The cache is keyed by the index alone, which holds as long as the dialogue and its AllNodes
    // stay the same during a run.
    if (CurrentNodeIndex == CachedNodeIndex) return CachedCurrentNode;
    const URZ_Dialogue* Dialogue = InContext.Dialogue.Get();
    if (!IsValid(Dialogue)) return nullptr;
    if (!Dialogue->AllNodes.IsValidIndex(CurrentNodeIndex)) return CachedCurrentNode;
    // An entry that is no dialogue node is cached as null together with its index, so later calls
    // return null without another cast.
    CachedCurrentNode = Cast<URZ_DialogueBaseNode>(Dialogue->AllNodes[CurrentNodeIndex].Get());
    CachedNodeIndex = CurrentNodeIndex;
    return CachedCurrentNode;
}

void FRZ_DialogueState::SetCurrentNode(const FRZ_DialogueContext& InContext, const URZ_CommonGraphNode* Node)
{
    const URZ_Dialogue* Dialogue = InContext.Dialogue.Get();
    if (!IsValid(Dialogue)) return;
    // A node that is not in AllNodes also gives INDEX_NONE, the same as passing null. The cache is
    // left alone here; GetCurrentNode refreshes it when it sees that the indices differ.
    CurrentNodeIndex = Node ? Dialogue->AllNodes.IndexOfByKey(Node) : INDEX_NONE;
}

// ---- Instance.

ARZ_DialogueInstance::ARZ_DialogueInstance()
{
    // The instance does not tick: it moves on only when something calls it. Being always relevant,
    // it is replicated to every connection whatever the distance, so each client gets the choices.
    bReplicates = true;
    bAlwaysRelevant = true;
    PrimaryActorTick.bCanEverTick = false;
}

FString ARZ_DialogueInstance::DialogueName() const
{
    return Context.Dialogue ? Context.Dialogue->GetName() : FString(TEXT("None"));
}

UWorld* ARZ_DialogueInstance::GetDialogueWorld() const
{
    return GetWorld();
}

// Speaks no line: the first advance leaves the start node and does that. Without a start node this
// still returns true, but the position is then empty and the first advance finishes the dialogue.
// A finished dialogue can be started again only after ResetDialogue.
bool ARZ_DialogueInstance::StartDialogue()
{
    // Finished first: a finished dialogue has started too, and is told apart from a running one.
    if (State.bFinished)
    {
        UE_LOG(LogRZDialogueInstance, Error, TEXT("Trying to start a dialogue [%s] while it is already finished"), *DialogueName());
        return false;
    }
    if (State.bStarted)
    {
        UE_LOG(LogRZDialogueInstance, Error, TEXT("Trying to start a dialogue [%s] while it is already active"), *DialogueName());
        return false;
    }
    if (State.bActive) return false;
    CacheSpeakers();
    State.bStarted = true;
    State.bActive = true;
    const URZ_Dialogue* Dialogue = Context.Dialogue.Get();
    State.SetCurrentNode(Context, Dialogue ? Cast<URZ_DialogueStartNode>(Dialogue->StartNode.Get()) : nullptr);
    UE_LOG(LogRZDialogueInstance, Verbose, TEXT("Started Dialogue [%s]"), *DialogueName());
    return true;
}

// Fills the map from speaker tag to actor. If two participants carry the same tag, the later one
// in Context.Participants replaces the earlier.
void ARZ_DialogueInstance::CacheSpeakers()
{
    for (AActor* Participant : Context.Participants)
    {
        if (!IsValid(Participant) || Participant->IsActorBeingDestroyed()) continue;
        const IRZ_DialogueParticipantInterface* AsParticipant = Cast<IRZ_DialogueParticipantInterface>(Participant);
        if (!AsParticipant) continue;
        SpeakerTagToActorMap.Add(AsParticipant->GetDialogueParticipantTag(), Participant);
    }
}

// Does nothing without a valid handle, so it can be called whether or not a line is being timed.
void ARZ_DialogueInstance::ClearSpeakingLineTimer()
{
    if (!State.SpeakingLineTimerHandle.IsValid()) return;
    if (UWorld* World = GetDialogueWorld()) World->GetTimerManager().ClearTimer(State.SpeakingLineTimerHandle);
}

namespace
{
// Whether some connection of that output leads to a node that is there.
bool HasPresentConnection(const URZ_DialogueBaseNode& Node, int32 Output)
{
    for (const URZ_CommonGraphNode* Next : Node.GetOutgoingNodes(Output).OutgoingNodes)
    {
        if (IsValid(Next) && Cast<URZ_DialogueBaseNode>(Next)) return true;
    }
    return false;
}
}

// Returns true when the dialogue has a line to speak or delayed actions under way. False covers a
// refused call, an output with nothing to enter now, and the end of the dialogue, including a
// normal end at a quit node; HasEnded tells these apart. Choice is the index of the output to
// leave by.
bool ARZ_DialogueInstance::AdvanceDialogue(int32 Choice, bool bWarnOnMissingNextNode)
{
    // The action nodes this advance passed: one reached again (a loop past the graph's check) would
    // keep the advance from ever returning.
    TArray<const URZ_DialogueActionNode*> Passed;
    for (;;)
    {
        // These checks are repeated in each round because the actions applied in the round before
        // may have interrupted, finished or locked the dialogue.
        if (!State.bActive)
        {
            UE_LOG(LogRZDialogueInstance, Error, TEXT("Trying to advance a dialogue [%s] while it is not active"), *DialogueName());
            return false;
        }
        if (State.bFinished)
        {
            UE_LOG(LogRZDialogueInstance, Error, TEXT("Trying to advance a dialogue [%s] while it is already finished"), *DialogueName());
            return false;
        }
        // A locked dialogue is left as it is, with its line and timer untouched. If an action node
        // took the lock, the position is already on that node and a later advance goes on from
        // there.
        if (!DialogueLocks.IsEmpty()) return false;
        ClearSpeakingLineTimer();
        // Passing false only ends the line; true would advance from inside this advance. The
        // broadcast is sent in each round, and carries an empty line context when the current node
        // is not a content node.
        OnSpeakingLineFinished(false);
        UE_LOG(LogRZDialogueInstance, Verbose, TEXT("Try to advance Dialogue [%s]"), *DialogueName());

        URZ_DialogueBaseNode* Current = GetCurrentNode();
        if (const URZ_DialogueContentNode* Content = Cast<URZ_DialogueContentNode>(Current))
        {
            if (State.SpeakingLineIndex < Content->Lines.Num() - 1)
            {
                SpeakLine(State.SpeakingLineIndex + 1);
                return true;
            }
        }
        URZ_DialogueBaseNode* Next = Current ? Current->GetFirstValidOutgoingNode(Context, Choice) : nullptr;
        if (!IsValid(Next))
        {
            if (bWarnOnMissingNextNode)
            {
                UE_LOG(LogRZDialogueInstance, Warning,
                       TEXT("Trying to advance a dialogue [%s], but unable to find a next node. Either we reached the end or no node has conditions met."),
                       *DialogueName());
            }
            // An output with no connections is an end of the dialogue. If a connected node is
            // present but no condition passes, neither branch applies: the dialogue stays active
            // on this node and the advance can be tried again later.
            if (!Current || Current->GetOutgoingNodes(Choice).OutgoingNodes.IsEmpty())
            {
                FinishDialogue(true);
            }
            else if (!HasPresentConnection(*Current, Choice))
            {
                // Connected only to nodes that are not there: the dialogue could never go on.
                UE_LOG(LogRZDialogueInstance, Warning, TEXT("Dialogue [%s]: node %s connects output %d only to nodes that are missing; finishing it"),
                       *DialogueName(), *URZ_CommonGraphAsset::DescribeNode(Current), Choice);
                FinishDialogue(true);
            }
            return false;
        }
        if (const URZ_DialogueActionNode* ActionNode = Cast<URZ_DialogueActionNode>(Next))
        {
            if (Passed.Contains(ActionNode))
            {
                UE_LOG(LogRZDialogueInstance, Error, TEXT("Dialogue [%s]: action node %s is reached again within one advance; finishing it"),
                       *DialogueName(), *URZ_CommonGraphAsset::DescribeNode(ActionNode));
                FinishDialogue(true);
                return false;
            }
            Passed.Add(ActionNode);
            // These actions run while the position is still the node before; it moves to the
            // action node only after the last of them. Empty entries are skipped.
            for (URZ_DialogueAction* Action : ActionNode->Actions)
            {
                if (IsValid(Action)) Action->ApplyAction(Context);
            }
            State.SetCurrentNode(Context, Next);
            continue;
        }
        if (const URZ_DialogueDelayedActionNode* DelayedNode = Cast<URZ_DialogueDelayedActionNode>(Next))
        {
            // Set first: an action that finishes at once advances from this node.
            State.SetCurrentNode(Context, Next);
            for (URZ_DialogueDelayedAction* Action : DelayedNode->Actions)
            {
                if (IsValid(Action)) Action->StartDelayedAction(Context, this);
            }
            // The dialogue now rests on the delayed node with no line spoken, and goes on only
            // when something advances it again.
            return true;
        }
        if (Next->IsA<URZ_DialogueQuitNode>())
        {
            // The position is not moved to the quit node; it stays on the node that led there.
            FinishDialogue(false);
            return false;
        }
        UE_LOG(LogRZDialogueInstance, Verbose, TEXT("Advance Dialogue [%s]"), *DialogueName());
        // The position must be set before SpeakLine, which reads the lines from the current node.
        State.SetCurrentNode(Context, Next);
        // Action, delayed action and quit nodes have returned or continued above, so they never
        // enter the path. FindResumptionNode later searches it backwards.
        State.DialoguePath.Add(Context.Dialogue ? Context.Dialogue->AllNodes.IndexOfByKey(Next) : INDEX_NONE);
        SpeakLine(0);
        // Sent after SpeakLine, so listeners to this event already find the new node's first line
        // as the current one.
        OnDialogueNodeAdvanced.Broadcast(this);
        return true;
    }
}

// LineIndex must be a valid index into Node.Lines; both callers check that first.
FRZ_DialogueLineContext ARZ_DialogueInstance::MakeLineContext(const URZ_DialogueContentNode& Node, int32 LineIndex) const
{
    FRZ_DialogueLineContext LineContext;
    LineContext.Speaker = Node.Speaker;
    LineContext.SpeakerName = GetSpeakerName(Node.Speaker);
    LineContext.Line = Node.Lines[LineIndex];
    const URZ_DialogueSubsystem* Subsystem = URZ_DialogueSubsystem::Get(this);
    LineContext.Duration = Subsystem ? Subsystem->GetSubtitleDuration(LineContext.Line.Line) : 0.0;
    // The choices come with the last line only: for a node with two lines, index 0 has an empty
    // list and index 1 carries them.
    if (LineIndex == Node.Lines.Num() - 1) LineContext.Choices = Node.Choices;
    return LineContext;
}

void ARZ_DialogueInstance::SpeakLine(int32 LineIndex)
{
    // Set before the early returns, so the index moves on even when there is no subsystem and no
    // line is announced. Replayed choices thus lead to the same position.
    State.SpeakingLineIndex = LineIndex;
    if (!URZ_DialogueSubsystem::Get(this)) return;
    const URZ_DialogueContentNode* Content = Cast<URZ_DialogueContentNode>(GetCurrentNode());
    if (!IsValid(Content) || !Content->Lines.IsValidIndex(LineIndex)) return;
    const FRZ_DialogueLineContext LineContext = MakeLineContext(*Content, LineIndex);
    UE_LOG(LogRZDialogueInstance, Verbose, TEXT("Speak Line [%s] for duration of %f"), *DialogueName(), LineContext.Duration);
    OnDialogueLineStarted(LineContext);
}

// Gives an empty context when the dialogue is inactive, when there is no subsystem, or when the
// current node has no line at this index.
FRZ_DialogueLineContext ARZ_DialogueInstance::GetCurrentDialogueLine() const
{
    if (!State.bActive || !URZ_DialogueSubsystem::Get(this)) return FRZ_DialogueLineContext();
    // GetCurrentNode is not const because it may refresh its cached node; the position itself does
    // not change.
    FRZ_DialogueState& Mutable = const_cast<FRZ_DialogueState&>(State);
    const URZ_DialogueContentNode* Content = Cast<URZ_DialogueContentNode>(Mutable.GetCurrentNode(Context));
    if (!IsValid(Content) || !Content->Lines.IsValidIndex(State.SpeakingLineIndex)) return FRZ_DialogueLineContext();
    return MakeLineContext(*Content, State.SpeakingLineIndex);
}

// With bContinueAfterFinish the dialogue carries on by itself, with the next line or, after the
// last, through output 0. Without it the caller decides what comes next, as AdvanceDialogue and
// InterruptDialogue do.
void ARZ_DialogueInstance::OnSpeakingLineFinished(bool bContinueAfterFinish)
{
    // The finished line is read from State, so this has to come before the active flag or the line
    // index changes.
    OnDialogueLineEnded(GetCurrentDialogueLine());
    State.SpeakingLineTimerHandle.Invalidate();
    // Checked after the broadcast, since a listener may have interrupted or finished the dialogue
    // in the meantime.
    if (!State.bActive) return;
    UE_LOG(LogRZDialogueInstance, Verbose, TEXT("Speaking line for Dialogue [%s] ended"), *DialogueName());
    if (!bContinueAfterFinish) return;
    const URZ_DialogueContentNode* Content = Cast<URZ_DialogueContentNode>(GetCurrentNode());
    if (!IsValid(Content)) return;
    if (State.SpeakingLineIndex + 1 < Content->Lines.Num())
    {
        SpeakLine(State.SpeakingLineIndex + 1);
        return;
    }
    AdvanceDialogue(0, false);
}

void ARZ_DialogueInstance::OnDialogueLineStarted(const FRZ_DialogueLineContext& LineContext)
{
    OnDialogueLineStartedDelegate.Broadcast(this, LineContext);
}

void ARZ_DialogueInstance::OnDialogueLineEnded(const FRZ_DialogueLineContext& LineContext)
{
    OnDialogueLineEndedDelegate.Broadcast(this, LineContext);
}

bool ARZ_DialogueInstance::InterruptDialogue()
{
    // The first condition that matches gives the message, so a finished dialogue, which is no
    // longer active, is reported as not active.
    const TCHAR* Refusal = !State.bActive        ? TEXT("Trying to interrupt a dialogue [%s] while it is not active")
                           : !State.bStarted     ? TEXT("Trying to interrupt a dialogue [%s] while it is not started")
                           : State.bInterrupted  ? TEXT("Trying to interrupt a dialogue [%s] while it is already interrupted")
                           : State.bFinished     ? TEXT("Trying to interrupt a dialogue [%s] while it is already finished")
                                                 : nullptr;
    if (Refusal)
    {
        UE_LOG(LogRZDialogueInstance, Error, Refusal, *DialogueName());
        return false;
    }
    ClearSpeakingLineTimer();
    // Must come before bActive is cleared: GetCurrentDialogueLine returns an empty context for an
    // inactive dialogue, and listeners would not learn which line was cut off.
    OnSpeakingLineFinished(false);
    UE_LOG(LogRZDialogueInstance, Verbose, TEXT("Interrupt Dialogue [%s]"), *DialogueName());
    State.bActive = false;
    State.bInterrupted = true;
    // Only the line goes back to the first; the node stays current, because FindResumptionNode
    // starts from it.
    State.SpeakingLineIndex = 0;
    OnDialogueInterrupted.Broadcast(this);
    return true;
}

// Picks the node to resume at, or null to begin again from the start node. A node linked directly
// from the start node is resumed as it is. Any other content node is resumed only if it is marked
// bReentryNode. From other kinds of node, such as a delayed action, the search goes back along
// DialoguePath to the latest re-entry node, and failing that takes the first node of the path.
URZ_DialogueBaseNode* ARZ_DialogueInstance::FindResumptionNode()
{
    URZ_DialogueBaseNode* Current = GetCurrentNode();
    if (Current)
    {
        for (URZ_CommonGraphNode* Ingoing : Current->IngoingNodes)
        {
            if (Cast<URZ_DialogueStartNode>(Ingoing)) return Current;
        }
    }
    if (URZ_DialogueContentNode* Content = Cast<URZ_DialogueContentNode>(Current))
    {
        return IsValid(Content) && Content->bReentryNode ? Content : nullptr;
    }
    const URZ_Dialogue* Dialogue = Context.Dialogue.Get();
    if (!Dialogue) return nullptr;
    for (int32 Entry = State.DialoguePath.Num() - 1; Entry >= 0; --Entry)
    {
        const int32 NodeIndex = State.DialoguePath[Entry];
        URZ_DialogueContentNode* Content =
            Dialogue->AllNodes.IsValidIndex(NodeIndex) ? Cast<URZ_DialogueContentNode>(Dialogue->AllNodes[NodeIndex].Get()) : nullptr;
        if (!IsValid(Content) || !Content->bReentryNode) continue;
        // Drops what came after the resumed node, which will be passed again. With the path 2, 5,
        // 7 and node 5 a re-entry node, Entry is 1 and the path becomes 2, 5.
        State.DialoguePath.SetNum(Entry + 1);
        return Content;
    }
    if (State.DialoguePath.IsEmpty() || !Dialogue->AllNodes.IsValidIndex(State.DialoguePath[0])) return nullptr;
    return Cast<URZ_DialogueContentNode>(Dialogue->AllNodes[State.DialoguePath[0]].Get());
}

bool ARZ_DialogueInstance::ResumeDialogue()
{
    const TCHAR* Refusal = State.bActive          ? TEXT("Trying to resume a dialogue [%s] while it is active")
                           : !State.bStarted      ? TEXT("Trying to resume a dialogue [%s] while it is not started")
                           : !State.bInterrupted  ? TEXT("Trying to resume a dialogue [%s] while it is not interrupted")
                           : State.bFinished      ? TEXT("Trying to resume a dialogue [%s] while it is already finished")
                                                  : nullptr;
    if (Refusal)
    {
        UE_LOG(LogRZDialogueInstance, Error, Refusal, *DialogueName());
        return false;
    }
    // The resumed node is spoken again from its first line, whichever line was interrupted.
    if (URZ_DialogueBaseNode* Resumption = FindResumptionNode())
    {
        UE_LOG(LogRZDialogueInstance, Verbose, TEXT("Resume Dialogue [%s]"), *DialogueName());
        // Active again before SpeakLine, so that a listener asking for the current line gets it
        // and not an empty context.
        State.bActive = true;
        State.bInterrupted = false;
        State.SetCurrentNode(Context, Resumption);
        SpeakLine(0);
        OnDialogueResumed.Broadcast(this);
        return true;
    }
    // AdvanceDialogue refuses an inactive dialogue, so the flags are set first. On this way
    // listeners see the node advance, while OnDialogueResumed belongs to the branch above, and the
    // result is that of the advance.
    State.bActive = true;
    State.bInterrupted = false;
    State.SetCurrentNode(Context, Context.Dialogue ? Context.Dialogue->StartNode.Get() : nullptr);
    UE_LOG(LogRZDialogueInstance, Log,
           TEXT("Unable to find resumption point for [%s], starting from start node. This can happen if the first node connected to the start is an action node or something went wrong."),
           *DialogueName());
    return AdvanceDialogue(0, false);
}

void ARZ_DialogueInstance::ResetDialogue()
{
    // A line timer left running would end a line of the next run.
    ClearSpeakingLineTimer();
    // Clears the flags, the position and the path, so StartDialogue accepts the dialogue again.
    // Choices, DialogueLocks and the speaker map are not part of State and stay as they are. The
    // timer handle is part of it, which is why the timer is cleared first.
    State = FRZ_DialogueState();
}

void ARZ_DialogueInstance::FinishDialogue(bool bReachedEnd)
{
    // The flags are set before the broadcast, so a listener already sees the dialogue as ended.
    State.bActive = false;
    State.bInterrupted = false;
    State.bFinished = true;
    OnDialogueFinished.Broadcast(this);
    UE_LOG(LogRZDialogueInstance, Verbose, TEXT("Finish Dialogue [%s]"), *DialogueName());
    // The actor destroys itself ten seconds from now, so nothing should hold on to a finished
    // instance for longer.
    SetLifeSpan(10.0f);
    URZ_DialogueSubsystem* Subsystem = URZ_DialogueSubsystem::Get(this);
    if (Subsystem && !IsActorBeingDestroyed()) Subsystem->RemoveDialogueInstance(this);
}

void ARZ_DialogueInstance::RegisterChoice(int32 Choice, bool bWarnOnMissingNextNode)
{
    // Every machine replays the whole list from the start (a player who joins late too), so it only
    // grows: a dialogue that loops without end is finished once the list is full, instead of sending
    // an ever longer list to every player.
    if (Choices.Num() >= MaxRegisteredChoices)
    {
        UE_LOG(LogRZDialogueInstance, Warning, TEXT("Dialogue [%s] has registered %d choices, the most one dialogue keeps; finishing it"),
               *DialogueName(), Choices.Num());
        if (!State.bFinished) FinishDialogue(true);
        return;
    }
    // Recorded before the advance: if a listener registers another choice while this one is
    // carried out, that one lands behind it and clients replay both in the order they were made.
    Choices.Add(Choice);
    AdvanceDialogue(Choice, bWarnOnMissingNextNode);
    // Asks for the grown list to be sent soon instead of at the actor's next regular update.
    ForceNetUpdate();
}

// Tells whether the running dialogue offers this output now. A content node with three choices
// accepts 0 to 2; one without choices, and any other kind of node, accepts only 0, which means
// simply going on. The line being spoken is not considered.
bool ARZ_DialogueInstance::CanAcceptChoice(int32 Choice) const
{
    if (!State.bActive || State.bFinished || !DialogueLocks.IsEmpty()) return false;
    const URZ_DialogueContentNode* Content = Cast<URZ_DialogueContentNode>(const_cast<FRZ_DialogueState&>(State).GetCurrentNode(Context));
    const int32 Offered = IsValid(Content) ? FMath::Max(1, Content->Choices.Num()) : 1;
    return Choice >= 0 && Choice < Offered;
}

// The Server_ methods call the reflected event of the same name. Being registered as a reliable
// server event, it is sent to the server when called on an owning client, and its _Implementation
// runs there.
void ARZ_DialogueInstance::Server_StartDialogue()
{
    ProcessEventWithArgs(this, TEXT("Server_StartDialogue"));
}

void ARZ_DialogueInstance::Server_AdvanceDialogue(int32 Choice, bool bWarnOnMissingNextNode)
{
    // The arguments must keep the order and types of the registered parameters, Choice and then
    // bWarnOnMissingNextNode.
    ProcessEventWithArgs(this, TEXT("Server_AdvanceDialogue"), Choice, bWarnOnMissingNextNode);
}

void ARZ_DialogueInstance::Server_InterruptDialogue()
{
    ProcessEventWithArgs(this, TEXT("Server_InterruptDialogue"));
}

void ARZ_DialogueInstance::Server_ResumeDialogue()
{
    ProcessEventWithArgs(this, TEXT("Server_ResumeDialogue"));
}

void ARZ_DialogueInstance::Server_ResetDialogue()
{
    ProcessEventWithArgs(this, TEXT("Server_ResetDialogue"));
}

void ARZ_DialogueInstance::Server_AdvanceDialogue_Implementation(int32 Choice, bool bWarnOnMissingNextNode)
{
    // The index comes from a client: only one the running dialogue offers is recorded, and it is
    // recorded so that every client replays it.
    if (!CanAcceptChoice(Choice))
    {
        // Refusals are logged only when ShouldLogNetRefusal agrees, so a client that repeats them
        // does not fill the log; HeldBack goes into the message.
        if (int32 HeldBack = 0; ShouldLogNetRefusal(this, TEXT("DialogueChoice"), HeldBack))
        {
            UE_LOG(LogRZDialogueInstance, Warning, TEXT("Refused choice %d for dialogue [%s]: the dialogue does not offer it now%s"), Choice,
                   *DialogueName(), *DescribeHeldBackRefusals(HeldBack));
        }
        return;
    }
    RegisterChoice(Choice, bWarnOnMissingNextNode);
}

void ARZ_DialogueInstance::OnRep_Choices(const TArray<int32>& PreviousChoices)
{
    // A client's dialogue is started by the first choices that arrive, since State does not reach
    // it from the server.
    if (!State.bStarted) StartDialogue();
    // Replays only what is new: with three entries before and five now, it advances with entries 3
    // and 4. This relies on the list being append-only, and on each entry causing one advance here
    // as it did in RegisterChoice.
    for (int32 Index = PreviousChoices.Num(); Index < Choices.Num(); ++Index) AdvanceDialogue(Choices[Index], false);
}

void ARZ_DialogueInstance::LockDialogue(FName Reason)
{
    // Each reason is held once, so locking twice with the same name needs one unlock. The dialogue
    // can advance only when no reason is left.
    DialogueLocks.AddUnique(Reason);
}

void ARZ_DialogueInstance::UnlockDialogue(FName Reason)
{
    // Removing a reason that is not held does nothing. Releasing the last lock does not move the
    // dialogue; it waits for the next advance.
    DialogueLocks.Remove(Reason);
}
