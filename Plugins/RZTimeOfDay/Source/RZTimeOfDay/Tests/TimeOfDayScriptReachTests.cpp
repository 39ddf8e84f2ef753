// What scripts reach of the clock: the clock actor's queries and setters, the subsystem's pause and
// active segments. A script stops the clock and sets the hour.

#include "ScriptHost.h"
#include "ScriptReach.h"
#include "TimeOfDayTestSupport.h"

namespace
{
// The clock actor's reflected functions, the subsystem's pause, segments and segment events,
// the settings and game-time records, a segment and its mixin, and the component's update event.
const FScriptNameEntry TimeOfDayNames[] = {
    {"ARZ_TimeOfDaySubsystemActor", "GetGameTimeOfDay", EScriptName::Function},
    {"ARZ_TimeOfDaySubsystemActor", "GetNormalizedDayTime", EScriptName::Function},
    {"ARZ_TimeOfDaySubsystemActor", "GetDaysPassed", EScriptName::Function},
    {"ARZ_TimeOfDaySubsystemActor", "GetTotalNormalizedTimePassed", EScriptName::Function},
    {"ARZ_TimeOfDaySubsystemActor", "GetTimeAsString", EScriptName::Function},
    {"ARZ_TimeOfDaySubsystemActor", "GetTimeOfDaySettings", EScriptName::Function},
    {"ARZ_TimeOfDaySubsystemActor", "GetTimeSpeedScale", EScriptName::Function},
    {"ARZ_TimeOfDaySubsystemActor", "SetTimeOfDay", EScriptName::Function},
    {"ARZ_TimeOfDaySubsystemActor", "SetTimeSpeedScale", EScriptName::Function},
    {"ARZ_TimeOfDaySubsystemActor", "PauseTime", EScriptName::Function},
    {"ARZ_TimeOfDaySubsystemActor", "ResumeTime", EScriptName::Function},
    {"ARZ_TimeOfDaySubsystemActor", "StartTime", EScriptName::Function},
    {"ARZ_TimeOfDaySubsystemActor", "OnRep_HasTimeStarted", EScriptName::Function},
    {"URZ_TimeOfDaySubsystem", "GetTimeOfDaySettings", EScriptName::Function},
    {"URZ_TimeOfDaySubsystem", "PauseTime", EScriptName::Function},
    {"URZ_TimeOfDaySubsystem", "ResumeTime", EScriptName::Function},
    {"URZ_TimeOfDaySubsystem", "GetActiveTimeSegments", EScriptName::Function},
    {"URZ_TimeOfDaySubsystem", "RegisterOnSegmentStartEvent", EScriptName::Function},
    {"URZ_TimeOfDaySubsystem", "RegisterOnSegmentEndEvent", EScriptName::Function},
    {"URZ_TimeOfDaySubsystem", "RegisterOnSegmentUpdateEvent", EScriptName::Function},
    {"URZ_TimeOfDaySubsystem", "UnregisterOnSegmentStartEvent", EScriptName::Function},
    {"URZ_TimeOfDaySubsystem", "UnregisterOnSegmentEndEvent", EScriptName::Function},
    {"URZ_TimeOfDaySubsystem", "UnregisterOnSegmentUpdateEvent", EScriptName::Function},
    {"FRZ_TimeOfDaySettings", "FullDayCycleInRealTimeMinutes", EScriptName::Property},
    {"FRZ_TimeOfDaySettings", "NewGameStartTimeHours", EScriptName::Property},
    {"FRZ_TimeOfDaySettings", "TimeScale", EScriptName::Property},
    {"FRZ_GameTimeOfDay", "DayLengthInSeconds", EScriptName::Property},
    {"FRZ_GameTimeOfDay", "CurrentTime", EScriptName::Property},
    {"FRZ_GameTimeOfDay", "DaysPassed", EScriptName::Property},
    {"FRZ_TimeSegment", "StartTime", EScriptName::Property},
    {"FRZ_TimeSegment", "EndTime", EScriptName::Property},
    {"URZ_TimeSegmentScriptMixinLibrary", "ComputeNormalizedLinearProgress", EScriptName::Function},
    {"URZ_TimeSegmentScriptMixinLibrary", "ComputeNormalizedSineMidPeak", EScriptName::Function},
    {"URZ_TimeSegmentScriptMixinLibrary", "IsTimeWithinSegment", EScriptName::Function},
    {"URZ_TimeOfDayComponent", "ReceiveUpdate", EScriptName::Override},
};
constexpr const char* Clock = "ARZ_TimeOfDaySubsystemActor";
// Each row pairs a type with script statements that use Self as an object of that type. The name
// table above only asks whether a name can be reached; these statements also fix argument types,
// return types and how handles are passed, so a changed signature breaks here even when the name
// stays. GameTimeOfDay is read both through its getter and as a property, since scripts may use
// either.
const FScriptReachEntry TimeOfDayReach[] = {
    {Clock, "int D = Self.GetDaysPassed(); float F = Self.GetNormalizedDayTime() + Self.GetTotalNormalizedTimePassed() + Self.GetTimeSpeedScale();"},
    {Clock, "FRZ_GameTimeOfDay T = Self.GetGameTimeOfDay(); FRZ_GameTimeOfDay G = Self.GameTimeOfDay; FRZ_TimeOfDaySettings S = Self.GetTimeOfDaySettings();"},
    {Clock, "FString Text = Self.GetTimeAsString(true); Self.SetTimeOfDay(6.0f); Self.SetTimeSpeedScale(2.0f);"},
    {Clock, "Self.PauseTime(); Self.ResumeTime(); Self.StartTime();"},
    {"URZ_TimeOfDaySubsystem", "Self.PauseTime(); Self.ResumeTime(); FGameplayTagContainer Active = Self.GetActiveTimeSegments(); URZ_TimeOfDayDataAsset@ S = Self.GetTimeOfDaySettings();"},
    {"URZ_TimeOfDaySubsystem", "FOnTimeSegment_Signature E; Self.RegisterOnSegmentStartEvent(FGameplayTag(), E); Self.RegisterOnSegmentEndEvent(FGameplayTag(), E); Self.UnregisterOnSegmentStartEvent(FGameplayTag(), E); Self.UnregisterOnSegmentEndEvent(FGameplayTag(), E);"},
    {"URZ_TimeOfDaySubsystem", "FOnTimeSegmentUpdated_Signature U; Self.RegisterOnSegmentUpdateEvent(FGameplayTag(), U); Self.UnregisterOnSegmentUpdateEvent(FGameplayTag(), U);"},
};

// The script compares the text itself and hands back 1 or 0, so the test needs only an integer
// result. Pausing comes before setting the hour, which leaves the clock at exactly 18:00 once the
// script returns.
const char* const ClockScript = R"(
int Run(URZ_TimeOfDaySubsystem@ Subsystem, ARZ_TimeOfDaySubsystemActor@ Clock)
{
    Subsystem.PauseTime();
    Clock.SetTimeOfDay(18.0f);
    return Clock.GetTimeAsString(false) == "18:00" ? 1 : 0;
}
)";

