#pragma once

#include "AI/AITask_MoveTo.h"
#include "AI/GeneratedNavLinksProxy.h"
#include "AI/PathFollowingComponent.h"
#include "CoreMinimal.h"

// The game's path following of engine move requests (the AI's move nodes and the grid paths handed
// over as ready engine paths). It steers in the horizontal plane: by acceleration, the input is the
// horizontal direction to the segment's end, scaled down over the braking distance before the path's
// end; otherwise the velocity that reaches the segment's end in this tick (a tick without time moves
// nothing). Scripts may change every move vector in ReceivePostProcessMoveInput.
class URZ_PathFollowingComponent : public UPathFollowingComponent
{
    DECLARE_CLASS(URZ_PathFollowingComponent, UPathFollowingComponent)

public:
    URZ_PathFollowingComponent();

    float GetBlockDetectionInterval() const { return BlockDetectionInterval; }
    void SetBlockDetectionInterval(float InValue) { BlockDetectionInterval = InValue; }
    float GetBlockDetectionSampleCount() const { return static_cast<float>(BlockDetectionSampleCount); }
    void SetBlockDetectionSampleCount(int32 InValue) { BlockDetectionSampleCount = InValue; }

    // Called with every move vector before it reaches the movement component.
    void ReceivePostProcessMoveInput(FVector& InMoveInput);
    virtual void ReceivePostProcessMoveInput_Implementation(FVector& InMoveInput) {}
    // Declared for scripts; nothing native raises it.
    bool SetVelocityDirectly() const;
    virtual bool SetVelocityDirectly_Implementation() const { return false; }

protected:
    void FollowPathSegment(float DeltaTime) override;
};

// Carries agents over generated navigation links by teleporting them to the link's end. The teleport
// is made only where the agent has authority, since it skips the encroachment check. The link never
// holds the agent: path following goes on.
class URZ_GnomeNavLinksProxy : public UGeneratedNavLinksProxy
{
    DECLARE_CLASS(URZ_GnomeNavLinksProxy, UGeneratedNavLinksProxy)

public:
    URZ_GnomeNavLinksProxy() = default;

    bool OnLinkMoveStarted(UObject* PathComp, const FVector& DestPoint) override;
};

// The engine move-to AI task with the game's handling of an ended request: another request's end and
// a replacement by a newer request (a user abort for a new request, not forced by a script) are
// ignored; a reached goal actor under continuous tracking is moved to again next tick; any other end
// stops what still moves, stores the code, ends the task and raises exactly one of its events.
class URZ_AITask_MoveTo : public UAITask_MoveTo
{
    DECLARE_CLASS(URZ_AITask_MoveTo, UAITask_MoveTo)

public:
    URZ_AITask_MoveTo() = default;

protected:
    void OnRequestFinished(FAIRequestID RequestID, const FPathFollowingResult& Result) override;
};
