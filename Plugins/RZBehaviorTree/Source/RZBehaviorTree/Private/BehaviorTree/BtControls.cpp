/*
 * Implements the controls that choose which children to evaluate and combine their results, along
 * with the timers, counters and resource holder built in the same way. Enter sets the fields that
 * last for one activation, such as Current, Chosen, Stage or Deadline, and EvaluateChildren
 * continues from them on each call, returning Running until there is an outcome. With bAllowWork
 * false, no new random choice, preemption or repeat begins. ProbeChildren predicts whether a start
 * could work and changes none of these fields.
 */
#include "BehaviorTree/BtControls.h"

#include "BehaviorTree/BtDeclarations.h"
#include "BehaviorTree/BtProviders.h"

#include <cmath>

namespace
{
FString ChildLabel(const UBtControl& Control, int32 Child)
{
    // A child without a declaration is shown as None; the label is used only in trace text.
    const UBtNodeDefinition* Declaration = Control.GetChildDeclaration(Child);
    return Declaration ? Declaration->GetLabel().ToString() : FString(TEXT("None"));
}
}

// Sequence: children in order until one does not succeed.

EBtResult UBtControl_Sequence::Enter_Implementation()
{
    Current = 0;
    return EBtResult::Running;
}

bool UBtControl_Sequence::ProbeChildren_Implementation() const
{
    // Only the first child matters, since later ones cannot start before it succeeds. An empty
    // sequence probes true because it also succeeds at once.
    return GetChildCount() == 0 || ProbeChild(0);
}

EBtResult UBtControl_Sequence::EvaluateChildren_Implementation(bool bAllowWork)
{
    // Children that succeed immediately let the next one start in the same call. If child 0
    // succeeds and child 1 is Running, Current stays 1 and the next evaluation resumes there
    // without touching child 0.
    for (;;)
    {
        if (Current >= GetChildCount()) return EBtResult::Success;
        const EBtResult Result = EvaluateChild(Current, bAllowWork);
        if (Result != EBtResult::Success) return Result;
        ++Current;
    }
}

// Selector: the first child that can run, re-examining higher priorities while a lower one runs.

EBtResult UBtControl_Selector::Enter_Implementation()
{
    // -1 means that no child is chosen.
    Current = -1;
    return EBtResult::Running;
}

bool UBtControl_Selector::ProbeChildren_Implementation() const
{
    for (int32 Child = 0, Count = GetChildCount(); Child < Count; ++Child)
    {
        if (ProbeChild(Child)) return true;
    }
    return false;
}

// Lets the current child go on without starting or switching to another.
EBtResult UBtControl_Selector::EvaluateWithoutWork()
{
    if (GetChildCount() == 0) return EBtResult::Failure;
    if (Current < 0) return EBtResult::Running;
    const EBtResult Result = EvaluateChild(Current, false);
    if (Result != EBtResult::Failure) return Result;
    // With other children left, a failure is not final: Running keeps the selector alive until an
    // evaluation with work allowed can try them. With a single child there is nothing left to try.
    return GetChildCount() == 1 ? EBtResult::Failure : EBtResult::Running;
}

