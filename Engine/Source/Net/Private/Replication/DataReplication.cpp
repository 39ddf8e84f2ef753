#include "Net/DataReplication.h"

#include "HAL/PlatformMisc.h"
#include "Net/NetLog.h"
#include "Replication/PropertyValue.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

using UE::Net::Private::FPropertyValue;

namespace
{
bool IsParentActive(const UObject* Object, const FRepLayout::FRepParent& Parent, const FReplicationFlags& Flags,
                    const FRepChangedPropertyTracker* Tracker)
{
    if (Tracker && !Tracker->IsParentActive(Parent.RepIndex)) return false;
    ELifetimeCondition Condition = Parent.Condition;
    if (Condition == COND_Dynamic)
    {
        if (Tracker && Tracker->HasDynamicCondition(Parent.RepIndex))
        {
            Condition = Tracker->GetDynamicCondition(Parent.RepIndex);
        }
        else if (!FNetPropertyConditionManager::Get().GetPropertyDynamicCondition(Object, Parent.RepIndex, Condition))
        {
            Condition = COND_None;
        }
    }
    return IsLifetimeConditionActive(Condition, Flags);
}

}

namespace
{
// A kept write's lists in one run of bytes, held in its record when they fit (mostly: a fold reads
// them all, so they take the fewest lines there): the tracker's version after the write of each
// parent it stepped on, the written parents, the parents it stepped on, then the activity of each
// of those. Only a take under exactly the maker's flags, of a write whose stepped parents are
// known, is kept for later (ApplySharedWrite), and such a take changes only the stepped parents'
// state.
class FKeptLists
{
public:
    // Room for the lists of NumParents written and NumStepped stepped on, those two copied in; the
    // stepped parents' activity and versions are filled through GetStepActive and GetStepVersions.
    void Set(TConstArrayView<uint16> Parents, TConstArrayView<uint16> Stepped)
    {
        NumParents = static_cast<uint32>(Parents.Num());
        NumStepped = static_cast<uint32>(Stepped.Num());
        const size_t Bytes = GetBytes();
        if (Bytes > InlineBytes && Bytes > OverflowBytes)
        {
            Overflow = std::make_unique<uint8[]>(Bytes);
            OverflowBytes = static_cast<uint32>(Bytes);
        }
        uint8* Data = GetData();
        if (NumParents > 0) std::memcpy(Data + ParentsAt(), Parents.GetData(), sizeof(uint16) * NumParents);
        if (NumStepped > 0) std::memcpy(Data + SteppedAt(), Stepped.GetData(), sizeof(uint16) * NumStepped);
    }
    TArrayView<uint32> GetStepVersions() { return {reinterpret_cast<uint32*>(GetData()), static_cast<int32>(NumStepped)}; }
    TConstArrayView<uint32> GetStepVersions() const { return {reinterpret_cast<const uint32*>(GetData()), static_cast<int32>(NumStepped)}; }
    TArrayView<uint8> GetStepActive() { return {GetData() + ActiveAt(), static_cast<int32>(NumStepped)}; }
    TConstArrayView<uint8> GetStepActive() const { return {GetData() + ActiveAt(), static_cast<int32>(NumStepped)}; }
    TConstArrayView<uint16> GetParents() const
    {
        return {reinterpret_cast<const uint16*>(GetData() + ParentsAt()), static_cast<int32>(NumParents)};
    }
    TConstArrayView<uint16> GetStepped() const
    {
        return {reinterpret_cast<const uint16*>(GetData() + SteppedAt()), static_cast<int32>(NumStepped)};
    }
    // The lists when they are held apart from the record (null when they are in it), and their bytes.
    const void* GetOverflow() const { return IsInline() ? nullptr : Overflow.get(); }
    size_t GetBytes() const { return ActiveAt() + NumStepped; }

private:
    size_t ParentsAt() const { return sizeof(uint32) * NumStepped; }
    size_t SteppedAt() const { return ParentsAt() + sizeof(uint16) * NumParents; }
    size_t ActiveAt() const { return SteppedAt() + sizeof(uint16) * NumStepped; }
    bool IsInline() const { return GetBytes() <= InlineBytes; }
    uint8* GetData() { return IsInline() ? Inline : Overflow.get(); }
    const uint8* GetData() const { return IsInline() ? Inline : Overflow.get(); }

    // A write of two properties, each stepped on, takes 18 bytes.
    static constexpr size_t InlineBytes = 24;
    uint32 NumParents = 0;
    uint32 NumStepped = 0;
    uint32 OverflowBytes = 0;
    std::unique_ptr<uint8[]> Overflow;
    alignas(uint32) uint8 Inline[InlineBytes] = {};
};
}

// Two cache lines from a line's start, all of which a take reads; the value block is the third.
struct alignas(64) FObjectReplicator::FSharedWriteValues
{
    int32 Holds = 1;
    uint64 Revision = 0;
    // Where the write left its maker and how many bits it wrote (FSharedWrite's To and NumBits), so
    // a take noted elsewhere needs only these values and its tag.
    FStepPoint To;
    int64 NumBits = 0;
    // The written parents' values as written (the other slots hold nothing of use).
    UE::Net::Private::FPropertyValueBlock Values;
    // The written parents; the parents the write stepped on (Stepped, always known for kept
    // values), with their activity and the tracker's version of each after the write.
    FKeptLists Lists;
};
static_assert(sizeof(FObjectReplicator::FSharedWriteValues) == 128);

