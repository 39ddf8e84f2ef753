#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "GameplayTagsManager.h"
#include "Markers/RZ_MarkerArchetype.h"
#include "Markers/RZ_MarkerFeature.h"
#include "RZ_MapManager.h"

// A payload the recording feature looks for.
struct FRZTestMarkerPayload
{
    DECLARE_STRUCT(FRZTestMarkerPayload)
    int32 Value = 0;
};

// A payload derived from the one above: FindPayload must not take it for its base.
struct FRZTestDerivedMarkerPayload : public FRZTestMarkerPayload
{
    DECLARE_STRUCT(FRZTestDerivedMarkerPayload)
};

// Records every marker-phase call it gets, in one process-wide journal.
class URZTestRecordingFeature : public URZ_MarkerFeature
{
    DECLARE_CLASS(URZTestRecordingFeature, URZ_MarkerFeature)

public:
    URZTestRecordingFeature() = default;

    struct FCall
    {
        FString What;
        const URZ_MarkerFeature* Feature = nullptr;
        uint32 Handle = 0;
        float DeltaTime = 0.0f;
        bool bHadMarker = false;
    };
    static TArray<FCall>& Journal();
    static int32 CountOf(const TCHAR* What, const URZ_MarkerFeature* Feature = nullptr);

    void OnMarkerAdded(const FRZ_MarkerFeatureContext& Context) override { Record(TEXT("Added"), Context); }
    void TickFeature(const FRZ_MarkerFeatureContext& Context) override { Record(TEXT("Tick"), Context); }
    void OnMarkerRemoved(const FRZ_MarkerFeatureContext& Context) override { Record(TEXT("Removed"), Context); }

    // Copied from the archetype's template.
    FString Label;

private:
    void Record(const TCHAR* What, const FRZ_MarkerFeatureContext& Context);
};

class URZTestTickingFeature : public URZTestRecordingFeature
{
    DECLARE_CLASS(URZTestTickingFeature, URZTestRecordingFeature)

public:
    URZTestTickingFeature() { bWantsTick = true; }
};

// Listens to a manager's marker event through a script binding.
class URZTestMarkerListener : public UObject
{
    DECLARE_CLASS(URZTestMarkerListener, UObject)

public:
    URZTestMarkerListener() = default;

    void OnMarkerEvent(ERZ_MarkerEventType EventType, const FRZ_MapMarker& Marker, URZ_MapManager* Manager)
    {
        Events.Add({EventType, Marker.Handle.Id});
    }
    TArray<TPair<ERZ_MarkerEventType, uint32>> Events;
};

namespace RZMarkerTesting
{
inline FGameplayTag Tag(const TCHAR* Name)
{
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}

// An archetype in a package of its own, known to the installed asset manager.
URZ_MarkerArchetype* AddArchetype(const TCHAR* Name, const FGameplayTag& Category, std::initializer_list<UClass*> FeatureClasses = {});

inline FRZ_MarkerSpec Spec(const FGameplayTag& Archetype, const FVector& Location = FVector::ZeroVector, bool bPersistent = false,
                           uint32 PreferredHandle = 0)
{
    FRZ_MarkerSpec Made;
    Made.ArchetypeTag = Archetype;
    Made.Transform = FTransform(FQuat::Identity, Location);
    Made.IsPersistent = bPersistent;
    Made.PreferredHandle.Id = PreferredHandle;
    return Made;
}
}
