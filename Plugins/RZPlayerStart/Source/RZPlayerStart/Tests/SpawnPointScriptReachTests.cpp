// What scripts reach of spawn points, the registry and player starts.

#include "RZ_PlayerStartSubsystem.h"
#include "RZ_SpawnPointComponent.h"
#include "RZ_SpawnPointRegistryComponent.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* Point = "URZ_SpawnPointComponent";
constexpr const char* Registry = "URZ_SpawnPointRegistryComponent";
const FScriptReachEntry SpawnPointReach[] = {
    {Point, "Self.AddSpawnPoint(); Self.RemoveSpawnPoint(); Self.ConsumeSpawnPointCharge();"},
    {Point, "FText N; Self.SetSpawnPointName(N); bool B = Self.SetSpawnPointOwner(null);"},
    {Point, "FGuid G = Self.GetReferenceIdentity(); FName M; bool B = Self.PublishPersistentReference(G, M);"},
    {Point, "bool A = Self.IsAvailableForIdentity(null) && Self.IsRegisteredSpawnPoint(); URZ_SpawnPointOwner@ O = Self.GetSpawnPointOwner();"},
    {Point, "AActor@ P = Self.GetSpawnPoint(); FGameplayTag T = Self.GetSpawnPointTag(); FGameplayTag D = Self.DefaultSpawnPointTag;"},
    {Point, "int C = Self.SpawnPointState.Charges; FVector L = Self.SpawnPointState.Location; FText N = Self.SpawnPointState.Name;"},
    {Point, "URZ_SpawnPointOwner@ O = Self.SpawnPointState.Owner; FGuid G = Self.PersistentReference.Id;"},
    {Point, "URZ_SpawnPointComponent@ C = Self; URZ_SpawnPointProvider@ P;"},
    {Registry, "array<FRZ_SpawnPointEntry> L = Self.GetSpawnPointList(); Self.StopListeningForSpawnPointListUpdates(Self);"},
    {Registry, "array<FRZ_SpawnPointEntry> L = Self.GetSpawnPointList(); URZ_SpawnPointComponent@ C = RZ_SpawnPointBlueprintFunctionLibrary::ResolveEntry(Self, L[0]);"},
    {"FRZ_SpawnPointEntry", "FGuid G = RZ_SpawnPointBlueprintFunctionLibrary::GetEntryReferenceIdentity(Self);"},
    {"FRZ_SpawnPointEntry", "FGameplayTag T = Self.SpawnPointTag; FName M = Self.Map; int C = Self.SpawnPointState.Charges;"},
    {"FGameplayTag", "URZ_SpawnPointPrimaryDataAsset@ A = RZ_SpawnPointBlueprintFunctionLibrary::GetSpawnPointDataAsset(Self);"},
    {"URZ_SpawnPointPrimaryDataAsset", "int R = Self.RespawnAmount; bool H = Self.HasRespawnAmount; FGameplayTag T = Self.SpawnPointTag; FText D = Self.DisplayName;"},
    {"URZ_PlayerStartSubsystem", "APlayerStart@ S = Self.GetRandomPlayerStart(); FName N; APlayerStart@ T = Self.GetRandomPlayerStartWithTag(N);"},
    {"URZ_PlayerStartSubsystem", "bool C = Self.CanSpawn() && Self.HasAnyPlayerStarts(); FVector V = Self.GetStartPointLocationOutsideOfCave();"},
    {"URZ_PlayerStartSubsystem", "bool F = RZ_PlayerStartSubsystem::IsSimulatingSpawnFlow(); FVector P = RZ_PlayerStartSubsystem::GetStartPOILocation(Self);"},
};
}

TEST(SpawnPointScripts, SpawnPointsTheRegistryAndPlayerStartsAreReachable)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("SpawnPointReach"), SpawnPointReach));
    // A name scripts cannot reach fails (the table's control).
    const FScriptReachEntry Refused[] = {{Point, "Self.ConsumeEveryCharge();"}};
    EXPECT_FALSE(CompileScriptReach(Host, TEXT("SpawnPointRefused"), Refused));
}
