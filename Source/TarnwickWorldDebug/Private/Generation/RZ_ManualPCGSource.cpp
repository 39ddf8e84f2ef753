/*
 * Generates tagged PCG volumes for a world preview, one after the other, and can take over the
 * engine's runtime generation while doing so. The source object remembers the value of the console
 * variable that switches runtime generation, changes it on request and puts it back when released.
 * The generating task collects its components when created, and each tick then moves the current
 * one through request, wait and completion, pausing the scheduler unless a runtime component is
 * due. Stopping and cleaning are polled: they are started once and answer true when nothing is
 * busy any more. A second task only waits for the scheduler to catch up with the source.
 */
#include "Generation/RZ_ManualPCGSource.h"

#include "EngineUtils.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGSubsystem.h"
#include "PCGVolume.h"
#include "TaskSystem/RZ_GeneratePCG_Task.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ManualPCGSource)
    .Implements<UPCGGenSourceBase, IPCGGenSourceBase>()
    .Property("Position", &ThisClass::Position, CPF_Transient)
    .Property("bActive", &ThisClass::bActive, CPF_Transient)
    .Property("bControlsScheduling", &ThisClass::bControlsScheduling, CPF_Transient)
    .Property("bSchedulingResumed", &ThisClass::bSchedulingResumed, CPF_Transient);
IMPLEMENT_CLASS(URZ_WorldDebugPreviewPCG)
    .Property("VolumeActorTags", &ThisClass::VolumeActorTags, CPF_Transient)
    .Property("bForceGarbageCollectionWhenDone", &ThisClass::bForceGarbageCollectionWhenDone, CPF_Transient)
    .Function("ManualPCGGenerated", &ThisClass::ManualPCGGenerated, FUNC_None, {"Component"})
    .Function("ManualPCGAborted", &ThisClass::ManualPCGAborted, FUNC_None, {"Component"});
IMPLEMENT_CLASS(URZ_WorldDebugPreviewWaitPCG);

namespace
{
// A console variable is shared by the whole process, so a source that changes it has to put the
// earlier value back.
const TCHAR* const RuntimeGenerationVariable = TEXT("pcg.RuntimeGeneration.Enable");

IConsoleVariable* FindRuntimeGenerationVariable()
{
    return IConsoleManager::Get().FindConsoleVariable(RuntimeGenerationVariable);
}

// The world's PCG subsystem runs the runtime generation scheduler: without it there is none.
UPCGSubsystem* FindRuntimeScheduler(const UWorld* World)
{
    return World && !World->IsTearingDown() ? UPCGSubsystem::GetInstance(World) : nullptr;
}

// Runtime cells generate as components of their own, so cancelling only the component they belong
// to would leave them running.
void CancelWithLocalComponents(UPCGComponent* Component)
{
    if (!Component) return;
    Component->CancelGeneration();
    for (UPCGComponent* Local : RZ_ManualPCG::GetLocalComponents(Component))
    {
        if (Local) Local->CancelGeneration();
    }
}

bool HasResult(const UPCGComponent* Component)
{
    // Managed resources count as a result even when the component is not marked as generated.
    return Component && (Component->IsGenerated() || !Component->GetManagedResources().IsEmpty());
}
}

// ---- Components

TArray<UPCGComponent*> RZ_ManualPCG::GetLocalComponents(const UPCGComponent* Component)
{
    // Without a component or a subsystem the list is empty, so callers can loop over it without
    // checks of their own.
    const UPCGSubsystem* Subsystem = Component ? UPCGSubsystem::GetInstance(Component->GetWorld()) : nullptr;
    return Subsystem ? Subsystem->GetRuntimeCells(Component) : TArray<UPCGComponent*>();
}

bool RZ_ManualPCG::IsBusy(const UPCGComponent* Component)
{
    // A component that is gone is never busy, so a target destroyed meanwhile does not hold up the
    // polling in Settle or CleanupStep.
    if (!Component) return false;
    if (Component->IsGenerating()) return true;
    for (const UPCGComponent* Local : GetLocalComponents(Component))
    {
        if (Local && Local->IsGenerating()) return true;
    }
    return false;
}

