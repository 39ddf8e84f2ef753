/*
 * Drives the clock through whole game worlds: a test chooses a settings asset, builds and plays a
 * world, steps frames by hand and reads the clock actor and its subsystem. The settings must be
 * chosen before the world is made, because loading is requested while it initializes, and the load
 * completes in the game thread queue that runs after the world's tick. A frame of zero seconds
 * therefore finishes the load without moving time. Console variables outlive a world, so tests
 * that type at the console reset their set-by flags afterwards. With the default 40 minutes, a day
 * lasts 2400 real seconds.
 */
#include "Engine/AssetManager.h"
#include "Engine/Level.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "RZ_TimeOfDayConsoleVariables.h"
#include "TimeOfDayTestSupport.h"

#include <limits>

// The support header only declares these tags, so they need exactly one definition among the test
// sources that include it.
UE_DEFINE_GAMEPLAY_TAG(TAG_TimeTest_Night, "TimeTest.Night");
UE_DEFINE_GAMEPLAY_TAG(TAG_TimeTest_Day, "TimeTest.Day");
UE_DEFINE_GAMEPLAY_TAG(TAG_TimeTest_Light, "TimeTest.Concept.Light");
UE_DEFINE_GAMEPLAY_TAG(TAG_TimeTest_Weather, "TimeTest.Concept.Weather");

// Dynamic delegates find their target by function name, so the listener's handlers must be
// registered under the names that BindDynamic uses.
IMPLEMENT_CLASS(URZTimeSegmentListener)
    .Function("OnStart", &ThisClass::OnStart, FUNC_None, {"SegmentTag"})
    .Function("OnEnd", &ThisClass::OnEnd, FUNC_None, {"SegmentTag"})
    .Function("OnUpdate", &ThisClass::OnUpdate, FUNC_None, {"SegmentTag", "LerpCurve01", "SineCurve01"});

namespace
{
using FClockTest = FTimeOfDayFixture;

// Sets a console variable the way a player at the console does.
void TypeAtConsole(const FString& Line)
{
    FOutputDeviceNull Output;
    IConsoleManager::Get().ProcessUserConsoleInput(*Line, Output, nullptr);
}

// Clears only the bits that record who set each variable, which puts them back at the lowest
// priority. The values stay as last typed; without this, later sets of lower priority than the
// console would be refused.
void RestoreTimeVariables()
{
    for (IConsoleVariable* Variable : {RZ_TimeOfDayCVars::Hour.AsVariable(), RZ_TimeOfDayCVars::TimeSpeedScale.AsVariable()})
    {
        Variable->SetFlags(Variable->GetFlags() & ~ECVF_SetByMask);
    }
}
}

TEST_F(FClockTest, ClockActorAppearsOnlyOnceItsSettingsHaveLoaded)
{
    UseSettings(MakeSettingsAsset(6.0));
    MakeWorld();
    EXPECT_EQ(Subsystem->GetActor(), nullptr);
    EXPECT_EQ(Subsystem->GetTimeOfDaySettings(), nullptr);
    EXPECT_EQ(Subsystem->GetSubsystemActorClass(), nullptr);
    // Even an asset that is already in memory goes through the load request, so the subsystem has
    // neither settings nor an actor class until the queue has run.
    EXPECT_TRUE(Subsystem->IsLoadingSettings());

    Play();
    Tick(0.0f);
    ARZ_TimeOfDaySubsystemActor* Clock = Subsystem->GetTimeOfDayActor();
    ASSERT_NE(Clock, nullptr);
    EXPECT_FALSE(Subsystem->IsLoadingSettings());
    EXPECT_NE(Subsystem->GetTimeOfDaySettings(), nullptr);
    EXPECT_TRUE(Clock->GetName().Equals(TEXT("RZ_TimeOfDaySubsystemActor_SubsystemActor"), ESearchCase::CaseSensitive));
    EXPECT_NE(Clock->GetSegmentTrackerComponent(), nullptr);
    EXPECT_NE(Clock->GetSegmentSmoothLerpComponent(), nullptr);
    EXPECT_EQ(Clock->TimeOfDayComponents.Num(), 2);
}

