#pragma once

#include "Async/TaskGraphInterfaces.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "NativeGameplayTags.h"
#include "RZ_SegmentSmoothLerpComponent.h"
#include "RZ_SegmentTrackerComponent.h"
#include "RZ_TimeOfDayDataAsset.h"
#include "RZ_TimeOfDayDeveloperSettings.h"
#include "RZ_TimeOfDaySubsystem.h"
#include "RZ_TimeOfDaySubsystemActor.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_TimeTest_Night);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_TimeTest_Day);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_TimeTest_Light);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_TimeTest_Weather);

// Records the segment events it receives as text ("start:<tag>", "end:<tag>", "update:<tag>").
class URZTimeSegmentListener : public UObject
{
    DECLARE_CLASS(URZTimeSegmentListener, UObject)

public:
    void OnStart(const FGameplayTag& SegmentTag) { Events.Add(TEXT("start:") + SegmentTag.ToString()); }
    void OnEnd(const FGameplayTag& SegmentTag) { Events.Add(TEXT("end:") + SegmentTag.ToString()); }
    void OnUpdate(FGameplayTag SegmentTag, float LerpCurve01, float SineCurve01)
    {
        Events.Add(TEXT("update:") + SegmentTag.ToString());
        Lerps.Add(LerpCurve01);
        Sines.Add(SineCurve01);
    }

    FOnTimeSegment_Signature StartEvent()
    {
        FOnTimeSegment_Signature Event;
        Event.BindDynamic(this, &URZTimeSegmentListener::OnStart);
        return Event;
    }
    FOnTimeSegment_Signature EndEvent()
    {
        FOnTimeSegment_Signature Event;
        Event.BindDynamic(this, &URZTimeSegmentListener::OnEnd);
        return Event;
    }
    FOnTimeSegmentUpdated_Signature UpdateEvent()
    {
        FOnTimeSegmentUpdated_Signature Event;
        Event.BindDynamic(this, &URZTimeSegmentListener::OnUpdate);
        return Event;
    }

    TArray<FString> Events;
    TArray<float> Lerps;
    TArray<float> Sines;
};

// A world with a clock whose settings asset the test chooses (none until it does: the project's
// configured asset is set aside for the test). Time runs only through World->Tick.
class FTimeOfDayFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfiguredSettings = URZ_TimeOfDayDeveloperSettings::Get()->Settings;
        URZ_TimeOfDayDeveloperSettings::Get()->Settings.Reset();
    }

    // The settings asset the project's "TimeOfDay" configuration names.
    TSoftObjectPtr<URZ_TimeOfDayDataAsset> ConfiguredSettings;
    UWorld* World = nullptr;
    URZ_TimeOfDaySubsystem* Subsystem = nullptr;
    TArray<UObject*> Rooted;

    // A settings asset in memory under a name of its own.
    URZ_TimeOfDayDataAsset* MakeSettingsAsset(double StartHour = 0.0, int32 Minutes = 40, float Scale = 1.0f)
    {
        static int32 Counter = 0;
        const FString Name = FString::Printf(TEXT("TimeSettings%d"), ++Counter);
        UPackage* Package = CreatePackage(*(TEXT("/Game/TimeOfDayTest/") + Name));
        URZ_TimeOfDayDataAsset* Asset = NewObject<URZ_TimeOfDayDataAsset>(Package, FName(*Name));
        Asset->TimeOfDaySettings.NewGameStartTimeHours = StartHour;
        Asset->TimeOfDaySettings.FullDayCycleInRealTimeMinutes = Minutes;
        Asset->TimeOfDaySettings.TimeScale = Scale;
        Asset->AddToRoot();
        Rooted.Add(Asset);
        return Asset;
    }

    static void AddSegment(URZ_TimeOfDayDataAsset* Asset, const FGameplayTag& Concept, const FGameplayTag& Tag, float Start, float End)
    {
        FRZ_TimeSegment Segment;
        Segment.StartTime = Start;
        Segment.EndTime = End;
        Asset->TimeSegmentConcepts.FindOrAdd(Concept).TimeSegments.Add(Tag, Segment);
    }

    static void UseSettings(const URZ_TimeOfDayDataAsset* Asset) { URZ_TimeOfDayDeveloperSettings::Get()->Settings = Asset; }
    static void UseSettingsPath(const TCHAR* Path)
    {
        URZ_TimeOfDayDeveloperSettings::Get()->Settings = FSoftObjectPath(FString(Path));
    }

    void MakeWorld()
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("ClockMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        Subsystem = UWorld::GetSubsystem<URZ_TimeOfDaySubsystem>(World);
        ASSERT_NE(Subsystem, nullptr);
    }

    // Creates the world, begins play and runs the frame in which the settings load completes.
    ARZ_TimeOfDaySubsystemActor* MakeRunningClock()
    {
        MakeWorld();
        if (!World) return nullptr;
        Play();
        Tick(0.0f);
        return Subsystem->GetTimeOfDayActor();
    }

    // The world initializes its actors and begins play, as when a map has loaded.
    void Play()
    {
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
    }

    // One frame: the world ticks, then the game thread's queue runs (where loads complete), as the
    // engine loop does.
    void Tick(float DeltaSeconds)
    {
        World->Tick(LEVELTICK_All, DeltaSeconds);
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
    }

    void DestroyWorld()
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        Subsystem = nullptr;
        CollectGarbage();
    }

    void TearDown() override
    {
        DestroyWorld();
        URZ_TimeOfDayDeveloperSettings::Get()->Settings = ConfiguredSettings;
        for (UObject* Object : Rooted)
        {
            Object->RemoveFromRoot();
            Object->MarkAsGarbage();
        }
        Rooted.Empty();
        CollectGarbage();
    }

    URZTimeSegmentListener* MakeListener()
    {
        URZTimeSegmentListener* Listener = NewObject<URZTimeSegmentListener>();
        Listener->AddToRoot();
        Rooted.Add(Listener);
        return Listener;
    }
};
