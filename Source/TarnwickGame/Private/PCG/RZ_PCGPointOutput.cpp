/*
 * Helpers for PCG outputs and their metadata. Attribute values are kept in the metadata and not in
 * the points, so an entry key links the two: Add gives each point such a key, and the copy and
 * read functions take one. Copying picks the C++ type from the attribute's type id, while the
 * readers try a fixed list of types and return an unset value when none fits.
 */
#include "PCG/RZ_PCGPointOutput.h"

#include "Metadata/PCGMetadata.h"
#include "PCGData.h"

namespace RZPCGPointOutput
{
UPCGPointData* Add(FPCGContext& Context, FName Pin, TArray<FPCGPoint> Points)
{
    UPCGPointData* Output = Context.NewData<UPCGPointData>();
    UPCGMetadata* Metadata = Output->MutableMetadata();
    // Each point gets an entry of its own, replacing any key it brought along, which would belong
    // to other metadata. This has to happen before the array is moved into the output.
    for (FPCGPoint& Point : Points) Point.MetadataEntry = Metadata->AddEntry();
    Output->SetPoints(MoveTemp(Points));
    Context.OutputData.Add(Output, Pin);
    return Output;
}

FPCGPinProperties RequiredSingleConnectionPin(EPCGDataType Type, FName Label)
{
    // The false argument disallows more than one connection to the pin.
    FPCGPinProperties Pin(Label, Type, false);
    Pin.SetRequiredPin();
    return Pin;
}
}

namespace
{
template <typename T>
void CopyTypedEntryValue(const FPCGMetadataAttributeBase& Source, int64 SourceKey, UPCGMetadata& Target, int64 TargetKey, bool bAddMissing)
{
    // The cast is unchecked, so T must match the attribute's type id; the switch in
    // CopyEntryValues sees to that.
    const FPCGMetadataAttribute<T>& From = static_cast<const FPCGMetadataAttribute<T>&>(Source);
    // With bAddMissing the attribute is created under the source's name and default value. Without
    // it, only an attribute the target already has as type T is written, and others are skipped.
    FPCGMetadataAttribute<T>* Into = bAddMissing ? Target.CreateAttribute<T>(Source.Name, From.GetDefaultValue()) : Target.GetMutableTypedAttribute<T>(Source.Name);
    if (Into) Into->SetValue(TargetKey, From.GetValueFromItemKey(SourceKey));
}
}

namespace RZPCGAttributes
{
void CopyEntryValues(const UPCGMetadata& Source, int64 SourceKey, UPCGMetadata& Target, int64 TargetKey, bool bAddMissing)
{
    for (const FName& Name : Source.GetAttributeNames())
    {
        const FPCGMetadataAttributeBase& Attribute = *Source.GetConstAttribute(Name);
        // The pointer argument is always null and only carries the type from which T is deduced;
        // it is never read.
        const auto Copy = [&]<typename T>(T*) { CopyTypedEntryValue<T>(Attribute, SourceKey, Target, TargetKey, bAddMissing); };
        switch (Attribute.GetTypeId())
        {
        case EPCGMetadataTypes::Float: Copy(static_cast<float*>(nullptr)); break;
        case EPCGMetadataTypes::Double: Copy(static_cast<double*>(nullptr)); break;
        case EPCGMetadataTypes::Integer32: Copy(static_cast<int32*>(nullptr)); break;
        case EPCGMetadataTypes::Integer64: Copy(static_cast<int64*>(nullptr)); break;
        case EPCGMetadataTypes::Vector2: Copy(static_cast<FVector2D*>(nullptr)); break;
        case EPCGMetadataTypes::Vector: Copy(static_cast<FVector*>(nullptr)); break;
        case EPCGMetadataTypes::Vector4: Copy(static_cast<FVector4*>(nullptr)); break;
        case EPCGMetadataTypes::Quaternion: Copy(static_cast<FQuat*>(nullptr)); break;
        case EPCGMetadataTypes::Transform: Copy(static_cast<FTransform*>(nullptr)); break;
        case EPCGMetadataTypes::String: Copy(static_cast<FString*>(nullptr)); break;
        case EPCGMetadataTypes::Boolean: Copy(static_cast<bool*>(nullptr)); break;
        case EPCGMetadataTypes::Rotator: Copy(static_cast<FRotator*>(nullptr)); break;
        case EPCGMetadataTypes::Name: Copy(static_cast<FName*>(nullptr)); break;
        case EPCGMetadataTypes::SoftObjectPath: Copy(static_cast<FSoftObjectPath*>(nullptr)); break;
        // There is no C++ type to copy as, so such an attribute is left out of the target.
        case EPCGMetadataTypes::Unknown: break;
        }
    }
}

// Widens whichever numeric type the attribute has: a true bool reads as 1.0 and an int32 of 7 as
// 7.0. An unset result means no attribute of a listed type, which callers can tell apart from a
// stored zero.
TOptional<double> ReadNumber(const UPCGMetadata& Metadata, FName Name, int64 Entry)
{
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<double>(Name)) return Attribute->GetValueFromItemKey(Entry);
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<float>(Name)) return Attribute->GetValueFromItemKey(Entry);
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<int32>(Name)) return Attribute->GetValueFromItemKey(Entry);
    // A double holds integers exactly only up to 2^53, so larger values may be rounded.
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<int64>(Name)) return static_cast<double>(Attribute->GetValueFromItemKey(Entry));
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<bool>(Name)) return Attribute->GetValueFromItemKey(Entry) ? 1.0 : 0.0;
    return {};
}

// Paths and names are turned into text; numeric attributes are not converted and give an unset
// result.
TOptional<FString> ReadString(const UPCGMetadata& Metadata, FName Name, int64 Entry)
{
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<FString>(Name)) return Attribute->GetValueFromItemKey(Entry);
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<FSoftObjectPath>(Name)) return Attribute->GetValueFromItemKey(Entry).ToString();
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<FName>(Name)) return Attribute->GetValueFromItemKey(Entry).ToString();
    return {};
}
}
