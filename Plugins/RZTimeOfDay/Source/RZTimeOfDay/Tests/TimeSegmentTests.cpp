/*
 * Checks the time segment arithmetic and the start, end and update events raised as a clock
 * crosses segments. The arithmetic tests are tables run straight against static functions. The
 * event tests share one settings asset with a night and a day, change it where needed before the
 * world or clock is made, register listener callbacks and then step the clock by hand. Order
 * matters: the first tick loads the settings and starts the clock, and the events come on a later
 * one. Time runs at 100 seconds to the hour, so a tick of 2400 is a full day.
 */
#include "RZ_TimeSegmentScriptMixinLibrary.h"
#include "TimeOfDayTestSupport.h"

namespace
{
// Assigns the two hours as given, so the tables can pass ranges that cross midnight, are empty or
// span the whole day.
FRZ_TimeSegment Segment(float Start, float End)
{
    FRZ_TimeSegment Result;
    Result.StartTime = Start;
    Result.EndTime = End;
    return Result;
}
}

TEST(TimeSegmentMath, ActivityOverTheDayAndAcrossMidnight)
{
    struct FCase
    {
        float Start, End, Hour;
        bool bActive;
    };
    // The start hour counts as inside and the end hour does not: 22 to 6 is active at 22 but not
    // at 6. Equal hours make an empty segment, while 0 to 24 covers the day up to 24 itself. A
    // negative hour is not wrapped: -1 is outside 22 to 6 although 23 is inside.
    const FCase Cases[] = {
        {22, 6, 23, true},  {22, 6, 3, true},   {22, 6, 6, false},  {22, 6, 22, true},  {22, 6, 12, false},
        {22, 6, -1, false}, {22, 2, 25, true},  {0, 24, 0, true},   {0, 24, 23.99f, true}, {0, 24, 24, false},
        {6, 18, 6, true},   {6, 18, 18, false}, {5, 5, 5, false},   {5, 5, 12, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.Start << "-" << Case.End << " at " << Case.Hour);
        EXPECT_EQ(URZ_TimeSegmentScriptMixinLibrary::IsTimeWithinSegment(Segment(Case.Start, Case.End), Case.Hour), Case.bActive);
    }
}

TEST(TimeSegmentMath, ProgressAndSineAcrossMidnight)
{
    struct FCase
    {
        float Start, End, Hour, Progress, Sine;
    };
    // Progress is the time since the start divided by the segment's length, both taken across
    // midnight. The segment 22 to 6 lasts 8 hours, so hour 0 gives 2 / 8 = 0.25 and a sine of
    // sin(0.25 * pi) = 0.7071. Here the hour does wrap: -12 and 36 both count as 12 and give 0.5
    // in 6 to 18. At the end hour progress is 1, not back at 0.
    const FCase Cases[] = {
        {22, 6, 2, 0.5f, 1.0f},  {22, 6, 22, 0.0f, 0.0f}, {22, 6, 0, 0.25f, 0.70710678f}, {22, 6, 6, 1.0f, 0.0f},
        {6, 18, 12, 0.5f, 1.0f}, {6, 18, 9, 0.25f, 0.70710678f}, {6, 18, -12, 0.5f, 1.0f}, {6, 18, 36, 0.5f, 1.0f},
        // The whole day: start and end wrap onto each other, so the segment has no length.
        {0, 24, 0, 0.0f, 0.0f},  {0, 24, 12, 0.0f, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.Start << "-" << Case.End << " at " << Case.Hour);
        const FRZ_TimeSegment S = Segment(Case.Start, Case.End);
        EXPECT_NEAR(URZ_TimeSegmentScriptMixinLibrary::ComputeNormalizedLinearProgress(S, Case.Hour), Case.Progress, 1e-5f);
        EXPECT_NEAR(URZ_TimeSegmentScriptMixinLibrary::ComputeNormalizedSineMidPeak(S, Case.Hour), Case.Sine, 1e-5f);
    }
}

namespace
{
class FSegmentEventsTest : public FTimeOfDayFixture
{
protected:
    URZ_TimeOfDayDataAsset* Asset = nullptr;
    URZTimeSegmentListener* Listener = nullptr;

    void SetUp() override
    {
        FTimeOfDayFixture::SetUp();
        // Hour 23 puts a new clock inside the night. Tests that need another start overwrite the
        // asset's hour before MakeWorld.
        Asset = MakeSettingsAsset(23.0);
        AddSegment(Asset, TAG_TimeTest_Light, TAG_TimeTest_Night, 22.0f, 6.0f);
        AddSegment(Asset, TAG_TimeTest_Light, TAG_TimeTest_Day, 6.0f, 22.0f);
        UseSettings(Asset);
        Listener = MakeListener();
    }

    void RegisterStartAndEnd()
    {
        for (const FGameplayTag Tag : {TAG_TimeTest_Night.GetTag(), TAG_TimeTest_Day.GetTag()})
        {
            Subsystem->RegisterOnSegmentStartEvent(Tag, Listener->StartEvent());
            Subsystem->RegisterOnSegmentEndEvent(Tag, Listener->EndEvent());
        }
    }

