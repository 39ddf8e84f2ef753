#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "PCGData.h"

// Generated or hand-made data kept as an asset (an arrangement of points, a set of attributes).
class UPCGDataAsset : public UPrimaryDataAsset
{
    DECLARE_CLASS(UPCGDataAsset, UPrimaryDataAsset)

public:
    FPCGDataCollection Data;

    static void AddReferencedObjects(UObject* InThis, class FReferenceCollector& Collector);
};
