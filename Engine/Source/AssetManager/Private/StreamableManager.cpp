/*
 * Runs the life of a load request, from creation through queueing, loading and callbacks to
 * release. The manager builds a shared handle and either loads it at once, posts it to the game
 * thread's task queue or leaves it stalled; every route that loads ends in CompleteLoad. A request
 * ends once, as completed or cancelled, and the ended state turns later calls and late tasks into
 * no-ops. The manager sees its handles through weak pointers and owns only the managed ones, while
 * handles point back to it raw, so its destructor must clear that link. Garbage collection reaches
 * loaded objects through the handles that are still active.
 */
#include "Engine/StreamableManager.h"

#include "Async/Async.h"

DEFINE_LOG_CATEGORY(LogAssetManager);
DEFINE_LOG_CATEGORY(LogStreamableManager);

// ---------------------------------------------------------------------------------------------
// FStreamableHandle

FStreamableHandle::~FStreamableHandle() = default;

void FStreamableHandle::CompleteLoad()
{
    // A queued task may arrive after a wait or a cancel has already ended the request; it stops
    // here, so the delegate cannot be raised twice.
    if (!IsLoadingInProgress()) return;
    // Keeps this handle alive while the delegate runs, even if the last outside reference drops.
    const TSharedPtr<FStreamableHandle> KeepAlive = shared_from_this();
    bStalled = false;
    LoadedObjects.Reset();
    NumFailedLoads = 0;
    for (const FSoftObjectPath& Path : RequestedPaths)
    {
        UObject* Object = Path.ResolveObject();
        if (!Object) Object = Path.TryLoad();
        if (!Object)
        {
            ++NumFailedLoads;
            UE_LOG(LogStreamableManager, Warning, TEXT("Failed attempt to load %s"), *Path.ToString());
        }
        // Failures are stored as null too, which keeps LoadedObjects index for index with
        // RequestedPaths. IsAsyncLoadComplete depends on that.
        LoadedObjects.Add(Object);
    }
    // Set before the delegate runs, so the callback can read the loaded objects, and a nested wait
    // or cancel returns at once.
    bLoadCompleted = true;
    // Both delegates are emptied before the call, so the handle no longer holds whatever they
    // captured, which could include a reference to the handle itself.
    FStreamableDelegate Delegate = std::move(CompleteDelegate);
    CompleteDelegate.Unbind();
    CancelDelegate.Unbind();
    Delegate.ExecuteIfBound();
}

void FStreamableHandle::QueueLoad()
{
    if (bQueued || !IsLoadingInProgress()) return;
    // Never reset, so a handle posts at most one task in its life.
    bQueued = true;
    // The pending task holds no strong reference: dropping the last handle abandons the load.
    std::weak_ptr<FStreamableHandle> Weak = weak_from_this();
    AsyncTask(ENamedThreads::GameThread,
              [Weak]()
              {
                  if (const TSharedPtr<FStreamableHandle> Handle = Weak.lock()) Handle->CompleteLoad();
              });
}

EAsyncPackageState::Type FStreamableHandle::WaitUntilComplete(float Timeout, bool bStartStalledHandles)
{
    // A cancelled request answers Complete as well; WasCanceled tells the two apart.
    if (!IsLoadingInProgress()) return EAsyncPackageState::Complete;
    if (bStalled && !bStartStalledHandles) return EAsyncPackageState::TimeOut;
    CompleteLoad();
    return EAsyncPackageState::Complete;
}

void FStreamableHandle::CancelHandle()
{
    if (!IsLoadingInProgress()) return;
    // ForgetHandle below may drop the manager's reference, which can be the last one, while this
    // method still has members to use.
    const TSharedPtr<FStreamableHandle> KeepAlive = shared_from_this();
    bCanceled = true;
    bStalled = false;
    CompleteDelegate.Unbind();
    FStreamableDelegate Delegate = std::move(CancelDelegate);
    CancelDelegate.Unbind();
    // Done before the delegate, so a callback that asks for the managed count no longer finds this
    // handle in it.
    if (OwningManager) OwningManager->ForgetHandle(*this);
    Delegate.ExecuteIfBound();
}

void FStreamableHandle::ReleaseHandle()
{
    if (bReleased) return;
    const TSharedPtr<FStreamableHandle> KeepAlive = shared_from_this();
    if (IsLoadingInProgress()) CancelHandle();
    // Makes IsActive() false, which is what stops AddReferencedObjects from reporting this
    // handle's objects.
    bReleased = true;
    if (OwningManager) OwningManager->ForgetHandle(*this);
}

