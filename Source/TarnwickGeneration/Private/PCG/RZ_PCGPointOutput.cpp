/*
 * Builds point outputs for PCG nodes and moves metadata values between entries whose attribute
 * types are known only at run time. FEntryCopier resolves the source's attributes once, in its
 * constructor, into typed closures, and Copy then runs them for one pair of keys. CopyEntryValues
 * builds a copier for a single pair, so a loop over many entries does less work with one copier
 * kept outside it. ReadNumber and ReadString give one numeric or text view over several stored
 * types, with an unset result when none is found.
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
    // An entry key has meaning only within its own metadata, so each point gets a fresh entry
    // here, before the array is moved into the output.
    for (FPCGPoint& Point : Points) Point.MetadataEntry = Metadata->AddEntry();
    Output->SetPoints(MoveTemp(Points));
    Context.OutputData.Add(Output, Pin);
    return Output;
}

FPCGPinProperties RequiredSingleConnectionPin(EPCGDataType Type, FName Label)
{
    // The false argument turns off multiple connections on the pin.
    FPCGPinProperties Pin(Label, Type, false);
    Pin.SetRequiredPin();
    return Pin;
}
}

namespace
{
// The downcast of Source is unchecked, so T must match its type id. The closure keeps raw pointers
// to both attributes, so both metadata objects must outlive it.
template <typename T>
TFunction<void(int64, int64)> MakeTypedEntryCopy(const FPCGMetadataAttributeBase& Source, UPCGMetadata& Target, bool bAddMissing)
{
    const FPCGMetadataAttribute<T>* From = static_cast<const FPCGMetadataAttribute<T>*>(&Source);
    // With bAddMissing the attribute is created with the source's default value; otherwise only
    // one the target already has is used, and a null result gives an empty function.
    FPCGMetadataAttribute<T>* Into = bAddMissing ? Target.CreateAttribute<T>(Source.Name, From->GetDefaultValue()) : Target.GetMutableTypedAttribute<T>(Source.Name);
    if (!Into) return nullptr;
    return [From, Into](int64 SourceKey, int64 TargetKey) { Into->SetValue(TargetKey, From->GetValueFromItemKey(SourceKey)); };
}
}

namespace RZPCGAttributes
{
void CopyEntryValues(const UPCGMetadata& Source, int64 SourceKey, UPCGMetadata& Target, int64 TargetKey, bool bAddMissing)
{
    FEntryCopier(Source, Target, bAddMissing).Copy(SourceKey, TargetKey);
}

FEntryCopier::FEntryCopier(const UPCGMetadata& Source, UPCGMetadata& Target, bool bAddMissing)
{
    for (const FName& Name : Source.GetAttributeNames())
    {
        const FPCGMetadataAttributeBase& Attribute = *Source.GetConstAttribute(Name);
        TFunction<void(int64, int64)> Copy;
        // The null pointer only carries the type T into the lambda and is never dereferenced.
        const auto Make = [&]<typename T>(T*) { Copy = MakeTypedEntryCopy<T>(Attribute, Target, bAddMissing); };
        switch (Attribute.GetTypeId())
        {
        case EPCGMetadataTypes::Float: Make(static_cast<float*>(nullptr)); break;
        case EPCGMetadataTypes::Double: Make(static_cast<double*>(nullptr)); break;
        case EPCGMetadataTypes::Integer32: Make(static_cast<int32*>(nullptr)); break;
        case EPCGMetadataTypes::Integer64: Make(static_cast<int64*>(nullptr)); break;
        case EPCGMetadataTypes::Vector2: Make(static_cast<FVector2D*>(nullptr)); break;
        case EPCGMetadataTypes::Vector: Make(static_cast<FVector*>(nullptr)); break;
        case EPCGMetadataTypes::Vector4: Make(static_cast<FVector4*>(nullptr)); break;
        case EPCGMetadataTypes::Quaternion: Make(static_cast<FQuat*>(nullptr)); break;
        case EPCGMetadataTypes::Transform: Make(static_cast<FTransform*>(nullptr)); break;
        case EPCGMetadataTypes::String: Make(static_cast<FString*>(nullptr)); break;
        case EPCGMetadataTypes::Boolean: Make(static_cast<bool*>(nullptr)); break;
        case EPCGMetadataTypes::Rotator: Make(static_cast<FRotator*>(nullptr)); break;
        case EPCGMetadataTypes::Name: Make(static_cast<FName*>(nullptr)); break;
        case EPCGMetadataTypes::SoftObjectPath: Make(static_cast<FSoftObjectPath*>(nullptr)); break;
        case EPCGMetadataTypes::Unknown: break;
        }
        // Copy is still empty for an Unknown type or when the target has no matching attribute;
        // calling an empty TFunction is an error, so such attributes are left out.
        if (Copy) Copies.push_back(MoveTemp(Copy));
    }
}

void FEntryCopier::Copy(int64 SourceKey, int64 TargetKey) const
{
    for (const TFunction<void(int64, int64)>& Copy : Copies) Copy(SourceKey, TargetKey);
}

TOptional<double> ReadNumber(const UPCGMetadata& Metadata, FName Name, int64 Entry)
{
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<double>(Name)) return Attribute->GetValueFromItemKey(Entry);
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<float>(Name)) return Attribute->GetValueFromItemKey(Entry);
    if (const auto* Attribute = Metadata.GetConstTypedAttribute<int32>(Name)) return Attribute->GetValueFromItemKey(Entry);
    // Whole numbers beyond 2^53 lose precision as doubles: 9007199254740993 reads as
    // 9007199254740992.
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
