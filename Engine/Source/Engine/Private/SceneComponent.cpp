/*
 * Implements a component's place in the attachment tree and its transform within it. Location,
 * rotation and scale are stored relative to the parent, and world values are worked out on demand
 * by walking up the parents. World setters convert their input into the parent's space, store the
 * result and broadcast TransformUpdated. Attaching and detaching keep AttachParent and the
 * parent's AttachChildren in step, and can rewrite the relative values so that the world transform
 * is preserved. Visibility changes and child queries follow the same links downwards.
 */
#include "Components/SceneComponent.h"

#include "GameFramework/Actor.h"
#include "UObject/GCObject.h"

IMPLEMENT_CLASS(USceneComponent)
    .CastFlags(CASTCLASS_USceneComponent)
    .Property("bVisible", &ThisClass::bVisible, CPF_Edit | CPF_BlueprintVisible)
    .Property("bHiddenInGame", &ThisClass::bHiddenInGame, CPF_Edit | CPF_BlueprintVisible);

namespace
{
// A zero divisor gives 0 on that axis instead of infinity: (6, 6, 6) over (2, 0, 3) gives (3, 0,
// 2). A parent flattened on one axis thus cannot put a non-finite scale into its child.
FVector SafeDivide(const FVector& A, const FVector& B)
{
    return FVector(B.X != 0.0 ? A.X / B.X : 0.0, B.Y != 0.0 ? A.Y / B.Y : 0.0, B.Z != 0.0 ? A.Z / B.Z : 0.0);
}
}

// The attachment is set up by constructors (SetupAttachment) and at run time, so it is kept out of the
// reflected properties that a new component copies from its template; the collector still sees it.
void USceneComponent::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    USceneComponent* This = static_cast<USceneComponent*>(InThis);
    Collector.AddReferencedObject(This->AttachParent, This);
    Collector.AddReferencedObjects(This->AttachChildren, This);
    Super::AddReferencedObjects(InThis, Collector);
}

FTransform USceneComponent::GetRelativeTransform() const
{
    return FTransform(RelativeRotation, RelativeLocation, RelativeScale3D);
}

void USceneComponent::SetRelativeLocation(const FVector& NewLocation)
{
    RelativeLocation = NewLocation;
    TransformUpdated.Broadcast(this);
}

void USceneComponent::SetRelativeRotation(const FRotator& NewRotation)
{
    RelativeRotation = NewRotation;
    TransformUpdated.Broadcast(this);
}

void USceneComponent::SetRelativeScale3D(const FVector& NewScale3D)
{
    RelativeScale3D = NewScale3D;
    TransformUpdated.Broadcast(this);
}

void USceneComponent::SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
    RelativeLocation = NewLocation;
    RelativeRotation = NewRotation;
    // Both values are stored before the single broadcast, so listeners never see the new location
    // with the old rotation.
    TransformUpdated.Broadcast(this);
}

void USceneComponent::SetRelativeTransform(const FTransform& NewTransform)
{
    RelativeLocation = NewTransform.GetLocation();
    RelativeRotation = NewTransform.Rotator();
    RelativeScale3D = NewTransform.GetScale3D();
    TransformUpdated.Broadcast(this);
}

void USceneComponent::AddRelativeRotation(const FRotator& DeltaRotation)
{
    // The right-hand quaternion applies first, so the delta turns the component about its parent's
    // axes rather than its own.
    SetRelativeRotation((FQuat(DeltaRotation) * FQuat(RelativeRotation)).Rotator());
}

FTransform USceneComponent::GetComponentTransform() const
{
    FTransform Result = GetRelativeTransform();
    // Guard against a parent loop made behind the attach checks.
    int32 Depth = 0;
    for (const USceneComponent* Parent = AttachParent; Parent && Depth < 1024; Parent = Parent->AttachParent, ++Depth)
    {
        // FTransform products apply the left side first, so the order must stay child, then
        // parent. A relative location of (10, 0, 0) under an unrotated, unscaled parent at (100,
        // 0, 0) gives (110, 0, 0).
        Result = Result * Parent->GetRelativeTransform();
    }
    return Result;
}

const FTransform& USceneComponent::GetComponentToWorld() const
{
    // The cache is refreshed on each call and exists so that a reference can be returned. A later
    // call overwrites the referenced value, so copy it if the old transform is still needed.
    CachedComponentToWorld = GetComponentTransform();
    return CachedComponentToWorld;
}

FVector USceneComponent::GetForwardVector() const
{
    return GetComponentQuat().RotateVector(FVector::ForwardVector);
}

FVector USceneComponent::GetRightVector() const
{
    return GetComponentQuat().RotateVector(FVector::RightVector);
}

FVector USceneComponent::GetUpVector() const
{
    return GetComponentQuat().RotateVector(FVector::UpVector);
}

