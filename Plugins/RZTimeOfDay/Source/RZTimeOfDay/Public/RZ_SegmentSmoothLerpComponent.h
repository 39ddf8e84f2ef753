#pragma once

#include "RZ_TimeOfDayComponent.h"

// While a segment is active, raises its update event every clock tick with the segment's linear
// progress and a sine curve that peaks in its middle.
class URZ_SegmentSmoothLerpComponent : public URZ_TimeOfDayComponent
{
    DECLARE_CLASS(URZ_SegmentSmoothLerpComponent, URZ_TimeOfDayComponent)

public:
    URZ_SegmentSmoothLerpComponent() = default;

    void BeginPlay() override;
    void UpdateTimeOfDay(FRZ_GameTimeOfDay& InTimeOfDay) override;

    TMap<FGameplayTag, FRZ_TimeSegment> Segments;
    TMap<FGameplayTag, FOnSegmentUpdate_Signature> SegmentUpdateEvents;
};

// Fills Segments from the settings asset that the world's time-of-day subsystem has loaded; leaves it
// empty when there is none yet.
void RZ_LoadTimeSegments(const UActorComponent& Component, TMap<FGameplayTag, FRZ_TimeSegment>& OutSegments);