namespace
{
// Asks for every cache line of Bytes bytes at Data, at most the first MaxLines.
void PrefetchLines(const void* Data, size_t Bytes, size_t MaxLines = 4)
{
    FPlatformMisc::PrefetchLines(Data, std::min(Bytes, MaxLines * 64));
}

// Kept values no one holds any more, on the thread that let them go (kept values and their holds
// belong to one driver and are used on its thread): the next write kept on the thread fills one
// of them again, its arrays and value block already made, instead of making a new record. The
// last let go is the first taken: its lines are the likeliest to be in the caches still.
class FFreeSharedValues
{
public:
    static constexpr size_t MaxFree = 2048;
    ~FFreeSharedValues() { bGone = true; }
    static FFreeSharedValues* ThisThread() { return bGone ? nullptr : &Free; }
    std::unique_ptr<FObjectReplicator::FSharedWriteValues> Take()
    {
        if (Records.empty()) return nullptr;
        std::unique_ptr<FObjectReplicator::FSharedWriteValues> Record = std::move(Records.back());
        Records.pop_back();
        // Let go long ago, the next ones taken are cold: the record after next is asked for now,
        // and the arrays and value block of the next (its record was asked for at the last take),
        // which the next write fills.
        const size_t Num = Records.size();
        if (Num >= 2) PrefetchLines(Records[Num - 2].get(), sizeof(FObjectReplicator::FSharedWriteValues));
        if (Num >= 1)
        {
            const FObjectReplicator::FSharedWriteValues& Next = *Records[Num - 1];
            if (const void* Lists = Next.Lists.GetOverflow()) FPlatformMisc::PrefetchForWrite(Lists);
            if (void* Values = Next.Values.Data()) FPlatformMisc::PrefetchForWrite(Values);
        }
        return Record;
    }
    // Deleted when the list is full.
    void Give(std::unique_ptr<FObjectReplicator::FSharedWriteValues> Record)
    {
        if (Records.size() < MaxFree) Records.push_back(std::move(Record));
    }

private:
    std::vector<std::unique_ptr<FObjectReplicator::FSharedWriteValues>> Records;
    // Set when the thread's list is destroyed: holds let go after that (a driver outliving its
    // thread's locals) delete their records.
    static thread_local bool bGone;
    static thread_local FFreeSharedValues Free;
};
thread_local bool FFreeSharedValues::bGone = false;
thread_local FFreeSharedValues FFreeSharedValues::Free;

// A new number for a kept write, never handed out before in the process. Each thread reserves a
// run of them at a time, so that a write does not wait on a locked instruction (which waits for
// every store before it to reach the cache).
uint64 NewSharedRevision()
{
    constexpr uint64 Run = 4096;
    static std::atomic<uint64> NextRun{0};
    thread_local uint64 Next = 0;
    thread_local uint64 End = 0;
    if (Next == End)
    {
        Next = NextRun.fetch_add(Run, std::memory_order_relaxed) + 1;
        End = Next + Run;
    }
    return Next++;
}
}

FObjectReplicator::FSharedValuesRef FObjectReplicator::FSharedValuesRef::MakeNew()
{
    FSharedValuesRef Ref;
    std::unique_ptr<FSharedWriteValues> Record;
    if (FFreeSharedValues* Free = FFreeSharedValues::ThisThread()) Record = Free->Take();
    if (!Record) Record = std::make_unique<FSharedWriteValues>();
    Record->Holds = 1;
    Ref.Values = Record.release();
    return Ref;
}

void FObjectReplicator::FSharedValuesRef::AddRef()
{
    if (Values) ++Values->Holds;
}

void FObjectReplicator::FSharedValuesRef::Release()
{
    if (!Values || --Values->Holds != 0) return;
    std::unique_ptr<FSharedWriteValues> Record{Values};
    if (FFreeSharedValues* Free = FFreeSharedValues::ThisThread()) Free->Give(std::move(Record));
}

struct FObjectReplicator::FImpl
{
    // What an update reads of every property (kept small: the whole list is walked for each
    // update); what this connection was sent of it is read only when it is compared or sent.
    struct FSenderParent
    {
        // The unreliable bunch that carried its latest value (0: it went reliably), and whether that
        // bunch was lost, so the property goes again.
        uint64 LastSendTag = 0;
        bool bResend = false;
        // The tracker's version of the property when this connection last compared it, and whether
        // it was active then (a property that becomes active is compared whatever its version).
        bool bWasActive = false;
        uint32 SeenVersion = 0;
    };
    static_assert(sizeof(FSenderParent) == 16);
    struct FSenderValue
    {
        // What a delta struct last sent to this connection.
        TSharedPtr<INetDeltaBaseState> BaseState;
    };
    struct FReceiverParent
    {
        bool bNotifyPending = false;
        // The value before the first change since the last CallRepNotifies (only kept when the
        // callback takes it).
        std::unique_ptr<FPropertyValue> OldValue;
        // The last received payload while it holds unresolved references.
        TArray<uint8> UnmappedPayload;
        int64 UnmappedBits = 0;
        int32 NumUnmapped = 0;
        bool bDeltaHasUnmapped = false;
        // The order of the update it last took a value from.
        uint64 LastOrder = 0;
    };

    // What a take of a shared write reads and writes comes first (the first 144 bytes), then the
    // rest of what a sender's update needs, the receiver's state last.
    TWeakObjectPtr<UObject> Object;
    TSharedPtr<const FRepLayout> Layout;
    bool bSender = false;
    // Whether the last ReplicateProperties left this connection in step with the tracker, and where.
    bool bInStep = false;
    bool bLastWroteDelta = false;
    // Shared writes taken under exactly their maker's flags and not yet made this connection's own
    // (oldest first, at most MaxDeferred): each stands for copying its values into the shadows, its
    // tag (DeferredTags) and step into the per-property state, as the take would have. Made its
    // own (FoldDeferred) before anything reads that state.
    static constexpr int32 MaxDeferred = 3;
    uint8 NumDeferred = 0;
    int32 LastWrittenCount = 0;
    int32 LastResentCount = 0;
    FObjectReplicator::FStepPoint StepPoint;
    int64 LastWrittenBits = 0;
    // The properties the last write carried. A steady update writes one or two, so the list is
    // held here, in the lines the update reads anyway, up to InlineWritten; a longer one is kept
    // in WrittenOverflow (whole, the first ones as well).
    static constexpr int32 InlineWritten = 6;
    uint16 WrittenInline[InlineWritten] = {};
    int32 NumWritten = 0;
    FObjectReplicator::FSharedValuesRef DeferredValues[MaxDeferred];
    uint64 DeferredTags[MaxDeferred] = {};
    TArray<FSenderParent> Senders;
    // The values this connection was last sent, one slot per parent (none for delta structs).
    UE::Net::Private::FPropertyValueBlock Shadows;
    TArray<FSenderValue> SenderValues;
    TArray<FReceiverParent> Receivers;
    TArray<int32> NotifyOrder;
    TWeakObjectPtr<UPackageMap> LastMap;
    uint64 ReceiveOrderFloor = 0;
    TArray<uint16> WrittenOverflow;

