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
}

TEST(LostGnomeScripts, EveryNameLostGnomesGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("LostGnomeReach"), LostGnomeReach));
}
