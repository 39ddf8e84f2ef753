// What scripts reach of the achievements: the subsystem's progress calls and the library's calls
// for a player controller.

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
const FScriptReachEntry AchievementsReach[] = {
    {"URZ_AchievementSubsystem", "Self.AddProgressToAchievement(null, FGameplayTag(), 10.0f); Self.UnlockAchievement(null, FGameplayTag());"},
    {"URZ_AchievementSubsystem", "float Progress = Self.GetAchievementStat(null, FGameplayTag());"},
    {"APlayerController", "RZ_AchievementBlueprintFunctionLibrary::AddProgressToAchievement(Self, FGameplayTag(), 5.0f); RZ_AchievementBlueprintFunctionLibrary::UnlockAchievement(Self, FGameplayTag());"},
};
}

TEST(AchievementsScripts, EveryNameTheAchievementsGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("AchievementsReach"), AchievementsReach));
}
