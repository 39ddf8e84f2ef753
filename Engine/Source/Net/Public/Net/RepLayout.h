#pragma once

#include <memory>

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"
#include "UObject/Class.h"
#include "UObject/CoreNetTypes.h"
#include "UObject/UnrealType.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "Containers/Map.h"
#include "HAL/PlatformMisc.h"

// What the net driver knows about one send of one object to one connection.
struct FReplicationFlags
{
    // The receiving connection owns the object's actor.
    uint32 bNetOwner : 1 = 0;
    // The first send of this object on this connection.
    uint32 bNetInitial : 1 = 0;
    // The remote copy is a simulated proxy.
    uint32 bNetSimulated : 1 = 0;
    // The actor replicates physics movement.
    uint32 bRepPhysics : 1 = 0;
    // Recording a replay.
    uint32 bReplay : 1 = 0;
    // Recording a replay on a client.
    uint32 bClientReplay : 1 = 0;
    // Remote calls are not sent.
    uint32 bIgnoreRPCs : 1 = 0;
    // The driver does not swap roles on the way out.
    uint32 bSkipRoleSwap : 1 = 0;
    // Only the roles are sent.
    uint32 bRolesOnly : 1 = 0;
    // Every property counts as changed (a full resend).
    uint32 bForceInitialDirty : 1 = 0;
    // A sub-object of an actor.
    uint32 bIsSubObject : 1 = 0;
};

// Whether a property with this condition is sent under these flags (COND_Custom and COND_Dynamic
// are decided by the changed-property tracker; here COND_Custom counts as active and COND_Dynamic
// as COND_None).
bool IsLifetimeConditionActive(ELifetimeCondition Condition, const FReplicationFlags& Flags);

// The run-time switches of one replicated object's properties, shared by all its connections.
class IRepChangedPropertyTracker
{
public:
    virtual ~IRepChangedPropertyTracker() = default;
    // Turns a property's sending off (or back on) for every connection; COND_Custom properties are
    // on until switched off.
    virtual void SetCustomIsActiveOverride(UObject* OwningObject, uint16 RepIndex, bool bIsActive) = 0;
    // The condition of a COND_Dynamic property (COND_None until set).
    virtual void SetDynamicCondition(const UObject* OwningObject, uint16 RepIndex, ELifetimeCondition Condition) = 0;
};

class FRepLayout;
namespace UE::Net::Private
{
class FPropertyValuePlaces;
}

class FRepChangedPropertyTracker : public IRepChangedPropertyTracker
{
public:
    FRepChangedPropertyTracker();
    ~FRepChangedPropertyTracker();
    FRepChangedPropertyTracker(FRepChangedPropertyTracker&&) noexcept;
    FRepChangedPropertyTracker& operator=(FRepChangedPropertyTracker&&) noexcept;

    // Changes shared by every connection. Once a frame (Frame counts the sender's frames) the
    // object is compared with one shadow kept here, and each changed property gets a new version;
    // a connection's replicator then compares only the properties whose version moved since it
    // last looked, so an object that did not change costs each connection next to nothing. Until
    // this is first called the replicators compare every property, as without a tracker.
    // Push-based properties (while the push model is on) are compared only when marked dirty, so an
    // object all of whose properties are push-based and unmarked costs one look-up.
    void UpdateSharedChanges(const UObject* Object, const FRepLayout& Layout, uint64 Frame);
    bool HasSharedChanges() const { return Shared != nullptr; }
    // The watcher of push marks (UE::Net::PushModel::AddWatcher) the object's marks are noted for;
    // taken when the object is first watched.
    void SetPushWatcher(int32 InWatcher) { PushWatcher = InWatcher; }
    // Whether the object's marks are watched for this watcher, so that a write through a mark is
    // noted for it; and whether something is marked now.
    bool IsPushWatchedBy(int32 Watcher) const;
    bool HasPushMarks() const;
    // Moves whenever a shared comparison finds a change (0 before the first).
    uint32 GetChangeVersion() const;
    // Names the shared state the versions count in: it differs between trackers, and when the
    // state is made anew (0 before the first comparison).
    uint64 GetSharedSerial() const;
    // Moves whenever an active override or a dynamic condition set here takes a new value.
    uint32 GetConditionEpoch() const { return ConditionEpoch; }
    // Names the point the tracker is at (its shared state, change version and condition epoch
    // together): a new number, never used before in the process, whenever one of them moves
    // (0 before the first comparison).
    uint64 GetPointId() const { return PointId; }
    // The version of the layout's parent property: it moves whenever the property changes.
    uint32 GetParentVersion(int32 ParentIndex) const;
    // Every parent's version, by parent index (empty before the first comparison), for a walk over
    // the parents that would otherwise ask for each; VersionAt reads one of them as GetParentVersion
    // does (0 past them).
    TConstArrayView<uint32> GetParentVersions() const;
    static uint32 VersionAt(TConstArrayView<uint32> Versions, int32 ParentIndex)
    {
        return ParentIndex >= 0 && ParentIndex < Versions.Num() ? Versions[ParentIndex] : 0;
    }

