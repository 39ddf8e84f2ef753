#pragma once

// A game world with its clock and a light director, outside any engine loop.

#include "ClockWorldTest.h"
#include "RZ_LightDirector.h"
#include "RZ_TimeOfDaySubsystem.h"
#include "RZ_TimeOfDaySubsystemActor.h"

class FLightDirectorWorld : public FClockWorldTest
{
protected:
    void SetUp() override
    {
        FClockWorldTest::SetUp();
        if (HasFatalFailure()) return;
        URZ_TimeOfDaySubsystem* Clock = World->GetSubsystem<URZ_TimeOfDaySubsystem>();
        ClockActor = Clock ? Clock->GetTimeOfDayActor() : nullptr;
        ASSERT_NE(ClockActor, nullptr);
    }

    // A static preset with a dynamic preset whose looks name themselves by their fog density.
    static ULD_Preset* MakePreset()
    {
        ULD_Preset* Made = NewObject<ULD_Preset>();
        ULD_DynamicPreset* Dynamic = NewObject<ULD_DynamicPreset>(Made);
        Dynamic->Day.FogSettings.Density = 1.0f;
        Dynamic->DawnDusk.FogSettings.Density = 2.0f;
        Dynamic->Night.FogSettings.Density = 3.0f;
        Made->DynamicOverrides = Dynamic;
        return Made;
    }

    ARZ_LightDirector* SpawnDirector(ULD_Preset* WithPreset)
    {
        ARZ_LightDirector* Director = World->SpawnActorDeferred<ARZ_LightDirector>(ARZ_LightDirector::StaticClass(), FTransform());
        Director->Preset = WithPreset;
        Director->FinishSpawning(FTransform());
        return Director;
    }

    void SetClock(int32 Days, double TimeOfDay)
    {
        ClockActor->GameTimeOfDay.DaysPassed = Days;
        ClockActor->GameTimeOfDay.CurrentTime = TimeOfDay;
    }

    ARZ_TimeOfDaySubsystemActor* ClockActor = nullptr;
};
