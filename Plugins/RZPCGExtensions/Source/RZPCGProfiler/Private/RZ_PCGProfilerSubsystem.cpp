/*
 * Times PCG component generations in a game world and sums them per graph. Tick scans for new
 * components and hooks their delegates; a start event stores an entry in InFlight, and the
 * matching finish event turns that entry into a record in Records. Summaries, log output and CSV
 * files are all derived from Records on demand. Deinitialize must unhook first and report before
 * it clears the records. The console variables and commands at the top control this at run time.
 */
#include "RZ_PCGProfilerSubsystem.h"

#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMemory.h"
#include "HAL/PlatformTime.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGPartitionActor.h"
#include "ProfilingDebugging/CsvProfiler.h"
#include "RZ_PCGFingerprint.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectIterator.h"

#include <algorithm>

DEFINE_LOG_CATEGORY(LogRZPCGProfiler);
// The second argument has the category captured by default whenever a CSV profile is recorded.
CSV_DEFINE_CATEGORY(PCG, true);

namespace
{
TAutoConsoleVariable<int32> CVarProfilerEnabled(
    TEXT("tw.PCGProfiler.Enabled"), 0,
    TEXT("1 = time every PCG component generation in game worlds and sum per graph (never in Shipping). Off by default. Read when a world is created."));
// Negative values act like 0, because Tick clamps the interval.
TAutoConsoleVariable<float> CVarDiscoveryInterval(
    TEXT("tw.PCGProfiler.DiscoveryIntervalSeconds"), 0.0f,
    TEXT("Seconds between scans for new PCG components to hook; 0 = every tick. A component found already generating is timed from the moment it is "
         "hooked (StartApprox), so a longer interval makes those starts less accurate."));
TAutoConsoleVariable<int32> CVarLogEachGeneration(
    TEXT("tw.PCGProfiler.LogEachGeneration"), 0, TEXT("1 = log one line per finished generation at Log verbosity (0 = Verbose)."));
TAutoConsoleVariable<int32> CVarWriteCsvOnWorldEnd(
    TEXT("tw.PCGProfiler.WriteCsvOnWorldEnd"), 1,
    TEXT("1 = write the per-generation rows and the per-graph summary CSV files when the world is torn down."));
TAutoConsoleVariable<FString> CVarCsvDirectory(
    TEXT("tw.PCGProfiler.CsvDirectory"), TEXT(""), TEXT("Directory the CSV files are written to. Empty = <Project>/Saved/Profiling/PCG."));
// Cancelled generations get no fingerprint even when this is on.
TAutoConsoleVariable<int32> CVarFingerprint(
    TEXT("tw.PCGProfiler.Fingerprint"), 0,
    TEXT("1 = when a generation finishes, fingerprint what the component placed (managed ISM instances and actors, sorted, transforms quantised) and "
         "record the CRC per row. Two seeded runs can then be diffed row by row."));
// Has no effect unless tw.PCGProfiler.Fingerprint is on, because the entries come from the same
// calculation.
TAutoConsoleVariable<FString> CVarFingerprintDump(
    TEXT("tw.PCGProfiler.FingerprintDump"), TEXT(""),
    TEXT("Semicolon-separated substrings of owner, level or graph names (a comma would be split by -dpcvars). Generations of matching components get "
         "their fingerprint entries written to <CsvDirectory>/Fingerprints/<Level>_<Owner>_<time>.txt for diffing between runs; a partition cell is "
         "named <Level>_<Graph>_<grid>_<x>_<y>_<z>_<time>.txt instead, since its owner's name changes between runs. Empty = off."));

void RunDump(UWorld* World)
{
    // FindProfiler has already logged why when there is no profiler, so the command can simply do
    // nothing.
    if (URZ_PCGProfilerSubsystem* Profiler = URZ_PCGProfilerSubsystem::FindProfiler(World)) Profiler->Dump(TEXT("console"));
}

void RunReset(UWorld* World)
{
    if (URZ_PCGProfilerSubsystem* Profiler = URZ_PCGProfilerSubsystem::FindProfiler(World)) Profiler->Reset();
}

void RunWriteCsv(UWorld* World)
{
    URZ_PCGProfilerSubsystem* Profiler = URZ_PCGProfilerSubsystem::FindProfiler(World);
    if (!Profiler) return;
    FString RowsPath;
    FString SummaryPath;
    if (Profiler->WriteCsv(RowsPath, SummaryPath))
    {
        UE_LOG(LogRZPCGProfiler, Display, TEXT("PCG generation CSV written: %s and %s"), *RowsPath, *SummaryPath);
    }
    else
    {
        // The count helps to tell the causes apart: 0 means there was nothing to write, any other
        // number points to the folder or to saving.
        UE_LOG(LogRZPCGProfiler, Warning, TEXT("PCG generation CSV not written (%d records)."), Profiler->GetRecords().Num());
    }
}

FAutoConsoleCommandWithWorld DumpCommand(TEXT("tw.PCGProfiler.Dump"), TEXT("Log the per-graph PCG generation summary of this world."),
                                         FConsoleCommandWithWorldDelegate::CreateStatic(&RunDump));
FAutoConsoleCommandWithWorld ResetCommand(TEXT("tw.PCGProfiler.Reset"), TEXT("Forget every PCG generation recorded so far in this world."),
                                          FConsoleCommandWithWorldDelegate::CreateStatic(&RunReset));
FAutoConsoleCommandWithWorld WriteCsvCommand(
    TEXT("tw.PCGProfiler.WriteCsv"), TEXT("Write the PCG generation rows and summary CSV files for this world (see tw.PCGProfiler.CsvDirectory)."),
    FConsoleCommandWithWorldDelegate::CreateStatic(&RunWriteCsv));

uint32 UsedMB()
{
    // Bytes to whole mebibytes, rounded down: 3,000,000 bytes give 2.
    return static_cast<uint32>(FPlatformMemory::GetStats().UsedPhysical / 1048576ull);
}

FString OwnerName(const UPCGComponent& Component)
{
    const AActor* Owner = Component.GetOwner();
    return Owner ? Owner->GetName() : Component.GetName();
}

FString GraphName(const UPCGComponent& Component)
{
    const UPCGGraph* Graph = Component.GetGraph();
    return Graph ? Graph->GetName() : FString(TEXT("<no graph>"));
}

// Uses the package name because a level object's own name does not tell maps apart. Only the part
// after the last slash is kept: /Game/Maps/Town gives Town. A component without an owner or level
// gets a placeholder.
FString LevelName(const UPCGComponent& Component)
{
    const AActor* Owner = Component.GetOwner();
    const ULevel* Level = Owner ? Owner->GetLevel() : nullptr;
    const UPackage* Package = Level ? Level->GetOutermost() : nullptr;
    if (!Package) return TEXT("<no level>");
    const FString PackageName = Package->GetName();
    int32 Slash = INDEX_NONE;
    return PackageName.FindLastChar(TEXT('/'), Slash) ? PackageName.Mid(Slash + 1) : PackageName;
}
}

