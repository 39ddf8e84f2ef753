/*
 * Takes signals from outside into the tree and winds occurrences down. Complete,
 * AcknowledgeCancellation and SendEvent only check their input and append to Callbacks;
 * DeliverBatch walks EventBatch and applies the entries. Ending takes two stages: RequestStop or
 * CompleteOccurrence marks occurrences Stopping, then SettleAll works from the leaves up, calling
 * Cancel where it was requested and Exit once no child is active. An occurrence whose Cancel
 * returns false stays Stopping until its acknowledgement is delivered. TickStates holds phase,
 * result and activation, States the other bookkeeping, and both use the same occurrence index.
 */
#include "Async/TaskGraphInterfaces.h"
#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtRuntimeNode.h"

// Callbacks, events and stopping. Nothing here re-enters a running tree: completions, acknowledgements
// and events wait in the queue until the next tick takes it.

namespace
{
// The fault text in QueueCallback spells out 4096, so the two change together. SendEvent refuses
// at the same limit but raises no fault.
constexpr int32 MaxQueuedCallbacks = 4096;
constexpr int32 MaxEventsBetweenTicks = 256;

bool IsActivePhase(EBtPhase Phase)
{
    return Phase == EBtPhase::Running || Phase == EBtPhase::Stopping;
}
}

// Activation and phase must both match, so a token is refused as soon as its occurrence exits. One
// issued for activation 7 stays refused when the same occurrence runs again as activation 8.
bool UBtInstance::IsTokenValid(const FBtActivationToken& Token) const
{
    return Token.Instance == InstanceGuid && InstanceGuid.IsValid() && Token.Activation != 0 && IsValidOccurrence(Token.Occurrence) &&
           TickStates[Token.Occurrence].Activation == Token.Activation && IsActivePhase(TickStates[Token.Occurrence].Phase);
}

bool UBtInstance::QueueCallback(const FBtActivationToken& Token, EBtResult Result, bool bAcknowledgement)
{
    if (!IsInGameThread()) return false;
    bool bAccepted = IsTokenValid(Token);
    if (bAccepted)
    {
        const FBtOccurrenceState& Record = States[Token.Occurrence];
        const FBtOccurrenceTickState& Live = TickStates[Token.Occurrence];
        // A completion needs a Running occurrence and a final result; an acknowledgement counts
        // only after Settle has issued Cancel.
        const bool bRightPhase = bAcknowledgement ? Live.Phase == EBtPhase::Stopping && Record.bCancelIssued
                                                  : Live.Phase == EBtPhase::Running && Result != EBtResult::Running;
        bAccepted = bRightPhase && !Record.bCallbackPending && !Record.bAcknowledged;
    }
    if (!bAccepted)
    {
        RecordTrace(Token.Occurrence, EBtTraceKind::RejectedCallback, EBtResult::Running, EBtExitReason::Succeeded, FString());
        return false;
    }
    if (Callbacks.Num() >= MaxQueuedCallbacks)
    {
        Fault(Token.Occurrence, TEXT("Callback queue exceeded 4096 entries."));
        return false;
    }
    // Blocks a second callback for this activation until ApplyCallback, RequestStop or
    // ExitOccurrence clears the flag.
    States[Token.Occurrence].bCallbackPending = true;
    FBtQueuedCallback& Entry = Callbacks.AddDefaulted_GetRef();
    Entry.Token = Token;
    Entry.Result = Result;
    Entry.bAcknowledgement = bAcknowledgement;
    return true;
}

bool UBtInstance::Complete(const FBtActivationToken& Token, EBtResult Result)
{
    return QueueCallback(Token, Result, false);
}

bool UBtInstance::AcknowledgeCancellation(const FBtActivationToken& Token)
{
    return QueueCallback(Token, EBtResult::Running, true);
}

