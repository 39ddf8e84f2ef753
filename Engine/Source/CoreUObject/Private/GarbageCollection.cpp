// Mark and sweep over the global object array.

#include "ObjectSystemPrivate.h"

#include "UObject/Object.h"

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

constexpr EInternalObjectFlags KeepInternalFlags =
    EInternalObjectFlags::RootSet | EInternalObjectFlags::Native | EInternalObjectFlags::PendingConstruction;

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
    return FObjectSystemPrivate::bGarbageCollecting;
}

int32 GetNumGarbageCollections()
{
    return GNumCollections;
}

void CollectGarbage(EObjectFlags KeepFlags, bool bPerformFullPurge)
{
    if (FObjectSystemPrivate::bGarbageCollecting) return;
    FCoreUObjectDelegates::GetPreGarbageCollectDelegate().Broadcast();
    FObjectSystemPrivate::bGarbageCollecting = true;
    ++GGCEpoch;
    if (GGCEpoch == 0) ++GGCEpoch;

    FMarkCollector Collector;
    Collector.Queue.reserve(static_cast<size_t>(GUObjectArray.GetObjectArrayNumMinusAvailable()));
    GetTransientPackage();

    // Roots.
    const int32 Num = GUObjectArray.GetObjectArrayNum();
    for (int32 I = 0; I < Num; ++I)
    {
        FUObjectItem* Item = GUObjectArray.IndexToObject(I);
        UObject* Object = Item ? static_cast<UObject*>(Item->GetObject()) : nullptr;
        if (!Object) continue;
        const bool bGarbage = Item->IsGarbage();
        bool bRoot = Item->HasAnyFlags(KeepInternalFlags);
        if (!bRoot && !bGarbage)
        {
            bRoot = Object->HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject) || (KeepFlags != RF_NoFlags && Object->HasAnyFlags(KeepFlags));
        }
        if (bRoot) Collector.Mark(Object);
    }
    FGCObject::ForEachGCObject([&Collector](FGCObject* O) { O->AddReferencedObjects(Collector); });

    // Reachability.
    while (!Collector.Queue.empty())
    {
        UObject* Object = Collector.Queue.back();
        Collector.Queue.pop_back();
        UClass* Class = Object->GetClass();
        if (Class) Collector.Mark(Class);
        if (UObject* Outer = Object->GetOuter()) Collector.Mark(Outer);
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

    // The unreachable set.
    std::vector<UObject*> Doomed;
    for (int32 I = 0; I < Num; ++I)
    {
        FUObjectItem* Item = GUObjectArray.IndexToObject(I);
        UObject* Object = Item ? static_cast<UObject*>(Item->GetObject()) : nullptr;
        if (!Object || Item->GCMark == GGCEpoch) continue;
        Item->SetFlags(EInternalObjectFlags::Unreachable);
        Doomed.push_back(Object);
    }
    for (UObject* Object : Doomed)
    {
        if (!Object->HasAnyFlags(RF_BeginDestroyed)) Object->BeginDestroy();
    }
    for (UObject* Object : Doomed)
    {
        if (!Object->HasAnyFlags(RF_FinishDestroyed)) Object->FinishDestroy();
    }
    for (UObject* Object : Doomed)
    {
        GUObjectArray.NotifyDeleted(Object);
    }
    for (UObject* Object : Doomed)
    {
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
    }
    for (UObject* Object : Doomed)
    {
        FObjectSystemPrivate::DestroyObjectMemory(Object);
    }
    if (!Doomed.empty()) UE_LOG(LogGarbage, Verbose, TEXT("Collected %d objects"), static_cast<int32>(Doomed.size()));

    FObjectSystemPrivate::bGarbageCollecting = false;
    ++GNumCollections;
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
