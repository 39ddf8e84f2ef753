#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"

// A volume in which population spawning places nothing. It lists itself with its world's
// spawn-blocking registry when it begins play and leaves it (every entry) when it ends play.
class ARZ_SpawnBlockingVolume : public AActor
{
    DECLARE_CLASS(ARZ_SpawnBlockingVolume, AActor)

public:
    ARZ_SpawnBlockingVolume() = default;

protected:
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
};
