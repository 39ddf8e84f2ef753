// Mark and sweep over the global object array.

#include "ObjectSystemPrivate.h"

#include "Async/TaskGraphInterfaces.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "UObject/Class.h"
#include "UObject/Object.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace
{
uint32 GGCEpoch = 0;
int32 GNumCollections = 0;

struct FGCObjectRegistry
{
    std::mutex Mutex;
    std::vector<FGCObject*> Objects;
};
FGCObjectRegistry& GCObjects()
{
    static auto* Registry = new FGCObjectRegistry();
    return *Registry;
}

// Flags that make an object a root of the game thread's graph.
constexpr EInternalObjectFlags GameThreadRootFlags =
    EInternalObjectFlags::RootSet | EInternalObjectFlags::Native | EInternalObjectFlags::PendingConstruction;
constexpr bool HasAny(EInternalObjectFlags Flags, EInternalObjectFlags Wanted)
{
    return (Flags & Wanted) != EInternalObjectFlags::None;
}
// Flags that keep an object whether it is reached or not.
constexpr EInternalObjectFlags KeepInternalFlags = GameThreadRootFlags | EInternalObjectFlags::Async;

class FMarkCollector final : public FReferenceCollector
{
public:
    std::vector<UObject*> Queue;

    void Mark(UObject* Object)
    {
        FUObjectItem* Item = GUObjectArray.IndexToObject(Object->GetInternalIndex());
        if (!Item || Item->GCMark == GGCEpoch) return;
        Item->GCMark = GGCEpoch;
        Queue.push_back(Object);
    }

    void HandleObjectReference(UObject*& Ref, const UObject*, const FProperty*) override
    {
        if (!Ref) return;
        FUObjectItem* Item = GUObjectArray.IndexToObject(Ref->GetInternalIndex());
        if (!Item || Item->GetObject() != Ref)
        {
            return;
        }
        if (Item->IsGarbage() && !Item->HasAnyFlags(KeepInternalFlags))
        {
            // References to garbage are cleared, so nothing keeps pointing at what will go.
            Ref = nullptr;
            ++NumClearedReferences;
            return;
        }
        if (Item->GCMark == GGCEpoch) return;
        Item->GCMark = GGCEpoch;
        Queue.push_back(Ref);
    }
};
}

FGCObject::FGCObject()
{
    FGCObjectRegistry& R = GCObjects();
    std::lock_guard Lock(R.Mutex);
    R.Objects.push_back(this);
}

FGCObject::FGCObject(const FGCObject&) : FGCObject()
{
}

FGCObject::~FGCObject()
{
    FGCObjectRegistry& R = GCObjects();
    std::lock_guard Lock(R.Mutex);
    std::erase(R.Objects, this);
}

void FGCObject::ForEachGCObject(const std::function<void(FGCObject*)>& Operation)
{
    std::vector<FGCObject*> Copy;
    {
        FGCObjectRegistry& R = GCObjects();
        std::lock_guard Lock(R.Mutex);
        Copy = R.Objects;
    }
    for (FGCObject* O : Copy) Operation(O);
}

bool IsGarbageCollecting()
{
    return FObjectSystemPrivate::bGarbageCollecting.load(std::memory_order_acquire);
}

int32 GetNumGarbageCollections()
{
    return GNumCollections;
}

// ---------------------------------------------------------------------------------------------
// The collection lock: many threads off the game thread may hold it at once; the collector waits
// until none does, and while it waits or runs no new holder gets in.

namespace
{
class FGCLock
{
public:
    void LockAsync()
    {
        std::unique_lock Lock(Mutex);
        Changed.wait(Lock, [this] { return !bCollecting && NumWaitingCollectors == 0; });
        ++NumAsyncHolders;
    }
    void UnlockAsync()
    {
        std::lock_guard Lock(Mutex);
        if (--NumAsyncHolders == 0) Changed.notify_all();
    }
    void LockCollector()
    {
        std::unique_lock Lock(Mutex);
        ++NumWaitingCollectors;
        Changed.wait(Lock, [this] { return NumAsyncHolders == 0; });
        --NumWaitingCollectors;
        bCollecting = true;
    }
    void UnlockCollector()
    {
        {
            std::lock_guard Lock(Mutex);
            bCollecting = false;
        }
        Changed.notify_all();
    }

private:
    std::mutex Mutex;
    std::condition_variable Changed;
    int32 NumAsyncHolders = 0;
    int32 NumWaitingCollectors = 0;
    bool bCollecting = false;
};
FGCLock& GCLock()
{
    static auto* Lock = new FGCLock();
    return *Lock;
}
thread_local int32 GAsyncGuardDepth = 0;

// Holds the lock as the collector for its scope.
struct FCollectorLockScope
{
    FCollectorLockScope() { GCLock().LockCollector(); }
    ~FCollectorLockScope() { GCLock().UnlockCollector(); }
    FCollectorLockScope(const FCollectorLockScope&) = delete;
    FCollectorLockScope& operator=(const FCollectorLockScope&) = delete;
};
}

