// What scripts reach of the locations: the subsystem's queries and a location's own answers. A
// script's array keeps what it held before a query appends to it.

#include "Engine/World.h"
#include "RZ_Location.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* Locations = "URZ_LocationsWorldSubsystem";
const FScriptReachEntry LocationsReach[] = {
    {Locations, "URZ_LocationsWorldSubsystem@ S = RZ_LocationsWorldSubsystem::Get(Self);"},
    {Locations, "array<URZ_Location@> L; Self.GetAllLocations(L); Self.GetActiveLocations(L); Self.GetLocationsFromAsset(null, L);"},
    {Locations, "array<URZ_Location@> L; Self.GetLocationsByName(\"Camp\", L); Self.GetLocationsInBiome(null, L); Self.GetLocationsWithTags(FGameplayTagContainer(), L); Self.GetLocationsWithinRadius(FVector(), 100.0f, L);"},
    {Locations, "URZ_Location@ A = Self.GetFirstLocationFromAsset(null); URZ_Location@ B = Self.GetFirstLocationOfTypeFromPosition(FPrimaryAssetId(), FVector());"},
    {Locations, "bool B = Self.IsCloseToLocationType(null, FVector(), 10.0f) || Self.IsIntersectingWithAnyLocation(FBox());"},
    {Locations, "int N = Self.GetPendingGenerationLoadCount() + Self.PinLegacyLocations(); Self.UnpinAllLocations();"},
    {"URZ_Location", "FName N = Self.GetLocationName(); FText D = Self.GetLocationDisplayName(); FTransform T = Self.GetTransform(); FVector P = Self.GetWorldPosition();"},
    {"URZ_Location", "bool B = Self.HasAuthority() || Self.IsAlwaysLoaded() || Self.IsPinned() || Self.IsLoaded() || Self.IsGenLoaded(); URZ_LocationPrimaryDataAsset@ A = Self.GetLocationAsset();"},
};
}

TEST(LocationsScripts, EveryNameTheLocationsGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("LocationsReach"), LocationsReach));
}

// With no locations registered every query adds nothing, and the script's own entry stays.
TEST(LocationsScripts, AScriptsArrayKeepsItsEntriesThroughTheQueries)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("ScriptLocationsMap")));
    ASSERT_NE(World, nullptr);
    World->InitWorld();
    URZ_LocationsWorldSubsystem* Subsystem = World->GetSubsystem<URZ_LocationsWorldSubsystem>();
    ASSERT_NE(Subsystem, nullptr);
    {
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Query"), TEXT("Query.as"), R"(
            int Run(URZ_LocationsWorldSubsystem@ Locations)
            {
                array<URZ_Location@> Found;
                Found.insertLast(null);
                Locations.GetAllLocations(Found);
                Locations.GetActiveLocations(Found);
                Locations.GetLocationsByName("Camp", Found);
                Locations.GetLocationsWithinRadius(FVector(), 1000.0f, Found);
                return Found.length();
            }
        )"));
        const TOptional<int32> Result = RunScriptIntFunction(Host, TEXT("Query"), "int Run(URZ_LocationsWorldSubsystem@)", {Subsystem});
        EXPECT_EQ(Result, TOptional<int32>(1));
    }
    World->DestroyWorld(false);
    CollectGarbage();
}