void FStreamableHandle::StartStalledHandle()
{
    if (!bStalled || !IsLoadingInProgress()) return;
    bStalled = false;
    QueueLoad();
}

bool FStreamableHandle::BindCompleteDelegate(FStreamableDelegate NewDelegate)
{
    // On false the new delegate is discarded without being raised, so a caller that binds late
    // must handle the finished request itself.
    if (!IsLoadingInProgress()) return false;
    CompleteDelegate = std::move(NewDelegate);
    return true;
}

bool FStreamableHandle::BindCancelDelegate(FStreamableDelegate NewDelegate)
{
    if (!IsLoadingInProgress()) return false;
    CancelDelegate = std::move(NewDelegate);
    return true;
}

UObject* FStreamableHandle::GetLoadedAsset() const
{
    // Only the first path counts: if it failed, the answer is null even when later paths loaded.
    if (!bLoadCompleted || LoadedObjects.IsEmpty()) return nullptr;
    UObject* Object = LoadedObjects[0].Get();
    return IsValid(Object) ? Object : nullptr;
}

void FStreamableHandle::GetLoadedAssets(TArray<UObject*>& OutLoadedAssets) const
{
    // Appends without clearing the array. Failed paths are left out, so with three paths and one
    // failure two objects are added and positions no longer match the requested paths.
    ForEachLoadedAsset([&OutLoadedAssets](UObject* Object) { OutLoadedAssets.Add(Object); });
}

void FStreamableHandle::ForEachLoadedAsset(TFunctionRef<void(UObject*)> Operation) const
{
    if (!bLoadCompleted) return;
    for (const TObjectPtr<UObject>& Object : LoadedObjects)
    {
        if (IsValid(Object.Get())) Operation(Object.Get());
    }
}

void FStreamableHandle::GetRequestedAssets(TArray<FSoftObjectPath>& OutAssetList, bool bIncludeChildHandles) const
{
    for (const FSoftObjectPath& Path : RequestedPaths) OutAssetList.Add(Path);
}

// ---------------------------------------------------------------------------------------------
// FStreamableManager

FStreamableManager::~FStreamableManager()
{
    for (const std::weak_ptr<FStreamableHandle>& Weak : Handles)
    {
        // Handles held by callers can outlive the manager; with the link cleared, their cancel and
        // release skip ForgetHandle.
        if (const TSharedPtr<FStreamableHandle> Handle = Weak.lock()) Handle->OwningManager = nullptr;
    }
}

TSharedPtr<FStreamableHandle> FStreamableManager::MakeHandle(TArray<FSoftObjectPath>&& Targets, FStreamableDelegate&& Delegate,
                                                             int32 Priority, bool bManageActiveHandle, FString&& DebugName)
{
    // Handles must be owned by a shared pointer, since completing, cancelling and releasing call
    // shared_from_this().
    TSharedPtr<FStreamableHandle> Handle = std::make_shared<FStreamableHandle>();
    Handle->OwningManager = this;
    Handle->Priority = Priority;
    Handle->DebugName = std::move(DebugName);
    Handle->CompleteDelegate = std::move(Delegate);
    Handle->bManaged = bManageActiveHandle;
    for (FSoftObjectPath& Path : Targets)
    {
        if (Path.IsNull())
        {
            UE_LOG(LogStreamableManager, Warning, TEXT("%s: a null path was asked for and is skipped"), *Handle->DebugName);
            continue;
        }
        // Duplicates collapse onto their first position: A, null, B, A becomes A, B. If nothing
        // remains, the request still completes, with no failures and a null GetLoadedAsset().
        if (!Handle->RequestedPaths.Contains(Path)) Handle->RequestedPaths.Add(std::move(Path));
    }
    // Expired entries are pruned only here, so every other walk over Handles must check the result
    // of lock().
    Handles.RemoveAll([](const std::weak_ptr<FStreamableHandle>& Weak) { return Weak.expired(); });
    Handles.Add(Handle);
    // Completion does not remove this reference: a managed handle keeps its objects referenced
    // until ReleaseHandle is called.
    if (bManageActiveHandle) ManagedHandles.Add(Handle);
    return Handle;
}

TSharedPtr<FStreamableHandle> FStreamableManager::RequestAsyncLoad(TArray<FSoftObjectPath> TargetsToStream, FStreamableDelegate DelegateToCall,
                                                                   int32 Priority, bool bManageActiveHandle, bool bStartStalled,
                                                                   FString DebugName)
{
    TSharedPtr<FStreamableHandle> Handle =
        MakeHandle(std::move(TargetsToStream), std::move(DelegateToCall), Priority, bManageActiveHandle, std::move(DebugName));
    if (bStartStalled) Handle->bStalled = true;
    else Handle->QueueLoad();
    return Handle;
}