FGCScopeGuard::FGCScopeGuard() : bLocked(!IsInGameThread())
{
    if (bLocked && GAsyncGuardDepth++ == 0) GCLock().LockAsync();
}

FGCScopeGuard::~FGCScopeGuard()
{
    if (bLocked && --GAsyncGuardDepth == 0) GCLock().UnlockAsync();
}

// ---------------------------------------------------------------------------------------------
// Collection.

namespace
{
void DrainMarkQueue(FMarkCollector& Collector, bool bHandOverAsync)
{
    while (!Collector.Queue.empty())
    {
        UObject* Object = Collector.Queue.back();
        Collector.Queue.pop_back();
        if (bHandOverAsync)
        {
            // Reached from the game thread's roots: no longer the creating thread's alone.
            FUObjectItem* Item = GUObjectArray.IndexToObject(Object->GetInternalIndex());
            if (Item->HasAnyFlags(EInternalObjectFlags::Async)) Item->ClearFlags(EInternalObjectFlags::Async);
        }
        UClass* Class = Object->GetClass();
        if (Class) Collector.Mark(Class);
        if (UObject* Outer = Object->GetOuter()) Collector.Mark(Outer);
        // A type keeps its functions and its parent (both made at run time for script classes).
        if (Object->IsA(UStruct::StaticClass()))
        {
            UStruct* Struct = static_cast<UStruct*>(Object);
            for (UField* Field = Struct->Children; Field; Field = Field->Next) Collector.Mark(Field);
            if (UStruct* Super = Struct->GetSuperStruct()) Collector.Mark(Super);
        }
        if (!Class) continue;
        for (FProperty* Prop : Class->GetRefLink())
        {
            for (int32 Index = 0; Index < Prop->ArrayDim; ++Index)
            {
                Prop->CollectReferences(Prop->ContainerPtrToValuePtr<void>(Object, Index), Collector, Object);
            }
        }
        if (Class->ClassAddReferencedObjects && Class->ClassAddReferencedObjects != &UObject::AddReferencedObjects)
        {
            Class->ClassAddReferencedObjects(Object, Collector);
        }
    }
}
}

// ---------------------------------------------------------------------------------------------
// Destruction of the unreachable objects, all at once or in slices over frames. Memory is released
// only here (a purge step is part of a collection), so a pointer to a garbage object stays safe to
// test until then.

namespace
{
float GIncrementalGCTimePerFrame = 0.002f;
FAutoConsoleVariableRef CVarIncrementalGCTimePerFrame(
    TEXT("gc.IncrementalGCTimePerFrame"), GIncrementalGCTimePerFrame,
    TEXT("Time in seconds that one step of an incremental purge may take: a collection that does not purge at once leaves its ")
        TEXT("unreachable objects to be finished and freed in steps of at most this long, one a frame."),
    ECVF_Default);

enum class EPurgeStage : uint8
{
    Idle,
    FinishDestroy,
    NotifyDeleted,
    Release,
};

// The unreachable objects of the last collection (BeginDestroy done) and how far their destruction
// went. Game thread only.
struct FPurgeState
{
    std::vector<UObject*> Objects;
    EPurgeStage Stage = EPurgeStage::Idle;
    size_t Next = 0;
};
FPurgeState GPurge;

// Objects handled between two looks at the clock.
constexpr size_t PurgeBatch = 64;

// Runs the purge's stages in order (each over every object before the next begins) until it is done
// or, with a time limit, until a batch ends past the limit. Runs under the collector's lock.
void PurgeStep(bool bUseTimeLimit, double TimeLimit)
{
    const double Start = bUseTimeLimit ? FPlatformTime::Seconds() : 0.0;
    std::vector<UObject*>& Objects = GPurge.Objects;
    size_t SinceCheck = 0;
    auto OutOfTime = [&]
    {
        if (!bUseTimeLimit || ++SinceCheck < PurgeBatch) return false;
        SinceCheck = 0;
        return FPlatformTime::Seconds() - Start >= TimeLimit;
    };
    while (GPurge.Stage != EPurgeStage::Idle)
    {
        if (GPurge.Next >= Objects.size())
        {
            GPurge.Next = 0;
            switch (GPurge.Stage)
            {
            case EPurgeStage::FinishDestroy: GPurge.Stage = EPurgeStage::NotifyDeleted; break;
            case EPurgeStage::NotifyDeleted: GPurge.Stage = EPurgeStage::Release; break;
            default:
                GPurge.Stage = EPurgeStage::Idle;
                if (!Objects.empty()) UE_LOG(LogGarbage, Verbose, TEXT("Collected %d objects"), static_cast<int32>(Objects.size()));
                Objects.clear();
                if (Objects.capacity() > 65536) Objects.shrink_to_fit();
                return;
            }
            continue;
        }
        UObject* Object = Objects[GPurge.Next++];
        switch (GPurge.Stage)
        {
        case EPurgeStage::FinishDestroy:
            if (!Object->HasAnyFlags(RF_FinishDestroyed)) Object->FinishDestroy();
            break;
        case EPurgeStage::NotifyDeleted:
            GUObjectArray.NotifyDeleted(Object);
            if (Object->HasAnyFlags(RF_ClassDefaultObject) && Object->GetClass())
            {
                UObject*& Slot = FObjectSystemPrivate::DefaultObjectSlot(Object->GetClass());
                if (Slot == Object) Slot = nullptr;
            }
            if (Object->IsA(UClass::StaticClass()))
            {
                UClass* Class = static_cast<UClass*>(Object);
                if (UClass* Super = Class->GetSuperClass()) std::erase(FObjectSystemPrivate::ChildClassesOf(Super), Class);
            }
            break;
        default:
            FObjectSystemPrivate::DestroyObjectMemory(Object);
            break;
        }
        if (OutOfTime()) return;
    }
}
}

