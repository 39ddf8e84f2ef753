// What scripts reach of the cold profile: the cold at a place and the material parameters.

#include "RZ_EnvironmentColdProfile.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// The cold profile's three operations, every one a function scripts call.
const FScriptNameEntry ColdProfileNames[] = {
    {"URZ_EnvironmentColdProfile", "GetHeightColdMultiplierAtLocation", EScriptName::Function},
    {"URZ_EnvironmentColdProfile", "GetColdAtLocation", EScriptName::Function},
    {"URZ_EnvironmentColdProfile", "UpdateMaterialParameters", EScriptName::Function},
};
const FScriptReachEntry ColdProfileReach[] = {
    {"URZ_EnvironmentColdProfile", "FVector P; float M = Self.GetHeightColdMultiplierAtLocation(P); float C = Self.GetColdAtLocation(P, 2.0f);"},
    {"URZ_EnvironmentColdProfile", "UMaterialParameterCollection@ P = null; Self.UpdateMaterialParameters(Self, P, 1.0f, 0.2f, 0.8f);"},
};
}

TEST(ColdProfileScripts, EveryNameTheColdProfileGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(ColdProfileNames), TArray<FString>());
}

TEST(ColdProfileScripts, EveryNameTheColdProfileGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("ColdProfileReach"), ColdProfileReach));
}
