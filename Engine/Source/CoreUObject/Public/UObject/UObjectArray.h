#pragma once

#include "CoreTypes.h"
#include "UObject/ObjectMacros.h"

#include <atomic>

class UObjectBase;

// One slot of the global object array: the object, its internal flags and the serial number that
// weak pointers compare. Every field is read atomically, so worker threads may resolve weak pointers.
struct FUObjectItem
{
    std::atomic<UObjectBase*> Object{nullptr};
private:
    friend class FUObjectArray;
    // Written only through SetFlags and ClearFlags (and cleared with the slot), which copy the
    // garbage and unreachable flags onto the object.
    std::atomic<int32> Flags{0};
public:
    std::atomic<int32> SerialNumber{0};
    // Collection bookkeeping, touched only by the collector.
    uint32 GCMark = 0;
    // The slot's position in the array's list of live slots (under the array's lock).
    int32 LivePosition = INDEX_NONE;

    UObjectBase* GetObject() const { return Object.load(std::memory_order_acquire); }
    EInternalObjectFlags GetFlags() const { return static_cast<EInternalObjectFlags>(Flags.load(std::memory_order_acquire)); }
    bool HasAnyFlags(EInternalObjectFlags In) const { return (Flags.load(std::memory_order_acquire) & static_cast<int32>(In)) != 0; }
    // The garbage and unreachable flags change on the game thread (or under the collector's lock);
    // the others may change on any thread.
    void SetFlags(EInternalObjectFlags In);
    void ClearFlags(EInternalObjectFlags In);
    bool IsGarbage() const { return HasAnyFlags(EInternalObjectFlags::Garbage); }
    bool IsUnreachable() const { return HasAnyFlags(EInternalObjectFlags::Unreachable); }
    bool IsRootSet() const { return HasAnyFlags(EInternalObjectFlags::RootSet); }
    int32 GetSerialNumber() const { return SerialNumber.load(std::memory_order_acquire); }
};

// Every live object has one slot here; its index is the object's unique id. Freed indices are reused
// (most recently freed first), and a weak pointer tells a reused slot apart by the serial number.
class FUObjectArray
{
public:
    // Told about every object once it is fully constructed (on the thread that created it).
    class FUObjectCreateListener
    {
    public:
        virtual ~FUObjectCreateListener() = default;
        virtual void NotifyUObjectCreated(const UObjectBase* Object, int32 Index) = 0;
        virtual void OnUObjectArrayShutdown() {}
    };
    // Told about every object when it is destroyed, before its memory is released.
    class FUObjectDeleteListener
    {
    public:
        virtual ~FUObjectDeleteListener() = default;
        virtual void NotifyUObjectDeleted(const UObjectBase* Object, int32 Index) = 0;
        virtual void OnUObjectArrayShutdown() {}
    };

    constexpr FUObjectArray() = default;

    void AddUObjectCreateListener(FUObjectCreateListener* Listener);
    void RemoveUObjectCreateListener(FUObjectCreateListener* Listener);
    void AddUObjectDeleteListener(FUObjectDeleteListener* Listener);
    void RemoveUObjectDeleteListener(FUObjectDeleteListener* Listener);

    // One past the highest index ever used.
    int32 GetObjectArrayNum() const { return NumElements.load(std::memory_order_acquire); }
    // The number of live objects.
    int32 GetObjectArrayNumMinusAvailable() const { return NumAlive.load(std::memory_order_acquire); }

    FUObjectItem* IndexToObject(int32 Index);
    const FUObjectItem* IndexToObject(int32 Index) const { return const_cast<FUObjectArray*>(this)->IndexToObject(Index); }
    FUObjectItem* ObjectToObjectItem(const UObjectBase* Object);
    int32 ObjectToIndex(const UObjectBase* Object) const;
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < GetObjectArrayNum(); }
    // True when Object occupies its slot (it is a live object of this array).
    bool IsValid(const UObjectBase* Object) const;

    // The indices of the live objects, densely, in no particular order: GetObjectArrayNumMinusAvailable()
    // of them. Valid only while no object is made or destroyed (the collector reads it under its
    // lock), so a walk over what lives costs what lives, not the most objects that ever existed.
    const int32* GetLiveObjectIndices() const { return LiveList; }

    // Moves whenever an object is destroyed (its slot freed, before its memory is released). While it
    // has not moved since a pointer to an object was read, the pointer still names that same object,
    // so a kept answer about it (its class, say) still holds.
    uint64 GetFreedObjectCount() const { return NumFreed.load(std::memory_order_acquire); }

    // Gives the slot a serial number if it has none (weak pointers call this), and returns it.
    int32 AllocateSerialNumber(int32 Index);
    int32 GetSerialNumber(int32 Index) const;

    // Used by object construction and destruction.
    int32 AllocateUObjectIndex(UObjectBase* Object);
    void FreeUObjectIndex(UObjectBase* Object);
    void NotifyCreated(const UObjectBase* Object);
    void NotifyDeleted(const UObjectBase* Object);

    static constexpr int32 NumElementsPerChunk = 64 * 1024;
    static constexpr int32 MaxChunks = 4096;
    static constexpr int32 MaxListeners = 64;

private:
    FUObjectItem* EnsureChunk(int32 ChunkIndex);
    static void GrowList(int32*& List, int32& Capacity, int32 Count);
    void Lock() const;
    void Unlock() const;

    std::atomic<FUObjectItem*> Chunks[MaxChunks]{};
    std::atomic<int32> NumElements{0};
    std::atomic<int32> NumAlive{0};
    std::atomic<int32> MasterSerialNumber{1000};
    std::atomic<uint64> NumFreed{0};
    mutable std::atomic<bool> bLocked{false};
    // Freed indices, most recent last, and the live ones. Heap storage that is never released.
    int32* FreeList = nullptr;
    int32 FreeCount = 0;
    int32 FreeCapacity = 0;
    int32* LiveList = nullptr;
    int32 LiveCapacity = 0;
    std::atomic<FUObjectCreateListener*> CreateListeners[MaxListeners]{};
    std::atomic<FUObjectDeleteListener*> DeleteListeners[MaxListeners]{};
    // One past the highest listener slot ever used: notifications look no further.
    std::atomic<int32> NumCreateListenerSlots{0};
    std::atomic<int32> NumDeleteListenerSlots{0};
};

// The process's object array. Constant-initialized, so objects may be created from any static
// initializer, and never destroyed.
extern FUObjectArray GUObjectArray;
