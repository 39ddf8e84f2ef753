#pragma once

#include "CoreMinimal.h"

class UWorld;

// The lore cheats "RevealAllLore" and "RevealLore <AssetType> <AssetName>" unlock lore through
// the lore component of the command's world. The lore component binds these handlers when it
// exists; until one is bound, a cheat that would unlock lore logs that no lore is reachable.
DECLARE_DELEGATE_OneParam(FTarnwickRevealAllLoreHandler, UWorld* /*World*/);
DECLARE_DELEGATE_ThreeParams(FTarnwickRevealLoreHandler, UWorld* /*World*/, const FName& /*AssetType*/, const FName& /*AssetName*/);

struct FTarnwickLoreCheats
{
    static FTarnwickRevealAllLoreHandler& OnRevealAllLore();
    static FTarnwickRevealLoreHandler& OnRevealLore();

    // The console handlers (also callable directly).
    static void RevealAllLore(const TArray<FString>& Args, UWorld* World);
    static void RevealLore(const TArray<FString>& Args, UWorld* World);
};
