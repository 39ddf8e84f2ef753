/*
 * Keeps transforms and custom floats for mesh instances, and control points for splines. Instance
 * transforms are stored relative to the component, and PerInstanceSMCustomData is one flat array
 * with NumCustomDataFloats floats per instance in the same order, so adding and removing an
 * instance change both arrays together. Batch adding goes through the single add and then
 * SetCustomData. Spline points are kept in local space and converted through the component
 * transform on the way in and out.
 */
#include "Components/FoliageInstancedStaticMeshComponent.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/SplineComponent.h"
#include "Engine/StaticMesh.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UInstancedStaticMeshComponent);
IMPLEMENT_CLASS(UHierarchicalInstancedStaticMeshComponent);
IMPLEMENT_CLASS(UFoliageInstancedStaticMeshComponent);
IMPLEMENT_CLASS(USplineComponent);

// Unites the mesh box as placed by each instance transform followed by LocalToWorld. With no mesh,
// an invalid mesh box or no instances, the result is a default FBox.
FBox UInstancedStaticMeshComponent::CalcMeshBounds(const FTransform& LocalToWorld) const
{
    const FBox MeshBox = StaticMesh ? StaticMesh->GetBoundingBox() : FBox();
    FBox Bounds;
    if (!MeshBox.IsValid) return Bounds;
    for (const FTransform& Instance : Instances) Bounds += MeshBox.TransformBy(Instance * LocalToWorld);
    return Bounds;
}

int32 UInstancedStaticMeshComponent::AddInstance(const FTransform& InstanceTransform, bool bWorldSpace)
{
    const FTransform Relative = bWorldSpace ? InstanceTransform.GetRelativeTransform(GetComponentTransform()) : InstanceTransform;
    // The zeroed floats keep the flat array in step with Instances; SetCustomData can fill them
    // afterwards.
    PerInstanceSMCustomData.AddZeroed(NumCustomDataFloats);
    return Instances.Add(Relative);
}

// Changing the count discards all custom data, even if the count stays the same. Negative counts
// become 0. With 3 instances and a count of 2, the array ends up holding 6 zeros.
void UInstancedStaticMeshComponent::SetNumCustomDataFloats(int32 InNumCustomDataFloats)
{
    NumCustomDataFloats = InNumCustomDataFloats > 0 ? InNumCustomDataFloats : 0;
    PerInstanceSMCustomData.Reset();
    PerInstanceSMCustomData.SetNumZeroed(Instances.Num() * NumCustomDataFloats);
}

bool UInstancedStaticMeshComponent::SetCustomData(int32 InstanceIndex, TArrayView<const float> CustomData, bool bMarkRenderStateDirty)
{
    // A view shorter than the count is accepted and overwrites only the leading floats; a longer
    // one would spill into the next instance's data and is refused.
    if (!HoldsCustomDataOf(InstanceIndex) || CustomData.Num() > NumCustomDataFloats) return false;
    // Widened before the multiplication so that a large index times the count does not overflow
    // int32. With 3 floats per instance, instance 2 starts at float 6.
    float* Target = PerInstanceSMCustomData.GetData() + static_cast<SIZE_T>(InstanceIndex) * NumCustomDataFloats;
    for (int32 Index = 0; Index < CustomData.Num(); ++Index) Target[Index] = CustomData[Index];
    if (bMarkRenderStateDirty) MarkRenderStateDirty();
    return true;
}

TArrayView<const float> UInstancedStaticMeshComponent::GetCustomData(int32 InstanceIndex) const
{
    if (!HoldsCustomDataOf(InstanceIndex) || NumCustomDataFloats == 0) return {};
    return TArrayView<const float>(PerInstanceSMCustomData.GetData() + static_cast<SIZE_T>(InstanceIndex) * NumCustomDataFloats, NumCustomDataFloats);
}

TArray<int32> UInstancedStaticMeshComponent::AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices, bool bWorldSpace,
                                                          bool bUpdateNavigation)
{
    FInstancedStaticMeshCustomDataBlock NoData;
    return UInstancedStaticMeshComponent::AddInstances(InstanceTransforms, bShouldReturnIndices, NoData, bWorldSpace, bUpdateNavigation);
}

