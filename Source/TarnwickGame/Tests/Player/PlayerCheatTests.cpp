/*
 * Checks who may run cheats and what they do, first for a listen server's own player and then for
 * a joined client. The host tests type console commands and read the cheat component, the cheat
 * manager's last result or the log. The client tests start a session from their parameter, whose
 * game mode decides whether the server gives the player a cheat manager, then send commands from
 * the client and compare both ends. The last two tests flood a refusing host and count the
 * captured log lines, to check their form and number.
 */
#include "CheatTestFixture.h"
#include "Engine/EngineLoop.h"
#include "Engine/NetConnection.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFramework/DefaultPawn.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerState.h"
#include "Logging/LogCapture.h"
#include "Net/NetPacketConnection.h"
#include "Player/RZ_PlayerCheatComponent.h"
#include "Player/TarnwickCheatManager.h"
#include "Player/TarnwickPlayerController.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Compared with GetEnabledGodFeatures by array equality, which is sensitive to order, so a new
// feature must be added here at the position where that method reports it.
const TArray<ERZ_GodFeature> AllFeatures = {ERZ_GodFeature::Invulnerability, ERZ_GodFeature::FreeCraftingAndConstruction,
                                            ERZ_GodFeature::InfiniteStamina, ERZ_GodFeature::AllRecipes, ERZ_GodFeature::IgnoreNegativeBuffs};

// A listen server whose own player plays.
struct FTwHostCheatTest : FTwListenHostCheatTest
{
    void SetUp() override
    {
        FTwListenHostCheatTest::SetUp();
        // A fatal assertion in the parent's SetUp only leaves that function. Without this check
        // the next line would use a controller that may not be set.
        if (HasFatalFailure()) return;
        Cheats = Controller->GetCheatComponent();
        ASSERT_NE(Cheats, nullptr);
    }

    URZ_PlayerCheatComponent* Cheats = nullptr;
};
}

TEST_F(FTwHostCheatTest, TheHostsGodTogglesAllFeaturesAndTellsThePlayer)
{
    ASSERT_NE(Cast<UTarnwickCheatManager>(Controller->CheatManager), nullptr);
    Cheats->SetGodFeatureEnabled(ERZ_GodFeature::Invulnerability, true);
    Cheats->SetGodFeatureEnabled(ERZ_GodFeature::InfiniteStamina, true);
    // Count is no feature of its own: setting it must change nothing, so the list below still
    // holds just the two set before.
    Cheats->SetGodFeatureEnabled(ERZ_GodFeature::Count, true);
    EXPECT_EQ(Cheats->GetEnabledGodFeatures(), (TArray<ERZ_GodFeature>{ERZ_GodFeature::Invulnerability, ERZ_GodFeature::InfiniteStamina}));
    {
        FLogCapture Capture;
        // With two of five features on, the toggle must switch the rest on instead of clearing
        // them. Only the second command, which starts with all of them on, switches everything
        // off.
        Controller->ConsoleCommand(TEXT("God"));
        EXPECT_EQ(Cheats->GetEnabledGodFeatures(), AllFeatures);
        EXPECT_TRUE(Capture.Contains(TEXT("All God features ON for your player.")));
    }
    {
        FLogCapture Capture;
        Controller->ConsoleCommand(TEXT("God"));
        EXPECT_TRUE(Cheats->GetEnabledGodFeatures().IsEmpty());
        EXPECT_TRUE(Capture.Contains(TEXT("All God features OFF for your player.")));
    }
}

