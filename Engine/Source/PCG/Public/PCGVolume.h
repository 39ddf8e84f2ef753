#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"

class UPCGComponent;

// A box in the level whose PCG component generates inside it.
class APCGVolume : public AActor
{
    DECLARE_CLASS(APCGVolume, AActor)

public:
    APCGVolume();

    // Half size of the box before the actor's scale.
    FVector BoxExtent = FVector(1000.0, 1000.0, 1000.0);
    TObjectPtr<UPCGComponent> PCGComponent;

    UPCGComponent* GetPCGComponent() const { return PCGComponent; }
    FBox GetBounds() const;
};
