// What scripts reach of spawn points, the registry and player starts.

#include "RZ_PlayerStartSubsystem.h"
#include "RZ_SpawnPointComponent.h"
#include "RZ_SpawnPointRegistryComponent.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// The spawn point's reflected functions, its event and what it shows scripts; the state and the
// registry entry (their identities and the initialized flag stay native); the data asset's fields
// scripts read; the provider's component and its script event; the registry's list and listeners;
// the library; the player-start subsystem's functions.
const FScriptNameEntry SpawnPointNames[] = {
    {"URZ_SpawnPointComponent", "AddSpawnPoint", EScriptName::Function},
    {"URZ_SpawnPointComponent", "RemoveSpawnPoint", EScriptName::Function},
    {"URZ_SpawnPointComponent", "ConsumeSpawnPointCharge", EScriptName::Function},
    {"URZ_SpawnPointComponent", "SetSpawnPointName", EScriptName::Function},
    {"URZ_SpawnPointComponent", "SetSpawnPointOwner", EScriptName::Function},
    {"URZ_SpawnPointComponent", "PublishPersistentReference", EScriptName::Function},
    {"URZ_SpawnPointComponent", "IsAvailableForIdentity", EScriptName::Function},
    {"URZ_SpawnPointComponent", "IsRegisteredSpawnPoint", EScriptName::Function},
    {"URZ_SpawnPointComponent", "GetSpawnPointOwner", EScriptName::Function},
    {"URZ_SpawnPointComponent", "GetSpawnPointTag", EScriptName::Function},
    {"URZ_SpawnPointComponent", "GetReferenceIdentity", EScriptName::Function},
    {"URZ_SpawnPointComponent", "GetSpawnPoint", EScriptName::Function},
    {"URZ_SpawnPointComponent", "OnStateChanged", EScriptName::Event},
    {"URZ_SpawnPointComponent", "DefaultSpawnPointTag", EScriptName::Property},
    {"FRZ_SpawnPointState", "Charges", EScriptName::Property},
    {"FRZ_SpawnPointState", "Name", EScriptName::Property},
    {"FRZ_SpawnPointState", "Location", EScriptName::Property},
    {"FRZ_SpawnPointState", "Owner", EScriptName::Property},
    {"URZ_SpawnPointPrimaryDataAsset", "SpawnPointTag", EScriptName::Property},
    {"URZ_SpawnPointPrimaryDataAsset", "HasRespawnAmount", EScriptName::Property},
    {"URZ_SpawnPointProvider", "SpawnPointComponent", EScriptName::Property},
    {"URZ_SpawnPointProvider", "K2_OnGetSpawnPoint", EScriptName::Override},
    {"FRZ_SpawnPointEntry", "SpawnPointTag", EScriptName::Property},
    {"FRZ_SpawnPointEntry", "SpawnPointState", EScriptName::Property},
    {"FRZ_SpawnPointEntry", "Map", EScriptName::Property},
    {"FRZ_SpawnPointEntry", "ActorClass", EScriptName::Property},
    {"URZ_SpawnPointRegistryComponent", "GetSpawnPointList", EScriptName::Function},
    {"URZ_SpawnPointRegistryComponent", "ListenForSpawnPointListUpdates", EScriptName::Function},
    {"URZ_SpawnPointRegistryComponent", "StopListeningForSpawnPointListUpdates", EScriptName::Function},
    {"URZ_SpawnPointBlueprintFunctionLibrary", "GetSpawnPointDataAsset", EScriptName::Function},
    {"URZ_SpawnPointBlueprintFunctionLibrary", "ResolveEntry", EScriptName::Function},
    {"URZ_SpawnPointBlueprintFunctionLibrary", "GetEntryReferenceIdentity", EScriptName::Function},
    {"URZ_PlayerStartSubsystem", "AddPlayerStart", EScriptName::Function},
    {"URZ_PlayerStartSubsystem", "CanSpawn", EScriptName::Function},
    {"URZ_PlayerStartSubsystem", "HasAnyPlayerStarts", EScriptName::Function},
    {"URZ_PlayerStartSubsystem", "GetPlayerStarts", EScriptName::Function},
    {"URZ_PlayerStartSubsystem", "GetRandomPlayerStart", EScriptName::Function},
    {"URZ_PlayerStartSubsystem", "GetRandomPlayerStartWithTag", EScriptName::Function},
    {"URZ_PlayerStartSubsystem", "GetAverageSpawnLocation", EScriptName::Function},
    {"URZ_PlayerStartSubsystem", "GetStartPointLocationOutsideOfCave", EScriptName::Function},
    {"URZ_PlayerStartSubsystem", "GetStartPOILocation", EScriptName::Function},
    {"URZ_PlayerStartSubsystem", "IsSimulatingSpawnFlow", EScriptName::Function},
};
// The type whose instance is Self in a row. This name is shared by the component rows and by the
// refused row in the test below, so both speak about the same type.
constexpr const char* Point = "URZ_SpawnPointComponent";
// Short name for the registry rows; as with Point, the text must be the exact type name, including
// its prefix.
constexpr const char* Registry = "URZ_SpawnPointRegistryComponent";
// Each row pairs a type with a script fragment in which Self is an object of that type. Results go
// into typed variables, so a row depends on the return type as well as the name: "bool B =
// Self.SetSpawnPointOwner(null)" needs a result usable as a bool. Library and subsystem statics
// are called without the leading U, while object types keep it. The rows also touch members that
// the name table does not list, such as PersistentReference.Id, RespawnAmount and DisplayName.
// When a script-facing name or signature changes, both tables may need the change.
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

// Checks the name table alone, one entry at a time by type, name and kind. That covers what no
// script row uses, such as the state event, the provider's override and the call that starts
// listening.
TEST(SpawnPointScripts, EveryNameSpawnPointsGiveScriptsIsReachable)
{
    // Comparing with an empty array, not testing a bool, lets a failure carry the names that are
    // out of reach.
    EXPECT_EQ(FindNamesScriptsCannotReach(SpawnPointNames), TArray<FString>());
}

// Complements the name check by using the names in script code, where argument and result types
// have to fit too. A name can be present and still be unusable with the types scripts hold.
TEST(SpawnPointScripts, SpawnPointsTheRegistryAndPlayerStartsAreReachable)
{
    // One host serves both batches, so each is compiled under its own name.
    FScriptHost Host;
    // A single row that does not compile fails the whole batch, so a new row has to be valid by
    // itself for its Self type.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("SpawnPointReach"), SpawnPointReach));
    // A name scripts cannot reach fails (the table's control).
    const FScriptReachEntry Refused[] = {{Point, "Self.ConsumeEveryCharge();"}};
    // The refused row uses a real type with a function that the name table does not have, so the
    // name is what makes it fail. Without this check, a compile step that accepted everything
    // would let the expectation above pass.
    EXPECT_FALSE(CompileScriptReach(Host, TEXT("SpawnPointRefused"), Refused));
}