TEST_F(FTwHostCheatTest, InvulnerabilityFollowsThePossessedPawnAndRestoresTheOldOne)
{
    APawn* First = World->SpawnActor<APawn>();
    APawn* Second = World->SpawnActor<APawn>();
    // Starts out undamageable, so restoring a fixed true instead of the remembered value would be
    // noticed.
    Second->bCanBeDamaged = false;
    Controller->Possess(First);
    Cheats->SetGodFeatureEnabled(ERZ_GodFeature::Invulnerability, true);
    EXPECT_FALSE(First->bCanBeDamaged);
    Controller->UnPossess();
    Controller->Possess(Second);
    EXPECT_TRUE(First->bCanBeDamaged);
    EXPECT_FALSE(Second->bCanBeDamaged);
    Cheats->SetGodFeatureEnabled(ERZ_GodFeature::Invulnerability, false);
    // Second could not be damaged before: that stays.
    EXPECT_FALSE(Second->bCanBeDamaged);
    Cheats->SetAllGodFeaturesEnabled(true);
    Controller->UnPossess();
    EXPECT_FALSE(Second->bCanBeDamaged);
    // Changed while no controller holds the pawn, so the next Possess has to remember the value
    // anew. Going by the earlier false, switching the features off at the end would leave the pawn
    // undamageable.
    Second->bCanBeDamaged = true;
    Controller->Possess(Second);
    EXPECT_FALSE(Second->bCanBeDamaged);
    Cheats->SetAllGodFeaturesEnabled(false);
    EXPECT_TRUE(Second->bCanBeDamaged);
}

TEST_F(FTwHostCheatTest, SaveAndLoadCheatsTakeOnlyASingleSafeSlotName)
{
    UTarnwickCheatManager* Manager = Cast<UTarnwickCheatManager>(Controller->CheatManager);
    ASSERT_NE(Manager, nullptr);
    // Covers both commands with parent folders, a plain separator and a bare "..", which contains
    // no separator at all.
    for (const TCHAR* Command : {TEXT("SaveGame ../Elsewhere"), TEXT("LoadGame ../../etc"), TEXT("SaveGame a/b"), TEXT("LoadGame ..")})
    {
        SCOPED_TRACE(Command);
        // One capture for each command, so a message from an earlier one cannot satisfy the check.
        FLogCapture Capture;
        Controller->ConsoleCommand(Command);
        EXPECT_TRUE(Manager->DidLastCheatFail());
        EXPECT_TRUE(Capture.Contains(TEXT("Invalid save slot name")));
    }
}

TEST_F(FTwHostCheatTest, TeleportToNeedsAPawnAndAPlayerOfThatName)
{
    UTarnwickCheatManager* Manager = Cast<UTarnwickCheatManager>(Controller->CheatManager);
    ASSERT_NE(Manager, nullptr);
    // No player is called Anyone either, yet the answer is about the pawn: the pawn is checked
    // before the name.
    Controller->ConsoleCommand(TEXT("TeleportTo Anyone"));
    EXPECT_EQ(Manager->GetLastCheatResult(), TEXT("No controlled pawn to teleport."));
    // Placed away from the origin, so that a teleport to a zero location would show in the last
    // check.
    APawn* Pawn = World->SpawnActor<ADefaultPawn>(ADefaultPawn::StaticClass(), FVector(100.0, 0.0, 0.0), FRotator::ZeroRotator);
    Controller->Possess(Pawn);
    Controller->ConsoleCommand(TEXT("TeleportTo Nobody"));
    EXPECT_EQ(Manager->GetLastCheatResult(), TEXT("No player named Nobody."));
    // Teleporting to oneself by name (in any case) stays put.
    const FString Own = Controller->PlayerState->GetPlayerName().ToUpper();
    Controller->ConsoleCommand(FString::Printf(TEXT("TeleportTo %s"), *Own));
    EXPECT_FALSE(Manager->DidLastCheatFail()) << *Manager->GetLastCheatResult() << " own name " << *Own;
    EXPECT_EQ(Pawn->GetActorLocation(), FVector(100.0, 0.0, 0.0));
}

namespace
{
// GameMode is a function, so the class is looked up in SetUp and not while the parameter table is
// built. What becomes part of the test name, so it may hold only letters, digits and underscores
// and must be unique within its suite.
struct FClientCheatCase
{
    const char* What;
    UClass* (*GameMode)();
    bool bAllowed;
    bool bUseENet;
};

class FTwClientCheatTest : public TTwClientCheatTest<FClientCheatCase>
{
protected:
    void SetUp() override
    {
        FNetTestSession::FParams Params;
        Params.GameModeClass = GetParam().GameMode();
        Params.bUseENet = GetParam().bUseENet;
        StartSession(Params);
        if (HasFatalFailure()) return;
        // The client's own cheat manager is a front: it exists either way.
        ASSERT_TRUE(Session->TickUntil([&] { return ClientController->CheatManager != nullptr; }));
    }
};
}