IMPLEMENT_CLASS(URZ_PCGProfilerSubsystem);

bool URZ_PCGProfilerSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    // The variable is read once per world, at creation. Turning it on later does not add a
    // profiler to a world that already runs, and turning it off does not stop one.
    return Super::ShouldCreateSubsystem(Outer) && CVarProfilerEnabled.GetValueOnGameThread() != 0;
}

bool URZ_PCGProfilerSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    // Editor and preview worlds are left out, so generations there are not timed.
    return WorldType == EWorldType::Game || WorldType == EWorldType::PIE;
}

TStatId URZ_PCGProfilerSubsystem::GetStatId() const
{
    RETURN_QUICK_DECLARE_CYCLE_STAT(URZ_PCGProfilerSubsystem, STATGROUP_Tickables);
}

double URZ_PCGProfilerSubsystem::NowSeconds() const
{
    // A clock set in Clocks takes the place of the platform clock; the UTC and local versions
    // below work the same way. Durations use these seconds and not the UTC times, since the system
    // clock can be adjusted during a generation.
    return Clocks.Seconds ? Clocks.Seconds() : FPlatformTime::Seconds();
}

FDateTime URZ_PCGProfilerSubsystem::NowUtc() const
{
    return Clocks.UtcNow ? Clocks.UtcNow() : FDateTime::UtcNow();
}

