/*
 * Puts a rooted settings asset with default values into the shared developer settings, builds and
 * plays a world that reads it, and undoes both afterwards. The asset must be in place before the
 * world exists, because the clock's subsystem requests it while the world initializes.
 */
#pragma once

// A game world with its clock (fresh clock settings of its own), outside any engine loop.

#include "Async/TaskGraphInterfaces.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "HAL/PlatformProcess.h"
#include "RZ_TimeOfDayDataAsset.h"
#include "RZ_TimeOfDayDeveloperSettings.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

class FClockWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfiguredSettings = URZ_TimeOfDayDeveloperSettings::Get()->Settings;
        UPackage* Package = CreatePackage(*FString::Printf(TEXT("/Game/EnvironmentTest/ClockSettings%d"), FPlatformProcess::GetCurrentProcessId()));
        ClockSettings = NewObject<URZ_TimeOfDayDataAsset>(Package, FName(TEXT("ClockSettings")));
        ClockSettings->AddToRoot();
        URZ_TimeOfDayDeveloperSettings::Get()->Settings = ClockSettings;
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("EnvironmentClockMap")));
        // A failed assertion here skips the test body but not TearDown, which is why TearDown
        // checks its pointers.
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        // The frame in which the clock's settings finish loading and its actor appears.
        World->Tick(LEVELTICK_All, 0.0f);
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
    }
    void TearDown() override
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        URZ_TimeOfDayDeveloperSettings::Get()->Settings = ConfiguredSettings;
        // Unrooted only after the world is gone, and before the collection, so that one pass can
        // free both.
        if (ClockSettings) ClockSettings->RemoveFromRoot();
        CollectGarbage();
    }

    UWorld* World = nullptr;
    URZ_TimeOfDayDataAsset* ClockSettings = nullptr;
    TSoftObjectPtr<URZ_TimeOfDayDataAsset> ConfiguredSettings;
};
