#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "UObject/Object.h"

class UTexture;

// A material as content names it. Nothing is drawn: materials and their instances keep what was set
// so that the code that sets them can be checked.
class UMaterialInterface : public UObject
{
    DECLARE_CLASS(UMaterialInterface, UObject)

public:
    // The material this one derives from (itself for a base material).
    virtual UMaterialInterface* GetBaseMaterial() { return this; }
    // Whether the material exposes a global scalar parameter of that name, with its default value.
    virtual bool GetScalarParameterDefaultValue(FName ParameterName, float& OutValue) const { return false; }
};

// A base material asset.
class UMaterial : public UMaterialInterface
{
    DECLARE_CLASS(UMaterial, UMaterialInterface)

public:
    bool GetScalarParameterDefaultValue(FName ParameterName, float& OutValue) const override;

    // The global scalar parameters the material exposes, with their defaults (as content gives them).
    TMap<FName, float> ScalarParameterDefaults;
};

// A texture asset, named by material parameters.
class UTexture : public UObject
{
    DECLARE_CLASS(UTexture, UObject)
};
