#pragma once

#include "Materials/MaterialInterface.h"

// A material instance made at run time over a parent, recording the parameter values set on it
// (a parameter the parent lacks is recorded all the same: nothing checks names here).
class UMaterialInstanceDynamic : public UMaterialInterface
{
    DECLARE_CLASS(UMaterialInstanceDynamic, UMaterialInterface)

public:
    // A new instance of Parent in Outer (the transient package when null); null without a parent.
    // Without a name it gets a unique one made from "MID_" and the parent's name.
    static UMaterialInstanceDynamic* Create(UMaterialInterface* Parent, UObject* Outer, FName Name = NAME_None);

    UMaterialInterface* GetBaseMaterial() override { return Parent ? Parent->GetBaseMaterial() : this; }
    // The parent's parameters (the values set here are not declarations).
    bool GetScalarParameterDefaultValue(FName ParameterName, float& OutValue) const override
    {
        return Parent && Parent != this && Parent->GetScalarParameterDefaultValue(ParameterName, OutValue);
    }
    int32 GetScalarParameterPrimitiveDataIndex(FName ParameterName) const override
    {
        return Parent && Parent != this ? Parent->GetScalarParameterPrimitiveDataIndex(ParameterName) : INDEX_NONE;
    }
    // The parent's parameter, its value taken from this instance when one was set here and
    // instance overrides are asked for.
    bool GetParameterValue(EMaterialParameterType Type, const FMemoryImageMaterialParameterInfo& ParameterInfo,
                           FMaterialParameterMetadata& OutResult,
                           EMaterialGetParameterValueFlags Flags = EMaterialGetParameterValueFlags::Default) const override;

    void SetScalarParameterValue(FName ParameterName, float Value) { ScalarParameterValues.Add(ParameterName, Value); }
    void SetVectorParameterValue(FName ParameterName, const FLinearColor& Value) { VectorParameterValues.Add(ParameterName, Value); }
    void SetTextureParameterValue(FName ParameterName, UTexture* Value) { TextureParameterValues.Add(ParameterName, Value); }
    // The value set, or the default given when none was.
    float K2_GetScalarParameterValue(FName ParameterName, float Default = 0.0f) const;
    FLinearColor K2_GetVectorParameterValue(FName ParameterName, const FLinearColor& Default = FLinearColor()) const;
    UTexture* K2_GetTextureParameterValue(FName ParameterName) const;
    bool HasScalarParameterValue(FName ParameterName) const { return ScalarParameterValues.Contains(ParameterName); }
    void ClearParameterValues();

    TObjectPtr<UMaterialInterface> Parent;
    TMap<FName, float> ScalarParameterValues;
    TMap<FName, FLinearColor> VectorParameterValues;
    TMap<FName, TObjectPtr<UTexture>> TextureParameterValues;
};
