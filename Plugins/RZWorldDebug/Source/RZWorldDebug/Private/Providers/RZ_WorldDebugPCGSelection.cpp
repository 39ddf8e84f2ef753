/*
 * Decides which PCG components may show content for the selected keys and how much of a fixed
 * budget each may sample, then hands the sampled outputs back to the selected entries. Prepare
 * runs first: it matches components to keys, drops those without managed items and splits the
 * budget by key and then by component. BeginComponent then points the shared Scan at one component
 * at a time, with the shares Prepare stored for it. Attribute runs last, since it reads the
 * content and counters that the scan gathered over the whole capture.
 */
#include "Providers/RZ_WorldDebugPCGSelection.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Volume.h"
#include "PCGComponent.h"
#include "PCGManagedResource.h"
#include "PCGPartitionActor.h"
#include "Providers/RZ_WorldDebugPCGBounds.h"

#include <algorithm>
#include <cmath>

namespace
{
// IsValid comes first, so a null owner gives false instead of being dereferenced by the later
// checks.
bool IsLiveOwner(const AActor* Actor)
{
    return IsValid(Actor) && !Actor->IsTemplate() && !Actor->IsActorBeingDestroyed();
}

// The box a component's content may be looked for in; invalid when it cannot be worked out.
FBox ContentBounds(const UPCGComponent& Component, const UPCGComponent* Original, bool bOriginalAvailable)
{
    const AActor* Owner = Component.GetOwner();
    if (const AVolume* Brush = Cast<AVolume>(Owner))
    {
        // The shape's bounds are computed from its current component transform. A volume whose
        // shape is missing or unregistered yields an invalid box, which Prepare filters out, so
        // such a component can't match a biome by overlap.
        const UBrushComponent* Shape = Brush->GetBrushComponent();
        return IsValid(Shape) && Shape->IsRegistered() ? Shape->CalcBounds(Shape->GetComponentTransform()) : FBox();
    }
    if (!Component.bIsComponentLocal || bOriginalAvailable) return Component.GetGridBounds();
    // Reached only by a local component whose original is unavailable; the partition actor's own
    // fixed bounds then stand in for the grid bounds.
    if (const APCGPartitionActor* Partition = Cast<APCGPartitionActor>(Owner)) return Partition->GetFixedBounds();
    return FBox();
}

bool SquareOverlaps(const FRZ_WorldDebugEntry& Biome, const FBox& Box)
{
    // Half is the length of the XY extent, so the square holds the biome's footprint at whatever
    // yaw: an extent of 300 by 400 gives 500 on each side of the position. The test may therefore
    // accept a box that misses the real footprint. Z is ignored, and touching edges count as
    // overlap.
    const double Half = std::sqrt(Biome.Extent.X * Biome.Extent.X + Biome.Extent.Y * Biome.Extent.Y);
    return Biome.Position.X + Half >= Box.Min.X && Biome.Position.X - Half <= Box.Max.X && Biome.Position.Y + Half >= Box.Min.Y &&
           Biome.Position.Y - Half <= Box.Max.Y;
}

bool LessIgnoringCase(const FString& A, const FString& B)
{
    return A.Compare(B, ESearchCase::IgnoreCase) < 0;
}

void AddBudgetFact(FRZ_WorldDebugEntry& Entry, const TCHAR* Label, const FString& Value, const TCHAR* Id,
                   ERZ_WorldDebugSeverity Severity = ERZ_WorldDebugSeverity::Normal)
{
    FRZ_WorldDebugFact& Fact = Entry.Facts.Emplace_GetRef(Label, Value);
    // Without an Id the fact keeps its default one; the omitted and unscanned warnings in
    // Attribute rely on this.
    if (Id) Fact.Id = FName(Id);
    Fact.Severity = Severity;
}
}

int32 SplitWorldDebugPCGAllowance(int32 Total, int32 Count, int32 Index)
{
    // Guards the division and the modulo below against a zero count.
    if (Count <= 0) return 0;
    // The shares add up to exactly Total: 10 over 4 gives 3, 3, 2, 2. When Count exceeds Total,
    // the later indices get 0.
    return Total / Count + (Index < Total % Count ? 1 : 0);
}

