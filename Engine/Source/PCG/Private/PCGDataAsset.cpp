/*
 * Reports the object references held inside the asset's data to the garbage collector, then lets
 * the parent class report its own.
 */
#include "PCGDataAsset.h"

#include "UObject/GCObject.h"
#include "UObject/ReflectionBuilder.h"

void UPCGDataAsset::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    const UPCGDataAsset* This = static_cast<UPCGDataAsset*>(InThis);
    This->Data.AddReferencedObjects(Collector, This);
    Super::AddReferencedObjects(InThis, Collector);
}

IMPLEMENT_CLASS(UPCGDataAsset);
