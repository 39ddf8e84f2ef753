// Object identity, construction, lookup and paths.

#include "ObjectSystemPrivate.h"

#include "Async/TaskGraphInterfaces.h"
#include "UObject/GarbageCollection.h"
#include "UObject/GarbageMarks.h"
#include "UObject/Object.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

// Each category is a function-local static, built on first use. Code that logs during static
// initialization in another translation unit therefore finds a constructed category, which a
// namespace-scope object would not guarantee.
FLogCategoryLogUObjectGlobals& GetLogUObjectGlobals()
{
    static FLogCategoryLogUObjectGlobals Instance;
    return Instance;
}
FLogCategoryLogGarbage& GetLogGarbage()
{
    static FLogCategoryLogGarbage Instance;
    return Instance;
}
FLogCategoryLogProperty& GetLogProperty()
{
    static FLogCategoryLogProperty Instance;
    return Instance;
}
FLogCategoryLogClass& GetLogClass()
{
    static FLogCategoryLogClass Instance;
    return Instance;
}
FLogCategoryLogScript& GetLogScript()
{
    static FLogCategoryLogScript Instance;
    return Instance;
}

std::atomic<bool> FObjectSystemPrivate::bGarbageCollecting{false};

// ---------------------------------------------------------------------------------------------
// The global object array.

constinit FUObjectArray GUObjectArray;

// A spin lock for short sections. The inner loop only reads, so waiting threads share the cache
// line and try the costly exchange again once the flag looks free. The lock isn't recursive: a
// thread that takes it twice waits for itself forever.
void FUObjectArray::Lock() const
{
    while (bLocked.exchange(true, std::memory_order_acquire))
    {
        while (bLocked.load(std::memory_order_relaxed))
        {
        }
    }
}
void FUObjectArray::Unlock() const
{
    // The release order pairs with the acquire in Lock, so the next holder sees everything written
    // inside the section.
    bLocked.store(false, std::memory_order_release);
}

// To be called with the array lock held, as AllocateUObjectIndex does; otherwise two threads could
// both see an empty entry and allocate the same chunk. Growing by chunks leaves existing items
// where they are, so item pointers stay valid.
FUObjectItem* FUObjectArray::EnsureChunk(int32 ChunkIndex)
{
    FUObjectItem* Chunk = Chunks[ChunkIndex].load(std::memory_order_acquire);
    if (!Chunk)
    {
        Chunk = new FUObjectItem[NumElementsPerChunk];
        // The release store publishes the chunk after its items are constructed, because
        // IndexToObject reads the pointer without taking the lock.
        Chunks[ChunkIndex].store(Chunk, std::memory_order_release);
    }
    return Chunk;
}

// Doubles the capacity, starting from 1024, so repeated appends stay cheap on average. Count is
// the number of entries in use and thus the number copied. The list pointer is replaced, which is
// why callers hold the lock and keep no older copy of it.
void FUObjectArray::GrowList(int32*& List, int32& Capacity, int32 Count)
{
    const int32 NewCapacity = Capacity ? Capacity * 2 : 1024;
    int32* NewList = new int32[NewCapacity];
    if (List) std::memcpy(NewList, List, sizeof(int32) * static_cast<size_t>(Count));
    delete[] List;
    List = NewList;
    Capacity = NewCapacity;
}

// Gives the slot for an index, or null if the index is outside the used range; INDEX_NONE is
// negative and so gives null as well. The slot itself can be empty after its object was freed, so
// callers must still look at GetObject.
FUObjectItem* FUObjectArray::IndexToObject(int32 Index)
{
    if (Index < 0 || Index >= GetObjectArrayNum()) return nullptr;
    FUObjectItem* Chunk = Chunks[Index / NumElementsPerChunk].load(std::memory_order_acquire);
    return Chunk ? &Chunk[Index % NumElementsPerChunk] : nullptr;
}

FUObjectItem* FUObjectArray::ObjectToObjectItem(const UObjectBase* Object)
{
    return Object ? IndexToObject(Object->GetInternalIndex()) : nullptr;
}

namespace
{
// Moved by every change of a garbage mark, whichever call made it (GetGarbageMarkSerial).
std::atomic<uint64> GGarbageMarkSerial{0};
}

void FUObjectItem::SetFlags(EInternalObjectFlags In)
{
    // The slot's flags are the complete set. The bits in LifeInternalFlags are also copied into
    // the object, so that they can be read there without going through the array.
    Flags.fetch_or(static_cast<int32>(In), std::memory_order_acq_rel);
    const int32 Life = static_cast<int32>(In & UObjectBase::LifeInternalFlags);
    // The owner is looked up only when there is a life bit to copy, and an empty slot has none.
    // Setting and clearing must both update the copy, or the two would disagree.
    if (UObjectBase* Owner = Life ? GetObject() : nullptr) Owner->LifeFlags.fetch_or(Life, std::memory_order_acq_rel);
    // The serial moves even if the garbage bit was already set. A changed serial therefore means
    // that marks may have changed, while an equal one means no call touched them.
    if ((In & EInternalObjectFlags::Garbage) != EInternalObjectFlags::None) GGarbageMarkSerial.fetch_add(1, std::memory_order_relaxed);
}

void FUObjectItem::ClearFlags(EInternalObjectFlags In)
{
    Flags.fetch_and(~static_cast<int32>(In), std::memory_order_acq_rel);
    const int32 Life = static_cast<int32>(In & UObjectBase::LifeInternalFlags);
    if (UObjectBase* Owner = Life ? GetObject() : nullptr) Owner->LifeFlags.fetch_and(~Life, std::memory_order_acq_rel);
    if ((In & EInternalObjectFlags::Garbage) != EInternalObjectFlags::None) GGarbageMarkSerial.fetch_add(1, std::memory_order_relaxed);
}

int32 FUObjectArray::ObjectToIndex(const UObjectBase* Object) const
{
    return Object ? Object->GetInternalIndex() : INDEX_NONE;
}

// An object is valid if the slot at its index points back to it. Once the slot has been given to
// another object, the comparison fails. The index is read from the object, so the pointer must
// still refer to readable memory.
bool FUObjectArray::IsValid(const UObjectBase* Object) const
{
    const FUObjectItem* Item = Object ? IndexToObject(Object->GetInternalIndex()) : nullptr;
    return Item && Item->GetObject() == Object;
}

// Serial numbers are handed out on first request, and zero means none yet. Once set, the number
// stays until the slot is freed or reused, which is how a holder of an index and a serial can tell
// that the slot has changed hands.
int32 FUObjectArray::AllocateSerialNumber(int32 Index)
{
    FUObjectItem* Item = IndexToObject(Index);
    if (!Item) return 0;
    int32 Serial = Item->SerialNumber.load(std::memory_order_acquire);
    if (Serial == 0)
    {
        const int32 NewSerial = MasterSerialNumber.fetch_add(1, std::memory_order_acq_rel) + 1;
        // Two threads may both draw a number. If one draws 7 and the other 8 and the first stores
        // its 7, the exchange of the second fails and loads 7 into Serial, so both return 7. The 8
        // is simply not used.
        if (Item->SerialNumber.compare_exchange_strong(Serial, NewSerial, std::memory_order_acq_rel)) Serial = NewSerial;
    }
    return Serial;
}

int32 FUObjectArray::GetSerialNumber(int32 Index) const
{
    const FUObjectItem* Item = IndexToObject(Index);
    return Item ? Item->GetSerialNumber() : 0;
}

// Takes a slot for a new object and enters it in the live list. Freed slots are reused before the
// array grows, the most recently freed first. The caller stores the returned index in the object.
int32 FUObjectArray::AllocateUObjectIndex(UObjectBase* Object)
{
    Lock();
    int32 Index;
    if (FreeCount > 0)
    {
        Index = FreeList[--FreeCount];
    }
    else
    {
        Index = NumElements.load(std::memory_order_relaxed);
        checkf(Index < MaxChunks * NumElementsPerChunk, "Too many objects");
        EnsureChunk(Index / NumElementsPerChunk);
        // The count is raised after the chunk exists. A reader without the lock that sees the new
        // count can therefore also find the chunk.
        NumElements.store(Index + 1, std::memory_order_release);
    }
    FUObjectItem* Item = &Chunks[Index / NumElementsPerChunk].load(std::memory_order_acquire)[Index % NumElementsPerChunk];
    // The slot may have belonged to an earlier object, so its state is reset before the new
    // pointer is published. The object's copy of the life flags is reset along with it to keep the
    // two equal.
    Item->Flags.store(0, std::memory_order_relaxed);
    Object->LifeFlags.store(0, std::memory_order_relaxed);
    Item->SerialNumber.store(0, std::memory_order_relaxed);
    Item->GCMark = 0;
    // The release store comes after the resets, so a thread that loads this pointer with acquire
    // order also sees the cleared flags and serial.
    Item->Object.store(Object, std::memory_order_release);
    const int32 Alive = NumAlive.load(std::memory_order_relaxed);
    if (Alive == LiveCapacity) GrowList(LiveList, LiveCapacity, Alive);
    // LivePosition remembers where the index is in the live list, which lets FreeUObjectIndex
    // remove it without a search.
    LiveList[Alive] = Index;
    Item->LivePosition = Alive;
    NumAlive.store(Alive + 1, std::memory_order_release);
    Unlock();
    return Index;
}

