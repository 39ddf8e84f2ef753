#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Map/Markers/RZ_GameMarkerFeatures.h"

// Shows the marker only while its quest is the tracked one: the feature's own quest when it has
// defaults, else the marker's payload's; a marker naming no quest is always shown. Without a quest
// state subsystem no quest is tracked.
class URZ_MarkerFeature_QuestTrackerVisibility : public URZ_MarkerFeature_VisibilityBase
{
    DECLARE_CLASS(URZ_MarkerFeature_QuestTrackerVisibility, URZ_MarkerFeature_VisibilityBase)

public:
    URZ_MarkerFeature_QuestTrackerVisibility() = default;

    bool IsVisible(const FRZ_FeatureLayoutContext& Context) const override;

    bool HasDefaults = false;
    FGameplayTag QuestToTrack;
};