    TConstArrayView<uint16> GetWritten() const
    {
        return NumWritten <= InlineWritten ? TConstArrayView<uint16>(WrittenInline, NumWritten) : TConstArrayView<uint16>(WrittenOverflow);
    }
    // The overflow list is left as it is (it is read only past InlineWritten, and filled anew then).
    void ResetWritten() { NumWritten = 0; }
    void AddWritten(uint16 ParentIndex)
    {
        if (NumWritten < InlineWritten)
        {
            WrittenInline[NumWritten++] = ParentIndex;
            return;
        }
        if (NumWritten == InlineWritten)
        {
            WrittenOverflow.Reset();
            WrittenOverflow.Append(WrittenInline, InlineWritten);
        }
        WrittenOverflow.Add(ParentIndex);
        ++NumWritten;
    }
    void SetWritten(TConstArrayView<uint16> Parents)
    {
        if (Parents.Num() <= InlineWritten)
        {
            if (Parents.Num() > 0) std::memcpy(WrittenInline, Parents.GetData(), sizeof(uint16) * static_cast<size_t>(Parents.Num()));
            NumWritten = Parents.Num();
            return;
        }
        WrittenOverflow.Reset();
        WrittenOverflow.Append(Parents.GetData(), Parents.Num());
        NumWritten = Parents.Num();
    }

    // One parent's state after a write: whether it was active then, and if so the tracker's version
    // of it then (Version, read only for an active parent).
    void StepParent(int32 ParentIndex, bool bActive, const auto& Version)
    {
        FSenderParent& State = Senders[ParentIndex];
        State.bWasActive = bActive;
        if (bActive) State.SeenVersion = Version();
    }

    // One write's parent states after it: only those it stepped on when taken from the same parent
    // states as the maker's (under exactly its flags), otherwise every parent.
    void StepAsWrite(TConstArrayView<uint8> Active, bool bExactFlags, bool bSteppedKnown, TConstArrayView<uint16> Stepped,
                     const auto& VersionOf)
    {
        const auto Step = [&](int32 I) { StepParent(I, Active[I] != 0, [&] { return VersionOf(I); }); };
        if (bExactFlags && bSteppedKnown)
        {
            for (const uint16 ParentIndex : Stepped) Step(ParentIndex);
        }
        else
        {
            for (int32 I = 0; I < Senders.Num(); ++I) Step(I);
        }
    }

    // Makes the deferred takes this connection's own state, in the order they were taken.
    void FoldDeferred()
    {
        for (int32 K = 0; K < NumDeferred; ++K)
        {
            const FObjectReplicator::FSharedWriteValues& Write = *DeferredValues[K].Get();
            for (const uint16 ParentIndex : Write.Lists.GetParents())
            {
                const FRepLayout::FRepParent& Parent = Layout->GetParent(ParentIndex);
                Parent.Property->CopyCompleteValue(Shadows.Get(ParentIndex), Write.Values.Get(ParentIndex));
                Senders[ParentIndex].LastSendTag = DeferredTags[K];
            }
            // Taken under exactly the maker's flags: the parents it stepped on step as the maker's did.
            const TConstArrayView<uint16> Stepped = Write.Lists.GetStepped();
            const TConstArrayView<uint8> Active = Write.Lists.GetStepActive();
            const TConstArrayView<uint32> Versions = Write.Lists.GetStepVersions();
            for (int32 Step = 0; Step < Stepped.Num(); ++Step)
            {
                StepParent(Stepped[Step], Active[Step] != 0, [&] { return Versions[Step]; });
            }
            DeferredValues[K].Reset();
        }
        NumDeferred = 0;
    }

    void QueueNotify(int32 ParentIndex, const void* ValueBefore)
    {
        const FRepLayout::FRepParent& Parent = Layout->GetParent(ParentIndex);
        if (!Parent.RepNotifyFunction) return;
        FReceiverParent& State = Receivers[ParentIndex];
        if (State.bNotifyPending) return; // the first value before counts
        State.bNotifyPending = true;
        // Kept for the callback's parameter, and to see whether a plain value came back to where it
        // was before the callbacks run.
        const bool bKeep = Parent.bNotifyTakesOldValue || (!Parent.bIsDeltaStruct && Parent.RepNotifyCondition == REPNOTIFY_OnChanged);
        if (bKeep && ValueBefore) State.OldValue = std::make_unique<FPropertyValue>(Parent.Property, ValueBefore);
        NotifyOrder.Add(ParentIndex);
    }

    // Puts a value read from the wire into the object; queues the callback when it differs (always
    // for REPNOTIFY_Always).
    void Apply(UObject* Obj, int32 ParentIndex, const FPropertyValue& Received)
    {
        const FRepLayout::FRepParent& Parent = Layout->GetParent(ParentIndex);
        void* Current = Parent.Property->ContainerPtrToValuePtr<void>(Obj);
        const bool bChanged = !Parent.Property->IdenticalComplete(Current, Received.Get());
        if (bChanged || Parent.RepNotifyCondition == REPNOTIFY_Always) QueueNotify(ParentIndex, Current);
        if (bChanged) Parent.Property->CopyCompleteValue(Current, Received.Get());
    }
};

FObjectReplicator::FObjectReplicator() : Impl(std::make_unique<FImpl>()) {}

FObjectReplicator::~FObjectReplicator() = default;

void FObjectReplicator::InitWithObject(UObject* Object, bool bSender)
{
    CleanUp();
    if (!Object) return;
    Impl->Object = Object;
    Impl->bSender = bSender;
    Impl->Layout = FRepLayout::Get(Object->GetClass());
    const int32 NumParents = Impl->Layout->GetNumParents();
    if (bSender)
    {
        const UObject* Defaults = Object->GetClass()->GetDefaultObject();
        Impl->Senders.SetNum(NumParents);
        Impl->SenderValues.SetNum(NumParents);
        std::vector<const void*> Values(static_cast<size_t>(NumParents), nullptr);
        for (int32 I = 0; I < NumParents; ++I)
        {
            const FRepLayout::FRepParent& Parent = Impl->Layout->GetParent(I);
            if (Parent.bIsDeltaStruct) continue;
            if (Defaults && Defaults != Object) Values[I] = Parent.Property->ContainerPtrToValuePtr<void>(Defaults);
        }
        Impl->Shadows.Init(Impl->Layout->GetShadowPlaces(), Values);
    }
    else
    {
        Impl->Receivers.SetNum(NumParents);
    }
}

void FObjectReplicator::CleanUp()
{
    Impl = std::make_unique<FImpl>();
}

UObject* FObjectReplicator::GetObject() const
{
    return Impl->Object.Get();
}

const FRepLayout* FObjectReplicator::GetRepLayout() const
{
    return Impl->Layout.get();
}

