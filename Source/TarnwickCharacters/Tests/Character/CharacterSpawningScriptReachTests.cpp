// What scripts reach of the character spawn requests: the request, its target and the explicit
// character are structs a script fills; the handle's id is read.

#include "Character/RZ_CharacterSpawningSubsystem.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* Spawning = "URZ_CharacterSpawningSubsystem";
const FScriptReachEntry SpawningReach[] = {
    {Spawning, "FCharacterSpawnRequest R; FGameplayTag T; R.CharacterTag = T; R.UseRotationForSpawning = true; R.SpawnSameFrame = R.DeferredSpawning;"},
    {Spawning, "FCharacterSpawnRequest R; R.CharacterSpawnTarget.TargetType = ECharacterSpawnTargetType::Location; R.CharacterSpawnTarget.TargetLocation.Z = 1.0;"},
    {Spawning, "FCharacterSpawnTarget T; AActor@ A = T.TargetActor; USceneComponent@ C = T.TargetComponent; FRotator R = T.TargetRotation;"},
    {Spawning, "FCharacterSpawnRequest R; USmartObjectComponent@ S = R.PreferredSpawnSmartObject;"},
    {Spawning, "FRZ_ExplicitCharacterSpawn E; UClass@ C = E.ActorClass; UCharacterPrimaryDataAsset@ D = E.CharacterData;"},
    {Spawning, "FPendingCharacterSpawnHandle P; int Id = P.HandleId.Id; FCharacterSpawnRequest R = P.SpawnRequest; UClass@ C = P.ResolvedCharacterClass;"},
    {Spawning, "RZ_CharacterSpawningSubsystem::FlushCharacterSpawning(Self);"},
    {Spawning, "FK2_OnCharacterSpawnedSignature D; FCharacterSpawnRequest R; FRZ_CharacterSpawnHandle H = RZ_CharacterSpawningSubsystem::K2_RequestCharacterSpawn(D, R, Self);"},
};
// The spawn requests and their subsystem, the player spawn component, the character registry and
// the identity records.
const FScriptNameEntry SpawningNames[] = {
    {"FRZ_TovelkIdentityDescription", "IdentityType", EScriptName::AssignableProperty},
    {"FRZ_TovelkIdentityDescription", "IdentityName", EScriptName::AssignableProperty},
    {"FRZ_TovelkWorldPlacementState", "Placement", EScriptName::AssignableProperty},
    {"FRZ_IdentityWorldLocation", "Transform", EScriptName::AssignableProperty},
    {"FRZ_IdentityWorldLocation", "Map", EScriptName::AssignableProperty},
    {"FRZ_IdentitySavedLocation", "Value", EScriptName::AssignableProperty},
    {"FRZ_IdentityLibraryReadiness", "ExpectedIdentityCount", EScriptName::AssignableProperty},
    {"FRZ_IdentityLibraryReadiness", "bReady", EScriptName::AssignableProperty},
    {"FRZ_IdentityPlayerPresence", "Identity", EScriptName::AssignableProperty},
    {"FRZ_IdentityPlayerPresence", "Location", EScriptName::AssignableProperty},
    {"FRZ_IdentityPlayerPresence", "Map", EScriptName::AssignableProperty},
    {"FRZ_IdentityPlayerPresence", "bActive", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "SlotName", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "SpawnTransform", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "Map", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "bEligible", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "ActivationRadius", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "ReleaseRadius", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "SwitchingBuffer", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "SelectionWeight", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferSelection", "NearestPlayerDistance", EScriptName::Property},
    {"FRZ_IdentitySpawnOfferSelection", "bSelected", EScriptName::Property},
    {"FRZ_IdentitySpawnOfferSelection", "bActivated", EScriptName::Property},
    {"FRZ_IdentitySpawnOfferSelection", "SelectionRevision", EScriptName::Property},
    {"URZ_CharacterSubsystem", "OnCharacterSpawned", EScriptName::Event},
    {"URZ_CharacterSubsystem", "OnCharacterDespawned", EScriptName::Event},
    {"FCharacterSpawnTarget", "TargetType", EScriptName::AssignableProperty},
    {"FCharacterSpawnTarget", "TargetActor", EScriptName::AssignableProperty},
    {"FCharacterSpawnTarget", "TargetComponent", EScriptName::AssignableProperty},
    {"FCharacterSpawnTarget", "TargetLocation", EScriptName::AssignableProperty},
    {"FCharacterSpawnTarget", "TargetRotation", EScriptName::AssignableProperty},
    {"FRZ_ExplicitCharacterSpawn", "ActorClass", EScriptName::AssignableProperty},
    {"FRZ_ExplicitCharacterSpawn", "CharacterData", EScriptName::AssignableProperty},
    {"FCharacterSpawnRequest", "CharacterTag", EScriptName::AssignableProperty},
    {"FCharacterSpawnRequest", "ExplicitCharacter", EScriptName::AssignableProperty},
    {"FCharacterSpawnRequest", "CharacterCustomization", EScriptName::AssignableProperty},
    {"FCharacterSpawnRequest", "CharacterSpawnTarget", EScriptName::AssignableProperty},
    {"FCharacterSpawnRequest", "PreferredSpawnSmartObject", EScriptName::AssignableProperty},
    {"FCharacterSpawnRequest", "UseRotationForSpawning", EScriptName::AssignableProperty},
    {"FCharacterSpawnRequest", "SpawnSameFrame", EScriptName::AssignableProperty},
    {"FCharacterSpawnRequest", "DeferredSpawning", EScriptName::AssignableProperty},
    {"FPendingCharacterSpawnHandle", "HandleId", EScriptName::AssignableProperty},
    {"FPendingCharacterSpawnHandle", "SpawnRequest", EScriptName::AssignableProperty},
    {"FPendingCharacterSpawnHandle", "AssetsToLoad", EScriptName::AssignableProperty},
    {"FPendingCharacterSpawnHandle", "LoadedCharacterAssets", EScriptName::AssignableProperty},
    {"FPendingCharacterSpawnHandle", "CharacterDataAsset", EScriptName::AssignableProperty},
    {"FPendingCharacterSpawnHandle", "ResolvedCharacterClass", EScriptName::AssignableProperty},
    {"URZ_CharacterSpawningSubsystem", "FlushCharacterSpawning", EScriptName::Function},
    {"URZ_CharacterSpawningSubsystem", "K2_RequestCharacterSpawn", EScriptName::Function},
    {"URZ_PlayerSpawnComponent", "SpawnPlayerCharacter", EScriptName::Function},
    {"URZ_PlayerSpawnComponent", "Server_SpawnPlayerCharacter", EScriptName::Override},
    {"ARZ_CharacterBase", "OnSpawned", EScriptName::Override},
    {"ARZ_CharacterBase", "GetCharacterTag", EScriptName::Function},
};
}

TEST(CharacterSpawningScripts, TheSpawnRequestTypesAreReachable)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("SpawningReach"), SpawningReach));
    // The optional members are not script values.
    const FScriptReachEntry Refused[] = {{Spawning, "FCharacterSpawnRequest R; FRZ_ExplicitCharacterSpawn E = R.ExplicitCharacter;"}};
    EXPECT_FALSE(CompileScriptReach(Host, TEXT("SpawningRefused"), Refused));
}

TEST(CharacterSpawningScripts, EveryNameTheSpawningAndIdentitiesGiveScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(SpawningNames), TArray<FString>());
}
