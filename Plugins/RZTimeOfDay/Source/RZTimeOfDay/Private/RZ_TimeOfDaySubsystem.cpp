/*
 * Brings the game clock up in a world and gives other code one place to pause it and to subscribe
 * to its time segments. Initialize starts an asynchronous load of the settings asset; its
 * completion spawns the clock actor if none is present, gives segments to an actor already in
 * play, then replays queued registrations. Register and unregister calls go straight to the
 * actor's segment components when these exist, and otherwise work on pending lists kept per tag.
 * Deinitialize cancels the load and drops those lists.
 */
#include "RZ_TimeOfDaySubsystem.h"

#include "Engine/AssetManager.h"
#include "Engine/StreamableManager.h"
#include "Engine/World.h"
#include "Logging/LogMacros.h"
#include "RZ_SegmentSmoothLerpComponent.h"
#include "RZ_SegmentTrackerComponent.h"
#include "RZ_TimeOfDayDataAsset.h"
#include "RZ_TimeOfDayDeveloperSettings.h"
#include "RZ_TimeOfDaySubsystemActor.h"

namespace
{
// The engine's general-purpose category, where the clock reports a settings asset that failed to load.
struct FTimeOfDayGeneralLog : public TLogCategory<ELogVerbosity::Log, ELogVerbosity::All>
{
    FTimeOfDayGeneralLog() : TLogCategory(TEXT("LogTemp")) {}
};
FTimeOfDayGeneralLog GTimeOfDayGeneralLog;

// The settings load can complete while its world is being torn down, and no clock should be
// spawned into such a world.
bool IsWorldUsable(const UWorld* World)
{
    return World && !World->IsGarbage() && !World->IsTearingDown() && !World->bCleanedUpWorld && World->CleanupWorldTag == 0;
}

template <typename MapT, typename DelegateT>
void AddOnce(MapT& Events, const FGameplayTag& Tag, const DelegateT& Event)
{
    auto& Entry = Events.FindOrAdd(Tag);
    // Removing the binding before adding it means that registering the same object and function
    // twice still leaves one binding, so the event calls it once.
    Entry.Remove(Event.GetUObject(), Event.GetFunctionName());
    Entry.Add(Event);
}
}

URZ_TimeOfDaySubsystem::URZ_TimeOfDaySubsystem() = default;
URZ_TimeOfDaySubsystem::~URZ_TimeOfDaySubsystem() = default;

void URZ_TimeOfDaySubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    LoadTimeOfDaySettings();
}

void URZ_TimeOfDaySubsystem::Deinitialize()
{
    if (SettingsLoadHandle)
    {
        // Cancelling first keeps the completion delegate from running on a subsystem that is
        // shutting down.
        SettingsLoadHandle->CancelHandle();
        SettingsLoadHandle->ReleaseHandle();
        SettingsLoadHandle.reset();
    }
    PendingSegmentStartEvents.Empty();
    PendingSegmentEndEvents.Empty();
    PendingSegmentUpdateEvents.Empty();
    TimeOfDaySettingsInstance = nullptr;
    Super::Deinitialize();
}

UClass* URZ_TimeOfDaySubsystem::GetSubsystemActorClass() const
{
    // Offers no actor class until the settings are loaded, because a clock has nothing to start
    // from without them.
    if (!IsValid(TimeOfDaySettingsInstance))
    {
        return nullptr;
    }
    return ARZ_TimeOfDaySubsystemActor::StaticClass();
}

