/*
 * Finds the caves, paths and streams among a world's actors and turns their splines, and for caves
 * also their boxes, into either map observations or statistics rows. A run first classifies actors
 * by their own marks or producer assets, then lets the unclassified inherit from an attach
 * ancestor. If the frame has an entry sink, components feed one table per layer, and the open
 * spline ends in a table are compared at the end to find close neighbours. Otherwise geometry is
 * sampled, filtered by the bounds and added as entries. The registered hook starts a run if at
 * least one of these layers is queried.
 */
#include "Providers/RZ_WorldDebugTerrainView.h"

#include "Actors/RZ_CaveHallActor.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Components/BoxComponent.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Model/RZ_WorldDebugStatDefinitions.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "VoxelSplineComponent.h"
#include "VoxelStamp.h"
#include "VoxelStampComponent.h"

#include <array>
#include <cmath>

namespace
{
const TCHAR* const ExplicitClassification = TEXT("Explicit producer classification");
const TCHAR* const TerrainKeySuffix = TEXT(":terrain");
constexpr int32 MaxAttachDepth = 256;
constexpr int32 MaxSplineSegments = 255;
// Tied to the next constant: 1 / 0.02 gives cells 50 units wide, and 50 squared is 2500. If the
// distance grows beyond the cell width, looking at adjacent cells no longer finds every near end.
constexpr double CellsPerUnit = 0.02;
constexpr double NearEndDistanceSquared = 2500.0;
constexpr float UnitScaleTolerance = 1e-4f;

const FName HallsColumn(TEXT("Halls"));
const FName SplinesColumn(TEXT("Splines"));
const FName BoxesColumn(TEXT("Boxes"));
const FName LengthColumn(TEXT("Length"));
const FName ClosedColumn(TEXT("Closed"));
const FName OpenEndsColumn(TEXT("OpenEnds"));
const FName NearEndsColumn(TEXT("NearEnds"));
const FName IsolatedColumn(TEXT("Isolated"));
const FName InvalidColumn(TEXT("Invalid"));
const FName PointsColumn(TEXT("Points"));
const FName UnregisteredColumn(TEXT("Unregistered"));
const FName ScaledColumn(TEXT("Scaled"));
const FName InvalidGeometryRule(TEXT("InvalidGeometry"));
const FName UnregisteredRule(TEXT("Unregistered"));

bool IsFinite(const FVector& V)
{
    return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

// The actor must not be null. The run calls this after classification, which a null actor never
// passes.
bool IsCaveHall(const AActor* Actor)
{
    return Actor->IsA(ARZ_CaveHallActor::StaticClass()) || Actor->IsA(AARZ_CaveHallActor::StaticClass());
}

// Touching edges overlap.
bool OverlapsXY(const FBox2D& Bounds, double MinX, double MinY, double MaxX, double MaxY)
{
    return MaxX >= Bounds.Min.X && MinX <= Bounds.Max.X && MaxY >= Bounds.Min.Y && MinY <= Bounds.Max.Y;
}

// Observation keys and the SelectionKey of statistics rows both use this suffix, so selecting a
// row leads to the matching observation. SetTerrainRowSource builds the same text itself and has
// to stay in step.
FString TerrainKey(const UObject* Component)
{
    return Component->GetPathName() + TerrainKeySuffix;
}

// The text after the last slash and before the last dot.
FString BaseFileName(const FString& Text)
{
    // "/Game/Voxel/TWSG_Stream.TWSG_Stream" becomes "TWSG_Stream.TWSG_Stream" after the slash step
    // and "TWSG_Stream" after the dot step. Text with neither character, such as the explicit
    // classification, comes back unchanged.
    FString Name = Text;
    const int32 Slash = Name.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
    if (Slash != INDEX_NONE) Name.RightChopInline(Slash + 1);
    const int32 Dot = Name.Find(TEXT("."), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
    if (Dot != INDEX_NONE) Name.LeftInline(Dot);
    return Name;
}

bool HasNonUnitScale(const USceneComponent& Component)
{
    const FVector Scale = Component.GetComponentScale();
    // One axis outside the tolerance is enough: 1.00005 still passes as unit scale, 1.001 does
    // not. A mirrored axis at -1 differs from 1 by 2 and counts as scaled.
    return FMath::Abs(Scale.X - 1.0) > UnitScaleTolerance || FMath::Abs(Scale.Y - 1.0) > UnitScaleTolerance ||
           FMath::Abs(Scale.Z - 1.0) > UnitScaleTolerance;
}

// Needs two or more points, a finite length above zero and finite point positions. Splines that
// pass can be added to the length total and have their ends placed in search cells.
bool IsValidSpline(const UVoxelSplineComponent& Spline)
{
    const int32 Count = Spline.GetNumberOfSplinePoints();
    if (Count < 2) return false;
    const double Length = Spline.GetSplineLength();
    if (!std::isfinite(Length) || !(Length > 0.0)) return false;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        if (!IsFinite(Spline.GetWorldLocationAtSplinePoint(Index))) return false;
    }
    return true;
}

bool IsValidBox(const UBoxComponent& Box)
{
    const FTransform Transform = Box.GetComponentTransform();
    if (Transform.ContainsNaN()) return false;
    // Scale and extent are multiplied with their signs kept, so a mirrored box fails the test
    // below: an extent of 50 at scale -1 gives -50. A flat box with a zero extent fails too.
    const FVector Scaled = Transform.GetScale3D() * Box.BoxExtent;
    if (!IsFinite(Scaled)) return false;
    return FMath::Min3(Scaled.X, Scaled.Y, Scaled.Z) > 0.0;
}

void AddInvalidNote(FRZ_WorldDebugStatRow& Row, const USceneComponent& Component)
{
    // The caller must raise the Invalid count first, since this reads it as the ordinal of the
    // current component. Counts 1 to 5 add a name, 6 adds the closing line, and from 7 on the note
    // stays as it is.
    const int32 Invalid = Row.GetCount(InvalidColumn);
    if (Invalid <= 5)
    {
        const AActor* Owner = Component.GetOwner();
        Row.Note += TEXT("\nInvalid: ") + (Owner ? Owner->GetName() : FString(TEXT("None"))) + TEXT(" / ") + Component.GetName();
    }
    else if (Invalid == 6)
    {
        Row.Note += TEXT("\nMore invalid components omitted; Invalid includes all.");
    }
}

// Registered or not, the component counts; only an unregistered one raises the finding.
void CountCommon(FRZ_WorldDebugStatRow& Row, const USceneComponent& Component)
{
    const bool bUnregistered = !Component.IsRegistered();
    Row.AddCount(UnregisteredColumn, bUnregistered ? 1 : 0);
    if (bUnregistered) Row.AddFindingForRule(UnregisteredRule);
    Row.AddCount(ScaledColumn, HasNonUnitScale(Component) ? 1 : 0);
}

// The asset that drives a stamp; null for a stamp without one.
const UObject* GetStampAsset(const FVoxelStamp& Stamp)
{
    // Height graph stamps are the one kind that yields an asset. Any other stamp is offered to the
    // producer matchers as null.
    if (const FVoxelHeightGraphStamp* Graph = dynamic_cast<const FVoxelHeightGraphStamp*>(&Stamp)) return Graph->Graph.Get();
    return nullptr;
}

FRZ_WorldDebugTerrainClassification Classified(ERZ_WorldDebugLayer Layer, FString Text)
{
    FRZ_WorldDebugTerrainClassification Result;
    Result.Layer = Layer;
    Result.Classification = MoveTemp(Text);
    return Result;
}

// One run of the view over one frame.
class FTerrainViewRun
{
public:
    // The frame, bounds and feature list are held by reference, so a run must not outlive them.
    FTerrainViewRun(UWorld* InWorld, FRZ_WorldDebugFrame& InFrame, const FBox2D& InBounds)
        : World(InWorld), Frame(InFrame), Bounds(InBounds), Features(GetWorldDebugTerrainFeatureRegistry().GetSorted())
    {
    }

    void Run()
    {
        FRZ_WorldDebugCaptureContext& Context = Frame.GetCaptureContext(World);
        TArray<AActor*> Actors;
        // Every actor's own classification is stored before any inheritance is resolved. Resolving
        // writes to the same map, so doing both in one pass could store an inherited result for a
        // parent whose own mark had not been read yet.
        for (AActor* Actor : Context.GetActors())
        {
            Actors.Add(Actor);
            FRZ_WorldDebugTerrainClassification Result = Classify(Context, Actor);
            if (Result.IsClassified()) Classifications.Add(Actor, MoveTemp(Result));
        }

        // An entry sink switches the whole run to statistics. In that mode the bounds are not
        // consulted, and unregistered or malformed components are counted instead of skipped.
        const bool bStats = static_cast<bool>(Frame.EntrySink);
        std::array<FRZ_WorldDebugTerrainStats, 3> Stats;
        if (bStats)
        {
            Stats[0] = FRZ_WorldDebugTerrainStats(CavesStatGroup());
            Stats[1] = FRZ_WorldDebugTerrainStats(StreamsStatGroup());
            Stats[2] = FRZ_WorldDebugTerrainStats(PathsStatGroup());
        }
        int32 UnclassifiedSplineActors = 0;
        TArray<UVoxelSplineComponent*> Splines;
        TArray<UBoxComponent*> Boxes;
        for (AActor* Actor : Actors)
        {
            // The set guards a single walk up the attachments, so it starts empty for each actor.
            // What is learned on the way is shared through Classifications.
            TSet<const AActor*> Visited;
            const FRZ_WorldDebugTerrainClassification Classification = ResolveTerrainClassification(Actor, Visited);
            if (!Classification.IsClassified())
            {
                // Counted whichever layers are queried, and reported at the end as an availability
                // line outside statistics mode.
                if (Actor && Actor->FindComponentByClass<UVoxelSplineComponent>()) ++UnclassifiedSplineActors;
                continue;
            }
            if (!Frame.Query.WantsLayer(Classification.Layer)) continue;
            FRZ_WorldDebugTerrainStats& Table = Stats[Slot(Classification.Layer)];
            // Counting the hall here gives it a row even when it has no spline or box.
            if (bStats && IsCaveHall(Actor)) FindOrAddTerrainStatRow(Table.Table, Actor, Classification).AddCount(HallsColumn, 1);

            Actor->GetComponents(Splines);
            for (UVoxelSplineComponent* Spline : Splines)
            {
                if (bStats)
                {
                    AddSplineTerrainStats(Table, Spline, Classification);
                    continue;
                }
                if (!Spline->IsRegistered() || Spline->GetNumberOfSplinePoints() < 2) continue;
                // The component's bounds are a cheap first filter that avoids sampling splines far
                // from the map. AddTerrainEntry tests again with the sampled points, which can
                // cover a smaller area.
                const FBox SplineBounds = Spline->GetWorldBounds();
                if (!OverlapsXY(Bounds, SplineBounds.Min.X, SplineBounds.Min.Y, SplineBounds.Max.X, SplineBounds.Max.Y)) continue;
                // Asked with the same key the entry will carry, so a refused spline costs no
                // sampling.
                if (!Frame.AdmitObservation(Classification.Layer, TerrainKey(Spline))) continue;
                TArray<FVector> Samples = SampleTerrainSpline(*Spline);
                TArray<FRZ_WorldDebugFact> Facts;
                // The sample count has to be read before the array is moved into AddTerrainEntry
                // below.
                Facts.Emplace(TEXT("Samples"), FString::Printf(TEXT("%d"), Samples.Num()));
                Facts.Emplace(TEXT("Control points"), FString::Printf(TEXT("%d"), Spline->GetNumberOfSplinePoints()));
                Facts.Emplace(TEXT("Topology"), Spline->IsClosedLoop() ? FString(TEXT("Closed")) : FString(TEXT("Open")));
                Facts.Emplace(TEXT("Length"), FString::Printf(TEXT("%.1f m"), Spline->GetSplineLength() * 0.01));
                AddTerrainEntry(Spline, Actor, Classification, MoveTemp(Samples), TEXT("Sampled spline"), MoveTemp(Facts));
            }
            // Boxes are treated as terrain on cave actors alone; for paths and streams only
            // splines are used.
            if (Classification.Layer != ERZ_WorldDebugLayer::Caves) continue;
            Actor->GetComponents(Boxes);
            for (UBoxComponent* Box : Boxes)
            {
                if (bStats)
                {
                    AddBoxTerrainStats(Table, Box, Classification);
                    continue;
                }
                TArray<FRZ_WorldDebugFact> Facts;
                Facts.Emplace(TEXT("Geometry basis"), TEXT("Transformed corners"));
                // No registration or bounds test is made here for boxes, because AddTerrainEntry
                // rejects unregistered components and paths outside the bounds.
                AddTerrainEntry(Box, Actor, Classification, MakeTerrainBoxEdgePath(*Box), TEXT("Box component edges"), MoveTemp(Facts));
            }
        }

        if (bStats)
        {
            // Tables of layers that were not queried are finished as well, and their groups reach
            // the frame without rows.
            for (FRZ_WorldDebugTerrainStats& Table : Stats) FinishTerrainStatTable(Table, Frame);
            return;
        }
        // Indices into Built follow Slot, where Streams is 1 and Paths is 2, not the order of
        // these checks.
        if (Frame.Query.WantsLayer(ERZ_WorldDebugLayer::Caves) && Built[0] == 0)
        {
            Frame.Availability.Emplace(TEXT("Caves"), TEXT("No classified splines or boxes"));
        }
        if (Frame.Query.WantsLayer(ERZ_WorldDebugLayer::Paths) && Built[2] == 0)
        {
            Frame.Availability.Emplace(TEXT("Paths"), TEXT("No classified splines"));
        }
        if (Frame.Query.WantsLayer(ERZ_WorldDebugLayer::Streams) && Built[1] == 0)
        {
            Frame.Availability.Emplace(TEXT("Streams"), TEXT("No classified splines"));
        }
        if (UnclassifiedSplineActors > 0)
        {
            Frame.Availability.Emplace(TEXT("Terrain"), FString::Printf(TEXT("%d unclassified spline actors"), UnclassifiedSplineActors));
        }
    }

private:
    // Caves 0, Streams 1, Paths (and anything else) 2.
    static int32 Slot(ERZ_WorldDebugLayer Layer)
    {
        return Layer == ERZ_WorldDebugLayer::Caves ? 0 : Layer == ERZ_WorldDebugLayer::Streams ? 1 : 2;
    }

    // The actor's own mark, else its stamps' graphs, else its PCG components' graphs.
    FRZ_WorldDebugTerrainClassification Classify(FRZ_WorldDebugCaptureContext& Context, AActor* Actor)
    {
        if (!Actor) return {};
        for (const FRZ_WorldDebugTerrainFeature& Feature : Features)
        {
            if (Feature.ActorClassifier && Feature.ActorClassifier(Actor)) return Classified(Feature.Layer, ExplicitClassification);
        }
        Actor->GetComponents(StampComponents);
        for (const UVoxelStampComponent* Component : StampComponents)
        {
            const TSharedPtr<FVoxelStamp> Stamp = Component->GetStamp();
            if (!Stamp) continue;
            // The asset may be null here. The shown matchers refuse null, and the text below still
            // covers a registered matcher that accepts it.
            const UObject* Asset = GetStampAsset(*Stamp);
            for (const FRZ_WorldDebugTerrainFeature& Feature : Features)
            {
                if (!Feature.ProducerMatcher || !Feature.ProducerMatcher(Asset)) continue;
                return Classified(Feature.Layer, Asset ? Asset->GetPathName() : FString(TEXT("None")));
            }
        }
        for (const UPCGComponent* Component : Context.GetPCGComponents(Actor))
        {
            const UObject* Graph = Component ? Component->GetGraph() : nullptr;
            for (const FRZ_WorldDebugTerrainFeature& Feature : Features)
            {
                if (!Feature.ProducerMatcher || !Feature.ProducerMatcher(Graph)) continue;
                return Classified(Feature.Layer, Graph->GetPathName());
            }
        }
        return {};
    }

    // The actor's own classification, else that of its nearest classified attach ancestor;
    // remembered for every actor on the way.
    FRZ_WorldDebugTerrainClassification ResolveTerrainClassification(const AActor* Actor, TSet<const AActor*>& Visited)
    {
        if (!Actor || !IsValid(Actor)) return {};
        // A repeated actor or a chain of 256 visited actors ends the walk as unclassified, which
        // stops attachment cycles from recursing forever. This is tested before the remembered
        // results are consulted.
        if (Visited.Num() >= MaxAttachDepth || Visited.Contains(Actor)) return {};
        if (const FRZ_WorldDebugTerrainClassification* Known = Classifications.Find(Actor)) return *Known;
        Visited.Add(Actor);
        FRZ_WorldDebugTerrainClassification Result = ResolveTerrainClassification(Actor->GetAttachParentActor(), Visited);
        // Unclassified results are stored too, so siblings under the same unmarked parent do not
        // walk the chain again. Known results are returned as copies because this insertion may
        // move the map's elements.
        Classifications.Add(Actor, Result);
        return Result;
    }

    void AddTerrainEntry(USceneComponent* Component, const AActor* Actor, const FRZ_WorldDebugTerrainClassification& Classification,
                         TArray<FVector>&& Points, const TCHAR* GeometryLabel, TArray<FRZ_WorldDebugFact>&& GeometryFacts)
    {
        // Each early return leaves Built unchanged, so a layer whose components are all dropped
        // here is still reported as having nothing to show.
        if (!Component || !IsValid(Component) || !Component->IsRegistered() || Points.IsEmpty()) return;
        FVector Min = Points[0];
        FVector Max = Points[0];
        for (const FVector& Point : Points)
        {
            // One non-finite point drops the whole component, as it would spoil both the extents
            // and the drawn path.
            if (!IsFinite(Point)) return;
            Min = Min.ComponentMin(Point);
            Max = Max.ComponentMax(Point);
        }
        if (!OverlapsXY(Bounds, Min.X, Min.Y, Max.X, Max.Y)) return;

        FRZ_WorldDebugEntry Entry;
        Entry.Key = TerrainKey(Component);
        Entry.Label = Actor->GetName();
        Entry.ContextName = Entry.Label;
        Entry.ContentSummary = GeometryLabel;
        Entry.Layer = Classification.Layer;
        Entry.State = ERZ_WorldDebugState::Present;
        Entry.bTerrainSpline = Component->IsA(UVoxelSplineComponent::StaticClass());
        // Read before the points are moved into the entry. With 9 spline samples this is index 4,
        // halfway along the length; for the 16 points of a box path it is index 8, a corner and
        // not the centre.
        Entry.Position = Points[Points.Num() / 2];
        Entry.Object = Component;
        // Detail text is built for the selected entry alone; for other entries the geometry facts
        // passed in are dropped.
        if (RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey))
        {
            TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
            Entry.AddFact(TEXT("Actor: ") + Actor->GetPathName());
            Entry.AddFact(TEXT("Class: ") + Actor->GetClass()->GetPathName());
            Entry.AddFact(TEXT("Component: ") + Component->GetPathName());
            Entry.AddFact(TEXT("Classification: ") + Classification.Classification);
            Entry.AddFact(FString(TEXT("Geometry: ")) + GeometryLabel);
            Entry.AddFact(FString::Printf(TEXT("Sample Z: %.1f to %.1f m"), Min.Z * 0.01, Max.Z * 0.01));
            Entry.AddFact(TEXT("Terrain surface: Not measured"));
            Entry.AddFact(TEXT("Observation: Live component"));
            Entry.Facts.Append(MoveTemp(GeometryFacts));
        }
        Entry.FeaturePath = MoveTemp(Points);
        ++Built[Slot(Classification.Layer)];
        Frame.AddEntry(MoveTemp(Entry));
    }

    UWorld* World;
    FRZ_WorldDebugFrame& Frame;
    const FBox2D& Bounds;
    const TArray<FRZ_WorldDebugTerrainFeature>& Features;
    TMap<const AActor*, FRZ_WorldDebugTerrainClassification> Classifications;
    // Observations built per layer slot (Caves, Streams, Paths), before the frame's own admission.
    std::array<int32, 3> Built{};
    TArray<UVoxelStampComponent*> StampComponents;
};

// A 0.5 m cube of the near-end search.
struct FEndCell
{
    int64 X = 0;
    int64 Y = 0;
    int64 Z = 0;