bool UBtInstance::SendEvent(const FBtEvent& Event)
{
    if (!IsInGameThread()) return false;
    // During a tick an event is taken only from a mutable frame with no provider read in progress,
    // so a pure check cannot queue one.
    const bool bFrameAllows = !bTicking || (Frame.bMutable && ProviderReadDepth == 0);
    const bool bAccepted = State == EBtInstanceState::Running && Event.Tag.IsValid() && EventsThisTick < MaxEventsBetweenTicks &&
                           Callbacks.Num() < MaxQueuedCallbacks && bFrameAllows;
    const FString TagName = Event.Tag.GetTagName().ToString();
    if (!bAccepted)
    {
        RecordTrace(Frame.Occurrence, EBtTraceKind::EventRejected, EBtResult::Failure, EBtExitReason::Failed, TagName);
        return false;
    }
    FBtQueuedCallback& Entry = Callbacks.AddDefaulted_GetRef();
    Entry.Event = Event;
    Entry.bIsEvent = true;
    ++EventsThisTick;
    RecordTrace(Frame.Occurrence, EBtTraceKind::EventQueued, EBtResult::Running, EBtExitReason::Succeeded, TagName);
    return true;
}

void UBtInstance::DeliverBatch()
{
    for (const FBtQueuedCallback& Entry : EventBatch)
    {
        if (!Entry.bIsEvent)
        {
            ApplyCallback(Entry);
            continue;
        }
        // Callbacks above are applied whatever the instance state, because acknowledgements must
        // still land while it stops; events need it Running.
        if (State == EBtInstanceState::Running) DeliverEvent(Entry.Event);
        ApplyPendingStop();
    }
    EventBatch.Empty();
    SettleAll();
    ApplyPendingStop();
}

void UBtInstance::ApplyCallback(const FBtQueuedCallback& Callback)
{
    const int32 Occurrence = Callback.Token.Occurrence;
    // Checked again because the occurrence may have ended or been re-entered since QueueCallback
    // accepted the token.
    if (!IsTokenValid(Callback.Token))
    {
        RecordTrace(Occurrence, EBtTraceKind::RejectedCallback, EBtResult::Running, EBtExitReason::Succeeded, FString());
        return;
    }
    FBtOccurrenceState& Record = States[Occurrence];
    FBtOccurrenceTickState& Live = TickStates[Occurrence];
    if (Callback.bAcknowledgement && Live.Phase == EBtPhase::Stopping && Record.bCancelIssued)
    {
        Record.bAcknowledged = true;
        Record.bCallbackPending = false;
        RecordTrace(Occurrence, EBtTraceKind::Acknowledged, EBtResult::Success, Record.ExitReason, FString());
    }
    else if (!Callback.bAcknowledgement && Live.Phase == EBtPhase::Running)
    {
        Record.bCallbackPending = false;
        RecordTrace(Occurrence, EBtTraceKind::Completion, Callback.Result, EBtExitReason::Succeeded, FString());
        CompleteOccurrence(Occurrence, Callback.Result);
    }
    else
    {
        // Reached, for example, when a completion was queued and RequestStop then moved the
        // occurrence to Stopping. bCallbackPending is left alone, since it may by now belong to a
        // queued acknowledgement.
        RecordTrace(Occurrence, EBtTraceKind::RejectedCallback, EBtResult::Running, EBtExitReason::Succeeded, FString());
    }
}

void UBtInstance::DeliverEvent(const FBtEvent& Event)
{
    const FString TagName = Event.Tag.GetTagName().ToString();
    // State and phase are read afresh on each pass, so a handler that ends a later occurrence also
    // keeps the event from reaching it.
    for (int32 Occurrence = 0; Occurrence < States.Num() && State == EBtInstanceState::Running; ++Occurrence)
    {
        if (TickStates[Occurrence].Phase != EBtPhase::Running) continue;
        if (!ConsumeWork(Occurrence)) return;
        RecordTrace(Occurrence, EBtTraceKind::EventDelivered, EBtResult::Running, EBtExitReason::Succeeded, TagName);
        FFrameScope Scope(*this, Occurrence, true, EBtTraceKind::EventDelivered);
        Nodes[Occurrence]->OnEvent(Event);
    }
}

