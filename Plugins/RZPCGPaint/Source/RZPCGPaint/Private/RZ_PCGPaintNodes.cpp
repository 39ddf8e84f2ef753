/*
 * Implements the PCG nodes that turn a field's placements into points and check them after
 * projection. The saved-points node emits the voxel placements, each tagged with its index; the
 * filter uses that index to find the placement again, keeps the points that moved and turned
 * little enough, appends the static-mesh placements and writes the field's counters. Both work in
 * short slices: returning false asks for another call, and the cursors in FRZ_PCGPaintContext say
 * where to go on. They read SavedPlacements separately, so the array must not change during a
 * generation. The sampler node just cancels its branch.
 */
#include "RZ_PCGPaintNodes.h"

#include "HAL/PlatformTime.h"
#include "Metadata/PCGMetadata.h"
#include "PCGComponent.h"
#include "PCGData.h"
#include "RZ_PCGPaintField.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

namespace
{
const FName PaintInPin(TEXT("In"));
const FName PaintOutPin(TEXT("Out"));
const FName PaintMeshAttribute(TEXT("Mesh"));
// The link between the two nodes: a point's index into SavedPlacements, carried through the
// projection as metadata.
const FName PaintPlacementIndexAttribute(TEXT("PaintPlacementIndex"));
// The longest a node works in one call before it lets the frame go on.
constexpr double PaintSliceSeconds = 0.004;

// The one output of every painted-point node.
TArray<FPCGPinProperties> PaintPointsOutput()
{
    return {FPCGPinProperties(PaintOutPin, EPCGDataType::Point)};
}

// The paint field that owns the generating component, or null.
ARZ_PCGPaintField* PaintFieldOf(const FPCGContext& Context)
{
    const UPCGComponent* Component = Context.SourceComponent.Get();
    // Also null when the component belongs to another kind of actor, and the calling nodes then
    // cancel.
    return Component ? Cast<ARZ_PCGPaintField>(Component->GetOwner()) : nullptr;
}

// True when the call should end here and continue at the next one.
bool PaintSliceSpent(const FPCGContext& Context, double CallStart)
{
    // The loops ask this after handling an item, so each call makes progress even when its time is
    // already short.
    return Context.ShouldStop() || FPlatformTime::Seconds() - CallStart > PaintSliceSeconds;
}

// Stops the node's branch: it outputs nothing and the nodes below it are not run.
bool CancelPaintBranch(FPCGContext& Context)
{
    Context.OutputData.Reset();
    Context.OutputData.bCancelExecution = true;
    // True means finished, so the node is not called again.
    return true;
}

// A new output point data on "Out", with the painted-point attributes.
UPCGPointData* BeginPaintOutput(FRZ_PCGPaintContext& Context)
{
    UPCGPointData* Output = Context.NewData<UPCGPointData>();
    Context.OutputData.Add(Output, PaintOutPin);
    Context.OutputPointData = Output;
    // Later slices see this and go on filling the same data instead of adding a second output.
    Context.bInitialized = true;
    return Output;
}

// Adds a placement as saved: the composed transform, density 1, its seed and mesh.
FPCGPoint& AddPlacementPoint(UPCGPointData& Output, const ARZ_PCGPaintField& Field, const FRZ_PCGPaintPlacement& Placement)
{
    // The reference points into the array and holds only until the next point is added.
    FPCGPoint& Point = Output.GetMutablePoints().AddDefaulted_GetRef();
    Point.Transform = Field.ComposePlacement(Placement);
    Point.Density = 1.0f;
    Point.Seed = Placement.Seed;
    UPCGMetadata* Metadata = Output.MutableMetadata();
    // Each point needs its own entry, or the values written for it would have no place of their
    // own.
    Point.MetadataEntry = Metadata->AddEntry();
    if (auto* Mesh = Metadata->GetMutableTypedAttribute<FSoftObjectPath>(PaintMeshAttribute)) Mesh->SetValue(Point.MetadataEntry, Placement.Mesh.ToSoftObjectPath());
    return Point;
}

class FRZ_PCGPaintSamplerElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override { return CancelPaintBranch(*Context); }
};