TEST_P(FTwClientCheatTest, AClientsCheatsRunOnTheServerOnlyWhenTheHostAllowsThem)
{
    const bool bAllowed = GetParam().bAllowed;
    // The server's manager is the real permission. The client has one in either case, so its
    // presence there proves nothing.
    EXPECT_EQ(ServerController->CheatManager != nullptr, bAllowed);

    ClientController->ConsoleCommand(TEXT("God"));
    URZ_PlayerCheatComponent* ServerCheats = ServerController->GetCheatComponent();
    URZ_PlayerCheatComponent* ClientCheats = ClientController->GetCheatComponent();
    ASSERT_NE(ServerCheats, nullptr);
    ASSERT_NE(ClientCheats, nullptr);
    // The result is not asserted because on a refusing host the condition never comes true. The
    // wait then runs to its limit, which gives a wrongly accepted cheat time to show up on both
    // ends.
    Session->TickUntil([&] { return ClientCheats->AreAllGodFeaturesEnabled(); }, 60);
    EXPECT_EQ(ServerCheats->AreAllGodFeaturesEnabled(), bAllowed);
    EXPECT_EQ(ClientCheats->AreAllGodFeaturesEnabled(), bAllowed);

    // Console cheats travel to the server; a refused player gets nothing run.
    FLogCapture Capture;
    ClientController->ConsoleCommand(TEXT("TeleportTo Nobody"));
    ClientController->ConsoleCommand(TEXT("Cheat SaveGame ../Outside"));
    Session->TickUntil([&] { return Capture.Contains(TEXT("Invalid save slot name")) || Capture.Contains(TEXT("Cheat refused")); }, 60);
    // The wait can end on the refusal of the first command while the second is still on its way,
    // so a few more ticks let its outcome arrive before the log is read.
    Session->Tick(5);
    EXPECT_EQ(Capture.Contains(TEXT("No controlled pawn to teleport.")), bAllowed);
    EXPECT_EQ(Capture.Contains(TEXT("Invalid save slot name")), bAllowed);
    EXPECT_EQ(Capture.Contains(TEXT("Cheat refused for")), !bAllowed);
}

INSTANTIATE_TEST_SUITE_P(Hosts, FTwClientCheatTest,
                         ::testing::Values(FClientCheatCase{"HostKeepsCheats", &ATarnwickGameMode::StaticClass, false, false},
                                           FClientCheatCase{"HostAllowsClients", &ATwClientCheatsGameMode::StaticClass, true, false},
                                           FClientCheatCase{"HostKeepsCheatsOverUdp", &ATarnwickGameMode::StaticClass, false, true},
                                           FClientCheatCase{"HostAllowsClientsOverUdp", &ATwClientCheatsGameMode::StaticClass, true, true}),
                         [](const ::testing::TestParamInfo<FClientCheatCase>& Info) { return std::string(Info.param.What); });

namespace
{
// Adds nothing but a suite of its own. Tests on the parent class would also run for hosts that
// allow cheats, where the null check on the server's cheat manager fails.
class FTwRefusedCheatTest : public FTwClientCheatTest
{
};
}

// What a client asks a host that refuses its cheats is its own text: the host logs it in the safe
// form (no line breaks or terminal codes of the client's, a long one cut short) and, for a client
// that keeps asking, only now and then.
TEST_P(FTwRefusedCheatTest, ARefusedCheatsTextIsLoggedInTheSafeFormAndThrottled)
{
    ASSERT_EQ(ServerController->CheatManager, nullptr);
    FLogCapture Capture;
    // 930 characters: a line break followed by what looks like a log line of its own, a terminal
    // escape sequence, and padding far beyond the 400 characters checked below.
    const FString Forged = FString(TEXT("God\nLogNet: Join succeeded\x1b[2J")) + FString::ChrN(900, TEXT('A'));
    // Calls the server function directly, so the text reaches it without passing through the
    // console's command handling.
    for (int32 Index = 0; Index < 200; ++Index) ClientController->ServerCheat(Forged);
    Session->TickUntil([&] { return Capture.Contains(TEXT("Cheat refused for")); }, 60);
    Session->Tick(30);
    int32 Refusals = 0;
    for (const FCapturedLogMessage& Message : Capture.GetMessages())
    {
        if (!Message.Message.Contains(TEXT("Cheat refused for"))) continue;
        ++Refusals;
        EXPECT_FALSE(Message.Message.Contains(TEXT("\n"))) << *Message.Message;
        EXPECT_FALSE(Message.Message.Contains(TEXT("\x1b"))) << *Message.Message;
        // The break must appear as the four visible characters \x0A, which shows that it was
        // escaped and not just dropped.
        EXPECT_TRUE(Message.Message.Contains(TEXT("God\\x0ALogNet"))) << *Message.Message;
        EXPECT_LT(Message.Message.Len(), 400) << *Message.Message;
    }
    // Without a lower bound the test would pass with no refusal logged, as the checks in the loop
    // would never run.
    EXPECT_GE(Refusals, 1);
    EXPECT_LE(Refusals, 20);
}

