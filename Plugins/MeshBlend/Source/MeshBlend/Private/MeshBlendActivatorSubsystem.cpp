/*
 * Finds actors whose meshes should blend and activates them nearest first, spending a limited
 * slice of time per tick. Added levels and spawned actors feed ActorsToCheckQueue; actors that
 * pass the check move to ActorInformationQueue, where one stage measures how near the closest is
 * and the next activates those within that radius. QueuedActors and ActorsWaitingForActivation
 * keep an actor from being queued twice, so they must change together with the queues. The
 * subsystem owns the logic object, hands it the console settings and must create it before
 * ticking. Work that runs out of time steps its queue back and resumes there on the next tick.
 */
#include "MeshBlendActivatorSubsystem.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "Components/MeshComponent.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "HAL/PlatformTime.h"
#include "MeshBlendConsoleVariables.h"
#include "MeshBlendNames.h"
#include "MeshBlendProcessor.h"
#include "MeshBlendTags.h"
#include "PrimitiveDataHelper.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_ENUM(EMeshBlendProcessStage)
    .Value("FindDistance", EMeshBlendProcessStage::FindDistance)
    .Value("ProcessActors", EMeshBlendProcessStage::ProcessActors);

// These members are run-time state rebuilt in each session, so CPF_Transient keeps them out of
// saved data.
IMPLEMENT_CLASS(UMeshBlendActivatorLogic)
    .Property("ProcessBudget", &ThisClass::ProcessBudget, CPF_Transient)
    .Property("IsBlendingEnabled", &ThisClass::IsBlendingEnabled, CPF_Transient)
    .Property("MeshBlendProcessor", &ThisClass::MeshBlendProcessor, CPF_Transient)
    .Property("CurrentMaxRadius", &ThisClass::CurrentMaxRadius, CPF_Transient)
    .Property("CurrentProcessStage", &ThisClass::CurrentProcessStage, CPF_Transient)
    .Property("PooledActors", &ThisClass::PooledActors, CPF_Transient)
    .Property("MeshBlendPCGHelper", &ThisClass::MeshBlendPCGHelper, CPF_Transient)
    .Property("IsInitialized", &ThisClass::IsInitialized, CPF_Transient);

IMPLEMENT_CLASS(UMeshBlendActivatorSubsystem)
    .Property("MeshBlendActivatorLogic", &ThisClass::MeshBlendActivatorLogic, CPF_Transient)
    .Property("CachedCVarMeshBlendEnable", &ThisClass::CachedCVarMeshBlendEnable, CPF_Transient)
    .Function("GetInstance", &ThisClass::GetInstance, FUNC_BlueprintCallable, {"World"})
    .Function("RefreshActor", &ThisClass::RefreshActor, FUNC_BlueprintCallable, {"Actor", "bSoftReset"});

IMPLEMENT_CLASS(AMeshBlendActivator);

namespace
{
float ReadProcessBudget()
{
    // A negative setting becomes 0, so the deadline computed in Tick never lies before the tick's
    // own start time.
    return FMath::Max(MeshBlendCVars::ProcessBudget.GetValueOnGameThread(), 0.0f);
}

bool IsLive(const UObject* Object)
{
    // An object marked as garbage can still have a non-null pointer until it is collected, so both
    // tests are needed.
    return Object && !Object->IsGarbage();
}
}

// ---- Subsystem.

UMeshBlendActivatorSubsystem* UMeshBlendActivatorSubsystem::GetInstance(const UObject* World)
{
    UWorld* InWorld = World ? World->GetWorld() : nullptr;
    UMeshBlendActivatorSubsystem* Subsystem = InWorld ? InWorld->GetSubsystem<UMeshBlendActivatorSubsystem>() : nullptr;
    // Callers get null for a missing world, a missing subsystem or one not yet initialized, and
    // must test for it.
    return Subsystem && Subsystem->IsInitialized() ? Subsystem : nullptr;
}

void UMeshBlendActivatorSubsystem::RefreshActor(AActor* Actor, bool bSoftReset)
{
    if (MeshBlendActivatorLogic) MeshBlendActivatorLogic->RefreshActor(Actor, bSoftReset);
}