void URZ_TimeOfDaySubsystem::LoadTimeOfDaySettings()
{
    const TSoftObjectPtr<URZ_TimeOfDayDataAsset>& SettingsReference = URZ_TimeOfDayDeveloperSettings::Get()->Settings;
    // With no asset configured nothing is requested, so the completion callback does not run and
    // queued registrations stay queued.
    if (SettingsReference.IsNull())
    {
        return;
    }
    // Both conditions matter: an asset that is in memory only because something else loaded it
    // must still be requested, since the completion callback is what spawns the clock and replays
    // registrations.
    if (SettingsReference.Get() && IsValid(TimeOfDaySettingsInstance))
    {
        return;
    }
    FStreamableManager* Streamable = nullptr;
    if (UAssetManager::IsInitialized())
    {
        Streamable = &UAssetManager::GetStreamableManager();
    }
    else
    {
        // Created on first need and kept as a member, because the load continues after this
        // function returns.
        if (!OwnStreamableManager)
        {
            OwnStreamableManager = std::make_unique<FStreamableManager>();
        }
        Streamable = OwnStreamableManager.get();
    }
    // The callback reads the asset through this handle, so it depends on running after the
    // assignment has finished.
    SettingsLoadHandle = Streamable->RequestAsyncLoad(SettingsReference.ToSoftObjectPath(),
                                                      FStreamableDelegate::CreateUObject(this, &ThisClass::OnTimeOfDaySettingsLoaded));
}

void URZ_TimeOfDaySubsystem::OnTimeOfDaySettingsLoaded()
{
    // The handle is null once Deinitialize has dropped the load, and then there is nothing to
    // take.
    if (!SettingsLoadHandle || !IsWorldUsable(GetWorld()))
    {
        return;
    }
    TimeOfDaySettingsInstance = SettingsLoadHandle->GetLoadedAsset<URZ_TimeOfDayDataAsset>();
    // Released only after the asset has been stored in the member, which holds it from here on.
    // This also makes IsLoadingSettings answer false, whether or not the load succeeded.
    SettingsLoadHandle.reset();
    if (!IsValid(TimeOfDaySettingsInstance))
    {
        TimeOfDaySettingsInstance = nullptr;
        UE_LOG(GTimeOfDayGeneralLog, Error, TEXT("TimeOfDaySubsystem: Failed to load TimeOfDaySettingsInstance."));
        return;
    }
    // An actor that is already known is kept. The spawn has to follow the assignment of the
    // settings instance, because GetSubsystemActorClass returns null before it.
    if (!SubsystemActor.IsValid())
    {
        SpawnSubsystemActor();
    }
    // A clock placed in the map may have begun play before its settings were in memory.
    if (ARZ_TimeOfDaySubsystemActor* Clock = GetTimeOfDayActor(); Clock && Clock->HasActorBegunPlay())
    {
        Clock->RefreshTimeSegments();
    }
    // Comes last so that the registrations can find the components of an actor spawned just above.
    ReplayPendingRegistrations();
}

void URZ_TimeOfDaySubsystem::ReplayPendingRegistrations()
{
    // The queue is moved to a local first because registering may append to the member map again
    // when there is still no component; looping over the member itself would change it during the
    // loop. An event queued twice ends up bound once, since AddOnce drops the repeat.
    const auto StartEvents = MoveTemp(PendingSegmentStartEvents);
    PendingSegmentStartEvents.Empty();
    for (const auto& Entry : StartEvents)
    {
        for (const FOnTimeSegment_Signature& Event : Entry.Value)
        {
            RegisterOnSegmentStartEvent(Entry.Key, Event);
        }
    }
    const auto EndEvents = MoveTemp(PendingSegmentEndEvents);
    PendingSegmentEndEvents.Empty();
    for (const auto& Entry : EndEvents)
    {
        for (const FOnTimeSegment_Signature& Event : Entry.Value)
        {
            RegisterOnSegmentEndEvent(Entry.Key, Event);
        }
    }
    const auto UpdateEvents = MoveTemp(PendingSegmentUpdateEvents);
    PendingSegmentUpdateEvents.Empty();
    for (const auto& Entry : UpdateEvents)
    {
        for (const FOnTimeSegmentUpdated_Signature& Event : Entry.Value)
        {
            RegisterOnSegmentUpdateEvent(Entry.Key, Event);
        }
    }
}

ARZ_TimeOfDaySubsystemActor* URZ_TimeOfDaySubsystem::GetTimeOfDayActor() const
{
    ARZ_TimeOfDaySubsystemActor* Actor = Cast<ARZ_TimeOfDaySubsystemActor>(GetActor());
    // An actor on its way out counts as absent, so new registrations are queued instead of being
    // bound to components that are about to disappear.
    return IsValid(Actor) && !Actor->IsActorBeingDestroyed() ? Actor : nullptr;
}

