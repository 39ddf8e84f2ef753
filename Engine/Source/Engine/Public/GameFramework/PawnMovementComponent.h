#pragma once

#include "GameFramework/NavMovementComponent.h"

class APawn;

// Moves a pawn: it gathers the pawn's movement input between updates.
class UPawnMovementComponent : public UNavMovementComponent
{
    DECLARE_CLASS(UPawnMovementComponent, UNavMovementComponent)

public:
    UPawnMovementComponent() = default;

    APawn* GetPawnOwner() const { return PawnOwner; }
    // Adds to the input of the next update (scaled; a zero direction adds nothing).
    virtual void AddInputVector(const FVector& WorldVector, bool bForce = false);
    // A path's input is the pawn's input.
    void RequestPathMove(const FVector& MoveInput) override { AddInputVector(MoveInput); }
    FVector GetPendingInputVector() const { return PendingInputVector; }
    FVector GetLastInputVector() const { return LastInputVector; }
    // The input gathered since the last update, which starts afresh.
    FVector ConsumeInputVector();

    void SetUpdatedComponent(USceneComponent* NewUpdatedComponent) override;
    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

protected:
    TObjectPtr<APawn> PawnOwner;
    FVector PendingInputVector = FVector::ZeroVector;
    FVector LastInputVector = FVector::ZeroVector;
};
