/*
 * Loads a set of soft paths once. RequestLoad drops empty and repeated paths, then either loads at
 * once or returns false and leaves the loading to the next call, whose paths are ignored. Until
 * that is done, GetLoadedObject returns null.
 */
#include "PCGAsyncLoadingContext.h"

#include "UObject/GarbageCollection.h"

bool FPCGAsyncLoadState::RequestLoad(TArray<FSoftObjectPath> Paths, bool bAsynchronous)
{
    if (bLoadRequested)
    {
        if (!bLoadComplete) CompleteLoad();
        return true;
    }
    bLoadRequested = true;
    for (const FSoftObjectPath& Path : Paths)
    {
        if (Path.IsNull() || PathIndices.Contains(Path)) continue;
        PathIndices.Add(Path, RequestedPaths.Add(Path));
    }
    if (!bAsynchronous || RequestedPaths.IsEmpty())
    {
        CompleteLoad();
        return true;
    }
    return false;
}

UObject* FPCGAsyncLoadState::GetLoadedObject(const FSoftObjectPath& Path) const
{
    if (!bLoadComplete) return nullptr;
    const int32* Index = PathIndices.Find(Path);
    return Index ? LoadedObjects[*Index].Get() : nullptr;
}

void FPCGAsyncLoadState::CompleteLoad()
{
    LoadedObjects.Reset();
    // A failed load still adds its null, so LoadedObjects keeps the order of RequestedPaths and
    // the indices in PathIndices stay valid.
    for (const FSoftObjectPath& Path : RequestedPaths) LoadedObjects.Add(Path.TryLoad());
    bLoadComplete = true;
}

void FPCGAsyncLoadState::AddReferencedObjects(FReferenceCollector& Collector)
{
    for (TObjectPtr<UObject>& Object : LoadedObjects) Collector.AddReferencedObject(Object);
}
