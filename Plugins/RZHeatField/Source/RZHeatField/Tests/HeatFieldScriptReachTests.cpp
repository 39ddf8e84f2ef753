// What scripts reach of the heat field: the heat sources and the renderer's settings and counts.

#include "RZ_HeatFieldRenderer.h"
#include "RZ_HeatSourceComponent.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// The renderer's settings and counts, read-only to scripts; the heat source's fields, which scripts
// read and write, and its strength, which scripts call and may override.
const FScriptNameEntry HeatFieldNames[] = {
    {"ARZ_HeatFieldRenderer", "HeatVolume", EScriptName::Property},
    {"ARZ_HeatFieldRenderer", "ParameterCollection", EScriptName::Property},
    {"ARZ_HeatFieldRenderer", "Resolution", EScriptName::Property},
    {"ARZ_HeatFieldRenderer", "WorldSize", EScriptName::Property},
    {"ARZ_HeatFieldRenderer", "UpdateInterval", EScriptName::Property},
    {"ARZ_HeatFieldRenderer", "BuildupTime", EScriptName::Property},
    {"ARZ_HeatFieldRenderer", "CooldownTime", EScriptName::Property},
    {"ARZ_HeatFieldRenderer", "EdgeFadeFraction", EScriptName::Property},
    {"ARZ_HeatFieldRenderer", "MaxSources", EScriptName::Property},
    {"ARZ_HeatFieldRenderer", "ActiveSourceCount", EScriptName::Property},
    {"ARZ_HeatFieldRenderer", "DroppedSourceCount", EScriptName::Property},
    {"ARZ_HeatFieldRenderer", "VolumeMin", EScriptName::Property},
    {"URZ_HeatSourceComponent", "bHeatEnabled", EScriptName::AssignableProperty},
    {"URZ_HeatSourceComponent", "Strength", EScriptName::AssignableProperty},
    {"URZ_HeatSourceComponent", "Radius", EScriptName::AssignableProperty},
    {"URZ_HeatSourceComponent", "SourceSphere", EScriptName::AssignableProperty},
    {"URZ_HeatSourceComponent", "IntensityCurve", EScriptName::AssignableProperty},
    {"URZ_HeatSourceComponent", "bLinearIntensity", EScriptName::AssignableProperty},
    {"URZ_HeatSourceComponent", "InnerRadiusFraction", EScriptName::AssignableProperty},
    {"URZ_HeatSourceComponent", "GetHeatStrength", EScriptName::Function},
    {"URZ_HeatSourceComponent", "GetHeatStrength", EScriptName::Override},
};
// Pairs a class with script statements in which Self stands for an object of that class. The heat
// source rows write fields as well as read them, while the renderer row just copies values out, in
// line with the assignable and plain property kinds in the name table. The second row takes
// handles to the sphere and the curve and assigns the sphere handle back, which covers object
// references as well as plain numbers.
const FScriptReachEntry HeatFieldReach[] = {
    {"URZ_HeatSourceComponent", "Self.bHeatEnabled = true; Self.Strength = 0.5f; Self.Radius = 300.0f; Self.bLinearIntensity = false; Self.InnerRadiusFraction = 0.2f; float S = Self.GetHeatStrength();"},
    {"URZ_HeatSourceComponent", "USphereComponent@ Sphere = Self.SourceSphere; UCurveFloat@ Curve = Self.IntensityCurve; @Self.SourceSphere = Sphere;"},
    {"ARZ_HeatFieldRenderer", "int R = Self.Resolution; float W = Self.WorldSize; int A = Self.ActiveSourceCount; int D = Self.DroppedSourceCount; FVector M = Self.VolumeMin;"},
};
}

TEST(HeatFieldScripts, EveryNameTheHeatFieldGivesScriptsIsReachable)
{
    // The lookup returns the names it could not reach, so the expected result is an empty list and
    // a failure carries the missing names. GetHeatStrength stands in the table twice because
    // calling it and overriding it are separate kinds.
    EXPECT_EQ(FindNamesScriptsCannotReach(HeatFieldNames), TArray<FString>());
}

// Goes further than the name lookup by compiling real statements with real types. A field that
// could be found but not assigned, say Radius in "Self.Radius = 300.0f", would be caught here.
TEST(HeatFieldScripts, EveryNameTheHeatFieldGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("HeatFieldReach"), HeatFieldReach));
}
