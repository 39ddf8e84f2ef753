/*
 * Gives every replicated property of a class a fixed index and finds out, per object, which of
 * those properties changed. FRepLayout::Get builds the indexed list once per class; a tracker then
 * compares the live object with its shadow copies at most once per frame number and stamps each
 * difference with a rising version. A caller that remembers a version can therefore compare
 * numbers instead of values. RepIndex is the common key of parents, shadows, versions, dirty bits
 * and conditions, so they must all come from the same layout. The counters and the layout cache
 * are unlocked statics, meant for the game thread.
 */
#include "Net/RepLayout.h"

#include "HAL/PlatformMisc.h"
#include "Net/NetLog.h"
#include "Replication/PropertyValue.h"
#include "Net/Core/PushModel/PushModel.h"
#include "Net/Serialization/FastArraySerializer.h"

#include <vector>

#include <unordered_map>

// Answers from the flags alone. COND_Dynamic and COND_Custom pass here because their real state is
// held per object, in the tracker or in FNetPropertyConditionManager, and has to be asked for
// separately.
bool IsLifetimeConditionActive(ELifetimeCondition Condition, const FReplicationFlags& Flags)
{
    switch (Condition)
    {
    case COND_None:
    case COND_Dynamic:
    case COND_Custom: return true;
    case COND_InitialOnly: return Flags.bNetInitial;
    case COND_OwnerOnly: return Flags.bNetOwner;
    case COND_SkipOwner: return !Flags.bNetOwner;
    case COND_SimulatedOnly: return Flags.bNetSimulated;
    // An owner that is also simulated is refused, so this is narrower than COND_OwnerOnly.
    case COND_AutonomousOnly: return Flags.bNetOwner && !Flags.bNetSimulated;
    case COND_SimulatedOrPhysics: return Flags.bNetSimulated || Flags.bRepPhysics;
    case COND_InitialOrOwner: return Flags.bNetInitial || Flags.bNetOwner;
    case COND_ReplayOrOwner: return Flags.bReplay || Flags.bNetOwner;
    case COND_ReplayOnly: return Flags.bReplay;
    case COND_SimulatedOnlyNoReplay: return Flags.bNetSimulated && !Flags.bReplay;
    case COND_SimulatedOrPhysicsNoReplay: return (Flags.bNetSimulated || Flags.bRepPhysics) && !Flags.bReplay;
    case COND_SkipReplay: return !Flags.bReplay;
    // There are no net groups here: a group-only property reaches no one.
    case COND_NetGroup:
    case COND_Never:
    case COND_Max: return false;
    }
    // Reached only by a value outside the listed cases, which is then not sent.
    return false;
}

// ---------------------------------------------------------------------------------------------

struct FRepChangedPropertyTracker::FShared
{
    // Compared by address to notice a change of layout, since the indices below have meaning only
    // within this one.
    const FRepLayout* Layout = nullptr;
    // Unique among every tracker's shared state ever made (game thread).
    uint64 Serial = 0;
    uint64 LastFrame = 0;
    // Rises at most once per comparison pass, so properties found changed in the same pass share
    // one number.
    uint32 Version = 0;
    // Per parent: the value last seen (none for delta structs), all in one block, and the version
    // of its last change.
    UE::Net::Private::FPropertyValueBlock Shadows;
    std::vector<uint32> Versions;
    // The object's dirty marks, when the layout has push-based properties.
    UE::Net::PushModel::FHandle PushHandle;

    FShared() = default;
    FShared(const FShared&) = delete;
    FShared& operator=(const FShared&) = delete;
    // The registration of the dirty marks ends with this state. Copying is deleted above because
    // two copies would both remove the same handle.
    ~FShared() { UE::Net::PushModel::RemoveObject(PushHandle); }
};

// FShared is defined only in this file, so the members that may have to destroy one are defaulted
// here, after its definition.
FRepChangedPropertyTracker::FRepChangedPropertyTracker() = default;
FRepChangedPropertyTracker::~FRepChangedPropertyTracker() = default;
FRepChangedPropertyTracker::FRepChangedPropertyTracker(FRepChangedPropertyTracker&&) noexcept = default;
FRepChangedPropertyTracker& FRepChangedPropertyTracker::operator=(FRepChangedPropertyTracker&&) noexcept = default;

