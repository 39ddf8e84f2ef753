/*
 * Carries out what a control asks for its children: evaluate, probe, reset or cancel one, and also
 * claim a resource, draw a random number or write a trace. A control names children by local
 * index, and ChildOccurrence turns that index into the occurrence id that TickStates, Nodes and
 * the definition are indexed by. Evaluation, probing, reset, cancelling, random draws and traces
 * pass Allowed or AllowedFor first, while plain queries go through QueryChild and need no callback
 * frame. A refused call returns a neutral value such as Failure, false, null or 0.0.
 */
#include "Async/TaskGraphInterfaces.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtRuntimeNode.h"
#include "BtProviderAccess.h"
#include "UObject/ReflectedCall.h"

// The operations through which a control drives its children. Each checks that it runs inside the
// control's own callback of the right kind; misuse inside a tick faults the instance.

namespace
{
const TCHAR* const GMisuse = TEXT("Control operation outside its callback, during a pure read, or in the wrong phase.");
}

bool UBtControl::ProbeChildren() const
{
    // A scripted class is called by name through reflection so that its override runs; a native
    // one goes straight to the implementation. The cast is needed because the reflected call takes
    // a non-const object.
    if (BtProviderAccess::IsScripted(this)) return ProcessEventWithArgs<bool>(const_cast<UBtControl*>(this), TEXT("ProbeChildren"));
    return ProbeChildren_Implementation();
}

UBtInstance* UBtControl::Allowed(ECallback Callback, bool bDuringRead) const
{
    // Off the game thread no instance is looked up, so the call is refused without a fault.
    return AllowedFor(IsInGameThread() ? GetCallingInstance() : nullptr, Callback, bDuringRead);
}

// Returns Owner when the call is permitted, otherwise null. The callback kinds build on each
// other: Any checks just the shared conditions, Evaluate adds the frame kind, and
// EvaluateWithEntry adds entry permission to that.
UBtInstance* UBtControl::AllowedFor(UBtInstance* Owner, ECallback Callback, bool bDuringRead) const
{
    if (!Owner) return nullptr;
    const FBtCallFrame& Frame = Owner->Frame;
    // The frame must belong to this very occurrence, so a control cannot drive its children from
    // inside another node's callback. bDuringRead lifts only the ban on calls made while a
    // provider is being read.
    bool bAllowed = Frame.Occurrence == GetOccurrenceId() && (bDuringRead || Owner->ProviderReadDepth == 0) &&
                    Owner->State == EBtInstanceState::Running && !Owner->bPendingStop;
    if (Callback == ECallback::Evaluate || Callback == ECallback::EvaluateWithEntry) bAllowed &= Frame.Kind == EBtTraceKind::ControlEvaluate;
    if (Callback == ECallback::EvaluateWithEntry) bAllowed &= Owner->bEntryPermission;
    if (Callback == ECallback::Enter) bAllowed &= Frame.Kind == EBtTraceKind::Enter && Frame.bMutable;
    if (bAllowed) return Owner;
    // Only misuse inside a tick faults the instance; outside a tick the caller just gets null.
    if (Owner->bTicking) Owner->Fault(GetOccurrenceId(), GMisuse);
    return nullptr;
}

// Maps a local child index to an occurrence id. With children {4, 7}, index 1 gives 7, while index
// 2 faults the instance and gives -1, so callers must test for a negative value before indexing
// with it.
int32 UBtControl::ChildOccurrence(UBtInstance& Owner, int32 Child) const
{
    const int32 Self = GetOccurrenceId();
    if (Owner.IsValidOccurrence(Self))
    {
        const TArrayView<const int32> Children = Owner.ChildrenOf(Self);
        if (Children.IsValidIndex(Child)) return Children[Child];
    }
    Owner.Fault(Self, TEXT("Control child index is outside this occurrence's children."));
    return -1;
}

int32 UBtControl::QueryChild(int32 Child, UBtInstance*& OutOwner) const
{
    OutOwner = IsInGameThread() ? GetCallingInstance() : nullptr;
    // A missing instance or definition gives -1 without a fault, but a bad index still faults
    // inside ChildOccurrence. Whenever the result is 0 or more, OutOwner and its definition are
    // both set, which the getters below rely on.
    return OutOwner && OutOwner->GetDefinition() ? ChildOccurrence(*OutOwner, Child) : -1;
}