TEST_F(FClockTest, SettingsLoadThroughTheAssetManagersStreamableManagerWhenThereIsOne)
{
    // Installed before the world is made, because the request goes out during world
    // initialization. The single loading handle then shows that the load went through this
    // manager, and the count of zero after the frame that it was finished.
    UAssetManager* Manager = UAssetManager::InstallAssetManager();
    ASSERT_NE(Manager, nullptr);
    UseSettings(MakeSettingsAsset(6.0));
    MakeWorld();
    EXPECT_EQ(UAssetManager::GetStreamableManager().GetNumLoadingHandles(), 1);
    Play();
    Tick(0.0f);
    EXPECT_EQ(UAssetManager::GetStreamableManager().GetNumLoadingHandles(), 0);
    EXPECT_NE(Subsystem->GetTimeOfDayActor(), nullptr);
    UAssetManager::UninstallAssetManager();
}

TEST_F(FClockTest, NewGameStartsAtTheConfiguredHour)
{
    UseSettings(MakeSettingsAsset(6.0, 40, 1.5f));
    ARZ_TimeOfDaySubsystemActor* Clock = MakeRunningClock();
    ASSERT_NE(Clock, nullptr);
    EXPECT_TRUE(Clock->GetHasTimeStarted());
    EXPECT_TRUE(Clock->IsActorTickEnabled());
    // Hour 6 is 6 / 24 = 0.25 of a day, and 40 minutes are 40 x 60 = 2400 seconds. The zero-second
    // frame that finished the load added no time, so exact comparison works.
    EXPECT_DOUBLE_EQ(Clock->GetGameTimeOfDay().CurrentTime, 0.25);
    EXPECT_EQ(Clock->GetDaysPassed(), 0);
    EXPECT_DOUBLE_EQ(Clock->GetGameTimeOfDay().DayLengthInSeconds, 2400.0);
    EXPECT_FLOAT_EQ(Clock->GetTimeSpeedScale(), 1.5f);
    EXPECT_STREQ(*Clock->GetTimeAsString(false), "06:00");
    EXPECT_STREQ(*Clock->GetTimeAsString(true), "06:00 AM");
    EXPECT_EQ(Clock->GetTimeOfDaySettings().TimeScale, 1.5f);
}

TEST_F(FClockTest, OneInGameHourLastsOneHundredRealSecondsWithTheDefaults)
{
    UseSettings(MakeSettingsAsset(0.0));
    ARZ_TimeOfDaySubsystemActor* Clock = MakeRunningClock();
    ASSERT_NE(Clock, nullptr);
    // A day of 2400 seconds has hours of 100 seconds. A hundred separate frames, rather than one
    // long one, also bring in the rounding error that builds up over many additions.
    for (int32 Frame = 0; Frame < 100; ++Frame)
    {
        Tick(1.0f);
    }
    EXPECT_NEAR(Clock->GetGameTimeOfDay().CurrentTime, 1.0 / 24.0, 1e-9);
    EXPECT_STREQ(*Clock->GetTimeAsString(false), "01:00");
}

TEST_F(FClockTest, FramesPastMidnightKeepTheFractionAndCountWholeDays)
{
    UseSettings(MakeSettingsAsset(0.0));
    ARZ_TimeOfDaySubsystemActor* Clock = MakeRunningClock();
    ASSERT_NE(Clock, nullptr);

    Clock->GameTimeOfDay.CurrentTime = 0.999;
    Tick(4.8f); // 0.002 of a day
    // 0.999 + 0.002 = 1.001, so one whole day is counted and the remaining 0.001 is kept rather
    // than reset to midnight.
    EXPECT_EQ(Clock->GetDaysPassed(), 1);
    EXPECT_NEAR(Clock->GetGameTimeOfDay().CurrentTime, 0.001, 1e-6);

    Clock->GameTimeOfDay.CurrentTime = 0.0;
    Tick(2.3f * 2400.0f); // 2.3 days in one frame
    // The day already counted plus two whole days from this frame makes 3, with 0.3 left over.
    // Taking off a single day per frame would not be enough here. The total below is days plus
    // fraction, 3.3.
    EXPECT_EQ(Clock->GetDaysPassed(), 3);
    EXPECT_NEAR(Clock->GetGameTimeOfDay().CurrentTime, 0.3, 1e-5);
    EXPECT_NEAR(Clock->GetTotalNormalizedTimePassed(), 3.3f, 1e-4f);
}

