#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Math/Box.h"
#include "Math/IntVector.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPtr.h"

class UPCGComponent;

// The actor of one runtime grid cell: it owns the cell's local components, one per original runtime
// component that generates there. The scheduler spawns it with the cell's first local component and
// destroys it with the last.
class APCGPartitionActor : public AActor
{
    DECLARE_CLASS(APCGPartitionActor, AActor)

public:
    APCGPartitionActor();

    FIntVector GetGridCoord() const { return GridCoord; }
    uint32 GetPCGGridSize() const { return PCGGridSize; }
    // The cell's box in the world (Z unbounded in practice: the originals' boxes give it).
    FBox GetFixedBounds() const;
    UPCGComponent* GetOriginalComponent(const UPCGComponent* LocalComponent) const;
    UPCGComponent* GetLocalComponent(const UPCGComponent* OriginalComponent) const;

    // True for the partition actors the runtime scheduler spawned for its cells.
    bool IsRuntimeGenerated() const { return bIsRuntimeGenerated; }

    FIntVector GridCoord = FIntVector(0, 0, 0);
    uint32 PCGGridSize = 0;
    // Each local component with the original it generates for; the original may be unloaded.
    TMap<TObjectPtr<UPCGComponent>, TSoftObjectPtr<UPCGComponent>> LocalToOriginal;

private:
    friend class UPCGSubsystem;
    bool bIsRuntimeGenerated = false;
};
