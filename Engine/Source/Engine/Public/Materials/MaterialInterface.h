#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Rendering/TextureResource.h"
#include "UObject/ObjectMacros.h"
#include "UObject/Object.h"

class UTexture;

// The kinds of material parameters (the stand-in answers scalars).
enum class EMaterialParameterType : uint8
{
    Scalar,
    Vector,
    Texture,
};

// Where a parameter lives: the material's own (global) parameters, or those of a layer or blend.
enum EMaterialParameterAssociation : uint8
{
    LayerParameter,
    BlendParameter,
    GlobalParameter,
};

// Names one parameter of a material.
struct FMemoryImageMaterialParameterInfo
{
    FName Name;
    EMaterialParameterAssociation Association = GlobalParameter;
    // The layer or blend of a layer or blend parameter; INDEX_NONE for a global one.
    int32 Index = INDEX_NONE;

    FMemoryImageMaterialParameterInfo() = default;
    explicit FMemoryImageMaterialParameterInfo(FName InName, EMaterialParameterAssociation InAssociation = GlobalParameter,
                                               int32 InIndex = INDEX_NONE)
        : Name(InName), Association(InAssociation), Index(InIndex)
    {
    }
};

// Which values GetParameterValue looks at: the parameter's declaration (non-overrides) and the
// values an instance sets over it.
enum class EMaterialGetParameterValueFlags : uint32
{
    None = 0,
    CheckNonOverrides = 1u << 0,
    CheckInstanceOverrides = 1u << 1,
    CheckAll = CheckNonOverrides | CheckInstanceOverrides,
    Default = CheckAll,
};
TW_UOBJECT_ENUM_FLAGS(EMaterialGetParameterValueFlags)

// What a material tells of one of its parameters.
struct FMaterialParameterMetadata
{
    float ScalarValue = 0.0f;
    // The custom primitive data index the parameter reads its value from; INDEX_NONE when it is
    // not bound to custom primitive data.
    int32 PrimitiveDataIndex = INDEX_NONE;
};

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
    // The custom primitive data index a global scalar parameter of that name is bound to;
    // INDEX_NONE when the material has no such binding.
    virtual int32 GetScalarParameterPrimitiveDataIndex(FName ParameterName) const { return INDEX_NONE; }
    // A parameter's value and metadata; false (OutResult untouched) when the material has no such
    // parameter. Only global scalar parameters are known here.
    virtual bool GetParameterValue(EMaterialParameterType Type, const FMemoryImageMaterialParameterInfo& ParameterInfo,
                                   FMaterialParameterMetadata& OutResult,
                                   EMaterialGetParameterValueFlags Flags = EMaterialGetParameterValueFlags::Default) const;
};

// A base material asset.
class UMaterial : public UMaterialInterface
{
    DECLARE_CLASS(UMaterial, UMaterialInterface)

public:
    bool GetScalarParameterDefaultValue(FName ParameterName, float& OutValue) const override;
    int32 GetScalarParameterPrimitiveDataIndex(FName ParameterName) const override;

    // The global scalar parameters the material exposes, with their defaults (as content gives them).
    TMap<FName, float> ScalarParameterDefaults;
    // The scalar parameters that read their value from custom primitive data, with the data index
    // (as content gives them); one not in ScalarParameterDefaults is no parameter.
    TMap<FName, int32> ScalarParameterPrimitiveDataIndices;
};

// A texture asset, named by material parameters. Its resource is the rendering side of it, which
// has a rendering-side texture once the asset gave its pixels to the renderer.
class UTexture : public UObject
{
    DECLARE_CLASS(UTexture, UObject)

public:
    UTexture();

    FTextureResource* GetResource() const { return Resource.get(); }
    // The resource as a shared handle, for the rendering thread to hold past the asset's life.
    const TSharedPtr<FTextureResource>& GetResourceHandle() const { return Resource; }

private:
    TSharedPtr<FTextureResource> Resource;
};