void UMeshBlendActivatorSubsystem::PostInitialize()
{
    Super::PostInitialize();
    MeshBlendActivatorLogic = NewObject<UMeshBlendActivatorLogic>(this);
    // Budget and enable state are set before Initialize. Initialize runs even when blending is
    // disabled; the subsystem's Tick then simply does not reach the logic.
    MeshBlendActivatorLogic->ProcessBudget = ReadProcessBudget();
    CachedCVarMeshBlendEnable = MeshBlendCVars::Enable.GetValueOnGameThread();
    MeshBlendActivatorLogic->IsBlendingEnabled = CachedCVarMeshBlendEnable;
    if (UWorld* World = GetWorld()) MeshBlendActivatorLogic->Initialize(World);
}

void UMeshBlendActivatorSubsystem::Deinitialize()
{
    if (MeshBlendActivatorLogic) MeshBlendActivatorLogic->Deinitialize();
    Super::Deinitialize();
}

void UMeshBlendActivatorSubsystem::Tick(float DeltaTime)
{
    UWorld* World = GetWorld();
    if (!World || !MeshBlendActivatorLogic) return;
    const bool bEnabled = MeshBlendCVars::Enable.GetValueOnGameThread();
    // Acts on a change of the console variable, not on its value, so stopping and restarting
    // happen once per switch. While it stays off, the return below keeps the logic idle.
    if (bEnabled != CachedCVarMeshBlendEnable)
    {
        CachedCVarMeshBlendEnable = bEnabled;
        if (bEnabled) bRestartPending = true;
        else MeshBlendActivatorLogic->StopActivator();
    }
    if (!CachedCVarMeshBlendEnable) return;
    if (bRestartPending)
    {
        bRestartPending = false;
        // The soft reset leaves old ids in the meshes until activation replaces them, instead of
        // zeroing them first.
        MeshBlendActivatorLogic->RestartActivator(World, true);
    }
    MeshBlendActivatorLogic->ProcessBudget = ReadProcessBudget();
    MeshBlendActivatorLogic->Tick(World);
}

TStatId UMeshBlendActivatorSubsystem::GetStatId() const
{
    RETURN_QUICK_DECLARE_CYCLE_STAT(UMeshBlendActivatorSubSystem, STATGROUP_Tickables);
}

// ---- Logic: set-up and state.

UWorld* UMeshBlendActivatorLogic::GetWorld() const
{
    // The subsystem passes itself as outer when it creates this object, so the world is found
    // through it. The level handlers compare against this result.
    const UObject* Outer = GetOuter();
    return Outer ? Outer->GetWorld() : nullptr;
}

void UMeshBlendActivatorLogic::Initialize(UWorld* World)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::Initialize");
    MeshBlendProcessor = NewObject<UMeshBlendProcessor>(this);
    // The four starting ids lie 63 apart: 7, 70, 133 and 196. Changing one alters the room between
    // neighbouring size groups.
    MeshBlendProcessor->NextSmallId = 7;
    MeshBlendProcessor->NextMediumId = 70;
    MeshBlendProcessor->NextLargeId = 133;
    MeshBlendProcessor->NextExtraLargeId = 196;
    PooledActors.OnRefreshActor.BindUObject(this, &UMeshBlendActivatorLogic::HandleRefreshActor);
    CurrentMaxRadius = UnmeasuredRadius;
    CurrentProcessStage = EMeshBlendProcessStage::FindDistance;
    if (World)
    {
        World->AddOnActorSpawnedHandler(UWorld::FOnActorSpawned::FDelegate::CreateUObject(this, &UMeshBlendActivatorLogic::Level_OnActorSpawned));
    }
    // These delegates fire for every world in the process, so the handlers compare the world they
    // receive with GetWorld().
    FWorldDelegates::LevelAddedToWorld.AddUObject(this, &UMeshBlendActivatorLogic::World_OnLevelAdded);
    FWorldDelegates::LevelRemovedFromWorld.AddUObject(this, &UMeshBlendActivatorLogic::World_OnLevelRemoved);
    if (World)
    {
        // Levels already present will not be announced by the delegate, so they are passed in by
        // hand. KnownLevels stops a level from being queued twice if it is announced as well.
        for (ULevel* Level : World->GetLevels()) World_OnLevelAdded(Level, World);
    }
    IsInitialized = true;
}

