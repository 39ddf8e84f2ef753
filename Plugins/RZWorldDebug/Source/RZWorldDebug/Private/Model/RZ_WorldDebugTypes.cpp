/*
 * Collects observations of a world into a frame and keeps their number within bounds.
 * AdmitObservation can turn an observation away early by layer and key, AddEntry applies the
 * query's filters and the limit per layer, and ApplyBudget then trims the whole frame to a total.
 * Selected keys get preference at each stage, and entries dropped for lack of room are counted per
 * layer. If an entry sink is set, entries go straight to it and bypass the filters and limits.
 */
#include "Model/RZ_WorldDebugTypes.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"

#include <algorithm>
#include <cmath>
#include <utility>

int32 RZWorldDebug::ClampObservationLimit(int32 Limit)
{
    return FMath::Clamp(Limit, MinObservationLimit, MaxObservationLimit);
}

bool RZWorldDebug::KeysEqual(const FString& A, const FString& B)
{
    return A.Equals(B, ESearchCase::IgnoreCase);
}

// An empty key is never selected, even while the query's own SelectedKey is empty. Without that
// first check, every unnamed entry would match an empty selection.
bool FRZ_WorldDebugQuery::IsSelected(const FString& Key) const
{
    if (Key.IsEmpty()) return false;
    if (RZWorldDebug::KeysEqual(Key, SelectedKey)) return true;
    for (const FString& Selected : SelectedKeys)
    {
        if (RZWorldDebug::KeysEqual(Key, Selected)) return true;
    }
    return false;
}

// Splits at the first ": " only, so "State: Active: yes" gives the label "State" and the value
// "Active: yes". Text without the separator becomes the value as a whole.
FRZ_WorldDebugFact::FRZ_WorldDebugFact(const FString& Text)
{
    const int32 Separator = Text.Find(TEXT(": "), ESearchCase::CaseSensitive);
    if (Separator == INDEX_NONE)
    {
        Value = Text;
        return;
    }
    Label = Text.Left(Separator);
    // Skips the two characters of the separator.
    Value = Text.Mid(Separator + 2);
}

// Builds a default entry first and then uses the move assignment, so the list of members is kept
// in one place.
FRZ_WorldDebugEntry::FRZ_WorldDebugEntry(FRZ_WorldDebugEntry&& Other) noexcept
{
    *this = MoveTemp(Other);
}

// Moves member by member, so a new member has to be added here by hand or it will not travel with
// the entry.
FRZ_WorldDebugEntry& FRZ_WorldDebugEntry::operator=(FRZ_WorldDebugEntry&& Other) noexcept
{
    // Needed because the second half empties the source, which would wipe the entry on a
    // self-move.
    if (this == &Other) return *this;
    PCG = MoveTemp(Other.PCG);
    Replication = MoveTemp(Other.Replication);
    Location = MoveTemp(Other.Location);
    Population = MoveTemp(Other.Population);
    Spatial = MoveTemp(Other.Spatial);
    Key = MoveTemp(Other.Key);
    ReceiptKey = MoveTemp(Other.ReceiptKey);
    Label = MoveTemp(Other.Label);
    ContextName = MoveTemp(Other.ContextName);
    ContentSummary = MoveTemp(Other.ContentSummary);
    StatsRowKey = MoveTemp(Other.StatsRowKey);
    StatsActive = Other.StatsActive;
    UnavailableNote = MoveTemp(Other.UnavailableNote);
    RuleIds = MoveTemp(Other.RuleIds);
    bStatsSummary = Other.bStatsSummary;
    FeaturePath = MoveTemp(Other.FeaturePath);
    bTerrainSpline = Other.bTerrainSpline;
    Layer = Other.Layer;
    State = Other.State;
    bCampDetail = Other.bCampDetail;
    Position = Other.Position;
    Extent = Other.Extent;
    Yaw = Other.Yaw;
    Radius = Other.Radius;
    OuterRadius = Other.OuterRadius;
    bHasPosition = Other.bHasPosition;
    bCell = Other.bCell;
    bActive = Other.bActive;
    bDemanded = Other.bDemanded;
    Grid = MoveTemp(Other.Grid);
    Parent = MoveTemp(Other.Parent);
    Requesters = MoveTemp(Other.Requesters);
    Facts = MoveTemp(Other.Facts);
    Indicators = MoveTemp(Other.Indicators);
    bDetailsAvailable = Other.bDetailsAvailable;
    Command = MoveTemp(Other.Command);
    Arguments = MoveTemp(Other.Arguments);
    Object = Other.Object;
    // The source is left as a new observation.
    FRZ_WorldDebugEntry Fresh;
    Other.PCG = MoveTemp(Fresh.PCG);
    Other.Replication = MoveTemp(Fresh.Replication);
    Other.Location = MoveTemp(Fresh.Location);
    Other.Population = MoveTemp(Fresh.Population);
    Other.Spatial = MoveTemp(Fresh.Spatial);
    Other.Key.Empty();
    Other.ReceiptKey.Empty();
    Other.Label.Empty();
    Other.ContextName.Empty();
    Other.ContentSummary.Empty();
    Other.StatsRowKey.Empty();
    Other.StatsActive.reset();
    Other.UnavailableNote.Empty();
    Other.RuleIds.Empty();
    Other.FeaturePath.Empty();
    Other.Grid.Empty();
    Other.Parent.Empty();
    Other.Requesters.Empty();
    Other.Facts.Empty();
    Other.Indicators.Empty();
    Other.Command.Empty();
    Other.Arguments.Empty();
    Other.Object.Reset();
    return *this;
}

