#pragma once

#include "Components/ActorComponent.h"
#include "RZ_SpatialStreamingTypes.h"
#include "UObject/DynamicDelegates.h"

// How a streamed actor goes away when its cell is out of range.
enum class ERZ_StreamingType : uint8
{
    // Destroyed with its state saved, respawned from that state.
    Streaming = 0,
    // Hidden and shown again.
    Hidden = 1,
};
DECLARE_ENUM(ERZ_StreamingType)

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FRZ_OnSpatialStreamingEvent);

// Registers its owner actor on a loading grid while it plays.
class URZ_SpatialStreamingComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_SpatialStreamingComponent, UActorComponent)

public:
    URZ_SpatialStreamingComponent();

    void PostInitProperties() override;
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // Broadcast when a load brought the actor in (a respawned actor's new component, or the shown one).
    FRZ_OnSpatialStreamingEvent& OnStreamedEvent() { return OnStreamedDelegate; }
    // Broadcast when the actor is unloaded, before it is destroyed or hidden.
    FRZ_OnSpatialStreamingEvent& OnUnloadedEvent() { return OnUnloadedDelegate; }

    FRZ_StreamingHandle GetStreamingHandle() const { return StreamingHandle; }

    FName GridName;
    ERZ_StreamingType StreamingType = ERZ_StreamingType::Streaming;
    FRZ_OnSpatialStreamingEvent OnStreamedDelegate;
    FRZ_OnSpatialStreamingEvent OnUnloadedDelegate;
    FRZ_StreamingHandle StreamingHandle;
};
