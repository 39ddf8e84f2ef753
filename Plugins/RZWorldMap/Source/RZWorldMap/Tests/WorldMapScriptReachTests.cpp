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
// The player side: the layout context, the marker widget's operations, the registrar's request,
// settings and operations, and the map user's stack.
const FScriptNameEntry WorldMapPlayerSideNames[] = {
    {"FRZ_FeatureLayoutContext", "Marker", EScriptName::Property},
    {"FRZ_FeatureLayoutContext", "CanvasPosition", EScriptName::Property},
    {"FRZ_FeatureLayoutContext", "CanvasSize", EScriptName::Property},
    {"FRZ_FeatureLayoutContext", "MapSize", EScriptName::Property},
    {"FRZ_FeatureLayoutContext", "Zoom", EScriptName::Property},
    {"FRZ_FeatureLayoutContext", "ReferenceZoom", EScriptName::Property},
    {"URZ_MarkerWidget", "InitializeFromMarker", EScriptName::Function},
    {"URZ_MarkerWidget", "ApplyMarkerChange", EScriptName::Function},
    {"URZ_MarkerWidget", "DispatchLayout", EScriptName::Function},
    {"URZ_MarkerWidget", "Teardown", EScriptName::Function},
    {"URZ_MarkerWidget", "GetMarker", EScriptName::Function},
    {"URZ_MarkerWidget", "GetAttachedFeatures", EScriptName::Function},
    {"URZ_MarkerWidget", "SetOverrideShowing", EScriptName::Function},
    {"URZ_MarkerRegistrarComponent", "MarkerCategory", EScriptName::Property},
    {"URZ_MarkerRegistrarComponent", "RemoveOnEndPlay", EScriptName::Property},
    {"URZ_MarkerRegistrarComponent", "AutoRegisterMarker", EScriptName::Property},
    {"URZ_MarkerRegistrarComponent", "Register", EScriptName::Function},
    {"URZ_MarkerRegistrarComponent", "RegisterFromDefaults", EScriptName::Function},
    {"URZ_MarkerRegistrarComponent", "TryReconnect", EScriptName::Function},
    {"URZ_MarkerRegistrarComponent", "Unregister", EScriptName::Function},
    {"URZ_MarkerRegistrarComponent", "GetActiveHandle", EScriptName::Function},
    {"URZ_MarkerRegistrarComponent", "HasActiveHandle", EScriptName::Function},
    {"FRZ_RequestNewMarkerData", "Manager", EScriptName::AssignableProperty},
    {"FRZ_RequestNewMarkerData", "MarkerArchetypeTag", EScriptName::AssignableProperty},
    {"FRZ_RequestNewMarkerData", "DisplayName", EScriptName::AssignableProperty},
    {"FRZ_RequestNewMarkerData", "Location", EScriptName::AssignableProperty},
    {"FRZ_RequestNewMarkerData", "Rotation", EScriptName::AssignableProperty},
    {"FRZ_RequestNewMarkerData", "IsPersistent", EScriptName::AssignableProperty},
    {"FRZ_RequestNewMarkerData", "Payloads", EScriptName::AssignableProperty},
    {"FRZ_RequestNewMarkerData", "ExistingHandle", EScriptName::AssignableProperty},
    {"URZ_MapUserComponent", "AddMapToStack", EScriptName::Function},
    {"URZ_MapUserComponent", "RemoveMapFromStack", EScriptName::Function},
    {"URZ_MapUserComponent", "GetTopMap", EScriptName::Function},
    {"URZ_MapUserComponent", "GetStackSize", EScriptName::Function},
    {"URZ_MapUserComponent", "IsMapOnStack", EScriptName::Function},
    {"URZ_MapUserComponent", "AddOnTopMapChangedDynamic", EScriptName::Function},
};
// Each row pairs a class with statements that are compiled with Self as an object of that class.
// The name tables list names and kinds, while these snippets also pin down signatures: `int Size =
// Self.GetStackSize()` needs a result that converts to int, and passing Top to IsMapOnStack needs
// GetTopMap to return a manager handle. Changing a parameter or return type can therefore break a
// row here although the name is still reachable. Structs keep their F prefix in scripts, while the
// delegate types are written without it, as in RZ_OnTopMapChangedDynamic.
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

