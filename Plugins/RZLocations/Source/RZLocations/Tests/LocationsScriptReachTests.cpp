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
// The location type's level queries, the subsystem's queries and pinning (registration, the
// native callback and the placement checksum stay native), a location's functions and its
// activation event, and the exclusion-zone record.
const FScriptNameEntry LocationsNames[] = {
    {"URZ_LocationPrimaryDataAsset", "HasAnyLevel", EScriptName::Function},
    {"URZ_LocationPrimaryDataAsset", "IsMigrated", EScriptName::Function},
    {"URZ_LocationPrimaryDataAsset", "UsesSplitLevels", EScriptName::Function},
    {"URZ_LocationsWorldSubsystem", "Get", EScriptName::Function},
    {"URZ_LocationsWorldSubsystem", "GetAllLocations", EScriptName::Function},
    {"URZ_LocationsWorldSubsystem", "GetActiveLocations", EScriptName::Function},
    {"URZ_LocationsWorldSubsystem", "GetLocationsFromAsset", EScriptName::Function},
    {"URZ_LocationsWorldSubsystem", "GetFirstLocationFromAsset", EScriptName::Function},
    {"URZ_LocationsWorldSubsystem", "GetFirstLocationOfTypeFromPosition", EScriptName::Function},
    {"URZ_LocationsWorldSubsystem", "GetLocationsByName", EScriptName::Function},
    {"URZ_LocationsWorldSubsystem", "GetLocationsInBiome", EScriptName::Function},
    {"URZ_LocationsWorldSubsystem", "GetLocationsWithTags", EScriptName::Function},
    {"URZ_LocationsWorldSubsystem", "GetLocationsWithinRadius", EScriptName::Function},
    {"URZ_LocationsWorldSubsystem", "IsCloseToLocationType", EScriptName::Function},
    {"URZ_LocationsWorldSubsystem", "IsIntersectingWithAnyLocation", EScriptName::Function},
    {"URZ_LocationsWorldSubsystem", "GetPendingGenerationLoadCount", EScriptName::Function},
    {"URZ_LocationsWorldSubsystem", "PinLegacyLocations", EScriptName::Function},
    {"URZ_LocationsWorldSubsystem", "UnpinAllLocations", EScriptName::Function},
    {"URZ_Location", "GetLocationAsset", EScriptName::Function},
    {"URZ_Location", "GetStreamingDynamic", EScriptName::Function},
    {"URZ_Location", "GetGenStreamingDynamic", EScriptName::Function},
    {"URZ_Location", "GetLevel", EScriptName::Function},
    {"URZ_Location", "GetLocationName", EScriptName::Function},
    {"URZ_Location", "GetLocationDisplayName", EScriptName::Function},
    {"URZ_Location", "GetTransform", EScriptName::Function},
    {"URZ_Location", "GetWorldPosition", EScriptName::Function},
    {"URZ_Location", "GetLocationBounds", EScriptName::Function},
    {"URZ_Location", "GetFragment", EScriptName::Function},
    {"URZ_Location", "GetLocationsWorldSubsystem", EScriptName::Function},
    {"URZ_Location", "HasAuthority", EScriptName::Function},
    {"URZ_Location", "IsAlwaysLoaded", EScriptName::Function},
    {"URZ_Location", "IsLoaded", EScriptName::Function},
    {"URZ_Location", "IsGenLoaded", EScriptName::Function},
    {"URZ_Location", "IsPinned", EScriptName::Function},
    {"URZ_Location", "OnActivated", EScriptName::Event},
    {"FRZ_ExclusionZone", "Transform", EScriptName::Property},
    {"FRZ_ExclusionZone", "Points", EScriptName::Property},
};
// Class name shared by the subsystem rows below. In each row the snippet's Self stands for an
// object of the class named beside it, so a snippet moved under the other name would look for its
// methods on the wrong class.
constexpr const char* Locations = "URZ_LocationsWorldSubsystem";
// Where the table above lists names, these rows put signatures to use: argument order, out arrays
// of URZ_Location@, and return types such as FName, FText and int. A name can stay reachable while
// a changed parameter breaks its snippet, so a new script function belongs in both tables. The
// nulls and default values just fill parameters of the right type.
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

TEST(LocationsScripts, EveryNameLocationsGiveScriptsIsReachable)
{
    // The result is a list of names, so comparing it with an empty array both demands that nothing
    // is missing and keeps the missing entries in the failure.
    EXPECT_EQ(FindNamesScriptsCannotReach(LocationsNames), TArray<FString>());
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
    // InitWorld has to run before the subsystem is asked for, since a world sets up its subsystems
    // while it initialises.
    World->InitWorld();
    URZ_LocationsWorldSubsystem* Subsystem = World->GetSubsystem<URZ_LocationsWorldSubsystem>();
    ASSERT_NE(Subsystem, nullptr);
    {
        // The braces end the script host's life before the world is torn down, so the host and its
        // module, which was handed the subsystem, are gone when DestroyWorld and the garbage
        // collection run.
        FScriptHost Host;
        // The null put in first is the marker: it can't come from a world without locations. The
        // four queries then share the one array, so the length returned is 1 + 0 + 0 + 0 + 0 = 1.
        // A query that emptied the array would bring it to 0, and one that added anything would
        // push it past 1.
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
        // The declaration text has to agree with the signature of Run in the source above, and the
        // braces hold its arguments in order, here the subsystem as its single parameter.
        const TOptional<int32> Result = RunScriptIntFunction(Host, TEXT("Query"), "int Run(URZ_LocationsWorldSubsystem@)", {Subsystem});
        // Comparing optionals tests two things at once: an optional without a value is unequal to
        // one holding 1, so a missing result fails here as a wrong count does.
        EXPECT_EQ(Result, TOptional<int32>(1));
    }
    World->DestroyWorld(false);
    // Destroying the world does not itself free its objects; the collection that follows lets them
    // go, so they don't linger into the tests that run next.
    CollectGarbage();
}
