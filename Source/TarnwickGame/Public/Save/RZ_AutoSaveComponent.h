#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"

// Saves the world on a looping timer (the game mode carries it; only the server saves). Each save
// goes through the save library's auto-save (the configured auto-save class, the game's world save):
// with a maximum count above 0 the saves rotate through "<name>_0" .. "<name>_<max-1>", otherwise
// each gets a new time-stamped name. The component never ticks.
class URZ_AutoSaveComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_AutoSaveComponent, UActorComponent)

public:
    URZ_AutoSaveComponent();

    // Starts auto-saving every AutoSaveInterval seconds and saves once at once. Does nothing without
    // authority; an interval of 0 or less warns and leaves auto-saving as it was. The counter goes on
    // from where it stood; a second call replaces the timer.
    void InitializeAutoSave(float AutoSaveInterval, const FString& InCustomName, int32 InMaxAutoSaveCount);
    // The owner has authority and auto-saving runs.
    bool CanAutoSave() const;
    // Saves now when CanAutoSave; answers whether it did.
    bool TryRequestAutoSave();
    // Clears the timer; auto-saving stays off until initialised again.
    void StopAutoSave();
    // The timer's target: one auto-save under the next name.
    void PerformAutoSave();

    // The slot name the next save takes: "<custom name>_<counter>", empty for a time-stamped one.
    FString GetNextAutoSaveName() const;
    bool IsAutoSaveTimerActive() const;
    float GetAutoSaveInterval() const { return AutoSaveInterval; }

    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // The index of the next rotating name; saved, so that a loaded world goes on with the rotation.
    int32 AutoSaveCounter = 0;

private:
    int32 MaxAutoSaveCount = -1;
    FString CustomName;
    float AutoSaveInterval = 0.0f;
    FTimerHandle AutoSaveTimerHandle;
    bool bAutoSaveActive = false;
    // The saves started that may still be writing. With rotating slots, a timed save is not started
    // while all slots but one are being written (it waits for the next interval), so a process stopped
    // at any moment leaves at least one slot whole; the run's own saves (TryRequestAutoSave) are
    // always made.
    TArray<TWeakObjectPtr<class URZ_SaveLoadObject>> PendingAutoSaves;
    void StartSave();
};
