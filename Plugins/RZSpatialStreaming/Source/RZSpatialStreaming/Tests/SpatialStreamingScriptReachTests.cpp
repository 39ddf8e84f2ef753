// What scripts reach of spatial streaming: a streaming component's streamed and unloaded
// announcements, which scripts bind to directly (the components' OnStreamedEvent and
// OnUnloadedEvent accessors hand native code the same two).

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
const FScriptReachEntry SpatialStreamingReach[] = {
    {"URZ_SpatialStreamingComponent", "Self.OnStreamedDelegate.AddUFunction(null, FName(\"X\")); Self.OnUnloadedDelegate.AddUFunction(null, FName(\"Y\"));"},
};
}

TEST(SpatialStreamingScripts, EveryNameTheStreamingComponentGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("SpatialStreamingReach"), SpatialStreamingReach));
}