namespace
{
// Turns a layer into an index for the per-layer arrays, or -1 if it lies outside them. Callers
// must test for -1 before indexing.
int32 LayerSlot(ERZ_WorldDebugLayer Layer)
{
    const int32 Slot = static_cast<uint8>(Layer);
    return Slot < RZWorldDebug::LayerCount ? Slot : -1;
}
}

int32 FRZ_WorldDebugFrame::GetLayerOmissions(ERZ_WorldDebugLayer Layer) const
{
    const int32* Found = LayerOmissions.Find(Layer);
    return Found ? *Found : 0;
}

// Raises the total and the layer's own number together, so drops for lack of room should go
// through here.
void FRZ_WorldDebugFrame::AddOmission(ERZ_WorldDebugLayer Layer)
{
    ++Omitted;
    ++LayerOmissions.FindOrAdd(Layer);
}

const FRZ_WorldDebugEntry* FRZ_WorldDebugFrame::FindEntry(const FString& Key) const
{
    if (Key.IsEmpty()) return nullptr;
    for (const FRZ_WorldDebugEntry& Entry : Entries)
    {
        if (RZWorldDebug::KeysEqual(Entry.Key, Key)) return &Entry;
    }
    return nullptr;
}

// Returns whether the entry was taken. It is moved from only in that case, so after false the
// caller still has it intact.
bool FRZ_WorldDebugFrame::AddEntry(FRZ_WorldDebugEntry&& Entry)
{
    if (EntrySink)
    {
        EntrySink(MoveTemp(Entry));
        return true;
    }
    // Only the primary selection gets this flag, not the other keys in SelectedKeys.
    Entry.bDetailsAvailable = RZWorldDebug::KeysEqual(Entry.Key, Query.SelectedKey);
    const bool bSelected = Query.IsSelected(Entry.Key);
    if (!bSelected)
    {
        if (!Query.WantsLayer(Entry.Layer)) return false;
        // The grid filter applies only when both sides name a grid, so an entry without one
        // passes. Selected entries skip this filter and the layer filter.
        if (!Query.Grid.IsEmpty() && !Entry.Grid.IsEmpty() && !RZWorldDebug::KeysEqual(Query.Grid, Entry.Grid)) return false;
    }
    const int32 Slot = LayerSlot(Entry.Layer);
    if (Slot < 0) return false;
    const int32 Limit = RZWorldDebug::ClampObservationLimit(Query.ObservationLimit);
    if (LayerCounts[Slot] < Limit)
    {
        ++LayerCounts[Slot];
        Entries.Add(MoveTemp(Entry));
        return true;
    }
    // Counted even if the selected entry gets in below, because then it pushes another one out.
    // With a limit of 2 and A and B held, a selected C takes the place of A: two entries remain
    // and one omission is recorded.
    AddOmission(Entry.Layer);
    if (!bSelected) return false;
    for (FRZ_WorldDebugEntry& Existing : Entries)
    {
        // Replaces only an unselected entry of the same layer, so the layer count stays right
        // without a change and no selected entry is lost.
        if (Existing.Layer == Entry.Layer && !Query.IsSelected(Existing.Key))
        {
            Existing = MoveTemp(Entry);
            return true;
        }
    }
    return false;
}

// Lets a caller ask by layer and key before it builds a full entry. A refusal for lack of room
// already counts as an omission, so passing the same observation to AddEntry afterwards would
// count it twice. The grid is not checked here.
bool FRZ_WorldDebugFrame::AdmitObservation(ERZ_WorldDebugLayer Layer, const FString& Key)
{
    if (EntrySink) return true;
    // Selected keys pass even when the layer is full, since AddEntry may still make room for them.
    if (Query.IsSelected(Key)) return true;
    if (!Query.WantsLayer(Layer)) return false;
    const int32 Slot = LayerSlot(Layer);
    if (Slot < 0) return false;
    if (LayerCounts[Slot] < RZWorldDebug::ClampObservationLimit(Query.ObservationLimit)) return true;
    AddOmission(Layer);
    return false;
}

