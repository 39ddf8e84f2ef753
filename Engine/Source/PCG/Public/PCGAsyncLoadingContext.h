#pragma once

#include "CoreMinimal.h"
#include "UObject/GCObject.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPath.h"

struct FPCGContext;

// One load of assets for an element, made without holding the thread: an asynchronous request is
// loaded on the element's next step (the scheduler steps an unfinished element again on its next
// pass), a synchronous one at once. What it loaded stays referenced until the state is destroyed
// with its context. Game thread only, as the scheduler runs elements.
class FPCGAsyncLoadState : public FGCObject
{
public:
    // The first call records Paths (empty ones dropped, each path once) and answers whether the load
    // has completed: at once when it is synchronous or has nothing to load. Later calls ignore their
    // paths; one made after an asynchronous request loads what it asked for and answers true.
    bool RequestLoad(TArray<FSoftObjectPath> Paths, bool bAsynchronous = true);
    bool WasLoadRequested() const { return bLoadRequested; }
    bool IsLoadComplete() const { return bLoadComplete; }
    const TArray<FSoftObjectPath>& GetRequestedPaths() const { return RequestedPaths; }
    // The object loaded for a requested path (null when it did not load or the load is not complete).
    UObject* GetLoadedObject(const FSoftObjectPath& Path) const;

    void AddReferencedObjects(FReferenceCollector& Collector) override;
    FString GetReferencerName() const override { return TEXT("FPCGAsyncLoadState"); }

private:
    void CompleteLoad();

    TArray<FSoftObjectPath> RequestedPaths;
    TMap<FSoftObjectPath, int32> PathIndices;
    TArray<TObjectPtr<UObject>> LoadedObjects;
    bool bLoadRequested = false;
    bool bLoadComplete = false;
};

// The loading part of an element's context: a context type derives from FPCGContext and from this.
class IPCGAsyncLoadingContext
{
public:
    virtual ~IPCGAsyncLoadingContext() = default;

    // See FPCGAsyncLoadState::RequestLoad.
    bool RequestResourceLoad(FPCGContext* ThisContext, TArray<FSoftObjectPath> ObjectsToLoad, bool bAsynchronous = true)
    {
        (void)ThisContext;
        return LoadState.RequestLoad(MoveTemp(ObjectsToLoad), bAsynchronous);
    }
    bool WasLoadRequested() const { return LoadState.WasLoadRequested(); }
    const FPCGAsyncLoadState& GetLoadState() const { return LoadState; }

protected:
    FPCGAsyncLoadState LoadState;
};
