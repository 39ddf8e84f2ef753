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
};

// A base material asset.
class UMaterial : public UMaterialInterface
{
    DECLARE_CLASS(UMaterial, UMaterialInterface)
};

// A texture asset, named by material parameters.
class UTexture : public UObject
{
    DECLARE_CLASS(UTexture, UObject)
};
