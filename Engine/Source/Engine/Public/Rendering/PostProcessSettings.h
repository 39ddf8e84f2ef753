#pragma once

#include "CoreMinimal.h"
#include "UObject/ReflectionBuilder.h"

// The post-process values a volume or a scene capture blends in: each value applies only when its
// override flag is set. Nothing is drawn here; the values are kept for whoever renders.
struct FPostProcessSettings
{
    DECLARE_STRUCT(FPostProcessSettings)

    bool bOverride_AutoExposureBias = false;
    float AutoExposureBias = 1.0f;
    bool bOverride_BloomIntensity = false;
    float BloomIntensity = 0.675f;
    bool bOverride_VignetteIntensity = false;
    float VignetteIntensity = 0.4f;

    friend bool operator==(const FPostProcessSettings&, const FPostProcessSettings&) = default;
};
