#pragma once

#include "RZ_SpatialStreamingTypes.h"
#include "UObject/Object.h"

class URZ_SpatialLoadingSubsystem;

// The base of streaming elements: what loading and unloading one registered thing means. The
// subsystem owns the element objects and fills Transform, CellKey and Handle at registration.
class URZ_StreamingData : public UObject
{
    DECLARE_CLASS(URZ_StreamingData, UObject)

public:
    URZ_StreamingData() = default;

    virtual void Load(URZ_SpatialLoadingSubsystem* Subsystem);
    virtual void Unload(URZ_SpatialLoadingSubsystem* Subsystem);
    virtual bool IsLoaded() const;
    // Drops everything the element holds when it is unregistered.
    virtual void Release(URZ_SpatialLoadingSubsystem* Subsystem);
    // Where the thing this element stands for is now, when it is live and can move; the subsystem
    // files a moving element under the cell it has moved to before each update.
    virtual bool GetCurrentTransform(FTransform& OutTransform) const { return false; }

    FTransform Transform;
    FRZ_CellKey CellKey;
    FRZ_StreamingHandle Handle;
};
