// What scripts reach of the lost gnomes' searches: the subsystem, its request with every field and its operation.

#include "ScriptHost.h"
#include "ScriptReach.h"
#include "Search/RZ_LostRivivoWorldSubsystem.h"

#include <gtest/gtest.h>

namespace
{
const FScriptReachEntry LostGnomeReach[] = {
    {"UObject", "URZ_LostRivivoWorldSubsystem@ L = RZ_LostRivivoWorldSubsystem::Get(Self);"},
    {"URZ_LostRivivoWorldSubsystem",
     "FRZ_LostRivivoSearchRequest R; @R.LocationData = null; R.QuestTag = FGameplayTag(); R.GnomeIdentity = FName(\"Fern\"); "
     "R.SearchRadius = 1; R.HintRadius = 2; Self.RequestLostRivivoSearchArea(R);"},
};
// The subsystem's lookup and its one operation, and the request scripts fill.
const FScriptNameEntry LostGnomeNames[] = {
    {"URZ_LostRivivoWorldSubsystem", "Get", EScriptName::Function},
    {"URZ_LostRivivoWorldSubsystem", "RequestLostRivivoSearchArea", EScriptName::Function},
    {"FRZ_LostRivivoSearchRequest", "LocationData", EScriptName::AssignableProperty},
    {"FRZ_LostRivivoSearchRequest", "QuestTag", EScriptName::AssignableProperty},
    {"FRZ_LostRivivoSearchRequest", "GnomeIdentity", EScriptName::AssignableProperty},
    {"FRZ_LostRivivoSearchRequest", "SearchRadius", EScriptName::AssignableProperty},
    {"FRZ_LostRivivoSearchRequest", "HintRadius", EScriptName::AssignableProperty},
};
}

TEST(LostGnomeScripts, EveryNameLostGnomesGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("LostGnomeReach"), LostGnomeReach));
}

TEST(LostGnomeScripts, EveryNameLostGnomesGiveScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(LostGnomeNames), TArray<FString>());
}