void UMeshBlendActivatorLogic::Deinitialize()
{
    // Cleared first so that Tick returns at once from here on.
    IsInitialized = false;
    ResetState();
    FWorldDelegates::LevelAddedToWorld.RemoveAll(this);
    FWorldDelegates::LevelRemovedFromWorld.RemoveAll(this);
}

// Empties the queues together with the sets that mirror them. Clearing one without the other would
// leave actors marked as queued that no queue holds, and they would be refused from then on.
// Delegates, IsInitialized and IsBlendingEnabled are left alone.
void UMeshBlendActivatorLogic::ResetState()
{
    KnownLevels.Empty();
    QueuedActors.Empty();
    ActorsWaitingForActivation.Empty();
    CheckedActors.Empty();
    CheckedActorsPruneAt = MinCheckedActorsPruneAt;
    NumActorsChecked = 0;
    ActorInformationQueue.Empty();
    ActorsToCheckQueue.Empty();
    AddedLevelsQueue.Empty();
    // This index belongs to the level at the front of AddedLevelsQueue, so it must return to 0
    // when that queue is emptied.
    NextLevelActorIndex = 0;
    PooledActors.Reset();
    CurrentProcessStage = EMeshBlendProcessStage::FindDistance;
    CurrentMaxRadius = UnmeasuredRadius;
    if (MeshBlendProcessor) MeshBlendProcessor->Reset();
}

void UMeshBlendActivatorLogic::StopActivator()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::StopActivator");
    IsBlendingEnabled = false;
    ResetState();
}

void UMeshBlendActivatorLogic::RestartActivator(UWorld* World, bool bSoftReset)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::RestartActivator");
    IsBlendingEnabled = true;
    ResetState();
    if (!World) return;
    // Walks the actors of the world in one go, with no deadline, and handles them directly instead
    // of through ActorsToCheckQueue. A restart can therefore take far longer than ProcessBudget.
    for (TActorIterator<AActor> It(World); It; ++It)
    {
        HandleActorProcessingItem(FMeshBlendActorProcessingItem{*It, true, bSoftReset, true});
    }
}

// ---- Logic: the tick.

void UMeshBlendActivatorLogic::Tick(UWorld* World)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::Tick");
    if (!IsInitialized) return;
    const double Now = FPlatformTime::Seconds();
    // ProcessBudget is in milliseconds and the clock in seconds: a budget of 0.3 gives a deadline
    // 0.0003 s after Now.
    const double Deadline = Now + static_cast<double>(ProcessBudget) * 0.001;
    FVector View;
    // Scores are distances from the view, so without a view location nothing is done in this tick,
    // not even discovery.
    if (!FMeshBlendShared::GetViewLocation(World, View)) return;
    // Each step returns false when time runs out, which ends the tick. Discovery thus comes before
    // activation, and the radius is measured only once the newly found actors have been queued.
    if (!ProcessAddedLevels(Deadline)) return;
    if (!PooledActors.ProcessActorQueue(Deadline)) return;
    if (!ProcessActorsToCheckQueue(Deadline)) return;
    // One stage runs per tick: after the radius is found, activation starts on the next tick. When
    // a full activation pass ends, the radius is measured afresh because the view and the
    // remaining actors have changed.
    if (CurrentProcessStage == EMeshBlendProcessStage::FindDistance)
    {
        if (CalculateMaxProcessingRadius(World, View, Deadline))
        {
            CurrentProcessStage = EMeshBlendProcessStage::ProcessActors;
            ActorInformationQueue.ResetCursor();
        }
    }
    else if (ProcessActors(World, View, Now, Deadline))
    {
        CurrentProcessStage = EMeshBlendProcessStage::FindDistance;
        CurrentMaxRadius = UnmeasuredRadius;
        ActorInformationQueue.ResetCursor();
    }
}

