/*
 * Looks up montage sections by name and measures them; an unknown name gives INDEX_NONE, for which
 * GetSectionLength returns 0.
 */
#include "Animation/AnimMontage.h"

int32 UAnimMontage::GetSectionIndex(FName SectionName) const
{
    return CompositeSections.IndexOfByPredicate([SectionName](const FCompositeSection& Section) { return Section.SectionName == SectionName; });
}

float UAnimMontage::GetSectionLength(int32 SectionIndex) const
{
    if (!CompositeSections.IsValidIndex(SectionIndex)) return 0.0f;
    // A section runs to the next one's start, so the array must be in time order: starts 0 and 1.5
    // in a sequence of 4 give lengths 1.5 and 2.5.
    const float End = CompositeSections.IsValidIndex(SectionIndex + 1) ? CompositeSections[SectionIndex + 1].StartTime : SequenceLength;
    return End - CompositeSections[SectionIndex].StartTime;
}
