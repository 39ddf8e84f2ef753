/*
 * Ties components that carry stamps to the voxel subsystem. Registering puts a component on the
 * subsystem's list and unregistering takes it off; in between, changes made through these methods
 * mark the stamps as changed. The subsystem reads the stamps through GetStamp when it collects
 * them, so a stamp edited in place needs a call to UpdateStamp or UpdateStamps to be noticed.
 */
#include "VoxelStampComponent.h"

#include "UObject/ReflectionBuilder.h"
#include "VoxelSubsystem.h"

namespace
{
void NotifyChanged(const UObject* Component)
{
    if (UVoxelSubsystem* Subsystem = UVoxelSubsystem::Get(Component)) Subsystem->MarkStampsChanged();
}
}

void UVoxelStampComponent::SetStamp(TSharedPtr<FVoxelStamp> NewStamp)
{
    Stamp = MoveTemp(NewStamp);
    UpdateStamp();
}

void UVoxelStampComponent::UpdateStamp()
{
    // An unregistered component has nothing to report: registering it marks the stamps as changed
    // anyway.
    if (IsRegistered()) NotifyChanged(this);
}

void UVoxelStampComponent::OnRegister()
{
    Super::OnRegister();
    if (UVoxelSubsystem* Subsystem = UVoxelSubsystem::Get(this)) Subsystem->RegisterStampComponent(this);
}

void UVoxelStampComponent::OnUnregister()
{
    // The reverse of the order in OnRegister: the subsystem lets go before the base class undoes
    // the registration.
    if (UVoxelSubsystem* Subsystem = UVoxelSubsystem::Get(this)) Subsystem->UnregisterStampComponent(this);
    Super::OnUnregister();
}

TSharedPtr<FVoxelStamp> UVoxelInstancedStampComponent::GetStamp(int32 Index) const
{
    return Stamps.IsValidIndex(Index) ? Stamps[Index] : nullptr;
}

int32 UVoxelInstancedStampComponent::AddStamp(TSharedPtr<FVoxelStamp> NewStamp)
{
    const int32 Index = Stamps.Add(MoveTemp(NewStamp));
    UpdateStamps();
    return Index;
}

bool UVoxelInstancedStampComponent::RemoveStamp(int32 Index)
{
    if (!Stamps.IsValidIndex(Index)) return false;
    // Later stamps move down: after index 1 is removed, the stamp at 2 is found at 1, so indices
    // kept from AddStamp no longer match.
    Stamps.RemoveAt(Index);
    UpdateStamps();
    return true;
}

void UVoxelInstancedStampComponent::ClearStamps()
{
    Stamps.Reset();
    UpdateStamps();
}

void UVoxelInstancedStampComponent::UpdateStamps()
{
    if (IsRegistered()) NotifyChanged(this);
}

void UVoxelInstancedStampComponent::OnRegister()
{
    Super::OnRegister();
    if (UVoxelSubsystem* Subsystem = UVoxelSubsystem::Get(this)) Subsystem->RegisterStampComponent(this);
}

void UVoxelInstancedStampComponent::OnUnregister()
{
    if (UVoxelSubsystem* Subsystem = UVoxelSubsystem::Get(this)) Subsystem->UnregisterStampComponent(this);
    Super::OnUnregister();
}

AVoxelStampActor::AVoxelStampActor()
{
    PrimaryActorTick.bCanEverTick = false;
    StampComponent = CreateDefaultSubobject<UVoxelStampComponent>(TEXT("StampComponent"));
    RootComponent = StampComponent.Get();
}

IMPLEMENT_CLASS(UVoxelStampComponent);
IMPLEMENT_CLASS(UVoxelInstancedStampComponent);
IMPLEMENT_CLASS(AVoxelStampActor)
    .Property("StampComponent", &ThisClass::StampComponent, CPF_None);
IMPLEMENT_CLASS(UVoxelCollisionInvokerComponent)
    .Property("Radius", &ThisClass::Radius, CPF_Edit);
