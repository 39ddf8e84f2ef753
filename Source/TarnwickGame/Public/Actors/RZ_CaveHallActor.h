#pragma once

#include "CoreMinimal.h"
#include "VoxelStampComponent.h"

class UBoxComponent;

// A cave hall stamped into the terrain by its stamp alone (no brush). The terrain debugger counts
// actors of this class as caves too.
class ARZ_CaveHallActor : public AVoxelStampActor
{
    DECLARE_CLASS(ARZ_CaveHallActor, AVoxelStampActor)

public:
    ARZ_CaveHallActor() = default;
};

// A cave hall stamped into the terrain, its brush a box of half-extent (SizeX, SizeY, SizeZ) set when
// the actor is made. The terrain debugger counts actors of this class as caves.
class AARZ_CaveHallActor : public AVoxelStampActor
{
    DECLARE_CLASS(AARZ_CaveHallActor, AVoxelStampActor)

public:
    AARZ_CaveHallActor();

    float SizeX = 5000.0f;
    float SizeY = 5000.0f;
    float SizeZ = 5000.0f;
    TObjectPtr<UBoxComponent> BoxComponent;
};
