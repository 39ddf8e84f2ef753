#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class APlayerController;

// Per-marker data of the game's marker features, carried in a marker's payloads.

// The player a marker belongs to (the icon feature picks the local art for it).
struct FRZ_MarkerFeature_Icon_Payload
{
    DECLARE_STRUCT(FRZ_MarkerFeature_Icon_Payload)
    TWeakObjectPtr<APlayerController> OwningPlayerController;
};

// The world radius of the circle the area feature draws.
struct FRZ_MarkerFeature_Area_Payload
{
    DECLARE_STRUCT(FRZ_MarkerFeature_Area_Payload)
    float Radius = 0.0f;
};

// The actor a tracking marker follows.
struct FRZ_MarkerFeature_TrackMovement_Payload
{
    DECLARE_STRUCT(FRZ_MarkerFeature_TrackMovement_Payload)
    TWeakObjectPtr<AActor> ActorToTrack;
};

// The quest whose tracking shows the marker.
struct FRZ_MarkerFeature_QuestTrackerVisibility_Payload
{
    DECLARE_STRUCT(FRZ_MarkerFeature_QuestTrackerVisibility_Payload)
    FGameplayTag QuestType;
};
