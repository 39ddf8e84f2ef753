#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveLoadHandler.h"

// The map manager's save handler: after a load it puts the saved persistent markers back on the
// map, each under its saved handle.
class URZ_MapManager_SaveLoadHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_MapManager_SaveLoadHandler, URZ_SaveLoadHandler)

public:
    URZ_MapManager_SaveLoadHandler() = default;

    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
