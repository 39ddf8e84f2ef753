#pragma once

#include "CoreMinimal.h"
#include "Metadata/PCGMetadata.h"
#include "PCGSettings.h"
#include "UObject/SoftObjectPath.h"

// Nodes whose output is written in the graph itself: constant attribute sets (asset paths, weights,
// a start location) and small point patterns, for the nodes that read such inputs.

// One column of a constant attribute set: its name, its type and one value per entry, as text.
// Numbers are written as JSON numbers would be; booleans "true"/"false"; 2D and 3D vectors as
// comma-separated components ("100, 200, 0").
struct FTarnwickPCGSettingsAttribute
{
    DECLARE_STRUCT(FTarnwickPCGSettingsAttribute)

    FName Name;
    EPCGMetadataTypes Type = EPCGMetadataTypes::String;
    TArray<FString> Values;
};

// An attribute set on "Out" with one entry per value of its columns (every column gives the same
// number of values). Asset paths are loaded as the set is made, so that the nodes reading them find
// the assets in memory. A column that cannot be made (no name, a name used twice, a type it cannot
// hold, a value that does not read as its type, a count unlike the others) is reported as an error
// and nothing is output.
class UTarnwickPCGCreateAttributeSetSettings : public UPCGSettings
{
    DECLARE_CLASS(UTarnwickPCGCreateAttributeSetSettings, UPCGSettings)

public:
    TArray<FTarnwickPCGSettingsAttribute> Attributes;

    TArray<FPCGPinProperties> InputPinProperties() const override { return {}; }
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

// One point on "Out" per offset, at the offset (a pattern that other nodes move into place), each
// with its own row and a seed from its position.
class UTarnwickPCGCreatePointsSettings : public UPCGSettings
{
    DECLARE_CLASS(UTarnwickPCGCreatePointsSettings, UPCGSettings)

public:
    TArray<FVector> Offsets;
    // Half size of each point's bounds.
    float PointExtent = 50.0f;

    TArray<FPCGPinProperties> InputPinProperties() const override { return {}; }
    FPCGElementPtr CreateElement() const override;
};

namespace TarnwickPCGSettingsData
{
// Fills Target with the columns (one entry per value); false with Error set, and Target left with
// whatever was made before the fault, when a column cannot be made.
bool BuildAttributeSet(const TArray<FTarnwickPCGSettingsAttribute>& Attributes, UPCGMetadata& Target, FString& Error);
}
