#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Misc/Optional.h"
#include "Elements/PCGStaticMeshSpawner.h"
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
// height, senescence (or, when it is zero, a fraction fixed per mesh), then zeros. Chosen as the
// packer of a static mesh spawner.
class UPCGInstanceDataPackerFixedNumCustomData : public UPCGInstanceDataPackerBase
{
    DECLARE_CLASS(UPCGInstanceDataPackerFixedNumCustomData, UPCGInstanceDataPackerBase)

public:
    int32 NumCustomData = 0;

    // Packs the list's instances when its mesh is loaded (it is not loaded here), the data is point
    // data and the mesh carries actor settings (a mesh whose settings are not foliage settings gets
    // zeros); otherwise leaves the packed data as it is.
    void PackInstances(FPCGContext& Context, const UPCGSpatialData* InSpatialData, const FPCGMeshInstanceList& InstanceList,
                       FPCGPackedCustomData& OutPackedCustomData) const override;

    // Fills the packed data of NumInstances instances of the mesh named MeshName (Foliage null for a
    // mesh without foliage values, which gets zeros). Data already holding more floats per instance
    // than NumCustomData is left as it is.
    void PackFoliage(const FRZ_FoliageInstanceValues* Foliage, const FString& MeshName, int32 NumInstances, int32& InOutFloatsPerInstance,
                     TArray<float>& InOutFloats) const;

    // The fraction in [0, 1) a mesh of that name uses for a senescence of zero: the same in every run.
    static float MeshSenescenceFraction(const FString& MeshName);

    // The values of the foliage actor settings among the mesh's asset user data; unset for a mesh
    // without them.
    static TOptional<FRZ_FoliageInstanceValues> FindFoliageValues(const UStaticMesh& Mesh);
};