bool FObjectReplicator::IsSender() const
{
    return Impl->bSender;
}

int64 FObjectReplicator::GetLastWrittenBits() const
{
    return Impl->LastWrittenBits;
}

int32 FObjectReplicator::GetLastWrittenPropertyCount() const
{
    return Impl->LastWrittenCount;
}

TConstArrayView<uint16> FObjectReplicator::GetLastWrittenParents() const
{
    return Impl->GetWritten();
}

bool FObjectReplicator::LastWriteHasDeltaStruct() const
{
    return Impl->bLastWroteDelta;
}

int32 FObjectReplicator::GetLastResentCount() const
{
    return Impl->LastResentCount;
}

void FObjectReplicator::PrefetchState() const
{
    // A take reads the first 144 bytes of the state; two lines from its start hold most of them
    // (asking for every line they lie on measured slower: the walk asks for many lines at once).
    PrefetchLines(Impl.get(), 128);
}

void FObjectReplicator::PrefetchProperties() const
{
    // A connection in step that will note the next shared write it takes reads neither.
    if (Impl->bInStep && Impl->NumDeferred > 0 && Impl->NumDeferred < FImpl::MaxDeferred) return;
    // An update walks every parent's state and reads the shadows of those it writes.
    if (!Impl->Senders.IsEmpty()) PrefetchLines(Impl->Senders.GetData(), sizeof(FImpl::FSenderParent) * static_cast<size_t>(Impl->Senders.Num()));
    if (void* Shadows = Impl->Shadows.Data()) PrefetchLines(Shadows, Impl->Shadows.GetSize());
}

void FObjectReplicator::PrefetchKeptValues(const FSharedValuesRef& Values)
{
    if (const FSharedWriteValues* Kept = Values.Get()) PrefetchLines(Kept, sizeof(FSharedWriteValues));
}

void FObjectReplicator::PrefetchKeptLists(const FSharedValuesRef& Values)
{
    // What folding the take reads beyond the record (PrefetchKeptValues): the written parents' values,
    // and the lists when they are too long for the record.
    const FSharedWriteValues* Kept = Values.Get();
    if (!Kept) return;
    if (void* Data = Kept->Values.Data()) PrefetchLines(Data, Kept->Values.GetSize());
    if (const void* Lists = Kept->Lists.GetOverflow()) PrefetchLines(Lists, Kept->Lists.GetBytes());
}

bool FObjectReplicator::HasUnsentState() const
{
    // In step: nothing to send again, and no delta struct holds anything back.
    if (Impl->bInStep) return false;
    Impl->FoldDeferred();
    for (const FImpl::FSenderParent& State : Impl->Senders)
    {
        if (State.bResend) return true;
    }
    for (const FImpl::FSenderValue& Values : Impl->SenderValues)
    {
        if (Values.BaseState && Values.BaseState->HasHeldBackChanges()) return true;
    }
    return false;
}

void FObjectReplicator::SetLastWrittenTag(uint64 Tag)
{
    // Deferred takes come only after this connection's own writes: the last write is the last one noted.
    if (Impl->NumDeferred > 0)
    {
        Impl->DeferredTags[Impl->NumDeferred - 1] = Tag;
        return;
    }
    for (const uint16 ParentIndex : Impl->GetWritten())
    {
        Impl->Senders[ParentIndex].LastSendTag = Tag;
    }
}

bool FObjectReplicator::MarkLost(int32 ParentIndex, uint64 Tag)
{
    if (!Impl->bSender || Tag == 0 || ParentIndex < 0 || ParentIndex >= Impl->Senders.Num()) return false;
    Impl->FoldDeferred();
    FImpl::FSenderParent& State = Impl->Senders[ParentIndex];
    if (State.LastSendTag != Tag) return false;  // a later bunch has its latest value, or nothing does
    State.LastSendTag = 0;
    State.bResend = true;
    Impl->bInStep = false;
    return true;
}

void FObjectReplicator::SetReceiveOrderFloor(uint64 Order)
{
    Impl->ReceiveOrderFloor = Order;
}

