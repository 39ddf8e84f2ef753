#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGSettings.h"

// Publishes the world's water level (the voxel world settings' WaterLevel) on "Out" as an attribute
// set with one entry and the float attribute "WaterLevel".
class URZ_PCGGetWaterLevelSettings : public UPCGSettings
{
    DECLARE_CLASS(URZ_PCGGetWaterLevelSettings, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override { return {}; }
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};
