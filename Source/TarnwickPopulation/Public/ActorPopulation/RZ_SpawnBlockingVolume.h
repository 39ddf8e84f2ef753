#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/ObjectPtr.h"

class UBoxComponent;

// A volume in which population spawning places nothing. It lists itself with its world's
// spawn-blocking registry when it begins play and leaves it (every entry) when it ends play.
class ARZ_SpawnBlockingVolume : public AActor
{
    DECLARE_CLASS(ARZ_SpawnBlockingVolume, AActor)

public:
    ARZ_SpawnBlockingVolume();

    // Whether the location lies in the volume's box (on its faces counts).
    bool EncompassesPoint(const FVector& Location) const;

    // The volume's shape, its root (its collision stays the box's default: the engine has no
    // profile that sees nothing yet).
    TObjectPtr<UBoxComponent> BrushComponent;

protected:
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
};
