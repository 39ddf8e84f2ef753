/*
 * Follows ShowInviteUI through its outcomes: no context, no local user, no session and finally a
 * user with a session. The fixture starts an engine loop over a temporary project folder, and the
 * tests add the local player and host the offline session themselves, in the order they need.
 * Outcomes are read from the return value, the captured log and the session subsystem's list of
 * invite requests.
 */
#include "CommonSessionSubsystem.h"
#include "ConfigDefaultObjects.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "FunctionLibraries/OnlineFunctionLibrary.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// An engine over a project folder of its own with one empty map to host a session in.
class FInviteUIFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test runs that overlap from sharing a folder; what an earlier run
        // left under the same name is deleted first.
        Root = fs::temp_directory_path() / ("tw_invite_" + std::to_string(::getpid()));
        fs::remove_all(Root);
        fs::create_directories(Root / "Content" / "Maps");
        ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(TEXT("{\"Actors\": []}")), (Root / "Content" / "Maps" / "InviteTestMap.json").string().c_str()));
        MakeConfigDefaultObjects();
        // The project folder is a process-wide setting, so the old one is kept for TearDown. The
        // new one has to be set before Loop.Init, which starts the engine over it.
        PreviousProjectDir = FPaths::ProjectDir();
        FPaths::SetProjectDir(FString(Root.string().c_str()) + TEXT("/"));
        ASSERT_TRUE(Loop.Init({}));
        Sessions = Loop.GetGameInstance()->GetSubsystem<UCommonSessionSubsystem>();
        ASSERT_NE(Sessions, nullptr);
    }

    void TearDown() override
    {
        // The engine stops while its project folder still exists; the setting is restored and the
        // files are deleted after that.
        Loop.Exit();
        FPaths::SetProjectDir(PreviousProjectDir);
        // With an error code a failed deletion does not throw out of TearDown.
        std::error_code Ignored;
        fs::remove_all(Root, Ignored);
    }

    void AddLocalPlayer()
    {
        FString Error;
        ASSERT_NE(ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true), nullptr) << *Error;
    }

    void HostOffline()
    {
        UCommonSession_HostSessionRequest* Request = Sessions->CreateOfflineHostSessionRequest();
        // The name has to match the map file that SetUp writes.
        Request->MapID = FPrimaryAssetId(FPrimaryAssetType(TEXT("Map")), FName(TEXT("InviteTestMap")));
        Sessions->HostSession(nullptr, Request);
        // Hosting may need some frames to finish, so the engine ticks until the session exists, at
        // most ten times.
        for (int32 Frame = 0; Frame < 10 && !Sessions->HasSession(); ++Frame) Loop.Tick(1.0f / 30.0f);
        ASSERT_TRUE(Sessions->HasSession());
    }

    // Asks the loop each time instead of keeping the world, so the tests pass on the current one
    // even after a map change.
    UObject* Context() const { return Loop.GetWorld(); }

    fs::path Root;
    FString PreviousProjectDir;
    FEngineLoop Loop;
    UCommonSessionSubsystem* Sessions = nullptr;
};
}

TEST(OnlineFunctionLibrary, InviteWithoutAnOnlineSubsystemIsReportedAndFails)
{
    FLogCapture Capture;
    EXPECT_FALSE(UOnlineFunctionLibrary::ShowInviteUI(nullptr, 0));
    EXPECT_TRUE(Capture.Contains(FName("LogOnline"), ELogVerbosity::Error, TEXT("OSS: ShowInviteUI failed because online subsystem was null.")));
    // The missing subsystem ends the call before the external interface is looked at, so the
    // second error must not be logged.
    EXPECT_FALSE(Capture.Contains(TEXT("external ui interface")));
}

TEST_F(FInviteUIFixture, WithoutALocalUserThereIsNoOverlay)
{
    // With a session in place, the missing user is what makes the call fail.
    HostOffline();
    FLogCapture Capture;
    EXPECT_FALSE(UOnlineFunctionLibrary::ShowInviteUI(Context(), 0));
    EXPECT_TRUE(Capture.Contains(FName("LogOnline"), ELogVerbosity::Error, TEXT("OSS: ShowInviteUI failed because external ui interface was null.")));
    EXPECT_EQ(Sessions->GetInviteUIRequests().Num(), 0);
}

TEST_F(FInviteUIFixture, TheOverlayOpensForTheGameSessionOnceItExists)
{
    AddLocalPlayer();
    FLogCapture Capture;
    EXPECT_FALSE(UOnlineFunctionLibrary::ShowInviteUI(Context(), 0)) << "no session to invite to yet";
    // Having no session yet makes the call return false without an error, unlike a missing
    // subsystem or user.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
    EXPECT_EQ(Sessions->GetInviteUIRequests().Num(), 0);

    HostOffline();
    EXPECT_TRUE(UOnlineFunctionLibrary::ShowInviteUI(Context(), 0));
    ASSERT_EQ(Sessions->GetInviteUIRequests().Num(), 1);
    EXPECT_EQ(Sessions->GetInviteUIRequests()[0].LocalUserNum, 0);
    EXPECT_EQ(Sessions->GetInviteUIRequests()[0].SessionName, NAME_GameSession);
}