bool FObjectReplicator::ReplicateProperties(FBitWriter& Writer, const FReplicationFlags& Flags, UPackageMap* Map,
                                            FRepChangedPropertyTracker* Tracker)
{
    Impl->LastWrittenBits = 0;
    Impl->LastWrittenCount = 0;
    Impl->ResetWritten();
    Impl->bLastWroteDelta = false;
    Impl->LastResentCount = 0;
    Impl->bInStep = false;
    UObject* Obj = Impl->Object.Get();
    if (!Obj || !Impl->bSender || !Impl->Layout) return false;
    Impl->FoldDeferred();

    struct FPending
    {
        int32 ParentIndex = 0;
        TSharedPtr<INetDeltaBaseState> NewState;
        uint32 Version = 0;
    };
    const bool bShared = Tracker && Tracker->HasSharedChanges() && !Flags.bForceInitialDirty;
    // Kept per thread between calls, so an update allocates nothing for them (a property's own
    // serializer never replicates another object, so one call at a time uses them).
    thread_local TArray<FPending> Pending;
    thread_local FBitWriter Payload;
    Pending.Reset();
    // The new delta states go to the replicator or nowhere: none is held past the call.
    struct FReleasePending
    {
        ~FReleasePending() { Pending.Reset(); }
    } ReleasePending;
    const int64 StartBits = Writer.GetNumBits();
    int32 PreviousHandle = 0;
    const TConstArrayView<uint32> Versions = bShared ? Tracker->GetParentVersions() : TConstArrayView<uint32>();

    for (int32 I = 0; I < Impl->Layout->GetNumParents(); ++I)
    {
        const FRepLayout::FRepParent& Parent = Impl->Layout->GetParent(I);
        FImpl::FSenderParent& State = Impl->Senders[I];
        if (!IsParentActive(Obj, Parent, Flags, Tracker))
        {
            State.bWasActive = false;
            continue;
        }
        const uint32 Version = FRepChangedPropertyTracker::VersionAt(Versions, I);
        // Unchanged since this connection last compared it: nothing to look at.
        if (bShared && !Parent.bIsDeltaStruct && State.bWasActive && State.SeenVersion >= Version && !State.bResend) continue;
        void* Value = Parent.Property->ContainerPtrToValuePtr<void>(Obj);
        Payload.Reset();
        TSharedPtr<INetDeltaBaseState> NewState;

        if (Parent.bIsDeltaStruct)
        {
            const UScriptStruct* Struct = CastField<FStructProperty>(Parent.Property)->Struct;
            FNetDeltaSerializeInfo Parms;
            Parms.Writer = &Payload;
            Parms.OldState = Flags.bForceInitialDirty ? nullptr : Impl->SenderValues[I].BaseState.get();
            Parms.NewState = &NewState;
            Parms.Map = Map;
            Parms.Object = Obj;
            Parms.Struct = Struct;
            Parms.Data = Value;
            const bool bWrote = Struct->GetCppStructOps()->NetDeltaSerialize(Parms, Value);
            if (Payload.IsError())
            {
                UE_LOG(LogNet, Warning, "FObjectReplicator::ReplicateProperties: %s.%s could not be written",
                       *Obj->GetName(), *Parent.Property->GetName());
                continue;
            }
            if (!bWrote)
            {
                // Nothing to send; a new state still tells what the connection has.
                if (NewState) Impl->SenderValues[I].BaseState = NewState;
                continue;
            }
        }
        else
        {
            if (!Flags.bForceInitialDirty && !State.bResend && Parent.Property->IdenticalComplete(Value, Impl->Shadows.Get(static_cast<size_t>(I))))
            {
                State.SeenVersion = Version;
                State.bWasActive = true;
                continue;
            }
            if (!UE::Net::NetSerializeProperty(Payload, Parent.Property, Value, Map))
            {
                UE_LOG(LogNet, Warning, "FObjectReplicator::ReplicateProperties: %s.%s could not be written",
                       *Obj->GetName(), *Parent.Property->GetName());
                continue;
            }
        }

        const int32 Handle = I + 1;
        Writer.WriteIntPacked(static_cast<uint32>(Handle - PreviousHandle));
        Writer.WriteIntPacked64(static_cast<uint64>(Payload.GetNumBits()));
        Writer.WriteBitsFrom(Payload.GetData(), Payload.GetNumBits());
        PreviousHandle = Handle;
        Pending.Add(FPending{I, NewState, Version});
    }

    if (Pending.IsEmpty())
    {
        NoteStep(Flags, Tracker, bShared);
        return false;
    }
    Writer.WriteIntPacked(0);
    if (Writer.IsError()) return false;

    for (const FPending& Sent : Pending)
    {
        const FRepLayout::FRepParent& Parent = Impl->Layout->GetParent(Sent.ParentIndex);
        FImpl::FSenderParent& State = Impl->Senders[Sent.ParentIndex];
        FImpl::FSenderValue& Values = Impl->SenderValues[Sent.ParentIndex];
        if (Parent.bIsDeltaStruct) Values.BaseState = Sent.NewState;
        else Parent.Property->CopyCompleteValue(Impl->Shadows.Get(static_cast<size_t>(Sent.ParentIndex)), Parent.Property->ContainerPtrToValuePtr<void>(Obj));
        State.SeenVersion = Sent.Version;
        State.bWasActive = true;
        State.LastSendTag = 0;
        Impl->LastResentCount += State.bResend ? 1 : 0;
        State.bResend = false;
        Impl->AddWritten(static_cast<uint16>(Sent.ParentIndex));
        Impl->bLastWroteDelta |= Parent.bIsDeltaStruct;
    }
    Impl->LastWrittenBits = Writer.GetNumBits() - StartBits;
    Impl->LastWrittenCount = Pending.Num();
    NoteStep(Flags, Tracker, bShared);
    return true;
}

bool FObjectReplicator::CanShareWrites() const
{
    // Delta structs keep their own state per connection, and a condition chosen at run time may
    // come from outside the tracker.
    return Impl->bSender && Impl->Layout && !Impl->Layout->HasDeltaOrDynamicParents();
}

void FObjectReplicator::NoteStep(const FReplicationFlags& Flags, const FRepChangedPropertyTracker* Tracker, bool bShared)
{
    Impl->bInStep = false;
    if (!bShared || !Tracker || !CanShareWrites()) return;
    // The call just made left every parent's activity under these flags in bWasActive; each active
    // one must have been compared or sent at its latest version.
    const TConstArrayView<uint32> Versions = Tracker->GetParentVersions();
    for (int32 I = 0; I < Impl->Layout->GetNumParents(); ++I)
    {
        const FImpl::FSenderParent& State = Impl->Senders[I];
        if (State.bResend) return;
        if (State.bWasActive && State.SeenVersion != FRepChangedPropertyTracker::VersionAt(Versions, I)) return;
    }
    Impl->bInStep = true;
    Impl->StepPoint.TrackerSerial = Tracker->GetSharedSerial();
    Impl->StepPoint.ChangeVersion = Tracker->GetChangeVersion();
    Impl->StepPoint.ConditionEpoch = Tracker->GetConditionEpoch();
    Impl->StepPoint.FlagsKey = FlagsKeyOf(Flags);
    Impl->StepPoint.PointId = Tracker->GetPointId();
}

bool FObjectReplicator::GetStepPoint(FStepPoint& OutPoint) const
{
    if (!Impl->bInStep) return false;
    OutPoint = Impl->StepPoint;
    return true;
}

bool FObjectReplicator::FitsSharedWrite(const FReplicationFlags& Flags, const FRepChangedPropertyTracker& Tracker, const FSharedWrite& Shared,
                                        FStepPoint& OutFrom, bool& bOutInStep, bool& bOutExactFlags) const
{
    constexpr uint32 InitialBit = 1u << 1;
    const uint32 Key = FlagsKeyOf(Flags);
    // In step under these flags, or under them with the first send's.
    bOutInStep = CanShareWrites() && !Flags.bForceInitialDirty && GetStepPoint(OutFrom) &&
                 (OutFrom.FlagsKey == Key || OutFrom.FlagsKey == (Key | InitialBit));
    // In step under exactly these flags: each parent's activity, and the version of each active
    // one, are those of every other replicator of the object in step at the same point.
    bOutExactFlags = bOutInStep && OutFrom.FlagsKey == Key;
    OutFrom.FlagsKey = Key;
    return bOutInStep && Impl->Object.Get() && Shared.bValid && Shared.From == OutFrom && Shared.To.TrackerSerial == Tracker.GetSharedSerial() &&
           Shared.To.ChangeVersion == Tracker.GetChangeVersion() && Shared.To.ConditionEpoch == Tracker.GetConditionEpoch() &&
           Shared.Active.Num() == Impl->Layout->GetNumParents();
}

