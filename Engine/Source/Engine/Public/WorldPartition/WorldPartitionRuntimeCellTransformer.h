#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class ULevel;

// Changes the level of a world-partition cell as the cell loads, before its actors join the world.
// The stand-in streams no world-partition cells, so nothing calls Transform; subclasses keep what
// they are configured with.
class UWorldPartitionRuntimeCellTransformer : public UObject
{
    DECLARE_CLASS(UWorldPartitionRuntimeCellTransformer, UObject)

public:
    UWorldPartitionRuntimeCellTransformer() = default;

    virtual void Transform(ULevel* InLevel) {}
};
