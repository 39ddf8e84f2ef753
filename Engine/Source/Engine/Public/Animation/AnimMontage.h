#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// One named part of a montage: it starts at StartTime and runs to the next section's start (the
// last one to the montage's end).
struct FCompositeSection
{
    FName SectionName;
    float StartTime = 0.0f;
};

// An animation montage asset: only its length and sections are known here (nothing is animated).
class UAnimMontage : public UObject
{
    DECLARE_CLASS(UAnimMontage, UObject)

public:
    float GetPlayLength() const { return SequenceLength; }

    // The index of the section of that name; INDEX_NONE when the montage has none.
    int32 GetSectionIndex(FName SectionName) const;
    // The length of the section at Index; 0 for an index out of range.
    float GetSectionLength(int32 SectionIndex) const;

    // Seconds at a play rate of 1.
    float SequenceLength = 1.0f;
    // In order of their start times.
    TArray<FCompositeSection> CompositeSections;
};