EBtResult UBtControl_Selector::EvaluateChildren_Implementation(bool bAllowWork)
{
    // A child that is still stopping must finish before another is considered.
    if (Current >= 0 && GetChildPhase(Current) == EBtPhase::Stopping) return EBtResult::Running;
    if (!bAllowWork) return EvaluateWithoutWork();
    // Protection only holds off earlier children. The scan skips them and reaches the current
    // child itself, which is evaluated as usual.
    const bool bProtected = Current >= 0 && GetChildPhase(Current) == EBtPhase::Running && IsChildProtected(Current);
    for (int32 Child = 0, Count = GetChildCount(); Child < Count; ++Child)
    {
        if (bProtected && Child < Current)
        {
            TraceDecision(EBtTraceKind::BlockedByProtection, FString::Printf(TEXT("child %d protected by child %d"), Child, Current),
                          EBtResult::Running);
            continue;
        }
        int32 Cancelled = -1;
        if (Child != Current)
        {
            // A candidate may have finished in an earlier pass, so it is reset before being tried
            // again. If the reset is refused, the selector waits instead of skipping it.
            if (!ResetChild(Child)) return EBtResult::Running;
            if (Current >= 0 && IsChildActive(Current))
            {
                // Probing comes before cancelling, so running work is not given up for a candidate
                // that cannot start. With child 2 running, child 0 failing its probe and child 1
                // passing, child 2 is cancelled and child 1 is evaluated.
                if (!ProbeChild(Child)) continue;
                // Current is kept here, so the next evaluation finds the old child Stopping and
                // waits for it.
                if (!TryCancelChild(Current)) return EBtResult::Running;
                Cancelled = Current;
                Current = -1;
            }
        }
        const EBtResult Result = EvaluateChild(Child, true);
        if (Result != EBtResult::Failure)
        {
            Current = Child;
            return Result;
        }
        // The candidate passed its probe but then failed, after the old child had been cancelled.
        // The scan goes on, and since Current is now -1 the cancelled child can be reset and tried
        // again in its turn.
        if (Cancelled >= 0)
        {
            TraceDecision(EBtTraceKind::PreemptionFailed,
                          FString::Printf(TEXT("child=%d:%s cancelled=%d:%s"), Child, *ChildLabel(*this, Child), Cancelled,
                                          *ChildLabel(*this, Cancelled)),
                          EBtResult::Failure);
        }
        // Once the current child has failed, later children need no cancel before they start.
        if (Child == Current) Current = -1;
    }
    return EBtResult::Failure;
}

// ParallelAll: every child at once; succeeds when all succeed.

bool UBtControl_ParallelAll::ProbeChildren_Implementation() const
{
    for (int32 Child = 0, Count = GetChildCount(); Child < Count; ++Child)
    {
        // One child that cannot start rules out the whole group; an empty group probes true.
        if (!ProbeChild(Child)) return false;
    }
    return true;
}

EBtResult UBtControl_ParallelAll::EvaluateChildren_Implementation(bool bAllowWork)
{
    // Any failure ends the loop at once, and Running outweighs Success: Success, Running, Success
    // gives Running. With no children the result is Success.
    EBtResult Combined = EBtResult::Success;
    for (int32 Child = 0, Count = GetChildCount(); Child < Count; ++Child)
    {
        const EBtResult Result = EvaluateChildUnlessFailing(Child, bAllowWork);
        if (Result == EBtResult::Failure) return EBtResult::Failure;
        if (Result == EBtResult::Running) Combined = EBtResult::Running;
    }
    return Combined;
}

// MainWithCompanions: companions run beside the main child while it runs; the main decides.

bool UBtControl_MainWithCompanions::ProbeChildren_Implementation() const
{
    for (int32 Child = 0, Count = GetChildCount(); Child < Count; ++Child)
    {
        if (!ProbeChild(Child)) return false;
    }
    return true;
}

EBtResult UBtControl_MainWithCompanions::EvaluateChildren_Implementation(bool bAllowWork)
{
    const EBtResult Main = EvaluateChild(0, bAllowWork);
    if (Main == EBtResult::Failure) return EBtResult::Failure;
    // A main child already stopping with a Failure result fails the control now, whatever its
    // evaluation returned.
    if (GetChildPhase(0) == EBtPhase::Stopping && GetChildResult(0) == EBtResult::Failure) return EBtResult::Failure;
    for (int32 Companion = 1; Companion < GetChildCount(); ++Companion)
    {
        // Companions are not started once the main child has left Running, but those already
        // active are still evaluated.
        if (GetChildPhase(0) != EBtPhase::Running && GetChildPhase(Companion) == EBtPhase::Inactive) continue;
        if (GetChildPhase(Companion) == EBtPhase::Stopping && GetChildResult(Companion) == EBtResult::Failure) return EBtResult::Failure;
        if (EvaluateChild(Companion, bAllowWork) == EBtResult::Failure) return EBtResult::Failure;
    }
    // A companion can affect the outcome only by failing; its Success or Running leaves the main
    // child's result as it is.
    return Main;
}

