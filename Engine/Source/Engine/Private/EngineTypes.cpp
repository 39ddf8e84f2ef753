/*
 * Defines the ready-made attachment and detachment rules, and edits and searches lists of
 * replicated subobjects. The list functions turn the given object into an index and a serial
 * number, then compare these with what the weak pointer of an entry holds, so a destroyed object
 * matches nothing. AddTo updates the matching entry or appends a new one, while RemoveFrom and
 * IsIn rely on the same match. The lists are the callers' own and are changed in place.
 */
#include "Engine/EngineTypes.h"

#include "UObject/UObjectArray.h"

const FAttachmentTransformRules FAttachmentTransformRules::KeepRelativeTransform(EAttachmentRule::KeepRelative, false);
const FAttachmentTransformRules FAttachmentTransformRules::KeepWorldTransform(EAttachmentRule::KeepWorld, false);
const FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetNotIncludingScale(EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget,
                                                                                         EAttachmentRule::KeepWorld, false);
const FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetIncludingScale(EAttachmentRule::SnapToTarget, false);

const FDetachmentTransformRules FDetachmentTransformRules::KeepRelativeTransform(EDetachmentRule::KeepRelative, true);
const FDetachmentTransformRules FDetachmentTransformRules::KeepWorldTransform(EDetachmentRule::KeepWorld, true);

namespace
{
// What a weak pointer holds that answers Object: its index and serial number, while Object is alive,
// reachable and not marked as garbage (otherwise no weak pointer answers it, and this is false). The
// lists compare these numbers instead of resolving each entry to compare its object.
struct FLiveIdentity
{
    int32 Index = INDEX_NONE;
    int32 Serial = 0;
    bool bLive = false;

    explicit FLiveIdentity(const UObject* Object)
    {
        if (!Object) return;
        const FUObjectItem* Item = GUObjectArray.IndexToObject(Object->GetInternalIndex());
        // The slot must still hold this very object, as an index alone does not identify it.
        if (!Item || Item->GetObject() != Object || Item->IsUnreachable() || Item->IsGarbage()) return;
        Index = Object->GetInternalIndex();
        Serial = Item->GetSerialNumber();
        // A serial number of 0 counts as not live, so IsAnsweredBy is false for such an object
        // whatever the entry holds.
        bLive = Serial != 0;
    }
    bool IsAnsweredBy(const FReplicatedSubObjectInfo& Info) const
    {
        const FWeakObjectPtr& Weak = Info.SubObject.GetWeakPtr();
        return bLive && Weak.GetObjectIndex() == Index && Weak.GetObjectSerialNumber() == Serial;
    }
};
}

void FReplicatedSubObjectInfo::AddTo(TArray<FReplicatedSubObjectInfo>& List, UObject* SubObject, ELifetimeCondition NetCondition)
{
    if (!SubObject) return;
    const FLiveIdentity Identity(SubObject);
    for (FReplicatedSubObjectInfo& Info : List)
    {
        if (Identity.IsAnsweredBy(Info))
        {
            // An object that is already listed keeps its one entry and takes the latest condition.
            Info.NetCondition = NetCondition;
            return;
        }
    }
    List.Add(FReplicatedSubObjectInfo{SubObject, NetCondition});
}

void FReplicatedSubObjectInfo::RemoveFrom(TArray<FReplicatedSubObjectInfo>& List, const UObject* SubObject)
{
    if (!SubObject)
    {
        // Null: the entries whose object is gone.
        List.RemoveAll([](const FReplicatedSubObjectInfo& Info) { return Info.SubObject.Get() == nullptr; });
        return;
    }
    const FLiveIdentity Identity(SubObject);
    // An identity that is not live matches no entry, so the walk over the list can be spared.
    if (!Identity.bLive) return;
    List.RemoveAll([&Identity](const FReplicatedSubObjectInfo& Info) { return Identity.IsAnsweredBy(Info); });
}

bool FReplicatedSubObjectInfo::IsIn(const TArray<FReplicatedSubObjectInfo>& List, const UObject* SubObject)
{
    const FLiveIdentity Identity(SubObject);
    return Identity.bLive && List.ContainsByPredicate([&Identity](const FReplicatedSubObjectInfo& Info) { return Identity.IsAnsweredBy(Info); });
}
