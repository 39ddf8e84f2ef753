// What scripts reach of the world map's player side: the map stack of a map user and the marker
// registrar of an actor, the marker widget. A script stacks maps and reads the top.

#include "Markers/RZ_MarkerWidget.h"
#include "RZ_MapManager.h"
#include "RZ_MapUserComponent.h"
#include "RZ_MarkerRegistrarComponent.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
const FScriptReachEntry WorldMapReach[] = {
    {"URZ_MapUserComponent", "Self.AddMapToStack(null); Self.RemoveMapFromStack(null);"},
    {"URZ_MapUserComponent", "URZ_MapManager@ Top = Self.GetTopMap(); int Size = Self.GetStackSize(); bool On = Self.IsMapOnStack(Top);"},
    {"URZ_MapUserComponent", "RZ_OnTopMapChangedDynamic D; Self.AddOnTopMapChangedDynamic(D);"},
    {"URZ_MapManager", "RZ_OnMarkerEventDynamic D; FRZ_MarkerEventDelegateHandle H = Self.AddOnMarkerEvent(D);"},
    {"URZ_MarkerRegistrarComponent", "FRZ_RequestNewMarkerData Request; FRZ_MarkerHandle H = Self.Register(Request); FRZ_MarkerHandle D = Self.RegisterFromDefaults();"},
    {"URZ_MarkerRegistrarComponent", "bool B = Self.TryReconnect(Self.GetActiveHandle()) || Self.HasActiveHandle(); Self.Unregister();"},
    {"URZ_MarkerWidget", "FRZ_MapMarker M = Self.GetMarker(); Self.InitializeFromMarker(M, null); Self.ApplyMarkerChange(M); Self.Teardown();"},
    {"URZ_MarkerWidget", "FRZ_FeatureLayoutContext C; Self.DispatchLayout(C); Self.SetOverrideShowing(true); array<URZ_MarkerFeature@> F = Self.GetAttachedFeatures();"},
};

const char* const StackScript = R"(
int Run(URZ_MapUserComponent@ User, URZ_MapManager@ Region, URZ_MapManager@ Cave)
{
    User.AddMapToStack(Region);
    User.AddMapToStack(Cave);
    if (User.GetTopMap() !is Cave || User.GetStackSize() != 2) return 0;
    User.RemoveMapFromStack(Cave);
    return User.GetTopMap() is Region && !User.IsMapOnStack(Cave) ? User.GetStackSize() : -2;
}
)";
}

TEST(WorldMapScripts, EveryNameTheMapUserAndRegistrarGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("WorldMapReach"), WorldMapReach));
}

// The script stacks the region and the cave, leaves the cave and finds the region on top.
TEST(WorldMapScripts, AScriptStacksMapsAndReadsTheTop)
{
    URZ_MapUserComponent* User = NewObject<URZ_MapUserComponent>();
    URZ_MapManager* Region = NewObject<URZ_MapManager>(GetTransientPackage(), FName(TEXT("ScriptRegion")));
    URZ_MapManager* Cave = NewObject<URZ_MapManager>(GetTransientPackage(), FName(TEXT("ScriptCave")));
    {
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Stack"), TEXT("Stack.as"), StackScript));
        const TOptional<int32> Result = RunScriptIntFunction(Host, TEXT("Stack"), "int Run(URZ_MapUserComponent@, URZ_MapManager@, URZ_MapManager@)", {User, Region, Cave});
        const int32 Size = Result.Get(-1);
        EXPECT_EQ(Size, 1);
    }
    EXPECT_EQ(User->GetTopMap(), Region);
    EXPECT_FALSE(User->IsMapOnStack(Cave));
    CollectGarbage();
}