void FUObjectArray::FreeUObjectIndex(UObjectBase* Object)
{
    const int32 Index = Object->GetInternalIndex();
    FUObjectItem* Item = IndexToObject(Index);
    // Nothing happens if the slot is already empty or belongs to another object, so freeing the
    // same object twice can't put its index on the free list twice.
    if (!Item || Item->GetObject() != Object) return;
    Lock();
    Item->Object.store(nullptr, std::memory_order_release);
    Item->SerialNumber.store(0, std::memory_order_release);
    Item->Flags.store(0, std::memory_order_release);
    Object->LifeFlags.store(0, std::memory_order_release);
    if (FreeCount == FreeCapacity) GrowList(FreeList, FreeCapacity, FreeCount);
    FreeList[FreeCount++] = Index;
    // The last live slot takes the freed one's place in the live list.
    const int32 Last = NumAlive.load(std::memory_order_relaxed) - 1;
    // Say the live list is 5, 9, 7 and slot 9 at position 1 is freed. The last entry, 7, is
    // written to position 1, its LivePosition becomes 1 and the count drops to 2. This takes
    // constant time but doesn't keep the list in order.
    const int32 Position = Item->LivePosition;
    const int32 Moved = LiveList[Last];
    LiveList[Position] = Moved;
    Chunks[Moved / NumElementsPerChunk].load(std::memory_order_relaxed)[Moved % NumElementsPerChunk].LivePosition = Position;
    // This must come after the line above. If the freed slot is itself the last one, Moved is its
    // own index and that line has just written a position into it.
    Item->LivePosition = INDEX_NONE;
    NumAlive.store(Last, std::memory_order_release);
    NumFreed.fetch_add(1, std::memory_order_acq_rel);
    Unlock();
}

namespace
{
// Raises a high-water mark of used listener slots.
void RaiseTo(std::atomic<int32>& Mark, int32 Value)
{
    int32 Current = Mark.load(std::memory_order_acquire);
    // A failed exchange loads the present value into Current, so the loop ends as soon as some
    // thread has stored a mark at least as high. The mark is never lowered.
    while (Current < Value && !Mark.compare_exchange_weak(Current, Value, std::memory_order_acq_rel))
    {
    }
}
}

void FUObjectArray::AddUObjectCreateListener(FUObjectCreateListener* Listener)
{
    for (int32 I = 0; I < MaxListeners; ++I)
    {
        FUObjectCreateListener* Expected = nullptr;
        // The exchange claims an empty slot in one step, so two threads adding listeners can't
        // take the same one. The slot is filled before the high-water mark is raised, so the
        // notifying loop doesn't depend on the mark to know whether a slot is in use.
        if (CreateListeners[I].compare_exchange_strong(Expected, Listener))
        {
            RaiseTo(NumCreateListenerSlots, I + 1);
            return;
        }
    }
    checkf(false, "Too many object creation listeners");
}
void FUObjectArray::RemoveUObjectCreateListener(FUObjectCreateListener* Listener)
{
    for (auto& Slot : CreateListeners)
    {
        FUObjectCreateListener* Expected = Listener;
        // Removal empties the slot and leaves the mark alone. The hole is skipped by the notifying
        // loop and filled by the next listener added. A listener that isn't registered is ignored.
        if (Slot.compare_exchange_strong(Expected, nullptr)) return;
    }
}
void FUObjectArray::AddUObjectDeleteListener(FUObjectDeleteListener* Listener)
{
    for (int32 I = 0; I < MaxListeners; ++I)
    {
        FUObjectDeleteListener* Expected = nullptr;
        // Works as for creation listeners, with a separate set of slots and its own mark; a
        // listener for both events has to be added to each.
        if (DeleteListeners[I].compare_exchange_strong(Expected, Listener))
        {
            RaiseTo(NumDeleteListenerSlots, I + 1);
            return;
        }
    }
    checkf(false, "Too many object deletion listeners");
}
void FUObjectArray::RemoveUObjectDeleteListener(FUObjectDeleteListener* Listener)
{
    for (auto& Slot : DeleteListeners)
    {
        FUObjectDeleteListener* Expected = Listener;
        if (Slot.compare_exchange_strong(Expected, nullptr)) return;
    }
}
void FUObjectArray::NotifyCreated(const UObjectBase* Object)
{
    // Just the slots up to the mark are visited, so with no listeners ever added the loop body
    // doesn't run. Empty slots among them are skipped.
    const int32 NumSlots = NumCreateListenerSlots.load(std::memory_order_acquire);
    for (int32 I = 0; I < NumSlots; ++I)
    {
        if (FUObjectCreateListener* L = CreateListeners[I].load(std::memory_order_acquire)) L->NotifyUObjectCreated(Object, Object->GetInternalIndex());
    }
}
void FUObjectArray::NotifyDeleted(const UObjectBase* Object)
{
    const int32 NumSlots = NumDeleteListenerSlots.load(std::memory_order_acquire);
    for (int32 I = 0; I < NumSlots; ++I)
    {
        if (FUObjectDeleteListener* L = DeleteListeners[I].load(std::memory_order_acquire)) L->NotifyUObjectDeleted(Object, Object->GetInternalIndex());
    }
}

// ---------------------------------------------------------------------------------------------
// Lookup tables.

FObjectSystemPrivate::FTables& FObjectSystemPrivate::Tables()
{
    // The tables are allocated on first use and not deleted. Objects destroyed while the program
    // exits can therefore still be removed from them.
    static FTables* Instance = new FTables();
    return *Instance;
}

// Objects are aligned to at least 16 bytes, so the low four bits of the outer's address carry no
// information and are shifted out. The name's number is added at the end, which puts Door_1 and
// Door_2 of the same outer into neighbouring buckets. The mask needs a power of two, which Grow
// keeps with 1024 and doubling; an empty table must be ruled out first.
size_t FObjectSystemPrivate::FNameHash::BucketOf(const UObjectBase* Outer, FName Name) const
{
    const uint64 Base = (static_cast<uint64>(reinterpret_cast<uintptr_t>(Outer)) >> 4) * 0xD6E8FEB86659FD93ull +
                        static_cast<uint64>(Name.GetComparisonIndex()) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(((Base >> 32) + static_cast<uint64>(static_cast<uint32>(Name.GetNumber()))) & (Buckets.size() - 1));
}

// Chains are linked by object index, not by pointer. Resolving an index goes through the global
// array, so an object must leave the chains before its slot is freed; an emptied slot would end
// the chain early.
UObjectBase* FObjectSystemPrivate::FNameHash::ObjectAt(int32 Index)
{
    return Index == INDEX_NONE ? nullptr : GUObjectArray.IndexToObject(Index)->GetObject();
}

UObjectBase* FObjectSystemPrivate::FNameHash::Find(const UObjectBase* Outer, FName Name) const
{
    if (Buckets.empty()) return nullptr;
    // A bucket can hold different names and outers, so both are compared. New objects are put at
    // the head, so of several with the same outer and name the newest is returned.
    for (UObjectBase* O = ObjectAt(Buckets[BucketOf(Outer, Name)]); O; O = ObjectAt(O->NameHashNext))
    {
        if (O->OuterPrivate == Outer && O->NamePrivate == Name) return O;
    }
    return nullptr;
}

void FObjectSystemPrivate::FNameHash::Add(UObjectBase* Object)
{
    // The table grows when it has as many objects as buckets, which keeps chains short on average.
    // This also creates the first buckets, so it has to come before BucketOf.
    if (Num >= static_cast<int32>(Buckets.size())) Grow();
    int32& Head = Buckets[BucketOf(Object->OuterPrivate, Object->NamePrivate)];
    Object->NameHashNext = Head;
    // The link is an index, so the object must already have its slot in the global array when it
    // is added.
    Head = Object->InternalIndex;
    ++Num;
}

void FObjectSystemPrivate::FNameHash::Remove(UObjectBase* Object)
{
    if (Buckets.empty()) return;
    // The bucket is computed from the object's present outer and name, so neither may change while
    // it is in the table. Link points to the place that holds the index, either the bucket or the
    // previous object's next field, so the first object needs no special case.
    int32* Link = &Buckets[BucketOf(Object->OuterPrivate, Object->NamePrivate)];
    while (*Link != INDEX_NONE)
    {
        UObjectBase* O = ObjectAt(*Link);
        if (O == Object)
        {
            *Link = Object->NameHashNext;
            Object->NameHashNext = INDEX_NONE;
            --Num;
            return;
        }
        Link = &O->NameHashNext;
    }
}

void FObjectSystemPrivate::FNameHash::Grow()
{
    std::vector<int32> Old;
    Old.swap(Buckets);
    Buckets.assign(Old.empty() ? 1024 : Old.size() * 2, INDEX_NONE);
    // Each chain is moved in reverse so that a name's newest object stays first.
    std::vector<UObjectBase*> Chain;
    for (const int32 Head : Old)
    {
        // The chain is collected completely before it is relinked, because relinking overwrites
        // the NameHashNext fields that the walk follows.
        Chain.clear();
        for (UObjectBase* O = ObjectAt(Head); O; O = ObjectAt(O->NameHashNext)) Chain.push_back(O);
        // Adding at the head reverses order, and walking backwards reverses it again. A chain c,
        // b, a is relinked as a, b, c, which leaves c in front.
        for (auto It = Chain.rbegin(); It != Chain.rend(); ++It)
        {
            int32& NewHead = Buckets[BucketOf((*It)->OuterPrivate, (*It)->NamePrivate)];
            (*It)->NameHashNext = NewHead;
            NewHead = (*It)->InternalIndex;
        }
    }
}

void FObjectSystemPrivate::HashObject(UObjectBase* Object)
{
    FTables& T = Tables();
    // The mutex is recursive. When an object is built under an explicit name,
    // StaticConstructObject_Internal already holds it on this thread as the base constructor
    // arrives here.
    std::lock_guard Lock(T.Mutex);
    // Objects without a name can't be looked up by name, but they are still listed under their
    // outer and class.
    if (!Object->NamePrivate.IsNone()) T.ByOuterName.Add(Object);
    if (Object->OuterPrivate)
    {
        auto& List = T.ByOuter[Object->OuterPrivate];
        // The object remembers its place in the list, so it can be removed later without a search.
        Object->OuterListIndex = static_cast<int32>(List.size());
        List.push_back(Object);
    }
    if (Object->ClassPrivate)
    {
        auto& List = T.ByClass[Object->ClassPrivate];
        Object->ClassListIndex = static_cast<int32>(List.size());
        List.push_back(Object);
    }
}

