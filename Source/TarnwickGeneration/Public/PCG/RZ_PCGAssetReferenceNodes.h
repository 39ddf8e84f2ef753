#pragma once

#include "CoreMinimal.h"
#include "PCGSettings.h"

class UPCGMetadata;

// Replaces every asset reference of the "In" sets with its snapshot copy for the save version the
// generating cell was made under ("/Game/Versioning/A/A_CL-V.A_CL-V" for asset A), when such a copy
// exists; runs for the local components of partition cells.
class URZ_GetSnapshotAssets : public UPCGSettings
{
    DECLARE_CLASS(URZ_GetSnapshotAssets, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

// "Name": the asset name of the object path in AttributeName (first entry) of each "InputData" set.
class URZ_GetNameFromSoftObjectPath : public UPCGSettings
{
    DECLARE_CLASS(URZ_GetNameFromSoftObjectPath, UPCGSettings)

public:
    FString AttributeName = TEXT("MetadataName");

    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

namespace RZSnapshotAssets
{
// "/Game/Versioning/A/A_CL-V.A_CL-V" for the asset name A and version V.
FString VersionedPath(const FString& AssetName, int32 Version);
// The asset name of an object path ("Rock01" for "/Game/Props/Rock01.Rock01"); empty for text that
// is no object path.
FString AssetNameOfPath(const FString& Path);
// Output gets Input's entries and, for each asset reference attribute of Input, the attribute with every
// entry's reference replaced by its versioned copy where Exists says one is there. Attributes that hold
// no asset references are left out with a warning.
void ReplaceWithSnapshots(const UPCGMetadata& Input, int32 Version, UPCGMetadata& Output, bool (*Exists)(const FString&));
}
