#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveLoadHandler.h"

// The fog of war's part of the world save: the grid as the text member "FogOfWar" of the fog
// subsystem's record. A client saves no fog; a load restores the grid (not on a client), and a
// missing, bad or unusable member resets the exploration instead of failing the load.
class URZ_FogOfWarSubsystem_SaveLoadHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_FogOfWarSubsystem_SaveLoadHandler, URZ_SaveLoadHandler)

public:
    // The record member that holds the grid.
    static const TCHAR* const FogOfWarField;

    URZ_FogOfWarSubsystem_SaveLoadHandler() = default;

    bool CanSave(UObject* Object) override;
    void OnSaved(UObject* Object, TSharedPtr<FJsonObject> Record) override;
    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
