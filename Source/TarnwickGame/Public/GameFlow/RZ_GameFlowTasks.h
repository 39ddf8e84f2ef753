#pragma once

#include "CoreMinimal.h"
#include "RZ_Task.h"

class APawn;
class APlayerController;

// Loads the world's save and starts a fresh staging save (server game worlds only): the save
// session takes the world's name, the current outermost save is loaded when its file exists (one
// that does not load is kept aside and the newest readable save before it loaded instead), and
// only after that load has completed is the staging save ("Staging" / "StagingSave") written and
// made the outermost save; then automatic saving starts on the game mode's autosave component.
class URZ_LoadGame_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_LoadGame_Task, URZ_Task)

public:
    URZ_LoadGame_Task() = default;

    void OnStartTask() override;
    // The saves the last load passed over because they did not load (kept aside, the save before
    // each taken in its place), in order.
    static TArray<FString>& SkippedSaves();

    float AutoSaveInterval = 150.0f;
    FString AutoSaveFileName = TEXT("AutoSave");
    int32 MaxAutoSaves = 3;
};

// Spawns the local player's gnome through the controller's player spawn component (not on a
// dedicated server).
class URZ_SpawnPlayerCharacter_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_SpawnPlayerCharacter_Task, URZ_Task)

public:
    URZ_SpawnPlayerCharacter_Task() = default;

    void OnStartTask() override;
};

// Waits until every placed location's generation level is shown, polling once per frame
// ("tw.Tasks.WaitForLocations.Mode" 1 skips the wait). A wait longer than
// "tw.Tasks.WaitForLocations.TimeoutSeconds" (0: no limit) logs an error and lets world creation go
// on without the missing levels. Legacy locations stay pinned until the End stage lets them go.
class URZ_WaitForLocations_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_WaitForLocations_Task, URZ_Task)

public:
    URZ_WaitForLocations_Task();

    void OnStartTask() override;

    bool PinLegacyLocations = true;
    // World seconds when the wait began and when it last logged.
    double WaitStartTime = 0.0;
    double LastLogTime = 0.0;

private:
    void Poll();
    void ScheduleNextPoll();
};

// Holds the game thread until every streaming level of the world has reached the state it asks
// for (loaded, shown, or gone), then finishes. A level that cannot get there does not hold it for
// more than MaxStreamingPasses updates.
class URZ_WaitForLevelStreaming_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_WaitForLevelStreaming_Task, URZ_Task)

public:
    static constexpr int32 MaxStreamingPasses = 32;

    URZ_WaitForLevelStreaming_Task() = default;

    void OnStartTask() override;
};

// Opens the customization screen for a new local player (not initialized yet) once the controller
// possesses a character: the character is hidden, the screen opened and the player marked
// initialized (a screen that does not open leaves the character shown). A returning player, or no
// local player, finishes at once.
class URZ_StartCustomization_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_StartCustomization_Task, URZ_Task)

public:
    URZ_StartCustomization_Task() = default;

    void OnStartTask() override;
    void OnPossessedPawnChanged(APawn* OldPawn, APawn* NewPawn);

private:
    TWeakObjectPtr<APlayerController> BoundController;
    FDelegateHandle PawnChangedHandle;
};
