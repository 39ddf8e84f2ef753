// What scripts reach of the grid queries: the subsystem's managers, queries and filters, the
// manager's instances, the grid-instance component and the library's conversion.

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// The subsystem's storage operations, queries and static filters; the instance component's
// operations and the two properties scripts read; the library's conversion of items to actors.
const FScriptNameEntry GridQueryNames[] = {
    {"URZ_GridQuerySubsystem", "AddNewManager", EScriptName::Function},
    {"URZ_GridQuerySubsystem", "GetManager", EScriptName::Function},
    {"URZ_GridQuerySubsystem", "RemoveManager", EScriptName::Function},
    {"URZ_GridQuerySubsystem", "QueryByTag", EScriptName::Function},
    {"URZ_GridQuerySubsystem", "QueryByTags", EScriptName::Function},
    {"URZ_GridQuerySubsystem", "QueryAll", EScriptName::Function},
    {"URZ_GridQuerySubsystem", "QueryAllGetActors", EScriptName::Function},
    {"URZ_GridQuerySubsystem", "QueryByTagGetActors", EScriptName::Function},
    {"URZ_GridQuerySubsystem", "QueryByTagGetStaticMeshComponent", EScriptName::Function},
    {"URZ_GridQuerySubsystem", "QueryByClassGetActors", EScriptName::Function},
    {"URZ_GridQuerySubsystem", "FilterByDistance", EScriptName::Function},
    {"URZ_GridQuerySubsystem", "FilterByAABBDistance", EScriptName::Function},
    {"URZ_GridQuerySubsystem", "FilterByClassType", EScriptName::Function},
    {"URZ_GridQuerySubsystem", "FilterByAnisotropicAngle", EScriptName::Function},
    {"URZ_GridInstanceComponent", "RegisterInstance", EScriptName::Function},
    {"URZ_GridInstanceComponent", "UnregisterInstance", EScriptName::Function},
    {"URZ_GridInstanceComponent", "MoveInstance", EScriptName::Function},
    {"URZ_GridInstanceComponent", "SetOverrideComponentAndReregister", EScriptName::Function},
    {"URZ_GridInstanceComponent", "GetBoundingBox", EScriptName::Function},
    {"URZ_GridInstanceComponent", "GetInstanceTransform", EScriptName::Function},
    {"URZ_GridInstanceComponent", "OverrideComponent", EScriptName::Property},
    {"URZ_GridInstanceComponent", "OverrideSocketName", EScriptName::Property},
    {"URZ_GridQueryFunctionLibrary", "ConvertToActorArray", EScriptName::Function},
};
const FScriptReachEntry GridQueryReach[] = {
    {"URZ_GridQuerySubsystem", "URZ_GridQueryManager@ M = Self.AddNewManager(null, null, FGameplayTag()); Self.RemoveManager(Self.GetManager(3));"},
    {"URZ_GridQuerySubsystem", "array<FRZ_GridQueryItem> I; Self.QueryByTag(FBox(), I, FGameplayTag(), 0.0f, false); Self.QueryByTags(FBox(), I, FGameplayTagContainer(), 10.0f, true); Self.QueryAll(FBox(), I, 0.0f, FGameplayTagContainer(), true);"},
    {"URZ_GridQuerySubsystem", "array<AActor@> A; Self.QueryAllGetActors(FBox(), A, 0.0f, FGameplayTagContainer()); Self.QueryByTagGetActors(FBox(), A, FGameplayTag(), 0.0f, false);"},
    {"URZ_GridQuerySubsystem", "array<AActor@> A; array<UClass@> C; Self.QueryByClassGetActors(FBox(), A, C, FGameplayTag(), 0.0f, false); array<UStaticMeshComponent@> M; Self.QueryByTagGetStaticMeshComponent(FBox(), M, FGameplayTag(), 0.0f, true);"},
    {"URZ_GridQuerySubsystem", "array<FRZ_GridQueryItem> I; RZ_GridQuerySubsystem::FilterByDistance(null, I, FVector(), 5.0f); RZ_GridQuerySubsystem::FilterByAABBDistance(I, FBox(), 1.0f); RZ_GridQuerySubsystem::FilterByClassType(I, null); RZ_GridQuerySubsystem::FilterByAnisotropicAngle(I, FVector(), FRotator(), 30.0f, 45.0f);"},
    {"URZ_GridQueryManager", "FRZ_GridQueryItem Item = Self.AddInstance(FBox(), -1); Self.RemoveInstance(FBox(), -1); bool Moved = Self.Move(Item, Item, FBox(), FBox()); bool Is = Self.IsOfType(null); int Id = Self.GetManagerID(); UObject@ O = Self.GetOwner();"},
    {"URZ_GridInstanceComponent", "Self.RegisterInstance(null); Self.MoveInstance(); Self.SetOverrideComponentAndReregister(null); Self.UnregisterInstance(); FBox B = Self.GetBoundingBox(); FTransform T = Self.GetInstanceTransform();"},
    {"URZ_GridInstanceComponent", "USceneComponent@ C = Self.OverrideComponent; FName S = Self.OverrideSocketName;"},
    {"URZ_GridQuerySubsystem", "array<FRZ_GridQueryItem> I; array<AActor@> A = RZ_GridQueryFunctionLibrary::ConvertToActorArray(Self, I);"},
};
}

// Looks the names up without writing any script that uses them, so it notices a lost or renamed
// binding but not a changed parameter list. The compile test below covers that side.
TEST(GridQueryScripts, EveryNameTheGridQueriesGiveScriptsIsReachable)
{
    // The helper returns the names it could not reach, so an empty array means that the whole
    // table passed.
    EXPECT_EQ(FindNamesScriptsCannotReach(GridQueryNames), TArray<FString>());
}

// Compiling real calls checks what a lookup by name cannot: the order and types of the arguments,
// the returned types and the out arrays. A new parameter without a default breaks the matching row
// here while the name test still passes.
TEST(GridQueryScripts, EveryNameTheGridQueriesGiveScriptsCompiles)
{
    // The host is local to this test, so the module compiled into it is not shared with other
    // tests.
    FScriptHost Host;
    // The text names the script module, and all the rows go into this one call, so a single bad
    // row fails the test.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("GridQueryReach"), GridQueryReach));
}
