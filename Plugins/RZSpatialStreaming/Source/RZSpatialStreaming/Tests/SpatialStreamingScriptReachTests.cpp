// What scripts reach of spatial streaming: a streaming component's streamed and unloaded
// announcements, which scripts bind to directly (the components' OnStreamedEvent and
// OnUnloadedEvent accessors hand native code the same two).

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// The streamed and unloaded events scripts bind to. The accessors OnStreamedEvent and
// OnUnloadedEvent hand out these two delegates by reference, which the script bindings cannot carry
// (a reflected function returns a copy), so scripts bind to the delegates themselves.
const FScriptNameEntry SpatialStreamingNames[] = {
    {"URZ_SpatialStreamingComponent", "OnStreamedDelegate", EScriptName::Event},
    {"URZ_SpatialStreamingComponent", "OnUnloadedDelegate", EScriptName::Event},
};
const FScriptReachEntry SpatialStreamingReach[] = {
    {"URZ_SpatialStreamingComponent", "Self.OnStreamedDelegate.AddUFunction(null, FName(\"X\")); Self.OnUnloadedDelegate.AddUFunction(null, FName(\"Y\"));"},
};
}

TEST(SpatialStreamingScripts, EveryNameTheStreamingComponentGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(SpatialStreamingNames), TArray<FString>());
}

TEST(SpatialStreamingScripts, EveryNameTheStreamingComponentGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("SpatialStreamingReach"), SpatialStreamingReach));
}