TEST_F(FClockTest, PauseStopsTheClockAndResumeAlwaysRunsAtScaleOne)
{
    // The configured scale is 2 so that resuming at 1 can be told apart from restoring the scale
    // in use before the pause.
    UseSettings(MakeSettingsAsset(12.0, 40, 2.0f));
    ARZ_TimeOfDaySubsystemActor* Clock = MakeRunningClock();
    ASSERT_NE(Clock, nullptr);
    EXPECT_FLOAT_EQ(Clock->GetTimeSpeedScale(), 2.0f);

    Subsystem->PauseTime();
    EXPECT_FLOAT_EQ(Clock->GetTimeSpeedScale(), 0.0f);
    Tick(500.0f);
    EXPECT_DOUBLE_EQ(Clock->GetGameTimeOfDay().CurrentTime, 0.5);

    Subsystem->ResumeTime();
    EXPECT_FLOAT_EQ(Clock->GetTimeSpeedScale(), 1.0f);
    Tick(240.0f);
    // 240 / 2400 = 0.1 of a day at scale 1, giving 0.6; the old scale of 2 would have given 0.7.
    EXPECT_NEAR(Clock->GetGameTimeOfDay().CurrentTime, 0.6, 1e-9);
}

TEST_F(FClockTest, HourTwentyFourShowsUntilTheNextServerTickFoldsIt)
{
    UseSettings(MakeSettingsAsset(0.0));
    ARZ_TimeOfDaySubsystemActor* Clock = MakeRunningClock();
    ASSERT_NE(Clock, nullptr);
    // Paused first, so the frame below adds no time and the only change it can make is the fold:
    // 24 / 24 = 1.0 becomes 0.0 and one day is counted.
    Clock->PauseTime();
    Clock->SetTimeOfDay(24.0f);
    EXPECT_DOUBLE_EQ(Clock->GetGameTimeOfDay().CurrentTime, 1.0);
    EXPECT_STREQ(*Clock->GetTimeAsString(false), "24:00");
    Tick(0.1f);
    EXPECT_DOUBLE_EQ(Clock->GetGameTimeOfDay().CurrentTime, 0.0);
    EXPECT_EQ(Clock->GetDaysPassed(), 1);
}

TEST_F(FClockTest, HoursThatAreNoNumbersAreIgnoredAndHugeJumpsDoNotOverflowTheDays)
{
    UseSettings(MakeSettingsAsset(6.0));
    ARZ_TimeOfDaySubsystemActor* Clock = MakeRunningClock();
    ASSERT_NE(Clock, nullptr);
    TypeAtConsole(TEXT("tw.time.hour nan"));
    TypeAtConsole(TEXT("tw.time.hour inf"));
    RestoreTimeVariables();
    // Neither NaN nor infinity may reach the stored time, so the clock still shows its starting
    // hour.
    EXPECT_DOUBLE_EQ(Clock->GetGameTimeOfDay().CurrentTime, 0.25);
    EXPECT_STREQ(*Clock->GetTimeAsString(false), "06:00");

    // Close to the largest float: divided by 24 this is about 1.25e37 days, far beyond int32. The
    // zero-second frame folds it, and the day count must stop at its maximum while the fraction
    // stays in [0, 1).
    Clock->SetTimeOfDay(3.0e38f);
    Tick(0.0f);
    EXPECT_EQ(Clock->GetDaysPassed(), std::numeric_limits<int32>::max());
    EXPECT_GE(Clock->GetGameTimeOfDay().CurrentTime, 0.0);
    EXPECT_LT(Clock->GetGameTimeOfDay().CurrentTime, 1.0);
}