    friend bool operator==(const FEndCell& A, const FEndCell& B) { return A.X == B.X && A.Y == B.Y && A.Z == B.Z; }
    friend uint32 GetTypeHash(const FEndCell& Cell)
    {
        // The conversion to unsigned wraps negative coordinates in a defined way, and the final
        // shift folds the upper half into the 32 bits returned. Two cells sharing a hash cost time
        // but no accuracy, since equality compares the coordinates.
        uint64 Hash = static_cast<uint64>(Cell.X) * 0x9E3779B97F4A7C15ull;
        Hash ^= static_cast<uint64>(Cell.Y) * 0xC2B2AE3D27D4EB4Full + (Hash << 6) + (Hash >> 2);
        Hash ^= static_cast<uint64>(Cell.Z) * 0x165667B19E3779F9ull + (Hash << 6) + (Hash >> 2);
        return static_cast<uint32>(Hash ^ (Hash >> 32));
    }
};

FEndCell CellOf(const FVector& Position)
{
    // Floor keeps every cell 50 units wide: X = -10 gives -0.2 and so cell -1, while plain
    // truncation would make cell 0 twice as wide. Positions must be finite for the integer
    // conversion, which IsValidSpline ensures for stored endpoints.
    return FEndCell{static_cast<int64>(std::floor(Position.X * CellsPerUnit)), static_cast<int64>(std::floor(Position.Y * CellsPerUnit)),
                    static_cast<int64>(std::floor(Position.Z * CellsPerUnit))};
}
}