bool RZ_ManualPCG::IsGeneratedAtRuntime(const UPCGComponent* Component)
{
    return Component && Component->GenerationTrigger == EPCGComponentGenerationTrigger::GenerateAtRuntime;
}

// ---- The manual source

TOptional<FVector> URZ_ManualPCGSource::GetPosition() const
{
    // Callers in this code read an unset position as a reason to keep waiting.
    if (!bActive || bControlsScheduling) return TOptional<FVector>();
    return Position;
}

TOptional<FVector> URZ_ManualPCGSource::GetDirection() const
{
    if (bControlsScheduling) return TOptional<FVector>();
    return FVector(1.0, 0.0, 0.0);
}

void URZ_ManualPCGSource::TakeScheduling()
{
    if (bReleased) return;
    bControlsScheduling = true;
    const IConsoleVariable* Variable = FindRuntimeGenerationVariable();
    // Saved only the first time. If the variable was 1 and has since been set to 0, a second save
    // would store 0 and the real value could not be restored.
    if (Variable && !SavedRuntimeGeneration.IsSet()) SavedRuntimeGeneration = Variable->GetInt();
}

void URZ_ManualPCGSource::SetRuntimeGenerationEnabled(bool bEnable)
{
    // A released source has given the engine's scheduling back.
    if (!bControlsScheduling || bReleased) return;
    // Stays true once generation was enabled, even after it is paused again. Before that,
    // IsRuntimeComponent and IsRuntimeBusy answer false.
    bSchedulingResumed |= bEnable;
    IConsoleVariable* Variable = FindRuntimeGenerationVariable();
    if (!Variable) return;
    if (!SavedRuntimeGeneration.IsSet()) SavedRuntimeGeneration = Variable->GetInt();
    // Enabling means going back to the saved value, not to 1: if the variable was 0 before, it
    // stays 0.
    RequestedRuntimeGeneration = bEnable ? SavedRuntimeGeneration.GetValue() : 0;
    // The generating task calls this on every tick, so the variable is written only when its value
    // would change.
    if (Variable->GetInt() != RequestedRuntimeGeneration.GetValue())
    {
        // The engine refuses a value set with a lower priority than the last one. Keeping the
        // current priority lets the write through without raising it for later ones.
        Variable->SetWithCurrentPriority(*FString::FromInt(RequestedRuntimeGeneration.GetValue()));
    }
}

bool URZ_ManualPCGSource::IsRuntimeComponent(const UPCGComponent* Component) const
{
    if (!bControlsScheduling || !bSchedulingResumed || !RZ_ManualPCG::IsGeneratedAtRuntime(Component)) return false;
    for (const TWeakObjectPtr<UPCGComponent>& Entry : RuntimeComponents)
    {
        // Component is not null here, as the check above has seen to that, so an entry whose
        // component has been destroyed cannot match.
        if (Entry.Get() == Component) return true;
    }
    return false;
}

bool URZ_ManualPCGSource::IsRuntimeBusy() const
{
    // Answers false as long as the source is active. Once Release has made it inactive, this tells
    // whether the cancelled runtime components have come to rest.
    if (!bControlsScheduling || !bSchedulingResumed || bActive) return false;
    for (const TWeakObjectPtr<UPCGComponent>& Entry : RuntimeComponents)
    {
        const UPCGComponent* Component = Entry.Get();
        if (RZ_ManualPCG::IsGeneratedAtRuntime(Component) && RZ_ManualPCG::IsBusy(Component)) return true;
    }
    return false;
}

