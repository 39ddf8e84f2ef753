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
}

TEST(CharacterSpawningScripts, TheSpawnRequestTypesAreReachable)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("SpawningReach"), SpawningReach));
    // The optional members are not script values.
    const FScriptReachEntry Refused[] = {{Spawning, "FCharacterSpawnRequest R; FRZ_ExplicitCharacterSpawn E = R.ExplicitCharacter;"}};
    EXPECT_FALSE(CompileScriptReach(Host, TEXT("SpawningRefused"), Refused));
}