using FTimeOfDayScriptTest = FTimeOfDayFixture;
}

TEST(TimeOfDayScripts, EveryNameTheClockGivesScriptsIsReachable)
{
    // Comparing with an empty array, rather than checking a count, lets a failure print the names
    // that scripts cannot reach.
    EXPECT_EQ(FindNamesScriptsCannotReach(TimeOfDayNames), TArray<FString>());
}

TEST(TimeOfDayScripts, EveryNameTheClockGivesScriptsCompiles)
{
    FScriptHost Host;
    // This only compiles the statements. What the calls do to a clock is tested by the script run
    // below.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("TimeOfDayReach"), TimeOfDayReach));
}

// The script pauses the clock and sets it to six in the evening; frames then leave the hour alone.
TEST_F(FTimeOfDayScriptTest, AScriptStopsTheClockAndSetsTheHour)
{
    // The clock starts at 8:00 with scale 1, so neither the 18:00 nor the scale of 0 expected
    // below can come from the settings.
    UseSettings(MakeSettingsAsset(8.0, 40, 1.0f));
    ARZ_TimeOfDaySubsystemActor* ClockActor = MakeRunningClock();
    ASSERT_NE(ClockActor, nullptr);
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Clock"), TEXT("Clock.as"), ClockScript));
    // The declaration has to match the script's function exactly, and the arguments follow its
    // parameter order: the subsystem first, then the clock. Their handles stay valid because the
    // world is destroyed only in TearDown.
    const TOptional<int32> Result = RunScriptIntFunction(Host, TEXT("Clock"), "int Run(URZ_TimeOfDaySubsystem@, ARZ_TimeOfDaySubsystemActor@)", {Subsystem, ClockActor});
    // An unset result compares unequal to 1, so this line is fine even when the script did not
    // run; the assertion after it tells a script that failed to run from one that returned 0.
    const bool bSaidSix = Result == TOptional<int32>(1);
    ASSERT_TRUE(Result.IsSet());

    // Checked on the actor although the script paused through the subsystem, which shows that the
    // subsystem passes the pause on to its clock.
    EXPECT_FLOAT_EQ(ClockActor->GetTimeSpeedScale(), 0.0f);
    // Hour 18 is stored as a fraction of the day: 18 / 24 = 0.75.
    EXPECT_NEAR(ClockActor->GetGameTimeOfDay().CurrentTime, 0.75, 1e-6);
    EXPECT_TRUE(bSaidSix) << "the script reads the 24-hour text of the hour it set";
    // At 40 minutes a day, 300 seconds are 300 / 2400 = 0.125 of a day, so a clock still running
    // would read 0.875, which is 21:00.
    Tick(300.0f);
    EXPECT_NEAR(ClockActor->GetGameTimeOfDay().CurrentTime, 0.75, 1e-6);
}