TArray<FVector> SampleTerrainSpline(const UVoxelSplineComponent& Spline)
{
    const int32 Count = Spline.GetNumberOfSplinePoints();
    // A closed loop has one more segment than an open spline, the one from the last point back to
    // the first.
    const int32 SplineSegments = Spline.IsClosedLoop() ? Count : Count - 1;
    // Eight steps per spline segment, within limits: 5 open points give 4 * 8 = 32 steps and 33
    // samples, while 40 open points ask for 312 and get 255, so 256 samples. The lower limit of 1
    // prevents a division by zero for a single point.
    const int32 Segments = FMath::Clamp(SplineSegments * 8, 1, MaxSplineSegments);
    const float Length = static_cast<float>(Spline.GetSplineLength());
    TArray<FVector> Samples;
    Samples.Reserve(Segments + 1);
    for (int32 Index = 0; Index <= Segments; ++Index)
    {
        // Steps are equal in distance along the curve, so samples need not fall on the control
        // points.
        const float Distance = Length * static_cast<float>(Index) / static_cast<float>(Segments);
        Samples.Add(Spline.GetWorldLocationAtDistanceAlongSpline(Distance));
    }
    return Samples;
}

TArray<FVector> MakeTerrainBoxEdgePath(const UBoxComponent& Box)
{
    // Consecutive corner numbers differ in one bit, so each step follows a box edge. The 15 steps
    // cover all 12 edges in one unbroken line, retracing 1-5, 3-7 and 2-6 to do so.
    static constexpr int32 Order[16] = {0, 1, 3, 2, 0, 4, 5, 1, 5, 7, 3, 7, 6, 2, 6, 4};
    const FTransform Transform = Box.GetComponentTransform();
    const FVector& Extent = Box.BoxExtent;
    FVector Corners[8];
    for (int32 Index = 0; Index < 8; ++Index)
    {
        // Bits 0, 1 and 2 of the index choose the positive side of X, Y and Z. Index 5 is binary
        // 101 and gives +X, -Y, +Z.
        const FVector Local((Index & 1) ? Extent.X : -Extent.X, (Index & 2) ? Extent.Y : -Extent.Y, (Index & 4) ? Extent.Z : -Extent.Z);
        Corners[Index] = Transform.TransformPosition(Local);
    }
    TArray<FVector> Path;
    Path.Reserve(16);
    for (const int32 Index : Order) Path.Add(Corners[Index]);
    return Path;
}

