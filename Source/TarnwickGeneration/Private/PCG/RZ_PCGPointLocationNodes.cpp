/*
 * Implements two PCG nodes that change points without touching their input: one sorts them by
 * distance to a centre, the other overwrites chosen location axes. Both elements pass a lambda to
 * ForEachSpatialInput, which copies the point data, lets the lambda edit the copy and adds it to
 * the output.
 */
#include "PCG/RZ_PCGPointLocationNodes.h"

#include "PCGContext.h"
#include "PCGData.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// Input and output pins share this label on purpose: ForEachSpatialInput sends each result out
// under the pin name it came in by, so different labels would put results on a pin the node does
// not have.
const FName LocationNodesPin(TEXT("Out"));

// One output per spatial input (same pin and tags): a copy of its points changed by Change, or the
// input itself when it holds no points to copy.
template <typename ChangeT>
void ForEachSpatialInput(FPCGContext* Context, ChangeT&& Change)
{
    for (const FPCGTaggedData& Item : Context->InputData.GetAllInputs())
    {
        // Data that is not spatial is dropped without an output.
        if (!Item.Data || !Item.Data->IsA<UPCGSpatialData>()) continue;
        const UPCGPointData* Points = Cast<UPCGPointData>(Item.Data);
        if (!Points)
        {
            Context->OutputData.Add(Item.Data, Item.Pin, Item.Tags);
            continue;
        }
        UPCGPointData* Copy = Context->NewData<UPCGPointData>();
        // Points refer to their attributes by metadata entry key, so the metadata is copied along
        // with them to keep those keys meaningful.
        Copy->MutableMetadata()->CopyFrom(*Points->ConstMetadata());
        Copy->SetPoints(Points->GetPoints());
        Change(Copy->GetMutablePoints());
        Context->OutputData.Add(Copy, Item.Pin, Item.Tags);
    }
}

class FRZ_PCGSortFromDistanceToCenterElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const URZ_PCGSortFromDistanceToCenter* Settings = Context->GetInputSettings<URZ_PCGSortFromDistanceToCenter>();
        // The world origin serves as the centre when there are no settings.
        const FVector Center = Settings ? Settings->Center : FVector::ZeroVector;
        ForEachSpatialInput(Context, [&Center](TArray<FPCGPoint>& Points) {
            // Stable, so that points at equal distance keep their order on every machine.
            Points.StableSort([&Center](const FPCGPoint& A, const FPCGPoint& B) {
                // Squared distances sort the same way and save the square root. Height counts too:
                // from the origin, (3, 4, 0) gives 25 and comes before (0, 0, 6) with 36.
                return FVector::DistSquared(A.Transform.GetTranslation(), Center) < FVector::DistSquared(B.Transform.GetTranslation(), Center);
            });
        });
        return true;
    }
};

class FRZ_PCGOverrideLocationElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const URZ_PCGOverrideLocation* Settings = Context->GetInputSettings<URZ_PCGOverrideLocation>();
        // Without settings the node finishes with no output at all, not even the unchanged input.
        if (!Settings) return true;
        ForEachSpatialInput(Context, [Settings](TArray<FPCGPoint>& Points) {
            for (FPCGPoint& Point : Points)
            {
                FVector Location = Point.Transform.GetLocation();
                // Each axis has its own flag, so 0 can be a real target value. With only SetZ on
                // and Z at 50, (10, 20, 5) becomes (10, 20, 50).
                if (Settings->SetX) Location.X = Settings->X;
                if (Settings->SetY) Location.Y = Settings->Y;
                if (Settings->SetZ) Location.Z = Settings->Z;
                // Replaces the translation alone; rotation and scale stay as they were.
                Point.Transform.SetLocation(Location);
            }
        });
        return true;
    }
};
}

TArray<FPCGPinProperties> URZ_PCGSortFromDistanceToCenter::InputPinProperties() const
{
    return {FPCGPinProperties(LocationNodesPin, EPCGDataType::Point)};
}

TArray<FPCGPinProperties> URZ_PCGSortFromDistanceToCenter::OutputPinProperties() const
{
    return {FPCGPinProperties(LocationNodesPin, EPCGDataType::Point)};
}

FPCGElementPtr URZ_PCGSortFromDistanceToCenter::CreateElement() const
{
    return MakeShared<FRZ_PCGSortFromDistanceToCenterElement>();
}

TArray<FPCGPinProperties> URZ_PCGOverrideLocation::InputPinProperties() const
{
    return {FPCGPinProperties(LocationNodesPin, EPCGDataType::Point)};
}

TArray<FPCGPinProperties> URZ_PCGOverrideLocation::OutputPinProperties() const
{
    return {FPCGPinProperties(LocationNodesPin, EPCGDataType::Point)};
}

FPCGElementPtr URZ_PCGOverrideLocation::CreateElement() const
{
    return MakeShared<FRZ_PCGOverrideLocationElement>();
}

IMPLEMENT_CLASS(URZ_PCGSortFromDistanceToCenter).Property("Center", &ThisClass::Center, CPF_Edit);
IMPLEMENT_CLASS(URZ_PCGOverrideLocation)
    .Property("SetX", &ThisClass::SetX, CPF_Edit)
    .Property("X", &ThisClass::X, CPF_Edit)
    .Property("SetY", &ThisClass::SetY, CPF_Edit)
    .Property("Y", &ThisClass::Y, CPF_Edit)
    .Property("SetZ", &ThisClass::SetZ, CPF_Edit)
    .Property("Z", &ThisClass::Z, CPF_Edit);
