/*
 * Runs the game clock, whose time is a fraction of a day plus a count of days passed. BeginPlay
 * collects the time-of-day components and looks for the settings asset until it is in memory;
 * StartTime then takes the start hour, day length and speed from it and turns the tick on. Each
 * tick advances the time on the authority and afterwards hands it to the components on every
 * machine. Console changes, SetTimeOfDay, PauseTime and ResumeTime write the same fields the tick
 * reads, so they take effect at the next tick.
 */
#include "RZ_TimeOfDaySubsystemActor.h"

#include "Engine/World.h"
#include "RZ_SegmentSmoothLerpComponent.h"
#include "RZ_SegmentTrackerComponent.h"
#include "RZ_TimeOfDayConsoleVariables.h"
#include "RZ_TimeOfDayDataAsset.h"
#include "RZ_TimeOfDayDeveloperSettings.h"
#include "TimerManager.h"

#include <limits>

namespace
{
// How often the actor looks again for a settings asset that is still loading.
constexpr float SettingsPollSeconds = 0.25f;
}

ARZ_TimeOfDaySubsystemActor::ARZ_TimeOfDaySubsystemActor()
{
    PrimaryActorTick.bCanEverTick = true;
    // The tick stays off until StartTime or the replicated started flag enables it, since the day
    // length it divides by comes from the settings.
    PrimaryActorTick.bStartWithTickEnabled = false;
    SegmentTrackerComponent = CreateDefaultSubobject<URZ_SegmentTrackerComponent>(TEXT("SegmentTrackerComponent"));
    SegmentSmoothLerpComponent = CreateDefaultSubobject<URZ_SegmentSmoothLerpComponent>(TEXT("SegmentSmoothLerpComponent"));
}

void ARZ_TimeOfDaySubsystemActor::BeginPlay()
{
    Super::BeginPlay();

    // Rebuilt from nothing so that a component cannot be listed twice and updated twice per tick.
    // The two default subobjects are found here like other time-of-day components; those of child
    // actors are left out.
    TimeOfDayComponents.Empty();
    TArray<URZ_TimeOfDayComponent*> Found;
    GetComponents(Found, false);
    for (URZ_TimeOfDayComponent* Component : Found)
    {
        TimeOfDayComponents.Add(Component);
    }

    InitializeTime();

    // The handlers react to changes only, so a value set before this point is not applied. A speed
    // or hour set while the clock still waits for its settings is overwritten by StartTime.
    if (IConsoleVariable* Variable = RZ_TimeOfDayCVars::TimeSpeedScale.AsVariable())
    {
        TimeSpeedScaleChangedHandle = Variable->OnChangedDelegate().AddUObject(this, &ThisClass::OnTimeSpeedScaleVariableChanged);
    }
    if (IConsoleVariable* Variable = RZ_TimeOfDayCVars::Hour.AsVariable())
    {
        HourChangedHandle = Variable->OnChangedDelegate().AddUObject(this, &ThisClass::OnHourVariableChanged);
    }
}

void ARZ_TimeOfDaySubsystemActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // The console variables outlive this actor, so its handlers have to be removed or a later
    // change would still be addressed to it.
    if (IConsoleVariable* Variable = RZ_TimeOfDayCVars::TimeSpeedScale.AsVariable())
    {
        Variable->OnChangedDelegate().Remove(TimeSpeedScaleChangedHandle);
    }
    if (IConsoleVariable* Variable = RZ_TimeOfDayCVars::Hour.AsVariable())
    {
        Variable->OnChangedDelegate().Remove(HourChangedHandle);
    }
    TimeSpeedScaleChangedHandle.Reset();
    HourChangedHandle.Reset();
    if (UWorld* World = GetWorld())
    {
        // A look for the settings may still be scheduled.
        World->GetTimerManager().ClearTimer(InitializeTimeTimerHandle);
    }
    Super::EndPlay(EndPlayReason);
}

void ARZ_TimeOfDaySubsystemActor::InitializeTime()
{
    const TSoftObjectPtr<URZ_TimeOfDayDataAsset>& SettingsReference = URZ_TimeOfDayDeveloperSettings::Get()->Settings;
    // Get returns the asset only if it is already in memory and does not load it; the subsystem
    // requests the load.
    if (URZ_TimeOfDayDataAsset* Loaded = SettingsReference.Get())
    {
        TimeSettingsDataAsset = Loaded;
        StartTime();
        return;
    }
    // Without a settings asset there is no clock in this world: the clock waits, stopped, until its
    // settings are in memory.
    if (SettingsReference.IsPending())
    {
        if (UWorld* World = GetWorld())
        {
            // The timer fires once, and each unsuccessful call sets it again, so the polling ends
            // by itself when the asset is found.
            World->GetTimerManager().SetTimer(InitializeTimeTimerHandle, this, &ThisClass::InitializeTime, SettingsPollSeconds, false);
        }
    }
}

