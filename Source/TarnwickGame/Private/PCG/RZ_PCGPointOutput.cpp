#include "PCG/RZ_PCGPointOutput.h"

#include "Metadata/PCGMetadata.h"
#include "PCGData.h"

namespace RZPCGPointOutput
{
UPCGPointData* Add(FPCGContext& Context, FName Pin, TArray<FPCGPoint> Points)
{
    UPCGPointData* Output = Context.NewData<UPCGPointData>();
    UPCGMetadata* Metadata = Output->MutableMetadata();
    for (FPCGPoint& Point : Points) Point.MetadataEntry = Metadata->AddEntry();
    Output->SetPoints(MoveTemp(Points));
    Context.OutputData.Add(Output, Pin);
    return Output;
}

FPCGPinProperties RequiredSingleConnectionPin(EPCGDataType Type, FName Label)
{
    FPCGPinProperties Pin(Label, Type, false);
    Pin.SetRequiredPin();
    return Pin;
}
}