// Services: the services are evaluated first, their results ignored; the main child decides.

bool UBtControl_Services::ProbeChildren_Implementation() const
{
    // Child 0 is the main child and the services start at index 1; they have no say in whether the
    // control can start.
    return ProbeChild(0);
}

EBtResult UBtControl_Services::EvaluateChildren_Implementation(bool bAllowWork)
{
    for (int32 Service = 1; Service < GetChildCount(); ++Service) EvaluateChild(Service, bAllowWork);
    return EvaluateChild(0, bAllowWork);
}

// Random and WeightedRandom: one child picked at random, by weight, skipping children that cannot start.

bool UBtControl_Random::ReadWeight(int32 Child, double& OutWeight) const
{
    OutWeight = 0.0;
    if (!bWeighted)
    {
        OutWeight = 1.0;
        return true;
    }
    // The weight belongs to the child's declaration and is read with the child's own inputs. A
    // missing provider or a failed read returns false.
    const UBtNodeDefinition* Declaration = GetChildDeclaration(Child);
    const UBtFloatProvider* Weight = Declaration ? Cast<UBtFloatProvider>(Declaration->GetProvider(FName(TEXT("Weight")))) : nullptr;
    return Weight && Weight->Read(GetChildInputs(Child), OutWeight);
}

EBtResult UBtControl_Random::Enter_Implementation()
{
    Chosen = -1;
    Weights.Reset();
    bool bAllRead = true;
    for (int32 Child = 0, Count = GetChildCount(); Child < Count; ++Child)
    {
        double Weight = 0.0;
        // Weights are read once per activation, and one unreadable weight fails the entry.
        // Negative weights become 0, which means that child is not picked.
        bAllRead &= ReadWeight(Child, Weight);
        Weights.Add(FMath::Max(Weight, 0.0));
    }
    return bAllRead ? EBtResult::Running : EBtResult::Failure;
}

bool UBtControl_Random::ProbeChildren_Implementation() const
{
    bool bFound = false;
    for (int32 Child = 0, Count = GetChildCount(); Child < Count; ++Child)
    {
        double Weight = 0.0;
        // Reading goes on after a usable child is found, because an unreadable weight further
        // along would make Enter fail.
        if (!ReadWeight(Child, Weight)) return false;
        if (!bFound && Weight > 0.0 && ProbeChild(Child)) bFound = true;
    }
    return bFound;
}

EBtResult UBtControl_Random::EvaluateChildren_Implementation(bool bAllowWork)
{
    // The choice holds for the whole activation; a chosen child that fails is not replaced by
    // another.
    if (Chosen >= 0) return EvaluateChild(Chosen, bAllowWork);
    if (!bAllowWork) return EBtResult::Running;
    for (int32 Attempt = 0; Attempt < Weights.Num(); ++Attempt)
    {
        // Dividing by the largest weight keeps the total finite: two weights of 1e308 would
        // overflow when added, but scaled they total 2.
        double Largest = 0.0;
        for (double Weight : Weights) Largest = FMath::Max(Largest, Weight);
        if (!(Largest > 0.0)) return EBtResult::Failure;
        double Total = 0.0;
        for (double Weight : Weights) Total += Weight / Largest;
        // Weights 1 and 3 scale to 0.333 and 1, for a total of 1.333. A draw of 0.5 gives a target
        // of 0.667, which the running sum passes at child 1.
        const double Target = DrawRandom() * Total;
        int32 Pick = -1;
        double Sum = 0.0;
        for (int32 Child = 0; Child < Weights.Num(); ++Child)
        {
            if (!(Weights[Child] > 0.0)) continue;
            // Pick is set before the comparison, so if rounding keeps the sum from passing the
            // target, the last child with a positive weight is taken. Largest being above 0
            // ensures there is one.
            Pick = Child;
            Sum += Weights[Child] / Largest;
            if (Sum > Target) break;
        }
        const bool bProbe = ProbeChild(Pick);
        TraceDecision(EBtTraceKind::RandomChoice,
                      FString::Printf(TEXT("draw=%.9g total=%.9g weight=%.9g child=%d:%s"), Target, Total, Weights[Pick], Pick,
                                      *ChildLabel(*this, Pick)),
                      bProbe ? EBtResult::Success : EBtResult::Failure);
        // A tried child drops out of later draws, so each attempt tests a different one. This must
        // follow the trace, which prints the weight.
        Weights[Pick] = 0.0;
        if (bProbe)
        {
            Chosen = Pick;
            return EvaluateChild(Chosen, true);
        }
    }
    return EBtResult::Failure;
}

