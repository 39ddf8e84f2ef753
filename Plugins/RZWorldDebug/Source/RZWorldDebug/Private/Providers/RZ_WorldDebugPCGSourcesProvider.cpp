// Where runtime PCG generation is driven from: for every registered generation source, one ring per
// distinct pair of generation and cleanup radii of the runtime components near it, with the
// partition-grid cells of those components. Registered as the capture hook "native.PCGSources".

#include "Capture/RZ_WorldDebugCapture.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "PCGComponent.h"
#include "PCGGenSourceComponent.h"
#include "PCGGraph.h"
#include "PCGSubsystem.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32 SourcesPCGBit = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::PCG);
// The grid size that stands for the unbounded (base) level of a graph.
constexpr uint32 UnboundedGridSize = 0x80000000u;
// Limit on partition previews per ring, not per frame. With 130 partitioned components on one
// ring, 128 previews are stored and the other 2 are only counted in PCGPreviewOmitted.
constexpr int32 MaxPreviews = 128;

// One runtime component at one grid size, reduced to plain values. The list is built once per
// capture and walked again for each source, so the component is not queried a second time.
struct FRangeRecord
{
    FBox GridBounds;
    uint32 GridSize = 0;
    double GenerationRadius = 0.0;
    double CleanupRadius = 0.0;
    bool b2DGrid = true;
    bool bPartitioned = false;
    FString RangeKey;
    FString ComponentKey;
    FString GraphName;
    FString Description;
};

// Besides the box's own validity flag, the corners must be finite. Comparisons with NaN are false,
// so a NaN box would give distance 0 in SquaredDistanceToBox and count as near every source.
bool IsFiniteSourceBox(const FBox& Box)
{
    return Box.IsValid && !Box.Min.ContainsNaN() && !Box.Max.ContainsNaN();
}

// Flattens the registered components into records; a component that fails a check is left out
// without a note in the frame.
TArray<FRangeRecord> BuildRecords(const UPCGSubsystem& Subsystem)
{
    TArray<FRangeRecord> Records;
    for (const UPCGComponent* Component : Subsystem.GetAllRegisteredComponents())
    {
        // Local components are the per-cell ones PCG makes for a partitioned original. Skipping
        // them keeps each original represented once, by its own grid bounds.
        if (!IsValid(Component) || Component->bIsComponentLocal || !Component->bActivated) continue;
        const UPCGGraph* Graph = Component->GetGraph();
        if (!Graph || Component->GenerationTrigger != EPCGComponentGenerationTrigger::GenerateAtRuntime) continue;
        const FBox Bounds = Component->GetGridBounds();
        if (!IsFiniteSourceBox(Bounds)) continue;
        // A partitioned component generates on the scheduler's grid; the stand-in's scheduler has one
        // grid per component and no hierarchical levels. Anything else generates at the unbounded level.
        TArray<uint32> GridSizes;
        if (Component->IsPartitioned()) GridSizes.Add(Component->GetRuntimeGridSize());
        else GridSizes.Add(UnboundedGridSize);
        for (const uint32 GridSize : GridSizes)
        {
            const double Generation = Component->GetGenerationRadiusFromGrid(GridSize);
            const double Cleanup = Component->GetCleanupRadiusFromGrid(GridSize);
            // The generation radius must be above zero, while a cleanup radius of zero is
            // accepted. Nothing here requires cleanup to be the larger one, so CaptureSources
            // takes the maximum of both before culling.
            if (!std::isfinite(Generation) || !std::isfinite(Cleanup) || Generation <= 0.0 || Cleanup < 0.0) continue;
            FRangeRecord& Record = Records.AddDefaulted_GetRef();
            Record.GridBounds = Bounds;
            Record.GridSize = GridSize;
            Record.GenerationRadius = Generation;
            Record.CleanupRadius = Cleanup;
            // The scheduler's cells are XY columns.
            Record.b2DGrid = true;
            Record.bPartitioned = Component->IsPartitioned();
            // Seventeen significant digits are enough to tell any two doubles apart, so records
            // share a ring only when both radii are exactly equal. Radii of 5000 and 6000 give
            // "5000:6000:1".
            Record.RangeKey = FString::Printf(TEXT("%.17g:%.17g:%d"), Generation, Cleanup, Record.b2DGrid ? 1 : 0);
            Record.ComponentKey = WorldDebugObjectKey(Component);
            Record.GraphName = Graph->GetName();
            const FString GridText = GridSize == UnboundedGridSize ? FString(TEXT("unbounded/base distance")) : FString::Printf(TEXT("%u cm grid"), GridSize);
            Record.Description = FString::Printf(TEXT("%s / %s / %s"), *Graph->GetPathName(), *GridText, *Component->GetPathName());
        }
    }
    return Records;
}