void URZ_TimeOfDaySubsystem::PauseTime()
{
    // A pause requested before the clock exists is dropped, not remembered: the clock later starts
    // at the scale from its settings.
    if (ARZ_TimeOfDaySubsystemActor* Actor = GetTimeOfDayActor())
    {
        Actor->PauseTime();
    }
}

void URZ_TimeOfDaySubsystem::ResumeTime()
{
    if (ARZ_TimeOfDaySubsystemActor* Actor = GetTimeOfDayActor())
    {
        Actor->ResumeTime();
    }
}

namespace
{
// A component being destroyed is reported as missing, which sends the callers to their pending
// lists.
URZ_SegmentTrackerComponent* FindTracker(const ARZ_TimeOfDaySubsystemActor* Actor)
{
    URZ_SegmentTrackerComponent* Tracker = Actor ? Actor->GetSegmentTrackerComponent() : nullptr;
    return IsValid(Tracker) && !Tracker->IsBeingDestroyed() ? Tracker : nullptr;
}

URZ_SegmentSmoothLerpComponent* FindSmoothLerp(const ARZ_TimeOfDaySubsystemActor* Actor)
{
    URZ_SegmentSmoothLerpComponent* SmoothLerp = Actor ? Actor->GetSegmentSmoothLerpComponent() : nullptr;
    return IsValid(SmoothLerp) && !SmoothLerp->IsBeingDestroyed() ? SmoothLerp : nullptr;
}

template <typename DelegateT>
void RemovePending(TMap<FGameplayTag, TArray<DelegateT>>& Pending, const FGameplayTag& Tag, const DelegateT& Event)
{
    if (TArray<DelegateT>* Events = Pending.Find(Tag))
    {
        // Removes every equal entry, because the queue accepts the same event more than once.
        Events->RemoveAll([&Event](const DelegateT& Queued) { return Queued == Event; });
    }
}
}

FGameplayTagContainer URZ_TimeOfDaySubsystem::GetActiveTimeSegments() const
{
    const URZ_SegmentTrackerComponent* Tracker = FindTracker(GetTimeOfDayActor());
    return Tracker ? Tracker->GetActiveSegments() : FGameplayTagContainer();
}

// Only binds or queues the event. Registering for a segment that is already active does not raise
// its start event from here; GetActiveTimeSegments tells whether it is active.
void URZ_TimeOfDaySubsystem::RegisterOnSegmentStartEvent(FGameplayTag InSegmentTag, FOnTimeSegment_Signature InEvent)
{
    if (URZ_SegmentTrackerComponent* Tracker = FindTracker(GetTimeOfDayActor()))
    {
        AddOnce(Tracker->SegmentStartEvents, InSegmentTag, InEvent);
        return;
    }
    PendingSegmentStartEvents.FindOrAdd(InSegmentTag).Add(InEvent);
}

void URZ_TimeOfDaySubsystem::RegisterOnSegmentEndEvent(FGameplayTag InSegmentTag, FOnTimeSegment_Signature InEvent)
{
    if (URZ_SegmentTrackerComponent* Tracker = FindTracker(GetTimeOfDayActor()))
    {
        AddOnce(Tracker->SegmentEndEvents, InSegmentTag, InEvent);
        return;
    }
    PendingSegmentEndEvents.FindOrAdd(InSegmentTag).Add(InEvent);
}

void URZ_TimeOfDaySubsystem::RegisterOnSegmentUpdateEvent(FGameplayTag InSegmentTag, FOnTimeSegmentUpdated_Signature InEvent)
{
    // Update events live on the smooth-lerp component and not on the tracker, so this path depends
    // on a different component from the start and end events.
    if (URZ_SegmentSmoothLerpComponent* SmoothLerp = FindSmoothLerp(GetTimeOfDayActor()))
    {
        AddOnce(SmoothLerp->SegmentUpdateEvents, InSegmentTag, InEvent);
        return;
    }
    PendingSegmentUpdateEvents.FindOrAdd(InSegmentTag).Add(InEvent);
}

