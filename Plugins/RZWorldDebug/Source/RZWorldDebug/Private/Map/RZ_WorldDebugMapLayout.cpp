/*
 * Turns a session's frame of entries and the view preferences into visibility answers and pixel
 * positions for painting. A scene borrows both objects, gathers at construction what relates to
 * the selection, and then answers questions about single entries. Three layouts, for brushes,
 * paths and stacked points, fill record arrays and keep them while the view size stays the same.
 * GetDrawnPosition draws on the brush and point results, so it yields plain marker positions until
 * those layouts have run. Records and maps point into the session's current entries, which must
 * not be replaced or moved while the scene is in use.
 */
#include "Map/RZ_WorldDebugMapLayout.h"

#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "Map/RZ_WorldDebugMapMath.h"
#include "Session/RZ_WorldDebugSession.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace RZWorldDebugMap;

// Cuts greedily into lines of at most 36 characters, preferring to break after the last underscore
// or space within reach. No character is lost, as the separator stays at the end of its line. A
// label of 40 characters with its one underscore at index 20 splits into 21 and 19; without a
// separator it splits into 36 and 4.
FString WrapWorldDebugLabel(const FString& Label)
{
    FString Rest = Label;
    FString Result;
    while (Rest.Len() > 36)
    {
        int32 LineLength = 36;
        // Stopping at index 16 keeps a break from leaving a stubby line: a line ended by a
        // separator has at least 17 characters. It also means each round shortens Rest, so the
        // loop ends.
        for (int32 Index = 35; Index >= 16; --Index)
        {
            if (Rest[Index] == TEXT('_') || Rest[Index] == TEXT(' '))
            {
                LineLength = Index + 1;
                break;
            }
        }
        Result += Rest.Left(LineLength);
        Result += TEXT("\n");
        Rest = Rest.Mid(LineLength);
    }
    Result += Rest;
    return Result;
}

// ---- Construction

FRZ_WorldDebugScene::FRZ_WorldDebugScene(const URZ_WorldDebugSession& InSession) : FRZ_WorldDebugScene(InSession, GetWorldDebugPreferences()) {}

