#include "Components/Image.h"

#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UImage);

void UImage::SetBrushFromMaterial(UMaterialInterface* Material)
{
    BrushResource = Material;
}

UMaterialInstanceDynamic* UImage::GetDynamicMaterial()
{
    if (UMaterialInstanceDynamic* Dynamic = Cast<UMaterialInstanceDynamic>(BrushResource.Get())) return Dynamic;
    UMaterialInterface* Material = Cast<UMaterialInterface>(BrushResource.Get());
    if (!Material) return nullptr;
    UMaterialInstanceDynamic* Dynamic = UMaterialInstanceDynamic::Create(Material, this);
    BrushResource = Dynamic;
    return Dynamic;
}