// A storm of refused cheats from a joined player, sent over the wire as a hostile client would, writes
// the host a burst of lines and then one a second, each later one telling how many were held back;
// the player is told every time on its own machine.
TEST_P(FTwRefusedCheatTest, ARefusalStormKeepsTheHostsLogWithinItsBound)
{
    ASSERT_EQ(ServerController->CheatManager, nullptr);
    // The bounds further down are computed from these settings, so the test follows when they are
    // tuned.
    const FNetConnectionSettings& Settings = ServerController->GetNetConnection()->GetPacketConnection()->GetSettings();
    FLogCapture Capture;
    // Three seconds of session time. With a step of 0.125 seconds this gives 24 frames and 480
    // calls.
    const int32 Frames = static_cast<int32>(3.0f / Session->GetDeltaSeconds());
    constexpr int32 CallsEachFrame = 20;
    for (int32 Frame = 0; Frame < Frames; ++Frame)
    {
        // Spread over the frames instead of sent at once, so that time passes and the host may
        // write further lines after its burst.
        for (int32 Call = 0; Call < CallsEachFrame; ++Call) ClientController->ServerCheat(TEXT("God"));
        Session->Tick(1);
    }
    Session->Tick(30);
    const int32 Calls = Frames * CallsEachFrame;
    int32 Lines = 0;
    int32 Told = 0;
    int32 LastHeldBack = 0;
    // Both ends run in this process, so one capture holds the host's refusals as well as the
    // player's answers.
    for (const FCapturedLogMessage& Message : Capture.GetMessages())
    {
        if (Message.Message.Contains(TEXT("Cheats are not allowed for this player."))) ++Told;
        if (!Message.Message.Contains(TEXT("Cheat refused for"))) continue;
        ++Lines;
        // The number follows the last " (", searched from the end because earlier text may contain
        // one too. Skipping those two characters lets Atoi read up to the first non-digit, so "
        // (37 more refusals held back" gives 37.
        const int32 At = Message.Message.Find(TEXT(" ("), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
        if (Message.Message.Contains(TEXT("more refusals held back"))) LastHeldBack = FCString::Atoi(*Message.Message.Mid(At + 2));
    }
    // The 30 closing ticks count as well, since the host may still write lines during them.
    const double Seconds = 3.0 + 30 * Session->GetDeltaSeconds();
    EXPECT_GE(Lines, Settings.WarningBurst);
    // With a burst of 10, one warning a second and 6.75 seconds, the limit is 10 + 6 + 1 = 17. The
    // extra one makes up for the fraction that the cast cuts off.
    EXPECT_LE(Lines, Settings.WarningBurst + static_cast<int32>(Seconds * Settings.WarningsPerSecond) + 1);
    EXPECT_GT(LastHeldBack, 0);
    // Every call had its answer on the player's machine.
    EXPECT_EQ(Told, Calls);
}

INSTANTIATE_TEST_SUITE_P(RefusingHosts, FTwRefusedCheatTest,
                         ::testing::Values(FClientCheatCase{"HostKeepsCheats", &ATarnwickGameMode::StaticClass, false, false}),
                         [](const ::testing::TestParamInfo<FClientCheatCase>& Info) { return std::string(Info.param.What); });
