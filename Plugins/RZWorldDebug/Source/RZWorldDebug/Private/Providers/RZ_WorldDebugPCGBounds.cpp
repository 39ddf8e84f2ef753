/*
 * Appends to one PCG entry a comparison of up to three boxes: the one passed in, the one the PCG
 * helper computes at this moment, and the world box of the owning volume's brush. The finiteness
 * test decides which boxes take part, and the provider uses the same test to decide placement. The
 * owner's primitives then pass one by one through a check whose shared counters become the last
 * facts. That part is skipped for a missing owner or a partition actor.
 */
#include "Providers/RZ_WorldDebugPCGBounds.h"

#include "Capture/RZ_WorldDebugDetails.h"
#include "Components/PrimitiveComponent.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Volume.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "PCGComponent.h"
#include "PCGPartitionActor.h"

#include <algorithm>

bool IsFiniteWorldDebugBox(const FBox& Box)
{
    // ContainsNaN on a vector rejects infinities as well as NaN, so no separate test is needed for
    // them.
    return Box.IsValid && !Box.Min.ContainsNaN() && !Box.Max.ContainsNaN();
}

void DescribeWorldDebugPCGBounds(const UPCGComponent& Component, const FBox& Bounds, FRZ_WorldDebugEntry& Entry)
{
    AActor* Owner = Component.GetOwner();
    AddWorldDebugBoundsFacts(Entry, TEXT("PCG"), Bounds);
    Entry.AddFact(TEXT("PCG bounds timing"), Component.GetGenerationTaskId() != InvalidPCGTaskId ? TEXT("Task cache") : TEXT("Live components"));

    const FBox Current = PCGHelpers::GetGridBounds(Owner, &Component);
    AddWorldDebugBoundsFacts(Entry, TEXT("Current helper"), Current);
    // A distance needs both boxes: the captured one may be unset (an unplaced component).
    if (IsFiniteWorldDebugBox(Current) && IsFiniteWorldDebugBox(Bounds))
    {
        // Takes the larger shift of the two opposite corners. If Min agrees and Max is off by (3,
        // 4, 0), the fact reads 5.000.
        const double Distance = std::max(FVector::Dist(Bounds.Max, Current.Max), FVector::Dist(Bounds.Min, Current.Min));
        Entry.AddFact(TEXT("PCG vs current (cm)"), FString::Printf(TEXT("%.3f"), Distance));
    }

    FBox BrushBox;
    const AVolume* Brush = Cast<AVolume>(Owner);
    const UBrushComponent* Shape = Brush ? Brush->GetBrushComponent() : nullptr;
    if (IsValid(Shape) && Shape->IsRegistered()) BrushBox = Shape->CalcBounds(Shape->GetComponentTransform());
    const bool bBrush = IsFiniteWorldDebugBox(BrushBox);
    // Assigned in both cases, so a value the provider set earlier on the entry is replaced by the
    // result of this fresh measurement.
    Entry.PCG.bPCGBrushBounds = bBrush;
    if (bBrush)
    {
        Entry.PCG.PCGBrushCenter = BrushBox.GetCenter();
        Entry.PCG.PCGBrushExtent = BrushBox.GetExtent();
        AddWorldDebugBoundsFacts(Entry, TEXT("Brush"), BrushBox, FName(TEXT("pcg.brush.center")), FName(TEXT("pcg.brush.size")));
        Entry.AddFact(TEXT("Brush component"), Shape->GetPathName());
        Entry.AddFact(TEXT("PCG - brush center (cm)"), WorldDebugVectorText(Bounds.GetCenter() - BrushBox.GetCenter()));
        // Signed, PCG minus brush: a PCG width of 1000 against a brush width of 800 gives 200, so
        // positive means the PCG box is larger.
        Entry.AddFact(TEXT("PCG - brush size (cm)"), WorldDebugVectorText(Bounds.GetSize() - BrushBox.GetSize()));
    }

    if (!Owner || Cast<APCGPartitionActor>(Owner)) return;
    FRZ_WorldDebugExtenderCheck Check;
    // The check points at the caller's entry and lives only for this call.
    Check.Observation = &Entry;
    Check.BrushBox = BrushBox;
    // The stand-in has no child actors: the owner's own primitives are all there is.
    for (UActorComponent* Owned : Owner->GetComponents())
    {
        if (const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Owned)) CheckWorldDebugBoundsExtender(Check, Primitive);
    }
    Entry.AddFact(TEXT("Bounds contributors"), FString::FromInt(Check.Contributors));
    Entry.AddFact(TEXT("PCG-tagged excluded"), FString::FromInt(Check.Excluded));
    Entry.AddFact(TEXT("Beyond brush"), bBrush ? FString::FromInt(Check.Extenders) : FString(TEXT("No brush")));
    if (Check.Extenders > RZWorldDebug::DescribedExtenderLimit)
    {
        Entry.AddFact(TEXT("Extender details omitted"), FString::FromInt(Check.Extenders - RZWorldDebug::DescribedExtenderLimit));
    }
}
