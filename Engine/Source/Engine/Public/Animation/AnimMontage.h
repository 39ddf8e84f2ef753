#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// An animation montage asset: only its length is known here (nothing is animated).
class UAnimMontage : public UObject
{
    DECLARE_CLASS(UAnimMontage, UObject)

public:
    float GetPlayLength() const { return SequenceLength; }

    // Seconds at a play rate of 1.
    float SequenceLength = 1.0f;
};
