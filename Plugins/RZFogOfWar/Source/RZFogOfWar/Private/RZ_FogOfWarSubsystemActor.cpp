/*
 * Replicates the grid and map size to clients, where either one arriving makes the subsystem
 * refresh its texture.
 */
#include "RZ_FogOfWarSubsystemActor.h"

#include "Engine/World.h"
#include "RZ_FogOfWarSubsystem.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_FogOfWarSubsystemActor)
    .Property("Buffer", &ThisClass::Buffer, CPF_None)
        .Replicated(COND_None, &ThisClass::OnRep_FogOfWar, TEXT("OnRep_FogOfWar"))
    .Property("MapSize", &ThisClass::MapSize, CPF_None)
        .Replicated(COND_None, &ThisClass::OnRep_FogOfWar);

ARZ_FogOfWarSubsystemActor::ARZ_FogOfWarSubsystemActor()
{
    PrimaryActorTick.bCanEverTick = false;
    NetDormancy = DORM_Never;
    NetUpdateFrequency = 10.0f;
    // Equal to the normal rate, so adaptive throttling cannot slow quiet periods. At 32 blocks per
    // update, a connection gets about 320 blocks a second.
    MinNetUpdateFrequency = 10.0f;
}

void ARZ_FogOfWarSubsystemActor::OnRep_FogOfWar()
{
    if (URZ_FogOfWarSubsystem* Subsystem = UWorld::GetSubsystem<URZ_FogOfWarSubsystem>(GetWorld()))
    {
        Subsystem->UpdateFogOfWarTexture();
    }
}
