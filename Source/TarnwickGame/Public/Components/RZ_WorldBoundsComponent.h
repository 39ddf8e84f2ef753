#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"

DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnOutsideWorldBoundsChanged, bool /*bIsOutside*/);

// Tells whether its owner is outside the square playable area of the generated world (the world
// settings' WorldSize, centred on the origin) and how far. The position is tested every
// TickInterval seconds; the event fires when the answer changes.
class URZ_WorldBoundsComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_WorldBoundsComponent, UActorComponent)

public:
    URZ_WorldBoundsComponent() = default;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // Tests the owner's position now.
    void OnTransformUpdated();

    bool GetIsOutsideWorldBounds() const { return bIsOutside; }
    // 0 strictly inside; otherwise the distance in the XY plane to the nearest point of the area.
    double GetDistanceToWorldBounds() const;
    FRZ_OnOutsideWorldBoundsChanged& OnCurrentlyOutsideWorldBoundsChanged() { return OutsideChanged; }

    bool HasValidBounds() const { return bBoundsValid; }
    FVector2D GetBoundsMin() const { return BoundsMin; }
    FVector2D GetBoundsMax() const { return BoundsMax; }

    float TickInterval = 5.0f;

private:
    FVector OwnerLocation() const;
    bool IsInside(const FVector& Location) const;

    FVector2D BoundsMin = FVector2D::ZeroVector;
    FVector2D BoundsMax = FVector2D::ZeroVector;
    bool bBoundsValid = false;
    bool bIsOutside = false;
    FTimerHandle TimerHandle;
    FRZ_OnOutsideWorldBoundsChanged OutsideChanged;
};
