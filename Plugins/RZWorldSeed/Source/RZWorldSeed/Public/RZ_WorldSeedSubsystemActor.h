#pragma once

#include "Delegates/DelegateCombinations.h"
#include "RZ_SubsystemActor.h"

DECLARE_DELEGATE_OneParam(FRZ_OnWorldSeedReady, int32);
DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnWorldSeedReadyMulticast, int32);

// Holds the world's seed; the server sets it and clients receive it with the actor's initial state.
class ARZ_WorldSeedSubsystemActor : public ARZ_SubsystemActor
{
    DECLARE_CLASS(ARZ_WorldSeedSubsystemActor, ARZ_SubsystemActor)

public:
    ARZ_WorldSeedSubsystemActor();

    // The last seed set or received in this process, shared by all worlds; 0 until then.
    static int32 CurrentWorldSeed;

    // -1 while the seed is not known yet.
    int32 WorldSeed = -1;

    // Callbacks waiting for the seed; broadcasting keeps them.
    FRZ_OnWorldSeedReadyMulticast OnSeedReady;

    // Server only: stores the seed and runs the waiting callbacks.
    void SetWorldSeed(int32 NewSeed);
    // Runs Callback now when the seed is known, otherwise queues it until it is.
    void CallWhenSeedReady(const FRZ_OnWorldSeedReady& Callback);
    void OnRep_WorldSeed();
};