void FObjectReplicator::ApplySharedWrite(const FRepChangedPropertyTracker& Tracker, const FSharedWrite& Shared, bool bExactFlags)
{
    UObject* Obj = Impl->Object.Get();
    // This one now stands where the maker stood after its write.
    Impl->SetWritten(Shared.Parents);
    Impl->bLastWroteDelta = false;
    Impl->LastResentCount = 0;
    if (bExactFlags && CanNoteSharedWrite(Shared))
    {
        // Noted only: the maker's values and parent states stay with the write until needed.
        if (Impl->NumDeferred == FImpl::MaxDeferred) Impl->FoldDeferred();
        const int32 K = Impl->NumDeferred++;
        Impl->DeferredValues[K] = Shared.Values;
        Impl->DeferredTags[K] = 0;
    }
    else
    {
        Impl->FoldDeferred();
        for (const uint16 ParentIndex : Shared.Parents)
        {
            const FRepLayout::FRepParent& Parent = Impl->Layout->GetParent(ParentIndex);
            Parent.Property->CopyCompleteValue(Impl->Shadows.Get(ParentIndex), Parent.Property->ContainerPtrToValuePtr<void>(Obj));
            Impl->Senders[ParentIndex].LastSendTag = 0;
        }
        const TConstArrayView<uint32> Versions = Tracker.GetParentVersions();
        Impl->StepAsWrite(Shared.Active, bExactFlags, Shared.bSteppedKnown, Shared.Stepped, [&](int32 I) { return FRepChangedPropertyTracker::VersionAt(Versions, I); });
    }
    Impl->LastWrittenBits = Shared.NumBits;
    Impl->LastWrittenCount = Shared.Parents.Num();
    Impl->bInStep = true;
    Impl->StepPoint = Shared.To;
}

bool FObjectReplicator::CanNoteSharedWrite(const FSharedWrite& Shared)
{
    return Shared.Values && Shared.Values->Revision == Shared.Revision;
}

bool FObjectReplicator::GetStepPointId(uint64& OutPointId, uint32& OutFlagsKey) const
{
    if (!CanShareWrites() || !Impl->bInStep || Impl->StepPoint.PointId == 0) return false;
    OutPointId = Impl->StepPoint.PointId;
    OutFlagsKey = Impl->StepPoint.FlagsKey;
    return true;
}

void FObjectReplicator::TakeNotedWrite(const FSharedValuesRef& Values, uint64 Tag)
{
    // ApplySharedWrite's noted take, then the tag.
    const TConstArrayView<uint16> Parents = Values->Lists.GetParents();
    Impl->SetWritten(Parents);
    Impl->bLastWroteDelta = false;
    Impl->LastResentCount = 0;
    if (Impl->NumDeferred == FImpl::MaxDeferred) Impl->FoldDeferred();
    const int32 K = Impl->NumDeferred++;
    Impl->DeferredValues[K] = Values;
    Impl->DeferredTags[K] = 0;
    Impl->LastWrittenBits = Values->NumBits;
    Impl->LastWrittenCount = Parents.Num();
    Impl->bInStep = true;
    Impl->StepPoint = Values->To;
    SetLastWrittenTag(Tag);
}

bool FObjectReplicator::TakeSharedWrite(const FReplicationFlags& Flags, const FRepChangedPropertyTracker& Tracker, const FSharedWrite& Shared)
{
    FStepPoint From;
    bool bInStep = false;
    bool bExactFlags = false;
    if (!FitsSharedWrite(Flags, Tracker, Shared, From, bInStep, bExactFlags)) return false;
    ApplySharedWrite(Tracker, Shared, bExactFlags);
    return true;
}

void FObjectReplicator::KeepSharedValues(const FRepChangedPropertyTracker& Tracker, FSharedWrite& Shared) const
{
    Shared.Values.Reset();
    UObject* Obj = Impl->Object.Get();
    // A write whose stepped parents are not known changes every parent of a taker: it is taken
    // whole, at once.
    if (!Shared.bKeepValues || !Shared.bSteppedKnown || !Obj) return;
    // Mostly a record let go earlier (see MakeNew): its value block is made again only when it was
    // made for other places. The values of parents the write did not carry are left as they are:
    // only the written ones are read.
    FSharedValuesRef Kept = FSharedValuesRef::MakeNew();
    const std::shared_ptr<const UE::Net::Private::FPropertyValuePlaces>& Places = Impl->Shadows.GetPlaces();
    if (!Places || Kept->Values.GetPlaces() != Places) Kept->Values.Init(Places ? Places : Impl->Layout->GetShadowPlaces(), {});
    Kept->Revision = Shared.Revision;
    Kept->To = Shared.To;
    Kept->NumBits = Shared.NumBits;
    Kept->Lists.Set(Shared.Parents, Shared.Stepped);
    const TArrayView<uint8> StepActive = Kept->Lists.GetStepActive();
    const TArrayView<uint32> StepVersions = Kept->Lists.GetStepVersions();
    const TConstArrayView<uint32> Versions = Tracker.GetParentVersions();
    for (int32 Step = 0; Step < Shared.Stepped.Num(); ++Step)
    {
        const int32 ParentIndex = Shared.Stepped[Step];
        StepActive[Step] = Shared.Active[ParentIndex];
        StepVersions[Step] = FRepChangedPropertyTracker::VersionAt(Versions, ParentIndex);
    }
    for (const uint16 ParentIndex : Shared.Parents)
    {
        const FRepLayout::FRepParent& Parent = Impl->Layout->GetParent(ParentIndex);
        Parent.Property->CopyCompleteValue(Kept->Values.Get(ParentIndex), Parent.Property->ContainerPtrToValuePtr<void>(Obj));
    }
    Shared.Values = std::move(Kept);
}

