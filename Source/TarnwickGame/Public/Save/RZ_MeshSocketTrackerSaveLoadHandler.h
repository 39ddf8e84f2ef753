#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveLoadHandler.h"

// The save-load handler of mesh-socket trackers. The socket states are saved as the tracker's own
// saved property; after a load has put them back, the handler lets the tracker take them up: every
// entry is marked for replication, applied to its socket component and announced. Other objects,
// and trackers marked as garbage, are left alone.
class URZ_MeshSocketTrackerSaveLoadHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_MeshSocketTrackerSaveLoadHandler, URZ_SaveLoadHandler)

public:
    URZ_MeshSocketTrackerSaveLoadHandler() = default;

    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
