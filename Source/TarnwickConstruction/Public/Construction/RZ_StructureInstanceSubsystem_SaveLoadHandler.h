#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveLoadHandler.h"

// The structure registry's part of the world save. Before the registry's saved members are written
// it flushes the grids into them, so a save always holds the pieces standing when it was made (not
// only those of the last flush that scripts asked for). Once a load has read them back it rebuilds
// the grids from them. A client saves no registry.
class URZ_StructureInstanceSubsystem_SaveLoadHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_StructureInstanceSubsystem_SaveLoadHandler, URZ_SaveLoadHandler)

public:
    URZ_StructureInstanceSubsystem_SaveLoadHandler() = default;

    bool CanSave(UObject* Object) override;
    void PrepareSave(UObject* Object, TSharedPtr<FJsonObject> Record) override;
    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
