// What scripts reach of the heat field: the heat sources and the renderer's settings and counts.

#include "RZ_HeatFieldRenderer.h"
#include "RZ_HeatSourceComponent.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
const FScriptReachEntry HeatFieldReach[] = {
    {"URZ_HeatSourceComponent", "Self.bHeatEnabled = true; Self.Strength = 0.5f; Self.Radius = 300.0f; Self.bLinearIntensity = false; Self.InnerRadiusFraction = 0.2f; float S = Self.GetHeatStrength();"},
    {"URZ_HeatSourceComponent", "USphereComponent@ Sphere = Self.SourceSphere; UCurveFloat@ Curve = Self.IntensityCurve; @Self.SourceSphere = Sphere;"},
    {"ARZ_HeatFieldRenderer", "int R = Self.Resolution; float W = Self.WorldSize; int A = Self.ActiveSourceCount; int D = Self.DroppedSourceCount; FVector M = Self.VolumeMin;"},
};
}

TEST(HeatFieldScripts, EveryNameTheHeatFieldGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("HeatFieldReach"), HeatFieldReach));
}