void URZ_TimeOfDaySubsystem::UnregisterOnSegmentStartEvent(FGameplayTag InSegmentTag, FOnTimeSegment_Signature InEvent)
{
    if (URZ_SegmentTrackerComponent* Tracker = FindTracker(GetTimeOfDayActor()))
    {
        Tracker->SegmentStartEvents.FindOrAdd(InSegmentTag).Remove(InEvent.GetUObject(), InEvent.GetFunctionName());
        return;
    }
    // Without a tracker the event can only be waiting in the queue, and taking it out here keeps
    // the later replay from binding it.
    RemovePending(PendingSegmentStartEvents, InSegmentTag, InEvent);
}

void URZ_TimeOfDaySubsystem::UnregisterOnSegmentEndEvent(FGameplayTag InSegmentTag, FOnTimeSegment_Signature InEvent)
{
    if (URZ_SegmentTrackerComponent* Tracker = FindTracker(GetTimeOfDayActor()))
    {
        Tracker->SegmentEndEvents.FindOrAdd(InSegmentTag).Remove(InEvent.GetUObject(), InEvent.GetFunctionName());
        return;
    }
    RemovePending(PendingSegmentEndEvents, InSegmentTag, InEvent);
}

void URZ_TimeOfDaySubsystem::UnregisterOnSegmentUpdateEvent(FGameplayTag InSegmentTag, FOnTimeSegmentUpdated_Signature InEvent)
{
    if (URZ_SegmentSmoothLerpComponent* SmoothLerp = FindSmoothLerp(GetTimeOfDayActor()))
    {
        // FindOrAdd creates an empty entry when the tag had no bindings yet.
        SmoothLerp->SegmentUpdateEvents.FindOrAdd(InSegmentTag).Remove(InEvent.GetUObject(), InEvent.GetFunctionName());
        return;
    }
    RemovePending(PendingSegmentUpdateEvents, InSegmentTag, InEvent);
}

// The parameter names follow the order of each method's signature and have to be kept in step with
// it. The pending maps and the load handle are not listed, so scripts do not see them.
IMPLEMENT_CLASS(URZ_TimeOfDaySubsystem)
    .Property("TimeOfDaySettingsInstance", &ThisClass::TimeOfDaySettingsInstance, CPF_Transient)
    .Function("GetTimeOfDaySettings", &ThisClass::GetTimeOfDaySettings, FUNC_BlueprintCallable | FUNC_Const)
    .Function("PauseTime", &ThisClass::PauseTime, FUNC_BlueprintCallable)
    .Function("ResumeTime", &ThisClass::ResumeTime, FUNC_BlueprintCallable)
    .Function("GetActiveTimeSegments", &ThisClass::GetActiveTimeSegments, FUNC_BlueprintCallable | FUNC_Const)
    .Function("RegisterOnSegmentStartEvent", &ThisClass::RegisterOnSegmentStartEvent, FUNC_BlueprintCallable, {"InSegmentTag", "InEvent"})
    .Function("RegisterOnSegmentEndEvent", &ThisClass::RegisterOnSegmentEndEvent, FUNC_BlueprintCallable, {"InSegmentTag", "InEvent"})
    .Function("RegisterOnSegmentUpdateEvent", &ThisClass::RegisterOnSegmentUpdateEvent, FUNC_BlueprintCallable, {"InSegmentTag", "InEvent"})
    .Function("UnregisterOnSegmentStartEvent", &ThisClass::UnregisterOnSegmentStartEvent, FUNC_BlueprintCallable,
              {"InSegmentTag", "InEvent"})
    .Function("UnregisterOnSegmentEndEvent", &ThisClass::UnregisterOnSegmentEndEvent, FUNC_BlueprintCallable, {"InSegmentTag", "InEvent"})
    .Function("UnregisterOnSegmentUpdateEvent", &ThisClass::UnregisterOnSegmentUpdateEvent, FUNC_BlueprintCallable,
              {"InSegmentTag", "InEvent"});
