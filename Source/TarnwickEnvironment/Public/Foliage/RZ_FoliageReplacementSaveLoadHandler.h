#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveLoadHandler.h"

// Takes the foliage replacement through world saves: before the subsystem is written its scheduled
// restores are turned into the time each still had to wait, and after a load they wait that long
// from the loaded world's clock; a partition actor that a load filled applies its records to the
// foliage that is already there.
class URZ_FoliageReplacementSaveLoadHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_FoliageReplacementSaveLoadHandler, URZ_SaveLoadHandler)

public:
    URZ_FoliageReplacementSaveLoadHandler() = default;

    void PrepareSave(UObject* Object, TSharedPtr<FJsonObject> Record) override;
    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