void USceneComponent::SetWorldLocation(const FVector& NewLocation)
{
    // With an unrotated, unscaled parent at (100, 0, 0), a world location of (150, 0, 0) is stored
    // as (50, 0, 0). Without a parent, relative and world space are the same.
    RelativeLocation = AttachParent ? AttachParent->GetComponentTransform().InverseTransformPosition(NewLocation) : NewLocation;
    TransformUpdated.Broadcast(this);
}

void USceneComponent::SetWorldRotation(const FRotator& NewRotation)
{
    SetWorldRotation(FQuat(NewRotation));
}

void USceneComponent::SetWorldRotation(const FQuat& NewRotation)
{
    RelativeRotation = AttachParent ? AttachParent->GetComponentTransform().InverseTransformRotation(NewRotation).Rotator() : NewRotation.Rotator();
    TransformUpdated.Broadcast(this);
}

void USceneComponent::SetWorldScale3D(const FVector& NewScale)
{
    RelativeScale3D = AttachParent ? SafeDivide(NewScale, AttachParent->GetComponentTransform().GetScale3D()) : NewScale;
    TransformUpdated.Broadcast(this);
}

void USceneComponent::SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
    // Each call converts through the parent alone, so neither result depends on the other.
    // Listeners are notified twice.
    SetWorldRotation(NewRotation);
    SetWorldLocation(NewLocation);
}

void USceneComponent::SetWorldTransform(const FTransform& NewTransform)
{
    if (!AttachParent)
    {
        SetRelativeTransform(NewTransform);
        return;
    }
    // One snapshot of the parent's world transform serves all three conversions, and the broadcast
    // waits until all are stored.
    const FTransform ParentWorld = AttachParent->GetComponentTransform();
    RelativeScale3D = SafeDivide(NewTransform.GetScale3D(), ParentWorld.GetScale3D());
    RelativeRotation = ParentWorld.InverseTransformRotation(NewTransform.GetRotation()).Rotator();
    RelativeLocation = ParentWorld.InverseTransformPosition(NewTransform.GetLocation());
    TransformUpdated.Broadcast(this);
}

void USceneComponent::AddLocalOffset(const FVector& DeltaLocation)
{
    // The offset is turned by the relative rotation but not scaled. At a yaw of 90 degrees, an
    // offset of (10, 0, 0) adds (0, 10, 0) to the relative location.
    SetRelativeLocation(RelativeLocation + FQuat(RelativeRotation).RotateVector(DeltaLocation));
}

// ---- Attachment.

void USceneComponent::SetupAttachment(USceneComponent* InParent, FName InSocketName)
{
    // Refuses a parent that is this component or one of its descendants, since that would close a
    // loop. A null parent is accepted and simply unlinks; the relative transform is left as it is
    // in either case.
    if (InParent == this || (InParent && InParent->IsAttachedTo(this))) return;
    if (AttachParent) AttachParent->AttachChildren.RemoveSingle(this);
    AttachParent = InParent;
    AttachSocketName = InSocketName;
    if (AttachParent) AttachParent->AttachChildren.AddUnique(this);
}

bool USceneComponent::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName InSocketName)
{
    if (!Parent || Parent == this || Parent->IsAttachedTo(this)) return false;
    // Asking for the current parent and socket counts as success, but the attachment rules are not
    // applied, so SnapToTarget does not move the component here.
    if (Parent == AttachParent && InSocketName == AttachSocketName) return true;
    // This must be read before AttachParent changes, because the KeepWorld rules need the
    // transform under the old parent.
    const FTransform OldWorld = GetComponentTransform();
    if (AttachParent) AttachParent->AttachChildren.RemoveSingle(this);
    AttachParent = Parent;
    AttachSocketName = InSocketName;
    Parent->AttachChildren.AddUnique(this);

    // Each rule acts on its own part of the transform. For KeepWorld, a component at world (150,
    // 0, 0) joining an unrotated, unscaled parent at (100, 0, 0) gets relative location (50, 0,
    // 0).
    const FTransform ParentWorld = Parent->GetComponentTransform();
    switch (AttachmentRules.LocationRule)
    {
    case EAttachmentRule::KeepRelative: break;
    case EAttachmentRule::KeepWorld: RelativeLocation = ParentWorld.InverseTransformPosition(OldWorld.GetLocation()); break;
    case EAttachmentRule::SnapToTarget: RelativeLocation = FVector::ZeroVector; break;
    }
    switch (AttachmentRules.RotationRule)
    {
    case EAttachmentRule::KeepRelative: break;
    case EAttachmentRule::KeepWorld: RelativeRotation = ParentWorld.InverseTransformRotation(OldWorld.GetRotation()).Rotator(); break;
    case EAttachmentRule::SnapToTarget: RelativeRotation = FRotator::ZeroRotator; break;
    }
    switch (AttachmentRules.ScaleRule)
    {
    case EAttachmentRule::KeepRelative: break;
    case EAttachmentRule::KeepWorld: RelativeScale3D = SafeDivide(OldWorld.GetScale3D(), ParentWorld.GetScale3D()); break;
    case EAttachmentRule::SnapToTarget: RelativeScale3D = FVector::OneVector; break;
    }
    return true;
}

