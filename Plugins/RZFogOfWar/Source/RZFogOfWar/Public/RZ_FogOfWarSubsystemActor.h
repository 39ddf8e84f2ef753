#pragma once

#include "RZ_FogOfWarBuffer.h"
#include "RZ_SubsystemActor.h"

// The replicated state of the fog of war: the grid and the side of the square world area it
// covers. Clients refresh their mask texture whenever either arrives.
class ARZ_FogOfWarSubsystemActor : public ARZ_SubsystemActor
{
    DECLARE_CLASS(ARZ_FogOfWarSubsystemActor, ARZ_SubsystemActor)

public:
    ARZ_FogOfWarSubsystemActor();

    FRZ_FogOfWarBuffer Buffer;
    // World units; 0 until the fog of war is initialized.
    int32 MapSize = 0;

    void OnRep_FogOfWar();
};