class FRZ_PCGPaintSavedPointsElement : public IPCGElement
{
public:
    // ExecuteInternal casts the context to this type without a check, so the two must agree.
    TUniquePtr<FPCGContext> CreateContext() const override { return MakeUnique<FRZ_PCGPaintContext>(); }

protected:
    bool ExecuteInternal(FPCGContext* InContext) const override
    {
        FRZ_PCGPaintContext& Context = static_cast<FRZ_PCGPaintContext&>(*InContext);
        const double CallStart = FPlatformTime::Seconds();
        const ARZ_PCGPaintField* Field = PaintFieldOf(Context);
        // Checked again in every slice, since the field can change or go away between calls.
        if (!Field || !Field->bHasSavedPlacements || !Field->HasUsableScale()) return CancelPaintBranch(Context);
        if (!Context.bInitialized)
        {
            UPCGMetadata* Metadata = BeginPaintOutput(Context)->MutableMetadata();
            Metadata->CreateAttribute<FSoftObjectPath>(PaintMeshAttribute, FSoftObjectPath());
            // The default of -1 is no valid array index, so the filter drops a point that was
            // never given one.
            Metadata->CreateAttribute<int32>(PaintPlacementIndexAttribute, -1);
        }
        UPCGPointData& Output = *Context.OutputPointData;
        auto* PlacementIndex = Output.MutableMetadata()->GetMutableTypedAttribute<int32>(PaintPlacementIndexAttribute);
        const TArray<FRZ_PCGPaintPlacement>& Placements = Field->SavedPlacements;
        while (Context.NextInputIndex < Placements.Num())
        {
            // The cursor moves on before the work, so a slice that ends here neither repeats nor
            // skips a placement.
            const int32 Index = Context.NextInputIndex++;
            const FRZ_PCGPaintPlacement& Placement = Placements[Index];
            if (!Placement.bStaticMeshSurface)
            {
                FPCGPoint& Point = AddPlacementPoint(Output, *Field, Placement);
                // Turned to the saved surface, so that the projection can tell how far the terrain turned.
                Point.Transform.SetRotation(RZPCGPaint::RotationFromZAxis(Field->PlacementWorldNormal(Placement)));
                // The index counts in SavedPlacements, not in the output: for static, voxel, voxel
                // the two points carry 1 and 2.
                PlacementIndex->SetValue(Point.MetadataEntry, Index);
            }
            if (PaintSliceSpent(Context, CallStart)) return false;
        }
        return true;
    }
};

class FRZ_PCGPaintProjectionFilterElement : public IPCGElement
{
public:
    TUniquePtr<FPCGContext> CreateContext() const override { return MakeUnique<FRZ_PCGPaintContext>(); }

protected:
    bool ExecuteInternal(FPCGContext* InContext) const override
    {
        FRZ_PCGPaintContext& Context = static_cast<FRZ_PCGPaintContext&>(*InContext);
        const double CallStart = FPlatformTime::Seconds();
        ARZ_PCGPaintField* Field = PaintFieldOf(Context);
        const TArray<FPCGTaggedData> Inputs = Context.InputData.GetInputsByPin(PaintInPin);
        // No input, several inputs or data of another kind all cancel the branch, and the
        // static-mesh placements are then not restored either.
        const UPCGPointData* Input = Inputs.Num() == 1 ? Cast<UPCGPointData>(Inputs[0].Data) : nullptr;
        const UPCGMetadata* InputMetadata = Input ? Input->ConstMetadata() : nullptr;
        const FPCGMetadataAttribute<int32>* InputIndex = InputMetadata ? InputMetadata->GetConstTypedAttribute<int32>(PaintPlacementIndexAttribute) : nullptr;
        if (!Field || !InputIndex) return CancelPaintBranch(Context);
        if (!Context.bInitialized)
        {
            UPCGPointData* Output = BeginPaintOutput(Context);
            // Ties the output's metadata to the input's, so the entry keys in copied points still
            // lead to their mesh and index.
            Output->InitializeFromData(Input);
            // The restored static-mesh placements carry their mesh even when the input had none.
            Output->MutableMetadata()->CreateAttribute<FSoftObjectPath>(PaintMeshAttribute, FSoftObjectPath());
        }
        UPCGPointData& Output = *Context.OutputPointData;
        const TArray<FRZ_PCGPaintPlacement>& Placements = Field->SavedPlacements;
        // Squared once here to spare a square root for each point: a limit of 100 becomes 10000.
        const double MaxDistanceSquared = static_cast<double>(Field->MaxReprojectionDistance) * Field->MaxReprojectionDistance;

        const TArray<FPCGPoint>& Points = Input->GetPoints();
        while (Context.NextInputIndex < Points.Num())
        {
            const FPCGPoint& Point = Points[Context.NextInputIndex++];
            // A point with no density or a NaN transform gets INDEX_NONE, which fails the index
            // check below.
            const int32 Index = Point.Density > 0.0f && !Point.Transform.ContainsNaN() ? InputIndex->GetValueFromItemKey(Point.MetadataEntry) : INDEX_NONE;
            if (Placements.IsValidIndex(Index))
            {
                const FTransform Saved = Field->ComposePlacement(Placements[Index]);
                // LocalNormal need not have unit length, and the dot product below is a cosine
                // only for unit vectors. A zero normal stays zero, gives 0 and is rejected.
                const FVector Normal = Field->PlacementWorldNormal(Placements[Index]).GetSafeNormal(1e-8);
                const FVector Location = Point.Transform.GetLocation();
                const FVector Up = Point.Transform.GetRotation().GetUpVector();
                // 0.5 is the cosine of 60 degrees: terrain turned by 45 gives about 0.71 and is
                // kept, by 70 about 0.34 and is dropped. A move of exactly the maximum distance
                // still passes.
                if (FVector::DistSquared(Saved.GetLocation(), Location) <= MaxDistanceSquared && Normal.Dot(Up) >= 0.5)
                {
                    FPCGPoint& Kept = Output.GetMutablePoints().Add_GetRef(Point);
                    // Only the location comes from the projection; its rotation served the test
                    // above, and the painted rotation and scale are restored.
                    Kept.Transform = FTransform(Saved.GetRotation(), Location, Saved.GetScale3D());
                    ++Context.ReprojectedCount;
                }
            }
            if (PaintSliceSpent(Context, CallStart)) return false;
        }

        // Starts once all input points are done. It has its own cursor, so a resumed call passes
        // over the finished loop above and goes on here.
        while (Context.NextPlacementIndex < Placements.Num())
        {
            const FRZ_PCGPaintPlacement& Placement = Placements[Context.NextPlacementIndex++];
            if (Placement.bStaticMeshSurface) AddPlacementPoint(Output, *Field, Placement);
            if (PaintSliceSpent(Context, CallStart)) return false;
        }

        // Reached only in the last slice, so the field never shows partial counts.
        Field->VoxelReprojectedCount = Context.ReprojectedCount;
        // The output holds just the kept points and the static-mesh ones, so 9 points with 6
        // reprojected leave 3.
        Field->StaticMeshRetainedCount = Output.GetNumPoints() - Context.ReprojectedCount;
        return true;
    }
};
}

