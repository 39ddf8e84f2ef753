// The lines the game's areas and the session register for the run's reports, as the program
// links them: each report prints them in the order the program has always printed them. (The
// walking creature's line at a host's end and the path at the run's end are registered by the
// run that makes them.)

#include "System/TarnwickSummaryLines.h"

#include <gtest/gtest.h>

TEST(SessionReportLines, EachReportHoldsTheGameLinesInTheOrderTheyArePrinted)
{
    struct FCase
    {
        const char* Report;
        ETarnwickReport Which;
        TArray<FString> Names;
    };
    const FCase Cases[] = {
        {"the new world",
         ETarnwickReport::NewWorld,
         {TEXT("Environment.InGameTime"), TEXT("Game.PlayerGnome"), TEXT("Population.Spawning"), TEXT("Environment.InteractableFoliage"),
          TEXT("Map.WorldMap"), TEXT("Construction.Structures"), TEXT("Construction.Recipes"), TEXT("MeshBlend.Activator"),
          TEXT("Quests.States")}},
        {"the run's end", ETarnwickReport::RunEnd, {TEXT("Session.Players"), TEXT("Environment.State")}},
        {"a host's end",
         ETarnwickReport::HostEnd,
         {TEXT("Population.Spawning"), TEXT("Construction.Structures"), TEXT("Construction.Recipes"), TEXT("Session.OtherPlayers"),
          TEXT("Session.Creatures"), TEXT("Session.Players"), TEXT("Quests.States")}},
        {"a client's end",
         ETarnwickReport::ClientEnd,
         {TEXT("Session.OwnGnome"), TEXT("Session.OtherPlayers"), TEXT("Session.Creatures"), TEXT("Construction.Structures"),
          TEXT("Construction.Recipes"), TEXT("Session.Players"), TEXT("Quests.States")}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Report);
        EXPECT_EQ(FTarnwickSummaryLines::Get().NamesOf(Case.Which), Case.Names);
    }
}