    // Hints for walks that know which objects come next (they change nothing): the shared state,
    // then (once that has arrived) the versions of its parents.
    void PrefetchShared() const { FPlatformMisc::Prefetch(Shared.get()); }
    void PrefetchVersions() const;
    // Once the shared state has arrived: the values it compares the object with.
    void PrefetchShadows() const;

    void SetCustomIsActiveOverride(UObject* OwningObject, uint16 RepIndex, bool bIsActive) override;
    void SetDynamicCondition(const UObject* OwningObject, uint16 RepIndex, ELifetimeCondition Condition) override;

    bool IsParentActive(uint16 RepIndex) const;
    // COND_None when never set.
    ELifetimeCondition GetDynamicCondition(uint16 RepIndex) const;
    // Whether SetDynamicCondition was called for the property.
    bool HasDynamicCondition(uint16 RepIndex) const;

private:
    struct FState
    {
        bool bActive = true;
        bool bHasDynamicCondition = false;
        ELifetimeCondition DynamicCondition = COND_None;
    };
    TArray<FState> States;
    FState& GetState(uint16 RepIndex);
    // Binds the object's fast array lists to it, so their marks mark it.
    static void BindFastArrays(const UObject* Object, const FRepLayout& Layout);

    struct FShared;
    std::unique_ptr<FShared> Shared;
    uint32 ConditionEpoch = 0;
    uint64 PointId = 0;
    void NextPoint();
    int32 PushWatcher = 0;
};

// Run-time conditions that an object sets for itself before any connection (and its tracker) exists,
// for instance in BeginPlay: a COND_Dynamic property without a condition on the tracker takes the
// one recorded here. Game thread only; entries of destroyed objects are ignored and dropped.
class FNetPropertyConditionManager
{
public:
    static FNetPropertyConditionManager& Get();

    void SetPropertyDynamicCondition(const UObject* Object, uint16 RepIndex, ELifetimeCondition Condition);
    // False when the object has set no condition for the property.
    bool GetPropertyDynamicCondition(const UObject* Object, uint16 RepIndex, ELifetimeCondition& OutCondition);
    void ClearObject(const UObject* Object);

private:
    struct FEntry
    {
        TWeakObjectPtr<UObject> Object;
        TMap<uint16, ELifetimeCondition> Conditions;
    };
    TMap<const UObject*, FEntry> Entries;
};

// The replicated properties of a class, parents' first, each in declaration order. Handle N (from
// 1) is the property whose RepIndex is N - 1. The class default object's GetLifetimeReplicatedProps
// may then set a property's condition, notify condition and push flag (DOREPLIFETIME_WITH_PARAMS_FAST,
// Net/UnrealNetwork.h); what it does not list keeps what the reflection declared.
class FRepLayout
{
public:
    struct FRepParent
    {
        FProperty* Property = nullptr;
        uint16 RepIndex = 0;
        ELifetimeCondition Condition = COND_None;
        ELifetimeRepNotifyCondition RepNotifyCondition = REPNOTIFY_OnChanged;
        // The class's function named by the property's RepNotifyFunc (null when none).
        UFunction* RepNotifyFunction = nullptr;
        // The notify takes the value before the change.
        bool bNotifyTakesOldValue = false;
        // A struct with its own delta form (a fast array list).
        bool bIsDeltaStruct = false;
        // Compared for sending only once marked dirty (while the push model is on).
        bool bIsPushBased = false;
    };

    // The layout of a class, built on first use and kept (game thread).
    static TSharedPtr<const FRepLayout> Get(const UClass* Class);
    // The RepIndex of a replicated property of the class or its parents; INDEX_NONE when none.
    static int32 FindRepIndex(const UClass* Class, FName PropertyName);