    // Works on its own copy. Used where an end and a start arrive on the same tick and the test
    // does not fix their order.
    static TArray<FString> Sorted(TArray<FString> Events)
    {
        Events.Sort();
        return Events;
    }
};
}

TEST_F(FSegmentEventsTest, QueuedStartEventFiresOnTheFirstTickAfterTheClockStarts)
{
    MakeWorld();
    RegisterStartAndEnd();
    // The queue is keyed by tag, with one entry each for night and day.
    EXPECT_EQ(Subsystem->PendingSegmentStartEvents.Num(), 2);
    Play();
    Tick(0.0f); // the settings load, the clock starts
    EXPECT_EQ(Subsystem->PendingSegmentStartEvents.Num(), 0);
    EXPECT_EQ(Subsystem->PendingSegmentEndEvents.Num(), 0);
    EXPECT_TRUE(Listener->Events.IsEmpty());
    EXPECT_EQ(Subsystem->GetActiveTimeSegments().Num(), 0);

    // The delta is zero, so the hour is still 23: the start event comes from the first look at the
    // segments, not from time moving on.
    Tick(0.0f);
    EXPECT_EQ(Listener->Events, TArray<FString>({TEXT("start:TimeTest.Night")}));
    const FGameplayTagContainer Active = Subsystem->GetActiveTimeSegments();
    EXPECT_EQ(Active.Num(), 1);
    EXPECT_TRUE(Active.HasTagExact(TAG_TimeTest_Night));

    // The clock leaving the night: it ends and the day starts on the next tick.
    Listener->Events.Empty();
    Subsystem->GetTimeOfDayActor()->SetTimeOfDay(7.0f);
    Tick(0.0f);
    EXPECT_EQ(Sorted(Listener->Events), TArray<FString>({TEXT("end:TimeTest.Night"), TEXT("start:TimeTest.Day")}));

    // Staying inside the day raises nothing more.
    Listener->Events.Empty();
    // Ten seconds are 0.1 hours, so the clock goes from 7.0 to 7.1 and remains in 6 to 22.
    Tick(10.0f);
    EXPECT_TRUE(Listener->Events.IsEmpty());
}

TEST_F(FSegmentEventsTest, AJumpOverAWholeSegmentNeitherStartsNorEndsIt)
{
    // At noon the night is inactive, so no start event is raised before the jump.
    Asset->TimeOfDaySettings.NewGameStartTimeHours = 12.0;
    MakeWorld();
    Subsystem->RegisterOnSegmentStartEvent(TAG_TimeTest_Night, Listener->StartEvent());
    Subsystem->RegisterOnSegmentEndEvent(TAG_TimeTest_Night, Listener->EndEvent());
    Play();
    Tick(0.0f);
    Tick(0.0f);
    // From noon to the next noon in one frame.
    Tick(2400.0f);
    // Both ends of the jump are at 12, outside the night, and the hours passed over in between are
    // not replayed.
    EXPECT_TRUE(Listener->Events.IsEmpty());
}

TEST_F(FSegmentEventsTest, RegisteringTwiceLeavesOneBindingBeforeAndAfterTheActorExists)
{
    MakeWorld();
    Subsystem->RegisterOnSegmentStartEvent(TAG_TimeTest_Night, Listener->StartEvent());
    Subsystem->RegisterOnSegmentStartEvent(TAG_TimeTest_Night, Listener->StartEvent());
    // The queue keeps both copies. The duplicate drops out when the callbacks are bound to the
    // tracker, which is why the count below is 1.
    EXPECT_EQ(Subsystem->PendingSegmentStartEvents.FindChecked(TAG_TimeTest_Night).Num(), 2);
    Play();
    Tick(0.0f);
    ARZ_TimeOfDaySubsystemActor* Clock = Subsystem->GetTimeOfDayActor();
    ASSERT_NE(Clock, nullptr);
    EXPECT_EQ(Clock->GetSegmentTrackerComponent()->SegmentStartEvents.FindChecked(TAG_TimeTest_Night).Num(), 1);

    // Registering the same callback again on the live clock must not add a second binding, or the
    // night's start would be heard twice.
    Subsystem->RegisterOnSegmentStartEvent(TAG_TimeTest_Night, Listener->StartEvent());
    EXPECT_EQ(Clock->GetSegmentTrackerComponent()->SegmentStartEvents.FindChecked(TAG_TimeTest_Night).Num(), 1);
    Tick(0.0f);
    EXPECT_EQ(Listener->Events, TArray<FString>({TEXT("start:TimeTest.Night")}));
}

