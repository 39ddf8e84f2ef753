#pragma once

#include "Engine/DataAsset.h"
#include "RZ_TimeOfDayTypes.h"

// The clock's settings and its time segments, grouped under concept tags. At run time the segments of
// all concepts are merged by segment tag (the first definition of a tag wins).
class URZ_TimeOfDayDataAsset : public UDataAsset
{
    DECLARE_CLASS(URZ_TimeOfDayDataAsset, UDataAsset)

public:
    URZ_TimeOfDayDataAsset() = default;

    FRZ_TimeOfDaySettings TimeOfDaySettings;
    TMap<FGameplayTag, FTimeSegmentConcepts> TimeSegmentConcepts;
};
