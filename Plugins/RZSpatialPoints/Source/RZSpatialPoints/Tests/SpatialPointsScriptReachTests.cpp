// What scripts reach of the spatial points: adding, removing and the box and tag queries (the
// radius query is native only).

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// The subsystem's four reflected functions scripts call; the radius query stays native.
const FScriptNameEntry SpatialPointsNames[] = {
    {"URZ_SpatialPointsWorldSubsystem", "AddSpatialPoint", EScriptName::Function},
    {"URZ_SpatialPointsWorldSubsystem", "RemoveSpatialPoint", EScriptName::Function},
    {"URZ_SpatialPointsWorldSubsystem", "QuerySpatialPoints", EScriptName::Function},
    {"URZ_SpatialPointsWorldSubsystem", "QuerySpatialPointWithTags", EScriptName::Function},
};
const FScriptReachEntry SpatialPointsReach[] = {
    {"URZ_SpatialPointsWorldSubsystem", "FRZ_SpatialPointHandle Handle = Self.AddSpatialPoint(FBox(), FGameplayTagContainer()); Self.RemoveSpatialPoint(Handle);"},
    {"URZ_SpatialPointsWorldSubsystem", "array<FRZ_SpatialPoint> Found; Self.QuerySpatialPoints(FBox(), Found);"},
    {"URZ_SpatialPointsWorldSubsystem", "array<FRZ_SpatialPoint> Found; Self.QuerySpatialPointWithTags(FBox(), FGameplayTagContainer(), Found);"},
};
}

TEST(SpatialPointsScripts, EveryNameTheSpatialPointsGiveScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(SpatialPointsNames), TArray<FString>());
}

TEST(SpatialPointsScripts, EveryNameTheSpatialPointsGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("SpatialPointsReach"), SpatialPointsReach));
}