TEST_F(FClockTest, TimeTextInBothForms)
{
    UseSettings(MakeSettingsAsset(0.0));
    ARZ_TimeOfDaySubsystemActor* Clock = MakeRunningClock();
    ASSERT_NE(Clock, nullptr);
    struct FCase
    {
        double Minutes; // since midnight, half a minute in to stay clear of rounding
        const char* TwentyFour;
        const char* Twelve;
    };
    // Midnight and noon are the edge cases, since both read 12 in the twelve-hour form. 13 x 60 +
    // 5.5 = 785.5 minutes, divided by 1440, must read 13:05 and 01:05 PM.
    const FCase Cases[] = {
        {0.5, "00:00", "12:00 AM"},      {30.5, "00:30", "12:30 AM"},     {7 * 60 + 5.5, "07:05", "07:05 AM"},
        {11 * 60 + 59.5, "11:59", "11:59 AM"}, {12 * 60 + 0.5, "12:00", "12:00 PM"}, {13 * 60 + 5.5, "13:05", "01:05 PM"},
        {23 * 60 + 59.5, "23:59", "11:59 PM"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.TwentyFour);
        // Written straight into the clock with no frame between, so the text depends on this value
        // alone.
        Clock->GameTimeOfDay.CurrentTime = Case.Minutes / 1440.0;
        EXPECT_STREQ(*Clock->GetTimeAsString(false), Case.TwentyFour);
        EXPECT_STREQ(*Clock->GetTimeAsString(true), Case.Twelve);
    }
}

TEST_F(FClockTest, StartingASecondTimeChangesNothing)
{
    UseSettings(MakeSettingsAsset(6.0));
    ARZ_TimeOfDaySubsystemActor* Clock = MakeRunningClock();
    ASSERT_NE(Clock, nullptr);
    // Time and scale are moved away from the configured 0.25 and 1, so a start that ran again
    // would show up in either.
    Clock->GameTimeOfDay.CurrentTime = 0.7;
    Clock->SetTimeSpeedScale(3.0f);
    Clock->StartTime();
    EXPECT_DOUBLE_EQ(Clock->GetGameTimeOfDay().CurrentTime, 0.7);
    EXPECT_FLOAT_EQ(Clock->GetTimeSpeedScale(), 3.0f);
}

TEST_F(FClockTest, PlacedClockIsTakenOverAndAContinuedGameStartsAtMidnight)
{
    UseSettings(MakeSettingsAsset(6.0));
    MakeWorld();
    FActorSpawnParameters Params;
    Params.Name = FName(TEXT("PlacedClock"));
    ARZ_TimeOfDaySubsystemActor* Placed = World->SpawnActor<ARZ_TimeOfDaySubsystemActor>(Params);
    ASSERT_NE(Placed, nullptr);
    // Must be set before play begins, because the clock starts there and looks at the flag then.
    Placed->IsNewGame = false;

    Play();
    EXPECT_TRUE(Placed->GetHasTimeStarted());
    // The configured hour 6 would give 0.25; a clock not marked as a new game ignores it.
    EXPECT_DOUBLE_EQ(Placed->GetGameTimeOfDay().CurrentTime, 0.0);

    // This frame completes the subsystem's own load, after which it must adopt the placed actor.
    // Counting the clocks in the level shows that it did not spawn a second one.
    Tick(0.0f);
    EXPECT_EQ(Subsystem->GetActor(), Placed);
    TArray<ARZ_TimeOfDaySubsystemActor*> Clocks;
    for (AActor* Actor : World->PersistentLevel->Actors)
    {
        if (ARZ_TimeOfDaySubsystemActor* Clock = Cast<ARZ_TimeOfDaySubsystemActor>(Actor)) Clocks.Add(Clock);
    }
    EXPECT_EQ(Clocks.Num(), 1);
}

