#pragma once

#include "Engine/TimerHandle.h"
#include "RZ_SubsystemActor.h"
#include "RZ_TimeOfDayTypes.h"

class IConsoleVariable;
class URZ_SegmentSmoothLerpComponent;
class URZ_SegmentTrackerComponent;
class URZ_TimeOfDayComponent;
class URZ_TimeOfDayDataAsset;

// The game clock. The server advances the time in the tick and replicates it; every machine hands the
// current time to the actor's time-of-day components each tick. The clock starts once its settings
// asset is in memory.
class ARZ_TimeOfDaySubsystemActor : public ARZ_SubsystemActor
{
    DECLARE_CLASS(ARZ_TimeOfDaySubsystemActor, ARZ_SubsystemActor)

public:
    ARZ_TimeOfDaySubsystemActor();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void Tick(float DeltaSeconds) override;

    FRZ_GameTimeOfDay GetGameTimeOfDay() const { return GameTimeOfDay; }
    float GetNormalizedDayTime() const { return static_cast<float>(GameTimeOfDay.CurrentTime); }
    int32 GetDaysPassed() const { return GameTimeOfDay.DaysPassed; }
    // Days passed plus the time of day (1.25 is a day and a quarter).
    float GetTotalNormalizedTimePassed() const;
    // "HH:MM", or "HH:MM AM"/"HH:MM PM" in the 12-hour form.
    FString GetTimeAsString(bool Use12HFormat) const;
    // The settings asset's settings; the defaults while no settings asset is known.
    FRZ_TimeOfDaySettings GetTimeOfDaySettings() const;
    float GetTimeSpeedScale() const { return TimeSpeedScale; }

    // Jumps to the hour (no range check); the days passed stay.
    void SetTimeOfDay(float InHour);
    void SetTimeSpeedScale(float InTimeSpeedScale) { TimeSpeedScale = InTimeSpeedScale; }
    void PauseTime() { TimeSpeedScale = 0.0f; }
    // Always resumes at scale 1, whatever the settings' scale.
    void ResumeTime() { TimeSpeedScale = 1.0f; }
    // Starts the clock once; a clock that has started (or was loaded started) keeps its time.
    void StartTime();
    void OnRep_HasTimeStarted();

    // Gives segment components that began play before the settings asset was in memory its segments.
    void RefreshTimeSegments();

    bool GetHasTimeStarted() const { return HasTimeStarted; }
    URZ_SegmentTrackerComponent* GetSegmentTrackerComponent() const { return SegmentTrackerComponent; }
    URZ_SegmentSmoothLerpComponent* GetSegmentSmoothLerpComponent() const { return SegmentSmoothLerpComponent; }

    TObjectPtr<URZ_SegmentTrackerComponent> SegmentTrackerComponent;
    TObjectPtr<URZ_SegmentSmoothLerpComponent> SegmentSmoothLerpComponent;
    FRZ_GameTimeOfDay GameTimeOfDay;
    bool HasTimeStarted = false;
    TObjectPtr<URZ_TimeOfDayDataAsset> TimeSettingsDataAsset;
    TArray<TObjectPtr<URZ_TimeOfDayComponent>> TimeOfDayComponents;
    float TimeSpeedScale = 0.0f;
    bool IsNewGame = true;

private:
    // Takes the settings asset once it is in memory and starts the clock; polls until then.
    void InitializeTime();
    void OnTimeSpeedScaleVariableChanged(IConsoleVariable* Variable);
    void OnHourVariableChanged(IConsoleVariable* Variable);

    FTimerHandle InitializeTimeTimerHandle;
    FDelegateHandle TimeSpeedScaleChangedHandle;
    FDelegateHandle HourChangedHandle;
};
