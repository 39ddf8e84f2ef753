/*
 * Keeps a component's placement as a location, rotation and scale relative to its attach parent,
 * together with the links that form the attachment tree. The world getters written inline take
 * their answer from GetComponentTransform, so they agree with each other as long as nothing moves
 * between the calls. The inline additive moves read the current value, add to it and hand the sum
 * to the matching setter, so whatever that setter does also happens for them. Visibility is held
 * as plain flags beside the placement.
 */
#pragma once

#include "Components/ActorComponent.h"
#include "Delegates/DelegateCombinations.h"
#include "UObject/ObjectPtr.h"

// A component with a placement: a transform relative to its attach parent (or to the world when it
// has none). The world transform is the relative one composed with the parent chain.
class USceneComponent : public UActorComponent
{
    DECLARE_CLASS(USceneComponent, UActorComponent)

public:
    USceneComponent() = default;

    // Raised after every change of this component's own placement (relative or world), with the
    // component.
    DECLARE_MULTICAST_DELEGATE_OneParam(FTransformUpdated, USceneComponent*);
    // A parent's move changes this component's world placement without raising this delegate here,
    // so a listener that follows a world position has to bind to the ancestors as well.
    FTransformUpdated TransformUpdated;

    // Relative placement.
    const FVector& GetRelativeLocation() const { return RelativeLocation; }
    const FRotator& GetRelativeRotation() const { return RelativeRotation; }
    const FVector& GetRelativeScale3D() const { return RelativeScale3D; }
    FTransform GetRelativeTransform() const;
    void SetRelativeLocation(const FVector& NewLocation);
    void SetRelativeRotation(const FRotator& NewRotation);
    void SetRelativeScale3D(const FVector& NewScale3D);
    void SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);
    void SetRelativeTransform(const FTransform& NewTransform);
    // The delta is added in the parent's axes and is not turned by this component's own rotation:
    // from (100, 0, 0), a delta of (0, 50, 0) asks for (100, 50, 0).
    void AddRelativeLocation(const FVector& DeltaLocation) { SetRelativeLocation(RelativeLocation + DeltaLocation); }
    void AddRelativeRotation(const FRotator& DeltaRotation);

    // World placement.
    FTransform GetComponentTransform() const;
    // The reference is to a member of this component, so it must not outlive the component, and
    // what it shows can change later; copy it to keep a value.
    const FTransform& GetComponentToWorld() const;
    // Each of these getters asks for the whole transform and keeps one part of it, so code that
    // needs several parts does less work by calling GetComponentTransform once.
    FVector GetComponentLocation() const { return GetComponentTransform().GetLocation(); }
    FRotator GetComponentRotation() const { return GetComponentTransform().Rotator(); }
    FQuat GetComponentQuat() const { return GetComponentTransform().GetRotation(); }
    FVector GetComponentScale() const { return GetComponentTransform().GetScale3D(); }
    FVector GetForwardVector() const;
    FVector GetRightVector() const;
    FVector GetUpVector() const;
    FVector K2_GetComponentLocation() const { return GetComponentLocation(); }
    FRotator K2_GetComponentRotation() const { return GetComponentRotation(); }
    FVector K2_GetComponentScale() const { return GetComponentScale(); }
    FTransform K2_GetComponentToWorld() const { return GetComponentTransform(); }
    void SetWorldLocation(const FVector& NewLocation);
    void SetWorldRotation(const FRotator& NewRotation);
    void SetWorldRotation(const FQuat& NewRotation);
    void SetWorldScale3D(const FVector& NewScale);
    void SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);
    void SetWorldTransform(const FTransform& NewTransform);
    // Moves along the world axes whatever the rotation: from world location (10, 0, 0), an offset
    // of (0, 0, 5) asks for (10, 0, 5).
    void AddWorldOffset(const FVector& DeltaLocation) { SetWorldLocation(GetComponentLocation() + DeltaLocation); }
    void AddLocalOffset(const FVector& DeltaLocation);

    // Attachment.
    // Sets the parent before registration (in constructors); no transform rules are applied.
    void SetupAttachment(USceneComponent* InParent, FName InSocketName = NAME_None);
    // False when Parent is null, this component, a descendant of it, or of another world.
    bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName InSocketName = NAME_None);
    bool K2_AttachToComponent(USceneComponent* Parent, FName InSocketName, EAttachmentRule LocationRule, EAttachmentRule RotationRule,
                              EAttachmentRule ScaleRule, bool bWeldSimulatedBodies);
    void DetachFromComponent(const FDetachmentTransformRules& DetachmentRules);
    USceneComponent* GetAttachParent() const { return AttachParent; }
    AActor* GetAttachParentActor() const;
    FName GetAttachSocketName() const { return AttachSocketName; }
    // Holds direct children only, and refers to the live array, so a loop that attaches or
    // detaches children should walk a copy.
    const TArray<TObjectPtr<USceneComponent>>& GetAttachChildren() const { return AttachChildren; }
    int32 GetNumChildrenComponents() const { return AttachChildren.Num(); }
    USceneComponent* GetChildComponent(int32 ChildIndex) const;
    void GetChildrenComponents(bool bIncludeAllDescendants, TArray<USceneComponent*>& Children) const;
    void GetParentComponents(TArray<USceneComponent*>& Parents) const;
    bool IsAttachedTo(const USceneComponent* TestComp) const;

    // Visibility.
    bool bVisible = true;
    bool bHiddenInGame = false;
    // Reads bVisible alone: a component with bHiddenInGame set, or under an invisible parent, can
    // still answer true.
    bool IsVisible() const { return bVisible; }
    void SetVisibility(bool bNewVisibility, bool bPropagateToChildren = false);
    void SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren = false);

    void OnRegister() override;
    void OnComponentDestroyed(bool bDestroyingHierarchy) override;
    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

protected:
    // A subclass that writes these fields directly raises no TransformUpdated by doing so.
    FVector RelativeLocation = FVector::ZeroVector;
    FRotator RelativeRotation = FRotator::ZeroRotator;
    // Starts at one because scales multiply down the parent chain; a zero would collapse
    // everything attached below.
    FVector RelativeScale3D = FVector::OneVector;

private:
    TObjectPtr<USceneComponent> AttachParent;
    FName AttachSocketName;
    TArray<TObjectPtr<USceneComponent>> AttachChildren;
    // Cache handed out by reference by GetComponentToWorld.
    mutable FTransform CachedComponentToWorld;
};