// Creates the context on first use. Later calls return the same one and ignore their World
// argument.
FRZ_WorldDebugCaptureContext& FRZ_WorldDebugFrame::GetCaptureContext(UWorld* World)
{
    if (!CaptureContext) CaptureContext = std::make_shared<FRZ_WorldDebugCaptureContext>(World);
    return *CaptureContext;
}

namespace
{
// A NaN radius counts as 0 here.
bool IsPointClient(const FRZ_WorldDebugEntry& Entry)
{
    return Entry.Layer == ERZ_WorldDebugLayer::Clients && !(Entry.Radius > 0.0 || Entry.Radius < 0.0);
}

// A NaN radius counts as above 0 here.
bool IsRangedOrSource(const FRZ_WorldDebugEntry& Entry)
{
    const bool bRanged = Entry.Layer == ERZ_WorldDebugLayer::PCG && !(Entry.Radius <= 0.0);
    return bRanged || Entry.Population.bPopulationSource;
}
}

// True only if A is the primary selection and B is not. An index out of range counts as not
// primary, and two primary entries give false both ways.
bool FRZ_WorldDebugFrame::IsSelectedEntry(int32 A, int32 B) const
{
    const auto IsPrimary = [this](int32 Index) {
        return Entries.IsValidIndex(Index) && RZWorldDebug::KeysEqual(Entries[Index].Key, Query.SelectedKey);
    };
    return IsPrimary(A) && !IsPrimary(B);
}

// Cuts the frame down to at most Budget entries and leaves them in rank order. A frame already
// within the budget keeps its order. A negative budget is treated as 0 and drops everything.
void FRZ_WorldDebugFrame::ApplyBudget(int32 Budget)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_ApplyBudget");
    if (Entries.Num() <= Budget) return;
    Budget = FMath::Max(Budget, 0);
    const int32 Count = Entries.Num();

    // The rank of every observation, worked out once.
    struct FRank
    {
        int32 Index;
        bool bPrimary;
        bool bSelected;
        bool bLocation;
        bool bPointClient;
        bool bRanged;
        double Distance;
    };
    TArray<FRank> Ranks;
    Ranks.Reserve(Count);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const FRZ_WorldDebugEntry& Entry = Entries[Index];
        const double DX = Entry.Position.X - CoverageCenter.X;
        const double DY = Entry.Position.Y - CoverageCenter.Y;
        // The squared distance is enough, as it is only used to order entries.
        Ranks.Add({Index, RZWorldDebug::KeysEqual(Entry.Key, Query.SelectedKey), Query.IsSelected(Entry.Key), !Entry.Location.LocationContext.IsEmpty(),
                   IsPointClient(Entry), IsRangedOrSource(Entry), DX * DX + DY * DY});
    }
    // The sort reads the keys through this reference, so no entry may be moved out before the
    // final loop.
    const TArray<FRZ_WorldDebugEntry>& Source = Entries;
    std::stable_sort(Ranks.GetData(), Ranks.GetData() + Count, [&Source](const FRank& A, const FRank& B) {
        // Each test decides only if the ones above it tie: primary, selected, with a location,
        // point client, ranged or source, then nearer to the coverage center, then key.
        if (A.bPrimary != B.bPrimary) return A.bPrimary;
        if (A.bSelected != B.bSelected) return A.bSelected;
        if (A.bLocation != B.bLocation) return A.bLocation;
        if (A.bPointClient != B.bPointClient) return A.bPointClient;
        if (A.bRanged != B.bRanged) return A.bRanged;
        if (A.Distance < B.Distance) return true;
        if (B.Distance < A.Distance) return false;
        return Source[A.Index].Key.Compare(Source[B.Index].Key, ESearchCase::IgnoreCase) < 0;
    });

    // Selected ones first while there is room, then every layer's list in turn.
    TArray<uint8> Kept;
    Kept.SetNumZeroed(Count);
    int32 KeptCount = 0;
    std::array<TArray<int32>, RZWorldDebug::LayerCount> LayerLists;
    for (const FRank& Rank : Ranks)
    {
        if (Rank.bSelected && KeptCount < Budget)
        {
            Kept[Rank.Index] = 1;
            ++KeptCount;
            continue;
        }
        // Selected entries that no longer fit also come here, but by then the budget is used up
        // and the rounds below do not start.
        const int32 Slot = LayerSlot(Source[Rank.Index].Layer);
        if (Slot >= 0) LayerLists[Slot].Add(Rank.Index);
    }
    // Each round takes the next best entry of every layer, so a crowded layer cannot push out a
    // small one. With a budget of 4, ten entries in one layer and one in another, round 0 takes
    // one of each and rounds 1 and 2 take two more from the large layer.
    for (int32 Round = 0; KeptCount < Budget; ++Round)
    {
        bool bAny = false;
        for (const TArray<int32>& List : LayerLists)
        {
            if (Round >= List.Num()) continue;
            bAny = true;
            if (KeptCount >= Budget) break;
            Kept[List[Round]] = 1;
            ++KeptCount;
        }
        // Ends the loop when all lists run out before the budget does, which can happen when
        // entries have a layer without a slot.
        if (!bAny) break;
    }

    TArray<FRZ_WorldDebugEntry> Result;
    Result.Reserve(KeptCount);
    for (const FRank& Rank : Ranks)
    {
        FRZ_WorldDebugEntry& Entry = Entries[Rank.Index];
        if (Kept[Rank.Index] != 0)
        {
            Result.Add(MoveTemp(Entry));
        }
        else
        {
            AddOmission(Entry.Layer);
        }
    }
    Entries = MoveTemp(Result);
}

