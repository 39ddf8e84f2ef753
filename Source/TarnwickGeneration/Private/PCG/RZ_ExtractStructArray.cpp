/*
 * Reads asset paths from a column of an attribute set and, for each asset, flattens an array of
 * structs nested inside another array of structs into a new attribute set. Preparation loads the
 * assets and execution only looks them up in memory, so the two steps must read the same column in
 * the same way. The nested arrays are found by name through reflection, and each inner element
 * becomes one entry whose fields turn into attributes. Problems are logged and skip the input,
 * path or asset concerned, while the rest goes on.
 */
#include "PCG/RZ_ExtractStructArray.h"

#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGAssetReferenceNodes.h"
#include "PCG/RZ_PCGPointOutput.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/UnrealType.h"

namespace
{
const FName StructArrayInputPin(TEXT("InputData"));
const FName StructArrayOutputPin(TEXT("OutputData"));

void ReportStructArray(const FPCGContext* Context, ELogVerbosity::Type Verbosity, const FString& Message)
{
    PCGLog::LogMessage(Context, Verbosity, Message);
}

// The valid asset paths of an input's entries, in order; false when the column cannot be read.
bool ReadAssetPaths(const FPCGContext* Context, const UPCGData& Input, FName Column, TArray<FSoftObjectPath>& OutPaths)
{
    const UPCGMetadata* Metadata = Input.ConstMetadata();
    // Entry 0 is read as a trial: if it gives no string, the column counts as unreadable before
    // the loop starts.
    if (!Metadata || !Metadata->HasAttribute(Column) || !RZPCGAttributes::ReadString(*Metadata, Column, 0))
    {
        ReportStructArray(Context, ELogVerbosity::Error, FString::Printf(TEXT("Could not create accessor for asset attribute '%s'."), *Column.ToString()));
        return false;
    }
    for (int64 Entry = 0; Entry < Metadata->GetNumEntries(); ++Entry)
    {
        // A failed read becomes an empty string and is then skipped without a message, just like
        // an empty value.
        const FString Text = RZPCGAttributes::ReadString(*Metadata, Column, Entry).Get(FString());
        if (Text.IsEmpty()) continue;
        if (!RZSnapshotAssets::AssetNameOfPath(Text).IsEmpty())
        {
            OutPaths.Add(FSoftObjectPath(Text));
        }
        else
        {
            ReportStructArray(Context, ELogVerbosity::Warning, FString::Printf(TEXT("Invalid asset path '%s' in attribute '%s'."), *Text, *Column.ToString()));
        }
    }
    return true;
}

// Writes one value under the field's name. Default is what entries without a value of their own
// read from the attribute. If no attribute of this type can be had, the value is dropped silently.
template <typename T>
void SetField(UPCGMetadata& Target, FName Name, int64 Entry, const T& Value, const T& Default = T())
{
    if (FPCGMetadataAttribute<T>* Attribute = Target.CreateAttribute<T>(Name, Default)) Attribute->SetValue(Entry, Value);
}

// One field of an inner element into the entry (types as the attribute table allows; others skipped).
void ConvertField(const FProperty& Property, const void* Element, UPCGMetadata& Target, int64 Entry)
{
    const FName Name = Property.GetFName();
    const void* Value = Property.ContainerPtrToValuePtr<void>(Element);
    // Containers have no single value to store in an entry, so nested arrays, maps and sets are
    // left out.
    if (CastField<FArrayProperty>(&Property) || CastField<FMapProperty>(&Property) || CastField<FSetProperty>(&Property)) return;
    // A bool may be one bit of a packed bitfield, so it is read through the property and not
    // through a plain pointer.
    if (const FBoolProperty* Bool = CastField<FBoolProperty>(&Property)) return SetField<bool>(Target, Name, Entry, Bool->GetPropertyValue(Value));
    if (const FEnumProperty* Enum = CastField<FEnumProperty>(&Property))
    {
        // Enums differ in storage width. The underlying property reads the right number of bytes,
        // and the result is then stored as int32.
        return SetField<int32>(Target, Name, Entry, static_cast<int32>(Enum->GetUnderlyingProperty()->GetSignedIntPropertyValue(Value)));
    }
    if (CastField<FUInt32Property>(&Property)) return SetField<int32>(Target, Name, Entry, static_cast<int32>(*static_cast<const uint32*>(Value)));
    if (CastField<FInt64Property>(&Property)) return SetField<int64>(Target, Name, Entry, *static_cast<const int64*>(Value));
    if (CastField<FFloatProperty>(&Property)) return SetField<float>(Target, Name, Entry, *static_cast<const float*>(Value));
    if (CastField<FDoubleProperty>(&Property)) return SetField<double>(Target, Name, Entry, *static_cast<const double*>(Value));
    if (CastField<FStrProperty>(&Property)) return SetField<FString>(Target, Name, Entry, *static_cast<const FString*>(Value));
    if (CastField<FNameProperty>(&Property)) return SetField<FName>(Target, Name, Entry, *static_cast<const FName*>(Value));
    if (CastField<FSoftObjectProperty>(&Property))
    {
        // Only the path is taken, so a soft reference is not loaded here.
        return SetField<FSoftObjectPath>(Target, Name, Entry, static_cast<const FSoftObjectPtr*>(Value)->ToSoftObjectPath());
    }
    if (const FObjectProperty* Object = CastField<FObjectProperty>(&Property))
    {
        const UObject* Referenced = Object->GetObjectPropertyValue(Value);
        // A null reference is stored as an empty path, so the entry still gets a value and the
        // attribute still exists.
        return SetField<FSoftObjectPath>(Target, Name, Entry, Referenced ? FSoftObjectPath(Referenced) : FSoftObjectPath());
    }
    if (const FStructProperty* Struct = CastField<FStructProperty>(&Property))
    {
        // The pointer casts below are valid only because the struct type was compared exactly
        // first. Other structs fall through and are skipped, not flattened into their own fields.
        if (Struct->Struct == TBaseStructure<FVector2D>::Get()) return SetField<FVector2D>(Target, Name, Entry, *static_cast<const FVector2D*>(Value));
        if (Struct->Struct == TBaseStructure<FVector>::Get()) return SetField<FVector>(Target, Name, Entry, *static_cast<const FVector*>(Value));
        if (Struct->Struct == TBaseStructure<FVector4>::Get())
        {
            return SetField<FVector4>(Target, Name, Entry, *static_cast<const FVector4*>(Value), FVector4(0.0, 0.0, 0.0, 1.0));
        }
        if (Struct->Struct == TBaseStructure<FQuat>::Get()) return SetField<FQuat>(Target, Name, Entry, *static_cast<const FQuat*>(Value), FQuat::Identity);
        if (Struct->Struct == TBaseStructure<FRotator>::Get()) return SetField<FRotator>(Target, Name, Entry, *static_cast<const FRotator*>(Value));
        if (Struct->Struct == TBaseStructure<FTransform>::Get())
        {
            return SetField<FTransform>(Target, Name, Entry, *static_cast<const FTransform*>(Value), FTransform::Identity);
        }
    }
}

// Keeps no state between its two steps: both read the paths from the input, and the loaded objects
// themselves are the only link between them.
class FRZ_ExtractStructArrayElement : public IPCGElement
{
protected:
    bool PrepareDataInternal(FPCGContext* Context) const override
    {
        const URZ_ExtractStructArray* Settings = Context->GetInputSettings<URZ_ExtractStructArray>();
        if (!Settings) return true;
        if (Settings->AssetAttributeName.IsNone())
        {
            ReportStructArray(Context, ELogVerbosity::Error, TEXT("Asset Attribute Name has not been specified."));
            // True ends preparation even after an error, since another call would find the same
            // settings.
            return true;
        }
        // The stand-in loads at once; the execution finds the assets in memory.
        for (const FPCGTaggedData& Item : Context->InputData.GetInputsByPin(StructArrayInputPin))
        {
            TArray<FSoftObjectPath> Paths;
            if (Item.Data && ReadAssetPaths(Context, *Item.Data, Settings->AssetAttributeName, Paths))
            {
                // The result is not checked here; an asset that failed to load shows up in
                // execution as an unresolved path.
                for (const FSoftObjectPath& Path : Paths) Path.TryLoad();
            }
        }
        return true;
    }

    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const URZ_ExtractStructArray* Settings = Context->GetInputSettings<URZ_ExtractStructArray>();
        if (!Settings) return true;
        // The names are checked in this order and the first missing one ends the node, so at most
        // one of these messages appears per execution.
        const TPair<FName, const TCHAR*> Names[] = {
            {Settings->AssetAttributeName, TEXT("Asset Attribute Name has not been specified.")},
            {Settings->StructArrayPropertyName, TEXT("Struct Array Property Name has not been specified.")},
            {Settings->ArrayPropertyName, TEXT("Array Property Name has not been specified.")},
        };
        for (const auto& [Name, Message] : Names)
        {
            if (Name.IsNone())
            {
                ReportStructArray(Context, ELogVerbosity::Error, Message);
                return true;
            }
        }
        for (const FPCGTaggedData& Item : Context->InputData.GetInputsByPin(StructArrayInputPin))
        {
            if (!Item.Data) continue;
            if (!Item.Data->IsA<UPCGParamData>())
            {
                ReportStructArray(Context, ELogVerbosity::Error, TEXT("Extract Struct Array requires UPCGParamData input."));
                continue;
            }
            TArray<FSoftObjectPath> Paths;
            if (!ReadAssetPaths(Context, *Item.Data, Settings->AssetAttributeName, Paths)) continue;
            for (const FSoftObjectPath& Path : Paths)
            {
                // ResolveObject only finds objects already in memory, so this relies on the
                // loading done in PrepareDataInternal.
                const UObject* Asset = Path.ResolveObject();
                if (!Asset)
                {
                    ReportStructArray(Context, ELogVerbosity::Warning, FString::Printf(TEXT("Could not load asset '%s'."), *Path.ToString()));
                    continue;
                }
                UPCGParamData* Output = Context->NewData<UPCGParamData>();
                // Every asset gets a set of its own, tagged like the input that named it. The set
                // is added to the output only on success, so a failed extraction leaves no
                // half-filled result behind.
                if (RZExtractStructArray::Extract(Context, *Asset, Settings->StructArrayPropertyName, Settings->ArrayPropertyName, *Output->MutableMetadata()))
                {
                    Context->OutputData.Add(Output, StructArrayOutputPin, Item.Tags);
                }
            }
        }
        return true;
    }
};
}

