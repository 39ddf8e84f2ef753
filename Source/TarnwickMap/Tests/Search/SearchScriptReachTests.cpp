// What scripts reach of search areas: requests with every field, the subsystem's operations and events, the
// game markers' payloads (the lost gnomes' are the game's).

#include "Map/Markers/RZ_GameMarkerPayloads.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "Search/RZ_SearchAreaSubsystem.h"

#include <gtest/gtest.h>

namespace
{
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

TEST(SearchScripts, EveryNameSearchAreasGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("SearchReach"), SearchReach));
}