void URZ_ManualPCGSource::Release(UWorld* World)
{
    if (!bReleased)
    {
        // Has to run before bReleased is set, since a released source ignores the call. Pausing
        // first keeps the scheduler from being enabled by this source while the components are
        // cancelled.
        SetRuntimeGenerationEnabled(false);
        if (bActive)
        {
            bActive = false;
            if (bControlsScheduling && bSchedulingResumed)
            {
                for (const TWeakObjectPtr<UPCGComponent>& Entry : RuntimeComponents)
                {
                    UPCGComponent* Component = Entry.Get();
                    if (RZ_ManualPCG::IsGeneratedAtRuntime(Component)) CancelWithLocalComponents(Component);
                }
            }
        }
        // Comes after the cancels, so the variable gets its earlier value back only when they have
        // been issued.
        RestoreRuntimeGeneration();
        bReleased = true;
    }
    // Outside the check on bReleased, so a later call with a usable world still unregisters the
    // source if the first call had none.
    if (UPCGSubsystem* Scheduler = FindRuntimeScheduler(World)) Scheduler->UnregisterGenSource(this);
}

void URZ_ManualPCGSource::RestoreRuntimeGeneration()
{
    // A source that never took over the scheduling leaves the variable alone.
    IConsoleVariable* Variable = bControlsScheduling ? FindRuntimeGenerationVariable() : nullptr;
    if (Variable && SavedRuntimeGeneration.IsSet() && Variable->GetInt() != SavedRuntimeGeneration.GetValue())
    {
        Variable->SetWithCurrentPriority(*FString::FromInt(SavedRuntimeGeneration.GetValue()));
    }
    RequestedRuntimeGeneration = SavedRuntimeGeneration;
}

// ---- Generating the volumes

void URZ_WorldDebugPreviewPCG::ConfigureFromTask(const URZ_Task* SourceTask)
{
    Super::ConfigureFromTask(SourceTask);
    // Any other kind of task leaves the settings as they were.
    if (const URZ_GeneratePCG_Task* Generate = Cast<URZ_GeneratePCG_Task>(SourceTask))
    {
        VolumeActorTags = Generate->VolumeActorTags;
        bForceGarbageCollectionWhenDone = Generate->ForceGarbageCollectionWhenDone;
    }
}

void URZ_WorldDebugPreviewPCG::OnTaskCreated()
{
    UWorld* World = GetWorld();
    if (!World) return;
    // Targets are gathered tag by tag, so the order of the tags decides the order of generation.
    for (const FName& Tag : VolumeActorTags)
    {
        for (TActorIterator<APCGVolume> It(World); It; ++It)
        {
            APCGVolume* Volume = *It;
            if (!Volume->ActorHasTag(Tag)) continue;
            UPCGComponent* Component = Volume->GetPCGComponent();
            if (!Component || !Component->bActivated || !Component->GetGraph()) continue;
            // A volume can carry several of the tags. With tags A and B on one volume, it is added
            // under A and skipped under B, so it is not generated twice.
            const bool bTaken = Targets.ContainsByPredicate([Component](const FRZ_ManualPCGTarget& Target) { return Target.Component.Get() == Component; });
            if (bTaken) continue;
            FRZ_ManualPCGTarget Target;
            Target.Component = Component;
            Targets.Add(Target);
        }
    }
}