// Recover: the attempt, and the recovery when the attempt fails.

EBtResult UBtControl_Recover::Enter_Implementation()
{
    Stage = 0;
    return EBtResult::Running;
}

bool UBtControl_Recover::ProbeChildren_Implementation() const
{
    return ProbeChild(0) || ProbeChild(1);
}

EBtResult UBtControl_Recover::EvaluateChildren_Implementation(bool bAllowWork)
{
    const EBtResult Result = EvaluateChild(Stage, bAllowWork);
    // Only a failure of the attempt leads to the recovery, in the same call. Stage stays 1 from
    // then on, so the recovery's result is final.
    if (Stage != 0 || Result != EBtResult::Failure) return Result;
    Stage = 1;
    return EvaluateChild(1, bAllowWork);
}

// The single-child decorators.

bool UBtControl_Decorator::ProbeChildren_Implementation() const
{
    return GetChildCount() == 0 || ProbeChild(0);
}

EBtResult UBtControl_Decorator::EvaluateChildren_Implementation(bool bAllowWork)
{
    return EvaluateChild(0, bAllowWork);
}

EBtResult UBtControl_ForceSuccess::EvaluateChildren_Implementation(bool bAllowWork)
{
    const EBtResult Result = EvaluateChild(0, bAllowWork);
    // Running passes through unchanged; only a finished result is replaced.
    return Result == EBtResult::Running ? Result : EBtResult::Success;
}

EBtResult UBtControl_ForceFailure::EvaluateChildren_Implementation(bool bAllowWork)
{
    const EBtResult Result = EvaluateChild(0, bAllowWork);
    return Result == EBtResult::Running ? Result : EBtResult::Failure;
}

EBtResult UBtControl_Duration::Enter_Implementation()
{
    const UBtNodeDefinition* Declaration = GetDeclaration();
    const UBtDurationProvider* Input = Declaration ? Cast<UBtDurationProvider>(Declaration->GetProvider(FName(TEXT("Duration")))) : nullptr;
    FBtDuration Duration;
    const bool bRead = Input && Input->Read(GetInputs(), Duration);
    DurationSeconds = bRead ? Duration.Seconds : 0.0;
    Deadline = DurationSeconds + GetGameTime();
    RecordDebugTimer(TEXT("Entry interval"), Deadline, DurationSeconds);
    // Entry fails if the duration is missing or unreadable, or if the deadline is not finite. At
    // game time 10 a duration of 2.5 gives a deadline of 12.5.
    return bRead && std::isfinite(Deadline) ? EBtResult::Running : EBtResult::Failure;
}

EBtResult UBtControl_Wait::CheckStatus_Implementation() const
{
    const bool bReached = GetInstance() ? GetGameTime() >= Deadline : Deadline <= 0.0;
    return bReached ? EBtResult::Success : EBtResult::Running;
}

EBtResult UBtControl_Timeout::CheckStatus_Implementation() const
{
    // The limit is inclusive, and before it this check answers Running, so it does not report
    // success itself.
    return GetGameTime() >= Deadline ? EBtResult::Failure : EBtResult::Running;
}

EBtResult UBtControl_Every::Enter_Implementation()
{
    // Setting the time to now makes the child due at the first evaluation that allows work.
    NextWork = GetGameTime();
    return Super::Enter_Implementation();
}