TEST_F(FClockTest, SavedStartedClockKeepsItsTime)
{
    UseSettings(MakeSettingsAsset(6.0));
    MakeWorld();
    ARZ_TimeOfDaySubsystemActor* Placed = World->SpawnActor<ARZ_TimeOfDaySubsystemActor>();
    ASSERT_NE(Placed, nullptr);
    // Set before play to stand for a restored save. Since the clock already counts as started,
    // beginning play must not apply the configured hour 6 over the saved time.
    Placed->HasTimeStarted = true;
    Placed->GameTimeOfDay.CurrentTime = 0.8;
    Placed->GameTimeOfDay.DaysPassed = 4;
    Play();
    Tick(0.0f);
    EXPECT_DOUBLE_EQ(Placed->GetGameTimeOfDay().CurrentTime, 0.8);
    EXPECT_EQ(Placed->GetDaysPassed(), 4);
}

// Without a settings asset there is nothing to run the clock from: it stays stopped.
TEST_F(FClockTest, WithoutASettingsAssetNoClockRuns)
{
    // The fixture's SetUp cleared the configured asset and this test chooses none, so there is
    // nothing to load.
    MakeWorld();
    EXPECT_FALSE(Subsystem->IsLoadingSettings());
    ARZ_TimeOfDaySubsystemActor* Placed = World->SpawnActor<ARZ_TimeOfDaySubsystemActor>();
    ASSERT_NE(Placed, nullptr);
    Play();
    for (int32 Frame = 0; Frame < 5; ++Frame)
    {
        Tick(1.0f);
    }
    EXPECT_EQ(Subsystem->GetTimeOfDaySettings(), nullptr);
    EXPECT_FALSE(Placed->GetHasTimeStarted());
    EXPECT_FALSE(Placed->IsActorTickEnabled());
    EXPECT_DOUBLE_EQ(Placed->GetGameTimeOfDay().CurrentTime, 0.0);
    // 3600 is the record's own default; a clock that had applied the default settings would hold
    // 2400 instead.
    EXPECT_DOUBLE_EQ(Placed->GetGameTimeOfDay().DayLengthInSeconds, 3600.0);
    EXPECT_EQ(Placed->GetTimeOfDaySettings(), FRZ_TimeOfDaySettings());

    // An explicit start is refused as well, not only the automatic one.
    Placed->StartTime();
    EXPECT_FALSE(Placed->GetHasTimeStarted());
}

TEST_F(FClockTest, PlacedClockPollsUntilTheLoadBringsTheSettingsIn)
{
    int32 Loads = 0;
    URZ_TimeOfDayDataAsset* Loaded = nullptr;
    // Supplies the asset only when its path is loaded, so unlike the in-memory assets of other
    // tests it does not exist when play begins. The counter shows that it is loaded just once.
    const int32 Hook = AddAssetLoaderHook(
        [&](UClass*, const FString& Path) -> UObject*
        {
            if (Path != TEXT("/Game/TimeOfDayTest/Streamed.Streamed")) return nullptr;
            ++Loads;
            Loaded = NewObject<URZ_TimeOfDayDataAsset>(CreatePackage(TEXT("/Game/TimeOfDayTest/Streamed")), FName(TEXT("Streamed")));
            Loaded->TimeOfDaySettings.NewGameStartTimeHours = 18.0;
            Loaded->AddToRoot();
            return Loaded;
        });
    UseSettingsPath(TEXT("/Game/TimeOfDayTest/Streamed.Streamed"));
    MakeWorld();
    ARZ_TimeOfDaySubsystemActor* Placed = World->SpawnActor<ARZ_TimeOfDaySubsystemActor>();
    ASSERT_NE(Placed, nullptr);
    Play();
    EXPECT_FALSE(Placed->GetHasTimeStarted());

    // The world ticks before the queue runs, so the clock has already had its turn in this frame
    // when the settings arrive. It can find them in the next frame at the earliest.
    Tick(0.1f);
    EXPECT_EQ(Loads, 1);
    EXPECT_EQ(Subsystem->GetTimeOfDaySettings(), Loaded);
    EXPECT_EQ(Subsystem->GetActor(), Placed);
    EXPECT_FALSE(Placed->GetHasTimeStarted());

    Tick(0.2f);
    EXPECT_TRUE(Placed->GetHasTimeStarted());
    // 18 / 24 = 0.75 exactly: the frame that starts the clock does not also advance it.
    EXPECT_DOUBLE_EQ(Placed->GetGameTimeOfDay().CurrentTime, 0.75);
    // The hook captures local variables by reference, so it has to go before they do. The rooted
    // asset is then handed to the fixture, whose TearDown unroots it.
    RemoveAssetLoaderHook(Hook);
    if (Loaded) Rooted.Add(Loaded);
}

