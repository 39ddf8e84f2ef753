// What scripts reach of the grid queries: the subsystem's managers, queries and filters, the
// manager's instances, the grid-instance component and the library's conversion.

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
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

TEST(GridQueryScripts, EveryNameTheGridQueriesGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("GridQueryReach"), GridQueryReach));
}
