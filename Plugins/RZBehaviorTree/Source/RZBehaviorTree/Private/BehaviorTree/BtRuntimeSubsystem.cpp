/*
 * Holds what behavior tree brains share: definitions cached per factory class, the schedule in
 * which brains gather their time, and retired instances whose work has not ended yet. Components
 * and the arrays inside Schedule run in parallel, so one slot index addresses the same brain in
 * each of them, and the brain stores that index itself. Register appends a slot, Unregister blanks
 * it, and Sweep closes the gaps and tells each moved brain its new index. After a world's actors
 * have ticked, retired instances are advanced until their work ends or is forced out.
 */
#include "BehaviorTree/BtRuntimeSubsystem.h"

#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/RZ_BtComponent.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UBtRuntimeSubsystem)
    .Property("Definitions", &ThisClass::Definitions, CPF_Transient)
    .Property("Retired", &ThisClass::Retired, CPF_Transient)
    .Function("InvalidateDefinitions", &ThisClass::InvalidateDefinitions, FUNC_BlueprintCallable)
    .Function("GetPendingCleanupCount", &ThisClass::GetPendingCleanupCount, FUNC_BlueprintCallable | FUNC_BlueprintPure);

UBtRuntimeSubsystem* UBtRuntimeSubsystem::Get()
{
    return GEngine ? GEngine->GetEngineSubsystem<UBtRuntimeSubsystem>() : nullptr;
}

void UBtRuntimeSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    PostActorTickHandle = FWorldDelegates::OnWorldPostActorTick.AddUObject(this, &ThisClass::HandleWorldPostActorTick);
}

void UBtRuntimeSubsystem::HandleWorldPostActorTick(UWorld* World, ELevelTick TickType, float DeltaSeconds)
{
    if (IsTickable()) Tick(DeltaSeconds, World);
}

void UBtRuntimeSubsystem::Deinitialize()
{
    FWorldDelegates::OnWorldPostActorTick.Remove(PostActorTickHandle);
    Definitions.Empty();
    // Get(true) also yields brains already marked as garbage, so they too stop pointing at this
    // subsystem. Unregister copies gathered time back out of the schedule, which is why the
    // schedule is emptied only after this loop.
    for (const TWeakObjectPtr<URZ_BtComponent>& Entry : TArray<TWeakObjectPtr<URZ_BtComponent>>(Components))
    {
        if (URZ_BtComponent* Brain = Entry.Get(true)) Unregister(Brain);
    }
    Components.Empty();
    Schedule = FBtBrainSchedule();
    NextSweepAt = MinSweepAt;
    Retired.Empty();
    Super::Deinitialize();
}

void UBtRuntimeSubsystem::InvalidateDefinitions()
{
    // The cache goes first, so that a brain rebuilding afterwards cannot be handed the old
    // definition.
    Definitions.Empty();
    // A rebuild stops running trees, and what that sets off may register brains and so grow or
    // sweep Components; the walk therefore uses a copy.
    const TArray<TWeakObjectPtr<URZ_BtComponent>> Registered = Components;
    for (const TWeakObjectPtr<URZ_BtComponent>& Component : Registered)
    {
        if (URZ_BtComponent* Live = Component.Get()) Live->RebuildDefinition();
    }
}

UBtDefinition* UBtRuntimeSubsystem::GetDefinition(TSubclassOf<UBtDefinitionFactory> FactoryClass, FString& OutError)
{
    UClass* Class = FactoryClass.Get();
    if (!Class || Class->HasAnyClassFlags(CLASS_Abstract | CLASS_Deprecated | CLASS_NewerVersionExists))
    {
        OutError = TEXT("A concrete definition factory is required.");
        return nullptr;
    }
    if (const TObjectPtr<UBtDefinition>* Cached = Definitions.Find(FactoryClass)) return Cached->Get();
    if (FactoriesInProgress.Contains(FactoryClass))
    {
        OutError = TEXT("Recursive definition factory invocation.");
        return nullptr;
    }
    // The mark stands only while Build runs. A factory that asks for its own class, directly or
    // through another factory, gets an error instead of endless recursion.
    FactoriesInProgress.Add(FactoryClass);
    UBtDefinition* Built = Class->GetDefaultObject<UBtDefinitionFactory>()->Build();
    FactoriesInProgress.Remove(FactoryClass);
    if (!Built)
    {
        OutError = TEXT("Definition factory returned null.");
        return nullptr;
    }
    // A failed definition is not cached, so the next request runs the factory again.
    if (!IsValid(Built) || !Built->IsCompiled())
    {
        OutError = Built->GetLastError();
        return nullptr;
    }
    Definitions.Add(FactoryClass, Built);
    return Built;
}

void UBtRuntimeSubsystem::Register(URZ_BtComponent* Component)
{
    if (!Component || Component->ScheduleOwner == this) return;
    // Leaving the old owner first brings the gathered time back into TickAccumulator, from where
    // it is copied into the new slot below.
    if (Component->ScheduleOwner) Component->ScheduleOwner->Unregister(Component);
    // Slots of brains that went (unregistered, or gone without unregistering) are dropped once the
    // list has doubled since the last sweep (at least 64 long): it never holds more than twice what that
    // sweep left, and no frame walks every brain.
    if (Components.Num() >= NextSweepAt)
    {
        Sweep();
        // If 50 brains were kept, the next sweep waits for 100 slots; if 20 were kept, the minimum
        // applies instead of 40.
        NextSweepAt = FMath::Max(MinSweepAt, 2 * Components.Num());
    }
    // The five arrays must grow together, since this index is used for all of them.
    const int32 Slot = Components.Add(Component);
    Schedule.Intervals.Add(1.0 / Component->GetTickRate());
    Schedule.Accumulators.Add(Component->TickAccumulator);
    Schedule.Steady.Add(0);
    Schedule.Lines.AddDefaulted();
    Component->ScheduleOwner = this;
    Component->ScheduleSlot = Slot;
}