// Draws from one counter for all trackers, so no two calls give the same PointId. It runs when the
// shared state is built, when a pass finds its first change and when a condition or active flag
// switches; a remembered PointId that still matches means none of these happened since.
void FRepChangedPropertyTracker::NextPoint()
{
    // Game thread, like the serials.
    static uint64 NextPointId = 0;
    PointId = ++NextPointId;
}

// Example with three properties: the first call, in frame 10, sets Version to 1 and Versions to 1,
// 1, 1. If the last property differs in frame 11, Version becomes 2 and Versions 1, 1, 2, so
// whoever remembers version 1 has one property to look at. A null object leaves everything as it
// was.
void FRepChangedPropertyTracker::UpdateSharedChanges(const UObject* Object, const FRepLayout& Layout, uint64 Frame)
{
    if (!Object) return;
    const int32 NumParents = Layout.GetNumParents();
    if (!Shared || Shared->Layout != &Layout)
    {
        // Everything counts as changed once: a connection that has not looked yet compares it all.
        static uint64 NextSerial = 0;
        // Replacing the old state destroys it, which removes its push registration before a new
        // one is added below.
        Shared = std::make_unique<FShared>();
        // Versions start over at 1 in a rebuilt state, so a remembered version means something
        // only together with the serial it was read under.
        Shared->Serial = ++NextSerial;
        Shared->Layout = &Layout;
        Shared->LastFrame = Frame;
        // Starts at 1 because GetChangeVersion returns 0 while there is no shared state.
        Shared->Version = 1;
        Shared->Versions.assign(static_cast<size_t>(NumParents), 1u);
        NextPoint();
        std::vector<const void*> Values(static_cast<size_t>(NumParents), nullptr);
        for (int32 Index = 0; Index < NumParents; ++Index)
        {
            const FRepLayout::FRepParent& Parent = Layout.GetParent(Index);
            // Delta structs stay null here and have no slot in the shadow places either, so they
            // are never compared by value.
            if (!Parent.bIsDeltaStruct) Values[static_cast<size_t>(Index)] = Parent.Property->ContainerPtrToValuePtr<void>(Object);
        }
        // The shadows start as copies of the present values, so the next pass reports only what
        // differs from this moment.
        Shared->Shadows.Init(Layout.GetShadowPlaces(), Values);
        if (Layout.HasPushBasedParents() || Layout.HasFastArrayParents())
        {
            Shared->PushHandle = UE::Net::PushModel::AddObject(Object, NumParents, PushWatcher);
            BindFastArrays(Object, Layout);
        }
        return;
    }
    // A write made after the first call of a frame is picked up by the first call with another
    // frame number. Its dirty mark survives until then, because this return comes before
    // ClearDirty.
    if (Shared->LastFrame == Frame) return;
    Shared->LastFrame = Frame;
    // Push-based properties are looked at only when marked; a handle that no longer holds the
    // object's marks (its slot was taken over) leaves everything to the comparison.
    const uint64* Dirty = nullptr;
    if (Shared->PushHandle.IsValid() && UE::Net::PushModel::IsPushModelEnabled())
    {
        // The whole pass can be skipped only if no property could have changed without leaving a
        // mark; one property that needs comparing rules it out.
        if ((Layout.AreAllParentsPushBased() || Layout.AreAllChangesMarked()) && !UE::Net::PushModel::HasDirtyProperties(Shared->PushHandle))
        {
            int32 NumWords = 0;
            // An absence of marks counts only while the handle still yields its words. On null the
            // code goes on, and the comparison below covers every property that has a shadow.
            if (UE::Net::PushModel::GetDirtyWords(Shared->PushHandle, NumWords)) return;
        }
        int32 NumWords = 0;
        Dirty = UE::Net::PushModel::GetDirtyWords(Shared->PushHandle, NumWords);
    }
    bool bBumped = false;
    for (int32 Index = 0; Index < NumParents; ++Index)
    {
        const FRepLayout::FRepParent& Parent = Layout.GetParent(Index);
        // One bit per property, 64 to a word: index 70 is bit 6 of word 1. Properties that are not
        // push-based are compared whatever their bit says.
        if (Dirty && Parent.bIsPushBased && ((Dirty[Index / 64] >> (Index % 64)) & 1u) == 0) continue;
        void* Shadow = Shared->Shadows.Get(static_cast<size_t>(Index));
        if (!Shadow) continue;
        const void* Value = Parent.Property->ContainerPtrToValuePtr<void>(Object);
        // A mark only asks for a look. A property written with an equal value, or changed and
        // changed back between passes, gets no new version.
        if (Parent.Property->IdenticalComplete(Value, Shadow)) continue;
        if (!bBumped)
        {
            ++Shared->Version;
            NextPoint();
            bBumped = true;
        }
        // Without this copy the same difference would be found again in every later pass.
        Parent.Property->CopyCompleteValue(Shadow, Value);
        Shared->Versions[Index] = Shared->Version;
    }
    // Cleared only after the loop has read the bits. This also drops the marks of delta structs,
    // which the loop skips; GetUnseenStateKey reflects a fast array's changes through its
    // replication key.
    UE::Net::PushModel::ClearDirty(Shared->PushHandle);
}

