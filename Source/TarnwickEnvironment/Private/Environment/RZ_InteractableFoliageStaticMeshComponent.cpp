#include "Environment/RZ_InteractableFoliageStaticMeshComponent.h"

#include "Physics/CollisionChannel.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_InteractableFoliageStaticMeshComponent);

void URZ_InteractableFoliageStaticMeshComponent::InitInstanceBody(int32 Index)
{
    InstanceBodies.SetNum(GetInstanceCount());
    if (!InstanceBodies.IsValidIndex(Index) || InstanceBodies[Index]) return;
    TSharedPtr<FBodyInstance> Body = MakeShared<FBodyInstance>();
    Body->CollisionEnabled = GetCollisionEnabled();
    Body->SetCollisionProfileName(GetCollisionProfileName());
    for (int32 Channel = 0; Channel < FCollisionResponseContainer::NumChannels; ++Channel)
    {
        Body->SetResponseToChannel(static_cast<ECollisionChannel>(Channel), GetCollisionResponseToChannel(static_cast<ECollisionChannel>(Channel)));
    }
    InstanceBodies[Index] = MoveTemp(Body);
}

const FBodyInstance* URZ_InteractableFoliageStaticMeshComponent::GetInstanceBody(int32 Index) const
{
    return InstanceBodies.IsValidIndex(Index) ? InstanceBodies[Index].get() : nullptr;
}
