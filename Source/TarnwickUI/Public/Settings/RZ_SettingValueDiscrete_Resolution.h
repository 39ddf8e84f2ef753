#pragma once

#include "CoreMinimal.h"
#include "Math/IntPoint.h"
#include "UObject/Object.h"

// The screen-resolution choice of the video settings: the resolutions offered for the current
// window mode and the one selected among them.
class URZ_SettingValueDiscrete_Resolution : public UObject
{
    DECLARE_CLASS(URZ_SettingValueDiscrete_Resolution, UObject)

public:
    URZ_SettingValueDiscrete_Resolution() = default;

    // Index of the offered resolution whose squared size (width² + height²) lies closest to the
    // current one's; the later entry wins a tie, 0 for an empty list.
    static int32 FindClosestResolutionIndex(const FIntPoint& CurrentResolution, const TArray<FIntPoint>& Offered);

    // Replaces the offered list with the resolutions of the current window mode. No display lists
    // its modes here: the list the settings screen filled in stays.
    virtual void SelectResolutionsForWindowMode();
    // A setting this one depends on (the window mode) changed: offer the resolutions of the mode
    // again and select the one closest to the screen's current resolution.
    void OnDependencyChanged(const FIntPoint& CurrentResolution);

    TArray<FIntPoint> Resolutions;
    int32 SelectedIndex = 0;
};