    const UClass* GetOwnerClass() const { return Owner; }
    int32 GetNumParents() const { return Parents.Num(); }
    const FRepParent& GetParent(int32 Index) const { return Parents[Index]; }
    const TArray<FRepParent>& GetParents() const { return Parents; }
    int32 GetNumHandles() const { return Parents.Num(); }
    // Whether a change can hide from the shared comparison: a delta struct (it keeps its own state
    // per connection) or a property whose condition is chosen at run time.
    bool HasDeltaOrDynamicParents() const { return bHasDeltaOrDynamicParents; }
    // Whether some or all of the properties are push-based.
    bool HasPushBasedParents() const { return NumPushBased > 0; }
    bool AreAllParentsPushBased() const { return NumPushBased > 0 && NumPushBased == Parents.Num(); }
    // What the shared comparison does not see, summed up in OutKey so that a sender can tell whether
    // it moved: each fast array list's replication key (it moves with every marked item and
    // removal) and the run-time condition of each COND_Dynamic property. False when a delta struct
    // other than a fast array list is among the properties (its changes show only to its own
    // serializer). OutKey is 0 for a layout without such properties.
    bool GetUnseenStateKey(const UObject* Object, const FRepChangedPropertyTracker* Tracker, uint64& OutKey) const;
    bool HasUnseenState() const { return !UnseenParents.IsEmpty(); }
    // Whether the layout has fast array lists (bound to their object, they mark it when they change).
    bool HasFastArrayParents() const { return bHasFastArrayParents; }
    // Whether every change of an object of this layout shows as a push mark (while the push model is
    // on and the object is watched): each compared property is push-based, each delta struct is a
    // fast array list bound to the object, and no condition is chosen at run time.
    bool AreAllChangesMarked() const { return bAllChangesMarked; }
    // Where a block of shadow values of the layout keeps each parent's value (none for delta
    // structs), shared by every such block: the tracker's and each sender replicator's.
    const std::shared_ptr<const UE::Net::Private::FPropertyValuePlaces>& GetShadowPlaces() const { return ShadowPlaces; }

    explicit FRepLayout(const UClass* InClass);
    static bool IsFastArrayParent(const FRepParent& Parent);

private:
    const UClass* Owner = nullptr;
    TArray<FRepParent> Parents;
    bool bHasDeltaOrDynamicParents = false;
    int32 NumPushBased = 0;
    // The parents GetUnseenStateKey reads, and whether a delta struct of another kind is among them.
    TArray<int32> UnseenParents;
    bool bHasOpaqueDeltaParents = false;
    bool bHasFastArrayParents = false;
    bool bAllChangesMarked = false;
    std::shared_ptr<const UE::Net::Private::FPropertyValuePlaces> ShadowPlaces;
};

// Inside PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker) of the object:
//   DOREPLIFETIME_ACTIVE_OVERRIDE(AMyActor, Secret, bShowSecret);
#define DOREPLIFETIME_ACTIVE_OVERRIDE(c, v, active) \
    { \
        static const int32 TW_RepIndex_##v = FRepLayout::FindRepIndex(c::StaticClass(), FName(TEXT(#v))); \
        if (TW_RepIndex_##v != INDEX_NONE) \
            ChangedPropertyTracker.SetCustomIsActiveOverride(this, static_cast<uint16>(TW_RepIndex_##v), (active)); \
    }

// Sets the run-time condition of a COND_Dynamic property on the tracker of the object.
#define DOREPDYNAMICCONDITION_INITCONDITION_FAST(c, v, cond) \
    { \
        static const int32 TW_RepIndex_##v = FRepLayout::FindRepIndex(c::StaticClass(), FName(TEXT(#v))); \
        if (TW_RepIndex_##v != INDEX_NONE) \
            ChangedPropertyTracker.SetDynamicCondition(this, static_cast<uint16>(TW_RepIndex_##v), (cond)); \
    }

// Sets the run-time condition of a COND_Dynamic property of this object, for every connection.
#define DOREPDYNAMICCONDITION_SETCONDITION_FAST(c, v, cond) \
    { \
        static const int32 TW_RepIndex_##v = FRepLayout::FindRepIndex(c::StaticClass(), FName(TEXT(#v))); \
        if (TW_RepIndex_##v != INDEX_NONE) \
            FNetPropertyConditionManager::Get().SetPropertyDynamicCondition(this, static_cast<uint16>(TW_RepIndex_##v), (cond)); \
    }
