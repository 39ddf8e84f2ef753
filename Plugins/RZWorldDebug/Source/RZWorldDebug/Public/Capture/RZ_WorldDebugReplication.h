#pragma once

// The replication side of the capture: which kind of replicated actor a class makes. The provider
// "native.Replication" stores the kind in every replicated-actor observation; the map, the legend
// and the inspector group and draw by it.

#include "CoreMinimal.h"
#include "Model/RZ_WorldDebugEnums.h"

class UClass;

// The kind of the nearest listed class of the chain (the class itself, then its super classes), from
// a fixed table of 28 class paths built once; Other when no class of the chain is listed or the class is null.
ERZ_WorldDebugNetKind GetWorldDebugNetKindOfClass(const UClass* Class);
inline ERZ_WorldDebugNetKind ClassifyWorldDebugNetKind(const UClass* Class)
{
    return GetWorldDebugNetKindOfClass(Class);
}
