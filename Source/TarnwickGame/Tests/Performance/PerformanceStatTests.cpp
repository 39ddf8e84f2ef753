// The performance settings' defaults and the statistics cached once a frame for the overlay.

#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "Game/TarnwickGameState.h"
#include "Net/NetConnectionTypes.h"
#include "Performance/TarnwickPerformanceSettings.h"
#include "Performance/TarnwickPerformanceStatSubsystem.h"

#include <gtest/gtest.h>

namespace
{
// Holds both settings families to the same values, so a default changed in one and not in the
// other fails. PlatformType is the type that the result of GetPlatformSettings must convert to.
template <typename SettingsType, typename PlatformType>
void ExpectDefaults(const char* Name)
{
    // Names the family in every failure, since both instantiations report the same source lines.
    SCOPED_TRACE(Name);
    const SettingsType* Settings = GetDefault<SettingsType>();
    // A fatal assertion leaves only this helper, so the second family is still checked when the
    // first one fails here.
    ASSERT_NE(Settings, nullptr);
    EXPECT_EQ(Settings->DesktopFrameRateLimits, (TArray<int32>{30, 60, 120, 144, 160, 165, 180, 200, 240, 360}));
    // The number of groups is asserted fatally because element 0 is read next.
    ASSERT_EQ(Settings->UserFacingPerformanceStats.Num(), 1);
    const FTarnwickPerformanceStatGroup& Group = Settings->UserFacingPerformanceStats[0];
    EXPECT_TRUE(Group.VisibilityQuery.IsEmpty());
    EXPECT_EQ(Group.AllowedStats.Num(), 15);
    // Count closes the enumeration and is not a statistic to display, so a list that holds it
    // would be wrong even with 15 entries.
    EXPECT_FALSE(Group.AllowedStats.Contains(ETarnwickDisplayablePerformanceStat::Count));
    const PlatformType* Platform = Settings->GetPlatformSettings();
    ASSERT_NE(Platform, nullptr);
    EXPECT_TRUE(Platform->DefaultDeviceProfileSuffix.IsEmpty());
    EXPECT_TRUE(Platform->UserFacingDeviceProfileOptions.IsEmpty());
    EXPECT_TRUE(Platform->bSupportsGranularVideoQualitySettings);
    EXPECT_TRUE(Platform->bSupportsAutomaticVideoQualityBenchmark);
    EXPECT_EQ(static_cast<uint8>(Platform->FramePacingMode), 0) << "desktop style";
    EXPECT_EQ(Platform->MobileFrameRateLimits, (TArray<int32>{20, 30, 45, 60, 90, 120}));
}
}

TEST(PerformanceSettings, BothSettingsClassesOfferTheirDefaults)
{
    ExpectDefaults<UTarnwickPerformanceSettings, UTarnwickPlatformSpecificRenderingSettings>("Tarnwick");
    ExpectDefaults<URZ_PerformanceSettings, URZ_PlatformSpecificRenderingSettings>("RZ");
    EXPECT_EQ(GetDefault<URZ_PerformanceSettings>()->GetCategoryName(), FName(TEXT("Game")));
}

// A connection's counters over a span give its rates; no packets give no size and no loss.
TEST(PerformanceStats, ConnectionRatesComeFromTheCountersOverTheSpan)
{
    // The counters start above zero to show that differences are used. Taken from totals, the
    // incoming packet rate would be 145 / 2 = 72.5 instead of 45 / 2 = 22.5.
    FNetConnectionStats Earlier;
    Earlier.PacketsReceived = 100;
    Earlier.PacketsSent = 200;
    Earlier.BytesReceived = 10000;
    Earlier.BytesSent = 40000;
    FNetConnectionStats Later = Earlier;
    Later.PacketsReceived += 45;
    Later.PacketsDropped += 5;
    Later.PacketsSent += 60;
    Later.PacketsLost += 3;
    Later.BytesReceived += 4500;
    Later.BytesSent += 12000;
    const FTarnwickConnectionRates Rates = FTarnwickConnectionRates::Between(Earlier, Later, 2.0);
    EXPECT_FLOAT_EQ(Rates.PacketRateIncoming, 22.5f);
    EXPECT_FLOAT_EQ(Rates.PacketRateOutgoing, 30.0f);
    // Size is bytes per packet over the span and does not depend on its length: 4500 / 45 = 100
    // incoming and 12000 / 60 = 200 outgoing.
    EXPECT_FLOAT_EQ(Rates.PacketSizeIncoming, 100.0f);
    EXPECT_FLOAT_EQ(Rates.PacketSizeOutgoing, 200.0f);
    // Loss is a percentage. Dropped incoming packets are not among the received ones, so the base
    // is their sum: 5 / (45 + 5) gives 10.
    EXPECT_FLOAT_EQ(Rates.PacketLossIncoming, 10.0f);
    // Lost outgoing packets are already counted as sent, so the base is the sent count alone: 3 /
    // 60 gives 5.
    EXPECT_FLOAT_EQ(Rates.PacketLossOutgoing, 5.0f);
    // The same sample twice means that no packets passed. The divisors for size and loss are then
    // zero, and the results must be plain zeros.
    const FTarnwickConnectionRates Idle = FTarnwickConnectionRates::Between(Earlier, Earlier, 1.0);
    EXPECT_EQ(Idle.PacketSizeIncoming, 0.0f);
    EXPECT_EQ(Idle.PacketLossOutgoing, 0.0f);
    // A span of zero seconds would divide by zero in the rates, so it has to give 0 even though
    // the counters moved.
    EXPECT_EQ(FTarnwickConnectionRates::Between(Earlier, Later, 0.0).PacketRateIncoming, 0.0f);
}

