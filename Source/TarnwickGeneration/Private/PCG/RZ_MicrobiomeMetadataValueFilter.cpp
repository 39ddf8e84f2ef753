/*
 * Keeps the points whose value for one named biome attribute is strictly greater than their values
 * for the other known biome attributes. The biome name comes from a single attribute set shared by
 * all point inputs, and the competing names come from the micro biome collections in memory. Each
 * valid point input becomes one new output with the same tags and a copy of its metadata, so that
 * the entry keys of the surviving points still resolve. Bad input is logged, and the element still
 * reports that it is done.
 */
#include "PCG/RZ_MicrobiomeMetadataValueFilter.h"

#include "Internationalization/Text.h"
#include "Metadata/PCGMetadata.h"
#include "Biomes/PCGMicroBiomeAssets.h"
#include "PCG/RZ_PCGPointOutput.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectIterator.h"
#include "VoxelAssets.h"

#include <limits>

namespace
{
const FName FilterPointsPin(TEXT("Points"));
const FName FilterMetadataPin(TEXT("Metadata"));
const FName FilterOutputPin(TEXT("OutputPoints"));
const FName MicrobiomeMetadataNameAttribute(TEXT("MicrobiomeMetadataName"));

const FText InvalidMetadataInputText =
    NSLOCTEXT("RZ_MicrobiomeMetadataValueFilter", "InvalidMetadataInput", "Expected one metadata attribute set shared by all point data sets.");
const FText MissingMetadataNameText = NSLOCTEXT("RZ_MicrobiomeMetadataValueFilter", "MissingMetadataName", "Failed to read a biome name from attribute '{0}'.");
const FText InvalidPointInputText = NSLOCTEXT("RZ_MicrobiomeMetadataValueFilter", "InvalidPointInput", "Expected point data with metadata on the Points pin.");

class FRZ_MicrobiomeMetadataValueFilterElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("FRZ_MicrobiomeMetadataValueFilterElement::ExecuteInternal");
        const TArray<FPCGTaggedData> PointItems = Context->InputData.GetInputsByPin(FilterPointsPin);
        // With no point data there is nothing to filter. Testing this before the metadata keeps an
        // idle node from logging an error.
        if (PointItems.IsEmpty()) return true;
        const TArray<FPCGTaggedData> MetadataItems = Context->InputData.GetInputsByPin(FilterMetadataPin);
        // Several sets are as invalid as none, because one name has to apply to all point inputs.
        const UPCGParamData* Shared = MetadataItems.Num() == 1 ? Cast<UPCGParamData>(MetadataItems[0].Data) : nullptr;
        if (!Shared)
        {
            PCGLog::LogMessage(Context, ELogVerbosity::Error, InvalidMetadataInputText.ToString());
            return true;
        }
        const FString Target = RZPCGAttributes::ReadString(*Shared->ConstMetadata(), MicrobiomeMetadataNameAttribute, 0).Get(FString());
        if (Target.IsEmpty() || Shared->ConstMetadata()->GetNumEntries() < 1)
        {
            PCGLog::LogMessage(Context, ELogVerbosity::Error, FText::Format(MissingMetadataNameText, FText::FromName(MicrobiomeMetadataNameAttribute)).ToString());
            return true;
        }
        const FName TargetName(*Target);

        TArray<FName> Microbiomes;
        {
            TRACE_CPUPROFILER_EVENT_SCOPE_STR("FRZ_MicrobiomeMetadataValueFilterElement_CollectMetadatasInProject");
            Microbiomes = RZMicroBiomeCollections::GetMicroBiomeMetadataNames();
        }