bool FObjectReplicator::ReplicatePropertiesShared(FBitWriter& Out, const FReplicationFlags& Flags, UPackageMap* Map,
                                                  FRepChangedPropertyTracker& Tracker, FSharedWrite& Shared, bool& bOutTook)
{
    bOutTook = false;
    FStepPoint From;
    bool bInStep = false;
    bool bExactFlags = false;
    if (FitsSharedWrite(Flags, Tracker, Shared, From, bInStep, bExactFlags))
    {
        Out.WriteBitsFrom(Shared.Bytes.GetData(), Shared.NumBits);
        if (!Out.IsError())
        {
            ApplySharedWrite(Tracker, Shared, bExactFlags);
            bOutTook = true;
            return true;
        }
        Out.Reset();
    }
    // What each parent's state is before the write, to tell those it steps on.
    Impl->FoldDeferred();
    thread_local TArray<FImpl::FSenderParent> Before;
    if (bExactFlags) Before = Impl->Senders;
    const bool bWrote = ReplicateProperties(Out, Flags, Map, &Tracker);
    FStepPoint To;
    if (bInStep && bWrote && GetStepPoint(To) && !(To == From))
    {
        Shared.Stepped.Reset();
        Shared.bSteppedKnown = bExactFlags;
        for (int32 I = 0; bExactFlags && I < Impl->Senders.Num(); ++I)
        {
            const FImpl::FSenderParent& Now = Impl->Senders[I];
            const FImpl::FSenderParent& Was = Before[I];
            if (Now.bWasActive != Was.bWasActive || (Now.bWasActive && Now.SeenVersion != Was.SeenVersion))
            {
                Shared.Stepped.Add(static_cast<uint16>(I));
            }
        }
        Shared.From = From;
        Shared.To = To;
        Shared.NumBits = Out.GetNumBits();
        Shared.Bytes.SetNumUninitialized(static_cast<int32>((Shared.NumBits + 7) / 8));
        if (Shared.Bytes.Num() > 0) std::memcpy(Shared.Bytes.GetData(), Out.GetData(), static_cast<size_t>(Shared.Bytes.Num()));
        const TConstArrayView<uint16> Written = Impl->GetWritten();
        Shared.Parents.Reset();
        Shared.Parents.Append(Written.GetData(), Written.Num());
        Shared.Active.SetNumUninitialized(Impl->Senders.Num());
        for (int32 I = 0; I < Impl->Senders.Num(); ++I) Shared.Active[I] = Impl->Senders[I].bWasActive ? 1 : 0;
        Shared.bValid = true;
        Shared.Revision = NewSharedRevision();
        KeepSharedValues(Tracker, Shared);
    }
    return bWrote;
}

bool FObjectReplicator::ReceivedBunch(FBitReader& Reader, UPackageMap* Map, bool& bOutHasUnmapped, uint64 Order)
{
    bOutHasUnmapped = false;
    UObject* Obj = Impl->Object.Get();
    if (!Obj || Impl->bSender || !Impl->Layout) return false;
    Impl->LastMap = Map;
    const FRepLayout& Layout = *Impl->Layout;

    auto Fail = [&](const TCHAR* What, int32 Handle)
    {
        Reader.SetError();
        if (Map) Map->ResetTrackedUnmappedGUIDs();
        UE_LOG(LogNet, Warning, "FObjectReplicator::ReceivedBunch: malformed property update for %s (%s, handle %d); dropped",
               *Obj->GetName(), What, Handle);
        return false;
    };

    // The frames of the update: every handle and its payload, checked before anything is read.
    struct FFrame
    {
        int32 ParentIndex = 0;
        TArray<uint8> Bits;
        int64 NumBits = 0;
    };
    TArray<FFrame> Frames;
    int32 Handle = 0;
    for (;;)
    {
        const uint32 Delta = Reader.ReadIntPacked();
        if (Reader.IsError()) return Fail(TEXT("truncated"), Handle);
        if (Delta == 0) break;
        if (Delta > static_cast<uint32>(Layout.GetNumHandles() - Handle)) return Fail(TEXT("unknown handle"), Handle);
        Handle += static_cast<int32>(Delta);
        const uint64 NumBits = Reader.ReadIntPacked64();
        if (Reader.IsError() || NumBits > static_cast<uint64>(Reader.GetBitsLeft())) return Fail(TEXT("payload past the end"), Handle);
        FFrame& Frame = Frames.AddDefaulted_GetRef();
        Frame.ParentIndex = Handle - 1;
        Frame.NumBits = static_cast<int64>(NumBits);
        Frame.Bits.AddZeroed(static_cast<int32>((NumBits + 7) >> 3));
        Reader.ReadBitsTo(Frame.Bits.GetData(), Frame.NumBits);
        if (Reader.IsError()) return Fail(TEXT("truncated"), Handle);
    }

    // Plain properties are read into copies first, so a malformed update changes none of them.
    struct FStaged
    {
        int32 FrameIndex = 0;
        std::unique_ptr<FPropertyValue> Value;
        int32 NumUnmapped = 0;
    };
    TArray<FStaged> Staged;
    for (int32 F = 0; F < Frames.Num(); ++F)
    {
        const FFrame& Frame = Frames[F];
        const FRepLayout::FRepParent& Parent = Layout.GetParent(Frame.ParentIndex);
        if (Parent.bIsDeltaStruct) continue;
        FStaged& Item = Staged.AddDefaulted_GetRef();
        Item.FrameIndex = F;
        Item.Value = std::make_unique<FPropertyValue>(Parent.Property, Parent.Property->ContainerPtrToValuePtr<void>(Obj));
        FBitReader Sub(Frame.Bits.GetData(), Frame.NumBits);
        if (Map) Map->ResetTrackedUnmappedGUIDs();
        if (!UE::Net::NetSerializeProperty(Sub, Parent.Property, Item.Value->Get(), Map) || Sub.GetPosBits() != Sub.GetNumBits())
        {
            return Fail(*Parent.Property->GetName(), Frame.ParentIndex + 1);
        }
        Item.NumUnmapped = Map ? Map->GetTrackedUnmappedGUIDs().Num() : 0;
    }
    if (Map) Map->ResetTrackedUnmappedGUIDs();

    // Delta structs (fast array lists) apply in place as they read.
    for (const FFrame& Frame : Frames)
    {
        const FRepLayout::FRepParent& Parent = Layout.GetParent(Frame.ParentIndex);
        if (!Parent.bIsDeltaStruct) continue;
        void* Value = Parent.Property->ContainerPtrToValuePtr<void>(Obj);
        std::unique_ptr<FPropertyValue> Before;
        if (Parent.RepNotifyFunction && Parent.bNotifyTakesOldValue && !Impl->Receivers[Frame.ParentIndex].bNotifyPending)
        {
            Before = std::make_unique<FPropertyValue>(Parent.Property, Value);
        }
        const UScriptStruct* Struct = CastField<FStructProperty>(Parent.Property)->Struct;
        FBitReader Sub(Frame.Bits.GetData(), Frame.NumBits);
        FNetDeltaSerializeInfo Parms;
        Parms.Reader = &Sub;
        Parms.Map = Map;
        Parms.Object = Obj;
        Parms.Struct = Struct;
        Parms.Data = Value;
        const bool bRead = Struct->GetCppStructOps()->NetDeltaSerialize(Parms, Value);
        if (Map) Map->ResetTrackedUnmappedGUIDs();
        if (Sub.IsError() || Sub.GetPosBits() != Sub.GetNumBits()) return Fail(*Parent.Property->GetName(), Frame.ParentIndex + 1);
        Impl->Receivers[Frame.ParentIndex].bDeltaHasUnmapped = Parms.bOutHasMoreUnmapped;
        if (bRead) Impl->QueueNotify(Frame.ParentIndex, Before ? Before->Get() : nullptr);
    }

    for (const FStaged& Item : Staged)
    {
        const FFrame& Frame = Frames[Item.FrameIndex];
        FImpl::FReceiverParent& State = Impl->Receivers[Frame.ParentIndex];
        // Overtaken: a newer value arrived first (or this is for an earlier copy of the object).
        if (Order < State.LastOrder || Order < Impl->ReceiveOrderFloor) continue;
        State.LastOrder = Order;
        State.NumUnmapped = Item.NumUnmapped;
        if (Item.NumUnmapped > 0)
        {
            State.UnmappedPayload = Frame.Bits;
            State.UnmappedBits = Frame.NumBits;
        }
        else
        {
            State.UnmappedPayload.Empty();
            State.UnmappedBits = 0;
        }
        Impl->Apply(Obj, Frame.ParentIndex, *Item.Value);
    }
    bOutHasUnmapped = HasUnmappedObjects();
    return true;
}

