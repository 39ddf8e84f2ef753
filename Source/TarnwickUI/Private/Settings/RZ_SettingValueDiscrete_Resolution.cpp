/*
 * Offers the screen sizes that suit the current window mode. Initialisation reads the display
 * metrics and the available display modes into three lists, for fullscreen, windowed fullscreen
 * and windowed, and the active list is a copy of the one matching the user settings' window mode.
 * When a setting this one depends on changes, the active list is switched and the offered size
 * closest to the previous one is stored. Indices refer to the active list, so an index taken
 * before a mode switch must not be used after it.
 */
#include "Settings/RZ_SettingValueDiscrete_Resolution.h"

#include "HAL/PlatformMisc.h"
#include "Rendering/DisplayMetrics.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_SettingValueDiscrete_Resolution);

namespace
{
// The squared diagonal serves as the measure of size, which avoids a square root: 1920 x 1080
// gives 4,852,800. Both products are widened to 64 bits before they are added, so large sizes do
// not overflow.
int64 ResolutionSquaredSize(const FIntPoint& Resolution)
{
    return static_cast<int64>(Resolution.X) * Resolution.X + static_cast<int64>(Resolution.Y) * Resolution.Y;
}

bool ByWidthThenHeight(const FIntPoint& A, const FIntPoint& B)
{
    return A.X != B.X ? A.X < B.X : A.Y < B.Y;
}

TSharedRef<FRZ_ScreenResolutionEntry> MakeEntry(uint32 Width, uint32 Height, uint32 RefreshRate)
{
    TSharedRef<FRZ_ScreenResolutionEntry> Entry = MakeShared<FRZ_ScreenResolutionEntry>();
    Entry->Width = Width;
    Entry->Height = Height;
    Entry->RefreshRate = RefreshRate;
    return Entry;
}

// The window sizes for the displays: the standard sizes that fit inside the primary display with
// room to spare, the current window size when windowed, else the display's size.
TArray<FIntPoint> WindowSizes(const FDisplayMetrics& Metrics)
{
    const FIntPoint Min(1280, 720);
    // One pixel less than the display on each axis keeps a window as large as the display out of
    // the list. On a 1920 x 1080 display the limit is 1919 x 1079, and the largest standard size
    // left at 16:10 or wider is 1680 x 1050.
    const FIntPoint Max(Metrics.PrimaryDisplayWidth - 1, Metrics.PrimaryDisplayHeight - 1);
    TArray<FIntPoint> Sizes;
    if (Max.X >= Min.X && Max.Y >= Min.Y) Sizes = URZ_SettingValueDiscrete_Resolution::GetStandardWindowResolutions(Min, Max, 16.0 / 10.0);
    if (GSystemResolution.WindowMode == EWindowMode::Windowed)
    {
        // The current window may have a size that is not in the standard table, so it is added,
        // and the list is sorted again to put it in its place.
        Sizes.AddUnique(FIntPoint(GSystemResolution.ResX, GSystemResolution.ResY));
        Sizes.Sort(ByWidthThenHeight);
    }
    // A display too small for any standard window, while the game is not windowed, would otherwise
    // leave the list empty.
    if (Sizes.IsEmpty()) Sizes.Add(FIntPoint(Metrics.PrimaryDisplayWidth, Metrics.PrimaryDisplayHeight));
    return Sizes;
}
}

FText FRZ_ScreenResolutionEntry::GetDisplayText() const
{
    if (!OverrideText.IsEmpty()) return OverrideText;
    FFormatNamedArguments Arguments;
    // Grouping is off so that a width reads 1920 and not 1,920.
    Arguments.Add(TEXT("X"), FText::AsNumber(Width, &FNumberFormattingOptions::DefaultNoGrouping()));
    Arguments.Add(TEXT("Y"), FText::AsNumber(Height, &FNumberFormattingOptions::DefaultNoGrouping()));
    return FText::Format(NSLOCTEXT("RZ_GameSettings", "AspectRatio", "{X} x {Y}"), Arguments);
}

// Compares squared diagonals, so shape plays no part. For 1600 x 900 (3,370,000), 1440 x 900
// differs by 486,400 and 1680 x 1050 by 554,900, so the first wins. On a tie the later entry wins.
// An empty list also gives 0, so the caller has to check the index.
int32 URZ_SettingValueDiscrete_Resolution::FindClosestResolutionIndex(const FIntPoint& CurrentResolution,
                                                                      const TArray<FIntPoint>& Offered)
{
    const int64 CurrentSize = ResolutionSquaredSize(CurrentResolution);
    // The best difference so far; comparing with the previous entry's instead would pick an entry
    // that is only closer than its neighbour.
    int64 BestDifference = CurrentSize;
    int32 BestIndex = 0;
    for (int32 Index = 0; Index < Offered.Num(); ++Index)
    {
        const int64 Difference = FMath::Abs(CurrentSize - ResolutionSquaredSize(Offered[Index]));
        if (Difference <= BestDifference)
        {
            BestIndex = Index;
            BestDifference = Difference;
        }
    }
    return BestIndex;
}