void FRZ_WorldDebugPCGSelection::Prepare(UWorld& World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    const FRZ_WorldDebugQuery& Query = Frame.Query;
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        // Biomes must already be in the frame when Prepare runs; with no candidates the overlap
        // matching below is skipped and only directly selected components or originals match.
        if (Entry.Layer == ERZ_WorldDebugLayer::Biomes && Entry.bHasPosition && Query.IsSelected(Entry.Key)) Candidates.Add(Entry);
    }

    FRZ_WorldDebugCaptureContext& Context = Frame.GetCaptureContext(&World);
    TMap<FString, TArray<UPCGComponent*>> KeyComponents;
    const bool bGameWorld = IsWorldDebugGameWorld(&World);
    for (UPCGComponent* Component : Context.GetAllPCGComponents())
    {
        if (!IsValid(Component) || Component->IsTemplate() || Component->GetWorld() != &World) continue;
        const AActor* Owner = Component->GetOwner();
        if (!IsLiveOwner(Owner) || !Context.CanReadManagedResources(Component)) continue;

        TArray<FString> Keys;
        const FString Key = WorldDebugObjectKey(Component);
        if (Query.IsSelected(Key)) Keys.Add(Key);
        const APCGPartitionActor* Partition = Cast<APCGPartitionActor>(Owner);
        // A component that is not local is its own original. A local one is resolved through its
        // partition actor, and has none when its owner is of another class.
        const UPCGComponent* Original = Component->bIsComponentLocal ? (Partition ? Partition->GetOriginalComponent(Component) : nullptr) : Component;
        const AActor* OriginalOwner = IsValid(Original) ? Original->GetOwner() : nullptr;
        const bool bOriginalAvailable = OriginalOwner && Original->GetWorld() == &World && IsValid(OriginalOwner) && OriginalOwner->GetLevel();
        if (bOriginalAvailable)
        {
            const FString OriginalKey = WorldDebugObjectKey(Original);
            // Selecting an original component thus also brings in its partition cells. The
            // Contains check matters for a non-local component, whose own key and original key are
            // the same.
            if (Query.IsSelected(OriginalKey) && !Keys.Contains(OriginalKey)) Keys.Add(OriginalKey);
        }
        const USceneComponent* Root = Owner->GetRootComponent();
        // These conditions limit matching by biome overlap only; keys selected directly were added
        // above and stay even if the component is unregistered or outside the capture bounds. In a
        // game world the owner must also have begun play.
        if (!Candidates.IsEmpty() && Component->IsRegistered() && IsValid(Root) && Root->IsRegistered() && (!bGameWorld || Owner->HasActorBegunPlay()))
        {
            const FBox Box = ContentBounds(*Component, Original, bOriginalAvailable);
            const FVector Center = Box.GetCenter();
            const FVector Extent = Box.GetExtent();
            if (IsFiniteWorldDebugBox(Box) && IsInWorldDebugCaptureBounds(Bounds, FVector2D(Center.X, Center.Y), FVector2D(Extent.X, Extent.Y)))
            {
                for (const FRZ_WorldDebugEntry& Biome : Candidates)
                {
                    if (SquareOverlaps(Biome, Box) && !Keys.Contains(Biome.Key)) Keys.Add(Biome.Key);
                }
            }
        }
        if (Keys.IsEmpty()) continue;
        int32 Items = 0;
        Context.ForEachManagedResource(Component, [&Items](UPCGManagedResource& Resource) { CountPCGManagedItems(Items, &Resource); });
        // A component without items is left out before the split, so it neither takes a share from
        // the others nor keeps an otherwise empty key in the count.
        if (Items <= 0) continue;
        Scan.ItemCounts.Add(Component, Items);
        for (const FString& Matching : Keys) KeyComponents.FindOrAdd(Matching).Add(Component);
    }

    Scan.World = &World;
    // Scan holds the addresses of the frame's query and of this object's Content, so both must
    // stay in place while the scan is in use.
    Scan.Query = &Frame.Query;
    Scan.Content = &Content;
    Scan.Candidates = Candidates;

    TArray<FString> SortedKeys;
    KeyComponents.GetKeys(SortedKeys);
    // Map order is not a dependable order, so the keys are sorted before the split; the leftover
    // units then go to the same keys for the same selection.
    std::stable_sort(SortedKeys.GetData(), SortedKeys.GetData() + SortedKeys.Num(), LessIgnoringCase);
    const int32 KeyCount = SortedKeys.Num();
    for (int32 Index = 0; Index < KeyCount; ++Index)
    {
        FRZ_WorldDebugPCGAllowance Allowance;
        // The per-key cap binds up to eight keys: with 3 keys the split gives 171 or 170
        // references, cut to 64. With 9 keys the first eight get 57 and the last 56. What the cap
        // cuts off is not passed on to other keys.
        Allowance.References = std::min(SplitWorldDebugPCGAllowance(RZWorldDebugPCGBudget::References, KeyCount, Index), RZWorldDebugPCGBudget::ReferencesPerKey);
        Allowance.Transforms = std::min(SplitWorldDebugPCGAllowance(RZWorldDebugPCGBudget::Transforms, KeyCount, Index), RZWorldDebugPCGBudget::TransformsPerKey);
        Allowance.Markers = std::min(SplitWorldDebugPCGAllowance(RZWorldDebugPCGBudget::Markers, KeyCount, Index), RZWorldDebugPCGBudget::MarkersPerKey);
        KeyAllowances.Add(SortedKeys[Index], Allowance);

        TArray<UPCGComponent*>& Components = KeyComponents.FindChecked(SortedKeys[Index]);
        // Sorted by path for the same reason as the keys: the slot decides who gets the leftover
        // units.
        std::stable_sort(Components.GetData(), Components.GetData() + Components.Num(),
                         [](const UPCGComponent* A, const UPCGComponent* B) { return LessIgnoringCase(A->GetPathName(), B->GetPathName()); });
        const int32 Count = Components.Num();
        for (int32 Slot = 0; Slot < Count; ++Slot)
        {
            FRZ_WorldDebugPCGAllowance Share;
            // A share may be 0: 64 references over 100 components give 1 to the first 64 and 0 to
            // the rest, which still get an entry in ComponentAllowances.
            Share.References = SplitWorldDebugPCGAllowance(Allowance.References, Count, Slot);
            Share.Transforms = SplitWorldDebugPCGAllowance(Allowance.Transforms, Count, Slot);
            Share.Markers = SplitWorldDebugPCGAllowance(Allowance.Markers, Count, Slot);
            // A component matched by several keys holds a separate share for each of them.
            ComponentAllowances.FindOrAdd(Components[Slot]).Add(SortedKeys[Index], Share);
        }
    }
}