FRZ_WorldDebugStatRow& FindOrAddTerrainStatRow(FRZ_WorldDebugStatTable& Table, const AActor* Actor,
                                               const FRZ_WorldDebugTerrainClassification& Classification)
{
    const UClass* Class = Actor ? Actor->GetClass() : nullptr;
    const FString ClassPath = Class ? Class->GetPathName() : FString(TEXT("None"));
    const FString ClassName = Class ? Class->GetName() : FString(TEXT("None"));
    // The key joins the full classification and the class path, so assets with equal short names
    // keep separate rows even if their labels look alike. The returned reference points into the
    // table and may go stale once another row is added.
    FRZ_WorldDebugStatRow& Row = Table.FindOrAddRow(Classification.Classification + TEXT("|") + ClassPath,
                                                    BaseFileName(Classification.Classification) + TEXT(" / ") + ClassName + TEXT(" (all)"));
    // An empty note marks a row as new, so the text set here must never be empty. Starting the
    // length at 0 gives box-only rows a value as well.
    if (Row.Note.IsEmpty())
    {
        Row.SetMeasurement(LengthColumn) = 0.0;
        Row.Note = TEXT("Aggregated by source and actor class; Splines counts individual components. Classification: ") +
                   Classification.Classification + TEXT("; actor class: ") + ClassPath;
    }
    return Row;
}

