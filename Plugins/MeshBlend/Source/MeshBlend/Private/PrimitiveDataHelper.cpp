/*
 * Gives instanced meshes room for a custom data float and writes single values into it. Slots must
 * be ensured first, because the setter ignores an index the component has no float for. Both work
 * on the component's per-instance floats, stored as one row per instance.
 */
#include "PrimitiveDataHelper.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"

void FPrimitiveDataHelper::EnsurePrimitiveDataSlot(UPrimitiveComponent* Component, int32 DataIndex)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("FPrimitiveDataHelper::EnsurePrimitiveDataSlot");
    UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Component);
    if (!Instanced || DataIndex < 0) return;
    const int32 OldFloats = Instanced->NumCustomDataFloats;
    const int32 NewFloats = DataIndex + 1;
    // Rows only ever grow here; a component that already has the slot keeps its data untouched.
    if (OldFloats >= NewFloats) return;
    const int32 NumInstances = Instanced->GetInstanceCount();
    const TArray<float>& OldData = Instanced->PerInstanceSMCustomData;
    TArray<float> NewData;
    NewData.SetNumZeroed(NewFloats * NumInstances);
    for (int32 Instance = 0; Instance < NumInstances; ++Instance)
    {
        for (int32 Float = 0; Float < OldFloats; ++Float)
        {
            // Widening changes the row stride: from 2 floats to 4, float 1 of instance 3 moves
            // from index 7 to 13.
            const int32 From = Instance * OldFloats + Float;
            // Data that does not hold every instance's floats gives zeros for the missing ones.
            if (From < OldData.Num()) NewData[Instance * NewFloats + Float] = OldData[From];
        }
    }
    Instanced->NumCustomDataFloats = NewFloats;
    // OldData refers to this array, so it may be replaced only after the copy loop.
    Instanced->PerInstanceSMCustomData = MoveTemp(NewData);
}

void FPrimitiveDataHelper::SetInstanceCustomDataValue(UInstancedStaticMeshComponent* Component, int32 InstanceIndex, int32 DataIndex, float Value)
{
    if (!Component || DataIndex < 0 || DataIndex >= Component->NumCustomDataFloats) return;
    const TArrayView<const float> Current = Component->GetCustomData(InstanceIndex);
    if (Current.Num() != Component->NumCustomDataFloats) return;
    // One row at a time, on the game thread: the buffer is reused.
    static thread_local TArray<float> Row;
    Row.Reset();
    Row.Append(Current.GetData(), Current.Num());
    Row[DataIndex] = Value;
    // The whole row is passed back with one value changed; false leaves marking the render state
    // dirty to the caller.
    Component->SetCustomData(InstanceIndex, Row, false);
}