// Marks the occurrence and its active descendants and leaves Cancel and Exit to Settle. On an
// occurrence already Stopping it replaces result and reason and adds the cancel request, but keeps
// StoppingSince, so repeated stops do not extend the timeout.
void UBtInstance::RequestStop(int32 Occurrence, EBtExitReason Reason)
{
    FBtOccurrenceState& Record = States[Occurrence];
    FBtOccurrenceTickState& Live = TickStates[Occurrence];
    if (!IsActivePhase(Live.Phase)) return;
    if (Live.Phase == EBtPhase::Running)
    {
        Live.Phase = EBtPhase::Stopping;
        bAnyStopping = true;
        Record.StoppingSince = GameTime;
        // A completion still in the queue no longer counts, which leaves room for the
        // acknowledgement to be accepted later.
        Record.bCallbackPending = false;
    }
    Record.bCancelRequested = true;
    Live.Result = EBtResult::Failure;
    Record.ExitReason = Reason;
    for (int32 Child : ChildrenOf(Occurrence)) RequestStop(Child, Reason);
}

// Leaves bCancelRequested untouched, so Settle goes straight to Exit, without Cancel, once the
// children have ended. A second completion finds the phase changed and does nothing.
void UBtInstance::CompleteOccurrence(int32 Occurrence, EBtResult Result)
{
    FBtOccurrenceState& Record = States[Occurrence];
    FBtOccurrenceTickState& Live = TickStates[Occurrence];
    if (Live.Phase != EBtPhase::Running) return;
    Live.Result = Result;
    Record.ExitReason = Result == EBtResult::Success ? EBtExitReason::Succeeded : EBtExitReason::Failed;
    Live.Phase = EBtPhase::Stopping;
    bAnyStopping = true;
    Record.StoppingSince = GameTime;
    // The children were not asked to finish: they are cancelled.
    for (int32 Child : ChildrenOf(Occurrence)) RequestStop(Child, EBtExitReason::Cancelled);
}

void UBtInstance::ApplyPendingStop()
{
    if (!bPendingStop) return;
    // Cleared before settling, so a stop requested from inside Cancel or Exit is kept for the next
    // call.
    bPendingStop = false;
    RequestStop(0, PendingStopReason);
    for (int32 Global : Definition->GlobalOccurrences) RequestStop(Global, PendingStopReason);
    SettleAll();
}

void UBtInstance::SettleAll()
{
    // Only occurrences that are stopping have anything to settle.
    if (!bAnyStopping) return;
    for (int32 Global : Definition->GlobalOccurrences) Settle(Global);
    Settle(0);
    // Settling can leave occurrences waiting for a child or an acknowledgement, so the flag is
    // worked out again from the phases.
    bAnyStopping = false;
    for (const FBtOccurrenceTickState& Record : TickStates)
    {
        if (Record.Phase == EBtPhase::Stopping)
        {
            bAnyStopping = true;
            break;
        }
    }
}

// Returns whether this occurrence is still active after its children have been settled. A parent
// gets Cancel or Exit only when no child is active.
bool UBtInstance::Settle(int32 Occurrence)
{
    bool bChildActive = false;
    // The |= does not short-circuit, so each child is settled even after an earlier one reports
    // active.
    for (int32 Child : ChildrenOf(Occurrence)) bChildActive |= Settle(Child);
    FBtOccurrenceState& Record = States[Occurrence];
    FBtOccurrenceTickState& Live = TickStates[Occurrence];
    if (Live.Phase != EBtPhase::Stopping) return IsActivePhase(Live.Phase);
    if (!bChildActive)
    {
        if (Record.bCancelRequested && !Record.bCancelIssued)
        {
            // Set before the call, so that an acknowledgement sent from inside Cancel is already
            // accepted by QueueCallback.
            Record.bCancelIssued = true;
            RecordTrace(Occurrence, EBtTraceKind::Cancel, EBtResult::Running, Record.ExitReason, FString());
            const EBtExitReason Reason = Record.ExitReason;
            bool bDone = false;
            {
                FFrameScope Scope(*this, Occurrence, true, EBtTraceKind::Cancel);
                bDone = Nodes[Occurrence]->Cancel(Reason);
            }
            States[Occurrence].bAcknowledged = bDone;
        }
        if (!States[Occurrence].bCancelRequested || States[Occurrence].bAcknowledged)
        {
            ExitOccurrence(Occurrence);
            return false;
        }
    }
    const double Waited = GameTime - States[Occurrence].StoppingSince;
    // The negated form makes a zero, negative or non-finite timeout fault at once. With
    // StoppingSince 10 and a timeout of 5, time 14.9 still waits and 15 faults. Time spent waiting
    // for children counts too.
    if (!(FMath::IsFinite(CancellationTimeout) && CancellationTimeout > 0.0 && Waited < CancellationTimeout))
    {
        Fault(Occurrence, TEXT("Cancellation timed out; owned work remains retained pending acknowledgement."));
    }
    return true;
}

