/*
 * Keeps what a component hands to rendering: its mesh, material slots, custom primitive data and
 * bounds. Material lookups follow one rule, the override first and the mesh's own material second,
 * and the search for a scalar parameter walks the slots through that rule. The custom data setters
 * share one helper but fill two separate arrays, CustomPrimitiveData and
 * CustomPrimitiveDataInternal.
 */
#include "Components/MeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Materials/MaterialInterface.h"
#include "UObject/ReflectionBuilder.h"

#include <initializer_list>

IMPLEMENT_CLASS(UMeshComponent);

// The lowest slot wins. A material that has the parameter but no primitive data index does not end
// the search; the next slot is tried.
int32 UMeshComponent::GetCustomPrimitiveDataIndexForScalarParameter(FName ParameterName) const
{
    const int32 NumMaterials = GetNumMaterials();
    for (int32 Slot = 0; Slot < NumMaterials; ++Slot)
    {
        UMaterialInterface* Material = GetMaterial(Slot);
        if (!Material) continue;
        FMaterialParameterMetadata Metadata;
        if (Material->GetParameterValue(EMaterialParameterType::Scalar, FMemoryImageMaterialParameterInfo(ParameterName), Metadata) &&
            Metadata.PrimitiveDataIndex != INDEX_NONE)
        {
            return Metadata.PrimitiveDataIndex;
        }
    }
    return INDEX_NONE;
}

IMPLEMENT_CLASS(UStaticMeshComponent)
    .Property("StaticMesh", &ThisClass::StaticMesh, CPF_Edit)
    .Function("SetStaticMesh", &ThisClass::SetStaticMesh, FUNC_BlueprintCallable, {"NewMesh"});

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
    // False means nothing changed, so a caller can skip work that depends on a new mesh.
    if (NewMesh == StaticMesh) return false;
    StaticMesh = NewMesh;
    return true;
}

namespace
{
// Grows the array only when needed. With 2 entries, DataIndex 3 and four values, End is 7: entry 2
// becomes zero and entries 3 to 6 take the values.
void SetPrimitiveDataValues(FCustomPrimitiveData& Target, int32 DataIndex, std::initializer_list<float> Values)
{
    if (DataIndex < 0) return;
    const int32 End = DataIndex + static_cast<int32>(Values.size());
    if (Target.Data.Num() < End) Target.Data.SetNumZeroed(End);
    int32 Index = DataIndex;
    for (const float Value : Values) Target.Data[Index++] = Value;
}
}

void UPrimitiveComponent::SetCustomPrimitiveDataFloat(int32 DataIndex, float Value)
{
    SetPrimitiveDataValues(CustomPrimitiveData, DataIndex, {Value});
}

void UPrimitiveComponent::SetCustomPrimitiveDataVector4(int32 DataIndex, const FVector4& Value)
{
    SetPrimitiveDataValues(CustomPrimitiveData, DataIndex,
                           {static_cast<float>(Value.X), static_cast<float>(Value.Y), static_cast<float>(Value.Z), static_cast<float>(Value.W)});
}

void UPrimitiveComponent::SetDefaultCustomPrimitiveDataFloat(int32 DataIndex, float Value)
{
    SetPrimitiveDataValues(CustomPrimitiveDataInternal, DataIndex, {Value});
}

void UPrimitiveComponent::SetDefaultCustomPrimitiveDataVector4(int32 DataIndex, const FVector4& Value)
{
    SetPrimitiveDataValues(CustomPrimitiveDataInternal, DataIndex,
                           {static_cast<float>(Value.X), static_cast<float>(Value.Y), static_cast<float>(Value.Z), static_cast<float>(Value.W)});
}

void UStaticMeshComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* Material)
{
    // A null Material removes the override in effect, because GetMaterial then falls back to the
    // mesh, but the array keeps its length.
    if (ElementIndex < 0) return;
    if (OverrideMaterials.Num() <= ElementIndex) OverrideMaterials.SetNum(ElementIndex + 1);
    OverrideMaterials[ElementIndex] = Material;
}

UMaterialInterface* UStaticMeshComponent::GetMaterial(int32 ElementIndex) const
{
    if (OverrideMaterials.IsValidIndex(ElementIndex) && OverrideMaterials[ElementIndex]) return OverrideMaterials[ElementIndex];
    return StaticMesh ? StaticMesh->GetMaterial(ElementIndex) : nullptr;
}

// The larger count covers both sources: 1 override on a mesh with 3 slots gives 3.
int32 UStaticMeshComponent::GetNumMaterials() const
{
    return FMath::Max(OverrideMaterials.Num(), StaticMesh ? StaticMesh->GetStaticMaterials().Num() : 0);
}

FBox UStaticMeshComponent::CalcMeshBounds(const FTransform& LocalToWorld) const
{
    const FBox MeshBox = StaticMesh ? StaticMesh->GetBoundingBox() : FBox();
    // An invalid box has no meaningful corners, so it is not transformed.
    return MeshBox.IsValid ? MeshBox.TransformBy(LocalToWorld) : FBox();
}
