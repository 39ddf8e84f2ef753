/*
 * Does the arithmetic of time segments on a 24-hour clock: whether an hour lies inside a segment,
 * and how far through the segment it is, as a straight line or a sine curve. Segments may run past
 * midnight. The script functions forward to the same code, so scripts and C++ get the same
 * answers.
 */
#include "RZ_TimeOfDayTypes.h"

#include "Math/UnrealMathUtility.h"
#include "RZ_TimeSegmentScriptMixinLibrary.h"

#include <cmath>

IMPLEMENT_STRUCT(FRZ_TimeOfDaySettings)
    .Property("FullDayCycleInRealTimeMinutes", &FRZ_TimeOfDaySettings::FullDayCycleInRealTimeMinutes, CPF_Edit | CPF_BlueprintVisible)
    .Property("NewGameStartTimeHours", &FRZ_TimeOfDaySettings::NewGameStartTimeHours, CPF_Edit | CPF_BlueprintVisible)
    .Property("TimeScale", &FRZ_TimeOfDaySettings::TimeScale, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_GameTimeOfDay)
    .Property("DayLengthInSeconds", &FRZ_GameTimeOfDay::DayLengthInSeconds, CPF_SaveGame | CPF_BlueprintVisible)
    .Property("CurrentTime", &FRZ_GameTimeOfDay::CurrentTime, CPF_SaveGame | CPF_BlueprintVisible)
    .Property("DaysPassed", &FRZ_GameTimeOfDay::DaysPassed, CPF_SaveGame | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_TimeSegment)
    .Property("StartTime", &FRZ_TimeSegment::StartTime, CPF_Edit | CPF_BlueprintVisible)
    .Property("EndTime", &FRZ_TimeSegment::EndTime, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FTimeSegmentConcepts)
    .Property("TimeSegments", &FTimeSegmentConcepts::TimeSegments, CPF_Edit | CPF_BlueprintVisible);

bool FRZ_TimeSegment::IsActiveAt(float Hour) const
{
    // A negative hour stands for no time yet, so the tracker's initial -1 lies in no segment.
    if (Hour < 0.0f)
    {
        return false;
    }
    // A segment from 22 to 6 crosses midnight: 23 and 3 are inside, 6 is not.
    if (StartTime > EndTime)
    {
        return Hour >= StartTime || Hour < EndTime;
    }
    // The end is excluded so that adjoining segments do not overlap; equal start and end are never
    // active.
    return StartTime <= Hour && Hour < EndTime;
}

namespace RZ_TimeSegmentMath
{
float Wrap24(float Hour)
{
    // Fmod keeps the sign of its input, so -2 stays -2 and needs the added day to become 22; 26
    // becomes 2.
    float Wrapped = FMath::Fmod(Hour, 24.0f);
    if (Wrapped < 0.0f)
    {
        Wrapped += 24.0f;
    }
    return Wrapped;
}

float Distance24(float A, float B)
{
    // Measures forwards from A to B: 22 to 6 gives -16, then 8 hours.
    float Distance = Wrap24(B) - Wrap24(A);
    if (Distance < 0.0f)
    {
        Distance += 24.0f;
    }
    return Distance;
}

float LinearProgress(const FRZ_TimeSegment& Segment, float Hour24)
{
    const float Start = Wrap24(Segment.StartTime);
    const float End = Wrap24(Segment.EndTime);
    const float Hour = Wrap24(Hour24);
    const float Duration = Distance24(Start, End);
    // Avoids dividing by a length of zero.
    if (Duration <= 0.0001f)
    {
        return 0.0f;
    }
    // In a segment from 22 to 6, hour 2 gives 4 / 8 = 0.5, and hour 10 gives 12 / 8, capped at 1.
    return FMath::Max(FMath::Min(Distance24(Start, Hour) / Duration, 1.0f), 0.0f);
}

float SineMidPeak(const FRZ_TimeSegment& Segment, float Hour24)
{
    const float Progress = FMath::Clamp(LinearProgress(Segment, Hour24), 0.0f, 1.0f);
    // Progress 0.5 gives the peak of 1. The clamp removes the tiny negative sine at progress 1.
    return FMath::Clamp(std::sin(Progress * 3.1415927f), 0.0f, 1.0f);
}
}

float URZ_TimeSegmentScriptMixinLibrary::ComputeNormalizedLinearProgress(const FRZ_TimeSegment& Segment, float InHour24)
{
    return RZ_TimeSegmentMath::LinearProgress(Segment, InHour24);
}

float URZ_TimeSegmentScriptMixinLibrary::ComputeNormalizedSineMidPeak(const FRZ_TimeSegment& Segment, float InHour24)
{
    return RZ_TimeSegmentMath::SineMidPeak(Segment, InHour24);
}

bool URZ_TimeSegmentScriptMixinLibrary::IsTimeWithinSegment(const FRZ_TimeSegment& Segment, float InTime)
{
    // The hour is not wrapped here, unlike in the progress functions.
    return Segment.IsActiveAt(InTime);
}

IMPLEMENT_CLASS(URZ_TimeSegmentScriptMixinLibrary)
    .Function("ComputeNormalizedLinearProgress", &ThisClass::ComputeNormalizedLinearProgress, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"Segment", "InHour24"})
    .Function("ComputeNormalizedSineMidPeak", &ThisClass::ComputeNormalizedSineMidPeak, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"Segment", "InHour24"})
    .Function("IsTimeWithinSegment", &ThisClass::IsTimeWithinSegment, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Segment", "InTime"});