TEST_F(FClockTest, SettingsThatFailToLoadLeaveTheWorldWithoutAClock)
{
    UseSettingsPath(TEXT("/Game/TimeOfDayTest/Missing.Missing"));
    MakeWorld();
    Play();
    // Capturing starts after play has begun, so the count of one covers just the frame in which
    // the load fails.
    FLogCapture Capture;
    Tick(0.0f);
    EXPECT_EQ(Subsystem->GetActor(), nullptr);
    EXPECT_EQ(Subsystem->GetTimeOfDaySettings(), nullptr);
    const TArray<FCapturedLogMessage> Messages = Capture.GetMessages(FName(TEXT("LogTemp")));
    ASSERT_EQ(Messages.Num(), 1);
    EXPECT_EQ(Messages[0].Verbosity, ELogVerbosity::Error);
    EXPECT_STREQ(*Messages[0].Message, "TimeOfDaySubsystem: Failed to load TimeOfDaySettingsInstance.");

    // With no clock to act on, pausing and resuming must do nothing, and no segment counts as
    // active.
    Subsystem->PauseTime();
    Subsystem->ResumeTime();
    EXPECT_EQ(Subsystem->GetActiveTimeSegments().Num(), 0);
}

TEST_F(FClockTest, WorldEndingBeforeTheLoadCompletesCancelsIt)
{
    UseSettings(MakeSettingsAsset(6.0));
    MakeWorld();
    URZTimeSegmentListener* Listener = MakeListener();
    Subsystem->RegisterOnSegmentStartEvent(TAG_TimeTest_Night, Listener->StartEvent());
    // With no clock yet to take the registration, the subsystem holds it in a pending list, which
    // ending must empty.
    EXPECT_EQ(Subsystem->PendingSegmentStartEvents.Num(), 1);
    URZ_TimeOfDaySubsystem* Ended = Subsystem;
    Ended->Deinitialize();
    EXPECT_FALSE(Ended->IsLoadingSettings());
    EXPECT_EQ(Ended->PendingSegmentStartEvents.Num(), 0);
    EXPECT_EQ(Ended->GetTimeOfDaySettings(), nullptr);
    // Playing on after the subsystem has ended gives a load that was not cancelled the chance to
    // complete; it must not bring a clock into the world.
    Play();
    Tick(0.0f);
    EXPECT_EQ(Ended->GetActor(), nullptr);
}

TEST_F(FClockTest, ConsoleVariablesMoveTheClockOnlyWhenSet)
{
    UseSettings(MakeSettingsAsset(6.0, 40, 1.0f));
    ARZ_TimeOfDaySubsystemActor* Clock = MakeRunningClock();
    ASSERT_NE(Clock, nullptr);
    // The defaults (8 and 1) were not applied at start.
    EXPECT_DOUBLE_EQ(Clock->GetGameTimeOfDay().CurrentTime, 0.25);

    TypeAtConsole(TEXT("tw.time.hour 12"));
    // The change callback reaches the clock at once, with no frame needed in between.
    EXPECT_DOUBLE_EQ(Clock->GetGameTimeOfDay().CurrentTime, 0.5);
    TypeAtConsole(TEXT("tw.time.timespeedscale 4"));
    EXPECT_FLOAT_EQ(Clock->GetTimeSpeedScale(), 4.0f);
    // 60 seconds at scale 4 count as 240, which is 0.1 of a day: 0.5 becomes 0.6.
    Tick(60.0f);
    EXPECT_NEAR(Clock->GetGameTimeOfDay().CurrentTime, 0.6, 1e-9);
    RestoreTimeVariables();

    // Once the world has ended, a change reaches no clock.
    DestroyWorld();
    // There is nothing left to compare; the test is that these changes do not touch the destroyed
    // clock.
    TypeAtConsole(TEXT("tw.time.hour 3"));
    TypeAtConsole(TEXT("tw.time.timespeedscale 1"));
    RestoreTimeVariables();
}

