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

namespace RZPCGAttributes
{
TOptional<double> ReadNumber(const UPCGMetadata& Metadata, FName Name, int64 Entry)
{
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<double>(Name)) return Attribute->GetValueFromItemKey(Entry);
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<float>(Name)) return Attribute->GetValueFromItemKey(Entry);
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<int32>(Name)) return Attribute->GetValueFromItemKey(Entry);
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<int64>(Name)) return static_cast<double>(Attribute->GetValueFromItemKey(Entry));
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<bool>(Name)) return Attribute->GetValueFromItemKey(Entry) ? 1.0 : 0.0;
    return {};
}

TOptional<FString> ReadString(const UPCGMetadata& Metadata, FName Name, int64 Entry)
{
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<FString>(Name)) return Attribute->GetValueFromItemKey(Entry);
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<FSoftObjectPath>(Name)) return Attribute->GetValueFromItemKey(Entry).ToString();
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<FName>(Name)) return Attribute->GetValueFromItemKey(Entry).ToString();
    return {};
}
}
