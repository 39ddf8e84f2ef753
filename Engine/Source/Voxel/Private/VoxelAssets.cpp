/*
 * Formats a metadata value as text, hands out the surface type names that terrain queries assign,
 * and registers the voxel asset classes with their editable properties.
 */
#include "VoxelAssets.h"

#include "UObject/ReflectionBuilder.h"

FString FVoxelMetadataValue::ToString() const
{
    // Four decimals, so 0.5 prints as 0.5000.
    return FString::Printf("%.4f", static_cast<double>(Float));
}

FName VoxelSurfaceTypes::Ground()
{
    // The function-local static is built on the first call and not during static initialization,
    // so code in another translation unit cannot meet it unconstructed.
    static const FName Name(TEXT("Ground"));
    return Name;
}

FName VoxelSurfaceTypes::Rock()
{
    static const FName Name(TEXT("Rock"));
    return Name;
}

FName VoxelSurfaceTypes::Sand()
{
    static const FName Name(TEXT("Sand"));
    return Name;
}

FName VoxelSurfaceTypes::Water()
{
    static const FName Name(TEXT("Water"));
    return Name;
}

IMPLEMENT_CLASS(UVoxelLayer)
    .Property("BaseHeight", &ThisClass::BaseHeight, CPF_Edit)
    .Property("Amplitude", &ThisClass::Amplitude, CPF_Edit)
    .Property("FeatureSizeCm", &ThisClass::FeatureSizeCm, CPF_Edit)
    .Property("Octaves", &ThisClass::Octaves, CPF_Edit);

IMPLEMENT_CLASS(UVoxelLayerStack)
    .Property("Layers", &ThisClass::Layers, CPF_Edit);

IMPLEMENT_CLASS(UVoxelMetadata);

IMPLEMENT_CLASS(UVoxelFloatMetadata)
    .Property("DefaultValue", &ThisClass::DefaultValue, CPF_Edit);

IMPLEMENT_CLASS(UVoxelFunctionLibrary);

IMPLEMENT_STRUCT(FVoxelStackHeightLayer)
    .Property("Stack", &FVoxelStackHeightLayer::Stack, CPF_Edit)
    .Property("Layer", &FVoxelStackHeightLayer::Layer, CPF_Edit);
