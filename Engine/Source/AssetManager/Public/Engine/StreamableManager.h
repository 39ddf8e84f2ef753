#pragma once

#include "CoreMinimal.h"
#include "Engine/AssetManagerTypes.h"
#include "UObject/GCObject.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/SoftObjectPtr.h"
#include "Templates/Function.h"

#include <memory>

class FStreamableManager;

// One load request of a streamable manager, shared between the manager and whoever asked. A request
// is loading until it completes (every path was loaded, or found missing) or is cancelled. While the
// handle is active (not released) the manager keeps its loaded objects from being collected.
//
// Asynchronous requests complete on a later frame, from the game thread's task queue; a request
// that was started stalled waits for StartStalledHandle (or a wait) before it is queued.
struct FStreamableHandle : public std::enable_shared_from_this<FStreamableHandle>
{
    FStreamableHandle() = default;
    ~FStreamableHandle();
    FStreamableHandle(const FStreamableHandle&) = delete;
    FStreamableHandle& operator=(const FStreamableHandle&) = delete;

    bool HasLoadCompleted() const { return bLoadCompleted; }
    bool WasCanceled() const { return bCanceled; }
    bool IsLoadingInProgress() const { return !bLoadCompleted && !bCanceled; }
    // Neither cancelled nor released: the manager keeps the loaded objects.
    bool IsActive() const { return !bCanceled && !bReleased; }
    bool IsStalled() const { return bStalled; }
    // True when the request has ended and at least one requested path gave no object.
    bool HasLoadFailed() const { return bLoadCompleted && NumFailedLoads > 0; }
    int32 GetNumFailedLoads() const { return NumFailedLoads; }
    const FString& GetDebugName() const { return DebugName; }

    // Loads whatever is still outstanding right now (the timeout is not needed: loading here is
    // synchronous) and raises the completion delegate before returning. A stalled handle is only
    // started when bStartStalledHandles is set; otherwise the wait answers TimeOut.
    EAsyncPackageState::Type WaitUntilComplete(float Timeout = 0.0f, bool bStartStalledHandles = true);

    // Stops a request that is still loading: the completion delegate is not raised, the cancel
    // delegate is. Nothing for a request that has ended.
    void CancelHandle();
    // Stops keeping the loaded objects; a request still loading is cancelled first.
    void ReleaseHandle();
    // Queues a stalled request for loading.
    void StartStalledHandle();

    // Replaces the delegate raised on completion. False for a handle that has already ended.
    bool BindCompleteDelegate(FStreamableDelegate NewDelegate);
    bool BindCancelDelegate(FStreamableDelegate NewDelegate);

    // The first requested object once loaded (null when missing, cancelled or not loaded yet).
    UObject* GetLoadedAsset() const;
    template <typename T>
    T* GetLoadedAsset() const
    {
        return Cast<T>(GetLoadedAsset());
    }
    // The objects loaded for the requested paths, one entry per path that gave an object.
    void GetLoadedAssets(TArray<UObject*>& OutLoadedAssets) const;
    void ForEachLoadedAsset(TFunctionRef<void(UObject*)> Operation) const;
    // The paths asked for, in the order given. Child handles are not used by this manager; the flag
    // is kept for the callers that ask for them.
    void GetRequestedAssets(TArray<FSoftObjectPath>& OutAssetList, bool bIncludeChildHandles = true) const;
    const TArray<FSoftObjectPath>& GetRequestedPaths() const { return RequestedPaths; }

private:
    friend class FStreamableManager;

    // Loads every path now; raises the completion delegate. Nothing when already ended.
    void CompleteLoad();
    // Posts the load to the game thread's queue (once); it runs only if the handle is still alive.
    void QueueLoad();

    FStreamableManager* OwningManager = nullptr;
    TArray<FSoftObjectPath> RequestedPaths;
    // One entry per requested path (null where the load failed), filled on completion.
    TArray<TObjectPtr<UObject>> LoadedObjects;
    FStreamableDelegate CompleteDelegate;
    FStreamableDelegate CancelDelegate;
    FString DebugName;
    int32 Priority = 0;
    int32 NumFailedLoads = 0;
    bool bLoadCompleted = false;
    bool bCanceled = false;
    bool bReleased = false;
    bool bStalled = false;
    bool bQueued = false;
    bool bManaged = false;
};

// Loads objects by soft path, synchronously or over later frames, and keeps what active handles
// loaded referenced. Objects come from memory or from the registered asset loaders (the content
// folder's JSON assets among them). Game thread only.
class FStreamableManager : public FGCObject
{
public:
    static constexpr int32 DefaultAsyncLoadPriority = 0;
    static constexpr int32 AsyncLoadHighPriority = 100;

