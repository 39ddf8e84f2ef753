// What scripts reach of dynamic spawning: the proximity spawn manager's records, the actor grid's
// cell arithmetic and the teardown request. The grid's script answers are the native ones.

#include "Libraries/RZ_ActorGridBlueprintFunctionLibrary.h"
#include "RZ_DynamicSpawningConsoleVariables.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "RZ_ProximitySpawnManager.h"

#include <gtest/gtest.h>

namespace
{
// What an actor record shows scripts, and the script events of the spawn rule bases a script
// subclass implements (the scaler's, the condition's and the spawn handler's).
const FScriptNameEntry SpawnRuleNames[] = {
    {"FRZ_ActorRecord", "ActorName", EScriptName::Property},
    {"FRZ_ActorRecord", "LastKnownBounds", EScriptName::Property},
    {"FRZ_ActorRecord", "HomeLocation", EScriptName::Property},
    {"FRZ_ActorRecord", "SpawnedActor", EScriptName::Property},
    {"URZ_BudgetScaler", "ReceiveOnGetScale", EScriptName::Override},
    {"URZ_SpawnCondition", "ReceiveOnEvaluateCondition", EScriptName::Override},
    {"URZ_ActorSpawnHandler", "ReceiveActorSpawned", EScriptName::Override},
};
// The names the design gives scripts: the manager's records and teardown, the actor grid's cell
// arithmetic and the teardown request of an actor.
constexpr const char* SpawnManager = "URZ_ProximitySpawnManager";
constexpr const char* ActorGrid = "URZ_ActorGridBlueprintFunctionLibrary";
// This table lists names only, so a changed parameter or return type would pass it; the snippets
// in DynamicSpawningReach cover those.
const FScriptNameEntry DynamicSpawningNames[] = {
    {SpawnManager, "GetActorRecord", EScriptName::Function},
    {SpawnManager, "GetAllActorRecords", EScriptName::Function},
    {SpawnManager, "QueryActorsWithinBounds", EScriptName::Function},
    {SpawnManager, "TeardownActorRecord", EScriptName::Function},
    {"URZ_DynamicSpawningBlueprintFunctionLibrary", "RequestActorTeardown", EScriptName::Function},
    {ActorGrid, "GetGridCoordinatesForLocation", EScriptName::Function},
    {ActorGrid, "GetLocationForGridCoordinates", EScriptName::Function},
    {ActorGrid, "MakeCellBoundsForGridCoordinates", EScriptName::Function},
    {ActorGrid, "GetLocationCountInCell", EScriptName::Function},
    {ActorGrid, "GetCellSize", EScriptName::Function},
    {ActorGrid, "GetCellSampleRadius", EScriptName::Function},
};
// The first string is the class that Self has in the snippet. The grid functions need no Self, so
// UObject is enough for them. Scripts call the function libraries by their class name without the
// leading U.
const FScriptReachEntry DynamicSpawningReach[] = {
    {"URZ_ProximitySpawnManager", "FRZ_ActorRecord Record; bool B = Self.GetActorRecord(FRZ_ActorRecordHandle(), Record);"},
    {"URZ_ProximitySpawnManager", "map<FRZ_ActorRecordHandle, FRZ_ActorRecord>@ All = Self.GetAllActorRecords();"},
    {"URZ_ProximitySpawnManager", "array<FRZ_ActorRecordHandle> Found; Self.QueryActorsWithinBounds(FBox(), Found); Self.TeardownActorRecord(FRZ_ActorRecordHandle());"},
    {"UObject", "FIntPoint P = RZ_ActorGridBlueprintFunctionLibrary::GetGridCoordinatesForLocation(FVector());"},
    {"UObject", "FVector2D C = RZ_ActorGridBlueprintFunctionLibrary::GetLocationForGridCoordinates(FIntPoint());"},
    {"UObject", "array<FVector> L; int N = RZ_ActorGridBlueprintFunctionLibrary::GetLocationCountInCell(FIntPoint(), L);"},
    {"UObject", "int S = RZ_ActorGridBlueprintFunctionLibrary::GetCellSize() + RZ_ActorGridBlueprintFunctionLibrary::GetCellSampleRadius();"},
    {"UObject", "FBox2D B = RZ_ActorGridBlueprintFunctionLibrary::MakeCellBoundsForGridCoordinates(FIntPoint()); bool V = B.bIsValid;"},
    {"AActor", "RZ_DynamicSpawningBlueprintFunctionLibrary::RequestActorTeardown(Self);"},
};
}

TEST(DynamicSpawningScripts, EveryNameTheRecordsAndSpawnRulesGiveScriptsIsReachable)
{
    // The result is the list of names not found, so comparing it with an empty array makes a
    // failure print the missing ones.
    EXPECT_EQ(FindNamesScriptsCannotReach(SpawnRuleNames), TArray<FString>());
}

TEST(DynamicSpawningScripts, EveryNameDynamicSpawningGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(DynamicSpawningNames), TArray<FString>());
}

