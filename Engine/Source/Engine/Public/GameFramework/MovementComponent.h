#pragma once

#include "Components/ActorComponent.h"
#include "Engine/HitResult.h"
#include "Physics/CollisionShape.h"
#include "UObject/ObjectPtr.h"

class USceneComponent;
class UPrimitiveComponent;
class FWorldCollisionSnapshot;

// How a move that is not a sweep treats what the body had gathered (there is no simulation here:
// the value is carried for callers that pass it on).
enum class ETeleportType : uint8
{
    None,
    TeleportPhysics,
    ResetPhysics,
};

// Moves one scene component of its owner (the updated component, by default the root) by sweeping
// its collision shape through the world: a blocked move stops at the hit, and the rest of it can
// slide along the surface. Game thread only.
class UMovementComponent : public UActorComponent
{
    DECLARE_CLASS(UMovementComponent, UActorComponent)

public:
    UMovementComponent();

    // The world's gravity along Z, before any scale (cm/s^2).
    static constexpr float DefaultGravityZ = -980.0f;

    virtual void SetUpdatedComponent(USceneComponent* NewUpdatedComponent);
    USceneComponent* GetUpdatedComponent() const { return UpdatedComponent; }
    UPrimitiveComponent* GetUpdatedPrimitive() const { return UpdatedPrimitive; }

    // Moves the updated component by Delta and turns it to NewRotation. With bSweep its shape is swept
    // and stops at the first blocking hit (OutHit); a start inside something is reported as a hit with
    // bStartPenetrating and no move. False when it did not move at all.
    virtual bool MoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit = nullptr,
                                      ETeleportType Teleport = ETeleportType::None);
    bool MoveUpdatedComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult* OutHit = nullptr,
                              ETeleportType Teleport = ETeleportType::None);
    // A move that first pushes out of a penetration it starts in, then tries again.
    bool SafeMoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult& OutHit,
                                  ETeleportType Teleport = ETeleportType::None);
    bool SafeMoveUpdatedComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult& OutHit,
                                  ETeleportType Teleport = ETeleportType::None);
    // The way out of a penetration: along the hit's normal by its depth plus a little.
    virtual FVector GetPenetrationAdjustment(const FHitResult& Hit) const;
    // Moves out of a penetration when the place it leads to is free. True when it moved.
    virtual bool ResolvePenetration(const FVector& Adjustment, const FHitResult& Hit, const FQuat& NewRotation);
    // After a blocking hit at Hit.Time of Delta: moves the rest, (1 - Time) x Delta, along the
    // surface of Normal, and again along a second wall it meets. Returns the share of Delta moved.
    virtual float SlideAlongSurface(const FVector& Delta, float Time, const FVector& Normal, FHitResult& Hit, bool bHandleImpact = false);
    virtual FVector ComputeSlideVector(const FVector& Delta, float Time, const FVector& Normal, const FHitResult& Hit) const;
    virtual void TwoWallAdjust(FVector& Delta, const FHitResult& Hit, const FVector& OldHitNormal) const;
    // Called for a blocking hit while moving.
    virtual void HandleImpact(const FHitResult& Hit, float TimeSlice = 0.0f, const FVector& MoveDelta = FVector::ZeroVector) {}

    virtual float GetGravityZ() const { return DefaultGravityZ; }
    virtual float GetMaxSpeed() const { return 0.0f; }
    bool IsExceedingMaxSpeed(float MaxSpeed) const;
    virtual void StopMovementImmediately() { Velocity = FVector::ZeroVector; }
    // Hands the velocity to the updated component's owner (what GetVelocity reports).
    virtual void UpdateComponentVelocity() {}

    // The collision the moves of an update are swept against while a collision scope is open: one
    // snapshot per frame of the world, shared by every mover (so movers see each other where they
    // stood when the frame's first move began); null outside a scope (each sweep then takes the
    // world's current collision).
    const FWorldCollisionSnapshot* GetMoveCollision() const;
    // Sweeps Shape from Start to End against the move collision with the updated component's
    // channel and responses, ignoring its owner and the owner's ignored actors.
    bool SweepShape(const FVector& Start, const FVector& End, const FQuat& Rotation, const FCollisionShape& Shape, FHitResult& OutHit) const;
    bool OverlapBlocking(const FVector& Location, const FQuat& Rotation, const FCollisionShape& Shape) const;
    // Actors the updated component passes through.
    TArray<TWeakObjectPtr<AActor>> MoveIgnoreActors;

    FVector Velocity = FVector::ZeroVector;
    bool bUpdateOnlyIfRendered = false;
    bool bAutoRegisterUpdatedComponent = true;

    void OnRegister() override;
    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

protected:
    // Holds one collision snapshot for the moves made until it ends (nested scopes share it).
    class FCollisionScope
    {
    public:
        explicit FCollisionScope(const UMovementComponent& Component);
        ~FCollisionScope();
        FCollisionScope(const FCollisionScope&) = delete;
        FCollisionScope& operator=(const FCollisionScope&) = delete;

    private:
        const UMovementComponent& Owner;
        bool bOpened = false;
    };

    TObjectPtr<USceneComponent> UpdatedComponent;
    TObjectPtr<UPrimitiveComponent> UpdatedPrimitive;

private:
    struct FMoveQuery;
    bool MakeMoveQuery(FMoveQuery& Query, bool bTraceComplex) const;

    mutable TSharedPtr<const FWorldCollisionSnapshot> ScopedCollision;
    mutable int32 CollisionScopeDepth = 0;
};