namespace RZExtractStructArray
{
// Checks both array properties by type before touching Target, so on false no attribute or entry
// has been added. The checks look at the class and struct layouts, so a wrong name is reported
// even if the outer array is empty.
bool Extract(const FPCGContext* Context, const UObject& Object, FName OuterName, FName InnerName, UPCGMetadata& Target)
{
    const FProperty* OuterProperty = Object.GetClass()->FindPropertyByName(OuterName);
    if (!OuterProperty)
    {
        ReportStructArray(Context, ELogVerbosity::Error,
                          FString::Printf(TEXT("Could not find array property '%s' on object '%s'."), *OuterName.ToString(), *Object.GetName()));
        return false;
    }
    const FArrayProperty* OuterArray = CastField<FArrayProperty>(OuterProperty);
    // A property that is not an array gives a null OuterArray and so a null element, which lets
    // one test below cover both mistakes. The inner array is handled the same way.
    const FStructProperty* OuterElement = OuterArray ? CastField<FStructProperty>(OuterArray->Inner) : nullptr;
    if (!OuterElement)
    {
        ReportStructArray(Context, ELogVerbosity::Error,
                          FString::Printf(TEXT("Property '%s' on '%s' is not an array of structs."), *OuterName.ToString(), *Object.GetName()));
        return false;
    }
    const FProperty* InnerProperty = OuterElement->Struct->FindPropertyByName(InnerName);
    if (!InnerProperty)
    {
        ReportStructArray(Context, ELogVerbosity::Error,
                          FString::Printf(TEXT("Could not find array property '%s' on struct '%s'."), *InnerName.ToString(), *OuterElement->Struct->GetName()));
        return false;
    }
    const FArrayProperty* InnerArray = CastField<FArrayProperty>(InnerProperty);
    const FStructProperty* InnerElement = InnerArray ? CastField<FStructProperty>(InnerArray->Inner) : nullptr;
    if (!InnerElement)
    {
        ReportStructArray(Context, ELogVerbosity::Error, FString::Printf(TEXT("Array '%s' is not an array of structs."), *InnerName.ToString()));
        return false;
    }

    // Created before the loops so that both columns exist even when there are no elements.
    FPCGMetadataAttribute<int32>* ParentIndex = Target.CreateAttribute<int32>(FName(TEXT("ParentIndex")), -1);
    FPCGMetadataAttribute<int32>* ArrayIndex = Target.CreateAttribute<int32>(FName(TEXT("ArrayIndex")), -1);
    const FScriptArrayHelper Outer(OuterArray, OuterArray->ContainerPtrToValuePtr<void>(&Object));
    // Inner arrays of sizes 2, 0 and 1 give three entries with (ParentIndex, ArrayIndex) of (0,0),
    // (0,1) and (2,0). Outer element 1 leaves no entry, but its number is not reused.
    for (int32 Parent = 0; Parent < Outer.Num(); ++Parent)
    {
        const uint8* OuterValue = Outer.GetRawPtr(Parent);
        // The inner array's offset is relative to the outer struct element, so the address is
        // worked out anew for each parent.
        const FScriptArrayHelper Inner(InnerArray, InnerArray->ContainerPtrToValuePtr<void>(OuterValue));
        for (int32 Index = 0; Index < Inner.Num(); ++Index)
        {
            const int64 Entry = Target.AddEntry();
            if (ParentIndex) ParentIndex->SetValue(Entry, Parent);
            if (ArrayIndex) ArrayIndex->SetValue(Entry, Index);
            // The iterator also visits fields inherited from a parent struct.
            for (TFieldIterator<FProperty> Field(InnerElement->Struct); Field; ++Field) ConvertField(**Field, Inner.GetRawPtr(Index), Target, Entry);
        }
    }
    // Empty arrays count as success and yield a set without entries.
    return true;
}
}

TArray<FPCGPinProperties> URZ_ExtractStructArray::InputPinProperties() const
{
    return {RZPCGPointOutput::RequiredSingleConnectionPin(EPCGDataType::Param, StructArrayInputPin)};
}

TArray<FPCGPinProperties> URZ_ExtractStructArray::OutputPinProperties() const
{
    // This pin can carry several sets, one for each asset extracted.
    return {FPCGPinProperties(StructArrayOutputPin, EPCGDataType::Param)};
}

FPCGElementPtr URZ_ExtractStructArray::CreateElement() const
{
    return MakeShared<FRZ_ExtractStructArrayElement>();
}

// Execution needs all three names, while preparation needs only the asset attribute name.
IMPLEMENT_CLASS(URZ_ExtractStructArray)
    .Property("AssetAttributeName", &ThisClass::AssetAttributeName, CPF_Edit)
    .Property("StructArrayPropertyName", &ThisClass::StructArrayPropertyName, CPF_Edit)
    .Property("ArrayPropertyName", &ThisClass::ArrayPropertyName, CPF_Edit);
