#include "Settings/RZ_SettingValueDiscrete_Resolution.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_SettingValueDiscrete_Resolution)
    .Property("SelectedIndex", &ThisClass::SelectedIndex, CPF_None);

namespace
{
int64 ResolutionSquaredSize(const FIntPoint& Resolution)
{
    return static_cast<int64>(Resolution.X) * Resolution.X + static_cast<int64>(Resolution.Y) * Resolution.Y;
}
}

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

void URZ_SettingValueDiscrete_Resolution::SelectResolutionsForWindowMode()
{
}

void URZ_SettingValueDiscrete_Resolution::OnDependencyChanged(const FIntPoint& CurrentResolution)
{
    SelectResolutionsForWindowMode();
    SelectedIndex = FindClosestResolutionIndex(CurrentResolution, Resolutions);
}
