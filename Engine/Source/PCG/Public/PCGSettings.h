#pragma once

#include "CoreMinimal.h"
#include "PCGCommon.h"
#include "UObject/Object.h"

class IPCGElement;
using FPCGElementPtr = TSharedPtr<IPCGElement>;

// A node's user settings: its pins and the element that runs it. Subclasses are registered as
// classes (IMPLEMENT_CLASS) and their properties come from the graph's JSON through reflection.
class UPCGSettings : public UObject
{
    DECLARE_CLASS(UPCGSettings, UObject)

public:
    int32 Seed = 0;
    bool bUseSeed = false;
    bool bEnabled = true;

    // Input pins in order; the default is "In" (point data, required).
    virtual TArray<FPCGPinProperties> InputPinProperties() const;
    // Output pins in order; the default is "Out" (point data).
    virtual TArray<FPCGPinProperties> OutputPinProperties() const;
    virtual FPCGElementPtr CreateElement() const { return nullptr; }

    // The element, created once per settings object and reused for every execution.
    FPCGElementPtr GetElement() const;

private:
    mutable FPCGElementPtr CachedElement;
};