TEST_F(FSegmentEventsTest, UnregisteredEventsNoLongerFire)
{
    MakeWorld();
    // Queued then withdrawn before the actor exists.
    Subsystem->RegisterOnSegmentStartEvent(TAG_TimeTest_Night, Listener->StartEvent());
    Subsystem->RegisterOnSegmentStartEvent(TAG_TimeTest_Night, Listener->StartEvent());
    Subsystem->UnregisterOnSegmentStartEvent(TAG_TimeTest_Night, Listener->StartEvent());
    // One withdrawal removes both queued copies. The tag keeps its entry with an empty list;
    // FindChecked requires the key to be there.
    EXPECT_EQ(Subsystem->PendingSegmentStartEvents.FindChecked(TAG_TimeTest_Night).Num(), 0);
    Play();
    Tick(0.0f);
    Tick(0.0f);
    EXPECT_TRUE(Listener->Events.IsEmpty());

    // Registered and withdrawn on the live components.
    Subsystem->RegisterOnSegmentEndEvent(TAG_TimeTest_Night, Listener->EndEvent());
    Subsystem->RegisterOnSegmentUpdateEvent(TAG_TimeTest_Night, Listener->UpdateEvent());
    Subsystem->UnregisterOnSegmentEndEvent(TAG_TimeTest_Night, Listener->EndEvent());
    Subsystem->UnregisterOnSegmentUpdateEvent(TAG_TimeTest_Night, Listener->UpdateEvent());
    // The clock stood at 23, inside the night, so moving to 12 would raise the end event if its
    // binding were still there.
    Subsystem->GetTimeOfDayActor()->SetTimeOfDay(12.0f);
    Tick(0.0f);
    EXPECT_TRUE(Listener->Events.IsEmpty());
}

TEST_F(FSegmentEventsTest, UpdateEventCarriesProgressAndSineWhileActive)
{
    // Hour 2 is 4 hours into the 8 hour night, which gives progress 0.5 and the sine's peak of 1.
    Asset->TimeOfDaySettings.NewGameStartTimeHours = 2.0;
    MakeWorld();
    Subsystem->RegisterOnSegmentUpdateEvent(TAG_TimeTest_Night, Listener->UpdateEvent());
    EXPECT_EQ(Subsystem->PendingSegmentUpdateEvents.Num(), 1);
    Play();
    Tick(0.0f);
    // Pausing holds the hour at 2. Updates still arrive, one for each tick inside the segment.
    Subsystem->PauseTime();
    Tick(0.0f);
    // Ends the test here if no update came, before the first elements are read.
    ASSERT_EQ(Listener->Events, TArray<FString>({TEXT("update:TimeTest.Night")}));
    EXPECT_NEAR(Listener->Lerps[0], 0.5f, 1e-5f);
    EXPECT_NEAR(Listener->Sines[0], 1.0f, 1e-5f);

    Tick(0.0f);
    EXPECT_EQ(Listener->Events.Num(), 2);

    // Outside the segment nothing is raised.
    Subsystem->GetTimeOfDayActor()->SetTimeOfDay(12.0f);
    Tick(0.0f);
    EXPECT_EQ(Listener->Events.Num(), 2);
}

TEST_F(FSegmentEventsTest, FirstConceptToDefineATagWins)
{
    // SetUp already defined the night as 22 to 6 under the light tag, so this later 20 to 4 must
    // lose.
    AddSegment(Asset, TAG_TimeTest_Weather, TAG_TimeTest_Night, 20.0f, 4.0f);
    ARZ_TimeOfDaySubsystemActor* Clock = MakeRunningClock();
    ASSERT_NE(Clock, nullptr);
    const FRZ_TimeSegment* Night = Clock->GetSegmentTrackerComponent()->Segments.Find(TAG_TimeTest_Night);
    ASSERT_NE(Night, nullptr);
    EXPECT_EQ(*Night, Segment(22.0f, 6.0f));
    // Night and day only: the repeated night adds no third entry.
    EXPECT_EQ(Clock->GetSegmentSmoothLerpComponent()->Segments.Num(), 2);
}

TEST_F(FSegmentEventsTest, APlacedClockThatBeganPlayBeforeTheLoadGetsItsSegments)
{
    MakeWorld();
    ARZ_TimeOfDaySubsystemActor* Placed = World->SpawnActor<ARZ_TimeOfDaySubsystemActor>();
    ASSERT_NE(Placed, nullptr);
    RegisterStartAndEnd();
    Play();
    EXPECT_TRUE(Placed->GetSegmentTrackerComponent()->Segments.IsEmpty());
    Tick(0.0f);
    // The subsystem takes the placed actor as its clock, and the load fills both of its segment
    // components although it began play without segments.
    ASSERT_EQ(Subsystem->GetActor(), Placed);
    EXPECT_EQ(Placed->GetSegmentTrackerComponent()->Segments.Num(), 2);
    EXPECT_EQ(Placed->GetSegmentSmoothLerpComponent()->Segments.Num(), 2);
    Tick(0.0f);
    EXPECT_EQ(Listener->Events, TArray<FString>({TEXT("start:TimeTest.Night")}));
}

TEST_F(FSegmentEventsTest, ATagWithoutASegmentNeverFires)
{
    MakeWorld();
    Subsystem->RegisterOnSegmentStartEvent(TAG_TimeTest_Weather, Listener->StartEvent());
    Play();
    // The weather tag has a callback but no segment in the asset. Thirty ticks of one hour each go
    // right round the day.
    for (int32 Frame = 0; Frame < 30; ++Frame)
    {
        Tick(100.0f);
    }
    EXPECT_TRUE(Listener->Events.IsEmpty());
}
