#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveLoadHandler.h"

// Saves and loads the UI visibility component: after a load it tells the player's widgets the
// restored tags, so what the save unlocked is shown at once.
class URZ_UIVisibilityComponentSaveHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_UIVisibilityComponentSaveHandler, URZ_SaveLoadHandler)

public:
    URZ_UIVisibilityComponentSaveHandler() = default;

    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