void FObjectSystemPrivate::UnhashObject(UObjectBase* Object)
{
    FTables& T = Tables();
    std::lock_guard Lock(T.Mutex);
    // The name, outer and class must still be those the object was hashed with, as they select the
    // entries to remove.
    if (!Object->NamePrivate.IsNone()) T.ByOuterName.Remove(Object);
    if (Object->OuterPrivate && Object->OuterListIndex != INDEX_NONE)
    {
        auto Found = T.ByOuter.find(Object->OuterPrivate);
        if (Found != T.ByOuter.end())
        {
            auto& List = Found->second;
            const int32 Index = Object->OuterListIndex;
            // The stored position is used only if the list really has this object there.
            if (Index < static_cast<int32>(List.size()) && List[Index] == Object)
            {
                // The last entry moves into the gap and learns its new position. If the object is
                // itself the last entry, this writes its own index back, which is why the position
                // is reset only afterwards.
                List[Index] = List.back();
                List[Index]->OuterListIndex = Index;
                List.pop_back();
                // An outer without objects loses its entry, so the table doesn't keep the address
                // of an outer that may soon be destroyed. An empty class list stays.
                if (List.empty()) T.ByOuter.erase(Found);
            }
        }
    }
    Object->OuterListIndex = INDEX_NONE;
    if (Object->ClassPrivate && Object->ClassListIndex != INDEX_NONE)
    {
        auto Found = T.ByClass.find(Object->ClassPrivate);
        if (Found != T.ByClass.end())
        {
            auto& List = Found->second;
            const int32 Index = Object->ClassListIndex;
            if (Index < static_cast<int32>(List.size()) && List[Index] == Object)
            {
                List[Index] = List.back();
                List[Index]->ClassListIndex = Index;
                List.pop_back();
            }
        }
    }
    Object->ClassListIndex = INDEX_NONE;
}

// The result can be marked as garbage or unreachable, since such objects stay hashed until they
// are renamed or destroyed. Callers that want a live object must test the flags themselves.
UObjectBase* FObjectSystemPrivate::FindByOuterName(const UObjectBase* Outer, FName Name)
{
    FTables& T = Tables();
    std::lock_guard Lock(T.Mutex);
    return T.ByOuterName.Find(Outer, Name);
}

void FObjectSystemPrivate::SetIdentity(UObjectBase* Object, UClass* Class, UObject* Outer, FName Name)
{
    // The old entries are found through the old identity, so they must be removed before any of
    // the three fields changes. Hashing again files the object under the new values.
    UnhashObject(Object);
    Object->ClassPrivate = Class;
    Object->OuterPrivate = Outer;
    Object->NamePrivate = Name;
    HashObject(Object);
}

// ---------------------------------------------------------------------------------------------
// Construction.

namespace
{
// The state of the constructions running on one thread. Constructions nest, because a constructor
// may make sub-objects, and the outermost one finishes the work that the inner ones leave here.
struct FConstructionContext
{
    // The innermost initializer. Each initializer points to its parent, so this is the top of a
    // stack.
    FObjectInitializer* Top = nullptr;
    // Constructions in progress on this thread, the property initializations that wait for the
    // constructor of an enclosing object, and the objects whose PostInitProperties waits for the
    // outermost construction.
    int32 Depth = 0;
    std::vector<TW::Private::FDeferredInit> Deferred;
    // Filled as each construction ends, so inner objects come before the objects whose
    // constructors made them.
    std::vector<UObject*> Created;
};
// One context per thread keeps simultaneous constructions on different threads apart without
// locking.
thread_local FConstructionContext GConstruction;

// The memory is zeroed, so members that no constructor sets start as zero. Size and alignment have
// lower limits of 1 and 16. Memory from the aligned operator new must be released by the aligned
// operator delete with the same alignment, which GetAllocAlignment works out again.
uint8* AllocateObjectMemory(int32 Size, int32 Alignment)
{
    const std::size_t Align = static_cast<std::size_t>(std::max(Alignment, 16));
    void* Memory = ::operator new(static_cast<std::size_t>(std::max(Size, 1)), std::align_val_t(Align));
    std::memset(Memory, 0, static_cast<std::size_t>(std::max(Size, 1)));
    return static_cast<uint8*>(Memory);
}
}

int32 FObjectSystemPrivate::GetAllocAlignment(const UObjectBase* Object)
{
    const UClass* Class = Object->GetClass();
    // Must give the same result as the alignment in AllocateObjectMemory: a class asking for 8
    // gets 16 in both places, and one asking for 32 gets 32.
    return std::max(Class ? Class->GetMinAlignment() : 16, 16);
}

// Constructing an initializer pushes it on this thread's stack, and the destructor pops it.
// Initializers must therefore be destroyed in the reverse order of their making, as local
// variables are.
FObjectInitializer::FObjectInitializer(UObject* InObj, UClass* InClass, UObject* InOuter, FName InName, EObjectFlags InFlags,
                                       UObject* InArchetype, bool bInCopyTransientsFromClassDefaults)
    : Obj(InObj), Class(InClass), Outer(InOuter), Name(InName), Flags(InFlags), Archetype(InArchetype),
      bCopyTransientsFromClassDefaults(bInCopyTransientsFromClassDefaults)
{
    Parent = GConstruction.Top;
    GConstruction.Top = this;
}

FObjectInitializer::~FObjectInitializer()
{
    GConstruction.Top = Parent;
}

FObjectInitializer* FObjectInitializer::Get()
{
    return GConstruction.Top;
}

// The constructor takes no arguments and gets the identity from the initializer on top of the
// stack. It runs before the constructors of derived classes, which therefore find the object with
// its name, outer, class and index in place.
UObjectBase::UObjectBase()
{
    FObjectInitializer* Init = GConstruction.Top;
    // One initializer serves one object. A UObject built as a local variable or as a member of
    // another object finds no initializer or one already claimed, and stops here.
    checkf(Init && !Init->bClaimed, "Objects are made with NewObject, never constructed directly");
    Init->bClaimed = true;
    ObjectFlags = Init->Flags;
    ClassPrivate = Init->Class;
    OuterPrivate = Init->Outer;
    NamePrivate = Init->Name;
    InternalIndex = GUObjectArray.AllocateUObjectIndex(this);
    // Made off the game thread: kept by the collector until handed over (see FGCScopeGuard).
    SetInternalFlags(IsInGameThread() ? EInternalObjectFlags::PendingConstruction
                                      : EInternalObjectFlags::PendingConstruction | EInternalObjectFlags::Async);
    // Hashing needs the identity and the array index, so it comes after both are set.
    FObjectSystemPrivate::HashObject(this);
    if (Init->HeldNameLock)
    {
        // The name is now in the table, so other threads can see that it is taken. Releasing the
        // lock here keeps it from being held while the derived constructors run. Unlocking through
        // the pointer also tells the owner, whose owns_lock then returns false.
        Init->HeldNameLock->unlock();
        Init->HeldNameLock = nullptr;
    }
}

UObjectBase::~UObjectBase()
{
    // An object that has no slot, or whose slot no longer points to it, is left alone.
    if (InternalIndex != INDEX_NONE && GUObjectArray.IsValid(this))
    {
        // Unhashing comes first because the name chains are followed through the array slots that
        // the next line empties.
        FObjectSystemPrivate::UnhashObject(this);
        GUObjectArray.FreeUObjectIndex(this);
    }
    InternalIndex = INDEX_NONE;
}

EInternalObjectFlags UObjectBase::GetInternalFlags() const
{
    // The flags are kept in the array slot, so an object without one reports no flags, and setting
    // or clearing flags on it does nothing.
    const FUObjectItem* Item = GUObjectArray.IndexToObject(InternalIndex);
    return Item ? Item->GetFlags() : EInternalObjectFlags::None;
}
bool UObjectBase::HasAnyInternalFlags(EInternalObjectFlags Flags) const
{
    const FUObjectItem* Item = GUObjectArray.IndexToObject(InternalIndex);
    return Item && Item->HasAnyFlags(Flags);
}
void UObjectBase::SetInternalFlags(EInternalObjectFlags Flags) const
{
    if (FUObjectItem* Item = GUObjectArray.IndexToObject(InternalIndex)) Item->SetFlags(Flags);
}
void UObjectBase::ClearInternalFlags(EInternalObjectFlags Flags) const
{
    if (FUObjectItem* Item = GUObjectArray.IndexToObject(InternalIndex)) Item->ClearFlags(Flags);
}
bool UObjectBase::IsValidLowLevel() const
{
    return ClassPrivate && GUObjectArray.IsValid(this);
}
bool UObjectBase::IsValidLowLevelFast(bool) const
{
    // The argument is ignored; both forms make the same check.
    return IsValidLowLevel();
}

