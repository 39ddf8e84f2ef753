/*
 * Provides two console cheats that unlock lore through the world's lore component: RevealAllLore
 * takes the lore assets found in memory, RevealLore a single entry given by type and name. Both
 * check the argument count before doing anything.
 */
#include "Debug/TarnwickLoreCheats.h"

#include "Compendium/RZ_LoreComponent.h"
#include "Compendium/RZ_LoreDataAsset.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "UObject/UObjectIterator.h"

void FTarnwickLoreCheats::CmdDiscoverAllLore(const TArray<FString>& Args, UWorld* World)
{
    if (Args.Num() > 0)
    {
        UE_LOG(LogTemp, Error, TEXT("RevealAllLore does not take any arguments"));
        return;
    }
    URZ_LoreComponent* Lore = World ? URZ_LoreComponent::GetLoreComponent(World) : nullptr;
    // Visits only lore assets that are loaded at this moment; others are not unlocked.
    for (TObjectIterator<URZ_LoreDataAsset> It; It; ++It)
    {
        const URZ_LoreDataAsset* Asset = *It;
        // The class default object is a template and not an entry.
        if (Asset->HasAnyFlags(RF_ClassDefaultObject)) continue;
        const FPrimaryAssetId Id = Asset->GetPrimaryAssetId();
        UE_LOG(LogTemp, Log, TEXT("CmdDiscoverAllLore: PrimaryAssetType %s PrimaryAssetName %s"), *Id.PrimaryAssetType.ToString(),
               *Id.PrimaryAssetName.ToString());
        // Without a lore component the loop still logs each asset ID and unlocks nothing.
        if (Lore) Lore->UnlockLoreEntry(Id);
    }
}

void FTarnwickLoreCheats::CmdRevealLore(const TArray<FString>& Args, UWorld* World)
{
    if (Args.Num() != 2)
    {
        UE_LOG(LogTemp, Error, TEXT("RevealLore takes 2 arguments not %d"), Args.Num());
        return;
    }
    if (Args[0].IsEmpty() || Args[1].IsEmpty() || !World) return;
    if (URZ_LoreComponent* Lore = URZ_LoreComponent::GetLoreComponent(World))
    {
        // The arguments "Story Bell" become the asset ID Story:Bell. The ID is not compared with
        // the loaded assets here.
        Lore->UnlockLoreEntry(FPrimaryAssetId(FName(*Args[0]), FName(*Args[1])));
    }
}

namespace
{
FAutoConsoleCommandWithWorldAndArgs GRevealAllLoreCommand(
    TEXT("RevealAllLore"), TEXT("Unlocks all lore"),
    FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&FTarnwickLoreCheats::CmdDiscoverAllLore), ECVF_Cheat);
FAutoConsoleCommandWithWorldAndArgs GRevealLoreCommand(
    TEXT("RevealLore"), TEXT("Unlocks a specific lore using argument: RevealLore <AssetType> <AssetName>"),
    FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&FTarnwickLoreCheats::CmdRevealLore), ECVF_Cheat);
}
