/*
 * Runs one behavior tree instance for an actor that has authority, ticking it at the component's
 * own rate. Requests to start, restart, rebuild or reconfigure mostly set flags or a waiting
 * Replacement and stop the current tree; a later Advance carries them out through Reconcile once
 * the instance is no longer busy. An error is latched and holds back further starts until a
 * restart, a rebuild or a new configuration clears it. When the component is cleaned up, an
 * instance that is still busy is handed to the runtime subsystem to finish.
 */
#include "BehaviorTree/RZ_BtComponent.h"

#include "Async/TaskGraphInterfaces.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtRuntimeSubsystem.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(EBtComponentState)
    .Value("Uninitialized", EBtComponentState::Uninitialized)
    .Value("Stopped", EBtComponentState::Stopped)
    .Value("Running", EBtComponentState::Running)
    .Value("Stopping", EBtComponentState::Stopping)
    .Value("Paused", EBtComponentState::Paused)
    .Value("Faulted", EBtComponentState::Faulted);

IMPLEMENT_CLASS(URZ_BtComponent)
    .Property("DefinitionFactory", &ThisClass::DefinitionFactory, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("ContextFactory", &ThisClass::ContextFactory, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("bStartAutomatically", &ThisClass::bStartAutomatically, CPF_Edit | CPF_BlueprintVisible)
    .Property("bAutomaticTick", &ThisClass::bAutomaticTick, CPF_Edit | CPF_BlueprintVisible)
    .Property("Instance", &ThisClass::Instance, CPF_Transient)
    .Property("Replacement", &ThisClass::Replacement, CPF_Transient)
    .Property("LastError", &ThisClass::LastError, CPF_Transient)
    .Function("Advance", &ThisClass::Advance, FUNC_BlueprintCallable, {"DeltaTime"})
    .Function("Configure", &ThisClass::Configure, FUNC_BlueprintCallable, {"Definition", "Context"})
    .Function("ConfigureFactories", &ThisClass::ConfigureFactories, FUNC_BlueprintCallable, {"InDefinitionFactory", "InContextFactory"})
    .Function("RebuildDefinition", &ThisClass::RebuildDefinition, FUNC_BlueprintCallable)
    .Function("SetTickRate", &ThisClass::SetTickRate, FUNC_BlueprintCallable, {"Hertz"})
    .Function("GetTickRate", &ThisClass::GetTickRate, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetStopCount", &ThisClass::SetStopCount, FUNC_BlueprintCallable, {"Source", "Count"})
    .Function("HasStopReasons", &ThisClass::HasStopReasons, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("PauseBrain", &ThisClass::PauseBrain, FUNC_BlueprintCallable, {"Reason"})
    .Function("ResumeBrain", &ThisClass::ResumeBrain, FUNC_BlueprintCallable, {"Reason"})
    .Function("DebugStep", &ThisClass::DebugStep, FUNC_BlueprintCallable)
    .Function("GetInstance", &ThisClass::GetInstance, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetLastError", &ThisClass::GetLastError, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetState", &ThisClass::GetState, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsAuthorityOwner", &ThisClass::IsAuthorityOwner, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Event("IsContextReady", &ThisClass::IsContextReady_Implementation, FUNC_Const);

namespace
{
bool IsConcreteContextFactory(const UClass* Class)
{
    return Class && Class->IsChildOf(UBtContextFactory::StaticClass()) &&
           !Class->HasAnyClassFlags(CLASS_Abstract | CLASS_Deprecated | CLASS_NewerVersionExists);
}

void ResetAndDrop(TObjectPtr<UBtInstance>& Slot)
{
    if (Slot) Slot->Reset();
    Slot = nullptr;
}
}

URZ_BtComponent::URZ_BtComponent()
{
    // BuildFromFactories needs a concrete class here, so the base factory serves until another is
    // set.
    ContextFactory = UBtContextFactory::StaticClass();
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bStartWithTickEnabled = true;
}

// Being inside a call counts as busy even without active work, because resetting or replacing an
// instance must not happen beneath its own call.
bool URZ_BtComponent::IsBusy(const UBtInstance* Candidate)
{
    return Candidate && (Candidate->IsInsideCall() || Candidate->HasActiveWork());
}

bool URZ_BtComponent::IsAuthorityOwner() const
{
    // bEndingPlay makes this false as soon as the end of play begins, so nothing can be started or
    // configured during cleanup.
    const AActor* Owner = GetOwner();
    return IsInGameThread() && !bEndingPlay && IsValid(Owner) && !Owner->IsActorBeingDestroyed() && Owner->HasAuthority() &&
           Owner->GetNetMode() != NM_Client;
}

bool URZ_BtComponent::IsContextReady() const
{
    // A class that is not native may override the event in script, so it goes through the
    // reflected call; a native one takes the direct call, which is cheaper for a check made this
    // often.
    if (!GetClass()->HasAnyClassFlags(CLASS_Native)) return ProcessEventWithArgs<bool>(const_cast<URZ_BtComponent*>(this), TEXT("IsContextReady"));
    return IsContextReady_Implementation();
}

// While the brain has a slot the schedule holds the time, otherwise the component's own field
// does. The reference points into an array that grows and is compacted, so it must not be kept
// across code that may register brains.
double& URZ_BtComponent::GatheredTime()
{
    return ScheduleOwner ? ScheduleOwner->GetSchedule().Accumulators[ScheduleSlot] : TickAccumulator;
}

void URZ_BtComponent::SetSteady(bool bSteady)
{
    if (ScheduleOwner) ScheduleOwner->GetSchedule().Steady[ScheduleSlot] = bSteady ? 1 : 0;
}

// True means that the schedule has taken the time and the frame needs nothing more. During an
// advance or a configuration the schedule is not asked at all.
bool URZ_BtComponent::GatherIfNotDue(double DeltaTime)
{
    return ScheduleOwner && !bAdvancing && !bConfiguring && ScheduleOwner->GetSchedule().GatherIfNotDue(ScheduleSlot, DeltaTime);
}

void URZ_BtComponent::ShutdownInstance()
{
    // Every change that can end a steady run comes through here (or through the instance telling it).
    SetSteady(false);
    // Until its instance ticks again (every change of instance comes through here first), the record of
    // the memory this brain's frames read is of no use.
    ForgetFrameLines();
    // Stopping may leave work that still has to be cancelled. Advance keeps ticking the stopped
    // instance until that work is gone.
    if (Instance && (Instance->GetState() == EBtInstanceState::Running || Instance->HasActiveWork())) Instance->Stop(EBtExitReason::Shutdown);
    // Time gathered for the stopped tree is dropped, so it cannot make a later tick due early.
    GatheredTime() = 0.0;
}

// Count replaces the source's earlier value instead of adding to it: 2 and then 1 leaves 1, and
// zero or less removes the source. Sources are independent, and the brain can run only when none
// is left.
void URZ_BtComponent::SetStopCount(FName Source, int32 Count)
{
    if (Source.IsNone()) return;
    if (Count >= 1)
    {
        StopReasons.Add(Source, Count);
        bHasStopReasons = true;
        ShutdownInstance();
    }
    else
    {
        StopReasons.Remove(Source);
        // Nothing is started here; the next Advance finds the reasons gone and starts the tree.
        bHasStopReasons = !StopReasons.IsEmpty();
    }
}

bool URZ_BtComponent::SetTickRate(double Hertz)
{
    // A rate of zero would make the interval infinite, and 1000 Hz gives the shortest one allowed,
    // a millisecond.
    if (!FMath::IsFinite(Hertz) || Hertz <= 0.0 || Hertz > 1000.0) return false;
    TickRate = Hertz;
    // The schedule holds its own copy of the interval. Gathered time stays, so 0.15 s gathered at
    // 5 Hz is due at once after a change to 10 Hz.
    if (ScheduleOwner) ScheduleOwner->GetSchedule().Intervals[ScheduleSlot] = 1.0 / Hertz;
    return true;
}

// Only records the wish; the instance is built and started by StartIfWanted during an Advance.
void URZ_BtComponent::StartLogic()
{
    if (IsAuthorityOwner()) bRunRequested = true;
}

void URZ_BtComponent::RestartLogic()
{
    if (!IsAuthorityOwner()) return;
    bRunRequested = true;
    // The flag matters most for a faulted tree, which ReconcileSwap initializes anew; a tree that
    // merely stopped is started again as it is.
    bRestartRequested = true;
    ShutdownInstance();
}

void URZ_BtComponent::StopLogic(const FString& Reason)
{
    // The instance itself is kept, as is a waiting Replacement or rebuild, and these take effect
    // in a later Advance.
    bRunRequested = false;
    bRestartRequested = false;
    ShutdownInstance();
}

void URZ_BtComponent::PauseLogic(const FString& Reason)
{
    // The tree is stopped, not frozen in place: after ResumeLogic it goes through Start again.
    bPaused = true;
    ShutdownInstance();
}

void URZ_BtComponent::ResumeLogic(const FString& Reason)
{
    bPaused = false;
}

bool URZ_BtComponent::IsRunning() const
{
    return IsAuthorityOwner() && Instance && Instance->GetState() == EBtInstanceState::Running;
}

// May run twice, from EndPlay and again from OnComponentDestroyed. The second pass finds no
// instance and no registration left and changes nothing more.
void URZ_BtComponent::Cleanup()
{
    StopLogic(TEXT("Cleanup"));
    UBtRuntimeSubsystem* Subsystem = UBtRuntimeSubsystem::Get();
    // StopLogic has already zeroed the gathered time in the slot, so Unregister copies zero back
    // into the component.
    if (bEndingPlay && Subsystem && bRegistered)
    {
        Subsystem->Unregister(this);
        bRegistered = false;
    }
    if (Instance)
    {
        Instance->Stop(EBtExitReason::OwnerInvalidated);
        // A node may have ended the play from inside this instance's own tick, where a reset is
        // not possible; the subsystem then ticks it to its end.
        if (Subsystem && IsBusy(Instance)) Subsystem->Retire(Instance);
        else if (Subsystem) Instance->Reset();
    }
    Instance = nullptr;
    ResetAndDrop(Replacement);
}

void URZ_BtComponent::BeginPlay()
{
    Super::BeginPlay();
    // Cleared so that a component which begins play again after an end regains its authority
    // checks and registers anew.
    bEndingPlay = false;
    if (UBtRuntimeSubsystem* Subsystem = UBtRuntimeSubsystem::Get(); Subsystem && !bRegistered)
    {
        Subsystem->Register(this);
        bRegistered = true;
    }
    if (bStartAutomatically) StartLogic();
}

void URZ_BtComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Must precede Cleanup, which gives up the schedule slot only when this is set.
    bEndingPlay = true;
    Cleanup();
    Super::EndPlay(EndPlayReason);
}

void URZ_BtComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
    bEndingPlay = true;
    Cleanup();
    Super::OnComponentDestroyed(bDestroyingHierarchy);
}

void URZ_BtComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    // The brains tick in about the order they registered: the memory of one a few slots on is asked
    // for now, so that in a large world it is on its way while the brains between run.
    if (ScheduleOwner) ScheduleOwner->GetSchedule().AskAhead(ScheduleSlot, DeltaTime);
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    // With automatic ticking off, the tree moves only when something else calls Advance.
    if (bAutomaticTick) Advance(DeltaTime);
}

FString URZ_BtComponent::GetDebugInfoString() const
{
    return FString::Printf(TEXT("RZBehaviorTree state=%d rate=%.3g Hz stop sources=%d error=%s"), static_cast<int32>(GetState()), TickRate,
                           StopReasons.Num(), *LastError);
}

bool URZ_BtComponent::Configure(UBtDefinition* Definition, UBtContext* Context)
{
    if (!IsAuthorityOwner() || bAdvancing || bConfiguring || !IsValid(Context) || Context->Owner.Get() != GetOwner())
    {
        LastError = TEXT("Configuration requires authority, this owner and a non-reentrant call.");
        return false;
    }
    TGuardValue<bool> Configuring(bConfiguring, true);
    UBtInstance* Created = NewObject<UBtInstance>(GetTransientPackage());
    // The new instance is initialized before anything of the old one is touched, so a failed
    // configuration leaves the running tree as it was.
    if (!Created->Initialize(Definition, Context))
    {
        LastError = Created->GetLastError();
        return false;
    }
    // An earlier replacement still waiting here was never started and simply gives way to the
    // newer one.
    ResetAndDrop(Replacement);
    Replacement = Created;
    Created->SetComponent(this);
    // A rebuild left pending would make ReconcileSwap drop the new instance right after installing
    // it.
    bRebuildRequested = false;
    bErrorLatched = false;
    bRestartRequested = false;
    LastError.Empty();
    // The old tree may need time to wind down; until it is idle the new one waits in Replacement.
    ShutdownInstance();
    return true;
}

bool URZ_BtComponent::ConfigureFactories(TSubclassOf<UBtDefinitionFactory> InDefinitionFactory, TSubclassOf<UBtContextFactory> InContextFactory)
{
    if (!IsAuthorityOwner() || bConfiguring || bAdvancing) return false;
    const TCHAR* const Required = TEXT("Valid definition/context factories and runtime subsystem are required.");
    UBtRuntimeSubsystem* Subsystem = UBtRuntimeSubsystem::Get();
    if (!Subsystem)
    {
        LastError = Required;
        return false;
    }
    FString Error;
    UBtDefinition* Definition = Subsystem->GetDefinition(InDefinitionFactory, Error);
    // The context class is checked before its default object is used below. GetDefinition may fail
    // with an empty error text, in which case the general one is reported.
    if (!Definition || !IsConcreteContextFactory(InContextFactory.Get()))
    {
        LastError = Error.IsEmpty() ? FString(Required) : Error;
        return false;
    }
    FString ContextError;
    UBtContext* Context = InContextFactory.GetDefaultObject()->CreateContext(GetOwner(), ContextError);
    if (!Context)
    {
        LastError = ContextError.IsEmpty() ? FString(TEXT("Context factory rejected the owner.")) : ContextError;
        return false;
    }
    if (!Configure(Definition, Context)) return false;
    // The factories are stored only after success, so a later RebuildDefinition does not pick up a
    // pair that was turned down.
    DefinitionFactory = InDefinitionFactory;
    ContextFactory = InContextFactory;
    return true;
}

void URZ_BtComponent::RebuildDefinition()
{
    // With no instance, no replacement and no wish to run there is nothing to rebuild; a later
    // start builds from the factories anyway.
    if (!IsAuthorityOwner() || !(Instance || Replacement || bRunRequested)) return;
    if (DefinitionFactory.Get())
    {
        bRebuildRequested = true;
        // The rebuild creates a new instance, which makes a restart of the old one pointless.
        bRestartRequested = false;
        ResetAndDrop(Replacement);
    }
    else
    {
        LastError = TEXT("Cannot rebuild a directly configured definition; configure a new definition or a factory.");
        bErrorLatched = true;
    }
    ShutdownInstance();
}

void URZ_BtComponent::FailBuild(const FString& Error)
{
    LastError = Error;
    // Without the latch CanRun would stay true, and the failing factories would run again on each
    // Advance.
    bErrorLatched = true;
    ShutdownInstance();
}

bool URZ_BtComponent::BuildFromFactories()
{
    const TCHAR* const Missing = TEXT("Missing definition/context factory or runtime subsystem.");
    UBtRuntimeSubsystem* Subsystem = UBtRuntimeSubsystem::Get();
    if (!Subsystem)
    {
        FailBuild(Missing);
        return false;
    }
    FString Error;
    UBtDefinition* Definition = Subsystem->GetDefinition(DefinitionFactory, Error);
    if (!Definition || !IsConcreteContextFactory(ContextFactory.Get()))
    {
        FailBuild(Error.IsEmpty() ? FString(Missing) : Error);
        return false;
    }
    FString ContextError;
    UBtContext* Context = ContextFactory.GetDefaultObject()->CreateContext(GetOwner(), ContextError);
    UBtInstance* Created = NewObject<UBtInstance>(GetTransientPackage());
    // The context must belong to this component's owner, since a factory could return one made for
    // another actor. Instance is set only once initialization has succeeded.
    if (Context && Context->Owner.Get() == GetOwner() && Created->Initialize(Definition, Context))
    {
        Instance = Created;
        Created->SetComponent(this);
        return true;
    }
    // The most specific text wins: first the context factory's, then the instance's, then the
    // fixed one.
    FString Text = !ContextError.IsEmpty() ? ContextError : Created->GetLastError();
    FailBuild(Text.IsEmpty() ? FString(TEXT("Context factory returned null or a foreign owner.")) : Text);
    return false;
}

bool URZ_BtComponent::CanRun() const
{
    // The readiness check may be a reflected call, so it comes after the plain flags.
    return bRunRequested && !bPaused && !HasStopReasons() && !bErrorLatched && IsContextReady();
}

// Applies waiting requests in a fixed order: replacement, rebuild, restart. Reconcile calls it
// only when the instance is not busy, which is what allows the resets here.
void URZ_BtComponent::ReconcileSwap()
{
    if (Replacement)
    {
        if (Instance) Instance->Reset();
        Instance = Replacement;
        Replacement = nullptr;
    }
    if (bRebuildRequested)
    {
        // The slot is left empty on purpose; StartIfWanted then builds from the factories if the
        // brain may run.
        ResetAndDrop(Instance);
        bRebuildRequested = false;
        bErrorLatched = false;
        LastError.Empty();
    }
    if (!bRestartRequested) return;
    bRestartRequested = false;
    bErrorLatched = false;
    LastError.Empty();
    // A stopped instance can be started again as it is. Only a faulted one needs the reset and the
    // new initialization below.
    if (!Instance || Instance->GetState() != EBtInstanceState::Faulted) return;
    // Definition and context are taken before the reset, because Initialize needs both again
    // afterwards.
    UBtDefinition* Definition = Instance->GetDefinition();
    UBtContext* Context = Instance->GetContext();
    Instance->Reset();
    if (!Instance->Initialize(Definition, Context))
    {
        LastError = Instance->GetLastError();
        bErrorLatched = true;
        ShutdownInstance();
    }
}

void URZ_BtComponent::StartIfWanted()
{
    if (!CanRun()) return;
    const UBtRuntimeSubsystem* Subsystem = UBtRuntimeSubsystem::Get();
    // A new tree never overlaps the cleanup of this owner's old one.
    if (Subsystem && Subsystem->HasBusyRetiredInstanceOf(GetOwner())) return;
    // Factories are asked only when there is no instance, so one that was configured directly is
    // used as it stands.
    if ((Instance || BuildFromFactories()) && Instance->GetState() == EBtInstanceState::Stopped)
    {
        Instance->Start();
        GatheredTime() = 0.0;
    }
}

void URZ_BtComponent::Reconcile()
{
    // The cheap answers first: a running tree is busy, and most frames end here.
    if (bConfiguring || IsBusy(Instance) || !IsAuthorityOwner()) return;
    // Swapping and building run factory and context code. The guard makes Advance, Configure and
    // ConfigureFactories turn back if that code calls them while Instance is changing.
    TGuardValue<bool> Configuring(bConfiguring, true);
    ReconcileSwap();
    StartIfWanted();
}

void URZ_BtComponent::LatchInstanceFault()
{
    bErrorLatched = true;
    LastError = Instance->GetLastError();
}

void URZ_BtComponent::Advance(double DeltaTime)
{
    if (bAdvancing || bConfiguring || GatherIfNotDue(DeltaTime)) return;
    TGuardValue<bool> Advancing(bAdvancing, true);
    if (!IsAuthorityOwner())
    {
        ShutdownInstance();
        // Losing authority must not leave cancellations hanging, so the stopped tree is still
        // ticked; an unusable delta counts as zero.
        if (Instance && Instance->HasActiveWork()) Instance->Tick(FMath::IsFinite(DeltaTime) && DeltaTime > 0.0 ? DeltaTime : 0.0);
        return;
    }
    // The sum is tested as well, since two finite values can add up to infinity, and the gathered
    // time would then stay infinite.
    if (!FMath::IsFinite(DeltaTime) || DeltaTime < 0.0 || !FMath::IsFinite(GatheredTime() + DeltaTime))
    {
        LastError = TEXT("Advance requires finite nonnegative elapsed game time.");
        bErrorLatched = true;
        ShutdownInstance();
        return;
    }
    if (IsSteadilyRunning())
    {
        // Nothing below the checks would act: no shutdown, no stopping tree to finish, no fault to
        // latch, and a reconciliation with nothing to swap, rebuild, restart or start. The authority
        // found above still holds, since nothing has run since. Until something changes that (each such
        // change clears the mark), the frames whose tick is not due only gather time.
        SetSteady(true);
        GatherTime(DeltaTime);
        return;
    }
    // From here the order matters: stop a tree that may not run, let its cancellations advance,
    // latch a fault, and only then reconcile, so that a tree which becomes idle in this frame can
    // be replaced in it.
    if (Instance && (bPaused || HasStopReasons() || !bRunRequested || !IsContextReady())) ShutdownInstance();
    if (Instance && Instance->GetState() != EBtInstanceState::Running && Instance->HasActiveWork()) Instance->Tick(DeltaTime);
    // With a restart, rebuild or replacement waiting, the faulted tree is on its way out.
    // ReconcileSwap does not clear the latch for a replacement, so latching now would keep the new
    // tree from starting.
    if (Instance && Instance->GetState() == EBtInstanceState::Faulted && !bRestartRequested && !bRebuildRequested && !Replacement)
    {
        LatchInstanceFault();
    }
    Reconcile();
    // A tree started by this very call is running by now and receives the frame's time below.
    if (!IsRunning()) return;
    GatherTime(DeltaTime);
}

// Must cover each condition that the slower path of Advance acts on; one left out would go
// unnoticed while the steady mark is set.
bool URZ_BtComponent::IsSteadilyRunning() const
{
    return Instance && Instance->GetState() == EBtInstanceState::Running && !Replacement && !bRebuildRequested && !bRestartRequested &&
           !bPaused && !HasStopReasons() && bRunRequested && IsContextReady();
}

void URZ_BtComponent::GatherTime(double DeltaTime)
{
    double& Gathered = GatheredTime();
    Gathered += DeltaTime;
    // At 10 Hz with frames of 0.04 s, the sums 0.04 and 0.08 wait and 0.12 ticks the tree with the
    // full 0.12, leaving no remainder. The slack keeps rounding in the sum from delaying a due
    // tick by a frame.
    if (Gathered + FBtBrainSchedule::DueSlack < 1.0 / TickRate) return;
    const double Elapsed = Gathered;
    // Zeroed before the tick, because nodes may register or unregister brains and the reference
    // may no longer be good afterwards.
    Gathered = 0.0;
    // A node may end this brain's play inside the tick (it despawns its own creature, or destroys the
    // brain): Cleanup then lets go of Instance, stopping it with OwnerInvalidated and handing it to the
    // runtime subsystem while it is still ticking. The tick finishes on the instance it started with,
    // and the brain reads its own Instance again afterwards.
    UBtInstance* const Ticking = Instance;
    Ticking->Tick(Elapsed);
    if (Instance != Ticking) return;
    if (Ticking->GetState() == EBtInstanceState::Faulted) LatchInstanceFault();
    NoteFrameLines();
}

void URZ_BtComponent::ForgetFrameLines()
{
    if (ScheduleOwner) ScheduleOwner->GetSchedule().Lines[ScheduleSlot].Clear();
}

void URZ_BtComponent::NoteFrameLines() const
{
    if (!ScheduleOwner) return;
    FBtBrainLines& Lines = ScheduleOwner->GetSchedule().Lines[ScheduleSlot];
    // The memory stays where it is while the instance does (a change of instance forgets the record),
    // so the first tick of each instance notes it.
    if (Lines.Count != 0) return;
    Lines.Clear();
    // A frame that is not due: the object's start (its class's table, the flags the tick function's
    // validity check reads, and the class, whose flags a due frame's readiness check reads), its tick
    // function, and the fields read before the schedule answers.
    Lines.Add(this, static_cast<size_t>(static_cast<const char*>(GetFieldsThroughClass()) - reinterpret_cast<const char*>(this)));
    // The whole tick function is noted, as its checks run on frames that are not due too.
    Lines.Add(&PrimaryComponentTick, sizeof(PrimaryComponentTick));
    // Spans the bytes from bAutomaticTick to the end of bRegistered, so it depends on the order in
    // which the class declares its fields: one moved out of that range is no longer noted.
    Lines.Add(&bAutomaticTick, static_cast<size_t>(reinterpret_cast<const char*>(&bRegistered + 1) - reinterpret_cast<const char*>(&bAutomaticTick)));
    // What was added so far is wanted on each frame; what NoteDueLines adds after the mark is for
    // frames whose tick is due.
    Lines.MarkEveryFrame();
    NoteDueLines(Lines);
}

void URZ_BtComponent::NoteDueLines(FBtBrainLines& Lines) const
{
    // The component's state flags and owner (the fields after bReplicates, which the tick function's checks
    // read) and the fields of its own a frame reads, from Instance to the rate (its class adds its own).
    Lines.Add(&bReplicates, 2 * sizeof(void*));
    // This range, too, follows the declaration order, from Instance to the end of TickRate.
    Lines.Add(&Instance, static_cast<size_t>(reinterpret_cast<const char*>(&TickRate + 1) - reinterpret_cast<const char*>(&Instance)));
    if (const UBtInstance* Current = Instance.Get()) Current->NoteTickLines(Lines);
}

// The order decides when several states apply. A faulted tree with work left reports Stopping
// until that work ends, and a latched error hides a pause.
EBtComponentState URZ_BtComponent::GetState() const
{
    if (Instance && Instance->GetState() != EBtInstanceState::Running && Instance->HasActiveWork()) return EBtComponentState::Stopping;
    if (bErrorLatched || (Instance && Instance->GetState() == EBtInstanceState::Faulted)) return EBtComponentState::Faulted;
    if (IsRunning()) return EBtComponentState::Running;
    if (bPaused) return EBtComponentState::Paused;
    if (Instance || Replacement) return EBtComponentState::Stopped;
    return EBtComponentState::Uninitialized;
}

// Runs a paused brain for a single tick and pauses it again. It refuses while cancelled work is
// left over, since that would use up the step without starting the tree.
bool URZ_BtComponent::DebugStep()
{
    if (!IsAuthorityOwner() || !bPaused || !bRunRequested || bErrorLatched || bAdvancing || bConfiguring || HasStopReasons() ||
        !IsContextReady() || (Instance && Instance->HasActiveWork()))
    {
        return false;
    }
    // Advance may build or swap the instance, whose tick number cannot be compared with the old
    // one's, so the identity is remembered along with the number.
    const UBtInstance* Before = Instance.Get();
    const int64 TickBefore = Before ? Before->GetTickNumber() : 0;
    bPaused = false;
    // One full interval makes the tick due at once, although starting the tree has just zeroed its
    // gathered time: at 10 Hz, 0.1 s meets the interval of 0.1 s.
    Advance(1.0 / TickRate);
    PauseLogic(TEXT("Debugger step complete"));
    return Instance && (Instance.Get() != Before || Instance->GetTickNumber() > TickBefore);
}
