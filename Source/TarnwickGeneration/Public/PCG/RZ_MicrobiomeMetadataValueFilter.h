#pragma once

#include "CoreMinimal.h"
#include "PCGSettings.h"

// Keeps the "Points" where the microbiome named by "MicrobiomeMetadataName" of the "Metadata" set has
// a value strictly above every other microbiome's (attributes named after the microbiomes' voxel
// metadata assets). Output on "OutputPoints".
class URZ_MicrobiomeMetadataValueFilter : public UPCGSettings
{
    DECLARE_CLASS(URZ_MicrobiomeMetadataValueFilter, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

namespace RZMicroBiomeCollections
{
// The names of the microbiomes: the object names of the voxel metadata of every loaded microbiome data
// collection (collections without one left out), sorted and without repeats.
TArray<FName> GetMicroBiomeMetadataNames();
}