void SetTerrainRowSource(FRZ_WorldDebugStatRow& Row, const USceneComponent* Component)
{
    // The first component to reach a row becomes its source; later ones leave path, key and
    // position alone.
    if (!Component || !Row.ObjectPath.IsEmpty()) return;
    Row.ObjectPath = Component->GetPathName();
    Row.SelectionKey = Row.ObjectPath + TerrainKeySuffix;
    const FVector Location = Component->GetComponentLocation();
    Row.bHasPosition = Component->IsRegistered() && IsFinite(Location);
    Row.Position = Row.bHasPosition ? Location : FVector::ZeroVector;
}

void AddSplineTerrainStats(FRZ_WorldDebugTerrainStats& Stats, const UVoxelSplineComponent* Spline,
                           const FRZ_WorldDebugTerrainClassification& Classification)
{
    if (!Spline) return;
    FRZ_WorldDebugStatRow& Row = FindOrAddTerrainStatRow(Stats.Table, Spline->GetOwner(), Classification);
    // The row's index is stored with the endpoints instead of its address, because the array may
    // move as rows are added. The subtraction is valid because the row lives in that same array.
    const int32 RowIndex = static_cast<int32>(&Row - Stats.Table.Rows.GetData());
    SetTerrainRowSource(Row, Spline);
    const int32 Count = Spline->GetNumberOfSplinePoints();
    Row.AddCount(SplinesColumn, 1);
    Row.AddCount(PointsColumn, Count);
    Row.AddCount(ClosedColumn, Spline->IsClosedLoop() ? 1 : 0);
    CountCommon(Row, *Spline);
    // An invalid spline still counts towards splines, points and the common columns, but stops
    // here so that it adds neither length nor endpoints.
    if (!IsValidSpline(*Spline))
    {
        Row.AddCount(InvalidColumn, 1);
        Row.AddFindingForRule(InvalidGeometryRule);
        AddInvalidNote(Row, *Spline);
        return;
    }
    Row.SetMeasurement(LengthColumn) += Spline->GetSplineLength() * 0.01;
    // An unregistered spline has already added its length but takes no part in the end comparison.
    // A closed loop has no free ends to compare.
    if (!Spline->IsRegistered() || Spline->IsClosedLoop()) return;
    Row.AddCount(OpenEndsColumn, 2);
    // Both ends are appended one after the other, and FinishTerrainStatTable depends on this
    // pairing to judge a spline as a whole.
    Stats.Endpoints.Add({Spline->GetWorldLocationAtSplinePoint(0), Spline, RowIndex});
    Stats.Endpoints.Add({Spline->GetWorldLocationAtSplinePoint(Count - 1), Spline, RowIndex});
}