// Const is cast away because BindOwner is called on the live list inside the object. The index
// handed over is the same one that numbers the object's dirty bits.
void FRepChangedPropertyTracker::BindFastArrays(const UObject* Object, const FRepLayout& Layout)
{
    for (const FRepLayout::FRepParent& Parent : Layout.GetParents())
    {
        if (!FRepLayout::IsFastArrayParent(Parent)) continue;
        // A fast array list struct starts with its FFastArraySerializer part (single inheritance).
        auto* List = static_cast<FFastArraySerializer*>(Parent.Property->ContainerPtrToValuePtr<void>(const_cast<UObject*>(Object)));
        List->BindOwner(Object, Parent.RepIndex);
    }
}

bool FRepChangedPropertyTracker::IsPushWatchedBy(int32 Watcher) const
{
    // Zero and negative watcher numbers never match, whatever the handle reports.
    return Watcher > 0 && Shared && UE::Net::PushModel::GetWatcherOf(Shared->PushHandle) == Watcher;
}

bool FRepChangedPropertyTracker::HasPushMarks() const
{
    return Shared && UE::Net::PushModel::HasDirtyProperties(Shared->PushHandle);
}

uint32 FRepChangedPropertyTracker::GetChangeVersion() const
{
    return Shared ? Shared->Version : 0;
}

uint64 FRepChangedPropertyTracker::GetSharedSerial() const
{
    return Shared ? Shared->Serial : 0;
}

void FRepChangedPropertyTracker::PrefetchVersions() const
{
    if (Shared && !Shared->Versions.empty()) FPlatformMisc::Prefetch(Shared->Versions.data());
}

// Only a hint to the processor: it reads no values and changes no state, and does nothing before
// the first update or when the layout has no parents.
void FRepChangedPropertyTracker::PrefetchShadows() const
{
    if (!Shared) return;
    if (const void* Values = Shared->Shadows.Data()) FPlatformMisc::PrefetchLines(Values, Shared->Shadows.GetSize());
}

uint32 FRepChangedPropertyTracker::GetParentVersion(int32 ParentIndex) const
{
    return VersionAt(GetParentVersions(), ParentIndex);
}

// The view points into the tracker's own array, so it must not be kept past a rebuild of the
// shared state or the end of the tracker.
TConstArrayView<uint32> FRepChangedPropertyTracker::GetParentVersions() const
{
    if (!Shared) return {};
    return TConstArrayView<uint32>(Shared->Versions.data(), static_cast<int32>(Shared->Versions.size()));
}

// Grows the list on demand: asking for index 5 when two states exist makes it six long. The
// reference holds only until the next growth. The const readers never grow it and answer with
// defaults beyond its end.
FRepChangedPropertyTracker::FState& FRepChangedPropertyTracker::GetState(uint16 RepIndex)
{
    if (RepIndex >= States.Num()) States.SetNum(RepIndex + 1);
    return States[RepIndex];
}

