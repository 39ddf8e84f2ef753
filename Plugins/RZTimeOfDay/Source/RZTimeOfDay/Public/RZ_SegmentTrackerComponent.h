#pragma once

#include "RZ_TimeOfDayComponent.h"

// Raises a segment's start event when the clock enters it and its end event when the clock leaves it.
class URZ_SegmentTrackerComponent : public URZ_TimeOfDayComponent
{
    DECLARE_CLASS(URZ_SegmentTrackerComponent, URZ_TimeOfDayComponent)

public:
    URZ_SegmentTrackerComponent() = default;

    void BeginPlay() override;
    void UpdateTimeOfDay(FRZ_GameTimeOfDay& InTimeOfDay) override;

    // The tags of the segments active at the last evaluated hour; empty before the first update.
    FGameplayTagContainer GetActiveSegments() const;

    TMap<FGameplayTag, FRZ_TimeSegment> Segments;
    TMap<FGameplayTag, FOnTimeSegmentEvent> SegmentStartEvents;
    TMap<FGameplayTag, FOnTimeSegmentEvent> SegmentEndEvents;
    // -1 until the first update.
    float LastEvaluatedHour = -1.0f;
};