namespace
{
// Copies the reflected properties of Archetype into Object (both of Object's class or a parent),
// then points references into the archetype's sub-objects at Object's sub-objects of the same name.
class FRemapCollector final : public FReferenceCollector
{
public:
    FRemapCollector(const UObject* InFrom, UObject* InTo) : From(InFrom), To(InTo) {}
    void HandleObjectReference(UObject*& Ref, const UObject*, const FProperty*) override
    {
        // References to the archetype itself and to objects outside it are kept as copied. Just
        // those to objects inside it are redirected.
        if (!Ref || Ref == From || !Ref->IsIn(From)) return;
        // The chain of names from the archetype down to the referenced sub-object.
        TArray<FName> Chain;
        // The walk goes upwards, so each name is inserted at the front. For a reference to
        // Arm.Hand inside the archetype the chain becomes Arm, Hand, ready to be followed
        // downwards from the new object.
        for (const UObject* O = Ref; O && O != From; O = O->GetOuter()) Chain.Insert(O->GetFName(), 0);
        UObject* Current = To;
        for (const FName& N : Chain)
        {
            Current = static_cast<UObject*>(FObjectSystemPrivate::FindByOuterName(Current, N));
            // If the object has no counterpart along the chain, the reference stays as it was
            // copied.
            if (!Current) return;
        }
        Ref = Current;
    }
    const UObject* From;
    UObject* To;
};

void InitPropertiesFromArchetype(UObject* Object, UObject* Archetype, EPropertyFlags SkipFlags)
{
    UClass* Class = Object->GetClass();
    // Copying requires that one class derives from the other; with unrelated classes the object
    // keeps what it has.
    if (!Archetype || (!Class->IsChildOf(Archetype->GetClass()) && !Archetype->GetClass()->IsChildOf(Class))) return;
    // The more basic of the two classes is used, since its properties exist in both objects. If a
    // Lamp is made from a Light template and Lamp derives from Light, the properties of Light are
    // copied.
    const UStruct* CopyStruct = Class->IsChildOf(Archetype->GetClass()) ? Archetype->GetClass() : Class;
    UObject* CDO = (SkipFlags != CPF_None) ? Class->GetDefaultObject() : nullptr;
    for (FProperty* Prop : CopyStruct->GetPropertyLink())
    {
        const UObject* Source = Archetype;
        // Properties with a skip flag aren't taken from the template but from the class default
        // object. They stay as the constructor left them if there is no default object or if the
        // object is itself that one.
        if (SkipFlags != CPF_None && Prop->HasAnyPropertyFlags(SkipFlags))
        {
            if (!CDO || CDO == Object) continue;
            Source = CDO;
        }
        Prop->CopyCompleteValue_InContainer(Object, Source);
    }
    // Remapping follows the copy, because the copy is what brings in references to the archetype's
    // sub-objects. Without it, instances would share the template's sub-objects. A struct without
    // reference properties needs no pass.
    if (CopyStruct->GetRefLink().Num() > 0)
    {
        FRemapCollector Remap(Archetype, Object);
        Remap.AddPropertyReferences(CopyStruct, Object, Object);
    }
}

void RunDeferredInit(const TW::Private::FDeferredInit& Init)
{
    UObject* Object = Init.Object;
    UClass* Class = Object->GetClass();
    // Properties added by non-native classes aren't known to the C++ constructor and have just
    // zeroed memory. They must be initialized before anything is copied into them.
    for (FProperty* Prop : Class->GetNonNativePropertyLink()) Prop->InitializeValue_InContainer(Object);
    if (Init.Archetype && Init.Archetype != Object)
    {
        InitPropertiesFromArchetype(Object, Init.Archetype, Init.SkipTemplateFlags);
    }
}

// Construction is over: the collector may take the object, listeners are told.
void FinishConstruction(UObject* Made)
{
    // The flag goes first: FObjectIterator skips objects under construction, so a listener that
    // iterates over the objects now finds this one too.
    Made->ClearInternalFlags(EInternalObjectFlags::PendingConstruction);
    GUObjectArray.NotifyCreated(Made);
    TObjectSystemEvent<UObject*>& Constructed = FCoreUObjectDelegates::OnObjectConstructed();
    if (Constructed.IsBound()) Constructed.Broadcast(Made);
}

bool IsNameTakenByLiveObject(UObject* Outer, FName Name, UObjectBase*& OutExisting)
{
    // OutExisting is filled even when the result is false. Null means the name is free; an object
    // with a false result is a dead one that still has the name, and the caller must rename it
    // before taking the name.
    OutExisting = FObjectSystemPrivate::FindByOuterName(Outer, Name);
    if (!OutExisting) return false;
    return !OutExisting->HasAnyInternalFlags(EInternalObjectFlags::Garbage | EInternalObjectFlags::Unreachable);
}
}

// Makes an object in stages: the request is checked, the archetype and name are settled, memory is
// allocated, the class constructor runs, properties are initialized, and the outermost
// construction tells everyone. Null is returned for a refused request, with the reason logged.
// Constructors that make sub-objects enter here again on the same thread.
UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params)
{
    // Off the game thread, no collection may fall between the object's first slot and its end.
    const FGCScopeGuard GCGuard;
    UClass* Class = const_cast<UClass*>(Params.Class);
    if (!Class)
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject: no class given"));
        return nullptr;
    }
    // Only the game thread gets here during a collection (other threads wait at the guard): from
    // BeginDestroy, FinishDestroy or a destructor. A new object could outlive its dying outer.
    if (IsGarbageCollecting())
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("Can't create object of class %s in %s while garbage is being collected (objects may not be made in BeginDestroy, FinishDestroy or a destructor)"),
               *Class->GetName(), Params.Outer ? *Params.Outer->GetPathName() : TEXT("None"));
        return nullptr;
    }
    const bool bIsCDO = (Params.SetFlags & RF_ClassDefaultObject) != 0;
    // An abstract class can't have instances but can have a default object, which holds the
    // defaults its child classes start from.
    if (!bIsCDO && Class->HasAnyClassFlags(CLASS_Abstract))
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("Can't create object of class %s: the class is abstract"), *Class->GetName());
        return nullptr;
    }
    if (!Class->ClassConstructor)
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("Can't create object of class %s: the class has no constructor"), *Class->GetName());
        return nullptr;
    }
    UObject* Outer = Params.Outer;
    // Objects made without an outer go into the transient package. Packages are the exception,
    // being the top of the hierarchy.
    if (!Outer && !Class->IsChildOf(UPackage::StaticClass())) Outer = GetTransientPackage();
    // Default objects are exempt because they are placed in the outer of their class, not in an
    // object of the ClassWithin type.
    if (Class->ClassWithin && Outer && !Outer->IsA(Class->ClassWithin) && !bIsCDO)
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("Can't create object of class %s in %s: objects of this class must live in a %s"),
               *Class->GetName(), *Outer->GetName(), *Class->ClassWithin->GetName());
        return nullptr;
    }

    if (Outer && Outer->HasAnyInternalFlags(EInternalObjectFlags::Unreachable))
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("Can't create object of class %s in %s: the outer was found unreachable and is being destroyed"),
               *Class->GetName(), *Outer->GetName());
        return nullptr;
    }

    // The default object first: it may have to be made, under its own lock, which is never taken
    // while the tables' lock is held.
    UObject* Archetype = Params.Template;
    // Without a template the class default object is the source of values. A class without
    // reflected properties has nothing to copy, so no default object is made for it here.
    if (!Archetype && !bIsCDO && Class->GetPropertyLink().Num() > 0) Archetype = Class->GetDefaultObject();
    // A default object has no archetype; its constructor defines the defaults, even if a template
    // was passed in.
    if (bIsCDO) Archetype = nullptr;

    // An explicit name is checked and taken under one hold of the tables' lock (released once the
    // object is hashed): two threads cannot both find it free.
    FName Name = Params.Name;
    std::unique_lock<std::recursive_mutex> NameLock;
    if (Name.IsNone())
    {
        // No lock is kept for a generated name. It comes from a class counter that moves with each
        // attempt, so the same number isn't handed to a second caller.
        Name = MakeUniqueObjectName(Outer, Class);
    }
    else
    {
        // The mutex is recursive, so the lookups and renames below can lock it again on this
        // thread.
        NameLock = std::unique_lock(FObjectSystemPrivate::Tables().Mutex);
        UObjectBase* Existing = nullptr;
        if (IsNameTakenByLiveObject(Outer, Name, Existing))
        {
            UE_LOG(LogUObjectGlobals, Error, TEXT("Can't create object %s of class %s in %s: the name is taken by an object of class %s"),
                   *Name.ToString(), *Class->GetName(), Outer ? *Outer->GetPathName() : TEXT("None"),
                   Existing->GetClass() ? *Existing->GetClass()->GetName() : TEXT("None"));
            return nullptr;
        }
        if (Existing)
        {
            // An object marked as garbage gives up its name.
            UObject* Old = static_cast<UObject*>(Existing);
            // A dead object called Door is renamed to a numbered TRASH_Door in the same outer. The
            // new object can then be hashed as Door without two objects answering to the name.
            FObjectSystemPrivate::SetIdentity(Old, Old->GetClass(), Old->GetOuter(),
                                              MakeUniqueObjectName(Old->GetOuter(), Old->GetClass(), FName(*(FString(TEXT("TRASH_")) + Name.ToString()))));
        }
    }

    EObjectFlags Flags = Params.SetFlags;
    // Whatever is made inside an archetype or a transient object becomes one as well.
    if (Outer) Flags |= (Outer->GetFlags() & (RF_ArchetypeObject | RF_Transient));

    uint8* Memory = AllocateObjectMemory(Class->GetPropertiesSize(), Class->GetMinAlignment());
    // There is no object at this address yet, just memory. The pointer may be stored, but nothing
    // may be read through it before the constructor has run.
    UObject* Object = reinterpret_cast<UObject*>(Memory);

    const bool bOutermost = GConstruction.Depth == 0;
    ++GConstruction.Depth;
    // The deferred list is shared by the nested constructions. Entries from this position on are
    // added while this object's constructor runs and so belong to its sub-objects.
    const size_t FirstDeferred = GConstruction.Deferred.size();
    {
        FObjectInitializer Init(Object, Class, Outer, Name, Flags, Archetype, Params.bCopyTransientsFromClassDefaults);
        // The lock is lent to the initializer so that the base constructor can release it as soon
        // as the object is hashed.
        if (NameLock.owns_lock()) Init.HeldNameLock = &NameLock;
        Class->ClassConstructor(Init);
        // A class constructor that made no object would leave the initializer unclaimed and the
        // memory without an index or a name.
        checkf(Init.bClaimed, "Class constructor of %s did not construct the object", "");
    }
    if (NameLock.owns_lock()) NameLock.unlock();
    // Internal flags are stored in the object's array slot, which exists only once the base
    // constructor has run.
    if (Params.InternalSetFlags != EInternalObjectFlags::None) Object->SetInternalFlags(Params.InternalSetFlags);

    // Property initialization. An object copies its archetype once its own constructor is done; the
    // sub-objects its constructor made from templates (its archetype's sub-objects) copy theirs after
    // it, so a template's values win over what the constructor set. A sub-object made without a
    // template starts from its class defaults at once, before the rest of its outer's constructor
    // runs: what that constructor sets on it is kept (and so reaches the class default object's
    // sub-objects, the templates of every later instance).
    std::vector<TW::Private::FDeferredInit> SubobjectInits(GConstruction.Deferred.begin() + static_cast<std::ptrdiff_t>(FirstDeferred),
                                                           GConstruction.Deferred.end());
    // The entries of this object's sub-objects were copied out above; cutting the list back leaves
    // those of enclosing constructions untouched.
    GConstruction.Deferred.resize(FirstDeferred);
    const TW::Private::FDeferredInit OwnInit{Object, Archetype, Params.SkipTemplateFlags, bIsCDO};
    // Only a nested object made from a template waits. It is queued for the enclosing
    // construction, which runs it after copying its own archetype.
    if (!bOutermost && Params.Template)
    {
        GConstruction.Deferred.push_back(OwnInit);
    }
    else
    {
        RunDeferredInit(OwnInit);
    }
    // The sub-objects come after the object itself. Their template values would otherwise be
    // overwritten by changes the outer's constructor made to them.
    for (const auto& Init : SubobjectInits) RunDeferredInit(Init);
    GConstruction.Created.push_back(Object);
    --GConstruction.Depth;

    if (bOutermost && GConstruction.Created.size() == 1)
    {
        // The common case, an object without sub-objects: the list keeps its storage for the next.
        GConstruction.Created.clear();
        // The list is cleared before this call because Depth is zero again. An object made inside
        // PostInitProperties counts as an outermost construction and must find the list empty.
        Object->PostInitProperties();
        FinishConstruction(Object);
    }
    else if (bOutermost)
    {
        // PostInitProperties (sub-objects first), then the creation listeners. The list is taken
        // out first: PostInitProperties may make objects of its own.
        std::vector<UObject*> Created;
        Created.swap(GConstruction.Created);
        for (auto It = Created.begin(); It != Created.end(); ++It)
        {
            // If object O makes A, and A makes B, the list is B, A, O. The sub-objects are called
            // in that order and O is called separately afterwards.
            if (*It != Object) (*It)->PostInitProperties();
        }
        Object->PostInitProperties();
        // Listeners are told once every object of the group has run PostInitProperties, so they
        // don't meet one that is half set up.
        for (UObject* Made : Created) FinishConstruction(Made);
    }
    return Object;
}

