#pragma once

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

    // The length, and the start time, of the montage's section of that name in seconds; unset
    // without a montage or such a section.
    static TOptional<double> GetMontageSectionLength(const UAnimMontage* Montage, FName MontageSectionName);
    static TOptional<double> GetMontageSectionStartTime(const UAnimMontage* Montage, FName MontageSectionName);
};
