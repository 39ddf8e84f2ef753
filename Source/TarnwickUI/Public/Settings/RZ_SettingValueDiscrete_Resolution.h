#pragma once

#include "CoreMinimal.h"
#include "GameFramework/GameUserSettings.h"
#include "GameSettingValueDiscrete.h"
#include "Math/IntPoint.h"
#include "Misc/Optional.h"
#include "Templates/SharedPointer.h"

struct FScreenResolutionRHI;

// One resolution offered by the video settings.
struct FRZ_ScreenResolutionEntry
{
    uint32 Width = 0;
    uint32 Height = 0;
    // Hertz; 0 for window sizes.
    uint32 RefreshRate = 0;
    // Shown instead of the size when not empty.
    FText OverrideText;

    // "{X} x {Y}" without digit grouping, or the override text.
    FText GetDisplayText() const;
};

// The screen-resolution choice of the video settings. It offers window sizes in windowed mode, the
// primary display's size in windowed fullscreen and the display's fullscreen modes in fullscreen,
// switching the list when the window-mode setting it depends on changes. The value is the engine
// settings' screen resolution. It takes no part in reset or cancel: the settings screen restores the
// resolution itself.
class URZ_SettingValueDiscrete_Resolution : public UGameSettingValueDiscrete
{
    DECLARE_CLASS(URZ_SettingValueDiscrete_Resolution, UGameSettingValueDiscrete)

public:
    URZ_SettingValueDiscrete_Resolution() = default;

    // Index of the offered resolution whose squared size (width² + height²) lies closest to the
    // current one's; the later entry wins a tie, 0 for an empty list.
    static int32 FindClosestResolutionIndex(const FIntPoint& CurrentResolution, const TArray<FIntPoint>& Offered);
    // The standard window sizes inside [Min, Max] (both ends included) whose aspect is at least
    // MinAspect, by width, then height.
    static TArray<FIntPoint> GetStandardWindowResolutions(const FIntPoint& Min, const FIntPoint& Max, double MinAspect);
    // Whether a fullscreen mode is offered at a strictness: 0 only the primary display's aspect,
    // 1 at least 1280 x 720, 2 or more every mode.
    static bool ShouldAllowFullScreenResolution(const FScreenResolutionRHI& Mode, int32 Strictness);

    // Builds the three lists from the displays and the renderer's modes, then offers the current mode's.
    void InitializeResolutions();
    // Offers the list of the engine settings' window mode, unless that mode's list is offered already.
    void SelectResolutionsForWindowMode();

    // Sets the engine settings' screen resolution to the option's size and tells the change; an index
    // outside the options does nothing.
    void SetDiscreteOptionByIndex(int32 Index) override;
    // The first option of the engine settings' screen resolution, else the last; INDEX_NONE when
    // nothing is offered.
    int32 GetDiscreteOptionIndex() const override;
    TArray<FText> GetDiscreteOptions() const override;

    const TArray<TSharedRef<FRZ_ScreenResolutionEntry>>& GetOfferedResolutions() const { return Resolutions; }

protected:
    void OnInitialized() override;
    // The window mode changed: offer its list and choose the entry closest to the resolution before.
    void OnDependencyChanged() override;

private:
    TOptional<EWindowMode::Type> LastWindowMode;
    TArray<TSharedRef<FRZ_ScreenResolutionEntry>> Resolutions;
    TArray<TSharedRef<FRZ_ScreenResolutionEntry>> ResolutionsFullscreen;
    TArray<TSharedRef<FRZ_ScreenResolutionEntry>> ResolutionsWindowedFullscreen;
    TArray<TSharedRef<FRZ_ScreenResolutionEntry>> ResolutionsWindowed;
};