EBtResult UBtControl::EvaluateChild(int32 Child, bool bAllowWork)
{
    UBtInstance* Owner = Allowed(ECallback::Evaluate, false);
    // A refused call looks the same to the caller as a child that failed.
    if (!Owner) return EBtResult::Failure;
    const int32 Occurrence = ChildOccurrence(*Owner, Child);
    if (Occurrence < 0) return EBtResult::Failure;
    return EvaluateChildOccurrence(*Owner, Occurrence, bAllowWork);
}

EBtResult UBtControl::EvaluateChildUnlessFailing(int32 Child, bool bAllowWork)
{
    // In the order of the two queries and the evaluation it stands for: the phase and result are read
    // without the evaluation's checks (a query needs no frame), then the evaluation checks its caller.
    UBtInstance* Calling = IsInGameThread() ? GetCallingInstance() : nullptr;
    const int32 Occurrence = Calling && Calling->GetDefinition() ? ChildOccurrence(*Calling, Child) : -1;
    if (Occurrence >= 0)
    {
        const FBtOccurrenceTickState& Live = Calling->TickStates[Occurrence];
        // A child that has already failed but is still stopping is reported at once, without the
        // permission check or another evaluation.
        if (Live.Phase == EBtPhase::Stopping && Live.Result == EBtResult::Failure) return EBtResult::Failure;
    }
    UBtInstance* Owner = AllowedFor(Calling, ECallback::Evaluate, false);
    if (!Owner || Occurrence < 0) return EBtResult::Failure;
    return EvaluateChildOccurrence(*Owner, Occurrence, bAllowWork);
}

// Keeps the rule that a control runs one child at a time unless its class allows concurrent
// children. Both evaluation entry points end here, after their checks.
EBtResult UBtControl::EvaluateChildOccurrence(UBtInstance& Owner, int32 Occurrence, bool bAllowWork)
{
    const bool bEffective = bAllowWork && Owner.bEntryPermission;
    // The scan is needed only when this call could start the child. The flag is read from the
    // class default object, so changing it on a single instance has no effect.
    if (bEffective && Owner.TickStates[Occurrence].Phase == EBtPhase::Inactive && !GetClass()->GetDefaultObject<UBtControl>()->bConcurrentChildren)
    {
        for (int32 Sibling : Owner.ChildrenOf(GetOccurrenceId()))
        {
            const EBtPhase Phase = Owner.TickStates[Sibling].Phase;
            // A sibling that is stopping still owns its work, so it blocks a new start just as a
            // running one does.
            if (Sibling == Occurrence || (Phase != EBtPhase::Running && Phase != EBtPhase::Stopping)) continue;
            const EBtTraceKind Kind = Owner.IsProtected(Sibling) ? EBtTraceKind::BlockedByProtection : EBtTraceKind::ControlEvaluate;
            Owner.RecordTrace(Occurrence, Kind, EBtResult::Running, EBtExitReason::Succeeded,
                               FString(TEXT("Waiting for sibling ownership: ")) + Owner.PathOf(Sibling));
            Owner.ConsumeWork(GetOccurrenceId());
            // Running makes the control try again later; the requested child has not been started.
            // If child 0 is still stopping and child 1 is asked for, child 1 stays Inactive and
            // the trace names child 0.
            return EBtResult::Running;
        }
    }
    return Owner.EvaluateOccurrence(Occurrence, bEffective);
}