void FRepChangedPropertyTracker::SetCustomIsActiveOverride(UObject* OwningObject, uint16 RepIndex, bool bIsActive)
{
    FState& State = GetState(RepIndex);
    // Only a real switch moves the epoch and the PointId, so repeating the same setting does not
    // look like a change.
    if (State.bActive != bIsActive)
    {
        ++ConditionEpoch;
        NextPoint();
    }
    State.bActive = bIsActive;
}

void FRepChangedPropertyTracker::SetDynamicCondition(const UObject* OwningObject, uint16 RepIndex, ELifetimeCondition Condition)
{
    FState& State = GetState(RepIndex);
    // The first setting counts as a change even if it equals the stored default, because
    // HasDynamicCondition then turns true.
    if (!State.bHasDynamicCondition || State.DynamicCondition != Condition)
    {
        ++ConditionEpoch;
        NextPoint();
    }
    State.DynamicCondition = Condition;
    State.bHasDynamicCondition = true;
}

bool FRepChangedPropertyTracker::HasDynamicCondition(uint16 RepIndex) const
{
    return RepIndex < States.Num() && States[RepIndex].bHasDynamicCondition;
}

// ---------------------------------------------------------------------------------------------

FNetPropertyConditionManager& FNetPropertyConditionManager::Get()
{
    static FNetPropertyConditionManager Manager;
    return Manager;
}

void FNetPropertyConditionManager::SetPropertyDynamicCondition(const UObject* Object, uint16 RepIndex, ELifetimeCondition Condition)
{
    if (!Object) return;
    FEntry& Entry = Entries.FindOrAdd(Object);
    if (Entry.Object.Get() != Object)
    {
        // A new object, or a destroyed one's address reused.
        Entry.Object = const_cast<UObject*>(Object);
        Entry.Conditions.Reset();
    }
    // A later condition for the same RepIndex replaces the earlier one.
    Entry.Conditions.Add(RepIndex, Condition);
}

// Returns false without touching OutCondition when nothing is set, so a caller can preset its
// fallback, as GetUnseenStateKey does with COND_None.
bool FNetPropertyConditionManager::GetPropertyDynamicCondition(const UObject* Object, uint16 RepIndex, ELifetimeCondition& OutCondition)
{
    FEntry* Entry = Object ? Entries.Find(Object) : nullptr;
    if (!Entry) return false;
    if (Entry->Object.Get() != Object)
    {
        // The address now belongs to no object or to another one, which must not inherit the old
        // conditions.
        Entries.Remove(Object);
        return false;
    }
    const ELifetimeCondition* Found = Entry->Conditions.Find(RepIndex);
    if (!Found) return false;
    OutCondition = *Found;
    return true;
}

// Without this call, a destroyed object's entry stays until its address is looked up or set again.
void FNetPropertyConditionManager::ClearObject(const UObject* Object)
{
    Entries.Remove(Object);
}

bool FRepChangedPropertyTracker::IsParentActive(uint16 RepIndex) const
{
    // A property nobody has switched counts as active.
    return RepIndex < States.Num() ? States[RepIndex].bActive : true;
}

ELifetimeCondition FRepChangedPropertyTracker::GetDynamicCondition(uint16 RepIndex) const
{
    return RepIndex < States.Num() ? States[RepIndex].DynamicCondition : COND_None;
}

// ---------------------------------------------------------------------------------------------