const FRZ_WorldDebugEntry* FRZ_WorldDebugPCGSelection::FindCandidateNear(const FBox& Box) const
{
    return FindEntryNearBox(Candidates, FBox2D(FVector2D(Box.Min.X, Box.Min.Y), FVector2D(Box.Max.X, Box.Max.Y)));
}

void FRZ_WorldDebugPCGSelection::BeginComponent(const UPCGComponent& Component, FRZ_WorldDebugEntry& Observation, bool bDetails, bool bSample)
{
    // The scan keeps plain addresses, so the observation and the component must not move or go
    // away while this component is being scanned.
    Scan.Observation = &Observation;
    Scan.Component = &Component;
    Scan.bDetails = bDetails;
    Scan.bSample = bSample;
    Scan.SampleLimit = GetSampleLimit(&Component);
    // Points into ComponentAllowances, or is null for a component without keys, so that map must
    // not change during the scan.
    Scan.Allowances = FindAllowances(&Component);
    Scan.ResetComponentMembers();
}

const TMap<FString, FRZ_WorldDebugPCGAllowance>* FRZ_WorldDebugPCGSelection::FindAllowances(const UPCGComponent* Component) const
{
    return ComponentAllowances.Find(Component);
}

int32 FRZ_WorldDebugPCGSelection::GetSampleLimit(const UPCGComponent* Component) const
{
    int32 Limit = 0;
    if (const TMap<FString, FRZ_WorldDebugPCGAllowance>* Allowances = FindAllowances(Component))
    {
        // Takes the maximum and not the sum: shares of 64 and 12 for two keys give a limit of 64.
        for (const auto& Pair : *Allowances) Limit = std::max(Limit, Pair.Value.References);
    }
    return Limit;
}

const FRZ_WorldDebugPCGAllowance* FRZ_WorldDebugPCGSelection::FindKeyAllowance(const FString& Key) const
{
    // The allowance of the whole key, before it is split among components; null when no component
    // with items matched the key.
    return KeyAllowances.Find(Key);
}

