#pragma once

#include "PCG/TarnwickContentPCGVolume.h"
#include "PCGVolume.h"
#include "VoxelAssets.h"
#include "VoxelStampComponent.h"
#include "VoxelWorld.h"
#include "WorldGenerationTestFixture.h"

// The map as the program builds it: a voxel world of the seed with the map's three biomes, the
// stepped terrain that receives the biome stamps, and the content's world graph in a volume over
// the whole map (spawned, not yet generated).
class FGeneratedMapFixture : public FWorldGenerationFixture
{
protected:
    struct FGeneratedMap
    {
        AVoxelWorld* VoxelWorld = nullptr;
        APCGVolume* StepTerrain = nullptr;
        UVoxelInstancedStampComponent* Stamps = nullptr;
        ATarnwickContentPCGVolume* Volume = nullptr;
    };

    FGeneratedMap SpawnGeneratedMap(int32 Seed)
    {
        AVoxelWorld* VoxelWorld = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
        VoxelWorld->Seed = Seed;
        for (const TCHAR* Biome : {TEXT("/Game/Biomes/Forest.Forest"), TEXT("/Game/Biomes/Highlands.Highlands"), TEXT("/Game/Biomes/Meadow.Meadow")})
        {
            VoxelWorld->Biomes.Add(Cast<UVoxelFloatMetadata>(FSoftObjectPath(Biome).TryLoad()));
        }
        VoxelWorld->FinishSpawning(FTransform());
        FramesUntilIdle();
        APCGVolume* StepTerrain = World->SpawnActor<APCGVolume>(APCGVolume::StaticClass(), FTransform());
        StepTerrain->Tags.Add(FName(TEXT("StepTerrain")));
        UVoxelInstancedStampComponent* Stamps = NewObject<UVoxelInstancedStampComponent>(StepTerrain);
        Stamps->AttachToComponent(StepTerrain->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
        Stamps->RegisterComponent();

        ATarnwickContentPCGVolume* Volume = World->SpawnActorDeferred<ATarnwickContentPCGVolume>(ATarnwickContentPCGVolume::StaticClass(), FTransform());
        Volume->GraphFile = TEXT("PCG/WorldGeneration.json");
        Volume->BoxExtent = FVector(100000.0, 100000.0, 20000.0);
        Volume->FinishSpawning(FTransform());
        return {VoxelWorld, StepTerrain, Stamps, Volume};
    }
};