bool USceneComponent::K2_AttachToComponent(USceneComponent* Parent, FName InSocketName, EAttachmentRule LocationRule, EAttachmentRule RotationRule,
                                           EAttachmentRule ScaleRule, bool bWeldSimulatedBodies)
{
    return AttachToComponent(Parent, FAttachmentTransformRules(LocationRule, RotationRule, ScaleRule, bWeldSimulatedBodies), InSocketName);
}

void USceneComponent::DetachFromComponent(const FDetachmentTransformRules& DetachmentRules)
{
    // Detaching an unattached component does nothing, so repeated calls are harmless.
    if (!AttachParent) return;
    const FTransform OldWorld = GetComponentTransform();
    AttachParent->AttachChildren.RemoveSingle(this);
    AttachParent = nullptr;
    AttachSocketName = NAME_None;
    // With no parent left, relative values are world values, so the saved ones can be stored
    // directly. Parts not marked KeepWorld keep their old relative numbers, now read as world
    // ones.
    if (DetachmentRules.LocationRule == EDetachmentRule::KeepWorld) RelativeLocation = OldWorld.GetLocation();
    if (DetachmentRules.RotationRule == EDetachmentRule::KeepWorld) RelativeRotation = OldWorld.Rotator();
    if (DetachmentRules.ScaleRule == EDetachmentRule::KeepWorld) RelativeScale3D = OldWorld.GetScale3D();
}

AActor* USceneComponent::GetAttachParentActor() const
{
    return AttachParent ? AttachParent->GetOwner() : nullptr;
}

USceneComponent* USceneComponent::GetChildComponent(int32 ChildIndex) const
{
    return AttachChildren.IsValidIndex(ChildIndex) ? AttachChildren[ChildIndex].Get() : nullptr;
}

void USceneComponent::GetChildrenComponents(bool bIncludeAllDescendants, TArray<USceneComponent*>& Children) const
{
    Children.Reset();
    for (USceneComponent* Child : AttachChildren)
    {
        if (Child) Children.Add(Child);
    }
    if (!bIncludeAllDescendants) return;
    // The array doubles as a breadth-first queue and grows during the loop, so it needs an index
    // and a fresh Num() each time. If B and C are children and D is under B, the result is B, C,
    // D.
    for (int32 Index = 0; Index < Children.Num(); ++Index)
    {
        for (USceneComponent* Child : Children[Index]->AttachChildren)
        {
            // The Contains check keeps a component from being listed twice and lets the walk end
            // even if the links form a loop.
            if (Child && !Children.Contains(Child)) Children.Add(Child);
        }
    }
}

void USceneComponent::GetParentComponents(TArray<USceneComponent*>& Parents) const
{
    Parents.Reset();
    // Parents are listed nearest first, with the root last.
    for (USceneComponent* Parent = AttachParent; Parent && !Parents.Contains(Parent); Parent = Parent->AttachParent) Parents.Add(Parent);
}

bool USceneComponent::IsAttachedTo(const USceneComponent* TestComp) const
{
    if (!TestComp) return false;
    int32 Depth = 0;
    // The walk uses the same 1024-step limit as GetComponentTransform, so a loop ends in false
    // rather than hanging.
    for (const USceneComponent* Parent = AttachParent; Parent && Depth < 1024; Parent = Parent->AttachParent, ++Depth)
    {
        if (Parent == TestComp) return true;
    }
    return false;
}

void USceneComponent::SetVisibility(bool bNewVisibility, bool bPropagateToChildren)
{
    bVisible = bNewVisibility;
    if (!bPropagateToChildren) return;
    for (USceneComponent* Child : AttachChildren)
    {
        // Passing true carries the value through the whole subtree, overwriting whatever each
        // descendant had set for itself.
        if (Child) Child->SetVisibility(bNewVisibility, true);
    }
}

void USceneComponent::SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren)
{
    bHiddenInGame = bNewHidden;
    if (!bPropagateToChildren) return;
    for (USceneComponent* Child : AttachChildren)
    {
        if (Child) Child->SetHiddenInGame(bNewHidden, true);
    }
}

void USceneComponent::OnRegister()
{
    Super::OnRegister();
    // Makes sure the parent lists this component even if only AttachParent was set; AddUnique
    // keeps repeated registration from adding a second entry.
    if (AttachParent) AttachParent->AttachChildren.AddUnique(this);
}

void USceneComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
    // Detaching a child removes it from AttachChildren, so the loop has to run over a copy.
    const TArray<TObjectPtr<USceneComponent>> Children = AttachChildren;
    for (USceneComponent* Child : Children)
    {
        // Children outlive this component as unattached roots and stay where they were in the
        // world.
        if (Child) Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
    }
    DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
    Super::OnComponentDestroyed(bDestroyingHierarchy);
}