bool IsIncrementalPurgePending()
{
    return GPurge.Stage != EPurgeStage::Idle;
}

void IncrementalPurgeGarbage(bool bUseTimeLimit, double TimeLimit)
{
    if (!IsIncrementalPurgePending() || IsGarbageCollecting()) return;
    if (!IsInGameThread())
    {
        UE_LOG(LogGarbage, Error, TEXT("IncrementalPurgeGarbage may only run on the game thread"));
        return;
    }
    if (TimeLimit < 0.0) TimeLimit = static_cast<double>(GIncrementalGCTimePerFrame);
    FCollectorLockScope CollectorLock;
    FObjectSystemPrivate::bGarbageCollecting.store(true, std::memory_order_release);
    PurgeStep(bUseTimeLimit, TimeLimit);
    FObjectSystemPrivate::bGarbageCollecting.store(false, std::memory_order_release);
}

void CollectGarbage(EObjectFlags KeepFlags, bool bPerformFullPurge)
{
    if (IsGarbageCollecting()) return;
    if (!IsInGameThread())
    {
        UE_LOG(LogGarbage, Error, TEXT("CollectGarbage may only run on the game thread"));
        return;
    }
    // What the last collection left to destroy goes first.
    if (IsIncrementalPurgePending()) IncrementalPurgeGarbage(false);
    FCoreUObjectDelegates::GetPreGarbageCollectDelegate().Broadcast();
    GetTransientPackage();
    {
        FCollectorLockScope CollectorLock;
        FObjectSystemPrivate::bGarbageCollecting.store(true, std::memory_order_release);
        ++GGCEpoch;
        if (GGCEpoch == 0) ++GGCEpoch;

        FMarkCollector Collector;
        Collector.Queue.reserve(static_cast<size_t>(GUObjectArray.GetObjectArrayNumMinusAvailable()));

        // Roots of the game thread, and what they reach. Objects made off the game thread that are
        // met on the way are handed over.
        // Only live slots are walked: the list is dense and stays put while the lock is held (nothing
        // is made or destroyed until the purge).
        const int32 NumLive = GUObjectArray.GetObjectArrayNumMinusAvailable();
        const int32* const Live = GUObjectArray.GetLiveObjectIndices();
        bool bAnyAsync = false;
        for (int32 P = 0; P < NumLive; ++P)
        {
            FUObjectItem* Item = GUObjectArray.IndexToObject(Live[P]);
            UObject* Object = Item ? static_cast<UObject*>(Item->GetObject()) : nullptr;
            if (!Object) continue;
            const EInternalObjectFlags Flags = Item->GetFlags();
            bAnyAsync |= HasAny(Flags, EInternalObjectFlags::Async);
            bool bRoot = HasAny(Flags, GameThreadRootFlags);
            if (!bRoot && !HasAny(Flags, EInternalObjectFlags::Garbage))
            {
                bRoot = Object->HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject) || (KeepFlags != RF_NoFlags && Object->HasAnyFlags(KeepFlags));
            }
            if (bRoot) Collector.Mark(Object);
        }
        FGCObject::ForEachGCObject([&Collector](FGCObject* O) { O->AddReferencedObjects(Collector); });
        DrainMarkQueue(Collector, bAnyAsync);

        // Objects still owned by the thread that made them keep themselves and what they reference.
        if (bAnyAsync)
        {
            for (int32 P = 0; P < NumLive; ++P)
            {
                FUObjectItem* Item = GUObjectArray.IndexToObject(Live[P]);
                UObject* Object = Item ? static_cast<UObject*>(Item->GetObject()) : nullptr;
                if (Object && Item->HasAnyFlags(EInternalObjectFlags::Async)) Collector.Mark(Object);
            }
            DrainMarkQueue(Collector, false);
        }

        // The unreachable set. Nothing is created or rooted off the game thread while the lock is
        // held, but the flags that keep an object are checked again rather than trusted to the mark.
        // Weak pointers to these objects answer null from here on.
        std::vector<UObject*>& Doomed = GPurge.Objects;
        for (int32 P = 0; P < NumLive; ++P)
        {
            FUObjectItem* Item = GUObjectArray.IndexToObject(Live[P]);
            UObject* Object = Item ? static_cast<UObject*>(Item->GetObject()) : nullptr;
            if (!Object || Item->GCMark == GGCEpoch || Item->HasAnyFlags(KeepInternalFlags)) continue;
            Item->SetFlags(EInternalObjectFlags::Unreachable);
            Doomed.push_back(Object);
        }
        // Types go last: an object's memory is released through its class (alignment, the class's
        // own properties), so a class made at run time must outlive the instances dying with it.
        std::stable_partition(Doomed.begin(), Doomed.end(), [](const UObject* Object) { return !Object->IsA(UStruct::StaticClass()); });
        // Every doomed object is told before any is finished, so each may still reach the others.
        for (UObject* Object : Doomed)
        {
            if (!Object->HasAnyFlags(RF_BeginDestroyed)) Object->BeginDestroy();
        }
        GPurge.Stage = Doomed.empty() ? EPurgeStage::Idle : EPurgeStage::FinishDestroy;
        GPurge.Next = 0;
        if (!Doomed.empty()) UE_LOG(LogGarbage, Verbose, TEXT("Collecting %d objects"), static_cast<int32>(Doomed.size()));
        if (bPerformFullPurge) PurgeStep(false, 0.0);

        FObjectSystemPrivate::bGarbageCollecting.store(false, std::memory_order_release);
        ++GNumCollections;
    }
    FCoreUObjectDelegates::GetPostGarbageCollect().Broadcast();
}