EBtResult UBtControl_Every::EvaluateChildren_Implementation(bool bAllowWork)
{
    if (bAllowWork && GetGameTime() >= NextWork)
    {
        // The next time counts from now, not from when the work was due. With an interval of 1,
        // work due at 5.0 but evaluated at 5.3 is next due at 6.3.
        NextWork = GetGameTime() + DurationSeconds;
        RecordDebugTimer(TEXT("Next work"), NextWork, DurationSeconds);
        return EvaluateChild(0, true);
    }
    TraceDecision(EBtTraceKind::IntervalSkipped, FString::Printf(TEXT("next work at %.9g"), NextWork), EBtResult::Running);
    // Between intervals the child is still evaluated, but without permission to start work.
    return EvaluateChild(0, false);
}

bool UBtControl_CooldownAfterCompletion::CanEnter_Implementation() const
{
    return GetInstance() ? GetGameTime() >= AvailableAt : AvailableAt <= 0.0;
}

void UBtControl_CooldownAfterCompletion::Exit_Implementation(EBtExitReason Reason)
{
    // The cooldown starts only when the node ends by its own success or failure. A cancelled node
    // leaves AvailableAt as it was.
    if (WasCancelled() || (Reason != EBtExitReason::Succeeded && Reason != EBtExitReason::Failed)) return;
    AvailableAt = GetGameTime() + DurationSeconds;
    RecordDebugTimer(TEXT("Cooldown available"), AvailableAt, DurationSeconds);
}

EBtResult UBtControl_Repeat::Enter_Implementation()
{
    WaitTick = -1;
    Iterations = 0;
    const UBtNodeDefinition* Declaration = GetDeclaration();
    const UBtIntProvider* Input = Declaration ? Cast<UBtIntProvider>(Declaration->GetProvider(FName(TEXT("Count")))) : nullptr;
    Count = 0;
    const bool bRead = Input && Input->Read(GetInputs(), Count);
    // A retry needs a count of at least 1. A repeat also takes 0, which succeeds without running
    // the child, and -1, which repeats without limit.
    return bRead && Count >= (bRetry ? 1 : -1) ? EBtResult::Running : EBtResult::Failure;
}

EBtResult UBtControl_Repeat::EvaluateChildren_Implementation(bool bAllowWork)
{
    if (Count == 0) return EBtResult::Success;
    if (WaitTick >= 0)
    {
        // The child is reset only on a later tick with work allowed; until then WaitTick stays set
        // and the pause goes on.
        if (GetTickNumber() <= WaitTick || !bAllowWork || !ResetChild(0)) return EBtResult::Running;
        WaitTick = -1;
    }
    const EBtResult Result = EvaluateChild(0, bAllowWork);
    if (Result == EBtResult::Running) return Result;
    // Only limited runs are counted, so an endless repeat does not keep increasing Iterations.
    if (Count > 0) ++Iterations;
    // A repeat ends early on Failure and a retry on Success; otherwise the last allowed run's
    // result is returned. With a count of 3, a retry seeing Failure, Failure, Success ends in
    // Success.
    const EBtResult Ending = bRetry ? EBtResult::Success : EBtResult::Failure;
    if (Result == Ending || (Count > 0 && Iterations >= Count)) return Result;
    // Waiting for a later tick keeps a child that finishes at once from looping within a single
    // tick.
    WaitTick = GetTickNumber();
    return EBtResult::Running;
}

EBtResult UBtControl_Resource::Enter_Implementation()
{
    const UBtNodeDefinition* Declaration = GetDeclaration();
    const UBtNameProvider* Input = Declaration ? Cast<UBtNameProvider>(Declaration->GetProvider(FName(TEXT("Resource")))) : nullptr;
    FName Resource;
    // The order matters: the claim is made only after the name has been read. It has to happen
    // here because ClaimResource faults outside Enter.
    return Input && Input->Read(GetInputs(), Resource) && ClaimResource(Resource) ? EBtResult::Running : EBtResult::Failure;
}
