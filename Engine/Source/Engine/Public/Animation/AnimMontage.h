#pragma once

#include "CoreMinimal.h"
#include "Animation/AnimSequenceBase.h"

// One named part of a montage: it starts at StartTime and runs to the next section's start (the
// last one to the montage's end).
struct FCompositeSection
{
    FName SectionName;
    float StartTime = 0.0f;
};

// An animation montage asset: only its length, notifies and sections are known here (nothing is
// animated).
class UAnimMontage : public UAnimSequenceBase
{
    DECLARE_CLASS(UAnimMontage, UAnimSequenceBase)

public:
    // The index of the section of that name; INDEX_NONE when the montage has none.
    int32 GetSectionIndex(FName SectionName) const;
    // The length of the section at Index; 0 for an index out of range.
    float GetSectionLength(int32 SectionIndex) const;

    // In order of their start times.
    TArray<FCompositeSection> CompositeSections;
};
