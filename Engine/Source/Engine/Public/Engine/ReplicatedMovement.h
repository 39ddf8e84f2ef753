#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

// Where an actor whose movement replicates stands, as its server last saw it: the server gathers it
// before each send, and a simulated copy on a client moves there when it arrives.
struct FRepMovement
{
    DECLARE_STRUCT(FRepMovement)

    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    FVector LinearVelocity = FVector::ZeroVector;

    friend bool operator==(const FRepMovement& A, const FRepMovement& B)
    {
        return A.Location == B.Location && A.Rotation == B.Rotation && A.LinearVelocity == B.LinearVelocity;
    }
    friend bool operator!=(const FRepMovement& A, const FRepMovement& B) { return !(A == B); }
};