UObject* FObjectInitializer::CreateDefaultSubobject(UObject* InOuter, FName SubobjectName, UClass* ReturnType,
                                                    UClass* ClassToCreateByDefault, bool bIsRequired, bool bIsTransient) const
{
    // The class to create can be more specific than the return type; without one the return type
    // itself is made.
    UClass* Class = ClassToCreateByDefault ? ClassToCreateByDefault : ReturnType;
    if (!Class || !InOuter)
    {
        return nullptr;
    }
    // The template: the sub-object of that name in the outer's archetype, or the class default.
    UObject* Template = nullptr;
    const FObjectInitializer* OuterInit = this;
    while (OuterInit && OuterInit->Obj != InOuter) OuterInit = OuterInit->Parent;
    // The loop above looks for the initializer that is building InOuter, because a sub-object may
    // be made through the initializer of an inner construction. If none is found there is no
    // template.
    if (OuterInit && OuterInit->Archetype)
    {
        Template = static_cast<UObject*>(FObjectSystemPrivate::FindByOuterName(OuterInit->Archetype, SubobjectName));
        // A template of an unsuitable class is dropped. The new sub-object then starts from its
        // own class defaults.
        if (Template && !Template->IsA(Class)) Template = nullptr;
    }
    FStaticConstructObjectParameters Params(Class);
    Params.Outer = InOuter;
    Params.Name = SubobjectName;
    Params.Template = Template;
    // Some flags are inherited from the outer, and the sub-object flag is added so that
    // IsDefaultSubobject can recognise the object.
    Params.SetFlags = (InOuter->GetFlags() & RF_PropagateToSubObjects) | RF_DefaultSubObject;
    if (bIsTransient) Params.SetFlags |= RF_Transient;
    // Sub-objects of a default object are the templates for the same-named sub-objects of later
    // instances, so they are marked as archetypes.
    if (InOuter->HasAnyFlags(RF_ClassDefaultObject)) Params.SetFlags |= RF_ArchetypeObject;
    UObject* Result = StaticConstructObject_Internal(Params);
    // Both kinds return null on failure; bIsRequired just adds this message to the log.
    if (!Result && bIsRequired)
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("Failed to create required default sub-object %s of %s"), *SubobjectName.ToString(),
               *InOuter->GetName());
    }
    return Result;
}

UObject* UObject::CreateDefaultSubobject(FName SubobjectName, UClass* ReturnType, UClass* ClassToCreateByDefault, bool bIsRequired,
                                         bool bIsTransient)
{
    // The initializer comes from this thread's stack, so there is one only while some object is
    // being constructed on this thread.
    FObjectInitializer* Init = FObjectInitializer::Get();
    if (!Init)
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("CreateDefaultSubobject (%s) may only be called from a constructor"), *SubobjectName.ToString());
        return nullptr;
    }
    return Init->CreateDefaultSubobject(this, SubobjectName, ReturnType, ClassToCreateByDefault, bIsRequired, bIsTransient);
}

UObject* FObjectSystemPrivate::CreateDefaultObject(UClass* Class)
{
    // The quick way out for a class that already has its default object, before any lock is taken.
    // The test is repeated under the lock, because another thread may have made the object in the
    // meantime.
    if (Class->ClassDefaultObject) return Class->ClassDefaultObject;
    // The collection lock before the default-object lock, as every construction takes them.
    const FGCScopeGuard GCGuard;
    // One default object per class, also when two threads ask at once.
    static std::recursive_mutex* CDOMutex = new std::recursive_mutex();
    std::lock_guard Lock(*CDOMutex);
    if (Class->ClassDefaultObject) return Class->ClassDefaultObject;
    if (!Class->ClassConstructor) return nullptr;
    // The parent's default object comes first because this one takes values from it. Making it can
    // lead back to this class, so the pointer is tested once more on the next line; the same path
    // is why the mutex must be recursive.
    if (UClass* Super = Class->GetSuperClass()) Super->GetDefaultObject();
    if (Class->ClassDefaultObject) return Class->ClassDefaultObject;
    FStaticConstructObjectParameters Params(Class);
    Params.Outer = Class->GetOuter();
    Params.Name = Class->GetDefaultObjectName();
    Params.SetFlags = RF_Public | RF_ClassDefaultObject | RF_ArchetypeObject;
    UObject* CDO = StaticConstructObject_Internal(Params);
    if (!CDO) return nullptr;
    // The pointer is set before the steps below, so config loading and the hooks that ask the
    // class for its default object get this one.
    Class->ClassDefaultObject = CDO;
    // Properties added by non-native classes start from the parent's defaults.
    if (UClass* Super = Class->GetSuperClass())
    {
        if (UObject* SuperCDO = Super->GetDefaultObject(false))
        {
            // A default object is built without an archetype, so the parent's non-native
            // properties were just initialized. Their values have to be copied from the parent's
            // default object explicitly.
            for (FProperty* Prop : Super->GetNonNativePropertyLink()) Prop->CopyCompleteValue_InContainer(CDO, SuperCDO);
        }
    }
    // Config comes after the inherited defaults, so values from config replace them.
    if (Class->HasAnyClassFlags(CLASS_Config)) CDO->LoadConfig();
    CDO->PostCDOContruct();
    FCoreUObjectDelegates::OnClassDefaultObjectCreated().Broadcast(CDO);
    return CDO;
}

// Undoes AllocateObjectMemory and the construction in reverse: non-native properties, then the C++
// object, then the memory. The base destructor also unhashes the object and frees its array slot,
// provided that hasn't been done yet.
void FObjectSystemPrivate::DestroyObjectMemory(UObjectBase* ObjectBase)
{
    UObject* Object = static_cast<UObject*>(ObjectBase);
    // The alignment is derived from the object's class, so it has to be read while the object
    // still exists.
    const int32 Alignment = GetAllocAlignment(Object);
    if (UClass* Class = Object->GetClass())
    {
        // The C++ destructor doesn't know these properties, so anything they own is released here.
        for (FProperty* Prop : Class->GetNonNativePropertyLink()) Prop->DestroyValue_InContainer(Object);
    }
    Object->~UObject();
    ::operator delete(static_cast<void*>(Object), std::align_val_t(static_cast<std::size_t>(Alignment)));
}

// ---------------------------------------------------------------------------------------------
// UObject.

UObject::UObject() = default;
UObject::UObject(const FObjectInitializer&) {}
UObject::~UObject() = default;

