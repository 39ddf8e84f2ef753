#pragma once

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "PCGData.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"

class UPCGComponent;
class UPCGNode;
class UPCGSettings;
class UWorld;

// The state of one execution of one node: its inputs, its outputs and where it runs. Elements keep
// everything an execution needs here (or in a context type of their own).
struct FPCGContext
{
    virtual ~FPCGContext() = default;

    FPCGDataCollection InputData;
    FPCGDataCollection OutputData;
    TWeakObjectPtr<UPCGComponent> SourceComponent;
    const UPCGNode* Node = nullptr;
    const UPCGSettings* Settings = nullptr;
    // The region the component generates (its volume, or its runtime cell).
    FBox GenerationBounds;
    // Seconds of the scheduler's clock after which a time-sliced element should yield.
    double EndTime = 0.0;
    TFunction<double()> Clock;
    bool bPrepared = false;

    template <typename T>
    const T* GetInputSettings() const
    {
        return Cast<T>(Settings);
    }
    // The node's seed: from the settings and the component, 42 with neither.
    int32 GetSeed() const;
    // The node's title, or its settings' class name.
    FString GetTaskName() const;
    // The component's owner name, or the component's name; "UnknownSource" without one.
    FString GetExecutionSourceName() const;
    UWorld* GetWorld() const;
    // True once the frame's budget is spent.
    bool ShouldStop() const;
    // A new data object owned by the source component (transient).
    template <typename T>
    T* NewData() const
    {
        return static_cast<T*>(NewDataOfClass(T::StaticClass()));
    }
    UPCGData* NewDataOfClass(UClass* Class) const;
};

// What runs a node. Elements are stateless; Execute is called again on later steps (possibly in
// later frames) until it answers true.
class IPCGElement
{
public:
    virtual ~IPCGElement() = default;

    virtual TUniquePtr<FPCGContext> CreateContext() const { return MakeUnique<FPCGContext>(); }
    // Runs the preparation phase once, then the execution phase; true when done.
    bool Execute(FPCGContext* Context) const;

protected:
    virtual bool PrepareDataInternal(FPCGContext* Context) const { return true; }
    virtual bool ExecuteInternal(FPCGContext* Context) const = 0;
};
