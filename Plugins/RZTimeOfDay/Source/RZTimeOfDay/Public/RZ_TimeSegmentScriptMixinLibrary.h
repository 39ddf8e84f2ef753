#pragma once

#include "RZ_TimeOfDayTypes.h"
#include "UObject/Object.h"

// The segment arithmetic for scripts, offered as methods of FRZ_TimeSegment.
class URZ_TimeSegmentScriptMixinLibrary : public UObject
{
    DECLARE_CLASS(URZ_TimeSegmentScriptMixinLibrary, UObject)

public:
    static float ComputeNormalizedLinearProgress(const FRZ_TimeSegment& Segment, float InHour24);
    static float ComputeNormalizedSineMidPeak(const FRZ_TimeSegment& Segment, float InHour24);
    static bool IsTimeWithinSegment(const FRZ_TimeSegment& Segment, float InTime);
};