// Squared distance from a point to a box, zero inside it or on its faces. Each axis adds only its
// overshoot: for a box of 0..1000 on X and Y, the point (1300, 400) gives 300 * 300 + 0 = 90000.
// Callers compare with a squared radius, which saves the square root.
double SquaredDistanceToBox(const FVector& Point, const FBox& Box, bool b2D)
{
    auto Axis = [](double Value, double Min, double Max)
    {
        const double Outside = Value < Min ? Min - Value : Value > Max ? Value - Max : 0.0;
        return Outside * Outside;
    };
    double Result = Axis(Point.X, Box.Min.X, Box.Max.X) + Axis(Point.Y, Box.Min.Y, Box.Max.Y);
    if (!b2D) Result += Axis(Point.Z, Box.Min.Z, Box.Max.Z);
    return Result;
}

// The source must be registered, and so must the root component of its owner, before its position
// is read.
bool IsValidSource(const UPCGGenSourceComponent& Source)
{
    if (!Source.IsRegistered()) return false;
    const AActor* Owner = Source.GetOwner();
    if (!IsValid(Owner)) return false;
    const USceneComponent* Root = Owner->GetRootComponent();
    return IsValid(Root) && Root->IsRegistered();
}

// Filled from the record that first created the ring. The radii and the projection hold for every
// later record of that ring too, because all three are part of the range key. Radii are in
// centimetres, hence the factor 0.01.
void AddSelectedFacts(FRZ_WorldDebugEntry& Entry, const FRangeRecord& Record, const UObject& Source)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
    Entry.AddFact(TEXT("Generation radius"), FString::Printf(TEXT("%.1f m - solid plum ring"), Record.GenerationRadius * 0.01));
    Entry.AddFact(TEXT("Cleanup radius"), FString::Printf(TEXT("%.1f m - thinner dashed plum ring"), Record.CleanupRadius * 0.01));
    Entry.AddFact(TEXT("Source"), Source.GetPathName());
    Entry.AddFact(TEXT("Position source"), TEXT("Registered PCG source component: owner position"));
    Entry.AddFact(TEXT("Projection"), Record.b2DGrid ? TEXT("XY distance (2D grid)") : TEXT("XY silhouette of 3D distance; height also matters"));
    Entry.AddFact(TEXT("Meaning"), TEXT("Runtime generation/cleanup thresholds\nLoading, policy and task budget also apply"));
    Entry.AddFact(TEXT("Receipt / activity"),
                  TEXT("Not a replication radius or proof of queued/completed work. Component spinners show observed outstanding tasks."));
}