FDateTime URZ_PCGProfilerSubsystem::NowLocal() const
{
    return Clocks.LocalNow ? Clocks.LocalNow() : FDateTime::Now();
}

uint64 URZ_PCGProfilerSubsystem::FrameNow() const
{
    const UWorld* World = GetWorld();
    // Without a world the start and end frames are both 0, so the frame count is 0 too.
    return World ? World->GetFrameCounter() : 0;
}

URZ_PCGProfilerSubsystem* URZ_PCGProfilerSubsystem::FindProfiler(UWorld* World)
{
    URZ_PCGProfilerSubsystem* Profiler = World ? World->GetSubsystem<URZ_PCGProfilerSubsystem>() : nullptr;
    if (!Profiler)
    {
        UE_LOG(LogRZPCGProfiler, Warning,
               TEXT("No PCG profiler in this world (game worlds only, tw.PCGProfiler.Enabled must be 1 when the world is created, never in Shipping)."));
    }
    return Profiler;
}

void URZ_PCGProfilerSubsystem::Tick(float DeltaTime)
{
    // With an interval of 0.5 and ticks of 0.2 seconds the countdown goes 0.5, 0.3, 0.1, -0.1 and
    // scans on the third tick. It then restarts from the full interval without carrying over the
    // -0.1. An interval of 0 scans on each tick that has a positive delta.
    DiscoveryCountdown -= DeltaTime;
    if (DiscoveryCountdown <= 0.0f)
    {
        DiscoveryCountdown = std::max(0.0f, CVarDiscoveryInterval.GetValueOnGameThread());
        DiscoverComponents();
    }
    // The completed counters hold what finished since the previous tick. They are cleared only
    // after being reported, so a generation that ends between two ticks shows up in the next one.
    CSV_CUSTOM_STAT(PCG, GeneratingComponents, InFlight.Num(), ECsvCustomStatOp::Set);
    CSV_CUSTOM_STAT(PCG, GenerationsCompleted, GenerationsCompletedThisTick, ECsvCustomStatOp::Set);
    CSV_CUSTOM_STAT(PCG, GenerationWallMsCompleted, WallMsCompletedThisTick, ECsvCustomStatOp::Set);
    GenerationsCompletedThisTick = 0;
    WallMsCompletedThisTick = 0.0;
    PeakUsedMB = std::max(PeakUsedMB, UsedMB());
}

// Finds components by walking all loaded ones, so nothing has to register itself. The same pass
// drops entries of components that have since been destroyed.
void URZ_PCGProfilerSubsystem::DiscoverComponents()
{
    UWorld* World = GetWorld();
    for (TObjectIterator<UPCGComponent> It; It; ++It)
    {
        UPCGComponent* Component = *It;
        // The iterator covers the whole process, so components of other worlds, such as a second
        // play session, must be skipped, as must archetypes, which are templates and not placed
        // components.
        if (!IsValid(Component) || Component->HasAnyFlags(RF_ArchetypeObject) || Component->GetWorld() != World) continue;
        // The check keeps a component from being bound twice, which would call each handler twice
        // per event.
        if (!HookedComponents.Contains(Component)) HookComponent(Component);
    }
    for (auto It = HookedComponents.CreateIterator(); It; ++It)
    {
        if (!It->IsValid()) It.RemoveCurrent();
    }
    for (auto It = InFlight.CreateIterator(); It; ++It)
    {
        // A component destroyed while generating may never report a finish. Dropping its entry
        // keeps the count of generating components right and leaves no record of that run.
        if (!It->Key.IsValid()) It.RemoveCurrent();
    }
}