TArray<int32> UInstancedStaticMeshComponent::AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices,
                                                          FInstancedStaticMeshCustomDataBlock& CustomData, bool bWorldSpace, bool bUpdateNavigation)
{
    TArray<int32> NewIndices;
    if (bShouldReturnIndices) NewIndices.Reserve(InstanceTransforms.Num());
    // The block's own float count is the stride for reading, while Copied is what fits this
    // component. With 4 floats in the block and 2 here, position 3 reads floats 12 and 13.
    const int32 BlockFloats = CustomData.NumCustomDataFloats > 0 ? CustomData.NumCustomDataFloats : 0;
    const int32 Copied = FMath::Min(BlockFloats, NumCustomDataFloats);
    for (int32 Position = 0; Position < InstanceTransforms.Num(); ++Position)
    {
        // The class-qualified call bypasses virtual dispatch, so the instance is added by this
        // class's own AddInstance.
        const int32 Added = UInstancedStaticMeshComponent::AddInstance(InstanceTransforms[Position], bWorldSpace);
        if (bShouldReturnIndices) NewIndices.Add(Added);
        const int64 Start = static_cast<int64>(Position) * BlockFloats;
        // A position whose floats are not wholly inside the block keeps the zeros from
        // AddInstance.
        if (Copied > 0 && Start + Copied <= CustomData.CustomData.Num())
        {
            SetCustomData(Added, TArrayView<const float>(CustomData.CustomData.GetData() + Start, Copied));
        }
    }
    return NewIndices;
}

// With bSupportRemoveAtSwap the last instance moves into the gap; otherwise all later ones shift
// down by one. Removing 1 of 4 turns instance 3 into 1 in the first case, and 2 and 3 into 1 and 2
// in the second.
bool UInstancedStaticMeshComponent::RemoveInstance(int32 InstanceIndex)
{
    if (!Instances.IsValidIndex(InstanceIndex)) return false;
    const int32 Last = Instances.Num() - 1;
    if (bSupportRemoveAtSwap && InstanceIndex != Last)
    {
        Instances[InstanceIndex] = Instances[Last];
        for (int32 Float = 0; Float < NumCustomDataFloats; ++Float)
        {
            PerInstanceSMCustomData[InstanceIndex * NumCustomDataFloats + Float] = PerInstanceSMCustomData[Last * NumCustomDataFloats + Float];
        }
        // The last instance now exists twice, so both removals below drop the trailing copy.
        InstanceIndex = Last;
    }
    Instances.RemoveAt(InstanceIndex);
    if (NumCustomDataFloats > 0) PerInstanceSMCustomData.RemoveAt(InstanceIndex * NumCustomDataFloats, NumCustomDataFloats);
    return true;
}

bool UInstancedStaticMeshComponent::GetInstanceTransform(int32 InstanceIndex, FTransform& OutTransform, bool bWorldSpace) const
{
    // On a bad index OutTransform is left untouched.
    if (!Instances.IsValidIndex(InstanceIndex)) return false;
    OutTransform = bWorldSpace ? Instances[InstanceIndex] * GetComponentTransform() : Instances[InstanceIndex];
    return true;
}

void USplineComponent::AddSplinePoint(const FVector& Location, ESplineCoordinateSpace Space, const FRotator& Rotation, const FVector& Scale)
{
    FPoint Point;
    if (Space == ESplineCoordinateSpace::World)
    {
        const FTransform& ToWorld = GetComponentTransform();
        Point.Location = ToWorld.InverseTransformPosition(Location);
        // Undoes the left multiplication by the component rotation that GetRotationAtSplinePoint
        // applies for world space.
        Point.Rotation = (ToWorld.GetRotation().Inverse() * Rotation.Quaternion()).Rotator();
    }
    else
    {
        Point.Location = Location;
        Point.Rotation = Rotation;
    }
    Point.Scale = Scale;
    Points.Add(Point);
}

// Clamps instead of failing: with 4 points, -1 gives the first and 9 the last. The pointer leads
// into Points, so it must not be held across an AddSplinePoint, which may reallocate the array.
const USplineComponent::FPoint* USplineComponent::FindPoint(int32 PointIndex) const
{
    if (Points.IsEmpty()) return nullptr;
    return &Points[FMath::Clamp(PointIndex, 0, Points.Num() - 1)];
}

FVector USplineComponent::GetLocationAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace Space) const
{
    const FPoint* Point = FindPoint(PointIndex);
    // An empty spline gives the zero vector in both spaces, not the component's location.
    if (!Point) return FVector::ZeroVector;
    return Space == ESplineCoordinateSpace::World ? GetComponentTransform().TransformPosition(Point->Location) : Point->Location;
}

FRotator USplineComponent::GetRotationAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace Space) const
{
    const FPoint* Point = FindPoint(PointIndex);
    if (!Point) return FRotator::ZeroRotator;
    return Space == ESplineCoordinateSpace::World ? (GetComponentTransform().GetRotation() * Point->Rotation.Quaternion()).Rotator() : Point->Rotation;
}

FVector USplineComponent::GetScaleAtSplinePoint(int32 PointIndex) const
{
    const FPoint* Point = FindPoint(PointIndex);
    return Point ? Point->Scale : FVector::OneVector;
}
