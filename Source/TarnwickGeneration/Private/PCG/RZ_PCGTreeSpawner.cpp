/*
 * Repeats point patterns around trunk points. For each pair of a non-empty trunk set and a
 * resource set, the element writes one new point data that holds the whole pattern once per trunk,
 * moved by that trunk's location. The node class declares its pins with the same name constants
 * that the element uses for its lookups, so the two sides stay in step.
 */
#include "PCG/RZ_PCGTreeSpawner.h"

#include "Metadata/PCGMetadata.h"
#include "PCGData.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
const FName TrunkPointsPin(TEXT("TrunkPoints"));
const FName ResourcePointsPin(TEXT("ResourcePoints"));

TArray<const UPCGPointData*> PointInputs(FPCGContext* Context, FName Pin)
{
    TArray<const UPCGPointData*> Inputs;
    for (const FPCGTaggedData& Item : Context->InputData.GetInputsByPin(Pin))
    {
        if (const UPCGPointData* Points = Cast<UPCGPointData>(Item.Data))
        {
            Inputs.Add(Points);
        }
        else
        {
            PCGLog::LogMessage(Context, ELogVerbosity::Warning, FString::Printf(TEXT("%s holds data that is not point data; it is skipped."), *Pin.ToString()));
        }
    }
    return Inputs;
}

class FRZ_PCGTreeSpawnerElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const TArray<const UPCGPointData*> Trunks = PointInputs(Context, TrunkPointsPin);
        const TArray<const UPCGPointData*> Resources = PointInputs(Context, ResourcePointsPin);
        for (const UPCGPointData* TrunkData : Trunks)
        {
            const TArray<FPCGPoint>& TrunkPoints = TrunkData->GetPoints();
            // A trunk set without points gives no output, while an empty pattern still gives an
            // empty one.
            if (TrunkPoints.IsEmpty()) continue;
            for (const UPCGPointData* ResourceData : Resources)
            {
                const TArray<FPCGPoint>& Pattern = ResourceData->GetPoints();
                UPCGPointData* Output = Context->NewData<UPCGPointData>();
                // Copied points keep the metadata entry keys of the resource data, so the output
                // needs that data's metadata for the keys to resolve.
                Output->MutableMetadata()->CopyFrom(*ResourceData->ConstMetadata());
                // The output's own array: a kept one, whose memory an earlier pass already touched.
                TArray<FPCGPoint>& Points = Output->GetMutablePoints();
                Points.Reset();
                // 3 trunks and a pattern of 4 give 12 points, grouped by trunk.
                Points.Reserve(TrunkPoints.Num() * Pattern.Num());
                for (const FPCGPoint& Trunk : TrunkPoints)
                {
                    const FVector Offset = Trunk.Transform.GetLocation();
                    for (const FPCGPoint& Resource : Pattern)
                    {
                        FPCGPoint& Point = Points.Add_GetRef(Resource);
                        // Only the trunk's location counts, not its rotation or scale: a resource
                        // at (100, 0, 0) for a trunk at (500, 200, 0) lands at (600, 200, 0).
                        Point.Transform.SetLocation(Resource.Transform.GetLocation() + Offset);
                    }
                }
                Context->OutputData.Add(Output, ResourcePointsPin);
            }
        }
        return true;
    }
};

FPCGPinProperties RequiredPointPin(FName Label)
{
    FPCGPinProperties Pin(Label, EPCGDataType::Point);
    Pin.SetRequiredPin();
    return Pin;
}
}

TArray<FPCGPinProperties> URZ_PCGTreeSpawner::InputPinProperties() const
{
    return {RequiredPointPin(TrunkPointsPin), RequiredPointPin(ResourcePointsPin)};
}

TArray<FPCGPinProperties> URZ_PCGTreeSpawner::OutputPinProperties() const
{
    return {FPCGPinProperties(ResourcePointsPin, EPCGDataType::Point)};
}

FPCGElementPtr URZ_PCGTreeSpawner::CreateElement() const
{
    return MakeShared<FRZ_PCGTreeSpawnerElement>();
}

IMPLEMENT_CLASS(URZ_PCGTreeSpawner);