void ARZ_TimeOfDaySubsystemActor::StartTime()
{
    if (HasTimeStarted)
    {
        return;
    }
    if (!IsValid(TimeSettingsDataAsset))
    {
        // Nothing to start from: the clock stays stopped until its settings are known.
        return;
    }
    const FRZ_TimeOfDaySettings& Settings = TimeSettingsDataAsset->TimeOfDaySettings;
    HasTimeStarted = true;
    SetActorTickEnabled(true);
    const float StartHour = static_cast<float>(Settings.NewGameStartTimeHours);
    // Hours become a fraction of a day: a start hour of 6 gives 6 / 24 = 0.25. A game that is not
    // new starts from 0 instead.
    GameTimeOfDay.CurrentTime = IsNewGame ? static_cast<double>(StartHour * (1.0f / 24.0f)) : 0.0;
    // The real length of a day at scale 1: 24 minutes give 1440 seconds.
    GameTimeOfDay.DayLengthInSeconds = static_cast<double>(static_cast<float>(Settings.FullDayCycleInRealTimeMinutes) * 60.0f);
    TimeSpeedScale = Settings.TimeScale;
}

void ARZ_TimeOfDaySubsystemActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);

    // Other machines receive GameTimeOfDay by replication. TimeSpeedScale is not replicated, so
    // changing it moves the clock only on the authority.
    if (GetLocalRole() == ROLE_Authority)
    {
        const float Scaled = DeltaSeconds * TimeSpeedScale;
        // With a 1440-second day and scale 2, a frame of 0.72 seconds adds 1.44 / 1440 = 0.001 of
        // a day.
        const double Time = static_cast<double>(Scaled) / GameTimeOfDay.DayLengthInSeconds + GameTimeOfDay.CurrentTime;
        // A day of no length or a scale that is not a number would leave no time at all to show.
        if (FMath::IsFinite(Time))
        {
            GameTimeOfDay.CurrentTime = Time;
            if (Time >= 1.0)
            {
                // One step can cover several days: a time of 2.25 adds 2 to the days passed and
                // leaves 0.25.
                const double WholeDays = FMath::FloorToDouble(Time);
                // Caps the day count at the largest int32 instead of letting it overflow: one day
                // below the limit, a step of 3 days adds only 1. Treating a negative count as 0
                // keeps the room itself within int32 for the cast.
                const double RoomLeft = static_cast<double>(std::numeric_limits<int32>::max()) - static_cast<double>(FMath::Max(GameTimeOfDay.DaysPassed, 0));
                GameTimeOfDay.DaysPassed += static_cast<int32>(FMath::Min(WholeDays, RoomLeft));
                GameTimeOfDay.CurrentTime = Time - WholeDays;
            }
        }
    }

    for (URZ_TimeOfDayComponent* Component : TimeOfDayComponents)
    {
        if (!IsValid(Component) || Component->IsBeingDestroyed())
        {
            continue;
        }
        // The time is passed by non-const reference, so a change made by one component is seen by
        // its own script event and by the components after it.
        Component->UpdateTimeOfDay(GameTimeOfDay);
        Component->ReceiveUpdate(GameTimeOfDay);
    }
}

void ARZ_TimeOfDaySubsystemActor::RefreshTimeSegments()
{
    // Only an empty map is filled, so segments already in use keep their last evaluated hour. If
    // the settings are still absent the map stays empty and a later call can try again.
    if (IsValid(SegmentTrackerComponent) && SegmentTrackerComponent->Segments.IsEmpty())
    {
        RZ_LoadTimeSegments(*SegmentTrackerComponent, SegmentTrackerComponent->Segments);
        // None of these segments has been evaluated yet: those active at the next tick start then.
        SegmentTrackerComponent->LastEvaluatedHour = -1.0f;
    }
    if (IsValid(SegmentSmoothLerpComponent) && SegmentSmoothLerpComponent->Segments.IsEmpty())
    {
        RZ_LoadTimeSegments(*SegmentSmoothLerpComponent, SegmentSmoothLerpComponent->Segments);
    }
}

float ARZ_TimeOfDaySubsystemActor::GetTotalNormalizedTimePassed() const
{
    return static_cast<float>(GameTimeOfDay.DaysPassed) + static_cast<float>(GameTimeOfDay.CurrentTime);
}

