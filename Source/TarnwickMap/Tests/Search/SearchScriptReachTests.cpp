// What scripts reach of search areas: requests with every field, the subsystem's operations and events, the
// game markers' payloads (the lost gnomes' are the game's).

#include "Map/Markers/RZ_GameMarkerPayloads.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "Search/RZ_SearchAreaSubsystem.h"

#include <gtest/gtest.h>

namespace
{
// The world-map library, search areas (requests, handle, operations, events), the game markers'
// payloads and legend category, and the Revel's script events and id.
const FScriptNameEntry MapAndSearchNames[] = {
    {"URZ_WorldMapBlueprintFunctionLibrary", "GetMicroBiomeCollections", EScriptName::Function},
    {"URZ_WorldMapBlueprintFunctionLibrary", "GetMicroBiomeCollectionFromMetaData", EScriptName::Function},
    {"URZ_WorldMapBlueprintFunctionLibrary", "GetMicroBiomeDataCollectionFromColor", EScriptName::Function},
    {"URZ_WorldMapBlueprintFunctionLibrary", "GetMicroBiomeFromUV", EScriptName::Function},
    {"FRZ_SearchAreaHandle", "Id", EScriptName::Property},
    {"FRZ_SearchAreaRequest", "PreciseLocation", EScriptName::AssignableProperty},
    {"FRZ_SearchAreaRequest", "TriggerRadius", EScriptName::AssignableProperty},
    {"FRZ_SearchAreaRequest", "HintRadius", EScriptName::AssignableProperty},
    {"FRZ_SearchAreaRequest", "HintPinRequest", EScriptName::AssignableProperty},
    {"FRZ_SearchAreaRequest", "RevealedPinRequest", EScriptName::AssignableProperty},
    {"URZ_SearchAreaSubsystem", "OnSearchAreaResolved", EScriptName::Event},
    {"URZ_SearchAreaSubsystem", "OnSearchAreaCanceled", EScriptName::Event},
    {"URZ_SearchAreaSubsystem", "RequestSearchArea", EScriptName::Function},
    {"URZ_SearchAreaSubsystem", "CancelSearchArea", EScriptName::Function},
    {"FRZ_MarkerFeature_Icon_Payload", "OwningPlayerController", EScriptName::AssignableProperty},
    {"FRZ_MarkerFeature_Area_Payload", "Radius", EScriptName::AssignableProperty},
    {"FRZ_MarkerFeature_TrackMovement_Payload", "ActorToTrack", EScriptName::AssignableProperty},
    {"FRZ_MarkerFeature_QuestTrackerVisibility_Payload", "QuestType", EScriptName::AssignableProperty},
    {"URZ_MarkerFeature_AddToUILegend", "LegendCategory", EScriptName::Property},
    {"FRevelId", "Id", EScriptName::AssignableProperty},
    {"URZ_RevelMemberComponent", "ReceiveRevelMemberRegistered", EScriptName::Override},
    {"URZ_RevelMemberComponent", "ReceiveRevelMemberUnregistered", EScriptName::Override},
    {"URZ_RevelMemberListComponent", "ReceiveRevelMemberRegistered", EScriptName::Override},
    {"URZ_RevelMemberListComponent", "OnRevelMemberUnregistered", EScriptName::Override},
    {"URZ_RevelMemberListComponent", "ReceiveRevelMemberUnregistered", EScriptName::Override},
    {"URZ_RevelMemberDataObject", "ReceiveInitialize", EScriptName::Override},
    {"URZ_RevelMemberDataObject", "ReceiveDeinitialize", EScriptName::Override},
    {"URZ_RevelMemberDataObject", "ReceiveRegisterCallbacks", EScriptName::Override},
    {"URZ_RevelMemberDataObject", "ReceiveUnregisterCallbacks", EScriptName::Override},
    {"URZ_RevelMemberDataObject", "ReceiveOnPlayerStateChanged", EScriptName::Override},
};
// Each entry gives the type that Self has and the statements written against it, so a snippet may
// call only what that type offers: the first gets the subsystem from a plain UObject, the next two
// call members on the subsystem itself. IsSearchAreaActive and GetActiveSearchAreaCount are
// covered only here, as MapAndSearchNames doesn't list them. The pin requests are written one
// level down (DisplayName, IsPersistent), which needs the nested struct itself to be writable from
// script. Object fields are set through a handle with @, plain values such as Radius without it.
const FScriptReachEntry SearchReach[] = {
    {"UObject", "URZ_SearchAreaSubsystem@ S = RZ_SearchAreaSubsystem::Get(Self);"},
    {"URZ_SearchAreaSubsystem",
     "FRZ_SearchAreaRequest R; R.PreciseLocation.X = 1.0; R.PreciseLocation.Z = 3.0; R.TriggerRadius = 10; R.HintRadius = 20; "
     "R.HintPinRequest.DisplayName = FText(); R.RevealedPinRequest.IsPersistent = false; "
     "FRZ_SearchAreaHandle H = Self.RequestSearchArea(R); int Id = H.Id; bool C = Self.CancelSearchArea(H); "
     "bool A = Self.IsSearchAreaActive(H); int N = Self.GetActiveSearchAreaCount();"},
    {"URZ_SearchAreaSubsystem",
     "Self.OnSearchAreaResolved.AddUFunction(null, FName(\"X\")); Self.OnSearchAreaCanceled.AddUFunction(null, FName(\"Y\"));"},
    {"UObject",
     "FRZ_MarkerFeature_Area_Payload A; A.Radius = 5; FRZ_MarkerFeature_QuestTrackerVisibility_Payload Q; Q.QuestType = FGameplayTag(); "
     "FRZ_MarkerFeature_Icon_Payload I; @I.OwningPlayerController = null; FRZ_MarkerFeature_TrackMovement_Payload T; @T.ActorToTrack = null;"},
};
}

// Works from names alone, so it covers entries that have no snippet in SearchReach, such as the
// micro biome functions and the Revel overrides. It says nothing about parameter types; a function
// whose signature changed but kept its name is a matter for the compile test below. A new name for
// scripts needs its row in MapAndSearchNames to be covered.
TEST(SearchScripts, EveryNameTheMapAndSearchGiveScriptsIsReachable)
{
    // The list of unreachable names is compared with an empty one, not reduced to a bool, so a
    // mismatch still holds the names at fault.
    EXPECT_EQ(FindNamesScriptsCannotReach(MapAndSearchNames), TArray<FString>());
}

// Goes further than the name lookup: argument types, return types and assignments have to fit as
// well, for example RequestSearchArea taking a request and giving a handle with an Id that
// converts to int.
TEST(SearchScripts, EveryNameSearchAreasGiveScriptsCompiles)
{
    // The host is local to the test, so it is gone when the test ends and no other test shares it.
    FScriptHost Host;
    // The whole table goes in with one call and comes back as one bool, so a single snippet that
    // doesn't fit fails the test for the entire table.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("SearchReach"), SearchReach));
}
