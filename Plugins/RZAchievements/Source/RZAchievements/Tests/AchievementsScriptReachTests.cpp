// What scripts reach of the achievements: the subsystem's progress calls and the library's calls
// for a player controller.

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// The subsystem's progress calls and the library's calls for a player controller.
const FScriptNameEntry AchievementsNames[] = {
    {"URZ_AchievementSubsystem", "AddProgressToAchievement", EScriptName::Function},
    {"URZ_AchievementSubsystem", "UnlockAchievement", EScriptName::Function},
    {"URZ_AchievementSubsystem", "GetAchievementStat", EScriptName::Function},
    {"URZ_AchievementBlueprintFunctionLibrary", "AddProgressToAchievement", EScriptName::Function},
    {"URZ_AchievementBlueprintFunctionLibrary", "UnlockAchievement", EScriptName::Function},
};
const FScriptReachEntry AchievementsReach[] = {
    {"URZ_AchievementSubsystem", "Self.AddProgressToAchievement(null, FGameplayTag(), 10.0f); Self.UnlockAchievement(null, FGameplayTag());"},
    {"URZ_AchievementSubsystem", "float Progress = Self.GetAchievementStat(null, FGameplayTag());"},
    {"APlayerController", "RZ_AchievementBlueprintFunctionLibrary::AddProgressToAchievement(Self, FGameplayTag(), 5.0f); RZ_AchievementBlueprintFunctionLibrary::UnlockAchievement(Self, FGameplayTag());"},
};
}

TEST(AchievementsScripts, EveryNameTheAchievementsGiveScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(AchievementsNames), TArray<FString>());
}

TEST(AchievementsScripts, EveryNameTheAchievementsGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("AchievementsReach"), AchievementsReach));
}