bool UMeshBlendActivatorLogic::ProcessAddedLevels(double Deadline)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::ProcessAddedLevels");
    for (;;)
    {
        if (AddedLevelsQueue.IsWalkEnded())
        {
            AddedLevelsQueue.ResetCursor();
            return true;
        }
        const TWeakObjectPtr<ULevel> LevelPtr = AddedLevelsQueue.TakeNext();
        // The entry has already been taken, so StepBack returns it to the walk; otherwise this
        // level would be passed over.
        if (FMeshBlendShared::IsPastDeadline(Deadline))
        {
            AddedLevelsQueue.StepBack();
            return false;
        }
        ULevel* Level = LevelPtr.Get();
        if (!Level)
        {
            // The saved index belonged to the level that is gone; kept, it would make the next
            // level start partway through its actors.
            NextLevelActorIndex = 0;
            AddedLevelsQueue.RemoveCurrent();
            continue;
        }
        // New actors may be nearer than those measured so far, so the radius search starts again
        // from the first entry.
        CurrentProcessStage = EMeshBlendProcessStage::FindDistance;
        ActorInformationQueue.ResetCursor();
        CurrentMaxRadius = UnmeasuredRadius;
        for (int32 Index = NextLevelActorIndex; Index < Level->Actors.Num(); ++Index)
        {
            Level_OnActorSpawned(Level->Actors[Index].Get());
            if (FMeshBlendShared::IsPastDeadline(Deadline))
            {
                AddedLevelsQueue.StepBack();
                // Resumes after the actor just handled: if time runs out at index 41, the next
                // tick goes on at 42. If 41 was the last, that loop has nothing to do and the
                // level is removed.
                NextLevelActorIndex = Index + 1;
                return false;
            }
        }
        NextLevelActorIndex = 0;
        AddedLevelsQueue.RemoveCurrent();
    }
}

bool UMeshBlendActivatorLogic::ProcessActorsToCheckQueue(double Deadline)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::ProcessActorsToCheckQueue");
    for (;;)
    {
        if (ActorsToCheckQueue.IsWalkEnded())
        {
            ActorsToCheckQueue.ResetCursor();
            return true;
        }
        const FMeshBlendActorProcessingItem Item = ActorsToCheckQueue.TakeNext();
        if (FMeshBlendShared::IsPastDeadline(Deadline))
        {
            ActorsToCheckQueue.StepBack();
            return false;
        }
        // An actor destroyed while waiting is dropped without being handled.
        if (Item.Actor.IsValid()) HandleActorProcessingItem(Item);
        ActorsToCheckQueue.RemoveCurrent();
    }
}

// Returns a squared distance scaled by 1 to 11 for an actor rendered between just now and 10 or
// more seconds ago. At 1000 units the score is 1,000,000 when just rendered and 11,000,000 when
// long unseen, as if it were about 3317 units away. Actors in view therefore go first. Compare the
// result with squared radii.
float UMeshBlendActivatorLogic::WeightedDistance(const UWorld* World, const FMeshBlendActorInformation& Information, const FVector& View)
{
    const AActor* Actor = Information.Actor.Get();
    const double SinceRendered = World && Actor ? static_cast<double>(World->GetTimeSeconds()) - static_cast<double>(Actor->GetLastRenderTime()) : 10.0;
    const double Weight = FMath::Min(SinceRendered, 10.0) + 1.0;
    return static_cast<float>(FVector::DistSquared(Information.Bounds.Origin, View) * Weight);
}