// Builds the path recursively from the outermost object down. The separator is a dot, except
// directly below an object that is itself directly inside a package, where it is a colon: package
// /Game/Map, then Level, Actor and Comp, give /Game/Map.Level:Actor.Comp. StopOuter and everything
// above it are left out.
FString UObject::GetPathName(const UObject* StopOuter) const
{
    if (this == StopOuter) return TEXT("None");
    FString Result;
    const UObject* ObjOuter = GetOuter();
    if (ObjOuter && ObjOuter != StopOuter)
    {
        Result = ObjOuter->GetPathName(StopOuter);
        const UObject* OuterOuter = ObjOuter->GetOuter();
        // The class is compared exactly, so an object of a class derived from UPackage doesn't
        // count as a package for the choice of separator.
        const bool bOuterIsPackage = ObjOuter->GetClass() == UPackage::StaticClass();
        const bool bOuterOuterIsPackage = OuterOuter && OuterOuter->GetClass() == UPackage::StaticClass();
        Result += (!bOuterIsPackage && bOuterOuterIsPackage) ? TEXT(":") : TEXT(".");
    }
    Result += GetName();
    return Result;
}

FString UObject::GetFullName(const UObject* StopOuter) const
{
    return (GetClass() ? GetClass()->GetName() : FString(TEXT("None"))) + TEXT(" ") + GetPathName(StopOuter);
}

UObject* UObject::GetTypedOuter(const UClass* Target) const
{
    // The search starts at the outer, so the object itself isn't returned even if it is of the
    // wanted class.
    for (UObject* O = GetOuter(); O; O = O->GetOuter())
    {
        if (O->IsA(Target)) return O;
    }
    return nullptr;
}

UPackage* UObject::GetOutermost() const
{
    const UObject* Top = this;
    while (Top->GetOuter()) Top = Top->GetOuter();
    // Null is returned when the top of the chain isn't a package. A package asked for its own
    // outermost returns itself.
    return Top->IsA(UPackage::StaticClass()) ? static_cast<UPackage*>(const_cast<UObject*>(Top)) : nullptr;
}

UObject* UObject::GetOutermostObject() const
{
    // Climbs until the next outer is a package or missing. An object directly inside a package
    // returns itself, and so does a package without an outer.
    const UObject* Top = this;
    while (Top->GetOuter() && !Top->GetOuter()->IsA(UPackage::StaticClass())) Top = Top->GetOuter();
    return const_cast<UObject*>(Top);
}

bool UObject::IsIn(const UObject* SomeOuter) const
{
    for (const UObject* O = GetOuter(); O; O = O->GetOuter())
    {
        if (O == SomeOuter) return true;
    }
    // The loop can't match a null outer, so null is answered here: every object counts as being in
    // null. An object isn't in itself.
    return SomeOuter == nullptr;
}

bool UObject::IsA(const UClass* SomeBase) const
{
    const UClass* Class = GetClass();
    return SomeBase && Class && Class->IsChildOf(SomeBase);
}

bool UObject::IsTemplate(EObjectFlags TemplateTypes) const
{
    // The object and its whole chain of outers are tested, so an unmarked object inside a template
    // counts as a template too.
    for (const UObject* O = this; O; O = O->GetOuter())
    {
        if (O->HasAnyFlags(TemplateTypes)) return true;
    }
    return false;
}

UObject* UObject::GetArchetype() const
{
    UClass* Class = GetClass();
    if (!Class) return nullptr;
    // For a default object the archetype is the parent class's default object, and null at the
    // root. Other objects report their class default, even if they were built from a different
    // template.
    if (HasAnyFlags(RF_ClassDefaultObject))
    {
        UClass* Super = Class->GetSuperClass();
        return Super ? Super->GetDefaultObject() : nullptr;
    }
    return Class->GetDefaultObject();
}

bool UObject::IsAsset() const
{
    // An asset is a public object directly inside a package that isn't transient. Default objects,
    // archetypes, transient objects, native objects and reflection types are ruled out.
    if (!HasAnyFlags(RF_Public) || HasAnyFlags(RF_ClassDefaultObject | RF_Transient | RF_ArchetypeObject)) return false;
    const UObject* Outer = GetOuter();
    return Outer && Outer->IsA(UPackage::StaticClass()) && !Outer->HasAnyFlags(RF_Transient) && !HasAnyInternalFlags(EInternalObjectFlags::Native) &&
           !IsA(UField::StaticClass());
}

bool UObject::IsDefaultSubobject() const
{
    return HasAnyFlags(RF_DefaultSubObject);
}

void* UObject::GetInterfaceAddress(UClass* InterfaceClass) const
{
    if (!InterfaceClass) return nullptr;
    // Each class lists just the interfaces it adds itself, so the parents are searched as well. An
    // interface derived from the wanted one also matches, and the result is the object's address
    // plus the offset registered for that interface.
    for (const UClass* C = GetClass(); C; C = C->GetSuperClass())
    {
        for (const UClass::FImplementedInterface& I : C->Interfaces)
        {
            if (I.Class && I.Class->IsChildOf(InterfaceClass))
            {
                return const_cast<uint8*>(reinterpret_cast<const uint8*>(this)) + I.PointerOffset;
            }
        }
    }
    return nullptr;
}

// Changes the name, the outer or both; a null argument keeps the present one. With REN_Test
// nothing is renamed, and the result says whether the move would work.
bool UObject::Rename(const TCHAR* InNewName, UObject* NewOuter, ERenameFlags Flags)
{
    UObject* OldOuter = GetOuter();
    const FName OldName = GetFName();
    UObject* TargetOuter = NewOuter ? NewOuter : OldOuter;
    // An object can't become its own outer, directly or further up. Such a loop would make each
    // walk along the outers endless.
    for (UObject* O = TargetOuter; O; O = O->GetOuter())
    {
        if (O == this)
        {
            UE_LOG(LogUObjectGlobals, Error, TEXT("Rename: %s can't be moved into itself"), *GetName());
            return false;
        }
    }
    FName NewName = InNewName ? FName(InNewName) : OldName;
    // When just the outer changes and the old name is taken there, a numbered name is generated.
    // An explicitly requested name isn't altered and fails below if a live object has it.
    if (!InNewName && TargetOuter != OldOuter)
    {
        UObjectBase* Existing = FObjectSystemPrivate::FindByOuterName(TargetOuter, NewName);
        if (Existing && Existing != this) NewName = MakeUniqueObjectName(TargetOuter, GetClass(), NewName);
    }
    if (InNewName && NewName.IsNone()) NewName = MakeUniqueObjectName(TargetOuter, GetClass());
    // Looked up again because NewName may have changed since. After the test below, an object left
    // in Existing is dead and can be renamed out of the way.
    UObjectBase* Existing = FObjectSystemPrivate::FindByOuterName(TargetOuter, NewName);
    if (Existing && Existing != this &&
        !Existing->HasAnyInternalFlags(EInternalObjectFlags::Garbage | EInternalObjectFlags::Unreachable))
    {
        if (!(Flags & REN_Test))
        {
            UE_LOG(LogUObjectGlobals, Error, TEXT("Rename: the name %s is taken in %s"), *NewName.ToString(),
                   TargetOuter ? *TargetOuter->GetPathName() : TEXT("None"));
        }
        return false;
    }
    // Everything that could refuse the move has been checked by now, and nothing has been renamed
    // yet.
    if (Flags & REN_Test) return true;
    if (Existing && Existing != this)
    {
        UObject* Old = static_cast<UObject*>(Existing);
        FObjectSystemPrivate::SetIdentity(Old, Old->GetClass(), Old->GetOuter(),
                                          MakeUniqueObjectName(Old->GetOuter(), Old->GetClass(), FName(*(FString(TEXT("TRASH_")) + NewName.ToString()))));
    }
    FObjectSystemPrivate::SetIdentity(this, GetClass(), TargetOuter, NewName);
    // The hook runs once the tables have the new identity, and gets the old outer and name since
    // the object no longer knows them.
    PostRename(OldOuter, OldName);
    return true;
}

void UObject::BeginDestroy()
{
    // An override has to call this version, or the flag isn't set.
    SetFlags(RF_BeginDestroyed);
}

void UObject::FinishDestroy()
{
    SetFlags(RF_FinishDestroyed);
}

bool UObject::IsNameStableForNetworking() const
{
    // Such names are the same wherever the object is created: they come from saved data, from the
    // constructor or from a native type. Generated names depend on a running counter.
    return HasAnyFlags(RF_WasLoaded | RF_DefaultSubObject | RF_ClassDefaultObject) || HasAnyInternalFlags(EInternalObjectFlags::Native);
}

bool UObject::IsFullNameStableForNetworking() const
{
    if (GetOuter() && !GetOuter()->IsNameStableForNetworking()) return false;
    return IsNameStableForNetworking();
}

void UObject::MarkAsGarbage()
{
    if (HasAnyInternalFlags(EInternalObjectFlags::Native))
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("MarkAsGarbage: %s is a native type and can't be marked"), *GetName());
        return;
    }
    // Marking doesn't destroy the object. It makes the lookups in this code pass it over and lets
    // a new object take its name.
    SetInternalFlags(EInternalObjectFlags::Garbage);
}

void UObject::ClearGarbage()
{
    ClearInternalFlags(EInternalObjectFlags::Garbage);
}

uint64 GetGarbageMarkSerial()
{
    // A caller can keep this number with a result that depends on garbage marks and work it out
    // again when the number differs. The value itself has no meaning.
    return GGarbageMarkSerial.load(std::memory_order_relaxed);
}

void UObject::AddToRoot()
{
    // The guard keeps the root flag from changing in the middle of a collection running on the
    // game thread.
    const FGCScopeGuard GCGuard;
    SetInternalFlags(EInternalObjectFlags::RootSet);
}

void UObject::RemoveFromRoot()
{
    const FGCScopeGuard GCGuard;
    ClearInternalFlags(EInternalObjectFlags::RootSet);
}

// ---------------------------------------------------------------------------------------------
// Packages.

IMPLEMENT_CLASS(UPackage);

