#include "Debug/TarnwickLoreCheats.h"

#include "HAL/IConsoleManager.h"
#include "TarnwickGameLog.h"

FTarnwickRevealAllLoreHandler& FTarnwickLoreCheats::OnRevealAllLore()
{
    static FTarnwickRevealAllLoreHandler Handler;
    return Handler;
}

FTarnwickRevealLoreHandler& FTarnwickLoreCheats::OnRevealLore()
{
    static FTarnwickRevealLoreHandler Handler;
    return Handler;
}

void FTarnwickLoreCheats::RevealAllLore(const TArray<FString>& Args, UWorld* World)
{
    if (Args.Num() > 0)
    {
        UE_LOG(LogTarnwickCheatManager, Warning, TEXT("RevealAllLore does not take any arguments"));
        return;
    }
    if (!OnRevealAllLore().ExecuteIfBound(World))
    {
        UE_LOG(LogTarnwickCheatManager, Warning, TEXT("RevealAllLore: no lore component is available to unlock lore"));
    }
}

void FTarnwickLoreCheats::RevealLore(const TArray<FString>& Args, UWorld* World)
{
    if (Args.Num() != 2)
    {
        UE_LOG(LogTarnwickCheatManager, Warning, TEXT("RevealLore takes 2 arguments not %d"), Args.Num());
        return;
    }
    if (!OnRevealLore().ExecuteIfBound(World, FName(*Args[0]), FName(*Args[1])))
    {
        UE_LOG(LogTarnwickCheatManager, Warning, TEXT("RevealLore: no lore component is available to unlock %s %s"), *Args[0], *Args[1]);
    }
}

namespace
{
FAutoConsoleCommandWithWorldAndArgs GRevealAllLoreCommand(
    TEXT("RevealAllLore"), TEXT("Unlocks all lore"),
    FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&FTarnwickLoreCheats::RevealAllLore), ECVF_Cheat);
FAutoConsoleCommandWithWorldAndArgs GRevealLoreCommand(
    TEXT("RevealLore"), TEXT("Unlocks a specific lore using argument: RevealLore <AssetType> <AssetName>"),
    FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&FTarnwickLoreCheats::RevealLore), ECVF_Cheat);
}