void URZ_PCGProfilerSubsystem::HookComponent(UPCGComponent* Component)
{
    if (!Component) return;
    HookedComponents.Add(Component);
    Component->OnPCGGraphStartGeneratingExternal.AddUObject(this, &URZ_PCGProfilerSubsystem::OnGenerationStarted);
    // Cancel and success share one handler. The trailing true or false is stored with the binding
    // and arrives as bCancelled.
    Component->OnPCGGraphCancelledExternal.AddUObject(this, &URZ_PCGProfilerSubsystem::OnGenerationFinished, true);
    Component->OnPCGGraphGeneratedExternal.AddUObject(this, &URZ_PCGProfilerSubsystem::OnGenerationFinished, false);
    // The start event of a running generation has already gone by, so an entry is made here;
    // without it the finish would be ignored. Its time begins now, which makes the measured
    // duration too short by whatever ran before.
    if (!Component->IsGenerating()) return;
    FRZ_PCGInFlightGeneration& Entry = InFlight.FindOrAdd(Component);
    Entry.StartFrame = FrameNow();
    Entry.StartSeconds = NowSeconds();
    Entry.StartUtc = NowUtc();
    Entry.StartMemMB = UsedMB();
    Entry.bStartApprox = true;
    UE_LOG(LogRZPCGProfiler, Verbose, TEXT("'%s' (%s) was already generating when hooked; timing it from now (approximate start)."), *OwnerName(*Component),
           *GraphName(*Component));
}

// Components can outlive the profiler, so their delegates must not keep bindings to it. The weak
// pointers skip those already gone. HookedComponents itself is left as it is, and Deinitialize
// empties it.
void URZ_PCGProfilerSubsystem::UnhookAll()
{
    for (const TWeakObjectPtr<UPCGComponent>& Weak : HookedComponents)
    {
        UPCGComponent* Component = Weak.Get();
        if (!Component) continue;
        Component->OnPCGGraphStartGeneratingExternal.RemoveAll(this);
        Component->OnPCGGraphCancelledExternal.RemoveAll(this);
        Component->OnPCGGraphGeneratedExternal.RemoveAll(this);
    }
}

void URZ_PCGProfilerSubsystem::OnGenerationStarted(UPCGComponent* Component)
{
    if (!Component) return;
    // There is one entry per component. A second start without a finish overwrites the times, so
    // the record covers the latest start.
    FRZ_PCGInFlightGeneration& Entry = InFlight.FindOrAdd(Component);
    Entry.StartFrame = FrameNow();
    Entry.StartSeconds = NowSeconds();
    Entry.StartUtc = NowUtc();
    Entry.StartMemMB = UsedMB();
}

