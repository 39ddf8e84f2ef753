/*
 * Registers the data that a marker can carry for its features as editable, Blueprint-visible
 * properties. Features look a payload up by its struct type, so a marker needs the matching struct
 * for each feature that reads one.
 */
#include "Map/Markers/RZ_GameMarkerPayloads.h"

#include "GameFramework/Actor.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_MarkerFeature_Icon_Payload)
    .Property("OwningPlayerController", &ThisStruct::OwningPlayerController, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_MarkerFeature_Area_Payload)
    .Property("Radius", &ThisStruct::Radius, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_MarkerFeature_TrackMovement_Payload)
    .Property("ActorToTrack", &ThisStruct::ActorToTrack, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_MarkerFeature_QuestTrackerVisibility_Payload)
    .Property("QuestType", &ThisStruct::QuestType, CPF_Edit | CPF_BlueprintVisible);