void AddBoxTerrainStats(FRZ_WorldDebugTerrainStats& Stats, const UBoxComponent* Box, const FRZ_WorldDebugTerrainClassification& Classification)
{
    if (!Box) return;
    FRZ_WorldDebugStatRow& Row = FindOrAddTerrainStatRow(Stats.Table, Box->GetOwner(), Classification);
    SetTerrainRowSource(Row, Box);
    Row.AddCount(BoxesColumn, 1);
    CountCommon(Row, *Box);
    if (IsValidBox(*Box)) return;
    Row.AddCount(InvalidColumn, 1);
    Row.AddFindingForRule(InvalidGeometryRule);
    AddInvalidNote(Row, *Box);
}

// Groups endpoints by cell, marks those near another component's end, derives the isolated splines
// and hands the group to the frame. Call it once, after the last component was added, because it
// empties the table and its endpoints.
void FinishTerrainStatTable(FRZ_WorldDebugTerrainStats& Stats, FRZ_WorldDebugFrame& Frame)
{
    const TArray<FRZ_WorldDebugTerrainEndpoint>& Ends = Stats.Endpoints;
    const int32 Count = Ends.Num();
    // Each cell's endpoints as a list in endpoint order: the cell's first and last, then Next.
    struct FBucket
    {
        int32 First = INDEX_NONE;
        int32 Last = INDEX_NONE;
    };
    // If endpoints 0, 3 and 7 share a cell, First is 0, Last is 7, Next[0] is 3, Next[3] is 7 and
    // Next[7] stays INDEX_NONE. One shared Next array thus serves every cell's list.
    TMap<FEndCell, FBucket> Buckets;
    Buckets.Reserve(Count);
    TArray<int32> Next;
    Next.Init(INDEX_NONE, Count);
    TArray<FEndCell> Cells;
    Cells.Reserve(Count);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const FEndCell Cell = CellOf(Ends[Index].Position);
        Cells.Add(Cell);
        FBucket& Bucket = Buckets.FindOrAdd(Cell);
        if (Bucket.Last == INDEX_NONE)
        {
            Bucket.First = Index;
        }
        else
        {
            Next[Bucket.Last] = Index;
        }
        Bucket.Last = Index;
    }

    TArray<bool> Near;
    Near.Init(false, Count);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const FRZ_WorldDebugTerrainEndpoint& End = Ends[Index];
        const FEndCell& Cell = Cells[Index];
        // The 27 cells around an end cover every position within 50 units. Ends at X = 49 and X =
        // 51 fall in cells 0 and 1 yet are 2 units apart, so its own cell would not be enough. The
        // Near test in the loop headers stops the search at the first hit, and an end is counted
        // once.
        for (int64 DX = -1; DX <= 1 && !Near[Index]; ++DX)
        {
            for (int64 DY = -1; DY <= 1 && !Near[Index]; ++DY)
            {
                for (int64 DZ = -1; DZ <= 1 && !Near[Index]; ++DZ)
                {
                    const FBucket* Bucket = Buckets.Find(FEndCell{Cell.X + DX, Cell.Y + DY, Cell.Z + DZ});
                    if (!Bucket) continue;
                    for (int32 Other = Bucket->First; Other != INDEX_NONE; Other = Next[Other])
                    {
                        // Skips the end itself and the other end of its own spline, so an open
                        // spline that almost closes on itself is not near for that reason.
                        if (Ends[Other].Component == End.Component) continue;
                        // A distance of exactly 50 units still counts as near. The other end may
                        // belong to a different row, but always to the same layer's table.
                        if (FVector::DistSquared(End.Position, Ends[Other].Position) > NearEndDistanceSquared) continue;
                        Near[Index] = true;
                        if (Stats.Table.Rows.IsValidIndex(End.RowIndex)) Stats.Table.Rows[End.RowIndex].AddCount(NearEndsColumn, 1);
                        break;
                    }
                }
            }
        }
    }
    // Steps over the pairs written by AddSplineTerrainStats. If ends 4 and 5 belong to one spline
    // and just end 4 is near another, the spline is not isolated.
    for (int32 Index = 0; Index + 1 < Count; Index += 2)
    {
        if (Near[Index] || Near[Index + 1]) continue;
        const int32 RowIndex = Ends[Index].RowIndex;
        if (Stats.Table.Rows.IsValidIndex(RowIndex)) Stats.Table.Rows[RowIndex].AddCount(IsolatedColumn, 1);
    }

    // Moves the group part out of the table, so all counts must be written by now. The row lookup
    // is cleared afterwards because the rows it refers to have gone.
    FRZ_WorldDebugStatGroup Finished = MoveTemp(static_cast<FRZ_WorldDebugStatGroup&>(Stats.Table));
    Stats.Table.RowIndex.Reset();
    Stats.Endpoints.Reset();
    for (FRZ_WorldDebugStatGroup& Existing : Frame.Stats)
    {
        // A group with the same Id, ignoring case, is replaced in place, which keeps its position
        // and avoids a duplicate when the frame already holds one.
        if (!Existing.Id.Equals(Finished.Id, ESearchCase::IgnoreCase)) continue;
        Existing = MoveTemp(Finished);
        return;
    }
    Frame.Stats.Add(MoveTemp(Finished));
}

void CaptureTerrainView(UWorld* World, FRZ_WorldDebugFrame& Frame, const FBox2D& Bounds)
{
    if (!World) return;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_TerrainProvider");
    FTerrainViewRun(World, Frame, Bounds).Run();
}

void GameTerrainHook(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    constexpr uint32 TerrainMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Caves) | RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Streams) |
                                   RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Paths);
    // One queried layer of the three is enough to start; the run then skips actors of the layers
    // that were not asked for.
    if ((Frame.Query.LayerMask & TerrainMask) == 0) return;
    CaptureTerrainView(World, Frame, Bounds);
}

namespace
{
FRZ_WorldDebugCaptureHook TerrainHook()
{
    FRZ_WorldDebugCaptureHook Hook;
    Hook.Capture = &GameTerrainHook;
    Hook.bStats = true;
    Hook.Phase = 0;
    return Hook;
}

// Registers during static initialisation, so the hook needs no explicit call to become known to
// the capture registry.
const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GTerrainHook(GetWorldDebugCaptureHookRegistry(), TEXT("game.Terrain"), TerrainHook(), 24);
}