// Closes the in-flight entry and builds the record in a fixed order: names and cell, start values,
// end values, then the optional fingerprint. Cancelled runs are recorded and logged too, but stay
// out of the per-tick totals.
void URZ_PCGProfilerSubsystem::OnGenerationFinished(UPCGComponent* Component, bool bCancelled)
{
    if (!Component) return;
    const FRZ_PCGInFlightGeneration* Found = InFlight.Find(Component);
    // A finish without a known start has nothing to measure against and is dropped.
    if (!Found) return;
    // Copied because Found points into the map and the removal on the next line ends that storage.
    const FRZ_PCGInFlightGeneration Start = *Found;
    InFlight.Remove(Component);

    // This is a reference into Records. Nothing may be added to or removed from that array until
    // the function is done with it, since the storage could move.
    FRZ_PCGGenerationRecord& Record = Records.AddDefaulted_GetRef();
    Record.Graph = GraphName(*Component);
    Record.Owner = OwnerName(*Component);
    Record.Level = LevelName(*Component);
    Record.GridSize = Component->GetGenerationGridSize();
    // Only a partition actor has a cell coordinate. For other owners bHasGridCoord stays unset,
    // and the CSV column and the log text are left blank.
    if (const APCGPartitionActor* Cell = Cast<APCGPartitionActor>(Component->GetOwner()))
    {
        Record.bHasGridCoord = true;
        Record.GridCoord = Cell->GetGridCoord();
    }
    Record.bPartition = Component->IsLocalComponent();
    Record.bCancelled = bCancelled;
    Record.bStartApprox = Start.bStartApprox;
    Record.StartFrame = Start.StartFrame;
    Record.StartSeconds = Start.StartSeconds;
    Record.StartUtc = Start.StartUtc;
    Record.StartMemMB = Start.StartMemMB;
    Record.EndFrame = FrameNow();
    // The end time is taken before the fingerprint work below, so hashing and dumping do not count
    // towards the measured duration.
    Record.EndSeconds = NowSeconds();
    Record.EndUtc = NowUtc();
    Record.EndMemMB = UsedMB();
    PeakUsedMB = std::max(PeakUsedMB, Record.EndMemMB);

    const double WallMs = (Record.EndSeconds - Record.StartSeconds) * 1000.0;
    if (!bCancelled)
    {
        ++GenerationsCompletedThisTick;
        WallMsCompletedThisTick += WallMs;
        if (CVarFingerprint.GetValueOnGameThread() != 0)
        {
            bool bDump = false;
            TArray<FString> Patterns;
            // Empty pieces are dropped, so "Rock;;Tree" gives two patterns. This matters because
            // an empty pattern could otherwise match every name.
            CVarFingerprintDump.GetValueOnGameThread().ParseIntoArray(Patterns, TEXT(";"), true);
            for (const FString& Pattern : Patterns)
            {
                // One pattern found in any of the three names is enough, with upper and lower case
                // treated alike.
                if (Record.Owner.Contains(Pattern, ESearchCase::IgnoreCase) || Record.Level.Contains(Pattern, ESearchCase::IgnoreCase) ||
                    Record.Graph.Contains(Pattern, ESearchCase::IgnoreCase))
                {
                    bDump = true;
                    break;
                }
            }
            FRZ_PCGResourceFingerprint Fingerprint;
            TArray<FString> Lines;
            // The text lines are requested only for a dump; other generations need just the CRC
            // and the counts.
            if (RZ_PCGFingerprint::ComputeResourceFingerprint(Component, Fingerprint, bDump ? &Lines : nullptr))
            {
                Record.bHasFingerprint = true;
                Record.ResourceCrc = static_cast<uint32>(Fingerprint.Crc);
                Record.Instances = Fingerprint.NumInstances;
                Record.Actors = Fingerprint.NumActors;
                // Comes last because the dump takes its file name and header from the record,
                // which must have its names, cell and end time by now.
                if (bDump) WriteFingerprintDump(Record, Fingerprint, Lines);
            }
        }
    }

    // The pointers taken from temporary strings here stay valid only until this whole expression
    // ends. Moving one of them into a separate pointer variable would leave it dangling.
    const FString Line = FString::Printf(
        TEXT("%s '%s' in '%s' graph '%s' grid %s%s%s: %s ms over %llu frames%s%s mem %u->%u MB"), bCancelled ? TEXT("Cancelled") : TEXT("Generated"),
        *Record.Owner, *Record.Level, *Record.Graph, *GridSizeText(Record.GridSize),
        Record.bHasGridCoord ? *FString::Printf(TEXT(" cell (%d %d %d)"), Record.GridCoord.X, Record.GridCoord.Y, Record.GridCoord.Z) : TEXT(""),
        Record.bPartition ? TEXT(" (partition)") : TEXT(""), *FString::Printf(TEXT("%.2f"), WallMs),
        static_cast<unsigned long long>(Record.EndFrame - Record.StartFrame), Record.bStartApprox ? TEXT(" (approximate start)") : TEXT(""),
        Record.bHasFingerprint ? *FString::Printf(TEXT(" fp %08X (%d inst, %d act)"), Record.ResourceCrc, Record.Instances, Record.Actors) : TEXT(""),
        Record.StartMemMB, Record.EndMemMB);
    if (CVarLogEachGeneration.GetValueOnGameThread() != 0)
    {
        UE_LOG(LogRZPCGProfiler, Log, TEXT("%s"), *Line);
    }
    else
    {
        UE_LOG(LogRZPCGProfiler, Verbose, TEXT("%s"), *Line);
    }
}

