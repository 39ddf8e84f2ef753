#include "Providers/RZ_WorldDebugPCGBounds.h"

#include "Components/PrimitiveComponent.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Volume.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "PCGComponent.h"
#include "PCGPartitionActor.h"

#include <algorithm>

namespace
{
constexpr int32 MaxExtenderDetails = 16;

void AddBoundsFact(FRZ_WorldDebugEntry& Entry, const FString& Label, const FString& Value, FName Id = NAME_None)
{
    FRZ_WorldDebugFact& Fact = Entry.Facts.Emplace_GetRef(Label, Value);
    Fact.Id = Id;
}

// The box a primitive takes up: its collision shape and its mesh together.
FBox PrimitiveBox(const UPrimitiveComponent& Primitive)
{
    const FTransform& Transform = Primitive.GetComponentTransform();
    FBox Box = Primitive.CalcBounds(Transform);
    const FBox Mesh = Primitive.CalcMeshBounds(Transform);
    if (Mesh.IsValid) Box = Box.IsValid ? Box + Mesh : Mesh;
    return Box;
}

bool IsInsideOrOnBox(const FBox& Inner, const FBox& Outer)
{
    return Inner.Min.X >= Outer.Min.X && Inner.Min.Y >= Outer.Min.Y && Inner.Min.Z >= Outer.Min.Z && Inner.Max.X <= Outer.Max.X &&
           Inner.Max.Y <= Outer.Max.Y && Inner.Max.Z <= Outer.Max.Z;
}
}

FString FormatWorldDebugPCGVector(const FVector& Value)
{
    return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Value.X, Value.Y, Value.Z);
}

bool IsFiniteWorldDebugBox(const FBox& Box)
{
    return Box.IsValid && !Box.Min.ContainsNaN() && !Box.Max.ContainsNaN();
}

void AddWorldDebugPCGBoxFacts(FRZ_WorldDebugEntry& Entry, const FString& Label, const FBox& Box, FName CenterId, FName SizeId)
{
    if (!IsFiniteWorldDebugBox(Box)) return;
    AddBoundsFact(Entry, Label + TEXT(" min (cm)"), FormatWorldDebugPCGVector(Box.Min));
    AddBoundsFact(Entry, Label + TEXT(" max (cm)"), FormatWorldDebugPCGVector(Box.Max));
    AddBoundsFact(Entry, Label + TEXT(" center (cm)"), FormatWorldDebugPCGVector(Box.GetCenter()), CenterId);
    AddBoundsFact(Entry, Label + TEXT(" size (cm)"), FormatWorldDebugPCGVector(Box.GetSize()), SizeId);
}

void DescribeWorldDebugPCGBounds(const UPCGComponent& Component, const FBox& Bounds, FRZ_WorldDebugEntry& Entry)
{
    AActor* Owner = Component.GetOwner();
    AddWorldDebugPCGBoxFacts(Entry, TEXT("PCG"), Bounds);
    Entry.AddFact(TEXT("PCG bounds timing"), Component.GetGenerationTaskId() != InvalidPCGTaskId ? TEXT("Task cache") : TEXT("Live components"));

    const FBox Current = PCGHelpers::GetGridBounds(Owner, &Component);
    AddWorldDebugPCGBoxFacts(Entry, TEXT("Current helper"), Current);
    // A distance needs both boxes: the captured one may be unset (an unplaced component).
    if (IsFiniteWorldDebugBox(Current) && IsFiniteWorldDebugBox(Bounds))
    {
        const double Distance = std::max(FVector::Dist(Bounds.Max, Current.Max), FVector::Dist(Bounds.Min, Current.Min));
        Entry.AddFact(TEXT("PCG vs current (cm)"), FString::Printf(TEXT("%.3f"), Distance));
    }

    FBox BrushBox;
    const AVolume* Brush = Cast<AVolume>(Owner);
    const UBrushComponent* Shape = Brush ? Brush->GetBrushComponent() : nullptr;
    if (IsValid(Shape) && Shape->IsRegistered()) BrushBox = Shape->CalcBounds(Shape->GetComponentTransform());
    const bool bBrush = IsFiniteWorldDebugBox(BrushBox);
    Entry.PCG.bPCGBrushBounds = bBrush;
    if (bBrush)
    {
        Entry.PCG.PCGBrushCenter = BrushBox.GetCenter();
        Entry.PCG.PCGBrushExtent = BrushBox.GetExtent();
        AddWorldDebugPCGBoxFacts(Entry, TEXT("Brush"), BrushBox, FName(TEXT("pcg.brush.center")), FName(TEXT("pcg.brush.size")));
        Entry.AddFact(TEXT("Brush component"), Shape->GetPathName());
        Entry.AddFact(TEXT("PCG - brush center (cm)"), FormatWorldDebugPCGVector(Bounds.GetCenter() - BrushBox.GetCenter()));
        Entry.AddFact(TEXT("PCG - brush size (cm)"), FormatWorldDebugPCGVector(Bounds.GetSize() - BrushBox.GetSize()));
    }

    if (!Owner || Cast<APCGPartitionActor>(Owner)) return;
    int32 Contributors = 0;
    int32 Excluded = 0;
    int32 Beyond = 0;
    const FName GeneratedTag(TEXT("PCG Generated Component"));
    for (UActorComponent* Owned : Owner->GetComponents())
    {
        const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Owned);
        if (!Primitive) continue;
        if (Primitive->ComponentTags.Contains(GeneratedTag))
        {
            ++Excluded;
            continue;
        }
        ++Contributors;
        if (!bBrush) continue;
        const FBox Box = PrimitiveBox(*Primitive);
        if (Box.IsValid && !IsInsideOrOnBox(Box, BrushBox)) ++Beyond;
    }
    Entry.AddFact(TEXT("Bounds contributors"), FString::FromInt(Contributors));
    Entry.AddFact(TEXT("PCG-tagged excluded"), FString::FromInt(Excluded));
    Entry.AddFact(TEXT("Beyond brush"), bBrush ? FString::FromInt(Beyond) : FString(TEXT("No brush")));
    if (Beyond > MaxExtenderDetails) Entry.AddFact(TEXT("Extender details omitted"), FString::FromInt(Beyond - MaxExtenderDetails));
}