void UBtRuntimeSubsystem::Unregister(URZ_BtComponent* Component)
{
    if (!Component || Component->ScheduleOwner != this) return;
    const int32 Slot = Component->ScheduleSlot;
    if (ensure(Components.IsValidIndex(Slot) && Components[Slot].Get(true) == Component))
    {
        // The brain keeps its gathered time while it has no slot.
        Component->TickAccumulator = Schedule.Accumulators[Slot];
        // The slot is blanked rather than removed, because removal would shift the brains behind
        // it while they still hold their old indices.
        Components[Slot] = nullptr;
        Schedule.Steady[Slot] = 0;
        Schedule.Lines[Slot].Clear();
    }
    Component->ScheduleOwner = nullptr;
    Component->ScheduleSlot = INDEX_NONE;
}

// Compacts in place: Slot reads, Kept writes and never runs ahead of Slot, so a move overwrites
// only entries already dealt with. Slots A, empty, B, C become A, B, C, with B told it is now 1
// and C told it is now 2.
void UBtRuntimeSubsystem::Sweep()
{
    int32 Kept = 0;
    for (int32 Slot = 0; Slot < Components.Num(); ++Slot)
    {
        // A brain marked as garbage still exists and still names its slot: it is let go here, so that
        // neither its own end nor a later unregistration reaches a slot that now belongs to another.
        URZ_BtComponent* Brain = Components[Slot].Get(true);
        // A slot counts as taken only while its brain names this subsystem and this very index.
        if (!Brain || Brain->ScheduleOwner != this || Brain->ScheduleSlot != Slot) continue;
        if (!IsValid(Brain))
        {
            Brain->TickAccumulator = Schedule.Accumulators[Slot];
            Brain->ScheduleOwner = nullptr;
            Brain->ScheduleSlot = INDEX_NONE;
            continue;
        }
        if (Kept != Slot)
        {
            Components[Kept] = Components[Slot];
            Schedule.Intervals[Kept] = Schedule.Intervals[Slot];
            Schedule.Accumulators[Kept] = Schedule.Accumulators[Slot];
            Schedule.Steady[Kept] = Schedule.Steady[Slot];
            Schedule.Lines[Kept] = Schedule.Lines[Slot];
            Brain->ScheduleSlot = Kept;
        }
        ++Kept;
    }
    Components.SetNum(Kept);
    Schedule.Intervals.SetNum(Kept);
    Schedule.Accumulators.SetNum(Kept);
    Schedule.Steady.SetNum(Kept);
    Schedule.Lines.SetNum(Kept);
}

void UBtRuntimeSubsystem::Retire(UBtInstance* Instance)
{
    if (Instance) Retired.Add(Instance);
}

// Lets a component hold back a new tree while an earlier one of the same owner is still cleaning
// up.
bool UBtRuntimeSubsystem::HasBusyRetiredInstanceOf(const UObject* Owner) const
{
    return Retired.ContainsByPredicate([Owner](const TObjectPtr<UBtInstance>& Instance) {
        const UBtContext* Context = Instance ? Instance->GetContext() : nullptr;
        return Context && Context->Owner.Get() == Owner && (Instance->HasActiveWork() || Instance->IsInsideCall());
    });
}

bool UBtRuntimeSubsystem::TickRetired(UBtInstance& Instance, float DeltaTime)
{
    const UBtContext* Context = Instance.GetContext();
    const UWorld* World = Context ? Context->GetWorld() : nullptr;
    // The context's own world decides the elapsed time, and a paused one gives zero. The passed
    // delta serves only an instance without a world, with negative values raised to zero.
    const double Elapsed = World ? (World->IsPaused() ? 0.0 : World->GetDeltaSeconds()) : FMath::Max(0.0, static_cast<double>(DeltaTime));
    Instance.Tick(Elapsed);
    // Nodes that never acknowledge are forced out once their timeout has passed.
    if (Instance.HasActiveWork() && Instance.HasCancellationTimedOut()) Instance.ForceRelease();
    if (Instance.HasActiveWork()) return false;
    Instance.Reset();
    return true;
}

void UBtRuntimeSubsystem::Tick(float DeltaTime, const UWorld* World)
{
    if (bTicking) return;
    TGuardValue<bool> Ticking(bTicking, true);
    // Walking backwards lets RemoveAt close a gap without skipping an entry. An instance retired
    // during one of these ticks lands behind Index and waits for the next call.
    for (int32 Index = Retired.Num() - 1; Index >= 0; --Index)
    {
        UBtInstance* Instance = Retired[Index].Get();
        const UBtContext* Context = Instance ? Instance->GetContext() : nullptr;
        const UWorld* Home = Context ? Context->GetWorld() : nullptr;
        // With several worlds ticking, an instance advances only with its own; one that has no
        // world advances on each call.
        if (World && Home && Home != World) continue;
        // Its own call is still on the stack, so neither a tick nor a reset may happen now; it
        // stays in the list.
        if (Instance && Instance->IsInsideCall()) continue;
        if (!Instance || TickRetired(*Instance, DeltaTime)) Retired.RemoveAt(Index);
    }
}

bool UBtRuntimeSubsystem::IsTickable() const
{
    return !HasAnyFlags(RF_ClassDefaultObject) && !Retired.IsEmpty();
}
