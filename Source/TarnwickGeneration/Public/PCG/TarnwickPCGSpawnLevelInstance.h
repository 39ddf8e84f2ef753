#pragma once

#include "CoreMinimal.h"
#include "PCGManagedResource.h"
#include "PCGSettings.h"
#include "RZ_StreamingData.h"
#include "RZ_SpatialStreamingTypes.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class ULevelStreamingDynamic;
class URZ_SpatialLoadingSubsystem;
class UWorld;

// Places one instance of Level at every input point (named "<Level>_<X>_<Y>_<Z>" from the truncated
// location, so that a point is never spawned twice) and hands it to the spatial loading service on
// StreamingGridName, which loads and unloads it as its cell streams. Runs on the game thread.
class UTarnwickPCGSpawnLevelInstance : public UPCGSettings
{
    DECLARE_CLASS(UTarnwickPCGSpawnLevelInstance, UPCGSettings)

public:
    TSoftObjectPtr<UWorld> Level;
    FName StreamingGridName;
    bool bUseRotation = false;

    FPCGElementPtr CreateElement() const override;

    // The instance name of a point location.
    static FName MakeInstanceName(const TSoftObjectPtr<UWorld>& Level, const FVector& Location);
};

// The level instances one component spawned. Releasing it (cleaning up or generating again)
// unregisters them from the loading service and unloads them.
class URZ_PCGManagedLevelInstances : public UPCGManagedResource
{
    DECLARE_CLASS(URZ_PCGManagedLevelInstances, UPCGManagedResource)

public:
    TMap<FName, TObjectPtr<ULevelStreamingDynamic>> Levels;
    // The loading-service registration of each instance in Levels.
    TMap<FName, FRZ_StreamingHandle> Handles;
    TWeakObjectPtr<URZ_SpatialLoadingSubsystem> LoadingService;

    bool Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete) override;
};

// The streamed element of one level instance: loading and unloading it means asking its streaming
// object to be loaded or not.
class URZ_LevelInstanceStreamingData : public URZ_StreamingData
{
    DECLARE_CLASS(URZ_LevelInstanceStreamingData, URZ_StreamingData)

public:
    void Load(URZ_SpatialLoadingSubsystem* Subsystem) override;
    void Unload(URZ_SpatialLoadingSubsystem* Subsystem) override;
    bool IsLoaded() const override;
    void Release(URZ_SpatialLoadingSubsystem* Subsystem) override;

    TWeakObjectPtr<ULevelStreamingDynamic> LevelStreaming;
};