namespace RZPCGPaint
{
FQuat RotationFromZAxis(const FVector& Direction)
{
    const double Length = Direction.Size();
    const FVector Z = Length > 1e-8 ? Direction / Length : FVector(0.0, 0.0, 1.0);
    // The same basis as the engine's rotation-from-Z construction: X from the world up (or the world X
    // when Z is nearly vertical) crossed with Z.
    const FVector Up = std::fabs(Z.Z) < 1.0 - 1e-4 ? FVector(0.0, 0.0, 1.0) : FVector(1.0, 0.0, 0.0);
    // Up is chosen so that it is never parallel to Z, which keeps this cross product from
    // vanishing. For Z = (1, 0, 0) it gives X = (0, 1, 0), and then Y = (0, 0, 1).
    FVector X = Up ^ Z;
    X /= X.Size();
    // Already of unit length, because Z and X are unit vectors at right angles.
    const FVector Y = Z ^ X;
    return FQuat::MakeFromAxes(X, Y, Z);
}
}

TArray<FPCGPinProperties> URZ_PCGPaintSampler::InputPinProperties() const
{
    return {};
}

TArray<FPCGPinProperties> URZ_PCGPaintSampler::OutputPinProperties() const
{
    return PaintPointsOutput();
}

FPCGElementPtr URZ_PCGPaintSampler::CreateElement() const
{
    return MakeShared<FRZ_PCGPaintSamplerElement>();
}

TArray<FPCGPinProperties> URZ_PCGPaintSavedPoints::InputPinProperties() const
{
    // No input pin: the points come from the field that owns the generating component.
    return {};
}

TArray<FPCGPinProperties> URZ_PCGPaintSavedPoints::OutputPinProperties() const
{
    return PaintPointsOutput();
}

FPCGElementPtr URZ_PCGPaintSavedPoints::CreateElement() const
{
    return MakeShared<FRZ_PCGPaintSavedPointsElement>();
}

TArray<FPCGPinProperties> URZ_PCGPaintProjectionFilter::InputPinProperties() const
{
    FPCGPinProperties Pin(PaintInPin, EPCGDataType::Point);
    // The filter has nothing to work on without the projected points, so the pin must be
    // connected.
    Pin.SetRequiredPin();
    return {Pin};
}

TArray<FPCGPinProperties> URZ_PCGPaintProjectionFilter::OutputPinProperties() const
{
    return PaintPointsOutput();
}

FPCGElementPtr URZ_PCGPaintProjectionFilter::CreateElement() const
{
    return MakeShared<FRZ_PCGPaintProjectionFilterElement>();
}

IMPLEMENT_CLASS(URZ_PCGPaintSampler);
IMPLEMENT_CLASS(URZ_PCGPaintSavedPoints);
IMPLEMENT_CLASS(URZ_PCGPaintProjectionFilter);