UPackage* FindPackage(UObject* InOuter, const TCHAR* PackageName)
{
    // A package marked as garbage is still returned here, so callers must test for it if it
    // matters, as CreatePackage does.
    UObjectBase* Found = FObjectSystemPrivate::FindByOuterName(InOuter, FName(PackageName));
    // An unreachable package waits for its purge: it is gone already.
    if (!Found || Found->IsUnreachable()) return nullptr;
    return static_cast<UObject*>(Found)->IsA(UPackage::StaticClass()) ? static_cast<UPackage*>(Found) : nullptr;
}

UPackage* CreatePackage(const TCHAR* PackageName)
{
    if (!PackageName || !*PackageName)
    {
        // Without a name, each call makes a new package with a generated one.
        return NewObject<UPackage>(nullptr, UPackage::StaticClass(), MakeUniqueObjectName(nullptr, UPackage::StaticClass()));
    }
    if (UPackage* Existing = FindPackage(nullptr, PackageName))
    {
        // A garbage package isn't reused. The code goes on to NewObject, which renames the old
        // package and gives its name to the new one.
        if (!Existing->IsGarbage()) return Existing;
    }
    return NewObject<UPackage>(nullptr, UPackage::StaticClass(), FName(PackageName), RF_Public);
}

UPackage* FindOrCreateScriptPackage(const TCHAR* ModuleName)
{
    const FString Name = FString(TEXT("/Script/")) + ModuleName;
    // Making the package class may make this very package.
    UClass* PackageClass = UPackage::StaticClass();
    // The lookup comes after the class was requested, so a package made as a side effect of that
    // request is found and not created twice.
    if (UPackage* Existing = FindPackage(nullptr, *Name)) return Existing;
    UPackage* Package = NewObject<UPackage>(nullptr, PackageClass, FName(*Name), RF_Public | RF_MarkAsNative);
    // The native flag makes MarkAsGarbage refuse the package and its name count as stable for
    // networking.
    if (Package) Package->SetInternalFlags(EInternalObjectFlags::Native);
    return Package;
}

UPackage* GetTransientPackage()
{
    static UPackage* Transient = nullptr;
    if (!Transient)
    {
        Transient = NewObject<UPackage>(nullptr, UPackage::StaticClass(), FName(TEXT("/Engine/Transient")), RF_Public | RF_Transient);
        // The package is rooted so that the collector doesn't take it, since the static pointer
        // isn't a reference the collector can see.
        Transient->AddToRoot();
    }
    return Transient;
}

// ---------------------------------------------------------------------------------------------
// Names and lookup.

FName MakeUniqueObjectName(UObject* Outer, const UClass* Class, FName BaseName)
{
    FName Base = BaseName.IsNone() ? (Class ? Class->GetFName() : FName(TEXT("Object"))) : BaseName;
    // An existing number is dropped, so a request based on Door_5 yields Door with a fresh number
    // and not a second suffix.
    Base.SetNumber(NAME_NO_NUMBER_INTERNAL);
    UClass* MutableClass = const_cast<UClass*>(Class);
    FObjectSystemPrivate::FTables& T = FObjectSystemPrivate::Tables();
    // The caller may already hold this mutex, as object construction does when it renames a dead
    // object.
    std::lock_guard Lock(T.Mutex);
    for (;;)
    {
        // The counter belongs to the class and moves with each attempt, even one that finds the
        // name taken. Numbers therefore rise across all outers and aren't reused.
        const int32 Number = MutableClass ? MutableClass->ClassUnique++ : 0;
        const FName Test(Base, NAME_EXTERNAL_TO_INTERNAL(Number));
        if (!T.ByOuterName.Find(Outer, Test)) return Test;
        // Without a class there is no counter, so just one number is tried. If it is taken, the
        // search starts again with UObject's counter.
        if (!MutableClass) return MakeUniqueObjectName(Outer, UObject::StaticClass(), Base);
    }
}

static bool PassesClass(const UObject* Object, const UClass* Class, bool bExactClass)
{
    // No class means that any object will do.
    if (!Class) return true;
    return bExactClass ? Object->GetClass() == Class : Object->IsA(Class);
}

UObject* StaticFindObjectFast(UClass* Class, UObject* InOuter, FName InName, bool bExactClass, EObjectFlags ExclusiveFlags,
                              EInternalObjectFlags ExclusiveInternalFlags)
{
    UObjectBase* Found = FObjectSystemPrivate::FindByOuterName(InOuter, InName);
    if (!Found) return nullptr;
    UObject* Object = static_cast<UObject*>(Found);
    // Dead objects are treated as missing, whatever the caller excludes in addition.
    if (Object->HasAnyInternalFlags(EInternalObjectFlags::Garbage | EInternalObjectFlags::Unreachable | ExclusiveInternalFlags)) return nullptr;
    if (Object->HasAnyFlags(ExclusiveFlags)) return nullptr;
    return PassesClass(Object, Class, bExactClass) ? Object : nullptr;
}

namespace
{
// "Class'Path'" or "'Path'" or "\"Path\"" -> "Path".
FString StripObjectPathDecoration(FString Path)
{
    Path = Path.TrimStartAndEnd();
    if (Path.Len() >= 2 && Path[0] == '"' && Path[Path.NumBytes() - 1] == '"') Path = Path.Mid(1, Path.Len() - 2);
    int32 Quote = INDEX_NONE;
    // In Texture'/Game/T.T' the first quote is at 7 and the length is 18. Mid therefore takes 18 -
    // 7 - 2 = 9 characters from position 8, which is /Game/T.T.
    if (Path.FindChar('\'', Quote) && Path.Len() > Quote + 1 && Path[Path.NumBytes() - 1] == '\'')
    {
        Path = Path.Mid(Quote + 1, Path.Len() - Quote - 2);
    }
    return Path;
}

// Splits "A.B:C.D" into names.
TArray<FString> SplitObjectPath(const FString& Path)
{
    TArray<FString> Parts;
    FString Current;
    for (int32 I = 0; I < Path.NumBytes(); ++I)
    {
        const char C = Path[I];
        if (C == '.' || C == ':')
        {
            // Empty parts are kept: the path a. gives a and an empty string, which the lookup then
            // refuses.
            Parts.Add(Current);
            Current.Empty();
        }
        else
        {
            Current.AppendChar(C);
        }
    }
    Parts.Add(Current);
    return Parts;
}

UObject* FindLiveByOuterName(UObject* Outer, const FString& Name)
{
    if (Name.IsEmpty()) return nullptr;
    // FNAME_Find looks the name up without registering it, so searches for unknown names don't
    // fill the name table. An unknown name becomes None, which isn't hashed by name, so nothing is
    // found.
    UObjectBase* Found = FObjectSystemPrivate::FindByOuterName(Outer, FName(*Name, FNAME_Find));
    if (!Found || Found->HasAnyInternalFlags(EInternalObjectFlags::Garbage | EInternalObjectFlags::Unreachable)) return nullptr;
    return static_cast<UObject*>(Found);
}
}

// Resolves a path one name at a time. With an outer, all the names are looked up below it; without
// one, the first must be an object at the top level. Dots and colons are treated alike, so a path
// with the wrong one of the two still resolves.
UObject* StaticFindObject(UClass* Class, UObject* InOuter, const TCHAR* InName, bool bExactClass)
{
    if (!InName || !*InName) return nullptr;
    const FString Path = StripObjectPathDecoration(FString(InName));
    if (Path.IsEmpty() || Path == TEXT("None")) return nullptr;
    const TArray<FString> Parts = SplitObjectPath(Path);
    if (Parts.IsEmpty()) return nullptr;
    UObject* Current = InOuter;
    int32 First = 0;
    if (!InOuter)
    {
        // For /Game/Map.Level:Actor this finds the package /Game/Map. The loop below then looks
        // for Level in it and Actor in Level.
        Current = FindLiveByOuterName(nullptr, Parts[0]);
        if (!Current)
        {
            // A plain name without outer: the first object of that name anywhere. (A path that is
            // one name among separators, "a." or "/a", names no such object; asking for it again
            // by the first object's rule would come straight back here.)
            if (Parts.Num() == 1 && Parts[0] == Path && !Path.StartsWith(TEXT("/"))) return StaticFindFirstObject(Class, *Path);
            return nullptr;
        }
        First = 1;
    }
    for (int32 I = First; I < Parts.Num(); ++I)
    {
        Current = FindLiveByOuterName(Current, Parts[I]);
        if (!Current) return nullptr;
    }
    // The class is tested on the last object only; those on the way can be of any class.
    return Current && PassesClass(Current, Class, bExactClass) ? Current : nullptr;
}

// A strict variant for complete paths that start with a slash. It reads the path in one pass
// without building a list of parts, and there is no fallback to a search by plain name.
UObject* StaticFindObjectByFullPath(UClass* Class, const FString& Path)
{
    if (!Path.StartsWith(TEXT("/"))) return nullptr;
    UObject* Current = nullptr;
    FString Part;
    // Takes one step down with the name collected so far and clears it for the next. An empty name
    // fails, which refuses doubled separators and a separator at the end.
    auto Descend = [&Current, &Part]() {
        if (Part.IsEmpty()) return false;
        Current = FindLiveByOuterName(Current, Part);
        Part.Empty();
        return Current != nullptr;
    };
    for (int32 I = 0; I < Path.NumBytes(); ++I)
    {
        const char C = Path[I];
        // Decorated paths such as Class'Path' aren't unpacked here but refused.
        if (C == '\'' || C == '"' || C == ' ') return nullptr;
        if (C == '.' || C == ':')
        {
            if (!Descend()) return nullptr;
            continue;
        }
        Part.AppendChar(C);
    }
    if (!Descend()) return nullptr;
    return PassesClass(Current, Class, false) ? Current : nullptr;
}