TArray<FIntPoint> URZ_SettingValueDiscrete_Resolution::GetStandardWindowResolutions(const FIntPoint& Min, const FIntPoint& Max, double MinAspect)
{
    // The table is sorted once, on first use, and the filter below keeps its order, so callers get
    // sizes ascending by width and then by height.
    static const TArray<FIntPoint> Standard = [] {
        TArray<FIntPoint> Sizes = {
            {1024, 768},  {1366, 768},  {1360, 768},  {1280, 800},  {1152, 864},  {1440, 900},  {1280, 1024}, {1400, 1050}, {1680, 1050},
            {1600, 1200}, {1920, 1200}, {2048, 1152}, {2048, 1536}, {2560, 1600}, {2560, 2048}, {3200, 2048}, {3200, 2400}, {3840, 2400},
            {4096, 3072}, {5120, 3200}, {5120, 4096}, {6400, 4096}, {6400, 4800}, {7680, 4800}, {640, 360},   {960, 540},   {1280, 720},
            {1920, 1080}, {2560, 1440}, {3200, 1800}, {3840, 2160}, {4096, 2160}, {7680, 4320}, {5120, 2160}, {5120, 2880}, {15360, 8640},
        };
        Sizes.Sort(ByWidthThenHeight);
        return Sizes;
    }();
    TArray<FIntPoint> Fitting;
    for (const FIntPoint& Size : Standard)
    {
        const double Aspect = static_cast<double>(Size.X) / Size.Y;
        const bool bInside = Size.X >= Min.X && Size.Y >= Min.Y && Size.X <= Max.X && Size.Y <= Max.Y;
        // The tolerance keeps sizes whose ratio equals the minimum despite rounding. With a
        // minimum of 1.6, 1280 x 800 passes and 1280 x 1024, at 1.25, does not.
        if (bInside && (Aspect > MinAspect || FMath::Abs(Aspect - MinAspect) <= 1e-8)) Fitting.Add(Size);
    }
    return Fitting;
}

// Strictness 0 asks for the primary monitor's aspect ratio and at least 1280 x 720, 1 asks for the
// minimum size alone, and 2 accepts any mode with non-zero sides. Width and height are swapped for
// portrait modes first, so the size test works on the longer side.
bool URZ_SettingValueDiscrete_Resolution::ShouldAllowFullScreenResolution(const FScreenResolutionRHI& Mode, int32 Strictness)
{
    uint32 Width = Mode.Width;
    uint32 Height = Mode.Height;
    if (Width < Height) Swap(Width, Height);
    if (Height == 0) return false;
    const double Aspect = static_cast<double>(Width) / Height;
    if (Strictness == 0)
    {
        FDisplayMetrics Metrics;
        FDisplayMetrics::RebuildDisplayMetrics(Metrics);
        // Starting from the mode's own ratio makes the comparison pass when no primary monitor
        // with a known height is found.
        double NativeAspect = Aspect;
        const FMonitorInfo* Primary = Metrics.MonitorInfo.FindByPredicate([](const FMonitorInfo& Monitor) { return Monitor.bIsPrimary; });
        if (Primary && Primary->NativeHeight > 0) NativeAspect = static_cast<double>(Primary->NativeWidth) / Primary->NativeHeight;
        // The tolerance is tight: 1366 x 768 is about 0.0009 away from 16:9 and is rejected on a
        // 16:9 monitor.
        if (FMath::Abs(NativeAspect - Aspect) > 1e-4) return false;
    }
    if (Strictness >= 2) return true;
    return Width >= 1280 && Height >= 720;
}

void URZ_SettingValueDiscrete_Resolution::OnInitialized()
{
    Super::OnInitialized();
    InitializeResolutions();
}