    FStreamableManager() = default;
    ~FStreamableManager() override;
    FStreamableManager(const FStreamableManager&) = delete;
    FStreamableManager& operator=(const FStreamableManager&) = delete;

    // Starts an asynchronous load. Null paths are dropped (with a warning); a request left with no
    // path ends at once and its delegate is raised on the next frame like any other. With
    // bManageActiveHandle the manager holds the handle until it ends, so the caller may drop it;
    // otherwise a request whose last handle is dropped before it ends is abandoned.
    TSharedPtr<FStreamableHandle> RequestAsyncLoad(TArray<FSoftObjectPath> TargetsToStream,
                                                   FStreamableDelegate DelegateToCall = FStreamableDelegate(),
                                                   int32 Priority = DefaultAsyncLoadPriority, bool bManageActiveHandle = false,
                                                   bool bStartStalled = false,
                                                   FString DebugName = FString(TEXT("RequestAsyncLoad ArrayDelegate")));
    TSharedPtr<FStreamableHandle> RequestAsyncLoad(const FSoftObjectPath& TargetToStream,
                                                   FStreamableDelegate DelegateToCall = FStreamableDelegate(),
                                                   int32 Priority = DefaultAsyncLoadPriority, bool bManageActiveHandle = false,
                                                   bool bStartStalled = false,
                                                   FString DebugName = FString(TEXT("RequestAsyncLoad SingleDelegate")));

    // Loads now; the handle has ended when it is returned (its delegate, if any, already raised).
    TSharedPtr<FStreamableHandle> RequestSyncLoad(TArray<FSoftObjectPath> TargetsToStream, bool bManageActiveHandle = false,
                                                  FString DebugName = FString(TEXT("RequestSyncLoad Array")));
    TSharedPtr<FStreamableHandle> RequestSyncLoad(const FSoftObjectPath& TargetToStream, bool bManageActiveHandle = false,
                                                  FString DebugName = FString(TEXT("RequestSyncLoad Single")));

    // The object at Target, loaded now when it is not in memory; null when nothing provides it.
    UObject* LoadSynchronous(const FSoftObjectPath& Target, bool bManageActiveHandle = false,
                             TSharedPtr<FStreamableHandle>* RequestHandlePointer = nullptr);
    template <typename T>
    T* LoadSynchronous(const FSoftObjectPath& Target, bool bManageActiveHandle = false,
                       TSharedPtr<FStreamableHandle>* RequestHandlePointer = nullptr)
    {
        return Cast<T>(LoadSynchronous(Target, bManageActiveHandle, RequestHandlePointer));
    }
    template <typename T>
    T* LoadSynchronous(const TSoftObjectPtr<T>& Target, bool bManageActiveHandle = false,
                       TSharedPtr<FStreamableHandle>* RequestHandlePointer = nullptr)
    {
        return Cast<T>(LoadSynchronous(Target.ToSoftObjectPath(), bManageActiveHandle, RequestHandlePointer));
    }
    template <typename T>
    UClass* LoadSynchronous(const TSoftClassPtr<T>& Target, bool bManageActiveHandle = false,
                            TSharedPtr<FStreamableHandle>* RequestHandlePointer = nullptr)
    {
        UClass* Class = Cast<UClass>(LoadSynchronous(Target.ToSoftObjectPath(), bManageActiveHandle, RequestHandlePointer));
        return Class && Class->IsChildOf(T::StaticClass()) ? Class : nullptr;
    }

    // Whether an active request of this manager covers the path and has loaded it.
    bool IsAsyncLoadComplete(const FSoftObjectPath& Target) const;
    // The handles this manager holds for their requests (managed ones), still loading or ended.
    int32 GetNumManagedHandles() const;
    // Every live handle of this manager (managed or not) that is still loading.
    int32 GetNumLoadingHandles() const;

    void AddReferencedObjects(FReferenceCollector& Collector) override;
    FString GetReferencerName() const override { return TEXT("FStreamableManager"); }

private:
    friend struct FStreamableHandle;

    TSharedPtr<FStreamableHandle> MakeHandle(TArray<FSoftObjectPath>&& Targets, FStreamableDelegate&& Delegate, int32 Priority,
                                             bool bManageActiveHandle, FString&& DebugName);
    void ForgetHandle(FStreamableHandle& Handle);

    // Every handle made by this manager that is still alive, weakly.
    TArray<std::weak_ptr<FStreamableHandle>> Handles;
    // Requests the manager holds for their callers until they end (and, once ended, until released).
    TArray<TSharedPtr<FStreamableHandle>> ManagedHandles;
};