void FObjectReplicator::CallRepNotifies()
{
    UObject* Obj = Impl->Object.Get();
    TArray<int32> Order = std::move(Impl->NotifyOrder);
    Impl->NotifyOrder.Reset();
    for (const int32 ParentIndex : Order)
    {
        FImpl::FReceiverParent& State = Impl->Receivers[ParentIndex];
        State.bNotifyPending = false;
        std::unique_ptr<FPropertyValue> OldValue = std::move(State.OldValue);
        const FRepLayout::FRepParent& Parent = Impl->Layout->GetParent(ParentIndex);
        UFunction* Function = Parent.RepNotifyFunction;
        if (!Obj || !Function) continue;
        if (!Parent.bIsDeltaStruct && Parent.RepNotifyCondition == REPNOTIFY_OnChanged && OldValue &&
            Parent.Property->IdenticalComplete(Parent.Property->ContainerPtrToValuePtr<void>(Obj), OldValue->Get()))
        {
            continue; // changed and changed back before the callbacks ran
        }
        ::TW::Reflection::FParamBuffer Buffer(Function);
        if (Parent.bNotifyTakesOldValue && OldValue)
        {
            for (TFieldIterator<FProperty> It(Function); It; ++It)
            {
                if (!It->HasAnyPropertyFlags(CPF_Parm) || It->HasAnyPropertyFlags(CPF_ReturnParm)) continue;
                It->CopyCompleteValue(It->ContainerPtrToValuePtr<void>(Buffer.Get()), OldValue->Get());
                break;
            }
        }
        Obj->ProcessEvent(Function, Buffer.Get());
        // A callback may have destroyed the object.
        Obj = Impl->Object.Get();
    }
}

bool FObjectReplicator::HasPendingRepNotifies() const
{
    return !Impl->NotifyOrder.IsEmpty();
}

void FObjectReplicator::UpdateUnmappedObjects(bool& bOutSomeObjectsWereMapped)
{
    bOutSomeObjectsWereMapped = false;
    UObject* Obj = Impl->Object.Get();
    UPackageMap* Map = Impl->LastMap.Get();
    if (!Obj || !Map || Impl->bSender || !Impl->Layout) return;

    for (int32 I = 0; I < Impl->Receivers.Num(); ++I)
    {
        FImpl::FReceiverParent& State = Impl->Receivers[I];
        const FRepLayout::FRepParent& Parent = Impl->Layout->GetParent(I);
        if (State.NumUnmapped > 0)
        {
            FPropertyValue Value(Parent.Property, Parent.Property->ContainerPtrToValuePtr<void>(Obj));
            FBitReader Sub(State.UnmappedPayload.GetData(), State.UnmappedBits);
            Map->ResetTrackedUnmappedGUIDs();
            if (!UE::Net::NetSerializeProperty(Sub, Parent.Property, Value.Get(), Map))
            {
                State.NumUnmapped = 0;
                State.UnmappedPayload.Empty();
                continue;
            }
            const int32 StillUnmapped = Map->GetTrackedUnmappedGUIDs().Num();
            if (StillUnmapped < State.NumUnmapped)
            {
                bOutSomeObjectsWereMapped = true;
                Impl->Apply(Obj, I, Value);
            }
            State.NumUnmapped = StillUnmapped;
            if (StillUnmapped == 0)
            {
                State.UnmappedPayload.Empty();
                State.UnmappedBits = 0;
            }
        }
        else if (State.bDeltaHasUnmapped && Parent.bIsDeltaStruct)
        {
            void* Value = Parent.Property->ContainerPtrToValuePtr<void>(Obj);
            const UScriptStruct* Struct = CastField<FStructProperty>(Parent.Property)->Struct;
            std::unique_ptr<FPropertyValue> Before;
            if (Parent.RepNotifyFunction && Parent.bNotifyTakesOldValue && !State.bNotifyPending)
            {
                Before = std::make_unique<FPropertyValue>(Parent.Property, Value);
            }
            FNetDeltaSerializeInfo Parms;
            Parms.bUpdateUnmappedObjects = true;
            Parms.Map = Map;
            Parms.Object = Obj;
            Parms.Struct = Struct;
            Parms.Data = Value;
            Struct->GetCppStructOps()->NetDeltaSerialize(Parms, Value);
            State.bDeltaHasUnmapped = Parms.bOutHasMoreUnmapped;
            if (Parms.bOutSomeObjectsWereMapped)
            {
                bOutSomeObjectsWereMapped = true;
                Impl->QueueNotify(I, Before ? Before->Get() : nullptr);
            }
        }
    }
    Map->ResetTrackedUnmappedGUIDs();
    if (bOutSomeObjectsWereMapped) CallRepNotifies();
}

bool FObjectReplicator::HasUnmappedObjects() const
{
    for (const FImpl::FReceiverParent& State : Impl->Receivers)
    {
        if (State.NumUnmapped > 0 || State.bDeltaHasUnmapped) return true;
    }
    return false;
}
