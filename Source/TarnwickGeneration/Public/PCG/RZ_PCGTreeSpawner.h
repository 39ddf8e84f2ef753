#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGSettings.h"

// Repeats the pattern of "ResourcePoints" around every trunk of "TrunkPoints": for each trunk set and
// each resource set, one "ResourcePoints" output holding the resource points moved by each trunk's
// location in turn (trunk-major), keeping their attributes.
class URZ_PCGTreeSpawner : public UPCGSettings
{
    DECLARE_CLASS(URZ_PCGTreeSpawner, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};