void URZ_WorldDebugPreviewPCG::TickTask()
{
    if (bFinished) return;
    // Also covers an empty list: if no volume matched, the task finishes on its first tick.
    if (CurrentIndex >= Targets.Num())
    {
        FinishOnce();
        return;
    }
    FRZ_ManualPCGTarget& Target = Targets[CurrentIndex];
    UPCGComponent* Component = Target.Component.Get();
    // Targets hold weak pointers, so a component destroyed or unregistered between two ticks is
    // noticed here and fails the task.
    if (!Component || !Component->IsRegistered())
    {
        Fail(FText::FromString(TEXT("PCG volume removed during generation")));
        return;
    }
    URZ_ManualPCGSource* Source = GetManualSource();
    const bool bRuntime = RZ_ManualPCG::IsGeneratedAtRuntime(Component);
    UPCGSubsystem* Scheduler = FindRuntimeScheduler(Component->GetWorld());
    // The scheduler is needed for both kinds of component, the source only for those generated at
    // runtime.
    if ((bRuntime && !Source) || !Scheduler)
    {
        Fail(FText::FromString(TEXT("Runtime PCG source or scheduler unavailable")));
        return;
    }
    // Has to stand before the call that enables runtime generation, which could resume what
    // ManualPCGAborted has just paused.
    if (AbortReason.IsSet())
    {
        Fail(AbortReason.GetValue());
        return;
    }
    // Runtime generation runs while a runtime component is handled, and is paused otherwise.
    if (Source) Source->SetRuntimeGenerationEnabled(bRuntime);
    // Cells made since the request get the abort handler too.
    if (bAwaitingResult) BindAbortHandler(Component);
    // Holds back in both phases: a component that something else is already generating is not
    // requested until it is idle.
    if (RZ_ManualPCG::IsBusy(Component)) return;

    if (!bAwaitingResult)
    {
        // Set before the request is made, so that even a rejected one counts as touched and is
        // covered by stopping and cleanup.
        Target.bRequested = true;
        bAwaitingResult = true;
        bGeneratedSignal = false;
        BindAbortHandler(Component);
        if (bRuntime)
        {
            // Nothing is requested directly: the scheduler, enabled above, picks the component up.
            // The tick count marks the moment from which to wait.
            RequestTick = Source->TickCount;
            return;
        }
        // Bound before GenerateLocal, so a generation that completes within the call is not
        // missed.
        BindGenerated(Component);
        Component->CleanupLocal(true);
        if (!Component->GenerateLocal(true)) Fail(FText::FromString(TEXT("PCG rejected the generation request")));
        return;
    }

    if (bRuntime)
    {
        // Right after the request nothing may be pending merely because the scheduler has not run
        // yet. A request at tick 10 is therefore not accepted as done before tick 12.
        const bool bCaughtUp =
            Source->GetPosition().IsSet() && Source->TickCount >= RequestTick + 2 && !Scheduler->IsRuntimeGenerationPending(Source);
        if (!bCaughtUp) return;
        // Runs once for each runtime component, since the index moves on in the same tick.
        if (bForceGarbageCollectionWhenDone) CollectGarbage(RF_NoFlags, false);
    }
    else if (!bGeneratedSignal)
    {
        // Being idle proves nothing for this kind, as the component may be idle without having
        // finished. Only the generated delegate counts.
        return;
    }
    // The handlers go before the next target starts, so a later cancel of this finished component
    // does not abort the task. The second call removes those of its cells.
    UnbindComponent(Component);
    UnbindAbortHandlers();
    ++CurrentIndex;
    bAwaitingResult = false;
}

void URZ_WorldDebugPreviewPCG::ManualPCGGenerated(UPCGComponent* Component)
{
    // Only the current target is bound to this handler at a time, so a plain flag is enough and
    // Component need not be checked.
    bGeneratedSignal = true;
}

void URZ_WorldDebugPreviewPCG::ManualPCGAborted(UPCGComponent* Component)
{
    // The cancels issued by Settle raise the same delegate and are no failure. Of several real
    // aborts the first reason is kept. TickTask reports it on its next run.
    if (bStopIssued || AbortReason.IsSet()) return;
    const UPCGGraph* Graph = Component ? Component->GetGraph() : nullptr;
    const FString ComponentText = Component ? Component->GetPathName() : FString(TEXT("None"));
    // "None" means a component without a graph, "unavailable" that there was no component to ask.
    const FString GraphText = Component ? (Graph ? Graph->GetPathName() : FString(TEXT("None"))) : FString(TEXT("unavailable"));
    AbortReason = FText::FromString(FString::Printf(TEXT("PCG generation aborted: %s (graph: %s)"), *ComponentText, *GraphText));
    if (URZ_ManualPCGSource* Source = GetManualSource()) Source->SetRuntimeGenerationEnabled(false);
}

