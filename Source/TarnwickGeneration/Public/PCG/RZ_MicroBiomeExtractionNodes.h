#pragma once

#include "CoreMinimal.h"
#include "PCGSettings.h"

// Nodes that flatten microbiome assets into attribute sets, one entry per element, read from the
// "InputData" sets' path columns; the output is on "OutputData".

// One entry per microbiome of the "MicroBiomes" collections (URZ_MicroBiomeCollection).
class URZ_ExtractBiomeEntries : public UPCGSettings
{
    DECLARE_CLASS(URZ_ExtractBiomeEntries, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

// One entry per asset entry of the "MicroBiomeData" collections (UPCGMicroBiomeDataCollection).
class URZ_ExtractAssetEntries : public UPCGSettings
{
    DECLARE_CLASS(URZ_ExtractAssetEntries, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

// One entry per child entry, with the position of its asset entry ("ParentIndex").
class URZ_ExtractChildEntries : public UPCGSettings
{
    DECLARE_CLASS(URZ_ExtractChildEntries, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

// One entry per wildcard of an asset entry (ChildIndex -1) or of one of its children.
class URZ_ExtractWildcardEntries : public UPCGSettings
{
    DECLARE_CLASS(URZ_ExtractWildcardEntries, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

// "MicrobiomeMetadataName": the asset name of the voxel metadata of the collection named by the first
// entry of AttributeName.
class URZ_ExtractBiomeMetadataName : public UPCGSettings
{
    DECLARE_CLASS(URZ_ExtractBiomeMetadataName, UPCGSettings)

public:
    FString AttributeName = TEXT("Microbiome_List");

    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

// "IsWaterBiome" (on the pin of that name): the water flag of the collection named by the first entry
// of AttributeName.
class URZ_ExtractIsWaterBiome : public UPCGSettings
{
    DECLARE_CLASS(URZ_ExtractIsWaterBiome, UPCGSettings)

public:
    FString AttributeName = TEXT("Microbiome_List");

    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};
