#pragma once

#include "RZ_StreamingData.h"
#include "Templates/SubclassOf.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class URZ_SpatialStreamingComponent;

// An actor that streams by going away: unloading saves the actor's state and destroys it, loading
// spawns a new actor of the same class where the old one stood and gives it the saved state back.
class URZ_StreamingActorData : public URZ_StreamingData
{
    DECLARE_CLASS(URZ_StreamingActorData, URZ_StreamingData)

public:
    URZ_StreamingActorData() = default;

    // Follows this actor from now on (at creation and after every respawn).
    void BindActor(AActor* InActor);

    void Load(URZ_SpatialLoadingSubsystem* Subsystem) override;
    void Unload(URZ_SpatialLoadingSubsystem* Subsystem) override;
    bool IsLoaded() const override;
    void Release(URZ_SpatialLoadingSubsystem* Subsystem) override;
    bool GetCurrentTransform(FTransform& OutTransform) const override;

    AActor* GetActor() const { return Actor.Get(); }

    // The actor's state from its last unload.
    TArray<uint8> SavedActorData;
    TWeakObjectPtr<URZ_SpatialStreamingComponent> StreamingComponent;
    TWeakObjectPtr<UClass> ActorClass;
    TWeakObjectPtr<AActor> Actor;
    // Keeps the actor's class loaded while the actor is away (a content class has nothing else
    // holding it then).
    TObjectPtr<UClass> ReferencedActorClass;

    // The actor's reflected state as bytes. References to other objects are kept as their paths;
    // the actor's own sub-objects and transient properties are left out (a new actor makes its own).
    static void SaveActorState(const AActor* InActor, TArray<uint8>& OutBytes);
    // Applies what SaveActorState wrote; false when the bytes cannot be read.
    static bool LoadActorState(AActor* InActor, const TArray<uint8>& Bytes);

protected:
    void BroadcastUnloaded() const;
    void BroadcastStreamed() const;
};

// An actor that streams by hiding: the same actor is shown when loaded and hidden when unloaded.
class URZ_VisibilityActorData : public URZ_StreamingActorData
{
    DECLARE_CLASS(URZ_VisibilityActorData, URZ_StreamingActorData)

public:
    URZ_VisibilityActorData() = default;

    void Load(URZ_SpatialLoadingSubsystem* Subsystem) override;
    void Unload(URZ_SpatialLoadingSubsystem* Subsystem) override;
    bool IsLoaded() const override;
};
