#include "Engine/EngineTypes.h"

const FAttachmentTransformRules FAttachmentTransformRules::KeepRelativeTransform(EAttachmentRule::KeepRelative, false);
const FAttachmentTransformRules FAttachmentTransformRules::KeepWorldTransform(EAttachmentRule::KeepWorld, false);
const FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetNotIncludingScale(EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget,
                                                                                         EAttachmentRule::KeepWorld, false);
const FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetIncludingScale(EAttachmentRule::SnapToTarget, false);

const FDetachmentTransformRules FDetachmentTransformRules::KeepRelativeTransform(EDetachmentRule::KeepRelative, true);
const FDetachmentTransformRules FDetachmentTransformRules::KeepWorldTransform(EDetachmentRule::KeepWorld, true);

void FReplicatedSubObjectInfo::AddTo(TArray<FReplicatedSubObjectInfo>& List, UObject* SubObject, ELifetimeCondition NetCondition)
{
    if (!SubObject) return;
    for (FReplicatedSubObjectInfo& Info : List)
    {
        if (Info.SubObject.Get() == SubObject)
        {
            Info.NetCondition = NetCondition;
            return;
        }
    }
    List.Add(FReplicatedSubObjectInfo{SubObject, NetCondition});
}

void FReplicatedSubObjectInfo::RemoveFrom(TArray<FReplicatedSubObjectInfo>& List, const UObject* SubObject)
{
    List.RemoveAll([SubObject](const FReplicatedSubObjectInfo& Info) { return Info.SubObject.Get() == SubObject; });
}

bool FReplicatedSubObjectInfo::IsIn(const TArray<FReplicatedSubObjectInfo>& List, const UObject* SubObject)
{
    return SubObject && List.ContainsByPredicate([SubObject](const FReplicatedSubObjectInfo& Info) { return Info.SubObject.Get() == SubObject; });
}