TSharedPtr<FStreamableHandle> FStreamableManager::RequestAsyncLoad(const FSoftObjectPath& TargetToStream, FStreamableDelegate DelegateToCall,
                                                                   int32 Priority, bool bManageActiveHandle, bool bStartStalled,
                                                                   FString DebugName)
{
    TArray<FSoftObjectPath> Targets;
    Targets.Add(TargetToStream);
    return RequestAsyncLoad(std::move(Targets), std::move(DelegateToCall), Priority, bManageActiveHandle, bStartStalled, std::move(DebugName));
}

TSharedPtr<FStreamableHandle> FStreamableManager::RequestSyncLoad(TArray<FSoftObjectPath> TargetsToStream, bool bManageActiveHandle, FString DebugName)
{
    TSharedPtr<FStreamableHandle> Handle =
        MakeHandle(std::move(TargetsToStream), FStreamableDelegate(), DefaultAsyncLoadPriority, bManageActiveHandle, std::move(DebugName));
    Handle->CompleteLoad();
    return Handle;
}

TSharedPtr<FStreamableHandle> FStreamableManager::RequestSyncLoad(const FSoftObjectPath& TargetToStream, bool bManageActiveHandle, FString DebugName)
{
    TArray<FSoftObjectPath> Targets;
    Targets.Add(TargetToStream);
    return RequestSyncLoad(std::move(Targets), bManageActiveHandle, std::move(DebugName));
}

UObject* FStreamableManager::LoadSynchronous(const FSoftObjectPath& Target, bool bManageActiveHandle, TSharedPtr<FStreamableHandle>* RequestHandlePointer)
{
    // Returns before RequestHandlePointer is written, so the caller's pointer keeps its earlier
    // value.
    if (Target.IsNull()) return nullptr;
    TSharedPtr<FStreamableHandle> Handle = RequestSyncLoad(Target, bManageActiveHandle, FString(TEXT("LoadSynchronous")));
    // Read before the handle is moved out below. If the request is unmanaged and no pointer was
    // passed, the handle dies on return and the manager stops referencing the object, so the
    // caller must keep it referenced.
    UObject* Loaded = Handle->GetLoadedAsset();
    if (RequestHandlePointer) *RequestHandlePointer = std::move(Handle);
    return Loaded;
}

bool FStreamableManager::IsAsyncLoadComplete(const FSoftObjectPath& Target) const
{
    for (const std::weak_ptr<FStreamableHandle>& Weak : Handles)
    {
        const TSharedPtr<FStreamableHandle> Handle = Weak.lock();
        if (!Handle || !Handle->IsActive() || !Handle->HasLoadCompleted()) continue;
        const int32 Index = Handle->RequestedPaths.Find(Target);
        // The index is valid because a completed handle has one entry per path. A null entry does
        // not end the search, as another handle may have loaded the same path.
        if (Index != INDEX_NONE && IsValid(Handle->LoadedObjects[Index].Get())) return true;
    }
    return false;
}

int32 FStreamableManager::GetNumManagedHandles() const
{
    return ManagedHandles.Num();
}

int32 FStreamableManager::GetNumLoadingHandles() const
{
    int32 Count = 0;
    for (const std::weak_ptr<FStreamableHandle>& Weak : Handles)
    {
        const TSharedPtr<FStreamableHandle> Handle = Weak.lock();
        // Stalled requests count too, although nothing has been queued for them yet.
        if (Handle && Handle->IsLoadingInProgress()) ++Count;
    }
    return Count;
}

void FStreamableManager::ForgetHandle(FStreamableHandle& Handle)
{
    // May destroy the handle if this was its last reference, so callers hold their own first. The
    // weak entry in Handles stays.
    ManagedHandles.RemoveAll([&Handle](const TSharedPtr<FStreamableHandle>& Held) { return Held.get() == &Handle; });
}

void FStreamableManager::AddReferencedObjects(FReferenceCollector& Collector)
{
    // Walks Handles rather than ManagedHandles, so objects of unmanaged requests are kept as long
    // as someone holds the handle.
    for (const std::weak_ptr<FStreamableHandle>& Weak : Handles)
    {
        const TSharedPtr<FStreamableHandle> Handle = Weak.lock();
        if (!Handle || !Handle->IsActive()) continue;
        for (TObjectPtr<UObject>& Object : Handle->LoadedObjects) Collector.AddReferencedObject(Object);
    }
}