// Despite its name, CurrentMaxRadius holds the smallest distance found so far, the root of the
// lowest score. It and the queue cursor persist between ticks, so a search cut off by the deadline
// carries on where it stopped.
bool UMeshBlendActivatorLogic::CalculateMaxProcessingRadius(UWorld* World, const FVector& View, double Deadline)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::CalculateMaxProcessingRadius");
    for (;;)
    {
        if (ActorInformationQueue.IsWalkEnded())
        {
            ActorInformationQueue.ResetCursor();
            // Rounds up to whole steps, so actors slightly farther than the nearest are included
            // in the same pass. A distance of 30000 gives 1.5, rounded up to 2, hence two
            // RadiusStep.
            CurrentMaxRadius = std::ceil(CurrentMaxRadius * 0.00005f) * RadiusStep;
            return true;
        }
        FMeshBlendActorInformation& Information = ActorInformationQueue.TakeNext();
        if (FMeshBlendShared::IsPastDeadline(Deadline))
        {
            ActorInformationQueue.StepBack();
            return false;
        }
        if (!Information.Actor.IsValid())
        {
            RemoveCurrentActorInformation(Information.Actor);
            continue;
        }
        const float Score = WeightedDistance(World, Information, View);
        if (Score < CurrentMaxRadius * CurrentMaxRadius)
        {
            CurrentMaxRadius = std::sqrt(Score);
            // One step is the smallest radius used, so no later entry could improve the result and
            // the walk ends early.
            if (CurrentMaxRadius < RadiusStep)
            {
                CurrentMaxRadius = RadiusStep;
                ActorInformationQueue.ResetCursor();
                return true;
            }
        }
        // Scores a sample rather than the whole queue: after each scored entry, RadiusSampleSkip
        // entries are passed over. The radius is thus an estimate, and a skipped actor may be
        // nearer than it.
        for (int32 Skipped = 0; Skipped < RadiusSampleSkip && !ActorInformationQueue.IsWalkEnded(); ++Skipped) ActorInformationQueue.TakeNext();
    }
}

// Walks the waiting actors and sorts them by score: within Reach they are activated, beyond
// FarReach they are left alone for a while, and in between they stay queued for the next pass.
// Returns true only when the walk reached the end.
bool UMeshBlendActivatorLogic::ProcessActors(UWorld* World, const FVector& View, double Now, double Deadline)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::ProcessActors");
    for (;;)
    {
        if (ActorInformationQueue.IsWalkEnded())
        {
            ActorInformationQueue.ResetCursor();
            return true;
        }
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::ProcessActors::ActorInformation");
        FMeshBlendActorInformation& Information = ActorInformationQueue.TakeNext();
        if (FMeshBlendShared::IsPastDeadline(Deadline))
        {
            ActorInformationQueue.StepBack();
            return false;
        }
        AActor* Actor = Information.Actor.Get();
        if (!Actor)
        {
            if (MeshBlendProcessor)
            {
                // The processor's positions may still refer to the actor that has gone. Starting
                // from 0 keeps the next actor's first components and instances from being skipped.
                MeshBlendProcessor->NextComponentIndex = 0;
                MeshBlendProcessor->NextInstanceIndex = 0;
            }
            RemoveCurrentActorInformation(Information.Actor);
            continue;
        }
        if (Now < Information.SkipCheckingUntil) continue;
        const float Score = WeightedDistance(World, Information, View);
        // Adding the bounds radius lets large actors count from about their edge. With a bounds
        // radius of 500 and CurrentMaxRadius 40000, Reach is 40500: an actor at 30000 just
        // rendered passes, but unseen for 10 seconds it scores like one at about 99500 and waits.
        const float Reach = Information.Bounds.Radius + CurrentMaxRadius;
        const float FarReach = Reach + FarActorMargin;
        if (Score > FarReach * FarReach)
        {
            Information.SkipCheckingUntil = Now + FarActorSkipSeconds;
            continue;
        }
        if (Score < Reach * Reach)
        {
            if (!MeshBlendProcessor || !MeshBlendProcessor->ActivateActor(Actor, Deadline))
            {
                // Activation did not finish, so the actor keeps its place and is tried again on
                // the next tick.
                ActorInformationQueue.StepBack();
                return false;
            }
            // Information refers to the queue entry about to be removed, so the key is copied
            // first for use after the removal.
            const TWeakObjectPtr<AActor> Done = Information.Actor;
            RemoveCurrentActorInformation(Done);
            // Once activated, the actor may be queued again by a later spawn or level event.
            QueuedActors.Remove(Done);
        }
    }
}

// ---- Logic: discovery.

void UMeshBlendActivatorLogic::Level_OnActorSpawned(AActor* Actor)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::Level_OnActorSpawned");
    // Reached from the spawn delegate and from the level walk, so the same actor can arrive twice.
    if (QueuedActors.Contains(TWeakObjectPtr<AActor>(Actor)))
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("ActorsAlreadyProcessed");
        return;
    }
    TryAddActorToCheckQueue(FMeshBlendActorProcessingItem{Actor, false, false, true});
}

