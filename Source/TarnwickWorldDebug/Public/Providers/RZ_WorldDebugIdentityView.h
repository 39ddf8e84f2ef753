#pragma once

// The creature identities and the spawners of a world on the debugger's map.
//
// Identities: one observation per actor that carries an identity component inside the map area
// (grouped by identity for the "Character identities" table), and one per authored Gnome or authored
// creature identity of the identity library that no actor of the world carries. A unique identity
// (Gnome or authored creature) carried by several loaded actors raises "DuplicateIdentity".
//
// Spawnpoints: one observation per actor whose class (a game script's) has the array of object
// references "SpawnCharacterSettingsOnLevelStart"; its details name the identities it spawns.
//
// Both run as capture hooks ("game.Identities", "game.Spawnpoints"), also in the statistics capture,
// where their observations go to the frame's entry sink. Game thread only.

#include "CoreMinimal.h"
#include "Math/Box2D.h"

class UWorld;
struct FRZ_WorldDebugFrame;
struct FRZ_TovelkIdentityDescription;

// "%d:%s": the identity's type as a number and its name ("None" when unset).
FString MakeWorldDebugIdentityKey(const FRZ_TovelkIdentityDescription& Description);

void CaptureIdentitiesView(UWorld* World, FRZ_WorldDebugFrame& Frame, const FBox2D& Bounds);
void CaptureSpawnpointsView(UWorld* World, FRZ_WorldDebugFrame& Frame, const FBox2D& Bounds);

// The hooks: identities in game worlds with the Identities layer asked for; spawn points whenever the
// Spawnpoints layer is asked for.
void GameIdentitiesHook(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame);
void GameSpawnpointsHook(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame);
