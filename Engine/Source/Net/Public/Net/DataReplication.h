#pragma once

#include "CoreMinimal.h"
#include "Net/NetSerialization.h"
#include "Net/RepLayout.h"

#include <memory>
#include <utility>
#include <vector>

class UPackageMap;

// Replicates the properties of one object. The sender keeps one per object per connection, holding
// what that connection was last sent; the receiver keeps one per object.
//
// Sender:   Replicator.InitWithObject(Object, true);
//           if (Replicator.ReplicateProperties(Writer, Flags, Map, &Tracker)) { send Writer's bits }
// Receiver: Replicator.InitWithObject(Object, false);
//           if (!Replicator.ReceivedBunch(Reader, Map, bHasUnmapped)) { log and drop }
//           Replicator.CallRepNotifies();
//           ... later, when new objects have arrived: Replicator.UpdateUnmappedObjects(bMapped);
//
// Wire form of one update: for each changed property in handle order, the handle's distance from
// the previous one (packed, never 0), the payload's length in bits (packed) and the payload; then 0.
// Nothing at all is written when nothing changed.
class FObjectReplicator
{
public:
    FObjectReplicator();
    ~FObjectReplicator();
    FObjectReplicator(const FObjectReplicator&) = delete;
    FObjectReplicator& operator=(const FObjectReplicator&) = delete;

    // The sender's state starts from the class defaults, so the first send carries what differs from
    // them; the receiver's object is expected to start from the same defaults.
    void InitWithObject(UObject* Object, bool bSender);
    void CleanUp();

    UObject* GetObject() const;
    const FRepLayout* GetRepLayout() const;
    bool IsSender() const;

    // Sender. Writes the properties whose value differs from this connection's last sent value and
    // whose condition is active under Flags (and the tracker's switches, when given); fast array
    // lists write their own delta against this connection's state. Returns whether anything was
    // written. When the writer ends in error nothing counts as sent.
    bool ReplicateProperties(FBitWriter& Writer, const FReplicationFlags& Flags, UPackageMap* Map,
                             FRepChangedPropertyTracker* Tracker = nullptr);
    // The bits the last ReplicateProperties wrote (0 when it wrote nothing).
    int64 GetLastWrittenBits() const;
    // The number of properties the last ReplicateProperties wrote.
    int32 GetLastWrittenPropertyCount() const;
    // The properties (parent indices) the last ReplicateProperties wrote (the view holds until the
    // next write or take), and whether a delta struct was among them (its next delta takes this one
    // as arrived, so it must not be lost).
    TConstArrayView<uint16> GetLastWrittenParents() const;
    bool LastWriteHasDeltaStruct() const;
    // How many of them went again because the bunch with their latest value was lost.
    int32 GetLastResentCount() const;
    // Whether the next ReplicateProperties has something to write even if nothing changes: a
    // property to send again after a loss, or a fast array list's items held back by the last send.
    bool HasUnsentState() const;

    // Sender, for updates sent unreliably. Tag names the bunch the last written properties went in
    // (0: a reliable one). When that bunch is lost, MarkLost marks a property it carried to go again,
    // with its value at that time, unless a later bunch carried a newer value; then the next
    // ReplicateProperties writes it whatever the comparisons say (as soon as its condition allows).
    void SetLastWrittenTag(uint64 Tag);
    bool MarkLost(int32 ParentIndex, uint64 Tag);