FString URZ_PCGProfilerSubsystem::GridSizeText(uint32 GridSize)
{
    // Two sizes have names instead of numbers: 2147483648, which is 2 to the power 31, and 0.
    // Other sizes print as they are, so 12800 gives "12800".
    if (GridSize == 2147483648u) return TEXT("Unbounded");
    if (GridSize == 0) return TEXT("Uninitialized");
    return FString::Printf(TEXT("%u"), GridSize);
}

// Rebuilds the totals from Records on each call. Two partition runs of 0.2 and 0.4 seconds give
// Partitions 2, PartitionWall 0.6 and PartitionMax 0.4; runs on components that are not local go
// to the Original fields.
TArray<FRZ_PCGGraphGenerationStats> URZ_PCGProfilerSubsystem::BuildGraphStats() const
{
    TArray<FRZ_PCGGraphGenerationStats> Stats;
    TMap<FString, int32> IndexByGraph;
    for (const FRZ_PCGGenerationRecord& Record : Records)
    {
        // Grouping ignores case, so "Forest" and "forest" share one line. The name shown is the
        // spelling of the latest record.
        const FString Key = Record.Graph.ToLower();
        int32* Index = IndexByGraph.Find(Key);
        if (!Index)
        {
            // Stats.Num() is read before the new element is added, so the stored index is exactly
            // where that element will land.
            Index = &IndexByGraph.Add(Key, Stats.Num());
            Stats.AddDefaulted();
        }
        FRZ_PCGGraphGenerationStats& Totals = Stats[*Index];
        Totals.Graph = Record.Graph;
        // Counted before the cancelled check, so a cancelled run with an approximate start appears
        // in both counts.
        if (Record.bStartApprox) ++Totals.ApproximateStarts;
        if (Record.bCancelled)
        {
            ++Totals.Cancelled;
            // Skips the wall times: a run cut short would distort the mean and the maximum.
            continue;
        }
        const double Wall = Record.EndSeconds - Record.StartSeconds;
        if (Record.bPartition)
        {
            ++Totals.Partitions;
            Totals.PartitionWall += Wall;
            Totals.PartitionMax = std::max(Totals.PartitionMax, Wall);
            Totals.PartitionFrames += Record.EndFrame - Record.StartFrame;
        }
        else
        {
            ++Totals.Originals;
            Totals.OriginalWall += Wall;
            Totals.OriginalMax = std::max(Totals.OriginalMax, Wall);
        }
    }
    // Most expensive graph first, by partition and original time together. Graphs with equal
    // totals may come in either order.
    std::sort(Stats.begin(), Stats.end(), [](const FRZ_PCGGraphGenerationStats& A, const FRZ_PCGGraphGenerationStats& B) {
        return A.PartitionWall + A.OriginalWall > B.PartitionWall + B.OriginalWall;
    });
    return Stats;
}

