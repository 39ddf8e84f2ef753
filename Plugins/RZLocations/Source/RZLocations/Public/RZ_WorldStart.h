#pragma once

#include "CoreMinimal.h"

class UWorld;

// The world's start as world creation takes it, for code that lies below the module keeping the player starts:
// the locations placer measures target distances from it, the game's terrain probe centres on it. The module
// that knows both this and the player starts sets the finder (the game's characters, with the player-start
// plugin's URZ_PlayerStartSubsystem::FindWorldStartLocation); until then the start is the actor tagged
// "StartPOI", if any.
namespace RZ_WorldStart
{
using FFinder = bool (*)(const UWorld* World, FVector& OutLocation, FString& OutSource);

// Makes Finder the one Find asks (nullptr: none); answers the finder it replaces.
FFinder SetFinder(FFinder Finder);

// The world's start and where it comes from: the finder's answer, or without a finder the location of the last
// actor tagged "StartPOI" (OutSource "actor tagged StartPOI"). False when there is none.
bool Find(const UWorld* World, FVector& OutLocation, FString& OutSource);
}