    // Sender, for writes shared by the connections of one object. A ReplicateProperties with a
    // tracker may leave the replicator in step with it: every property active under the flags was
    // compared or sent at its latest version and nothing waits to go again. Replicators of one
    // object in step at the same point (tracker state, change version, conditions, flags) have sent
    // the same values, so for the same later state they write the same bits: what one wrote is
    // kept (FSharedWrite) and handed to the others instead of each comparing and writing again.
    // One in step under the flags of a first send may take a write made under the same flags
    // without it (they only switch properties off). Never for layouts with delta structs or
    // conditions chosen at run time (CanShareWrites).
    struct FStepPoint
    {
        uint64 TrackerSerial = 0;
        uint32 ChangeVersion = 0;
        uint32 ConditionEpoch = 0;
        uint32 FlagsKey = 0;
        // The tracker's GetPointId there: equal exactly when the three above are.
        uint64 PointId = 0;
        bool operator==(const FStepPoint&) const = default;
    };
    // What a kept write left behind for the connections that took it without copying it into their
    // own state yet (see FSharedWrite::Values): never changed once handed out.
    struct FSharedWriteValues;
    // A hold on kept values, counted without atomics: the values and whoever holds them belong to
    // one driver and are used on its thread. The values go with the last hold.
    class FSharedValuesRef
    {
    public:
        FSharedValuesRef() = default;
        FSharedValuesRef(const FSharedValuesRef& Other) : Values(Other.Values) { AddRef(); }
        FSharedValuesRef(FSharedValuesRef&& Other) noexcept : Values(std::exchange(Other.Values, nullptr)) {}
        FSharedValuesRef& operator=(FSharedValuesRef Other) noexcept
        {
            std::swap(Values, Other.Values);
            return *this;
        }
        ~FSharedValuesRef() { Release(); }
        // New values, held once.
        static FSharedValuesRef MakeNew();
        FSharedWriteValues* Get() const { return Values; }
        FSharedWriteValues* operator->() const { return Values; }
        explicit operator bool() const { return Values != nullptr; }
        void Reset()
        {
            Release();
            Values = nullptr;
        }

    private:
        void AddRef();
        void Release();
        FSharedWriteValues* Values = nullptr;
    };
    struct FSharedWrite
    {
        // In step at From, under From's flags, the maker wrote Bits (the properties Parents) and
        // was then in step at To, each property active or not as in Active.
        FStepPoint From;
        FStepPoint To;
        TArray<uint8> Bytes;
        int64 NumBits = 0;
        TArray<uint16> Parents;
        TArray<uint8> Active;
        // The parents whose activity or seen version the write changed, when the maker was in
        // step under exactly From's flags (a taker in step there changes only those).
        TArray<uint16> Stepped;
        bool bSteppedKnown = false;
        bool bValid = false;
        // Which write this is: a new number (never used before in the process) each time a write
        // is kept, so what was built from these bits can tell they are still the ones kept.
        uint64 Revision = 0;
        // Whether a maker keeps, beside the bits, the values it wrote and the state after it of the
        // parents it stepped on (Values, of this Revision; only when those are known). A taker
        // under exactly the maker's flags then only notes the write and makes it its own state
        // when it first needs that state (its next own write, a loss): a connection in step over
        // many takes does not touch its shadows or per-property state at all. What is sent is the
        // same either way.
        bool bKeepValues = true;
        FSharedValuesRef Values;
    };
    // The flags as one number (each flag a bit, in the order they are declared); in the header, so
    // that flags made from a few known fields fold into a constant or two.
    static uint32 FlagsKeyOf(const FReplicationFlags& Flags)
    {
        return static_cast<uint32>(Flags.bNetOwner) | static_cast<uint32>(Flags.bNetInitial) << 1 |
               static_cast<uint32>(Flags.bNetSimulated) << 2 | static_cast<uint32>(Flags.bRepPhysics) << 3 |
               static_cast<uint32>(Flags.bReplay) << 4 | static_cast<uint32>(Flags.bClientReplay) << 5 |
               static_cast<uint32>(Flags.bIgnoreRPCs) << 6 | static_cast<uint32>(Flags.bSkipRoleSwap) << 7 |
               static_cast<uint32>(Flags.bRolesOnly) << 8 | static_cast<uint32>(Flags.bForceInitialDirty) << 9 |
               static_cast<uint32>(Flags.bIsSubObject) << 10;
    }
    bool CanShareWrites() const;
    // False when the replicator is not in step.
    bool GetStepPoint(FStepPoint& OutPoint) const;
    // ReplicateProperties with a tracker, into the empty writer Out, for a write shared with the
    // object's other replicators: Shared's write is taken when it fits this one (bOutTook), and a
    // write this one makes from a step point is kept in Shared for the others.
    bool ReplicatePropertiesShared(FBitWriter& Out, const FReplicationFlags& Flags, UPackageMap* Map, FRepChangedPropertyTracker& Tracker,
                                   FSharedWrite& Shared, bool& bOutTook);
    // The taking of ReplicatePropertiesShared alone: when Shared's write fits this replicator, it
    // stands as if it had written Shared's bits, which the caller writes where they go (no copy in
    // between), and true is returned; otherwise nothing changes.
    bool TakeSharedWrite(const FReplicationFlags& Flags, const FRepChangedPropertyTracker& Tracker, const FSharedWrite& Shared);
    // Whether a take of Shared's write under exactly the maker's flags can be noted only (its values
    // are kept with it).
    static bool CanNoteSharedWrite(const FSharedWrite& Shared);
    // The tracker point (FStepPoint::PointId) and flags key this replicator is in step at; false when
    // it is not in step or cannot share writes.
    bool GetStepPointId(uint64& OutPointId, uint32& OutFlagsKey) const;
    // A take of a shared write noted elsewhere, under exactly the maker's flags (Values of the write,
    // which also hold its To and its number of bits; the tag of the bunch it went in), made now:
    // this replicator then stands exactly as if TakeSharedWrite had taken that write then and
    // SetLastWrittenTag(Tag) had followed.
    void TakeNotedWrite(const FSharedValuesRef& Values, uint64 Tag);

