/*
 * Gives light-director tests a running game world whose clock they set by hand. SetUp puts a
 * settings asset of its own in place of the configured one, begins play and finds the clock actor.
 * A test then makes a preset, spawns a director with it and writes the time through SetClock.
 * TearDown destroys the world and restores the configured settings, which are shared by the whole
 * process.
 */
#pragma once

// A game world with its clock and a light director, outside any engine loop.

#include "Async/TaskGraphInterfaces.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "HAL/PlatformProcess.h"
#include "LightDirector/RZ_LightDirector.h"
#include "RZ_TimeOfDayDataAsset.h"
#include "RZ_TimeOfDayDeveloperSettings.h"
#include "RZ_TimeOfDaySubsystem.h"
#include "RZ_TimeOfDaySubsystemActor.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

class FLightDirectorWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfiguredSettings = URZ_TimeOfDayDeveloperSettings::Get()->Settings;
        UPackage* Package = CreatePackage(*FString::Printf(TEXT("/Game/LightDirectorTest/ClockSettings%d"), FPlatformProcess::GetCurrentProcessId()));
        ClockSettings = NewObject<URZ_TimeOfDayDataAsset>(Package, FName(TEXT("ClockSettings")));
        ClockSettings->AddToRoot();
        // Has to come before the world is created, so that the clock starts from these settings.
        URZ_TimeOfDayDeveloperSettings::Get()->Settings = ClockSettings;
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("LightDirectorMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        // A tick of zero length, followed by the queued game-thread tasks, lets start-up work
        // finish without moving time on; the clock actor is looked up only then.
        World->Tick(LEVELTICK_All, 0.0f);
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        URZ_TimeOfDaySubsystem* Clock = World->GetSubsystem<URZ_TimeOfDaySubsystem>();
        ClockActor = Clock ? Clock->GetTimeOfDayActor() : nullptr;
        ASSERT_NE(ClockActor, nullptr);
    }
    void TearDown() override
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        URZ_TimeOfDayDeveloperSettings::Get()->Settings = ConfiguredSettings;
        if (ClockSettings) ClockSettings->RemoveFromRoot();
        CollectGarbage();
    }

    // A static preset with a dynamic preset whose looks name themselves by their fog density.
    static ULD_Preset* MakePreset()
    {
        ULD_Preset* Made = NewObject<ULD_Preset>();
        ULD_DynamicPreset* Dynamic = NewObject<ULD_DynamicPreset>(Made);
        // Day is 1, dawn and dusk 2, night 3, so a density read back tells which look is in force.
        Dynamic->Day.FogSettings.Density = 1.0f;
        Dynamic->DawnDusk.FogSettings.Density = 2.0f;
        Dynamic->Night.FogSettings.Density = 3.0f;
        Made->DynamicOverrides = Dynamic;
        return Made;
    }

    ARZ_LightDirector* SpawnDirector(ULD_Preset* WithPreset)
    {
        // Deferred, because play has already begun and the director would otherwise start without
        // its preset.
        ARZ_LightDirector* Director = World->SpawnActorDeferred<ARZ_LightDirector>(ARZ_LightDirector::StaticClass(), FTransform());
        Director->Preset = WithPreset;
        Director->FinishSpawning(FTransform());
        return Director;
    }

    void SetClock(int32 Days, double TimeOfDay)
    {
        // Writes the clock's fields directly and notifies nobody; the new time counts when it is
        // next read.
        ClockActor->GameTimeOfDay.DaysPassed = Days;
        ClockActor->GameTimeOfDay.CurrentTime = TimeOfDay;
    }

    UWorld* World = nullptr;
    ARZ_TimeOfDaySubsystemActor* ClockActor = nullptr;
    URZ_TimeOfDayDataAsset* ClockSettings = nullptr;
    TSoftObjectPtr<URZ_TimeOfDayDataAsset> ConfiguredSettings;
};
