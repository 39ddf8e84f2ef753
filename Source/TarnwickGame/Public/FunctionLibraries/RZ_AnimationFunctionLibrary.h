#pragma once

#include "Animation/AnimSequenceBase.h"
#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "UObject/Object.h"

class UAnimMontage;

// Read-only animation timing for scripts.
class URZ_AnimationFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_AnimationFunctionLibrary, UObject)

public:
    URZ_AnimationFunctionLibrary() = default;

    // A copy of the sequence's notifies in their stored order; none for a null or dying sequence.
    static TArray<FAnimNotifyEvent> GetAnimNotifies(const UAnimSequenceBase* AnimSequence);
    // When the notify triggers, and when it ends, in seconds into its sequence.
    static float GetAnimNotifyTriggerTime(const FAnimNotifyEvent& AnimNotify);
    static float GetAnimNotifyTriggerEndTime(const FAnimNotifyEvent& AnimNotify);

    // The length, and the start time, of the montage's section of that name in seconds; unset
    // without a montage or such a section.
    static TOptional<double> GetMontageSectionLength(const UAnimMontage* Montage, FName MontageSectionName);
    static TOptional<double> GetMontageSectionStartTime(const UAnimMontage* Montage, FName MontageSectionName);
};