// Compiling holds the signatures to what scripts write: the argument types, the out parameters and
// the returned types must all fit the snippets.
TEST(DynamicSpawningScripts, EveryNameDynamicSpawningGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("DynamicSpawningReach"), DynamicSpawningReach));
}

// A script asks the grid for a location's cell, the cell's centre and how many locations lie in it.
TEST(DynamicSpawningScripts, AScriptAsksTheGridAboutACell)
{
    const int32 CellSize = RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSize;
    // Cells of 1000 keep the numbers in the script easy to follow.
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSize = 1000;
    // The destructor puts the size back even when the ASSERT below leaves the test early.
    struct FRestore
    {
        int32 Size;
        ~FRestore() { RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSize = Size; }
    } Restore{CellSize};
    FScriptHost Host;
    // X 2500 / 1000 gives cell 2, and Y -10 / 1000 is rounded down to -1, not towards zero to 0.
    // The centre is then (2 + 0.5) * 1000 = 2500 and (-1 + 0.5) * 1000 = -500. The cell covers X
    // 2000 to 3000 and Y -1000 to 0, so the first two locations lie inside and the one at X 3100
    // does not.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Grid"), TEXT("Grid.as"), R"(
        FVector At(double X, double Y)
        {
            FVector Location;
            Location.X = X;
            Location.Y = Y;
            return Location;
        }
        void Check(bool bHolds)
        {
            // A failed check stops the script (an index past the end).
            array<int> None;
            if (!bHolds) None[0] = 1;
        }
        void main()
        {
            FIntPoint Cell = RZ_ActorGridBlueprintFunctionLibrary::GetGridCoordinatesForLocation(At(2500.0, -10.0));
            FVector2D Centre = RZ_ActorGridBlueprintFunctionLibrary::GetLocationForGridCoordinates(Cell);
            array<FVector> Locations = {At(2100.0, -500.0), At(2999.0, -1.0), At(3100.0, -500.0)};
            int Inside = RZ_ActorGridBlueprintFunctionLibrary::GetLocationCountInCell(Cell, Locations);
            Check(Cell.X == 2 && Cell.Y == -1);
            Check(Centre.X == 2500.0 && Centre.Y == -500.0);
            Check(Inside == 2 && RZ_ActorGridBlueprintFunctionLibrary::GetCellSize() == 1000);
            FBox2D Bounds = RZ_ActorGridBlueprintFunctionLibrary::MakeCellBoundsForGridCoordinates(Cell);
            Check(Bounds.bIsValid && Bounds.Min.X == 2000.0 && Bounds.Min.Y == -1000.0 && Bounds.Max.X == 3000.0 && Bounds.Max.Y == 0.0);
        }
    )"));
    // A failed Check raises a script exception, so the call returns false and the test fails here.
    EXPECT_TRUE(Host.CallFunction(TEXT("Grid"), TEXT("void main()")));
}

// QueryActorsWithinBounds appends: the handles a script passes in come back with the found ones (a
// manager without records finds none), and a handle without a record reads as absent.
TEST(DynamicSpawningScripts, AScriptsRecordQueryAppendsToItsHandles)
{
    // Created without InitializeForActorType or a world, so it has no records and the script sees
    // only what the calls do with nothing to find.
    URZ_ProximitySpawnManager* Manager = NewObject<URZ_ProximitySpawnManager>();
    // Nothing else refers to this object; rooting it keeps garbage collection from taking it while
    // the script uses it.
    Manager->AddToRoot();
    // Takes the manager off the root set on every way out, including a failed ASSERT. It is
    // declared before the script host, so the host is destroyed first, while the manager is still
    // rooted.
    struct FUnroot
    {
        UObject* Object;
        ~FUnroot() { Object->RemoveFromRoot(); }
    } Unroot{Manager};
    FScriptHost Host;
    // A length of 1 with value 7 shows that the query neither cleared the script's array nor added
    // to it. The same handle then serves as one without a record: GetActorRecord must return
    // false, and the map of all records must be empty.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Records"), TEXT("Records.as"), R"(
        void Check(bool bHolds)
        {
            array<int> None;
            if (!bHolds) None[0] = 1;
        }
        void Run(URZ_ProximitySpawnManager@ Manager)
        {
            array<FRZ_ActorRecordHandle> Found;
            FRZ_ActorRecordHandle Earlier;
            Earlier.Value = 7;
            Found.insertLast(Earlier);
            Manager.QueryActorsWithinBounds(FBox(), Found);
            Check(Found.length() == 1 && Found[0].Value == 7);
            FRZ_ActorRecord Record;
            Check(!Manager.GetActorRecord(Earlier, Record) && Manager.GetAllActorRecords().Num() == 0);
        }
    )"));
    // The declaration must match Run in the script source, as it selects the function and the type
    // under which the native manager is passed.
    EXPECT_TRUE(RunScriptFunction(Host, TEXT("Records"), "void Run(URZ_ProximitySpawnManager@)", {Manager}));
}
