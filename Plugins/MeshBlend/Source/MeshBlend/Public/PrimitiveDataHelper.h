#pragma once

// Per-instance custom data of instanced static mesh components. Game thread only.

#include "CoreMinimal.h"

class UPrimitiveComponent;
class UInstancedStaticMeshComponent;

struct FPrimitiveDataHelper
{
    // Makes an instanced static mesh component hold at least DataIndex + 1 custom data floats per
    // instance: each instance keeps its floats and gets zeros after them. Nothing for any other
    // component (ordinary custom primitive data grows when it is set), a null one or a negative index.
    // The render state is not touched.
    static void EnsurePrimitiveDataSlot(UPrimitiveComponent* Component, int32 DataIndex);
    // Sets one custom data float of one instance without marking the render state dirty. Nothing
    // when the instance or the index is not held (EnsurePrimitiveDataSlot makes room first).
    static void SetInstanceCustomDataValue(UInstancedStaticMeshComponent* Component, int32 InstanceIndex, int32 DataIndex, float Value);
};
