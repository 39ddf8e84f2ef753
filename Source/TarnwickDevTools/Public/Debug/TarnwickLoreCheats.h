#pragma once

#include "CoreMinimal.h"

class UWorld;

// The lore cheats "RevealAllLore" and "RevealLore <AssetType> <AssetName>": they unlock lore
// through the lore component of the command's world (only where it has authority).
struct FTarnwickLoreCheats
{
    // The console handlers (also callable directly).
    static void CmdDiscoverAllLore(const TArray<FString>& Args, UWorld* World);
    static void CmdRevealLore(const TArray<FString>& Args, UWorld* World);
};