UObject* StaticFindFirstObject(UClass* Class, const TCHAR* Name)
{
    if (!Name || !*Name) return nullptr;
    const FString Text(Name);
    // Anything that looks like a path is passed to the path lookup, where it has one definite
    // meaning.
    if (Text.Contains(TEXT(".")) || Text.Contains(TEXT(":")) || Text.StartsWith(TEXT("/"))) return StaticFindObject(Class, nullptr, Name);
    const FName Wanted(Name, FNAME_Find);
    // This walks the entire object array in index order, so it costs time in proportion to the
    // number of slots. Among several objects of the same name, the one with the lowest index is
    // returned.
    for (int32 I = 0; I < GUObjectArray.GetObjectArrayNum(); ++I)
    {
        const FUObjectItem* Item = GUObjectArray.IndexToObject(I);
        UObject* Object = Item ? static_cast<UObject*>(Item->GetObject()) : nullptr;
        if (!Object || Item->HasAnyFlags(EInternalObjectFlags::Garbage | EInternalObjectFlags::Unreachable)) continue;
        if (Object->GetFName() == Wanted && PassesClass(Object, Class, false)) return Object;
    }
    return nullptr;
}

namespace
{
// The list of loaders and the mutex that protects it. Handles count up from 1 and aren't reused,
// so an old handle can't remove a newer hook, and 0 is never handed out.
struct FAssetLoaders
{
    std::mutex Mutex;
    std::vector<std::pair<int32, FAssetLoaderHook>> Hooks;
    int32 LastHandle = 0;
};
FAssetLoaders& AssetLoaders()
{
    static FAssetLoaders* Instance = new FAssetLoaders();
    return *Instance;
}
}

int32 AddAssetLoaderHook(FAssetLoaderHook Hook)
{
    FAssetLoaders& L = AssetLoaders();
    std::lock_guard Lock(L.Mutex);
    const int32 Handle = ++L.LastHandle;
    L.Hooks.push_back({Handle, std::move(Hook)});
    return Handle;
}

void RemoveAssetLoaderHook(int32 Handle)
{
    FAssetLoaders& L = AssetLoaders();
    std::lock_guard Lock(L.Mutex);
    // A handle that isn't in the list removes nothing.
    std::erase_if(L.Hooks, [Handle](const auto& E) { return E.first == Handle; });
}

UObject* StaticLoadObject(UClass* Class, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename, uint32 LoadFlags)
{
    // An object already in memory is returned without asking the loaders.
    if (UObject* Found = StaticFindObject(Class, InOuter, Name)) return Found;
    if (!Name || !*Name) return nullptr;
    FString Path = StripObjectPathDecoration(FString(Name));
    if (Path.IsEmpty() || Path == TEXT("None")) return nullptr;
    // Loaders get a complete path, so the name is joined to the outer's path.
    if (InOuter) Path = InOuter->GetPathName() + TEXT(".") + Path;
    std::vector<FAssetLoaderHook> Hooks;
    {
        FAssetLoaders& L = AssetLoaders();
        std::lock_guard Lock(L.Mutex);
        // The hooks are copied and called after the lock is released. The mutex isn't recursive,
        // so a hook that loads another object would otherwise lock itself out.
        for (const auto& E : L.Hooks) Hooks.push_back(E.second);
    }
    for (const FAssetLoaderHook& Hook : Hooks)
    {
        if (UObject* Loaded = Hook(Class, Path))
        {
            // A loader that returns an object of the wrong class doesn't end the search; the next
            // one is asked.
            if (!Class || Loaded->IsA(Class)) return Loaded;
        }
    }
    return nullptr;
}

UClass* StaticLoadClass(UClass* BaseClass, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename, uint32 LoadFlags)
{
    UClass* Class = static_cast<UClass*>(StaticLoadObject(UClass::StaticClass(), InOuter, Name, Filename, LoadFlags));
    // A class that was found but doesn't derive from the requested base counts as not found.
    if (Class && BaseClass && !Class->IsChildOf(BaseClass)) return nullptr;
    return Class;
}

// ---------------------------------------------------------------------------------------------
// Queries.

static bool PassesExclusion(const UObjectBase* Object, EObjectFlags ExclusionFlags, EInternalObjectFlags ExclusionInternalFlags)
{
    // Unreachable objects are left out whatever the caller passes. Garbage is left out only on
    // request.
    return !Object->HasAnyFlags(ExclusionFlags) && !Object->HasAnyInternalFlags(ExclusionInternalFlags | EInternalObjectFlags::Unreachable);
}

void ForEachObjectWithOuter(const UObject* Outer, const std::function<void(UObject*)>& Operation, bool bIncludeNestedObjects,
                            EObjectFlags ExclusionFlags, EInternalObjectFlags ExclusionInternalFlags)
{
    if (!Outer) return;
    std::vector<const UObjectBase*> Pending{Outer};
    // The list grows while it is walked, so the loop uses an index; iterators would be invalidated
    // by push_back. Objects are visited level by level, direct children first.
    for (size_t I = 0; I < Pending.size(); ++I)
    {
        std::vector<UObjectBase*> Children;
        {
            FObjectSystemPrivate::FTables& T = FObjectSystemPrivate::Tables();
            std::lock_guard Lock(T.Mutex);
            auto It = T.ByOuter.find(Pending[I]);
            // The children are copied under the lock and visited without it, so the operation may
            // create or rename objects while the walk is running.
            if (It != T.ByOuter.end()) Children = It->second;
        }
        for (UObjectBase* Child : Children)
        {
            if (PassesExclusion(Child, ExclusionFlags, ExclusionInternalFlags)) Operation(static_cast<UObject*>(Child));
            // A child is searched for nested objects even if it was itself excluded.
            if (bIncludeNestedObjects) Pending.push_back(Child);
        }
    }
}

void GetObjectsWithOuter(const UObject* Outer, TArray<UObject*>& Results, bool bIncludeNestedObjects, EObjectFlags ExclusionFlags,
                         EInternalObjectFlags ExclusionInternalFlags)
{
    ForEachObjectWithOuter(Outer, [&Results](UObject* O) { Results.Add(O); }, bIncludeNestedObjects, ExclusionFlags, ExclusionInternalFlags);
}

void ForEachObjectOfClass(const UClass* ClassToLookFor, const std::function<void(UObject*)>& Operation, bool bIncludeDerivedClasses,
                          EObjectFlags ExclusionFlags, EInternalObjectFlags ExclusionInternalFlags)
{
    if (!ClassToLookFor) return;
    std::vector<const UClass*> Classes{ClassToLookFor};
    if (bIncludeDerivedClasses)
    {
        TArray<UClass*> Derived;
        GetDerivedClasses(ClassToLookFor, Derived, true);
        // Objects are listed under their exact class, so the derived classes have to be gathered
        // and looked up separately.
        for (UClass* C : Derived) Classes.push_back(C);
    }
    std::vector<UObjectBase*> Objects;
    {
        FObjectSystemPrivate::FTables& T = FObjectSystemPrivate::Tables();
        std::lock_guard Lock(T.Mutex);
        for (const UClass* C : Classes)
        {
            auto It = T.ByClass.find(C);
            if (It != T.ByClass.end()) Objects.insert(Objects.end(), It->second.begin(), It->second.end());
        }
    }
    // Removal from a class list moves its last entry into the gap, so the list order depends on
    // past deletions. Sorting by index gives the same order for the same set of objects.
    std::sort(Objects.begin(), Objects.end(), [](const UObjectBase* A, const UObjectBase* B) { return A->GetInternalIndex() < B->GetInternalIndex(); });
    for (UObjectBase* Object : Objects)
    {
        if (PassesExclusion(Object, ExclusionFlags, ExclusionInternalFlags)) Operation(static_cast<UObject*>(Object));
    }
}

void GetObjectsOfClass(const UClass* ClassToLookFor, TArray<UObject*>& Results, bool bIncludeDerivedClasses, EObjectFlags ExclusionFlags,
                       EInternalObjectFlags ExclusionInternalFlags)
{
    ForEachObjectOfClass(ClassToLookFor, [&Results](UObject* O) { Results.Add(O); }, bIncludeDerivedClasses, ExclusionFlags,
                         ExclusionInternalFlags);
}

void FObjectIterator::Advance()
{
    // Current stays null when the end is reached, which marks the iterator as finished.
    Current = nullptr;
    const int32 Num = GUObjectArray.GetObjectArrayNum();
    while (++Index < Num)
    {
        const FUObjectItem* Item = GUObjectArray.IndexToObject(Index);
        UObject* Object = Item ? static_cast<UObject*>(Item->GetObject()) : nullptr;
        // Objects under construction are skipped whatever flags were given, as their properties
        // may not be set yet.
        if (!Object || Item->HasAnyFlags(InternalExclusionFlags | EInternalObjectFlags::PendingConstruction)) continue;
        if (Object->HasAnyFlags(ExclusionFlags)) continue;
        if (Class && !Object->IsA(Class)) continue;
        Current = Object;
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Hooks.

TObjectSystemEvent<>& FCoreUObjectDelegates::GetPreGarbageCollectDelegate()
{
    // Each event is created on first use and not deleted, so it can be bound during static
    // initialization and is still there while the program exits.
    static auto* Event = new TObjectSystemEvent<>();
    return *Event;
}
TObjectSystemEvent<>& FCoreUObjectDelegates::GetPostGarbageCollect()
{
    static auto* Event = new TObjectSystemEvent<>();
    return *Event;
}
TObjectSystemEvent<UObject*>& FCoreUObjectDelegates::OnClassDefaultObjectCreated()
{
    static auto* Event = new TObjectSystemEvent<UObject*>();
    return *Event;
}
TObjectSystemEvent<UObject*>& FCoreUObjectDelegates::OnObjectConstructed()
{
    static auto* Event = new TObjectSystemEvent<UObject*>();
    return *Event;
}