FRepLayout::FRepLayout(const UClass* InClass) : Owner(InClass)
{
    // Root class first, then each subclass down to this one; each class's own properties in
    // declaration order. A parent's properties therefore keep their RepIndex in every subclass.
    TArray<const UStruct*> Chain;
    // The walk collects the most derived class first, so the loop below runs backwards. If a base
    // has two replicated properties and its subclass one, they get 0, 1 and 2.
    for (const UStruct* S = InClass; S; S = S->GetSuperStruct()) Chain.Add(S);
    for (int32 C = Chain.Num() - 1; C >= 0; --C)
    {
        for (FField* Field = Chain[C]->ChildProperties; Field; Field = Field->Next)
        {
            FProperty* Property = CastField<FProperty>(Field);
            if (!Property || !Property->HasAnyPropertyFlags(CPF_Net)) continue;
            FRepParent& Parent = Parents.AddDefaulted_GetRef();
            Parent.Property = Property;
            Parent.RepIndex = static_cast<uint16>(Parents.Num() - 1);
            // The property object is shared by all subclasses' layouts; root-first numbering makes
            // each of them write the same value here.
            Property->RepIndex = Parent.RepIndex;
            // These are defaults; an entry in the class's own lifetime list overrides them further
            // down.
            Parent.Condition = Property->RepCondition;
            Parent.RepNotifyCondition = Property->RepNotifyCondition;
            if (const FStructProperty* StructProp = CastField<FStructProperty>(Property))
            {
                Parent.bIsDeltaStruct = StructProp->Struct && StructProp->Struct->HasStructFlags(STRUCT_NetDeltaSerializeNative);
                bHasDeltaOrDynamicParents |= Parent.bIsDeltaStruct;
            }
            if (!Property->RepNotifyFunc.IsNone())
            {
                // Searched from the class being laid out, not the one declaring the property, so a
                // subclass's version of the callback can be found. If there is none, the property
                // still keeps its place in the layout.
                Parent.RepNotifyFunction = InClass->FindFunctionByName(Property->RepNotifyFunc);
                if (!Parent.RepNotifyFunction)
                {
                    UE_LOG(LogNet, Warning, "FRepLayout: %s.%s names the replication callback %s, which the class does not have",
                           *InClass->GetName(), *Property->GetName(), *Property->RepNotifyFunc.ToString());
                }
                else
                {
                    // A callback with one parameter of the property's type receives the value before the change.
                    for (TFieldIterator<FProperty> It(Parent.RepNotifyFunction); It; ++It)
                    {
                        if (!It->HasAnyPropertyFlags(CPF_Parm) || It->HasAnyPropertyFlags(CPF_ReturnParm)) continue;
                        Parent.bNotifyTakesOldValue = It->SameType(Property);
                        // Only the first parameter that is not the return value decides; the loop
                        // ends there even if its type differs.
                        break;
                    }
                }
            }
        }
    }

    // What the class lists for itself: conditions and push flags by RepIndex.
    if (const UObject* Defaults = const_cast<UClass*>(InClass)->GetDefaultObject())
    {
        TArray<FLifetimeProperty> Lifetime;
        Defaults->GetLifetimeReplicatedProps(Lifetime);
        for (const FLifetimeProperty& Entry : Lifetime)
        {
            if (Entry.RepIndex >= Parents.Num())
            {
                UE_LOG(LogNet, Warning, "FRepLayout: %s lists replicated property %d, which it does not have",
                       *InClass->GetName(), static_cast<int32>(Entry.RepIndex));
                continue;
            }
            FRepParent& Parent = Parents[Entry.RepIndex];
            Parent.Condition = Entry.Condition;
            Parent.RepNotifyCondition = Entry.RepNotifyCondition;
            // A delta struct has no shadow to compare after a mark, so the push flag is refused
            // for it.
            Parent.bIsPushBased = Entry.bIsPushBased && !Parent.bIsDeltaStruct;
            // Shared by every class with the property: once push-based anywhere, its writes mark.
            if (Parent.bIsPushBased) Parent.Property->bRepPushBased = true;
        }
    }
    bool bEveryChangeMarked = !Parents.IsEmpty();
    for (const FRepParent& Parent : Parents)
    {
        NumPushBased += Parent.bIsPushBased ? 1 : 0;
        bEveryChangeMarked &= Parent.bIsPushBased || Parent.bIsDeltaStruct;
        if (!Parent.bIsDeltaStruct && Parent.Condition != COND_Dynamic) continue;
        // Collects what comparing shadows cannot reveal: the contents of delta structs and
        // switches of dynamic conditions.
        UnseenParents.Add(Parent.RepIndex);
        // Setting a dynamic condition leaves no dirty mark, so one such property is enough to rule
        // out the shortcut.
        bEveryChangeMarked &= Parent.Condition != COND_Dynamic;
        const bool bFastArray = IsFastArrayParent(Parent);
        bHasFastArrayParents |= bFastArray;
        if (Parent.bIsDeltaStruct && !bFastArray) bHasOpaqueDeltaParents = true;
    }
    // A push-based integer beside a fast array gives true; adding a delta struct of another kind
    // gives false.
    bAllChangesMarked = bEveryChangeMarked && !bHasOpaqueDeltaParents;
    std::vector<const FProperty*> Shadowed(static_cast<size_t>(Parents.Num()), nullptr);
    for (const FRepParent& Parent : Parents)
    {
        // Delta structs keep an empty slot instead of being left out, so slot numbers stay equal
        // to RepIndex.
        if (!Parent.bIsDeltaStruct) Shadowed[Parent.RepIndex] = Parent.Property;
    }
    ShadowPlaces = std::make_shared<const UE::Net::Private::FPropertyValuePlaces>(Shadowed);
}

