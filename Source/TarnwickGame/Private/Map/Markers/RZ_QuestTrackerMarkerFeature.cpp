/*
 * Decides whether a map marker is visible by comparing its quest with the one currently tracked.
 */
#include "Map/Markers/RZ_QuestTrackerMarkerFeature.h"

#include "Map/Markers/RZ_GameMarkerPayloads.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_MarkerFeature_QuestTrackerVisibility)
    .Property("HasDefaults", &ThisClass::HasDefaults, CPF_Edit | CPF_BlueprintVisible)
    .Property("QuestToTrack", &ThisClass::QuestToTrack, CPF_Edit | CPF_BlueprintVisible);

bool URZ_MarkerFeature_QuestTrackerVisibility::IsVisible(const FRZ_FeatureLayoutContext& Context) const
{
    const URZ_QuestStateSubsystem* Quests = URZ_QuestStateSubsystem::Get(this);
    // Without the quest subsystem the tracked tag is empty, and only an empty quest tag equals it.
    const FGameplayTag Tracked = Quests ? Quests->GetCurrentlyTrackedQuest() : FGameplayTag();
    // The feature's own quest wins over the marker's payload: with QuestToTrack A and quest B
    // tracked, the marker is hidden even if its payload names B.
    if (HasDefaults) return QuestToTrack == Tracked;
    if (const FRZ_MarkerFeature_QuestTrackerVisibility_Payload* Payload = Context.Marker.FindPayload<FRZ_MarkerFeature_QuestTrackerVisibility_Payload>())
    {
        return Payload->QuestType == Tracked;
    }
    // A marker that names no quest is not filtered.
    return true;
}