void CaptureSources(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_PCGSourcesProvider");
    const UPCGSubsystem* Subsystem = UPCGSubsystem::GetInstance(World);
    const IConsoleVariable* Enable = IConsoleManager::Get().FindConsoleVariable(TEXT("pcg.RuntimeGeneration.Enable"));
    // A missing subsystem, a missing console variable and a variable set to off all end here with
    // one availability note, so an empty layer can be told from one with nothing in range.
    if (!Subsystem || !Enable || !Enable->GetBool())
    {
        Frame.Availability.Emplace(TEXT("PCG ranges"), TEXT("Scheduler unavailable or disabled"));
        return;
    }

    const TArray<FRangeRecord> Records = BuildRecords(*Subsystem);
    // Counts each rejected source once, whether its registration or its position failed; the total
    // is reported after the loop.
    int32 Invalid = 0;
    for (UPCGGenSourceComponent* Source : Subsystem->GetAllGenSources())
    {
        if (!IsValid(Source) || !IsValidSource(*Source))
        {
            ++Invalid;
            continue;
        }
        const TOptional<FVector> Read = Source->GetPosition();
        if (!Read.IsSet() || Read.GetValue().ContainsNaN())
        {
            ++Invalid;
            continue;
        }
        const FVector Position = Read.GetValue();
        const AActor* Owner = Source->GetOwner();

        // This source's rings by range key, in the order they were first made.
        TArray<FRZ_WorldDebugEntry> Rings;
        TMap<FString, int32> RingOf;
        TArray<FString> Descriptions;
        for (const FRangeRecord& Record : Records)
        {
            // The larger radius decides what is near. With generation 5000 and cleanup 6000, a
            // source 5500 from the grid bounds is outside generation but still gets its ring.
            const double R = std::max(Record.GenerationRadius, Record.CleanupRadius);
            if (SquaredDistanceToBox(Position, Record.GridBounds, Record.b2DGrid) > R * R) continue;
            // Second cull, against the captured area. It tests the square around the circle, so a
            // ring near a corner of the area may be kept although it does not cross it.
            if (Position.X + R < Bounds.Min.X || Position.X - R > Bounds.Max.X || Position.Y + R < Bounds.Min.Y || Position.Y - R > Bounds.Max.Y) continue;

            // The map stores an index and not a pointer, because adding a ring can reallocate the
            // array.
            const int32* Found = RingOf.Find(Record.RangeKey);
            int32 Index = Found ? *Found : INDEX_NONE;
            if (Index == INDEX_NONE)
            {
                Index = Rings.Num();
                RingOf.Add(Record.RangeKey, Index);
                FRZ_WorldDebugEntry& Ring = Rings.AddDefaulted_GetRef();
                MakeWorldDebugActorEntry(Ring, Source, ERZ_WorldDebugLayer::PCG, Position);
                // The suffix keeps several rings of one source apart. It has to be added before
                // the key is compared with the selected one below.
                Ring.Key += TEXT(":pcg-range:") + Record.RangeKey;
                Ring.Parent = WorldDebugObjectKey(Owner);
                const FString Name = Owner ? Owner->GetName() : Source->GetName();
                Ring.Label = FString::Printf(TEXT("PCG generation / %.0f m / %s"), Record.GenerationRadius * 0.01, *Name);
                Ring.Radius = Record.GenerationRadius;
                Ring.OuterRadius = Record.CleanupRadius;
                Ring.State = ERZ_WorldDebugState::Present;
                Ring.bActive = true;
                if (RZWorldDebug::KeysEqual(Ring.Key, Frame.Query.SelectedKey)) AddSelectedFacts(Ring, Record, *Source);
            }
            FRZ_WorldDebugEntry& Ring = Rings[Index];
            // Components at the unbounded level still create or share a ring, but have no cells to
            // preview.
            if (Record.bPartitioned && Record.GridSize != 0 && Record.GridSize != UnboundedGridSize)
            {
                if (Ring.PCG.PCGPreviewGrids.Num() >= MaxPreviews) ++Ring.PCG.PCGPreviewOmitted;
                else
                {
                    FRZ_WorldDebugPCGGridPreview& Preview = Ring.PCG.PCGPreviewGrids.AddDefaulted_GetRef();
                    Preview.GridSize = Record.GridSize;
                    // The preview spans the whole grid bounds of the component; the cell size
                    // travels separately in GridSize.
                    Preview.Min = FVector2D(Record.GridBounds.Min.X, Record.GridBounds.Min.Y);
                    Preview.Max = FVector2D(Record.GridBounds.Max.X, Record.GridBounds.Max.Y);
                    Preview.Original = Record.ComponentKey;
                    Preview.Profile = Record.GraphName + FString::Printf(TEXT(" / %.0f m cells"), Record.GridSize * 0.01);
                    Preview.DomainProfile = Record.GraphName + TEXT(" / domain");
                }
            }
            // Runs for each record of the selected ring, including unpartitioned ones and those
            // past the preview limit, so the facts can list more components than there are
            // previews.
            if (RZWorldDebug::KeysEqual(Ring.Key, Frame.Query.SelectedKey) && !Descriptions.Contains(Record.Description))
            {
                Descriptions.Add(Record.Description);
                Ring.AddFact(TEXT("Graph / grid / component"), Record.Description);
            }
        }
        // Rings are handed over only after all records were walked, since a later record may still
        // add previews or facts to an earlier ring.
        for (FRZ_WorldDebugEntry& Ring : Rings) Frame.AddEntry(MoveTemp(Ring));
    }
    if (Invalid > 0) Frame.Availability.Emplace(TEXT("PCG sources"), FString::Printf(TEXT("%d invalid positions; omitted"), Invalid));
}

FRZ_WorldDebugCaptureHook PCGSourcesHook()
{
    FRZ_WorldDebugCaptureHook Hook;
    Hook.Capture = [](UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
    {
        // Both tests come first, so a frame without the PCG layer costs no component walk.
        if (!IsWorldDebugGameWorld(World) || (Frame.Query.LayerMask & SourcesPCGBit) == 0) return;
        CaptureSources(World, Bounds, Frame);
    };
    return Hook;
}

const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GPCGSourcesHook(GetWorldDebugCaptureHookRegistry(), TEXT("native.PCGSources"),
                                                                            PCGSourcesHook(), 3);
}
