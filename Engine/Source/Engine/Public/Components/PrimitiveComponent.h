#pragma once

#include "Components/SceneComponent.h"
#include "Math/Box.h"

// Whether a primitive takes part in collision queries, in simulation, in both, or in neither.
namespace ECollisionEnabled
{
enum Type : uint8
{
    NoCollision,
    QueryOnly,
    PhysicsOnly,
    QueryAndPhysics,
};
}
DECLARE_ENUM(ECollisionEnabled::Type)

// A scene component with a shape that collides. There is no physics scene here: a shape is known by
// the world-aligned box around it (CalcBounds), and two primitives whose boxes overlap encroach on
// each other. Queries (UWorld::EncroachingBlockingGeometry, the fit check of AActor::TeleportTo) see
// the registered primitives that have query collision enabled; every such primitive blocks.
class UPrimitiveComponent : public USceneComponent
{
    DECLARE_CLASS(UPrimitiveComponent, USceneComponent)

public:
    UPrimitiveComponent() = default;

    void SetCollisionEnabled(ECollisionEnabled::Type NewType) { CollisionEnabled = NewType; }
    ECollisionEnabled::Type GetCollisionEnabled() const { return CollisionEnabled; }
    // Collision of any kind.
    bool IsCollisionEnabled() const { return CollisionEnabled != ECollisionEnabled::NoCollision; }
    // Found by queries: QueryOnly or QueryAndPhysics.
    bool IsQueryCollisionEnabled() const
    {
        return CollisionEnabled == ECollisionEnabled::QueryOnly || CollisionEnabled == ECollisionEnabled::QueryAndPhysics;
    }

    // The world-aligned box around the shape placed by LocalToWorld; an invalid box for a primitive
    // without a shape of its own.
    virtual FBox CalcBounds(const FTransform& LocalToWorld) const { return FBox(); }
    // The box around the shape where the component is now.
    FBox GetCollisionBounds() const { return CalcBounds(GetComponentTransform()); }

    TEnumAsByte<ECollisionEnabled::Type> CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
};
