#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/ReflectionBuilder.h"

// How the game clock runs: real minutes per in-game day, the hour a new game starts at and the speed
// scale the clock starts with.
struct FRZ_TimeOfDaySettings
{
    DECLARE_STRUCT(FRZ_TimeOfDaySettings)

    int32 FullDayCycleInRealTimeMinutes = 40;
    double NewGameStartTimeHours = 0.0;
    float TimeScale = 1.0f;

    friend bool operator==(const FRZ_TimeOfDaySettings& A, const FRZ_TimeOfDaySettings& B)
    {
        return A.FullDayCycleInRealTimeMinutes == B.FullDayCycleInRealTimeMinutes &&
               A.NewGameStartTimeHours == B.NewGameStartTimeHours && A.TimeScale == B.TimeScale;
    }
};

// The game clock's value: the time of day in [0, 1) (0 midnight, 0.5 noon), whole days passed and the
// real length of a day.
struct FRZ_GameTimeOfDay
{
    DECLARE_STRUCT(FRZ_GameTimeOfDay)

    double DayLengthInSeconds = 3600.0;
    double CurrentTime = 0.0;
    int32 DaysPassed = 0;

    friend bool operator==(const FRZ_GameTimeOfDay& A, const FRZ_GameTimeOfDay& B)
    {
        return A.DayLengthInSeconds == B.DayLengthInSeconds && A.CurrentTime == B.CurrentTime && A.DaysPassed == B.DaysPassed;
    }
};

// A stretch of the day between two hours (0 to 24). An end before the start wraps past midnight.
struct FRZ_TimeSegment
{
    DECLARE_STRUCT(FRZ_TimeSegment)

    float StartTime = 0.0f;
    float EndTime = 24.0f;

    // Whether the hour lies in the segment. The hour is not wrapped: negative hours are never inside,
    // and a segment whose start equals its end is never active.
    bool IsActiveAt(float Hour) const;

    friend bool operator==(const FRZ_TimeSegment& A, const FRZ_TimeSegment& B)
    {
        return A.StartTime == B.StartTime && A.EndTime == B.EndTime;
    }
};

// The segments of one concept (for example the light phases), by segment tag.
struct FTimeSegmentConcepts
{
    DECLARE_STRUCT(FTimeSegmentConcepts)

    TMap<FGameplayTag, FRZ_TimeSegment> TimeSegments;

    friend bool operator==(const FTimeSegmentConcepts& A, const FTimeSegmentConcepts& B)
    {
        return A.TimeSegments == B.TimeSegments;
    }
};

// Arithmetic on the 24-hour circle shared by the segment components and the script library.
namespace RZ_TimeSegmentMath
{
// The hour folded into [0, 24).
float Wrap24(float Hour);
// How far B lies after A around the circle, in [0, 24).
float Distance24(float A, float B);
// 0 at the segment's start rising to 1 at its end; 0 for a segment of no length.
float LinearProgress(const FRZ_TimeSegment& Segment, float Hour24);
// sin(progress x pi): 0 at both ends, 1 in the middle.
float SineMidPeak(const FRZ_TimeSegment& Segment, float Hour24);
}

DECLARE_DYNAMIC_DELEGATE_OneParam(FOnTimeSegment_Signature, const FGameplayTag&, SegmentTag);
DECLARE_DYNAMIC_DELEGATE_ThreeParams(FOnTimeSegmentUpdated_Signature, FGameplayTag, SegmentTag, float, LerpCurve01, float,
                                     SineCurve01);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnTimeSegmentEvent, const FGameplayTag&, SegmentTag);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(FOnSegmentUpdate_Signature, FGameplayTag, SegmentTag, float, LerpCurve01, float,
                                               SineCurve01);
