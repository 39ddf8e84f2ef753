/*
 * Fills the per-instance custom floats of spawned static meshes with foliage tint and ageing
 * values. PackInstances checks the input and the mesh, FindFoliageValues copies the settings held
 * in the mesh's asset user data, and PackFoliage sizes the float array and writes the same block
 * for each instance. A mesh without foliage settings still gets its floats, all zero.
 */
#include "PCG/PCGInstanceDataPackerFixedNumCustomData.h"

#include "Engine/StaticMesh.h"
#include "Libraries/RZ_StaticMeshActorSettings.h"
#include "Libraries/RZ_StaticMeshFunctionLibrary.h"
#include "Misc/Crc.h"
#include "PCGData.h"
#include "UObject/ReflectionBuilder.h"

#include <bit>
#include <cmath>

float UPCGInstanceDataPackerFixedNumCustomData::MeshSenescenceFraction(const FString& MeshName)
{
    // A hash of the name's text (not of its place in the name table), so that it is the same in every run.
    uint32 Seed = FCrc::StrCrc32(*MeshName.ToLower());
    Seed = Seed * 196314165u + 907633515u;
    // The top 23 bits become the mantissa of a float in [1, 2), and subtracting 1 gives [0, 1). A
    // Seed of 0x80000000 gives the bits of 1.5, hence 0.5.
    return std::bit_cast<float>(0x3F800000u | (Seed >> 9)) - 1.0f;
}

TOptional<FRZ_FoliageInstanceValues> UPCGInstanceDataPackerFixedNumCustomData::FindFoliageValues(const UStaticMesh& Mesh)
{
    const URZ_FoliageStaticMeshActorSettings* Settings = Mesh.GetAssetUserData<URZ_FoliageStaticMeshActorSettings>();
    if (!IsValid(Settings)) return {};
    FRZ_FoliageInstanceValues Values;
    Values.StemTint = Settings->StemTint;
    Values.StemGroundTint = Settings->StemGroundTint;
    Values.StremGroundTintHeight = Settings->StremGroundTintHeight;
    Values.Senescence = Settings->Senescence;
    return Values;
}

void UPCGInstanceDataPackerFixedNumCustomData::PackFoliage(const FRZ_FoliageInstanceValues* Foliage, const FString& MeshName, int32 NumInstances,
                                                           int32& InOutFloatsPerInstance, TArray<float>& InOutFloats) const
{
    const int32 N = NumCustomData;
    // The float count may grow but not shrink, so a larger count already set by the caller leaves
    // both outputs untouched.
    if (N < InOutFloatsPerInstance || N < 0 || NumInstances < 0) return;
    InOutFloatsPerInstance = N;
    InOutFloats.SetNumZeroed(NumInstances * N);
    // With no foliage values, or fewer than 11 floats per instance, the zeros written above are
    // the result.
    if (!Foliage || N < 11) return;
    // A Senescence of about zero means "choose one from the mesh name", so all instances of a mesh
    // share that value.
    const float Senescence = std::abs(Foliage->Senescence) <= 1e-8f ? MeshSenescenceFraction(MeshName) : Foliage->Senescence;
    const float Values[10] = {Foliage->StemTint.R,       Foliage->StemTint.G,       Foliage->StemTint.B,       Foliage->StemTint.A,
                              Foliage->StemGroundTint.R, Foliage->StemGroundTint.G, Foliage->StemGroundTint.B, Foliage->StemGroundTint.A,
                              Foliage->StremGroundTintHeight, Senescence};
    for (int32 Instance = 0; Instance < NumInstances; ++Instance)
    {
        // The offset is widened before multiplying, so a large instance count cannot overflow
        // int32.
        float* Floats = InOutFloats.GetData() + static_cast<SIZE_T>(Instance) * N;
        for (int32 Index = 0; Index < 10; ++Index) Floats[Index] = Values[Index];
        for (int32 Index = 10; Index < N; ++Index) Floats[Index] = 0.0f;
    }
}

void UPCGInstanceDataPackerFixedNumCustomData::PackInstances(FPCGContext& Context, const UPCGSpatialData* InSpatialData,
                                                             const FPCGMeshInstanceList& InstanceList, FPCGPackedCustomData& OutPackedCustomData) const
{
    if (NumCustomData < OutPackedCustomData.NumCustomDataFloats) return;
    const UStaticMesh* Mesh = InstanceList.Mesh.Get();
    if (!IsValid(Cast<UPCGPointData>(InSpatialData)) || !URZ_StaticMeshFunctionLibrary::HasStaticMeshActorSettings(Mesh)) return;
    const TOptional<FRZ_FoliageInstanceValues> Foliage = FindFoliageValues(*Mesh);
    PackFoliage(Foliage.IsSet() ? &Foliage.GetValue() : nullptr, Mesh->GetName(), InstanceList.Instances.Num(), OutPackedCustomData.NumCustomDataFloats,
                OutPackedCustomData.CustomData);
}

IMPLEMENT_CLASS(UPCGInstanceDataPackerFixedNumCustomData).Property("NumCustomData", &ThisClass::NumCustomData, CPF_Edit);