// Tells whether a child could start now, without starting it. The question goes down through
// nested controls, each probing its own children.
bool UBtControl::ProbeChild(int32 Child) const
{
    UBtInstance* Owner = Allowed(ECallback::Any, true);
    if (!Owner) return false;
    const int32 Occurrence = ChildOccurrence(*Owner, Child);
    // The order matters: the index is checked before it is used, and work is charged before the
    // entry check runs.
    if (Occurrence < 0 || !Owner->ConsumeWork(GetOccurrenceId()) || !Owner->CheckEntry(Occurrence)) return false;
    const UBtControl* ChildControl = Cast<UBtControl>(Owner->Nodes[Occurrence].Get());
    // A node that is not a control has no children to ask, so passing the entry check is enough.
    if (!ChildControl) return true;
    bool bProbe = false;
    {
        // The frame must name the child while it probes, because its own ProbeChild calls compare
        // the frame's occurrence with theirs. The inner block ends the scope before the trace is
        // recorded.
        UBtInstance::FFrameScope Scope(*Owner, Occurrence, false, EBtTraceKind::ControlProbe);
        bProbe = ChildControl->ProbeChildren();
    }
    Owner->RecordTrace(Occurrence, EBtTraceKind::ControlProbe, bProbe ? EBtResult::Success : EBtResult::Failure,
                       EBtExitReason::Succeeded, FString());
    return bProbe;
}

bool UBtControl::ResetChild(int32 Child)
{
    // Resetting needs entry permission, unlike cancelling, which is allowed in any evaluation.
    UBtInstance* Owner = Allowed(ECallback::EvaluateWithEntry, false);
    if (!Owner) return false;
    const int32 Occurrence = ChildOccurrence(*Owner, Child);
    if (Occurrence < 0 || !Owner->ConsumeWork(GetOccurrenceId())) return false;
    const EBtPhase Phase = Owner->TickStates[Occurrence].Phase;
    // Active work has to be cancelled and finished before a reset, so asking for one here is
    // treated as misuse and faults the instance.
    if (Phase == EBtPhase::Running || Phase == EBtPhase::Stopping)
    {
        Owner->Fault(GetOccurrenceId(), TEXT("Cannot reset a child while it owns work."));
        return false;
    }
    Owner->ResetSubtree(Occurrence);
    return true;
}

// Returns true only if the child no longer owns work when the call ends. On false the child may be
// protected or still stopping, and the caller has to wait before starting another.
bool UBtControl::TryCancelChild(int32 Child)
{
    UBtInstance* Owner = Allowed(ECallback::Evaluate, false);
    if (!Owner) return false;
    const int32 Occurrence = ChildOccurrence(*Owner, Child);
    if (Occurrence < 0 || !Owner->ConsumeWork(GetOccurrenceId())) return false;
    if (Owner->IsProtected(Occurrence))
    {
        Owner->RecordTrace(Occurrence, EBtTraceKind::BlockedByProtection, EBtResult::Running, EBtExitReason::Succeeded, FString());
        return false;
    }
    Owner->RequestStop(Occurrence, EBtExitReason::Cancelled);
    // The phase is read after Settle, so a child that finishes stopping within this call already
    // counts as cancelled.
    Owner->Settle(Occurrence);
    const EBtPhase Phase = Owner->TickStates[Occurrence].Phase;
    return Phase != EBtPhase::Running && Phase != EBtPhase::Stopping;
}

bool UBtControl::ClaimResource(FName Resource)
{
    UBtInstance* Owner = IsInGameThread() ? GetCallingInstance() : nullptr;
    if (!Owner || !Owner->ConsumeWork(GetOccurrenceId())) return false;
    const int32 Self = GetOccurrenceId();
    // The frame is tested here rather than through Allowed, because a claim at the wrong time
    // faults the instance even outside a tick.
    const bool bInEnter = Owner->Frame.Occurrence == Self && Owner->Frame.Kind == EBtTraceKind::Enter && Owner->Frame.bMutable &&
                          Owner->ProviderReadDepth == 0;
    if (!bInEnter || Owner->TickStates[Self].Phase != EBtPhase::Running || !Owner->States[Self].Resource.IsNone())
    {
        Owner->Fault(Self, TEXT("A resource claim is only allowed once, during Enter."));
        return false;
    }
    // An empty name or a resource that is already held is an ordinary refusal, not a fault; the
    // control decides what follows.
    if (Resource.IsNone()) return false;
    if (const FBtActivationToken* Holder = Owner->ResourceClaims.Find(Resource))
    {
        Owner->RecordTrace(Self, EBtTraceKind::ResourceConflict, EBtResult::Failure, EBtExitReason::Succeeded,
                           Resource.ToString() + TEXT(" owned by ") + Owner->PathOf(Holder->Occurrence));
        return false;
    }
    // The claim is stored twice: by resource name, where the conflict check looks, and on the
    // occurrence, where the once-only check looks. The two must stay in step.
    Owner->ResourceClaims.Add(Resource, Owner->GetActivationToken(Self));
    Owner->States[Self].Resource = Resource;
    Owner->RecordTrace(Self, EBtTraceKind::ResourceClaim, EBtResult::Success, EBtExitReason::Succeeded, Resource.ToString());
    return true;
}

