#pragma once

#include "CoreMinimal.h"
#include "RZ_Task.h"
#include "Templates/Function.h"

class URZ_AutoSaveComponent;

// Loads the world's save and starts a fresh staging save (server game worlds only): the save
// session takes the world's name, the current outermost save is loaded when its file exists, and
// only after that load has completed is the staging save ("Staging" / "StagingSave") written and
// made the outermost save; then automatic saving starts on the game mode's autosave component.
class URZ_LoadGame_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_LoadGame_Task, URZ_Task)

public:
    URZ_LoadGame_Task() = default;

    void OnStartTask() override;

    // How the game mode's autosave component starts saving (interval in seconds, file name, the
    // number of saves kept). The autosave component binds it; unbound, nothing starts.
    static TFunction<void(URZ_AutoSaveComponent&, float, const FString&, int32)>& StartAutoSaveLink();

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