void UBtInstance::ExitOccurrence(int32 Occurrence)
{
    FBtOccurrenceState& Record = States[Occurrence];
    FBtOccurrenceTickState& Live = TickStates[Occurrence];
    // Setting Complete before Exit runs invalidates the token, so a callback sent from inside Exit
    // is rejected.
    Live.Phase = EBtPhase::Complete;
    Record.bCallbackPending = false;
    RecordTrace(Occurrence, EBtTraceKind::Exit, Live.Result, Record.ExitReason, FString());
    const EBtExitReason Reason = Record.ExitReason;
    {
        FFrameScope Scope(*this, Occurrence, true, EBtTraceKind::Exit);
        Nodes[Occurrence]->Exit(Reason);
    }
    const FName Resource = States[Occurrence].Resource;
    const FBtActivationToken* Holder = ResourceClaims.Find(Resource);
    // The claim is held through Exit and dropped only if this very activation owns it; one held by
    // another occurrence is left in place.
    if (!Resource.IsNone() && Holder && Holder->Occurrence == Occurrence && Holder->Activation == TickStates[Occurrence].Activation)
    {
        ResourceClaims.Remove(Resource);
        RecordTrace(Occurrence, EBtTraceKind::ResourceRelease, EBtResult::Success, Reason, Resource.ToString());
    }
    // ResolveProvider treats 0 as an expired frame when the calling frame is mutable, so clearing
    // it before Exit would cut the node off from its parameters.
    ParameterFrames[Occurrence] = 0;
}

bool UBtInstance::HasCancellationTimedOut() const
{
    const bool bTimeoutUsable = FMath::IsFinite(CancellationTimeout) && CancellationTimeout > 0.0;
    for (int32 Occurrence = 0; Occurrence < TickStates.Num(); ++Occurrence)
    {
        if (TickStates[Occurrence].Phase != EBtPhase::Stopping) continue;
        if (!bTimeoutUsable || GameTime - States[Occurrence].StoppingSince >= CancellationTimeout) return true;
    }
    return false;
}

// Ends active occurrences through Exit alone, with no Cancel and no wait for acknowledgement. Only
// an instance in Stopping moves to Stopped; other states are kept.
bool UBtInstance::ForceRelease()
{
    if (!IsInGameThread() || !bInitialized || IsInsideCall()) return false;
    // MakeInputs hands out an empty context unless bTicking is set, so Exit handlers need this to
    // reach providers.
    TGuardValue<bool> Ticking(bTicking, true);
    // Children before parents, as a settle would end them.
    for (int32 Occurrence = States.Num() - 1; Occurrence >= 0; --Occurrence)
    {
        FBtOccurrenceState& Record = States[Occurrence];
        FBtOccurrenceTickState& Live = TickStates[Occurrence];
        if (!IsActivePhase(Live.Phase)) continue;
        Live.Result = EBtResult::Failure;
        Record.ExitReason = EBtExitReason::Faulted;
        ExitOccurrence(Occurrence);
    }
    if (State == EBtInstanceState::Stopping) State = EBtInstanceState::Stopped;
    return true;
}
