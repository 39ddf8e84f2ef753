// A day of the world's clock with the program's content looks: the environment actor and the light
// director each follow the clock through their blends, never calling each other.

#include "Environment/RZ_EnvironmentActor.h"
#include "Environment/RZ_EnvironmentPresets.h"
#include "Environment/RZ_EnvironmentReport.h"
#include "LightDirectorTestWorld.h"

namespace
{
class FDayOfLight : public FLightDirectorWorld
{
protected:
    template <typename T>
    static T* Content(const TCHAR* Path)
    {
        return LoadObject<T>(nullptr, Path);
    }
};
}

TEST_F(FDayOfLight, TheClockDrivesBothThroughTheDay)
{
    URZ_EnvironmentCyclePreset* Cycle = Content<URZ_EnvironmentCyclePreset>(TEXT("/Game/Environment/ECP_DayCycle.ECP_DayCycle"));
    ULD_Preset* Light = Content<ULD_Preset>(TEXT("/Game/Environment/LD_WorldLight.LD_WorldLight"));
    ASSERT_NE(Cycle, nullptr);
    ASSERT_NE(Light, nullptr);
    ASSERT_NE(Light->DynamicOverrides.Get(), nullptr);
    EXPECT_EQ(Light->DynamicOverrides->Day.Name, FName(TEXT("Day"))); // the content keeps the looks' names

    EXPECT_EQ(DescribeEnvironmentState(World), TEXT("Environment: none"));
    ARZ_EnvironmentActor* Environment = World->SpawnActorDeferred<ARZ_EnvironmentActor>(ARZ_EnvironmentActor::StaticClass(), FTransform());
    Environment->CyclePreset = Cycle;
    Environment->FinishSpawning(FTransform());
    ARZ_LightDirector* Director = SpawnDirector(Light);

    // An hour of the day for every second of play.
    ClockActor->SetTimeOfDay(0.0f);
    ClockActor->SetTimeSpeedScale(static_cast<float>(ClockActor->GetGameTimeOfDay().DayLengthInSeconds / 24.0));
    struct FHour
    {
        float Hour;
        const TCHAR* Look;
        FName Closest;
        float SunElevation;
    };
    // The sun rises at 09:00 and sets at 15:00 (a quarter of the day up), 20 degrees high at noon and as
    // deep at midnight; T is how far through the 18 hours of night an hour lies.
    auto Below = [](float T) { return -20.0f * (1.0f - FMath::Square(2.0f * T - 1.0f)); };
    const FHour Day[] = {
        {1.0f, TEXT("EP_Night"), FName(TEXT("Night")), Below(10.0f / 18.0f)},
        {7.5f, TEXT("EP_Morning"), FName(TEXT("DawnDusk")), Below(16.5f / 18.0f)},
        {9.0f, TEXT("EP_Morning"), FName(TEXT("DawnDusk")), 0.0f},
        {12.0f, TEXT("EP_Day"), FName(TEXT("Day")), 20.0f},
        {15.0f, TEXT("EP_Day"), FName(TEXT("DawnDusk")), 0.0f},
        {19.5f, TEXT("EP_Evening"), FName(TEXT("Night")), Below(4.5f / 18.0f)},
        {24.0f, TEXT("EP_Night"), FName(TEXT("Night")), -20.0f},
    };
    float Hour = 0.0f;
    for (const FHour& Step : Day)
    {
        SCOPED_TRACE(Step.Hour);
        World->Tick(LEVELTICK_All, Step.Hour - Hour);
        World->Tick(LEVELTICK_All, 0.0f); // whatever the order the actors ticked in, they read the new time
        Hour = Step.Hour;
        EXPECT_NEAR(Environment->TimeOfDayHourly, FMath::Fmod(Step.Hour, 24.0f), 1.e-2f);
        EXPECT_NEAR(Director->DebugSunPitch, Step.SunElevation, 0.05f);
        EXPECT_EQ(Director->ClosestPreset, Step.Closest);
        const FString Line = DescribeEnvironmentState(World);
        EXPECT_TRUE(Line.StartsWith(FString::Printf(TEXT("Environment: preset %s, sun elevation "), Step.Look))) << *Line;
    }
    EXPECT_EQ(ClockActor->GetDaysPassed(), 1);
    EXPECT_NEAR(Director->TotalTime, 2400.0f, 1.0f);
}