    // Hints for walks that know which replicators come next (they change nothing): the sending state,
    // then (once that has arrived) the per-property state and shadows.
    void PrefetchState() const;
    void PrefetchProperties() const;
    // The same for kept values a noted take will make some replicator's own: the record, then
    // (once that has arrived) the values and lists it points to.
    static void PrefetchKeptValues(const FSharedValuesRef& Values);
    static void PrefetchKeptLists(const FSharedValuesRef& Values);

    // Receiver. Applies one update. Returns false, changing nothing, when the update is malformed
    // (then the caller logs and drops it); fast array lists apply in place as they are read, so a
    // malformed update may have applied the lists before the fault. bOutHasUnmapped tells that some
    // object references could not be resolved yet.
    //
    // Order places the update among this object's updates (the packet it came in, which only grows
    // with the time an update was written): a plain property takes a value only from an update no
    // older than the one it last took a value from, and than the floor, so an update overtaken on
    // the way changes nothing it carried. With the default 0 every update applies.
    bool ReceivedBunch(FBitReader& Reader, UPackageMap* Map, bool& bOutHasUnmapped, uint64 Order = 0);
    // Updates older than this (sent to an earlier copy of the object) change nothing.
    void SetReceiveOrderFloor(uint64 Order);
    // Calls, once per property changed since the last call, the property's replication callback:
    // when the received value differs from the value before the first receive since the last call
    // (always for REPNOTIFY_Always), with that value when the callback takes a parameter.
    void CallRepNotifies();
    bool HasPendingRepNotifies() const;

    // Reads the updates that held unresolved references again, through the package map of the last
    // receive, and runs the callbacks of the properties whose value changed by it.
    void UpdateUnmappedObjects(bool& bOutSomeObjectsWereMapped);
    bool HasUnmappedObjects() const;

private:
    void NoteStep(const FReplicationFlags& Flags, const FRepChangedPropertyTracker* Tracker, bool bShared);
    // Whether Shared's write fits this replicator under Flags (OutFrom: its step point under them;
    // bOutInStep, bOutExactFlags: in step under them or under them with the first send's, under
    // exactly them), and the state taking it leaves.
    bool FitsSharedWrite(const FReplicationFlags& Flags, const FRepChangedPropertyTracker& Tracker, const FSharedWrite& Shared,
                         FStepPoint& OutFrom, bool& bOutInStep, bool& bOutExactFlags) const;
    void ApplySharedWrite(const FRepChangedPropertyTracker& Tracker, const FSharedWrite& Shared, bool bExactFlags);
    // The maker's part of FSharedWrite::Values, for the write just kept in Shared.
    void KeepSharedValues(const FRepChangedPropertyTracker& Tracker, FSharedWrite& Shared) const;
    struct FImpl;
    std::unique_ptr<FImpl> Impl;
};