bool FRepLayout::IsFastArrayParent(const FRepParent& Parent)
{
    const FStructProperty* StructProp = Parent.bIsDeltaStruct ? CastField<FStructProperty>(Parent.Property) : nullptr;
    return StructProp && StructProp->Struct && StructProp->Struct->IsChildOf(::StaticStruct<FFastArraySerializer>());
}

// Folds the state that shadows do not show into one number to compare with an earlier one. False
// means a delta struct of unknown kind is present and no key can stand for its state. With no
// unseen parents the key is 0 and the result true. Object is not checked and must be valid.
bool FRepLayout::GetUnseenStateKey(const UObject* Object, const FRepChangedPropertyTracker* Tracker, uint64& OutKey) const
{
    OutKey = 0;
    if (bHasOpaqueDeltaParents) return false;
    uint64 Key = 0;
    for (const int32 Index : UnseenParents)
    {
        const FRepParent& Parent = Parents[Index];
        uint64 Value = 0;
        if (Parent.bIsDeltaStruct)
        {
            // A fast array list struct starts with its FFastArraySerializer part (single inheritance).
            const auto* List = static_cast<const FFastArraySerializer*>(Parent.Property->ContainerPtrToValuePtr<void>(Object));
            // Going through uint32 keeps a negative key from spreading into the upper half, which
            // is reserved for the condition: -1 becomes 0x00000000FFFFFFFF.
            Value = static_cast<uint32>(List->GetArrayReplicationKey());
        }
        if (Parent.Condition == COND_Dynamic)
        {
            ELifetimeCondition Condition = COND_None;
            // A condition set on the tracker wins over the manager's; with neither, COND_None
            // stays.
            if (Tracker && Tracker->HasDynamicCondition(Parent.RepIndex)) Condition = Tracker->GetDynamicCondition(Parent.RepIndex);
            else FNetPropertyConditionManager::Get().GetPropertyDynamicCondition(Object, Parent.RepIndex, Condition);
            // Key 5 with a condition numbered 2 gives 0x0000000200000005.
            Value |= static_cast<uint64>(Condition) << 32;
        }
        // The running key enters each step, so the order of the properties matters as well as
        // their values.
        Key = (Key ^ (Value + 0x9E3779B97F4A7C15ull + (Key << 6) + (Key >> 2))) * 0xBF58476D1CE4E5B9ull;
        Key ^= Key >> 31;
    }
    OutKey = Key;
    return true;
}

// Entries are never removed, so the layout built at the first request serves the class from then
// on, and its address stays stable for trackers that compare it.
TSharedPtr<const FRepLayout> FRepLayout::Get(const UClass* Class)
{
    if (!Class) return nullptr;
    static std::unordered_map<const UClass*, TSharedPtr<const FRepLayout>> Cache;
    auto Found = Cache.find(Class);
    if (Found != Cache.end()) return Found->second;
    TSharedPtr<const FRepLayout> Layout = std::make_shared<const FRepLayout>(Class);
    Cache.emplace(Class, Layout);
    return Layout;
}

// Builds and caches the layout if needed, then searches from the root class down. A null class and
// a name that is not replicated both give INDEX_NONE.
int32 FRepLayout::FindRepIndex(const UClass* Class, FName PropertyName)
{
    const TSharedPtr<const FRepLayout> Layout = Get(Class);
    if (!Layout) return INDEX_NONE;
    for (const FRepParent& Parent : Layout->Parents)
    {
        if (Parent.Property->GetFName() == PropertyName) return Parent.RepIndex;
    }
    return INDEX_NONE;
}
