#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"

class UAttributeContributionSource;

// One source's push on an actor's summed value: an amount that may decay per second and may have a
// lifetime. At most one contribution per Id (compared without case) lives in an aggregate.
struct FAttributeContribution
{
    DECLARE_STRUCT(FAttributeContribution)

    // The source that made it (informational).
    TWeakObjectPtr<UAttributeContributionSource> Source;
    FString Id;
    // The contribution dies when its amount is 0 or less.
    double Amount = 0.0;
    // Lost per second; 0 or less: no decay.
    double AmountDecayPerSecond = -1.0;
    // Seconds left while it has a lifetime.
    double SecondsRemaining = -1.0;
    // Below 0: no time limit; 0: this frame only; above 0: a lifetime in seconds.
    double SecondsDurationInitial = -1.0;
};