double UBtControl::DrawRandom()
{
    UBtInstance* Owner = Allowed(ECallback::EvaluateWithEntry, false);
    // A refused draw gives 0.0, which a caller cannot tell from a number that was drawn.
    if (!Owner || !Owner->ConsumeWork(GetOccurrenceId())) return 0.0;
    return Owner->DrawRandomUnit();
}

void UBtControl::TraceDecision(EBtTraceKind Kind, const FString& Detail, EBtResult Result) const
{
    if (UBtInstance* Owner = Allowed(ECallback::Any, true))
    {
        // Detail is cut to its first 4096 characters, which bounds the size of one trace entry.
        Owner->RecordTrace(GetOccurrenceId(), Kind, Result, EBtExitReason::Succeeded, Detail.Len() > 4096 ? Detail.Left(4096) : Detail);
    }
}

bool UBtControl::WasCancelled() const
{
    const UBtInstance* Owner = GetInstance();
    const FBtOccurrenceState* Record = Owner ? Owner->GetOccurrenceState(GetOccurrenceId()) : nullptr;
    return Record && Record->bCancelRequested;
}

int32 UBtControl::GetChildCount() const
{
    const UBtInstance* Owner = GetCallingInstance();
    // Without a calling instance the count is 0, so loops over the children simply do nothing.
    return Owner && Owner->IsValidOccurrence(GetOccurrenceId()) ? Owner->ChildrenOf(GetOccurrenceId()).Num() : 0;
}

UBtNodeDefinition* UBtControl::GetChildDeclaration(int32 Child) const
{
    UBtInstance* Owner = nullptr;
    const int32 Occurrence = QueryChild(Child, Owner);
    return Occurrence >= 0 ? Owner->GetDefinition()->GetOccurrenceDefinition(Occurrence) : nullptr;
}

FBtProviderContext UBtControl::GetChildInputs(int32 Child) const
{
    UBtInstance* Owner = nullptr;
    const int32 Occurrence = QueryChild(Child, Owner);
    if (Occurrence < 0) return FBtProviderContext();
    FBtProviderContext Inputs = GetInputs();
    // The child's scope replaces the control's own, so a provider declared on the child is read as
    // the child would see it.
    Inputs.Scope = Owner->GetDefinition()->Occurrences[Occurrence].Scope;
    Inputs.bReadOnly = true;
    return Inputs;
}

EBtPhase UBtControl::GetChildPhase(int32 Child) const
{
    UBtInstance* Owner = nullptr;
    const int32 Occurrence = QueryChild(Child, Owner);
    return Occurrence >= 0 ? Owner->GetPhase(Occurrence) : EBtPhase::Inactive;
}

EBtResult UBtControl::GetChildResult(int32 Child) const
{
    UBtInstance* Owner = nullptr;
    const int32 Occurrence = QueryChild(Child, Owner);
    // Failure is also the answer when the child cannot be looked up, just as Inactive is for the
    // phase.
    return Occurrence >= 0 ? Owner->GetResult(Occurrence) : EBtResult::Failure;
}

bool UBtControl::IsChildActive(int32 Child) const
{
    const EBtPhase Phase = GetChildPhase(Child);
    return Phase == EBtPhase::Running || Phase == EBtPhase::Stopping;
}

bool UBtControl::IsChildProtected(int32 Child) const
{
    UBtInstance* Owner = nullptr;
    const int32 Occurrence = QueryChild(Child, Owner);
    return Occurrence >= 0 && Owner->IsProtected(Occurrence);
}

double UBtControl::GetGameTime() const
{
    const UBtInstance* Owner = GetInstance();
    return Owner ? Owner->GetGameTime() : 0.0;
}

int64 UBtControl::GetTickNumber() const
{
    const UBtInstance* Owner = GetInstance();
    return Owner ? Owner->GetTickNumber() : 0;
}
