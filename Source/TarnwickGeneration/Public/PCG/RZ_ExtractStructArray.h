#pragma once

#include "CoreMinimal.h"
#include "PCGSettings.h"

class UPCGMetadata;

// For each asset named by AssetAttributeName in the "InputData" entries: one attribute set with an
// entry per element of the inner array ArrayPropertyName of every element of the asset's array
// StructArrayPropertyName, the inner element's fields as attributes with "ParentIndex" and
// "ArrayIndex". Output on "OutputData".
class URZ_ExtractStructArray : public UPCGSettings
{
    DECLARE_CLASS(URZ_ExtractStructArray, UPCGSettings)

public:
    FName AssetAttributeName = FName(TEXT("CaveAssetCollection"));
    FName StructArrayPropertyName = FName(TEXT("CaveAssets"));
    FName ArrayPropertyName = FName(TEXT("Wildcards"));

    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

namespace RZExtractStructArray
{
// Writes the entries of Object's nested arrays into Target; false, with an error, when the
// properties are missing or are no arrays of structures.
bool Extract(const FPCGContext* Context, const UObject& Object, FName OuterName, FName InnerName, UPCGMetadata& Target);
}
