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

    FTransform Transform;
    FRZ_CellKey CellKey;
    FRZ_StreamingHandle Handle;
};
