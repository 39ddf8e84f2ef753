#include "TimeOfDayTestSupport.h"

// The project's own clock: the "TimeOfDay" configuration names the settings asset in Content, which
// holds the defaults, so a game world has a running clock.
TEST_F(FTimeOfDayFixture, TheConfiguredSettingsAssetRunsTheDefaultClock)
{
    EXPECT_EQ(ConfiguredSettings.ToSoftObjectPath().ToString(), TEXT("/Game/TimeOfDay/TimeOfDaySettings.TimeOfDaySettings"));
    URZ_TimeOfDayDeveloperSettings::Get()->Settings = ConfiguredSettings;
    ARZ_TimeOfDaySubsystemActor* Clock = MakeRunningClock();
    ASSERT_NE(Clock, nullptr);
    ASSERT_NE(Subsystem->GetTimeOfDaySettings(), nullptr);
    EXPECT_EQ(Subsystem->GetTimeOfDaySettings()->TimeOfDaySettings, FRZ_TimeOfDaySettings());
    for (int32 Frame = 0; Frame < 5 && !Clock->GetHasTimeStarted(); ++Frame) Tick(0.0f);
    ASSERT_TRUE(Clock->GetHasTimeStarted());
    EXPECT_EQ(Clock->GetTimeAsString(false), TEXT("00:00"));
    // Forty minutes a day: an in-game hour every hundred seconds.
    for (int32 Second = 0; Second < 150; ++Second) Tick(1.0f);
    EXPECT_EQ(Clock->GetTimeAsString(false), TEXT("01:30"));
}
