#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveLoadHandler.h"

// The save-load handler of placeable structure actors. After a load it applies the actor's waiting
// socket states to its tracker, in order, unless the tracker restored states of its own from the
// save (those win, and the waiting ones are dropped); while the tracker is gone the waiting states
// are kept. Other objects, and actors marked as garbage, are left alone.
class URZ_PlaceableStructure_SaveLoadHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_PlaceableStructure_SaveLoadHandler, URZ_SaveLoadHandler)

public:
    URZ_PlaceableStructure_SaveLoadHandler() = default;

    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
