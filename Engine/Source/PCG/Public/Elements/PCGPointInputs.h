#pragma once

#include "PCGCommon.h"
#include "PCGContext.h"
#include "PCGData.h"

namespace PCGPointInputs
{
// Runs F(Input, Output points, Output data) for each point data on the "In" pin, with a new output point data whose
// metadata starts as a copy of the input's, then adds that output to the "Out" pin under the input's tags. Inputs that
// are not point data are skipped with a warning.
template <typename FunctionType>
void ForEachPointInput(FPCGContext* Context, FunctionType&& Function)
{
    for (const FPCGTaggedData& Item : Context->InputData.GetInputsByPin(PCGPinConstants::DefaultInputLabel()))
    {
        const UPCGPointData* Input = Cast<UPCGPointData>(Item.Data);
        if (!Input)
        {
            PCGLog::LogMessage(Context, ELogVerbosity::Warning, TEXT("Input is not point data"));
            continue;
        }
        UPCGPointData* Output = Context->NewData<UPCGPointData>();
        Output->MutableMetadata()->CopyFrom(*Input->ConstMetadata());
        Function(*Input, Output->GetMutablePoints(), *Output);
        Context->OutputData.Add(Output, PCGPinConstants::DefaultOutputLabel(), Item.Tags);
    }
}
}