void UMeshBlendActivatorLogic::World_OnLevelAdded(ULevel* Level, UWorld* World)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::World_OnLevelAdded");
    if (!World || World != GetWorld() || !IsLive(Level)) return;
    const TWeakObjectPtr<ULevel> Key(Level);
    if (KnownLevels.Contains(Key)) return;
    // The level is just noted here; its actors are read in ProcessAddedLevels, within the time
    // budget.
    AddedLevelsQueue.Enqueue(Key);
    KnownLevels.Add(Key);
}

void UMeshBlendActivatorLogic::World_OnLevelRemoved(ULevel* Level, UWorld* World)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::World_OnLevelRemoved");
    if (!World || World != GetWorld() || !IsLive(Level)) return;
    // Forgetting the level lets it be queued again if it is streamed back in.
    if (!KnownLevels.IsEmpty()) KnownLevels.Remove(TWeakObjectPtr<ULevel>(Level));
}

bool UMeshBlendActivatorLogic::TryAddActorToCheckQueue(const FMeshBlendActorProcessingItem& Item)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::TryAddActorToCheckQueue");
    // An actor stays in QueuedActors from here until it is activated or found not to need
    // activation, which is what rejects duplicates. Null and garbage actors are refused too.
    if (!IsLive(Item.Actor.Get()) || QueuedActors.Contains(Item.Actor)) return false;
    QueuedActors.Add(Item.Actor);
    ActorsToCheckQueue.Enqueue(Item);
    return true;
}

void UMeshBlendActivatorLogic::HandleActorProcessingItem(const FMeshBlendActorProcessingItem& Item)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::HandleActorProcessingItem");
    AActor* Actor = Item.Actor.Get();
    if (!IsLive(Actor)) return;
    bool bCheckedBefore = false;
    CheckedActors.Add(TWeakObjectPtr<AActor>(Actor), &bCheckedBefore);
    if (!bCheckedBefore) ++NumActorsChecked;
    if (CheckedActors.Num() >= CheckedActorsPruneAt)
    {
        // An actor that is gone is never checked again: its entry only takes room.
        for (auto It = CheckedActors.CreateIterator(); It; ++It)
        {
            if (!It->IsValid()) It.RemoveCurrent();
        }
        // The limit is set to twice what is left, so the full sweep stays rare: if 3000 entries
        // survive, the next sweep comes at 6000, or at the minimum if that is higher.
        CheckedActorsPruneAt = FMath::Max(MinCheckedActorsPruneAt, 2 * CheckedActors.Num());
    }
    // Reset must come before refresh: it removes the AutoBlendHasPrimitiveData tag, and
    // OnActorSpawned would otherwise take the actor as already done.
    if (Item.bReset) ResetActor(Actor, Item.bSoftReset);
    if (Item.bRefresh) OnActorSpawned(Actor);
    if (MeshBlendPCGHelper.IsPCGActor(Actor) || Actor->ActorHasTag(MeshBlendNames::AutoBlendPooledActor)) PooledActors.AddActor(Actor);
}

void UMeshBlendActivatorLogic::OnActorSpawned(AActor* Actor)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::OnActorSpawned");
    if (!IsLive(Actor)) return;
    const TWeakObjectPtr<AActor> Key(Actor);
    // The tag marks an actor that already has its values. Such actors, and those that do not
    // blend, leave QueuedActors so that a later change can bring them back for another check.
    if (Actor->Tags.Contains(MeshBlendNames::AutoBlendHasPrimitiveData))
    {
        QueuedActors.Remove(Key);
    }
    else if (FUAutoBlendHelper::DoesItBlend(Actor))
    {
        EnqueueForActivation(Actor);
    }
    else
    {
        QueuedActors.Remove(Key);
    }
}

void UMeshBlendActivatorLogic::EnqueueForActivation(AActor* Actor)
{
    // An actor refreshed while it waits keeps its one place in the queue (its bounds as first queued).
    const TWeakObjectPtr<AActor> Key(Actor);
    if (ActorsWaitingForActivation.Contains(Key)) return;
    ActorsWaitingForActivation.Add(Key);
    // A skip time of 0 makes the actor eligible on the first pass.
    ActorInformationQueue.Enqueue(FMeshBlendActorInformation{FMeshBlendShared::MakeActorBounds(Actor), Key, 0.0});
}