void FRZ_WorldDebugPCGSelection::Attribute(FRZ_WorldDebugFrame& Frame) const
{
    const FRZ_WorldDebugQuery& Query = Frame.Query;
    auto Takes = [&Query](const FRZ_WorldDebugEntry& Entry)
    {
        if (Entry.Key.IsEmpty() || !Query.IsSelected(Entry.Key)) return false;
        // A PCG entry qualifies only with a radius of zero or less, while a biome qualifies
        // whatever its radius.
        return Entry.Layer == ERZ_WorldDebugLayer::Biomes || (Entry.Layer == ERZ_WorldDebugLayer::PCG && Entry.Radius <= 0.0);
    };

    // Observation key -> its outputs, in the order they entered the container.
    TMap<FString, TArray<const FRZ_WorldDebugPCGOutput*>> ByKey;
    // ByKey stores pointers into Content.PCGContent, so that array must not change until the
    // copies below are made. An output attributed to several keys is listed under each.
    for (const FRZ_WorldDebugPCGOutput& Output : Content.PCGContent)
    {
        if (const TArray<FString>* Keys = Scan.AttributedTo.Find(Output.Key))
        {
            for (const FString& Key : *Keys) ByKey.FindOrAdd(Key).Add(&Output);
        }
    }

    for (FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        if (!Takes(Entry)) continue;
        const TArray<const FRZ_WorldDebugPCGOutput*>* Outputs = ByKey.Find(Entry.Key);
        const int32 Attributed = Outputs ? Outputs->Num() : 0;
        for (int32 Index = 0; Index < Attributed && Index < RZWorldDebugPCGBudget::OutputsPerObservation; ++Index) Entry.PCG.PCGContent.Add(*(*Outputs)[Index]);
        const TSet<FString>* Refused = Scan.Overflow.Find(Entry.Key);
        const bool bBiome = Entry.Layer == ERZ_WorldDebugLayer::Biomes;
        // Counts the outputs over the cap plus those refused for this key: 600 attributed and 20
        // refused give 600 + 20 - 512 = 108.
        Entry.PCG.PCGContentOmitted = Attributed + (Refused ? Refused->Num() : 0) - std::min(Attributed, RZWorldDebugPCGBudget::OutputsPerObservation);
        // The unresolved count belongs to the whole capture, so each entry taken here shows the
        // same number.
        Entry.PCG.PCGContentUnresolved = Content.PCGContentUnresolved;
        // A biome also counts as sampled when no component was in scope, whereas a PCG entry does
        // not. SelectionComponents is only read here, so it must be final before this call.
        Entry.PCG.bPCGContentSampled = Content.bPCGContentSampled || (bBiome && SelectionComponents == 0);

        Entry.AddFact(TEXT("Content scope"), bBiome ? TEXT("Observed PCG content / footprint XY overlap") : TEXT("Selected component and resolved partition cells"));
        if (const FRZ_WorldDebugPCGAllowance* Allowance = FindKeyAllowance(Entry.Key))
        {
            // True only at the full 512 markers, as Prepare caps the value there. Eight keys get
            // 4096 / 8 = 512 each and are full; nine get 456 or 455 and show the shared limit as a
            // warning.
            const bool bFull = Allowance->Markers > RZWorldDebugPCGBudget::MarkersPerKey - 1;
            AddBudgetFact(Entry, TEXT("Content budget"), bFull ? TEXT("Full per-object allowance") : TEXT("Shared limit active"), TEXT("pcg.content.budget.state"),
                          bFull ? ERZ_WorldDebugSeverity::Normal : ERZ_WorldDebugSeverity::Warning);
            AddBudgetFact(Entry, TEXT("Marker allowance"), FString::FromInt(Allowance->Markers), TEXT("pcg.content.budget.markers"));
            AddBudgetFact(Entry, TEXT("Transform allowance"), FString::FromInt(Allowance->Transforms), TEXT("pcg.content.budget.transforms"));
            AddBudgetFact(Entry, TEXT("Reference allowance"), FString::FromInt(Allowance->References), TEXT("pcg.content.budget.references"));
            AddBudgetFact(Entry, TEXT("Combined marker cap"), FString::FromInt(RZWorldDebugPCGBudget::Markers), TEXT("pcg.content.budget.totalMarkers"));
        }
        // This fact and those after it carry totals of the whole capture, not of the entry; the
        // two warnings appear only when their counter is above zero.
        Entry.AddFact(TEXT("Selection components"), FString::FromInt(SelectionComponents));
        Entry.AddFact(TEXT("Selection references sampled"), FString::FromInt(Scan.ItemsSampledTotal));
        if (Scan.ItemsOmittedWhileSampling > 0)
        {
            AddBudgetFact(Entry, TEXT("Selection references omitted"), FString::FromInt(Scan.ItemsOmittedWhileSampling), nullptr, ERZ_WorldDebugSeverity::Warning);
        }
        if (Scan.InstancesSkipped > 0)
        {
            AddBudgetFact(Entry, TEXT("Selection transforms unscanned"), FString::FromInt(Scan.InstancesSkipped), nullptr, ERZ_WorldDebugSeverity::Warning);
        }
    }
}
