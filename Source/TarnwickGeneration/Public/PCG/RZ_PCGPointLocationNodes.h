#pragma once

#include "CoreMinimal.h"
#include "PCGSettings.h"

// Orders each input's points by their distance from Center, nearest first. Input and output pin: "Out".
class URZ_PCGSortFromDistanceToCenter : public UPCGSettings
{
    DECLARE_CLASS(URZ_PCGSortFromDistanceToCenter, UPCGSettings)

public:
    FVector Center = FVector::ZeroVector;

    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

// Sets the chosen coordinates of every point's location. Input and output pin: "Out".
class URZ_PCGOverrideLocation : public UPCGSettings
{
    DECLARE_CLASS(URZ_PCGOverrideLocation, UPCGSettings)

public:
    bool SetX = false;
    float X = 0.0f;
    bool SetY = false;
    float Y = 0.0f;
    bool SetZ = false;
    float Z = 0.0f;

    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};
