#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveLoadObject.h"
#include "UObject/ObjectPtr.h"

class AActor;

// Saves one actor (with its components and sub-objects) into a file of its own. Its owner sets
// AssignedActor before Save or Load; the header carries the GUID the actor's record lies under.
class URZ_ActorSaveLoadObject : public URZ_SaveLoadObject
{
    DECLARE_CLASS(URZ_ActorSaveLoadObject, URZ_SaveLoadObject)

public:
    URZ_ActorSaveLoadObject() = default;

    // Removes only this save's own file.
    void DeleteSaveFileFromDisk() const override;
    void SaveData() override;
    // Applies the record of ActorGuid to AssignedActor; a missing record fails the load.
    void LoadData() override;

    TObjectPtr<AActor> AssignedActor;
    FGuid ActorGuid;
};
