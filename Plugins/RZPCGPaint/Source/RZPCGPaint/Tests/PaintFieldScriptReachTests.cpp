// What scripts reach of the painted placement field: the reprojection a point of interest starts.

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// The field's one script call; its generated-event handler is reflected for the binding only.
const FScriptNameEntry PaintFieldNames[] = {
    {"ARZ_PCGPaintField", "ReprojectAtRuntime", EScriptName::Function},
};
const FScriptReachEntry PaintFieldReach[] = {
    {"ARZ_PCGPaintField", "bool Started = Self.ReprojectAtRuntime();"},
};
}

TEST(PaintFieldScripts, EveryNameThePaintFieldGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(PaintFieldNames), TArray<FString>());
}

TEST(PaintFieldScripts, EveryNameThePaintFieldGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("PaintFieldReach"), PaintFieldReach));
}