void URZ_SettingValueDiscrete_Resolution::InitializeResolutions()
{
    Resolutions.Reset();
    ResolutionsFullscreen.Reset();
    ResolutionsWindowedFullscreen.Reset();
    ResolutionsWindowed.Reset();

    FDisplayMetrics Metrics;
    FDisplayMetrics::RebuildDisplayMetrics(Metrics);
    FScreenResolutionArray Modes;
    RHIGetAvailableResolutions(Modes, true);

    // A window has no refresh rate of its own, so 0 is stored.
    for (const FIntPoint& Size : WindowSizes(Metrics)) ResolutionsWindowed.Add(MakeEntry(Size.X, Size.Y, 0));

    // The first mode with the display's exact size supplies the refresh rate. If none matches, the
    // entry is made from the metrics and the platform's maximum rate, with a negative rate raised
    // to 0.
    const FScreenResolutionRHI* DisplayMode = Modes.FindByPredicate([&](const FScreenResolutionRHI& Mode) {
        return Mode.Width == static_cast<uint32>(Metrics.PrimaryDisplayWidth) && Mode.Height == static_cast<uint32>(Metrics.PrimaryDisplayHeight);
    });
    ResolutionsWindowedFullscreen.Add(DisplayMode ? MakeEntry(DisplayMode->Width, DisplayMode->Height, DisplayMode->RefreshRate)
                                                  : MakeEntry(Metrics.PrimaryDisplayWidth, Metrics.PrimaryDisplayHeight,
                                                              FMath::Max(FPlatformMisc::GetMaxRefreshRate(), 0)));

    // The strictest filter that leaves something.
    for (int32 Strictness = 0; Strictness <= 2 && ResolutionsFullscreen.IsEmpty(); ++Strictness)
    {
        for (const FScreenResolutionRHI& Mode : Modes)
        {
            if (ShouldAllowFullScreenResolution(Mode, Strictness)) ResolutionsFullscreen.Add(MakeEntry(Mode.Width, Mode.Height, Mode.RefreshRate));
        }
    }
    SelectResolutionsForWindowMode();
}

void URZ_SettingValueDiscrete_Resolution::SelectResolutionsForWindowMode()
{
    const UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
    const EWindowMode::Type Mode = Settings ? Settings->GetFullscreenMode() : EWindowMode::WindowedFullscreen;
    // The list is copied and the edit conditions announced only when the mode differs from the one
    // last selected.
    if (LastWindowMode.IsSet() && LastWindowMode.GetValue() == Mode) return;
    LastWindowMode = Mode;
    switch (Mode)
    {
    case EWindowMode::Fullscreen: Resolutions = ResolutionsFullscreen; break;
    case EWindowMode::WindowedFullscreen: Resolutions = ResolutionsWindowedFullscreen; break;
    case EWindowMode::Windowed: Resolutions = ResolutionsWindowed; break;
    }
    NotifyEditConditionsChanged();
}

void URZ_SettingValueDiscrete_Resolution::OnDependencyChanged()
{
    const UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
    // The size is read before the lists are switched, because it is what the new list is searched
    // for.
    const FIntPoint Before = Settings ? Settings->GetScreenResolution() : FIntPoint(GSystemResolution.ResX, GSystemResolution.ResY);
    SelectResolutionsForWindowMode();
    TArray<FIntPoint> Offered;
    for (const TSharedRef<FRZ_ScreenResolutionEntry>& Entry : Resolutions) Offered.Add(FIntPoint(Entry->Width, Entry->Height));
    // If the new list is empty the search returns 0, which the setter rejects as an invalid index,
    // so the stored size stays as it was.
    SetDiscreteOptionByIndex(FindClosestResolutionIndex(Before, Offered));
}

void URZ_SettingValueDiscrete_Resolution::SetDiscreteOptionByIndex(int32 Index)
{
    UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
    if (!Settings || !Resolutions.IsValidIndex(Index)) return;
    // This only stores the size in the user settings; nothing in this method applies it to the
    // window.
    Settings->SetScreenResolution(FIntPoint(Resolutions[Index]->Width, Resolutions[Index]->Height));
    NotifySettingChanged(EGameSettingChangeReason::Change);
}

int32 URZ_SettingValueDiscrete_Resolution::GetDiscreteOptionIndex() const
{
    if (Resolutions.IsEmpty()) return INDEX_NONE;
    const UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
    const FIntPoint Current = Settings ? Settings->GetScreenResolution() : FIntPoint(GSystemResolution.ResX, GSystemResolution.ResY);
    const int32 Found = Resolutions.IndexOfByPredicate([&](const TSharedRef<FRZ_ScreenResolutionEntry>& Entry) {
        return static_cast<int32>(Entry->Width) == Current.X && static_cast<int32>(Entry->Height) == Current.Y;
    });
    // A stored size that is not offered is shown as the last entry. In the windowed list, which is
    // sorted, that is the widest one.
    return Found != INDEX_NONE ? Found : Resolutions.Num() - 1;
}

TArray<FText> URZ_SettingValueDiscrete_Resolution::GetDiscreteOptions() const
{
    TArray<FText> Texts;
    for (const TSharedRef<FRZ_ScreenResolutionEntry>& Entry : Resolutions) Texts.Add(Entry->GetDisplayText());
    return Texts;
}