// Stores plain pointers to the session and view, so both must outlive the scene. What is collected
// here is not refreshed when the selection changes later.
FRZ_WorldDebugScene::FRZ_WorldDebugScene(const URZ_WorldDebugSession& InSession, const URZ_WorldDebugViewState& InView)
    : Session(&InSession), View(&InView)
{
    FocusedPCGOriginal = Session->GetFocusedPCGOriginal();
    MapBrush.Resource = Session->BackgroundMapMaterial.Get();

    // The selected location gives the context if its key is found in the frame, otherwise the
    // selected entry does. Types are stored in lower case because IsEntryVisible lowers its own
    // before looking them up.
    const FRZ_WorldDebugEntry* Context = Session->FindEntry(Session->SelectedLocation);
    if (!Context) Context = Session->FindEntry(Session->SelectedKey);
    if (Context && !Context->Location.LocationType.IsEmpty()) RelatedLocationTypes.Add(Context->Location.LocationType.ToLower());
    for (const FString& Key : Session->SelectedKeys)
    {
        const FRZ_WorldDebugEntry* Selected = Session->FindEntry(Key);
        if (Selected && !Selected->Location.LocationType.IsEmpty()) RelatedLocationTypes.Add(Selected->Location.LocationType.ToLower());
    }

    const TArray<FRZ_WorldDebugEntry>& Entries = Session->CurrentFrame.Entries;
    for (const FString& Key : Session->SelectedKeys)
    {
        const FRZ_WorldDebugEntry* Selected = Session->FindEntry(Key);
        if (!Selected || Selected->Layer != ERZ_WorldDebugLayer::Biomes) continue;
        // Searching from the end takes the last marker if a key holds several. A key such as
        // "biome:stamp:4" is found at 5, and 5 + 7 characters give the prefix "biome:stamp:",
        // which "biome:stamp:5" shares. A result of 0 or below means no marker or nothing in front
        // of it.
        const int32 Found = Selected->Key.Find(TEXT(":stamp:"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
        if (Found <= 0) continue;
        StampPrefix = Selected->Key.Left(Found + 7);
        for (const FRZ_WorldDebugEntry& Other : Entries)
        {
            if (Other.Layer == ERZ_WorldDebugLayer::Biomes && !RZWorldDebug::KeysEqual(Other.Key, Selected->Key)
                && Other.Key.StartsWith(StampPrefix, ESearchCase::CaseSensitive))
            {
                // Siblings are remembered by address, which IsEntryVisible uses to show them even
                // when their layer is hidden.
                StampSiblings.insert(&Other);
            }
        }
    }

    if (View->bPCGActivity)
    {
        for (int32 Index = 0; Index < Entries.Num(); ++Index)
        {
            const FRZ_WorldDebugEntry& Entry = Entries[Index];
            // A completion counts only with a known age, and the limit is exclusive: with a
            // setting of 3 seconds an age of 2.5 is active and one of 3 is not.
            const bool bRecentlyCompleted = Entry.PCG.PCGLastEvent.Equals(TEXT("Completed"), ESearchCase::IgnoreCase) && Entry.PCG.bHasEventAge
                                            && Entry.PCG.PCGEventAge < View->PCGCompletionSeconds;
            if (Entry.State == ERZ_WorldDebugState::Generating || bRecentlyCompleted) ActivePCGEntries.Add(Index);
        }
    }
}

void FRZ_WorldDebugScene::SetTextMetrics(const IRZ_WorldDebugTextMetrics* InMetrics)
{
    // Null selects the fixed metrics, so Metrics is usable after any call. Brush and point layouts
    // contain measured text and are forced to run again; the path layout holds no text and stays.
    Metrics = InMetrics ? InMetrics : &FRZ_WorldDebugFixedTextMetrics::Get();
    BrushLayoutSize.reset();
    PointLayoutSize.reset();
}

FVector2D FRZ_WorldDebugScene::MeasureText(const FString& Text) const
{
    return Metrics->Measure(Text, RZWorldDebugPaint::FontSize);
}

double FRZ_WorldDebugScene::BaseMarkerSize(ERZ_WorldDebugLayer Layer) const
{
    const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(Layer);
    return Definition ? Definition->BaseMarkerSize : FRZ_WorldDebugLayerDefinition().BaseMarkerSize;
}

// ---- Questions

bool FRZ_WorldDebugScene::IsSelected(const FRZ_WorldDebugEntry& Entry) const
{
    return ContainsKey(Session->SelectedKeys, Entry.Key);
}

bool FRZ_WorldDebugScene::IsHovered(const FRZ_WorldDebugEntry& Entry) const
{
    return Entry.Key.Equals(Session->HoveredKey, ESearchCase::IgnoreCase);
}

double FRZ_WorldDebugScene::MetersPerPixel() const
{
    // The view scale is in centimetres per pixel, so a scale of 200 means 2 metres per pixel.
    return Session->ViewScale * 0.01;
}

FVector2D FRZ_WorldDebugScene::WorldToMap(double X, double Y, const FVector2D& ViewSize) const
{
    // The view centre lands in the middle of the widget and both axes keep their direction. With
    // the centre at 0, a scale of 200 and a view of 800 by 600, the world point (10000, -20000)
    // maps to (450, 200). The scale must not be zero.
    return FVector2D((X - Session->ViewCenter.X) / Session->ViewScale + ViewSize.X / 2.0, (Y - Session->ViewCenter.Y) / Session->ViewScale + ViewSize.Y / 2.0);
}

// The order of the tests is the rule. Positioned entries that are selected or related to the
// selection return true before any filter is asked, so a hidden layer, profile or grid cannot take
// them away. The rest must pass each filter in turn.
bool FRZ_WorldDebugScene::IsEntryVisible(const FRZ_WorldDebugEntry& Entry) const
{
    const bool bSelected = IsSelected(Entry);
    if (Entry.bHasPosition)
    {
        const FString& Type = Entry.Location.LocationType;
        if (!Type.IsEmpty() && RelatedLocationTypes.Contains(Type.ToLower()) && !bSelected) return true;
        if (StampSiblings.contains(&Entry) || bSelected) return true;
        const FString& LocationContext = Entry.Location.LocationContext;
        if (!LocationContext.IsEmpty()
            && (ContainsKey(Session->SelectedKeys, LocationContext) || RZWorldDebug::KeysEqual(LocationContext, Session->SelectedLocation)))
        {
            return true;
        }
    }
    const double MetersPerPx = MetersPerPixel();
    // Camp details disappear when zoomed out beyond the limit. A limit of 0 switches this test
    // off.
    if (Entry.bCampDetail && !View->bCampMarkersAtAllZooms && View->CampDetailMaxMetersPerPixel > 0.0 && MetersPerPx > View->CampDetailMaxMetersPerPixel)
    {
        return false;
    }
    if (Entry.bCell)
    {
        const FRZ_WorldDebugSpatialData& Spatial = Entry.Spatial;
        // A cell counts as empty only if its targets were actually observed; zero counts without
        // an observation leave it visible.
        if (!View->bShowEmptyCells && Spatial.bTargetsObserved && Spatial.NativeTargets == 0 && Spatial.NativeLoaded == 0) return false;
        // Extents are half sizes, hence the factor of 2. A cell with extents of 6400 and 12800 at
        // a scale of 800 is 16 px on its smaller side and is hidden if the minimum is 20.
        const double SmallerSide = 2.0 * std::min(Entry.Extent.X, Entry.Extent.Y) / Session->ViewScale;
        if (!bSelected && SmallerSide < View->CellMinPixels) return false;
    }
    if (Entry.Layer == ERZ_WorldDebugLayer::PCG && Entry.Radius > 0.0 && !View->bPCGRanges) return false;
    if (Entry.Population.bPopulationSource && !View->bPopulationRanges) return false;
    if (Entry.Population.bPopulationCell && !View->bPopulationCells) return false;
    // PCG entries with a radius are ranges and were handled by their own switch above, so the
    // profile filter applies to those without one.
    if (Entry.Layer == ERZ_WorldDebugLayer::PCG && Entry.Radius <= 0.0 && !View->PCGProfile.IsEmpty()
        && !Entry.PCG.PCGProfile.Equals(View->PCGProfile, ESearchCase::IgnoreCase))
    {
        return false;
    }
    if (!Entry.bHasPosition) return false;
    if (!View->IsLayerVisible(Entry.Layer)) return false;
    // An entry without a grid passes whichever grid is chosen.
    if (!Entry.Grid.IsEmpty() && !View->Grid.IsEmpty() && !Entry.Grid.Equals(View->Grid, ESearchCase::IgnoreCase)) return false;
    return true;
}

bool FRZ_WorldDebugScene::UsesCornerRule(const FRZ_WorldDebugEntry& Entry) const
{
    // Large PCG areas carry their marker in a corner. Below the minimum pixel size there is no
    // room for the inset, and the marker stays in the centre.
    if (Entry.Layer != ERZ_WorldDebugLayer::PCG || !(Entry.Radius <= 0.0)) return false;
    const double SmallerSide = 2.0 * std::min(Entry.Extent.X, Entry.Extent.Y) / Session->ViewScale;
    return SmallerSide >= View->PCGCornerMinPixels;
}

// Under the corner rule the marker goes to the corner nearest the upper left of the screen, moved
// inward along both adjoining edges. For an unrotated area with that corner at (100, 100) and a
// marker size of 8, the inset is max(14, 16) = 16 and the marker sits at (116, 116).
FVector2D FRZ_WorldDebugScene::GetMarkerPosition(const FRZ_WorldDebugEntry& Entry, const FVector2D& ViewSize) const
{
    if (!UsesCornerRule(Entry)) return WorldToMap(Entry.Position.X, Entry.Position.Y, ViewSize);

    const double EX = Entry.Extent.X;
    const double EY = Entry.Extent.Y;
    const FVector2D Local[4] = {FVector2D(-EX, -EY), FVector2D(EX, -EY), FVector2D(EX, EY), FVector2D(-EX, EY)};
    FVector2D Corners[4];
    for (int Index = 0; Index < 4; ++Index)
    {
        const FVector2D World = RotateByYaw(Local[Index], Entry.Yaw) + FVector2D(Entry.Position.X, Entry.Position.Y);
        Corners[Index] = WorldToMap(World.X, World.Y, ViewSize);
    }
    int Chosen = 0;
    for (int Index = 1; Index < 4; ++Index)
    {
        // The smallest sum of X and Y marks the upper left, since map Y grows downward. On an
        // exact tie the earlier corner is kept.
        if (Corners[Index].X + Corners[Index].Y < Corners[Chosen].X + Corners[Chosen].Y) Chosen = Index;
    }
    const FVector2D Towards1 = UnitTowards(Corners[Chosen], Corners[(Chosen + 1) % 4]);
    // Adding 3 modulo 4 steps to the previous corner without ever producing a negative index.
    const FVector2D Towards2 = UnitTowards(Corners[Chosen], Corners[(Chosen + 3) % 4]);
    const double Inset = std::max(BaseMarkerSize(ERZ_WorldDebugLayer::PCG) * View->MarkerSize + 6.0, 16.0);
    return Corners[Chosen] + (Towards1 + Towards2) * Inset;
}

FVector2D FRZ_WorldDebugScene::GetDrawnPosition(const FRZ_WorldDebugEntry& Entry, const FVector2D& ViewSize) const
{
    // An entry cannot be in both maps, as LayoutPoints leaves out the brush entries that
    // LayoutBrushes displaces.
    if (const auto Displaced = DisplacedBrushes.find(&Entry); Displaced != DisplacedBrushes.end()) return BrushRecords[Displaced->second].Position;
    if (const std::optional<int32> Slot = FindEntrySlot(Entry)) return StackPositions[*Slot];
    return GetMarkerPosition(Entry, ViewSize);
}

bool FRZ_WorldDebugScene::IsPCGBoundsVisible(const FRZ_WorldDebugEntry& Entry) const
{
    if (Entry.Layer != ERZ_WorldDebugLayer::PCG) return true;
    const double SmallerExtent = std::min(Entry.Extent.X, Entry.Extent.Y);
    // The size limit below applies to real areas only; PCG entries without one pass here, as do
    // those selected or hovered.
    if (!(SmallerExtent > 0.0) || IsSelected(Entry) || IsHovered(Entry)) return true;
    // 512 m in centimetres.
    return 2.0 * SmallerExtent >= 51200.0;
}

bool FRZ_WorldDebugScene::ShouldSimplify() const
{
    // A threshold of 0 turns simplification off, and at exactly the threshold markers are still
    // drawn.
    return View->SimplifyAboveMetersPerPixel > 0.0 && View->SimplifyAboveMetersPerPixel < MetersPerPixel();
}

bool FRZ_WorldDebugScene::ShouldDrawOutline(const FRZ_WorldDebugEntry& Entry) const
{
    // A displaced brush keeps its marker at every zoom, because its tag and leader line are placed
    // relative to it.
    if (DisplacedBrushes.contains(&Entry) || !ShouldSimplify() || IsSelected(Entry) || IsHovered(Entry)) return false;
    const bool bArea = (Entry.Layer == ERZ_WorldDebugLayer::PCG || Entry.Layer == ERZ_WorldDebugLayer::Biomes) && std::min(Entry.Extent.X, Entry.Extent.Y) > 0.0;
    return bArea || !Entry.FeaturePath.IsEmpty();
}

std::optional<int32> FRZ_WorldDebugScene::FindEntrySlot(const FRZ_WorldDebugEntry& Entry) const
{
    const auto Found = StackSlots.find(&Entry);
    // The slot is an index into StackPositions; no value means the entry is not part of the
    // spread-out stack.
    if (Found == StackSlots.end()) return std::nullopt;
    return Found->second;
}

// ---- Layouts

void FRZ_WorldDebugScene::LayoutBrushes(const FVector2D& ViewSize)
{
    // The view size is the only key of this cache. A change of scale, centre or selection in the
    // session does not trigger a new run by itself.
    if (BrushLayoutSize && BrushLayoutSize->X == ViewSize.X && BrushLayoutSize->Y == ViewSize.Y) return;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_BrushLayout");
    BrushLayoutSize = ViewSize;
    ++BrushLayoutRuns;
    BrushRecords.Reset();
    DisplacedBrushes.clear();
    // Placed after the reset, so a multiple selection leaves no earlier displacement behind and
    // markers return to their own corners.
    if (Session->SelectedKeys.Num() > 1) return;

    const double M = std::max(BaseMarkerSize(ERZ_WorldDebugLayer::PCG) * View->MarkerSize + 5.0, 14.0);
    for (const FRZ_WorldDebugEntry& Entry : Session->CurrentFrame.Entries)
    {
        if (Entry.Layer != ERZ_WorldDebugLayer::PCG || !Entry.PCG.bPCGBrushBounds || !(Entry.Radius <= 0.0)) continue;
        if (!IsEntryVisible(Entry) || !IsPCGBoundsVisible(Entry) || !UsesCornerRule(Entry)) continue;
        const FVector2D Marker = GetMarkerPosition(Entry, ViewSize);
        if (!InsideView(Marker, ViewSize)) continue;
        FRZ_WorldDebugBrushRecord& Record = BrushRecords.AddDefaulted_GetRef();
        Record.Entry = &Entry;
        Record.Text = WrapWorldDebugLabel(Entry.Label);
        const FVector2D TextSize = MeasureText(Record.Text);
        Record.Anchor = Marker;
        Record.Position = Marker;
        Record.Size = FVector2D(TextSize.X + 10.0, TextSize.Y + 5.0);
    }
    // Records are placed from top to bottom, as collisions only ever push downward. Ties go by
    // key, so that equal heights do not depend on the order of entries in the frame.
    std::stable_sort(BrushRecords.begin(), BrushRecords.end(), [](const FRZ_WorldDebugBrushRecord& A, const FRZ_WorldDebugBrushRecord& B) {
        if (A.Anchor.Y != B.Anchor.Y) return A.Anchor.Y < B.Anchor.Y;
        return CompareKeysIgnoringCase(A.Entry->Key, B.Entry->Key) < 0;
    });

    for (int32 I = 0; I < BrushRecords.Num(); ++I)
    {
        FRZ_WorldDebugBrushRecord& Record = BrushRecords[I];
        // The box has to cover the taller of tag and marker, so D is the larger of their half
        // heights.
        const double D = std::max(Record.Size.Y / 2.0, M);
        auto Rebuild = [&Record, M, D]() {
            // Covers M to the left for the marker and the whole tag to the right. It derives from
            // Position, so it must be rebuilt after each move.
            Record.Box = FBox2D(FVector2D(Record.Position.X - M, Record.Position.Y - D), FVector2D(Record.Position.X + M + 5.0 + Record.Size.X, Record.Position.Y + D));
        };
        Rebuild();
        // A colliding record goes below the earlier one. If that box ends at 120 and D is 14, the
        // new position is 138 and the new top 124, leaving 4 px of gap.
        for (int32 J = 0; J < I; ++J)
        {
            FRZ_WorldDebugBrushRecord& Earlier = BrushRecords[J];
            if (!Record.Box.Intersect(Earlier.Box)) continue;
            Record.bDisplaced = true;
            Earlier.bDisplaced = true;
            Record.Position.Y = Earlier.Box.Max.Y + 4.0 + D;
            Rebuild();
            // The new place may hit a record already checked, so the scan starts over; the loop's
            // increment brings J back to 0. It ends because earlier boxes stay put and each push
            // moves past one of them for good.
            J = -1;
        }
    }
    // Indices are stored after the sort, so BrushRecords must keep its order for as long as this
    // map is used.
    for (int32 Index = 0; Index < BrushRecords.Num(); ++Index)
    {
        if (BrushRecords[Index].bDisplaced) DisplacedBrushes[BrushRecords[Index].Entry] = Index;
    }
}

// Projects each visible path to pixels and spaces direction arrows along terrain splines. Arrow
// distances count from the start of the path, not from the edge of the view, so panning does not
// make the arrows slide along the line.
void FRZ_WorldDebugScene::LayoutPaths(const FVector2D& ViewSize)
{
    if (PathLayoutSize && PathLayoutSize->X == ViewSize.X && PathLayoutSize->Y == ViewSize.Y) return;
    PathLayoutSize = ViewSize;
    PathRecords.Reset();
    const FBox2D ViewRect(FVector2D(0.0, 0.0), ViewSize);
    constexpr int32 MaxArrows = 128;

    for (const FRZ_WorldDebugEntry& Entry : Session->CurrentFrame.Entries)
    {
        if (Entry.FeaturePath.Num() < 2 || !IsEntryVisible(Entry)) continue;
        FRZ_WorldDebugPointRecord Record;
        Record.Entry = &Entry;
        for (const FVector& Point : Entry.FeaturePath) Record.Points.Add(WorldToMap(Point.X, Point.Y, ViewSize));
        // The margin of 8 px keeps paths that run just outside the view but whose drawn width
        // still reaches into it.
        Record.Bounds = FBox2D(Record.Points).ExpandBy(8.0);
        if (!Record.Bounds.Intersect(ViewRect)) continue;

        if (Entry.bTerrainSpline && View->bTerrainDirections)
        {
            double Covered = 0.0;
            double VisibleTotal = 0.0;
            double LongestVisible = -1.0;
            FVector2D LongestMidpoint(0.0, 0.0);
            FVector2D LongestDirection(0.0, 0.0);
            for (int32 Index = 0; Index + 1 < Record.Points.Num() && Record.Arrows.Num() < MaxArrows; ++Index)
            {
                const FVector2D A = Record.Points[Index];
                const FVector2D B = Record.Points[Index + 1];
                const FVector2D Delta = B - A;
                const double Length = Delta.Size();
                // Points that coincide on screen would divide by zero below. Their length is
                // negligible, so Covered can skip it.
                if (Length < 1e-8) continue;
                const FVector2D Unit = Delta / Length;
                double T0 = 0.0;
                double T1 = 0.0;
                if (ClipSegment(A, B, ViewRect, T0, T1) && T1 > T0)
                {
                    // The clip yields fractions of the segment; these become distances along the
                    // whole path.
                    const double Start = Covered + T0 * Length;
                    const double End = Covered + T1 * Length;
                    VisibleTotal += End - Start;
                    if (End - Start > LongestVisible)
                    {
                        LongestVisible = End - Start;
                        // Start and End count from the start of the path, so Covered is taken off
                        // to get back to a distance within this segment.
                        LongestMidpoint = A + Unit * ((Start + End) / 2.0 - Covered);
                        LongestDirection = Unit;
                    }
                    // The first arrow distance 48 + 96 k at or after the visible start.
                    double Distance = Start <= 48.0 ? 48.0 : 48.0 + 96.0 * std::ceil((Start - 48.0) / 96.0);
                    // A visible start at 200 gives ceil(152 / 96) = 2 and thus a first arrow at
                    // 240, the next at 336. The end is exclusive, so an arrow that falls exactly
                    // on a joint belongs to the following segment and is not added twice.
                    for (; Distance < End && Record.Arrows.Num() < MaxArrows; Distance += 96.0)
                    {
                        Record.Arrows.Add({A + Unit * (Distance - Covered), Unit});
                    }
                }
                Covered += Length;
            }
            // A path too short to reach any arrow distance still shows its direction: 40 px of
            // visible line get one arrow in the middle of the longest visible piece. Below 12 px
            // in total there is none.
            if (Record.Arrows.IsEmpty() && VisibleTotal >= 12.0) Record.Arrows.Add({LongestMidpoint, LongestDirection});
        }
        PathRecords.Add(MoveTemp(Record));
    }
}

// Groups markers that lie close together and spreads the group holding the selected entry into a
// column with a label on each row. Other groups stay as they are. The results feed
// GetDrawnPosition and PaintTags.
void FRZ_WorldDebugScene::LayoutPoints(const FVector2D& ViewSize)
{
    if (PointLayoutSize && PointLayoutSize->X == ViewSize.X && PointLayoutSize->Y == ViewSize.Y) return;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_PointLayout");
    PointLayoutSize = ViewSize;
    ++PointLayoutRuns;
    StackEntries.Reset();
    StackPositions.Reset();
    StackLabels.Reset();
    StackSlots.clear();
    // A stack opens only around a single selected entry; the arrays were cleared above, so any
    // other selection closes it.
    if (Session->SelectedKeys.Num() != 1) return;

    // Serves as merge distance, grid cell size and minimum row height. A marker setting of 1 gives
    // 18, one of 0.5 gives 16 through the lower bound.
    const double L = std::max(View->MarkerSize * 18.0, 16.0);
    struct FCandidate
    {
        const FRZ_WorldDebugEntry* Entry;
        FVector2D Position;
        double StyleScale;
    };
    TArray<FCandidate> Candidates;
    for (const FRZ_WorldDebugEntry& Entry : Session->CurrentFrame.Entries)
    {
        const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(Entry.Layer);
        if (!Definition) continue;
        const FRZ_WorldDebugMarkerStyle Style = GetWorldDebugMarkerStyle(*Definition, Entry);
        // Brush areas are kept out because LayoutBrushes separates those.
        if (!Style.bStackable || Entry.bCell || Entry.PCG.bPCGBrushBounds) continue;
        if (std::min(Entry.Extent.X, Entry.Extent.Y) > 0.0 && !Style.bMarkerOverArea) continue;
        // An entry drawn as an outline shows no marker that could overlap.
        if (!IsEntryVisible(Entry) || ShouldDrawOutline(Entry)) continue;
        const FVector2D Position = GetMarkerPosition(Entry, ViewSize);
        if (!InsideView(Position, ViewSize)) continue;
        Candidates.Add({&Entry, Position, Style.Scale});
    }
    // Sorting by key fixes which candidate starts a group and the order of the rows, whatever
    // order the frame delivers. It must come before clustering, which keeps pointers into this
    // array.
    std::stable_sort(Candidates.begin(), Candidates.end(),
                     [](const FCandidate& A, const FCandidate& B) { return CompareKeysIgnoringCase(A.Entry->Key, B.Entry->Key) < 0; });

    struct FCluster
    {
        FVector2D Position;
        TArray<const FCandidate*> Members;
    };
    TArray<FCluster> Clusters;
    std::map<std::pair<int64, int64>, int32> CellClusters;
    for (const FCandidate& Candidate : Candidates)
    {
        const int64 CellX = static_cast<int64>(std::floor(Candidate.Position.X / L));
        const int64 CellY = static_cast<int64>(std::floor(Candidate.Position.Y / L));
        int32 Winner = INDEX_NONE;
        double WinnerDistance = L * L;
        // A cell is as wide as the merge distance, so a group centre nearer than L is at most one
        // cell away on each axis. The nearest one wins, and a distance of exactly L does not
        // merge.
        for (int64 X = CellX - 1; X <= CellX + 1; ++X)
        {
            for (int64 Y = CellY - 1; Y <= CellY + 1; ++Y)
            {
                const auto Found = CellClusters.find({X, Y});
                if (Found == CellClusters.end()) continue;
                const double DistanceSquared = FVector2D::DistSquared(Clusters[Found->second].Position, Candidate.Position);
                if (DistanceSquared < WinnerDistance)
                {
                    Winner = Found->second;
                    WinnerDistance = DistanceSquared;
                }
            }
        }
        if (Winner == INDEX_NONE)
        {
            Winner = Clusters.Num();
            // The first candidate fixes the group's position for good; later members do not shift
            // it, so a chain of near markers cannot drag a group across the map.
            Clusters.Add({Candidate.Position, {}});
            CellClusters[{CellX, CellY}] = Winner;
        }
        Clusters[Winner].Members.Add(&Candidate);
    }

    for (const FCluster& Cluster : Clusters)
    {
        if (Cluster.Members.Num() < 2) continue;
        if (!Cluster.Members.ContainsByPredicate([this](const FCandidate* Member) { return IsSelected(*Member->Entry); })) continue;
        const double X = Cluster.Position.X + View->MarkerSize * 8.0;
        double RunningY = Cluster.Position.Y + L / 2.0;
        for (const FCandidate* Member : Cluster.Members)
        {
            FString Text = WrapWorldDebugLabel(Member->Entry->Label);
            const FVector2D TextSize = MeasureText(Text);
            const double O = BaseMarkerSize(Member->Entry->Layer) * View->MarkerSize * Member->StyleScale;
            const double Q = TextSize.Y + 5.0;
            // The row fits the marker or the label, whichever is taller, plus 4 px. With L = 18, O
            // = 8 and a text height of 12, Q is 17 and R is 21, so the first row is centred 9 +
            // 10.5 = 19.5 px below the group and the next 21 px further down.
            const double R = std::max(std::max(2.0 * O, Q) + 4.0, L);
            const double S = RunningY + R / 2.0;
            // The slot is taken before the arrays grow. Entries, positions and labels are appended
            // together, so one index fits all three.
            StackSlots[Member->Entry] = StackPositions.Num();
            StackEntries.Add(Member->Entry);
            StackPositions.Add(FVector2D(X, S));
            // The label starts clear of the marker: with O = 8 that is 23 px to the right of its
            // centre, and never less than 18.
            const double LabelX = X + std::max(O + 15.0, 18.0);
            // The box is centred on the row and carries the padding that PaintTags assumes when it
            // places the text 5 px in and 2 px down.
            StackLabels.Add({Member->Entry, MoveTemp(Text), FBox2D(FVector2D(LabelX, S - Q / 2.0), FVector2D(LabelX + TextSize.X + 10.0, S - Q / 2.0 + Q))});
            RunningY += R;
        }
    }
}
