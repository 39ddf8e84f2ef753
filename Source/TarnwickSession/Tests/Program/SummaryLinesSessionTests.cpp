// A line registered from outside the session reaches a real run's output at its place: the
// session prints the new-world report and the run's summary from what is registered, in order.

#include "Engine/World.h"
#include "System/TarnwickHeadlessSession.h"
#include "System/TarnwickSummaryLines.h"
#include "TempSavedFolder.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> LinesOf(const std::string& Text)
{
    std::vector<std::string> Lines;
    std::istringstream Stream(Text);
    for (std::string Line; std::getline(Stream, Line);) Lines.push_back(Line);
    return Lines;
}

bool StartsWith(const std::string& Line, const std::string& Start)
{
    return Line.rfind(Start, 0) == 0;
}
}

TEST(SessionSummaryLines, ALineRegisteredOutsideTheSessionIsPrintedAtItsPlaceInARealRun)
{
    const FTempSavedFolder Saved("tw-session-lines");
    // The run loads the project's content afresh: nothing an earlier run of this process loaded (from
    // a project of its own, say) stands in for it.
    CollectGarbage();
    TArray<UWorld*> Told;
    // Between the world map and the structures as the world is made, between the players and the
    // path at the end.
    const FTarnwickSummaryLine Marker(TEXT("Test.Marker"), {{ETarnwickReport::NewWorld, 550}, {ETarnwickReport::RunEnd, 150}}, [&Told](UWorld* World) {
        Told.Add(World);
        return FString::Printf(TEXT("Marker: %s"), World && World->GetAuthGameMode() ? "the hosted world" : "no world");
    });

    FTarnwickSessionOptions Options;
    Options.Run = ETarnwickSessionRun::CreateWorld;
    Options.Seed = 1234;
    Options.WorldName = TEXT("Marked");
    Options.AutoSaveSeconds = 0.0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const ETarnwickExitCode ExitCode = FTarnwickHeadlessSession(MoveTemp(Options)).Run();
    const std::string Err = testing::internal::GetCapturedStderr();
    const std::string Out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(ExitCode, ETarnwickExitCode::Success) << Err;

    const std::vector<std::string> Lines = LinesOf(Out);
    std::vector<size_t> Marks;
    for (size_t Index = 0; Index < Lines.size(); ++Index)
    {
        if (StartsWith(Lines[Index], "Marker: ")) Marks.push_back(Index);
    }
    ASSERT_EQ(Marks.size(), 2u) << Out;
    struct FPlace
    {
        const char* Report;
        const char* Before;
        const char* After;
    };
    const FPlace Places[] = {
        {"the new world", "World map: ", "Structures: "},
        {"the run's end", "Players: ", "Path "},
    };
    for (size_t Which = 0; Which < Marks.size(); ++Which)
    {
        SCOPED_TRACE(Places[Which].Report);
        const size_t At = Marks[Which];
        ASSERT_GT(At, 0u);
        ASSERT_LT(At + 1, Lines.size());
        EXPECT_EQ(Lines[At], "Marker: the hosted world");
        EXPECT_TRUE(StartsWith(Lines[At - 1], Places[Which].Before)) << Lines[At - 1];
        EXPECT_TRUE(StartsWith(Lines[At + 1], Places[Which].After)) << Lines[At + 1];
    }
    // Both times it was asked about the same world, the run's.
    ASSERT_EQ(Told.Num(), 2);
    EXPECT_EQ(Told[0], Told[1]);
}
