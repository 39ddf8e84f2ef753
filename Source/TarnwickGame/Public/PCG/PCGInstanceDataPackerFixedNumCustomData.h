#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "UObject/Object.h"

// The foliage values of a mesh that its instances carry as custom data.
struct FRZ_FoliageInstanceValues
{
    FLinearColor StemTint = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    FLinearColor StemGroundTint = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float StremGroundTintHeight = 0.0f;
    float Senescence = 0.0f;
};

// Packs NumCustomData floats per foliage instance: stem tint (4), stem ground tint (4), ground tint
// height, senescence (or, when it is zero, a fraction fixed per mesh), then zeros.
class UPCGInstanceDataPackerFixedNumCustomData : public UObject
{
    DECLARE_CLASS(UPCGInstanceDataPackerFixedNumCustomData, UObject)

public:
    int32 NumCustomData = 0;

    // Fills the packed data of NumInstances instances of the mesh named MeshName (Foliage null for a
    // mesh without foliage values, which gets zeros). Data already holding more floats per instance
    // than NumCustomData is left as it is.
    void PackFoliage(const FRZ_FoliageInstanceValues* Foliage, const FString& MeshName, int32 NumInstances, int32& InOutFloatsPerInstance,
                     TArray<float>& InOutFloats) const;

    // The fraction in [0, 1) a mesh of that name uses for a senescence of zero: the same in every run.
    static float MeshSenescenceFraction(const FString& MeshName);
};