// The engine hands the subsystem every frame: times from the frame, the server's rate from the game's
// own game state, nothing of a network in a game without one; a frame of no time has no rate.
TEST(PerformanceStats, TheSubsystemCachesEachFrameAsTheEngineHandsIt)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({}));
    UTarnwickPerformanceStatSubsystem* Stats = Loop.GetGameInstance()->GetSubsystem<UTarnwickPerformanceStatSubsystem>();
    ASSERT_NE(Stats, nullptr);
    // The loop includes Count itself, so asking for the end marker is covered as well and must
    // also give 0.
    for (uint8 Stat = 0; Stat <= static_cast<uint8>(ETarnwickDisplayablePerformanceStat::Count); ++Stat)
    {
        // The cast to int32 makes the stream print a number, because a uint8 would be written as a
        // character.
        EXPECT_EQ(Stats->GetCachedStat(static_cast<ETarnwickDisplayablePerformanceStat>(Stat)), 0.0) << int32(Stat) << " before any frame";
    }
    Loop.Tick(0.02f);
    // Frame time is kept in seconds, so a step of 0.02 also gives the next check its rate of 1 /
    // 0.02 = 50.
    EXPECT_NEAR(Stats->GetCachedStat(ETarnwickDisplayablePerformanceStat::FrameTime), 0.02, 1e-6);
    EXPECT_NEAR(Stats->GetCachedStat(ETarnwickDisplayablePerformanceStat::ClientFPS), 50.0, 1e-3);
    // The time spent on the game thread depends on the machine, so the test asks only that it is
    // positive.
    EXPECT_GT(Stats->GetCachedStat(ETarnwickDisplayablePerformanceStat::FrameTime_GameThread), 0.0);
    EXPECT_EQ(Stats->GetCachedStat(ETarnwickDisplayablePerformanceStat::PacketRate_Outgoing), 0.0);
    EXPECT_EQ(Stats->GetCachedStat(ETarnwickDisplayablePerformanceStat::Ping), 0.0);

    // This frame is filled in by hand and given straight to the tracker, so its idle and GPU times
    // are known exactly and can be compared without a tolerance.
    FFrameData Frame;
    Frame.TrueDeltaSeconds = 0.0;
    Frame.IdleSeconds = 0.004;
    Frame.GPUTimeSeconds = 0.01;
    Stats->GetTracker()->ProcessFrame(Frame);
    // A true delta of 0 has no rate, and the 50 cached from the previous frame must be
    // overwritten, not kept.
    EXPECT_EQ(Stats->GetCachedStat(ETarnwickDisplayablePerformanceStat::ClientFPS), 0.0);
    EXPECT_EQ(Stats->GetCachedStat(ETarnwickDisplayablePerformanceStat::IdleTime), 0.004);
    EXPECT_EQ(Stats->GetCachedStat(ETarnwickDisplayablePerformanceStat::FrameTime_GPU), 0.01);
    EXPECT_EQ(Stats->GetCachedStat(ETarnwickDisplayablePerformanceStat::Count), 0.0);

    // The world's game state is not the game's own: no server rate. With the game's: its rate.
    EXPECT_EQ(Stats->GetCachedStat(ETarnwickDisplayablePerformanceStat::ServerFPS), 0.0);
    ATarnwickGameState* GameState = Loop.GetWorld()->SpawnActor<ATarnwickGameState>(ATarnwickGameState::StaticClass());
    ASSERT_NE(GameState, nullptr);
    Loop.GetWorld()->SetGameState(GameState);
    GameState->ServerFPS = 42.0f;
    // The cached values are refreshed when a frame is processed, so another frame has to follow
    // the change of game state before the rate is read.
    Stats->GetTracker()->ProcessFrame(Frame);
    // A float holds 42 exactly, so the comparison with a double needs no tolerance.
    EXPECT_EQ(Stats->GetCachedStat(ETarnwickDisplayablePerformanceStat::ServerFPS), 42.0);
    Loop.Exit();
}