// ---- Value operations of the queries the transport compares.

bool FRZ_WorldDebugQuery::IsValid() const
{
    if (ObservationLimit < 1 || ObservationLimit > 65536 || ClientId < 0) return false;
    if ((LayerMask & ~RZWorldDebug::AllLayersMask) != 0) return false;
    if (SelectedKeys.Num() > 512 || SelectedKey.Len() > 512 || SelectedLocation.Len() > 512 || Grid.Len() > 128) return false;
    for (const FString& Key : SelectedKeys)
    {
        if (Key.IsEmpty() || Key.Len() > 512) return false;
    }
    return true;
}

// Texts are compared without case, in line with how keys are matched elsewhere. SelectedKeys are
// compared by position, so the same keys in another order make the queries unequal.
bool operator==(const FRZ_WorldDebugQuery& A, const FRZ_WorldDebugQuery& B)
{
    if (A.bStats != B.bStats || A.ObservationLimit != B.ObservationLimit || A.bHasClient != B.bHasClient || A.ClientId != B.ClientId ||
        A.LayerMask != B.LayerMask)
    {
        return false;
    }
    if (!A.SelectedKey.Equals(B.SelectedKey, ESearchCase::IgnoreCase) || !A.SelectedLocation.Equals(B.SelectedLocation, ESearchCase::IgnoreCase) ||
        !A.Grid.Equals(B.Grid, ESearchCase::IgnoreCase) || A.SelectedKeys.Num() != B.SelectedKeys.Num())
    {
        return false;
    }
    for (int32 Index = 0; Index < A.SelectedKeys.Num(); ++Index)
    {
        if (!A.SelectedKeys[Index].Equals(B.SelectedKeys[Index], ESearchCase::IgnoreCase)) return false;
    }
    return true;
}

// ---- Frame assignment

FRZ_WorldDebugFrame& FRZ_WorldDebugFrame::operator=(FRZ_WorldDebugFrame&& Other) noexcept
{
    // Without this check, a self-move would clear the frame, because each source member is reset
    // right after it is taken.
    if (this == &Other) return *this;
    CaptureContext = std::move(Other.CaptureContext);
    Other.CaptureContext.reset();
    Stats = MoveTemp(Other.Stats);
    Other.Stats.Reset();
    StatsCapturedAt = std::exchange(Other.StatsCapturedAt, 0.0);
    // The sinks are exchanged, so the source ends up with the one this frame had.
    Swap(EntrySink, Other.EntrySink);
    Entries = MoveTemp(Other.Entries);
    Other.Entries.Reset();
    Availability = MoveTemp(Other.Availability);
    Other.Availability.Reset();
    Observer = MoveTemp(Other.Observer);
    Other.Observer.Reset();
    CapturedAt = std::exchange(Other.CapturedAt, 0.0);
    CoverageCenter = std::exchange(Other.CoverageCenter, FVector2D(0.0, 0.0));
    CoverageExtent = std::exchange(Other.CoverageExtent, FVector2D(0.0, 0.0));
    WorldSize = std::exchange(Other.WorldSize, 0.0);
    Omitted = std::exchange(Other.Omitted, 0);
    LayerOmissions = MoveTemp(Other.LayerOmissions);
    Other.LayerOmissions.Reset();
    Query = MoveTemp(Other.Query);
    Other.Query = FRZ_WorldDebugQuery();
    bLocalCapture = std::exchange(Other.bLocalCapture, false);
    // Travels with the entries, because AddEntry relies on these counts to enforce the limit per
    // layer.
    LayerCounts = std::exchange(Other.LayerCounts, {});
    return *this;
}