FString ARZ_TimeOfDaySubsystemActor::GetTimeAsString(bool Use12HFormat) const
{
    // A time of 0.5625 is 13.5 hours, giving hour 13 and minute 30: "13:30" or "01:30 PM". Seconds
    // are cut off, not rounded.
    const float Hours = static_cast<float>(GameTimeOfDay.CurrentTime) * 24.0f;
    const int32 Hour = FMath::FloorToInt32(Hours);
    const int32 Minute = FMath::FloorToInt32((Hours - static_cast<float>(Hour)) * 60.0f);
    if (!Use12HFormat)
    {
        return FString::Printf(TEXT("%02d:%02d"), Hour, Minute);
    }
    const TCHAR* Suffix = Hour >= 12 ? TEXT("PM") : TEXT("AM");
    // Hour 0 is shown as 12 AM and hour 12 as 12 PM; from 13 on, 12 is subtracted.
    const int32 ShownHour = Hour == 0 ? 12 : (Hour > 12 ? Hour - 12 : Hour);
    return FString::Printf(TEXT("%02d:%02d %s"), ShownHour, Minute, Suffix);
}

FRZ_TimeOfDaySettings ARZ_TimeOfDaySubsystemActor::GetTimeOfDaySettings() const
{
    return IsValid(TimeSettingsDataAsset) ? TimeSettingsDataAsset->TimeOfDaySettings : FRZ_TimeOfDaySettings();
}

void ARZ_TimeOfDaySubsystemActor::SetTimeOfDay(float InHour)
{
    // A stored NaN or infinity would stop the clock for good, because Tick keeps the old time
    // whenever its sum is not finite.
    if (!FMath::IsFinite(InHour))
    {
        return;
    }
    // Hour 18 becomes 0.75. Hour 30 becomes 1.25, which the authority's next tick turns into one
    // more day passed and a time of 0.25.
    GameTimeOfDay.CurrentTime = static_cast<double>(InHour * (1.0f / 24.0f));
}

void ARZ_TimeOfDaySubsystemActor::OnRep_HasTimeStarted()
{
    // Lets a client begin ticking when the server's flag arrives, and stops the tick again if the
    // flag turns false.
    SetActorTickEnabled(HasTimeStarted);
}

void ARZ_TimeOfDaySubsystemActor::OnTimeSpeedScaleVariableChanged(IConsoleVariable* Variable)
{
    if (Variable)
    {
        // Shares its field with PauseTime and ResumeTime, so the last writer wins and a console
        // value of 0 pauses the clock.
        TimeSpeedScale = Variable->GetFloat();
    }
}

void ARZ_TimeOfDaySubsystemActor::OnHourVariableChanged(IConsoleVariable* Variable)
{
    if (Variable)
    {
        SetTimeOfDay(Variable->GetFloat());
    }
}

// Replicated applies to the property just before it, so each pair has to stay together. The time
// and the started flag are both replicated and marked for saving, while the speed is neither.
IMPLEMENT_CLASS(ARZ_TimeOfDaySubsystemActor)
    .Property("SegmentTrackerComponent", &ThisClass::SegmentTrackerComponent, CPF_None)
    .Property("SegmentSmoothLerpComponent", &ThisClass::SegmentSmoothLerpComponent, CPF_None)
    .Property("GameTimeOfDay", &ThisClass::GameTimeOfDay, CPF_SaveGame | CPF_BlueprintVisible)
        .Replicated(COND_None)
    // The replication callback is one of the clock's functions scripts call.
    .Function("OnRep_HasTimeStarted", &ThisClass::OnRep_HasTimeStarted, FUNC_BlueprintCallable)
    .Property("HasTimeStarted", &ThisClass::HasTimeStarted, CPF_SaveGame | CPF_BlueprintVisible)
        .Replicated(COND_None, &ThisClass::OnRep_HasTimeStarted)
    .Property("TimeSettingsDataAsset", &ThisClass::TimeSettingsDataAsset, CPF_Transient)
    .Property("TimeOfDayComponents", &ThisClass::TimeOfDayComponents, CPF_Transient)
    .Property("TimeSpeedScale", &ThisClass::TimeSpeedScale, CPF_None)
    .Property("IsNewGame", &ThisClass::IsNewGame, CPF_None)
    .Function("GetGameTimeOfDay", &ThisClass::GetGameTimeOfDay, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetNormalizedDayTime", &ThisClass::GetNormalizedDayTime, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetDaysPassed", &ThisClass::GetDaysPassed, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetTotalNormalizedTimePassed", &ThisClass::GetTotalNormalizedTimePassed,
              FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetTimeAsString", &ThisClass::GetTimeAsString, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Use12HFormat"})
    .Function("GetTimeOfDaySettings", &ThisClass::GetTimeOfDaySettings, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetTimeSpeedScale", &ThisClass::GetTimeSpeedScale, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("SetTimeOfDay", &ThisClass::SetTimeOfDay, FUNC_BlueprintCallable, {"InHour"})
    .Function("SetTimeSpeedScale", &ThisClass::SetTimeSpeedScale, FUNC_BlueprintCallable, {"InTimeSpeedScale"})
    .Function("PauseTime", &ThisClass::PauseTime, FUNC_BlueprintCallable)
    .Function("ResumeTime", &ThisClass::ResumeTime, FUNC_BlueprintCallable)
    .Function("StartTime", &ThisClass::StartTime, FUNC_BlueprintCallable);
