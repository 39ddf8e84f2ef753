/*
 * Keeps a per-component record of PCG generation events and copies it into the PCG entries of each
 * captured frame. PostCapture starts a watch ticker, begins watching components as they first
 * appear in a frame, and fills their entries from the stored history. Between captures
 * HandlePCGEvent updates that history, but only while the world is observed. Once observation
 * lapses, TickWatch unbinds everything and forgets the histories, so counts start again from zero
 * at the next capture.
 */
#include "Capture/RZ_WorldDebugPCGActivity.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "PCGComponent.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>

IMPLEMENT_CLASS(URZ_WorldDebugPCGActivity);

namespace
{
constexpr float WatchTickSeconds = 1.0f;
}

void URZ_WorldDebugPCGActivity::PostCapture(FRZ_WorldDebugFrame& Frame)
{
    if (!TickerHandle.IsValid())
    {
        TickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateUObject(this, &URZ_WorldDebugPCGActivity::TickWatch),
                                                            WatchTickSeconds);
    }
    int32 Removed = 0;
    for (auto It = Watched.CreateIterator(); It; ++It)
    {
        // Keys are weak, so a destroyed component leaves a dead entry behind; dropping these here
        // keeps the map from growing over a long session.
        if (It->Key.IsValid()) continue;
        It.RemoveCurrent();
        ++Removed;
    }
    if (Removed > 0) Watched.Shrink();

    for (FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        // PCG entries with a positive radius are passed over even when they refer to a component.
        if (Entry.Layer != ERZ_WorldDebugLayer::PCG || Entry.Radius > 0.0) continue;
        UPCGComponent* Component = Cast<UPCGComponent>(Entry.Object.Get());
        if (!IsValid(Component)) continue;
        FRZ_WorldDebugPCGEventHistory* History = Watched.Find(Component);
        if (!History)
        {
            // Delegates are bound only when the entry is new. Binding on each capture would stack
            // handlers and count one completion several times.
            History = &Watched.Add(Component, FRZ_WorldDebugPCGEventHistory());
            Component->OnPCGGraphGeneratedExternal.AddUObject(this, &URZ_WorldDebugPCGActivity::HandlePCGEvent, FString(TEXT("Completed")));
            Component->OnPCGGraphCancelledExternal.AddUObject(this, &URZ_WorldDebugPCGActivity::HandlePCGEvent, FString(TEXT("Cancelled")));
            Component->OnPCGGraphCleanedExternal.AddUObject(this, &URZ_WorldDebugPCGActivity::HandlePCGEvent, FString(TEXT("Cleaned")));
        }
        FRZ_WorldDebugPCGData& PCG = Entry.PCG;
        PCG.PCGLastEvent = History->LastEvent;
        PCG.PCGCompletions = History->Completions;
        // A LastTime of zero means no event has arrived since watching began, so the age is left
        // unset.
        PCG.bHasEventAge = History->LastTime > 0.0;
        // An event can land after the capture time was taken: captured at 100.0 with an event at
        // 100.3 gives -0.3, shown as 0.
        if (PCG.bHasEventAge) PCG.PCGEventAge = std::max(0.0, Frame.CapturedAt - History->LastTime);
        if (!RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey)) continue;
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
        Entry.AddFact(TEXT("Last observed PCG event"), PCG.bHasEventAge
                                                           ? FString::Printf(TEXT("%s / %.1f s before capture"), *PCG.PCGLastEvent, PCG.PCGEventAge)
                                                           : FString(TEXT("None observed; history before observation is unknown")));
        Entry.AddFact(TEXT("Observed completions"), FString::FromInt(History->Completions));
        Entry.AddFact(TEXT("Spinner meaning"), TEXT("Generation or regeneration pending\nFlash: completion callback\nOutput may be unchanged"));
    }
}

void URZ_WorldDebugPCGActivity::HandlePCGEvent(UPCGComponent* Component, FString Event)
{
    if (!Component || !URZ_WorldDebugObserver::IsWorldObserved(GetWorld())) return;
    FRZ_WorldDebugPCGEventHistory& History = Watched.FindOrAdd(Component);
    // The comparison has to come before the next statement, which moves the string out of Event.
    if (Event.Equals(TEXT("Completed"), ESearchCase::IgnoreCase)) ++History.Completions;
    History.LastEvent = MoveTemp(Event);
    History.LastTime = WorldDebugNow();
}

bool URZ_WorldDebugPCGActivity::TickWatch(float)
{
    if (URZ_WorldDebugObserver::IsWorldObserved(GetWorld())) return true;
    // Returning false makes the core ticker drop this delegate, so the handle is cleared to let
    // the next PostCapture register a new one.
    TickerHandle.Reset();
    UnbindWatchedComponents();
    return false;
}

void URZ_WorldDebugPCGActivity::UnbindWatchedComponents()
{
    for (const auto& Pair : Watched)
    {
        UPCGComponent* Component = Pair.Key.Get();
        if (!IsValid(Component)) continue;
        Component->OnPCGGraphCancelledExternal.RemoveAll(this);
        Component->OnPCGGraphGeneratedExternal.RemoveAll(this);
        Component->OnPCGGraphCleanedExternal.RemoveAll(this);
    }
    Watched.Empty();
}

void URZ_WorldDebugPCGActivity::Deinitialize()
{
    // The ticker goes first, so no later tick can reach this object while it shuts down.
    if (TickerHandle.IsValid()) FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
    TickerHandle.Reset();
    UnbindWatchedComponents();
    Super::Deinitialize();
}

const FRZ_WorldDebugPCGEventHistory* URZ_WorldDebugPCGActivity::FindHistory(const UPCGComponent* Component) const
{
    return Watched.Find(const_cast<UPCGComponent*>(Component));
}