FText URZ_WorldDebugPreviewPCG::GetStatusText() const
{
    if (!Targets.IsValidIndex(CurrentIndex)) return FText::GetEmpty();
    const UPCGComponent* Component = Targets[CurrentIndex].Component.Get();
    if (!Component) return FText::GetEmpty();
    const URZ_ManualPCGSource* Source = GetManualSource();
    if (RZ_ManualPCG::IsGeneratedAtRuntime(Component) && Source && !Source->GetPosition().IsSet())
    {
        return FText::FromString(TEXT("Waiting for the native editor camera source; keep a level viewport visible"));
    }
    const AActor* Owner = Component->GetOwner();
    const FString Name = Owner ? Owner->GetName() : Component->GetName();
    return FText::FromString((bAwaitingResult ? FString(TEXT("Awaiting PCG result: ")) : FString(TEXT("Waiting to generate: "))) + Name);
}

bool URZ_WorldDebugPreviewPCG::IsTouched(const FRZ_ManualPCGTarget& Target) const
{
    // bRuntimeOwned keeps the answer that Release once got from the source, so the target stays
    // touched even if the source is gone later.
    if (Target.bRequested || Target.bRuntimeOwned) return true;
    const URZ_ManualPCGSource* Source = GetManualSource();
    return Source && Source->IsRuntimeComponent(Target.Component.Get());
}

bool URZ_WorldDebugPreviewPCG::IsAnyTouchedBusy() const
{
    for (const FRZ_ManualPCGTarget& Target : Targets)
    {
        if (IsTouched(Target) && RZ_ManualPCG::IsBusy(Target.Component.Get())) return true;
    }
    return false;
}

FRZ_WorldDebugPreviewProgress URZ_WorldDebugPreviewPCG::GetProgress() const
{
    FRZ_WorldDebugPreviewProgress Progress;
    for (const FRZ_ManualPCGTarget& Target : Targets)
    {
        const UPCGComponent* Component = Target.Component.Get();
        if (!IsValid(Component) || !IsTouched(Target)) continue;
        bool bCompleted = HasResult(Component);
        // A single cell with a result is enough for the target to count as completed. A target
        // generating anew over old results is counted both as completed and as in progress.
        for (const UPCGComponent* Local : RZ_ManualPCG::GetLocalComponents(Component)) bCompleted |= HasResult(Local);
        Progress.Completed += bCompleted ? 1 : 0;
        Progress.InProgress += RZ_ManualPCG::IsBusy(Component) ? 1 : 0;
    }
    return Progress;
}

bool URZ_WorldDebugPreviewPCG::IsIdle() const
{
    return !IsAnyTouchedBusy();
}

bool URZ_WorldDebugPreviewPCG::Settle()
{
    if (!bStopIssued)
    {
        // Set before the cancels, because a cancel may call ManualPCGAborted at once and must find
        // the flag there. Later calls skip this block and only poll.
        bStopIssued = true;
        for (const FRZ_ManualPCGTarget& Target : Targets)
        {
            if (IsTouched(Target)) CancelWithLocalComponents(Target.Component.Get());
        }
    }
    const URZ_ManualPCGSource* Source = GetManualSource();
    return !IsAnyTouchedBusy() && !(Source && Source->IsRuntimeBusy());
}

void URZ_WorldDebugPreviewPCG::ResetStop()
{
    // Issues the cancels again, which reaches targets touched since the first stop. The result is
    // dropped; callers poll Settle for it.
    bStopIssued = false;
    Settle();
}

bool URZ_WorldDebugPreviewPCG::CleanupStep()
{
    const URZ_ManualPCGSource* Source = GetManualSource();
    if (Source && Source->IsRuntimeBusy()) return false;
    if (!bCleanupIssued)
    {
        // Cleanup waits until nothing touched is generating. It is then issued once, and further
        // calls poll until the components are idle again.
        if (IsAnyTouchedBusy()) return false;
        bCleanupIssued = true;
        for (const FRZ_ManualPCGTarget& Target : Targets)
        {
            UPCGComponent* Component = Target.Component.Get();
            if (IsTouched(Target) && Component) Component->CleanupLocal(true);
        }
    }
    return !IsAnyTouchedBusy();
}