void UMeshBlendActivatorLogic::RemoveCurrentActorInformation(const TWeakObjectPtr<AActor>& Actor)
{
    // Callers pass a reference into the queue entry itself, so the key must be copied before
    // RemoveCurrent destroys it.
    const TWeakObjectPtr<AActor> Key = Actor;
    ActorInformationQueue.RemoveCurrent();
    ActorsWaitingForActivation.Remove(Key);
}

bool UMeshBlendActivatorLogic::IsWaitingForActivation(const AActor* Actor) const
{
    return Actor && ActorsWaitingForActivation.Contains(TWeakObjectPtr<AActor>(const_cast<AActor*>(Actor)));
}

// ---- Logic: refresh and reset.

void UMeshBlendActivatorLogic::RefreshActor(AActor* Actor, bool bSoftReset)
{
    if (!IsLive(Actor)) return;
    // Without this, TryAddActorToCheckQueue would refuse an actor that is still queued. The actor
    // may then stand twice in ActorsToCheckQueue, but EnqueueForActivation still gives it one
    // place.
    QueuedActors.Remove(TWeakObjectPtr<AActor>(Actor));
    TryAddActorToCheckQueue(FMeshBlendActorProcessingItem{Actor, true, bSoftReset, true});
}

// Undoes activation on an actor carrying the tag and returns true if at least one mesh component
// was tagged too. A soft reset removes tags and stored boxes but leaves the id values; a full one
// also writes 0 over them.
bool UMeshBlendActivatorLogic::ResetActor(AActor* Actor, bool bSoftReset)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::ResetActor");
    if (!Actor || !Actor->Tags.Contains(MeshBlendNames::AutoBlendHasPrimitiveData)) return false;
    MeshBlendTags::RemoveSwapping(Actor->Tags, MeshBlendNames::AutoBlendHasPrimitiveData);
    bool bResult = false;
    for (UActorComponent* Component : Actor->GetComponents())
    {
        UMeshComponent* Mesh = Cast<UMeshComponent>(Component);
        if (!Mesh || !MeshBlendTags::RemoveFirstSwapping(Mesh->ComponentTags, MeshBlendNames::AutoBlendHasPrimitiveData)) continue;
        bResult = true;
        // The component's ids are replaced when it is activated again, or taken away here: the boxes
        // kept for them go, so they stop counting as conflicts.
        if (MeshBlendProcessor) MeshBlendProcessor->ForgetComponent(Mesh);
        if (bSoftReset) continue;
        const int32 Index = Mesh->GetCustomPrimitiveDataIndexForScalarParameter(MeshBlendNames::AutoBlendID);
        // Without an index for the id parameter, this mesh has no slot to clear.
        if (Index == INDEX_NONE) continue;
        FPrimitiveDataHelper::EnsurePrimitiveDataSlot(Mesh, Index);
        if (UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Mesh))
        {
            // Instanced meshes carry the id per instance, so each is cleared in turn; the render
            // state is marked dirty once after the loop, not per instance.
            for (int32 Instance = 0; Instance < Instanced->GetInstanceCount(); ++Instance)
            {
                FPrimitiveDataHelper::SetInstanceCustomDataValue(Instanced, Instance, Index, 0.0f);
            }
            TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendActivatorLogic::ResetActor::InstancedStaticMeshComponent->MarkRenderStateDirty");
            Instanced->MarkRenderStateDirty();
        }
        else
        {
            Mesh->SetCustomPrimitiveDataFloat(Index, 0.0f);
        }
    }
    return bResult;
}

// Called through PooledActors.OnRefreshActor. It goes straight to the activation queue, without
// the DoesItBlend test and without clearing component tags or ids.
void UMeshBlendActivatorLogic::HandleRefreshActor(AActor* Actor)
{
    if (!IsLive(Actor)) return;
    MeshBlendTags::RemoveSwapping(Actor->Tags, MeshBlendNames::AutoBlendHasPrimitiveData);
    EnqueueForActivation(Actor);
}