        for (const FPCGTaggedData& Item : PointItems)
        {
            const UPCGPointData* Input = Cast<UPCGPointData>(Item.Data);
            if (!Input || !Input->ConstMetadata())
            {
                PCGLog::LogMessage(Context, ELogVerbosity::Error, InvalidPointInputText.ToString());
                continue;
            }
            UPCGPointData* Output = Context->NewData<UPCGPointData>();
            UPCGMetadata* Metadata = Output->MutableMetadata();
            Metadata->CopyFrom(*Input->ConstMetadata());
            // The default of 0 stands in for points without a value of their own. If the attribute
            // cannot be created the pointer is null, the value is taken as 0 below, and no point
            // of this input passes.
            const FPCGMetadataAttribute<float>* TargetValues = Metadata->CreateAttribute<float>(TargetName, 0.0f);

            TArray<const FPCGMetadataAttribute<float>*> Others;
            {
                TRACE_CPUPROFILER_EVENT_SCOPE_STR("FRZ_MicrobiomeMetadataValueFilterElement_FindOtherAttributesInProject");
                for (const FName& Name : Metadata->GetAttributeNames())
                {
                    // Only names known from a collection compete, so an unrelated float attribute
                    // cannot reject a point. The target is left out because no value exceeds
                    // itself.
                    if (Name == TargetName || !Microbiomes.Contains(Name)) continue;
                    if (const FPCGMetadataAttribute<float>* Other = Metadata->GetConstTypedAttribute<float>(Name)) Others.Add(Other);
                }
            }

            TArray<FPCGPoint> Kept;
            {
                TRACE_CPUPROFILER_EVENT_SCOPE_STR("FRZ_MicrobiomeMetadataValueFilterElement_RemovePoints");
                for (const FPCGPoint& Point : Input->GetPoints())
                {
                    const float Value = TargetValues ? TargetValues->GetValueFromItemKey(Point.MetadataEntry) : 0.0f;
                    // The starting bound is the smallest positive normal float, so a target value
                    // of 0 or less is dropped even without competitors. With a target of 0.6 and
                    // others of 0.2 and 0.5 the bound ends at 0.5 and the point stays; another
                    // value of 0.6 would tie and remove it.
                    float Best = std::numeric_limits<float>::min();
                    for (const FPCGMetadataAttribute<float>* Other : Others) Best = FMath::Max(Best, Other->GetValueFromItemKey(Point.MetadataEntry));
                    if (Value > Best) Kept.Add(Point);
                }
            }
            Output->SetPoints(MoveTemp(Kept));
            // An input whose points were all rejected still yields an output, with an empty point
            // array.
            Context->OutputData.Add(Output, FilterOutputPin, Item.Tags);
        }
        return true;
    }
};
}

namespace RZMicroBiomeCollections
{
TArray<FName> GetMicroBiomeMetadataNames()
{
    TArray<FName> Names;
    // Walks the objects loaded at this moment, so a collection still on disk adds no name.
    for (TObjectIterator<UPCGMicroBiomeDataCollection> It; It; ++It)
    {
        const UVoxelFloatMetadata* Metadata = It->MicroBiomeMetaData.Get();
        if (IsValid(Metadata)) Names.AddUnique(Metadata->GetFName());
    }
    // The order of object iteration can differ between runs; sorting by text gives callers a
    // repeatable list.
    Names.Sort([](const FName& A, const FName& B) { return A.ToString() < B.ToString(); });
    return Names;
}
}

TArray<FPCGPinProperties> URZ_MicrobiomeMetadataValueFilter::InputPinProperties() const
{
    // A single connection can still carry several data items, which is why the element counts the
    // metadata sets itself.
    return {RZPCGPointOutput::RequiredSingleConnectionPin(EPCGDataType::Point, FilterPointsPin),
            RZPCGPointOutput::RequiredSingleConnectionPin(EPCGDataType::Param, FilterMetadataPin)};
}

TArray<FPCGPinProperties> URZ_MicrobiomeMetadataValueFilter::OutputPinProperties() const
{
    return {FPCGPinProperties(FilterOutputPin, EPCGDataType::Point)};
}

FPCGElementPtr URZ_MicrobiomeMetadataValueFilter::CreateElement() const
{
    return MakeShared<FRZ_MicrobiomeMetadataValueFilterElement>();
}

IMPLEMENT_CLASS(URZ_MicrobiomeMetadataValueFilter);
