#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Volume.h"
#include "GameplayTagContainer.h"

// Changes the look of the environment while the tracked location is inside: the dynamic preset maps
// its tag to an override preset whose weight rises to 1 over BlendTime inside and falls back outside.
class ALD_EnvironmentOverrideVolume : public AVolume
{
    DECLARE_CLASS(ALD_EnvironmentOverrideVolume, AVolume)

public:
    ALD_EnvironmentOverrideVolume();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    FGameplayTag EnvironmentTag;
    // Merge order: lower first, higher wins.
    int32 Priority = 0;
    // Seconds for the weight to go from 0 to 1 or back.
    float BlendTime = 1.0f;
};
