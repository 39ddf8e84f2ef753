// The streamed element and the streaming source actor of the spatial streaming benchmarks.
// Included by one source of each benchmark executable.
#pragma once

#include "GameFramework/Actor.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingSourceComponent.h"
#include "RZ_StreamingData.h"
#include "UObject/ReflectionBuilder.h"

// Loading is reduced to flipping a flag, so a timed update measures the subsystem's own work and
// no asset loading.
class URZBenchStreamingElement : public URZ_StreamingData
{
    DECLARE_CLASS(URZBenchStreamingElement, URZ_StreamingData)

public:
    void Load(URZ_SpatialLoadingSubsystem*) override { bLoaded = true; }
    void Unload(URZ_SpatialLoadingSubsystem*) override { bLoaded = false; }
    bool IsLoaded() const override { return bLoaded; }
    // Nothing is held, so there is nothing to give back; bLoaded keeps its last value.
    void Release(URZ_SpatialLoadingSubsystem*) override {}

    bool bLoaded = false;
};
IMPLEMENT_CLASS(URZBenchStreamingElement);

class ARZBenchStreamingSource : public AActor
{
    DECLARE_CLASS(ARZBenchStreamingSource, AActor)

public:
    ARZBenchStreamingSource()
    {
        // The actor's location is its root component's, so without this root the spawn transform
        // and later SetActorLocation calls would have nothing to move.
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        Source = CreateDefaultSubobject<URZ_SpatialStreamingSourceComponent>(TEXT("Source"));
    }
    TObjectPtr<URZ_SpatialStreamingSourceComponent> Source;
};
IMPLEMENT_CLASS(ARZBenchStreamingSource).Property("Source", &ThisClass::Source, CPF_None);
