#pragma once

#include "RZ_SubsystemBackedByRepActor.h"
#include "RZ_TimeOfDayTypes.h"

#include <memory>

class ARZ_TimeOfDaySubsystemActor;
class FStreamableManager;
class URZ_TimeOfDayDataAsset;
struct FStreamableHandle;

// The world's game clock: loads the clock's settings asset, then spawns (or takes over) the replicated
// clock actor. Segment events registered before the actor exists wait here and are replayed then.
class URZ_TimeOfDaySubsystem : public URZ_SubsystemBackedByRepActor
{
    DECLARE_CLASS(URZ_TimeOfDaySubsystem, URZ_SubsystemBackedByRepActor)

public:
    URZ_TimeOfDaySubsystem();
    ~URZ_TimeOfDaySubsystem() override;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    UClass* GetSubsystemActorClass() const override;
    bool ShouldUseExistingActor() const override { return true; }

    URZ_TimeOfDayDataAsset* GetTimeOfDaySettings() const { return TimeOfDaySettingsInstance; }
    // The clock actor when it exists and is not being destroyed.
    ARZ_TimeOfDaySubsystemActor* GetTimeOfDayActor() const;
    void PauseTime();
    void ResumeTime();

    FGameplayTagContainer GetActiveTimeSegments() const;
    void RegisterOnSegmentStartEvent(FGameplayTag InSegmentTag, FOnTimeSegment_Signature InEvent);
    void RegisterOnSegmentEndEvent(FGameplayTag InSegmentTag, FOnTimeSegment_Signature InEvent);
    void RegisterOnSegmentUpdateEvent(FGameplayTag InSegmentTag, FOnTimeSegmentUpdated_Signature InEvent);
    void UnregisterOnSegmentStartEvent(FGameplayTag InSegmentTag, FOnTimeSegment_Signature InEvent);
    void UnregisterOnSegmentEndEvent(FGameplayTag InSegmentTag, FOnTimeSegment_Signature InEvent);
    void UnregisterOnSegmentUpdateEvent(FGameplayTag InSegmentTag, FOnTimeSegmentUpdated_Signature InEvent);

    // Whether a settings load is waiting to complete.
    bool IsLoadingSettings() const { return SettingsLoadHandle != nullptr; }

    TObjectPtr<URZ_TimeOfDayDataAsset> TimeOfDaySettingsInstance;

    TMap<FGameplayTag, TArray<FOnTimeSegment_Signature>> PendingSegmentStartEvents;
    TMap<FGameplayTag, TArray<FOnTimeSegment_Signature>> PendingSegmentEndEvents;
    TMap<FGameplayTag, TArray<FOnTimeSegmentUpdated_Signature>> PendingSegmentUpdateEvents;

private:
    void LoadTimeOfDaySettings();
    void OnTimeOfDaySettingsLoaded();
    void ReplayPendingRegistrations();

    // The pending settings load: it completes on a later frame.
    TSharedPtr<FStreamableHandle> SettingsLoadHandle;
    // Loads for a process that has no asset manager installed.
    std::unique_ptr<FStreamableManager> OwnStreamableManager;
};