TEST_F(FClockTest, ClientFollowsTheReplicatedTimeAndNeverAdvancesItself)
{
    UseSettings(MakeSettingsAsset(6.0));
    ARZ_TimeOfDaySubsystemActor* Clock = MakeRunningClock();
    ASSERT_NE(Clock, nullptr);
    // Changing the role makes this one clock behave as a client's copy without a network session.
    // The 100 seconds below would be a full in-game hour on the server.
    Clock->SetRole(ROLE_SimulatedProxy);
    Tick(100.0f);
    EXPECT_DOUBLE_EQ(Clock->GetGameTimeOfDay().CurrentTime, 0.25);

    // A console change moves the local time only until the server's next update lands.
    TypeAtConsole(TEXT("tw.time.hour 18"));
    EXPECT_DOUBLE_EQ(Clock->GetGameTimeOfDay().CurrentTime, 0.75);
    RestoreTimeVariables();
    // Writing the field directly stands for a replicated update, which must replace the 0.75 set
    // at the console.
    Clock->GameTimeOfDay.CurrentTime = 0.3;
    Tick(100.0f);
    EXPECT_DOUBLE_EQ(Clock->GetGameTimeOfDay().CurrentTime, 0.3);

    // The replicated start flag switches the client's tick.
    Clock->HasTimeStarted = false;
    // Called by name through reflection, since replication also finds the notify function by its
    // registered name.
    ProcessEventWithArgs(Clock, FName(TEXT("OnRep_HasTimeStarted")));
    EXPECT_FALSE(Clock->IsActorTickEnabled());
    Clock->HasTimeStarted = true;
    ProcessEventWithArgs(Clock, FName(TEXT("OnRep_HasTimeStarted")));
    EXPECT_TRUE(Clock->IsActorTickEnabled());
}

TEST_F(FClockTest, ClockStateReplicatesAndSaves)
{
    UClass* Class = ARZ_TimeOfDaySubsystemActor::StaticClass();
    FProperty* Time = Class->FindPropertyByName(TEXT("GameTimeOfDay"));
    FProperty* Started = Class->FindPropertyByName(TEXT("HasTimeStarted"));
    FProperty* Scale = Class->FindPropertyByName(TEXT("TimeSpeedScale"));
    ASSERT_NE(Time, nullptr);
    ASSERT_NE(Started, nullptr);
    ASSERT_NE(Scale, nullptr);
    // Asks for both flags together: the time must reach clients and be written to saves.
    EXPECT_TRUE(Time->HasAllPropertyFlags(CPF_Net | CPF_SaveGame));
    EXPECT_EQ(Time->RepCondition, COND_None);
    EXPECT_TRUE(Started->HasAllPropertyFlags(CPF_Net | CPF_RepNotify | CPF_SaveGame));
    EXPECT_EQ(Started->RepNotifyFunc, FName(TEXT("OnRep_HasTimeStarted")));
    // The scale is kept off the network; clients need no scale because they take the time itself
    // from the server.
    EXPECT_FALSE(Scale->HasAnyPropertyFlags(CPF_Net));

    const URZ_TimeOfDayDeveloperSettings* Settings = URZ_TimeOfDayDeveloperSettings::Get();
    // The config name decides which ini file the settings are read from, so changing it would cut
    // the project off from its configured asset.
    EXPECT_EQ(Settings->GetClass()->ClassConfigName, FName(TEXT("TimeOfDay")));
    EXPECT_EQ(Settings->GetCategoryName(), FName(TEXT("Tarnwick")));
    EXPECT_EQ(Settings->GetSectionName(), FName(TEXT("Tarnwick Time of Day Settings")));
}
