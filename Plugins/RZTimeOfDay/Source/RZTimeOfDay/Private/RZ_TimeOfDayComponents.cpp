/*
 * Turns the time of day into per-segment events. Both segment components copy their segments from
 * the subsystem's settings at BeginPlay, then test them against the hour on each UpdateTimeOfDay.
 * The tracker remembers the last hour and reports only changes, while the lerp component keeps no
 * hour and reports progress for as long as a segment is active.
 */
#include "RZ_SegmentSmoothLerpComponent.h"
#include "RZ_SegmentTrackerComponent.h"
#include "RZ_TimeOfDayComponent.h"
#include "RZ_TimeOfDayDataAsset.h"
#include "RZ_TimeOfDaySubsystem.h"

#include "Engine/World.h"

URZ_TimeOfDayComponent::URZ_TimeOfDayComponent()
{
    PrimaryComponentTick.bCanEverTick = false;
}

void URZ_TimeOfDayComponent::ReceiveUpdate(const FRZ_GameTimeOfDay& InTimeOfDay)
{
    // Dispatches by name, so this string must match the one registered with Event below, which
    // binds ReceiveUpdate_Implementation.
    ProcessEventWithArgs(this, FName(TEXT("ReceiveUpdate")), InTimeOfDay);
}

IMPLEMENT_CLASS(URZ_TimeOfDayComponent)
    .Event("ReceiveUpdate", &ThisClass::ReceiveUpdate_Implementation, FUNC_None, {"InTimeOfDay"});

// Leaves OutSegments untouched when the world, subsystem or settings are missing; the component
// then has no segments to report.
void RZ_LoadTimeSegments(const UActorComponent& Component, TMap<FGameplayTag, FRZ_TimeSegment>& OutSegments)
{
    const UWorld* World = Component.GetWorld();
    const URZ_TimeOfDaySubsystem* Subsystem = World ? UWorld::GetSubsystem<URZ_TimeOfDaySubsystem>(World) : nullptr;
    const URZ_TimeOfDayDataAsset* Settings = Subsystem ? Subsystem->GetTimeOfDaySettings() : nullptr;
    if (!IsValid(Settings))
    {
        return;
    }
    for (const auto& Concept : Settings->TimeSegmentConcepts)
    {
        for (const auto& Segment : Concept.Value.TimeSegments)
        {
            // The first entry for a tag wins: if two concepts define the same tag, the later one
            // is ignored.
            if (!OutSegments.Contains(Segment.Key))
            {
                OutSegments.Add(Segment.Key, Segment.Value);
            }
        }
    }
}

void URZ_SegmentTrackerComponent::BeginPlay()
{
    Super::BeginPlay();
    RZ_LoadTimeSegments(*this, Segments);
}

void URZ_SegmentTrackerComponent::UpdateTimeOfDay(FRZ_GameTimeOfDay& InTimeOfDay)
{
    const float Previous = LastEvaluatedHour;
    // CurrentTime is a fraction of a day, so 0.25 becomes hour 6. The new hour is stored before
    // any broadcast, so a listener that calls GetActiveSegments already sees the new state.
    LastEvaluatedHour = static_cast<float>(InTimeOfDay.CurrentTime) * 24.0f;
    for (const auto& Segment : Segments)
    {
        // An event needs a change between the two hours. For a segment active from 6 to 18, going
        // from 5 to 7 fires start, and 7 to 8 fires nothing.
        const bool bWasActive = Segment.Value.IsActiveAt(Previous);
        const bool bIsActive = Segment.Value.IsActiveAt(LastEvaluatedHour);
        if (bWasActive && !bIsActive)
        {
            // A copy: a listener may register or unregister while the event runs.
            if (const FOnTimeSegmentEvent* Event = SegmentEndEvents.Find(Segment.Key))
            {
                const FOnTimeSegmentEvent Listeners = *Event;
                Listeners.Broadcast(Segment.Key);
            }
        }
        else if (!bWasActive && bIsActive)
        {
            if (const FOnTimeSegmentEvent* Event = SegmentStartEvents.Find(Segment.Key))
            {
                const FOnTimeSegmentEvent Listeners = *Event;
                Listeners.Broadcast(Segment.Key);
            }
        }
    }
}

FGameplayTagContainer URZ_SegmentTrackerComponent::GetActiveSegments() const
{
    FGameplayTagContainer Active;
    // A negative hour gives an empty container without testing any segment.
    if (LastEvaluatedHour < 0.0f)
    {
        return Active;
    }
    for (const auto& Segment : Segments)
    {
        if (Segment.Value.IsActiveAt(LastEvaluatedHour))
        {
            Active.AddTag(Segment.Key);
        }
    }
    return Active;
}

IMPLEMENT_CLASS(URZ_SegmentTrackerComponent)
    .Property("LastEvaluatedHour", &ThisClass::LastEvaluatedHour, CPF_Transient);

void URZ_SegmentSmoothLerpComponent::BeginPlay()
{
    Super::BeginPlay();
    RZ_LoadTimeSegments(*this, Segments);
}

void URZ_SegmentSmoothLerpComponent::UpdateTimeOfDay(FRZ_GameTimeOfDay& InTimeOfDay)
{
    const float Hour = static_cast<float>(InTimeOfDay.CurrentTime) * 24.0f;
    for (const auto& Segment : Segments)
    {
        if (!Segment.Value.IsActiveAt(Hour))
        {
            continue;
        }
        if (const FOnSegmentUpdate_Signature* Event = SegmentUpdateEvents.Find(Segment.Key))
        {
            // Copied for the same reason as in the tracker: listeners may change the registrations
            // during the broadcast.
            const FOnSegmentUpdate_Signature Listeners = *Event;
            Listeners.Broadcast(Segment.Key, RZ_TimeSegmentMath::LinearProgress(Segment.Value, Hour),
                             RZ_TimeSegmentMath::SineMidPeak(Segment.Value, Hour));
        }
    }
}

IMPLEMENT_CLASS(URZ_SegmentSmoothLerpComponent);