void URZ_WorldDebugPreviewPCG::Release()
{
    // Idempotent: teardown may release a task twice (after a world-change stop); only live
    // bindings are removed, and a target once found among the runtime components stays so.
    UnbindAbortHandlers();
    const URZ_ManualPCGSource* Source = GetManualSource();
    for (FRZ_ManualPCGTarget& Target : Targets)
    {
        UPCGComponent* Component = Target.Component.Get();
        if (Source && Source->IsRuntimeComponent(Component)) Target.bRuntimeOwned = true;
        if (Component) UnbindComponent(Component);
    }
}

void URZ_WorldDebugPreviewPCG::BindAbortHandler(UPCGComponent* Component)
{
    if (!Component) return;
    // Cells can be cancelled by themselves, so each gets the handler as well as the component they
    // belong to.
    TArray<UPCGComponent*> Components{Component};
    Components.Append(RZ_ManualPCG::GetLocalComponents(Component));
    for (UPCGComponent* Each : Components)
    {
        // TickTask comes here on every tick while waiting. Skipping known components keeps each at
        // one handler, and only cells that are new get one.
        if (!Each || BoundComponents.Contains(Each)) continue;
        BoundComponents.Add(Each, Each->OnPCGGraphCancelledExternal.AddUObject(this, &ThisClass::ManualPCGAborted));
    }
}

void URZ_WorldDebugPreviewPCG::UnbindAbortHandlers()
{
    for (const auto& Pair : BoundComponents)
    {
        // The keys are weak, so components destroyed meanwhile are passed over.
        if (UPCGComponent* Component = Pair.Key.Get()) Component->OnPCGGraphCancelledExternal.Remove(Pair.Value);
    }
    BoundComponents.Reset();
}

void URZ_WorldDebugPreviewPCG::BindGenerated(UPCGComponent* Component)
{
    if (!Component || GeneratedBindings.Contains(Component)) return;
    GeneratedBindings.Add(Component, Component->OnPCGGraphGeneratedExternal.AddUObject(this, &ThisClass::ManualPCGGenerated));
}

void URZ_WorldDebugPreviewPCG::UnbindComponent(UPCGComponent* Component)
{
    if (const FDelegateHandle* Generated = GeneratedBindings.Find(Component))
    {
        Component->OnPCGGraphGeneratedExternal.Remove(*Generated);
        GeneratedBindings.Remove(Component);
    }
    if (const FDelegateHandle* Aborted = BoundComponents.Find(Component))
    {
        Component->OnPCGGraphCancelledExternal.Remove(*Aborted);
        BoundComponents.Remove(Component);
    }
}

// ---- Waiting for the runtime scheduler

void URZ_WorldDebugPreviewWaitPCG::OnStartTask()
{
    bStarted = true;
    if (URZ_ManualPCGSource* Source = GenerationSource.Get())
    {
        // If the source is already gone, nothing happens here and the first tick fails the task.
        Source->SetRuntimeGenerationEnabled(true);
        StartTick = Source->TickCount;
    }
}

void URZ_WorldDebugPreviewWaitPCG::TickTask()
{
    if (bFinished) return;
    URZ_ManualPCGSource* Source = GenerationSource.Get();
    const UPCGSubsystem* Scheduler = FindRuntimeScheduler(GetWorld());
    if (!Source || !Scheduler)
    {
        Fail(FText::FromString(TEXT("PCG source or scheduler unavailable")));
        return;
    }
    // The same margin of two ticks as for a single runtime component, but here for whatever the
    // scheduler still has pending for this source.
    if (Source->GetPosition().IsSet() && Source->TickCount >= StartTick + 2 && !Scheduler->IsRuntimeGenerationPending(Source)) FinishOnce();
}
