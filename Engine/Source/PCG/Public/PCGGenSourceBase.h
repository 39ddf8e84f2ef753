#pragma once

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "Misc/Optional.h"
#include "UObject/ScriptInterface.h"

class UPCGGenSourceBase : public UInterface
{
    DECLARE_CLASS(UPCGGenSourceBase, UInterface)
};

// Something the runtime scheduler generates around: a component on the player's pawn, or any other
// object that registers itself with the world's PCG subsystem. While runtime generation is enabled
// ("pcg.RuntimeGeneration.Enable") the scheduler ticks every registered source once per frame,
// before it works out the cells around their positions. An implementing class registers the
// interface with .Implements<UPCGGenSourceBase, IPCGGenSourceBase>().
class IPCGGenSourceBase
{
    DECLARE_INTERFACE_BODY(IPCGGenSourceBase, UPCGGenSourceBase)

public:
    virtual void Tick() {}
    // Where generation is driven from; unset while the source offers none.
    virtual TOptional<FVector> GetPosition() const = 0;
    // Which way the source looks; unset when it has no direction.
    virtual TOptional<FVector> GetDirection() const { return TOptional<FVector>(); }
    // The volume the source sees, for view-dependent generation; unset when it has none.
    virtual TOptional<FBox> GetViewFrustum(bool bIs2DGrid) const { return TOptional<FBox>(); }
    // Whether the source belongs to this machine's player (not a replicated stand-in for another's).
    virtual bool IsLocal() const { return true; }
    // A number that tells sources apart for as long as they live.
    virtual uint32 GetSourceId() const = 0;
};