void URZ_PCGProfilerSubsystem::Dump(const FString& Reason) const
{
    const TArray<FRZ_PCGGraphGenerationStats> Stats = BuildGraphStats();
    // Leaves early when the category is not logging at this level, which avoids the memory query
    // and the formatting.
    if (!UE_LOG_ACTIVE(LogRZPCGProfiler, Log)) return;
    const UWorld* World = GetWorld();
    const FPlatformMemoryStats Memory = FPlatformMemory::GetStats();
    // The profiler's peak comes from samples at ticks and finishes, so it can miss a short spike
    // that the process peak includes.
    UE_LOG(LogRZPCGProfiler, Log,
           TEXT("PCG generation summary for '%s' (%s): %d graph(s), %d finished generation(s), %d in flight. Wall time includes pcg.FrameTime "
                "slicing. Used physical memory now %u MB, peak sampled by the profiler %u MB, process peak %u MB."),
           World ? *World->GetName() : TEXT("None"), *Reason, Stats.Num(), Records.Num(), InFlight.Num(),
           static_cast<uint32>(Memory.UsedPhysical / 1048576ull), PeakUsedMB, static_cast<uint32>(Memory.PeakUsedPhysical / 1048576ull));
    auto Ms = [](double Seconds) { return FString::Printf(TEXT("%.2f"), Seconds * 1000.0); };
    for (const FRZ_PCGGraphGenerationStats& Totals : Stats)
    {
        const double Mean = Totals.Partitions < 1 ? 0.0 : Totals.PartitionWall / Totals.Partitions;
        UE_LOG(LogRZPCGProfiler, Log,
               TEXT("  %s: %d partition(s) total %s ms, mean %s ms, max %s ms, %llu frames; %d original(s) total %s ms, max %s ms; %d cancelled; %d "
                    "approximate start(s)"),
               *Totals.Graph, Totals.Partitions, *Ms(Totals.PartitionWall), *Ms(Mean), *Ms(Totals.PartitionMax),
               static_cast<unsigned long long>(Totals.PartitionFrames), Totals.Originals, *Ms(Totals.OriginalWall), *Ms(Totals.OriginalMax),
               Totals.Cancelled, Totals.ApproximateStarts);
    }
}

// Hooks, in-flight entries and the memory peak are kept. A generation that is running during the
// reset therefore still gives a record when it finishes.
void URZ_PCGProfilerSubsystem::Reset()
{
    Records.Empty();
    GenerationsCompletedThisTick = 0;
    WallMsCompletedThisTick = 0.0;
}

// Unhooking comes first so that no event can add a record while the report is made. Dump and
// WriteCsv need the records and the world, so clearing and the base class call come after them. A
// world without any record writes and logs nothing here.
void URZ_PCGProfilerSubsystem::Deinitialize()
{
    UnhookAll();
    if (!Records.IsEmpty())
    {
        Dump(TEXT("world teardown"));
        if (CVarWriteCsvOnWorldEnd.GetValueOnGameThread() != 0)
        {
            FString RowsPath;
            FString SummaryPath;
            if (WriteCsv(RowsPath, SummaryPath))
            {
                UE_LOG(LogRZPCGProfiler, Display, TEXT("PCG generation CSV written: %s and %s"), *RowsPath, *SummaryPath);
            }
            else
            {
                // Logs the configured folder, because the resolved one is an empty string when it
                // has been refused.
                UE_LOG(LogRZPCGProfiler, Warning, TEXT("Could not write the PCG generation CSV files to %s"), *GetCsvDirectory());
            }
        }
    }
    HookedComponents.Empty();
    InFlight.Empty();
    Records.Empty();
    Super::Deinitialize();
}

FString URZ_PCGProfilerSubsystem::GetCsvDirectory()
{
    // Read on each call, so a changed variable applies to the next write. The value is returned as
    // typed, without any check; code that writes files must go through ResolveCsvDirectory
    // instead.
    const FString Configured = CVarCsvDirectory.GetValueOnGameThread();
    return Configured.IsEmpty() ? FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("Profiling"), TEXT("PCG")) : Configured;
}
