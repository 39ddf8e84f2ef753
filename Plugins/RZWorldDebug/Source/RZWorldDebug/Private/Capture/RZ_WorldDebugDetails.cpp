// The detail writers of one observation (see RZ_WorldDebugDetails.h).

#include "Capture/RZ_WorldDebugDetails.h"

#include "Components/PrimitiveComponent.h"
#include "Elements/PCGStaticMeshSpawner.h"

#include <cmath>

namespace
{
// One NaN or infinite coordinate is enough to fail, which lets callers drop a broken box before it
// is compared or printed.
bool IsFiniteDetailVector(const FVector& Vector)
{
    return std::isfinite(Vector.X) && std::isfinite(Vector.Y) && std::isfinite(Vector.Z);
}

void AddDetailFact(TArray<FRZ_WorldDebugFact>& Facts, FString Label, FString Value, FName Id = NAME_None)
{
    FRZ_WorldDebugFact& Fact = Facts.Emplace_GetRef(MoveTemp(Label), MoveTemp(Value));
    Fact.Id = Id;
}

// The component's bounds as the actor's bounds count them: the box around its shape and its mesh
// where it stands, or its origin with no extent when it has neither.
void ExtenderBounds(const UPrimitiveComponent& Component, FVector& OutOrigin, FVector& OutExtent)
{
    const FTransform Placement = Component.GetComponentTransform();
    FBox Bounds = Component.CalcBounds(Placement);
    const FBox Mesh = Component.CalcMeshBounds(Placement);
    // When only the mesh box is valid the sum becomes that box, so a component without a shape
    // still gets real bounds.
    if (Mesh.IsValid) Bounds += Mesh;
    if (!Bounds.IsValid)
    {
        OutOrigin = Placement.GetLocation();
        OutExtent = FVector::ZeroVector;
        return;
    }
    Bounds.GetCenterAndExtents(OutOrigin, OutExtent);
}

// The faces count as inside, and any NaN coordinate makes the test fail.
bool IsInsideBrush(const FVector& Point, const FBox& Box)
{
    return Point.X >= Box.Min.X && Point.X <= Box.Max.X && Point.Y >= Box.Min.Y && Point.Y <= Box.Max.Y && Point.Z >= Box.Min.Z && Point.Z <= Box.Max.Z;
}
}

FString WorldDebugVectorText(const FVector& Vector)
{
    return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Vector.X, Vector.Y, Vector.Z);
}

void AddWorldDebugBoundsFacts(FRZ_WorldDebugEntry& Observation, const FString& Prefix, const FBox& Box, FName CenterId, FName SizeId)
{
    // The facts are written as a full set or not at all, so a reader never meets a min without its
    // max.
    if (!Box.IsValid || !IsFiniteDetailVector(Box.Min) || !IsFiniteDetailVector(Box.Max)) return;
    AddDetailFact(Observation.Facts, Prefix + TEXT(" min (cm)"), WorldDebugVectorText(Box.Min));
    AddDetailFact(Observation.Facts, Prefix + TEXT(" max (cm)"), WorldDebugVectorText(Box.Max));
    // A box from X=-100 to X=300 gives center 100 and size 400.
    AddDetailFact(Observation.Facts, Prefix + TEXT(" center (cm)"), WorldDebugVectorText((Box.Min + Box.Max) * 0.5), CenterId);
    AddDetailFact(Observation.Facts, Prefix + TEXT(" size (cm)"), WorldDebugVectorText(Box.Max - Box.Min), SizeId);
}

// Tests one component against the brush box and adds the outcome to Check. The excluded tag is
// looked at first, so a tagged component raises Excluded and never Contributors.
void CheckWorldDebugBoundsExtender(FRZ_WorldDebugExtenderCheck& Check, const UPrimitiveComponent* Component)
{
    if (!Component) return;
    if (Component->ComponentTags.Contains(UPCGStaticMeshSpawnerSettings::GeneratedComponentTag))
    {
        ++Check.Excluded;
        return;
    }
    ++Check.Contributors;
    // The component already counts as a contributor here; without an observation or brush bounds
    // there is just nothing to compare it with.
    if (!Check.Observation || !Check.Observation->PCG.bPCGBrushBounds) return;

    FVector Origin;
    FVector Extent;
    ExtenderBounds(*Component, Origin, Extent);
    const FVector Min = Origin - Extent;
    const FVector Max = Origin + Extent;
    if (!IsFiniteDetailVector(Min) || !IsFiniteDetailVector(Max)) return;
    // Two opposite corners inside an axis-aligned box put the whole component inside. With a brush
    // from 0 to 100, a component from 90 to 100 passes, while one from 90 to 101 extends it.
    if (IsInsideBrush(Min, Check.BrushBox) && IsInsideBrush(Max, Check.BrushBox)) return;

    ++Check.Extenders;
    // The count goes on past the limit, so Extenders stays the full total although later ones get
    // no facts.
    if (Check.Extenders > RZWorldDebug::DescribedExtenderLimit) return;
    const FString Label = FString::Printf(TEXT("Extender %d"), Check.Extenders);
    TArray<FRZ_WorldDebugFact>& Facts = Check.Observation->Facts;
    AddDetailFact(Facts, Label, Component->GetPathName());
    AddDetailFact(Facts, Label + TEXT(" class"), Component->GetClass()->GetPathName());
    AddDetailFact(Facts, Label + TEXT(" registered"), Component->IsRegistered() ? TEXT("Yes") : TEXT("No"));
    AddDetailFact(Facts, Label + TEXT(" min (cm)"), WorldDebugVectorText(Min));
    AddDetailFact(Facts, Label + TEXT(" max (cm)"), WorldDebugVectorText(Max));
}

void AddWorldDebugLocationRule(FRZ_WorldDebugEntry& Observation, uint8 Kind, const FVector& Position, const FVector2D& Extent, double Radius,
                               FString&& Label)
{
    // The label is moved out before the limit is checked, so the caller's string is consumed even
    // when the rule is dropped and only counted as omitted.
    FString Consumed = MoveTemp(Label);
    FRZ_WorldDebugLocationData& Location = Observation.Location;
    if (Location.LocationRules.Num() >= RZWorldDebug::LocationRuleLimit)
    {
        ++Location.LocationRulesOmitted;
        return;
    }
    FRZ_WorldDebugLocationRule& Rule = Location.LocationRules.AddDefaulted_GetRef();
    Rule.Kind = Kind;
    Rule.Position = Position;
    Rule.Extent = Extent;
    Rule.Radius = Radius;
    Rule.Label = MoveTemp(Consumed);
}

// Unlike the rules, summary lines have no limit and no omitted count.
void AddWorldDebugLocationSummary(FRZ_WorldDebugEntry& Observation, FString Label, FString Value)
{
    Observation.Location.LocationRuleSummary.Emplace(MoveTemp(Label), MoveTemp(Value));
}