// ---------------------------------------------------------------------------------------------
// Weak pointers.

FWeakObjectPtr& FWeakObjectPtr::operator=(const UObject* Object)
{
    if (Object && GUObjectArray.IsValid(Object))
    {
        ObjectIndex = Object->GetInternalIndex();
        ObjectSerialNumber = GUObjectArray.AllocateSerialNumber(ObjectIndex);
    }
    else
    {
        Reset();
    }
    return *this;
}

UObject* FWeakObjectPtr::Internal_Get(bool bEvenIfGarbage) const
{
    if (ObjectIndex == INDEX_NONE || ObjectSerialNumber == 0) return nullptr;
    const FUObjectItem* Item = GUObjectArray.IndexToObject(ObjectIndex);
    if (!Item || Item->GetSerialNumber() != ObjectSerialNumber) return nullptr;
    UObjectBase* Object = Item->GetObject();
    if (!Object || Item->IsUnreachable()) return nullptr;
    if (!bEvenIfGarbage && Item->IsGarbage()) return nullptr;
    return static_cast<UObject*>(Object);
}

UObject* FWeakObjectPtr::Get(bool bEvenIfGarbage) const
{
    return Internal_Get(bEvenIfGarbage);
}

UObject* FWeakObjectPtr::GetEvenIfUnreachable() const
{
    if (ObjectIndex == INDEX_NONE || ObjectSerialNumber == 0) return nullptr;
    const FUObjectItem* Item = GUObjectArray.IndexToObject(ObjectIndex);
    if (!Item || Item->GetSerialNumber() != ObjectSerialNumber) return nullptr;
    return static_cast<UObject*>(Item->GetObject());
}

bool FWeakObjectPtr::IsValid(bool bEvenIfGarbage, bool) const
{
    return Internal_Get(bEvenIfGarbage) != nullptr;
}

bool FWeakObjectPtr::IsStale(bool bIncludingGarbage, bool) const
{
    if (ObjectSerialNumber == 0) return false;
    return Internal_Get(!bIncludingGarbage) == nullptr;
}

FDelegateLiveness MakeDelegateLiveness(const UObjectBase* Object)
{
    const FWeakObjectPtr Weak(static_cast<const UObject*>(Object));
    return [Weak]() { return Weak.IsValid(); };
}