// The map manager's operations, every one open to scripts, its markers' fields and its archetypes'.
constexpr const char* Manager = "URZ_MapManager";
constexpr const char* Marker = "FRZ_MapMarker";
// This constant names the archetype class; the quoted "Archetype" in a Marker row below is a field
// of FRZ_MapMarker.
constexpr const char* Archetype = "URZ_MarkerArchetype";
// Rows with the same owner share a constant, so renaming a class takes one edit above.
// IsEqualHandle belongs to the function library rather than the manager and spells out its owner.
// The marker and archetype fields are listed as Property, unlike the fields of
// FRZ_RequestNewMarkerData in the first table, which are AssignableProperty because a script fills
// in a request itself.
const FScriptNameEntry MapManagerNames[] = {
    {Manager, "AddMarker", EScriptName::Function},
    {Manager, "RemoveMarker", EScriptName::Function},
    {Manager, "UpdateMarkerLocation", EScriptName::Function},
    {Manager, "UpdateMarkerRotation", EScriptName::Function},
    {Manager, "FindMarker", EScriptName::Function},
    {Manager, "HasMarker", EScriptName::Function},
    {Manager, "GetMarkers", EScriptName::Function},
    {Manager, "GetMarkerCount", EScriptName::Function},
    {Manager, "GetActiveTags", EScriptName::Function},
    {Manager, "GetMarkerArchetypes", EScriptName::Function},
    {Manager, "AddOnMarkerEvent", EScriptName::Function},
    {Manager, "RemoveOnMarkerEvent", EScriptName::Function},
    {Manager, "GenerateMap", EScriptName::Function},
    {Manager, "IsGenerated", EScriptName::Function},
    {Manager, "GetMapBounds", EScriptName::Function},
    {Manager, "GetMapSize", EScriptName::Function},
    {Manager, "GetResolution", EScriptName::Function},
    {Manager, "GetPixelSize", EScriptName::Function},
    {Manager, "GetMapMaterial", EScriptName::Function},
    {Manager, "GetUVPositionFromWorldLocation", EScriptName::Function},
    {Manager, "GetTexturePositionFromWorldLocation", EScriptName::Function},
    {Manager, "GetTexturePositionFromUVPosition", EScriptName::Function},
    {"URZ_MarkersBlueprintFunctionLibrary", "IsEqualHandle", EScriptName::Function},
    {Marker, "CategoryTag", EScriptName::Property},
    {Marker, "DisplayName", EScriptName::Property},
    {Marker, "Location", EScriptName::Property},
    {Marker, "Rotation", EScriptName::Property},
    {Marker, "Payloads", EScriptName::Property},
    {Marker, "Archetype", EScriptName::Property},
    {Marker, "Handle", EScriptName::Property},
    {Marker, "Features", EScriptName::Property},
    {Archetype, "DisplayName", EScriptName::Property},
    {Archetype, "CategoryTag", EScriptName::Property},
    {Archetype, "SortOrder", EScriptName::Property},
    {Archetype, "Features", EScriptName::Property},
    {Archetype, "bDebugMode", EScriptName::Property},
};

// The return value tells where a run went wrong. 0 means that the cave was not on top of a stack
// of two after both adds, and -2 means that removing the cave did not bring the region back or
// left the cave on the stack. Otherwise the remaining stack size is returned, which is 2 - 1 = 1.
// The `is` and `!is` operators compare object identity, so another manager with equal contents
// would not pass.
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

TEST(WorldMapScripts, EveryNameTheMapsPlayerSideGivesScriptsIsReachable)
{
    // The finder returns a list rather than a flag, so one run can report several unreachable
    // names; an empty list means that the whole table passed.
    EXPECT_EQ(FindNamesScriptsCannotReach(WorldMapPlayerSideNames), TArray<FString>());
}

// The manager has its own table and test, so a failure here is kept apart from one in the widget,
// registrar or map user names.
TEST(WorldMapScripts, EveryNameTheMapManagerGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(MapManagerNames), TArray<FString>());
}

// Complements the two name checks by compiling real calls, including calls that feed the result of
// one method into another.
TEST(WorldMapScripts, EveryNameTheMapUserAndRegistrarGiveScriptsCompiles)
{
    // A fresh host keeps the module compiled here apart from the script of the stacking test.
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("WorldMapReach"), WorldMapReach));
}

// The script stacks the region and the cave, leaves the cave and finds the region on top.
TEST(WorldMapScripts, AScriptStacksMapsAndReadsTheTop)
{
    URZ_MapUserComponent* User = NewObject<URZ_MapUserComponent>();
    // Both managers have the transient package as outer, so they need different names: an outer
    // cannot hold two distinct objects under one name.
    URZ_MapManager* Region = NewObject<URZ_MapManager>(GetTransientPackage(), FName(TEXT("ScriptRegion")));
    URZ_MapManager* Cave = NewObject<URZ_MapManager>(GetTransientPackage(), FName(TEXT("ScriptCave")));
    {
        // The inner block destroys the script host before the native checks, so these show that
        // the stack's state does not depend on a living host.
        FScriptHost Host;
        // A failed load ends the test here, before Run is looked up in a module that was not
        // built.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Stack"), TEXT("Stack.as"), StackScript));
        // The declaration has to match Run in StackScript in return type and parameter types, and
        // the objects are passed in that parameter order. Swapping Region and Cave would still
        // compile, but the native checks below would then find the wrong map on top.
        const TOptional<int32> Result = RunScriptIntFunction(Host, TEXT("Stack"), "int Run(URZ_MapUserComponent@, URZ_MapManager@, URZ_MapManager@)", {User, Region, Cave});
        // An unset result becomes -1, a value Run does not use for its own failures, so a call
        // that gave no result can be told from 0 and -2.
        const int32 Size = Result.Get(-1);
        EXPECT_EQ(Size, 1);
    }
    // Reads the component natively to confirm that the script changed this very object and that
    // its handles refer to the same managers.
    EXPECT_EQ(User->GetTopMap(), Region);
    EXPECT_FALSE(User->IsMapOnStack(Cave));
    // Collection comes last because raw local pointers do not keep objects alive; User, Region and
    // Cave must not be used after it.
    CollectGarbage();
}
