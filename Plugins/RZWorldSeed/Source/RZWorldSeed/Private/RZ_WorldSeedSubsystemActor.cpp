/*
 * Keeps the seed in the actor and in a process-wide static, then hands it to waiting callbacks. On
 * the authority SetWorldSeed does all of this; on a client replication fills WorldSeed and
 * OnRep_WorldSeed does the rest.
 */
#include "RZ_WorldSeedSubsystemActor.h"

#include "Logging/StructuredLog.h"
#include "RZWorldSeedLog.h"

int32 ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = 0;

ARZ_WorldSeedSubsystemActor::ARZ_WorldSeedSubsystemActor()
{
    PrimaryActorTick.bCanEverTick = false;
}

void ARZ_WorldSeedSubsystemActor::SetWorldSeed(int32 NewSeed)
{
    if (GetLocalRole() != ROLE_Authority || NewSeed == WorldSeed)
    {
        return;
    }
    // Both values are stored before the broadcast, so a callback that reads either one, or calls
    // CallWhenSeedReady itself, already sees the new seed.
    WorldSeed = NewSeed;
    CurrentWorldSeed = NewSeed;
    UE_LOGFMT(LogRZWorldSeed, Display, "World seed set to {0}", WorldSeed);
    OnSeedReady.Broadcast(WorldSeed);
}

void ARZ_WorldSeedSubsystemActor::OnRep_WorldSeed()
{
    CurrentWorldSeed = WorldSeed;
    OnSeedReady.Broadcast(WorldSeed);
}

void ARZ_WorldSeedSubsystemActor::CallWhenSeedReady(const FRZ_OnWorldSeedReady& Callback)
{
    if (WorldSeed == -1)
    {
        // IsBound is false for an unbound delegate and for one whose target is gone.
        if (Callback.IsBound())
        {
            OnSeedReady.Add(Callback);
        }
        return;
    }
    Callback.ExecuteIfBound(WorldSeed);
}

IMPLEMENT_CLASS(ARZ_WorldSeedSubsystemActor)
    .Property("WorldSeed", &ThisClass::WorldSeed, CPF_None)
        .Replicated(COND_InitialOnly, &ThisClass::OnRep_WorldSeed);
