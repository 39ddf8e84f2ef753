/*
 * Drives the profiler subsystem through real generations in throwaway game worlds and checks its
 * records, totals, CSV text, files and console commands. The fixture points the saved-data folder
 * at a temporary directory and replaces the profiler's clocks with its own fields, so recorded
 * times depend on the number of frames stepped. A typical test spawns a volume, steps one frame so
 * that the profiler's scan hooks the component, runs a generation to its end and then reads the
 * records. Console variables are process-wide and are put back in teardown, after the world is
 * gone.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Misc/Paths.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGSubsystem.h"
#include "PCGVolume.h"
#include "ProfilingDebugging/CsvProfiler.h"
#include "RZ_PCGProfilerSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace
{
// ASSERT_NE returns from the enclosing function, which must therefore be void, and it leaves only
// this helper: the calling test goes on with a failure recorded. Setting by console priority
// overrides values that came from config files, and a later call here replaces an earlier one.
void SetVariable(const TCHAR* Name, const FString& Value)
{
    IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
    ASSERT_NE(Variable, nullptr) << Name;
    Variable->Set(*Value, ECVF_SetByConsole);
}

// Two nodes that only make points and give them a density. Nothing spawns meshes or actors, which
// is why the fingerprint test expects a zero checksum and zero instances.
const TCHAR* const GraphJson = TEXT(R"({
    "Nodes": [
        {"Name": "Grid", "Class": "UPCGCreatePointsGridSettings", "Settings": {"CellSize": 500.0, "PointExtent": 25}},
        {"Name": "Noise", "Class": "UPCGDensityNoiseSettings", "Settings": {"DensityMin": 0, "DensityMax": 1}}
    ],
    "Edges": [{"From": "Grid", "FromPin": "Out", "To": "Noise", "ToPin": "In"}]
})");

// Regular files directly in the directory; subfolders are neither listed nor entered, so a
// "Fingerprints" folder would not count among the CSV files.
std::vector<std::filesystem::path> FilesIn(const FString& Directory)
{
    std::vector<std::filesystem::path> Files;
    // With the error-code overload a missing directory gives an empty loop instead of an
    // exception. Tests use this to check that nothing was written.
    std::error_code Error;
    for (const auto& Entry : std::filesystem::directory_iterator(std::filesystem::path(*Directory), Error))
    {
        if (Entry.is_regular_file()) Files.push_back(Entry.path());
    }
    // Directory iteration has no defined order, so sorting makes an index into the result
    // repeatable.
    std::sort(Files.begin(), Files.end());
    return Files;
}

FString ReadText(const std::filesystem::path& Path)
{
    FString Text;
    FFileHelper::LoadFileToString(Text, Path.string().c_str());
    return Text;
}
}

class RZ_PCGProfilerTest : public ::testing::Test
{
protected:
    // The order matters: the saved folder and the enabling variable have to be set before
    // MakeWorld, because the profiler decides whether to exist when the world makes its
    // subsystems.
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders. A folder left over under the same id is removed first.
        Saved = std::filesystem::temp_directory_path() / ("RZPCGProfilerTest_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Saved);
        std::filesystem::create_directories(Saved);
        FPaths::SetProjectSavedDir(FString(Saved.string().c_str()));
        SetVariable(TEXT("tw.PCGProfiler.Enabled"), TEXT("1"));
        // The time budget per frame for generation, in milliseconds. Several tests need a
        // generation that is still running after the frame it began in, for example to cancel it
        // halfway.
        SetVariable(TEXT("pcg.FrameTime"), TEXT("0"));
        World = MakeWorld(TEXT("ProfilerMap"));
        Profiler = World->GetSubsystem<URZ_PCGProfilerSubsystem>();
        ASSERT_NE(Profiler, nullptr);
        // The lambdas read the fixture's fields at each call, so advancing a field moves the
        // profiler's time. They hold a pointer to the fixture, so the world has to go before the
        // fixture does.
        Profiler->SetClocks({[this]() { return Seconds; }, [this]() { return Utc; }, [this]() { return Local; }});
    }

    // The world goes first, while the CSV variables and the temporary saved folder are still in
    // force: its end may write files, and these must land in the folder that is deleted last.
    void TearDown() override
    {
        // A test that destroys the world itself must set World to null, or it would be destroyed
        // twice.
        if (World) World->DestroyWorld(false);
        World = nullptr;
        CollectGarbage();
        for (const TCHAR* Name : {TEXT("tw.PCGProfiler.Enabled"), TEXT("tw.PCGProfiler.Fingerprint")}) SetVariable(Name, TEXT("0"));
        SetVariable(TEXT("tw.PCGProfiler.DiscoveryIntervalSeconds"), TEXT("0"));
        SetVariable(TEXT("tw.PCGProfiler.WriteCsvOnWorldEnd"), TEXT("1"));
        SetVariable(TEXT("tw.PCGProfiler.CsvDirectory"), TEXT(""));
        SetVariable(TEXT("tw.PCGProfiler.FingerprintDump"), TEXT(""));
        SetVariable(TEXT("pcg.FrameTime"), TEXT("5"));
        FPaths::SetProjectSavedDir(FString());
        std::filesystem::remove_all(Saved);
    }

    // Also used for additional worlds; teardown destroys only the one held in World, so a test
    // must destroy the others. The generation subsystem gets the fixture's clock too, but the
    // profiler's clocks are replaced only in SetUp.
    UWorld* MakeWorld(const TCHAR* Name, EWorldType::Type Type = EWorldType::Game)
    {
        UWorld* NewWorld = UWorld::CreateWorld(Type, false, FName(Name));
        NewWorld->InitWorld();
        NewWorld->InitializeActorsForPlay(FURL(Name));
        NewWorld->BeginPlay();
        if (UPCGSubsystem* Generation = UPCGSubsystem::GetInstance(NewWorld)) Generation->SetClock([this]() { return Seconds; });
        return NewWorld;
    }

    // The component lives in the current World whatever the graph's outer is. The outer matters
    // for names: object names ignore case, so "Forest" and "forest" need different outers to exist
    // side by side.
    UPCGComponent* SpawnComponent(UObject* GraphOuter = nullptr, const TCHAR* GraphName = TEXT("Forest"))
    {
        FString Error;
        UPCGGraph* Graph = UPCGGraph::LoadFromJson(GraphJson, GraphOuter ? GraphOuter : World, FName(GraphName), Error);
        EXPECT_NE(Graph, nullptr) << *Error;
        // Deferred spawning leaves room to set the graph, extent and trigger before the actor
        // finishes spawning. With the on-demand trigger, generation waits for an explicit Generate
        // call.
        APCGVolume* Volume = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform());
        Volume->BoxExtent = FVector(1000.0, 1000.0, 100.0);
        Volume->GetPCGComponent()->Graph = Graph;
        Volume->GetPCGComponent()->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
        Volume->FinishSpawning(FTransform());
        return Volume->GetPCGComponent();
    }

    // One frame: a quarter second passes; answers the generations the profiler reported for it.
    int32 Frame()
    {
        // Time moves before any work runs, so events raised during this frame carry the new time.
        // The first frame runs at 100.25 seconds.
        Seconds += 0.25;
        Utc = Utc + FTimespan::FromMilliseconds(250.0);
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        World->Tick(LEVELTICK_All, 0.25f);
        // A missing statistic counts as -1, so a profiler that reports nothing cannot pass for one
        // that reports zero completions.
        return static_cast<int32>(FCsvProfiler::Get()->FindCustomStat(TEXT("PCG"), TEXT("GenerationsCompleted")).value_or(-1.0));
    }

    // Sums the completions reported on the way. The loop stops after 50 frames so that a stuck
    // generation fails the test instead of hanging it.
    int32 GenerateAll(UPCGComponent* Component)
    {
        EXPECT_TRUE(Component->Generate());
        int32 Reported = 0;
        for (int32 Count = 0; Count < 50 && Component->IsGenerating(); ++Count) Reported += Frame();
        EXPECT_FALSE(Component->IsGenerating());
        // The additional frame collects a completion that came after the profiler had already
        // ticked in the last frame of the loop.
        return Reported + Frame();
    }

    FString CsvDir() const { return FString((Saved / "Profiling" / "PCG").string().c_str()); }

    std::filesystem::path Saved;
    UWorld* World = nullptr;
    URZ_PCGProfilerSubsystem* Profiler = nullptr;
    double Seconds = 100.0;
    // UTC and local time lie an hour apart, so a mix-up shows in the text: rows carry hour 21, CSV
    // file names hour 22.
    FDateTime Utc = FDateTime(2026, 12, 19, 21, 5, 7, 42);
    // Frame does not advance this clock, so CSV files written by the fixture's profiler within one
    // test get the same time stamp.
    FDateTime Local = FDateTime(2026, 12, 19, 22, 5, 7);
};

TEST_F(RZ_PCGProfilerTest, ExistsOnlyInGameWorldsCreatedWhileEnabled)
{
    // The variable is off only while OffMap is created. Turning it on again afterwards must not
    // give that world a profiler.
    SetVariable(TEXT("tw.PCGProfiler.Enabled"), TEXT("0"));
    UWorld* Off = MakeWorld(TEXT("OffMap"));
    SetVariable(TEXT("tw.PCGProfiler.Enabled"), TEXT("1"));
    FLogCapture Capture;
    EXPECT_EQ(URZ_PCGProfilerSubsystem::FindProfiler(Off), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("No PCG profiler in this world (game worlds only, tw.PCGProfiler.Enabled must be 1 when the world is created, never in Shipping).")));
    // Created while the variable is on, so only the world type can be the reason that no profiler
    // exists here.
    UWorld* Editor = MakeWorld(TEXT("EditorMap"), EWorldType::Editor);
    EXPECT_EQ(Editor->GetSubsystem<URZ_PCGProfilerSubsystem>(), nullptr);
    EXPECT_EQ(URZ_PCGProfilerSubsystem::FindProfiler(World), Profiler);
    Off->DestroyWorld(false);
    Editor->DestroyWorld(false);
}

TEST_F(RZ_PCGProfilerTest, RecordsEveryEndedGenerationOnceAndCountsOnlyTheFinished)
{
    UPCGComponent* Component = SpawnComponent();
    // The component has to be hooked before Generate, or its start event would be missed and the
    // start marked approximate.
    Frame();
    EXPECT_EQ(Profiler->GetNumHooked(), 1);
    EXPECT_EQ(GenerateAll(Component), 1);
    ASSERT_EQ(Profiler->GetRecords().Num(), 1);
    const FRZ_PCGGenerationRecord& Record = Profiler->GetRecords()[0];
    EXPECT_EQ(Record.Graph, FString(TEXT("Forest")));
    EXPECT_EQ(Record.Owner, Component->GetOwner()->GetName());
    EXPECT_EQ(Record.GridSize, 25600u);
    EXPECT_FALSE(Record.bHasGridCoord);
    EXPECT_FALSE(Record.bPartition);
    EXPECT_FALSE(Record.bCancelled);
    EXPECT_FALSE(Record.bStartApprox);
    EXPECT_GT(Record.EndFrame, Record.StartFrame);
    // Each frame adds 0.25 seconds, which binary floating point holds exactly. A generation
    // spanning 4 frames must last 1.0 second, which ties the frame numbers to the clock.
    EXPECT_DOUBLE_EQ(Record.EndSeconds - Record.StartSeconds, 0.25 * static_cast<double>(Record.EndFrame - Record.StartFrame));
    EXPECT_FALSE(Record.bHasFingerprint);

    // A cancelled generation is recorded but not counted; a finish without a start is ignored.
    ASSERT_TRUE(Component->Generate());
    Frame();
    Component->CancelGeneration();
    // Zero rather than -1: the statistic is still published in a frame where nothing completed.
    EXPECT_EQ(Frame(), 0);
    Profiler->OnGenerationFinished(Component, false);
    ASSERT_EQ(Profiler->GetRecords().Num(), 2);
    EXPECT_TRUE(Profiler->GetRecords()[1].bCancelled);
    EXPECT_EQ(Profiler->GetNumInFlight(), 0);
}

TEST_F(RZ_PCGProfilerTest, ComponentsFoundBetweenScansAreTimedFromTheHookOrNotAtAll)
{
    SetVariable(TEXT("tw.PCGProfiler.DiscoveryIntervalSeconds"), TEXT("1000"));
    // Uses up the scan that is due at once. The next one is then 1000 seconds away, or 4000 frames
    // of 0.25 seconds, far beyond what this test runs.
    Frame();
    // Started and finished between two scans: never seen.
    UPCGComponent* Quick = SpawnComponent();
    GenerateAll(Quick);
    EXPECT_TRUE(Profiler->GetRecords().IsEmpty());

    UPCGComponent* Late = SpawnComponent(GetTransientPackage(), TEXT("Meadow"));
    ASSERT_TRUE(Late->Generate());
    // A scan by hand, after Generate, so the hook finds the component already generating and takes
    // its own time as the start.
    Profiler->DiscoverComponents();
    // Reset clears the records but not the generation in flight, which still ends in a record
    // below.
    Profiler->Reset();
    for (int32 Count = 0; Count < 50 && Late->IsGenerating(); ++Count) Frame();
    ASSERT_EQ(Profiler->GetRecords().Num(), 1);
    EXPECT_TRUE(Profiler->GetRecords()[0].bStartApprox);
    EXPECT_EQ(Profiler->GetRecords()[0].Graph, FString(TEXT("Meadow")));
}

TEST_F(RZ_PCGProfilerTest, ANegativeIntervalScansEveryTick)
{
    // A negative interval must act like no wait at all: each new component is hooked by the very
    // next frame.
    SetVariable(TEXT("tw.PCGProfiler.DiscoveryIntervalSeconds"), TEXT("-5"));
    Frame();
    EXPECT_EQ(Profiler->GetNumHooked(), 0);
    SpawnComponent();
    Frame();
    EXPECT_EQ(Profiler->GetNumHooked(), 1);
    SpawnComponent(GetTransientPackage(), TEXT("Cave"));
    Frame();
    EXPECT_EQ(Profiler->GetNumHooked(), 2);
}

TEST_F(RZ_PCGProfilerTest, GraphTotalsMergeNamesIgnoringCaseAndListTheLongestFirst)
{
    UPCGComponent* Upper = SpawnComponent(World, TEXT("Forest"));
    UPCGComponent* Lower = SpawnComponent(GetTransientPackage(), TEXT("forest"));
    UPCGComponent* Other = SpawnComponent(World, TEXT("Short"));
    Frame();
    GenerateAll(Upper);
    GenerateAll(Lower);
    // Cancelled in the frame it started, so no time passes and this graph sorts last.
    ASSERT_TRUE(Other->Generate());
    Other->CancelGeneration();
    const TArray<FRZ_PCGGraphGenerationStats> Stats = Profiler->BuildGraphStats();
    ASSERT_EQ(Stats.Num(), 2);
    // FString equality ignores case, so either spelling passes. The proof of merging is the count
    // of 2 originals in a single entry.
    EXPECT_EQ(Stats[0].Graph, FString(TEXT("forest")));
    EXPECT_EQ(Stats[0].Originals, 2);
    EXPECT_EQ(Stats[0].Partitions, 0);
    EXPECT_GT(Stats[0].OriginalWall, 0.0);
    EXPECT_EQ(Stats[1].Graph, FString(TEXT("Short")));
    EXPECT_EQ(Stats[1].Cancelled, 1);

    // Only cancellations: zero counts and times in the summary.
    const FString Summary = Profiler->BuildSummaryText();
    EXPECT_TRUE(Summary.StartsWith(TEXT("Graph,Partitions,PartitionWallMs,PartitionMeanMs,PartitionMaxMs,PartitionFrames,Originals,OriginalWallMs,"
                                        "OriginalMaxMs,Cancelled,ApproximateStarts\r\n"),
                                   ESearchCase::CaseSensitive));
    // The 1 is the Cancelled column. The mean prints as 0.00 although there are no partitions to
    // divide by.
    EXPECT_TRUE(Summary.EndsWith(TEXT("\"Short\",0,0.00,0.00,0.00,0,0,0.00,0.00,1,0\r\n"), ESearchCase::CaseSensitive)) << *Summary;
}

TEST_F(RZ_PCGProfilerTest, RowsFileHoldsOneQuotedLinePerRecord)
{
    UPCGComponent* Component = SpawnComponent();
    Frame();
    GenerateAll(Component);
    // Refers into the profiler's array, so it may be read only until the second GenerateAll below,
    // which adds a record and can move the storage.
    const FRZ_PCGGenerationRecord& Record = Profiler->GetRecords()[0];
    const FString Rows = Profiler->BuildRowsText();
    TArray<FString> Lines;
    Rows.ParseIntoArray(Lines, TEXT("\r\n"), true);
    ASSERT_EQ(Lines.Num(), 2);
    EXPECT_EQ(Lines[0], FString(TEXT("Graph,Owner,Level,GridSize,GridCoord,Partition,Cancelled,StartApprox,StartUtc,EndUtc,StartFrame,EndFrame,Frames,"
                                     "WallMs,ResourceCrc,Instances,Actors,StartMemMB,EndMemMB")));
    // Empty fields mean "not known", as opposed to zero. The first is the grid coordinate; the
    // four commas after the wall time enclose an empty checksum, instance count and actor count,
    // because no fingerprint was taken.
    const FString Expected = FString::Printf(TEXT("\"Forest\",\"%s\",\"%s\",25600,,0,0,0,%s,%s,%llu,%llu,%llu,%s,,,,%u,%u"), *Record.Owner, *Record.Level,
                                             *Record.StartUtc.ToString(TEXT("%Y.%m.%d-%H.%M.%S:%s")), *Record.EndUtc.ToString(TEXT("%Y.%m.%d-%H.%M.%S:%s")),
                                             static_cast<unsigned long long>(Record.StartFrame), static_cast<unsigned long long>(Record.EndFrame),
                                             static_cast<unsigned long long>(Record.EndFrame - Record.StartFrame),
                                             *FString::Printf(TEXT("%.2f"), (Record.EndSeconds - Record.StartSeconds) * 1000.0), Record.StartMemMB,
                                             Record.EndMemMB);
    EXPECT_EQ(Lines[1], Expected);
    EXPECT_TRUE(Lines[1].Contains(TEXT(",2026.12.19-21.05.0"), ESearchCase::CaseSensitive));
    EXPECT_TRUE(Rows.EndsWith(TEXT("\r\n"), ESearchCase::CaseSensitive));

    FString RowsPath;
    FString SummaryPath;
    ASSERT_TRUE(Profiler->WriteCsv(RowsPath, SummaryPath));
    // Built from the local clock, which stands at 22:05:07 for the whole test, so the second write
    // below meets the same names.
    const FString Base = FPaths::Combine(CsvDir(), FString::Printf(TEXT("PCGGeneration_%s_20261219-220507"), *World->GetName()));
    EXPECT_EQ(RowsPath, Base + TEXT("_Rows.csv"));
    EXPECT_EQ(SummaryPath, Base + TEXT("_Summary.csv"));
    EXPECT_EQ(ReadText(std::filesystem::path(*RowsPath)), Rows);
    // A second write within the same second replaces the files.
    GenerateAll(Component);
    ASSERT_TRUE(Profiler->WriteCsv(RowsPath, SummaryPath));
    EXPECT_EQ(FilesIn(CsvDir()).size(), 2u);
    EXPECT_EQ(ReadText(std::filesystem::path(*RowsPath)), Profiler->BuildRowsText());
}

TEST_F(RZ_PCGProfilerTest, OnlyTheSavedDataFolderTakesFiles)
{
    UPCGComponent* Component = SpawnComponent();
    Frame();
    GenerateAll(Component);
    const std::filesystem::path Outside = Saved.parent_path() / ("RZPCGProfilerOutside_" + std::to_string(::getpid()));
    struct FCase
    {
        FString Directory;
        bool bAccepted;
    };
    // The second path begins with the saved folder but climbs out of it: "Profiling/.." is the
    // folder itself, and two more steps up leave it. Comparing the beginning of the unresolved
    // text would accept it.
    const FCase Cases[] = {
        {FString(Outside.string().c_str()), false},
        {FString((Saved / "Profiling" / ".." / ".." / "..").string().c_str()), false},
        {FString(TEXT("../../elsewhere")), false},
        {FString((Saved / "Mine").string().c_str()), true},
    };
    for (const FCase& Case : Cases)
    {
        SetVariable(TEXT("tw.PCGProfiler.CsvDirectory"), Case.Directory);
        // A fresh capture for each case, so a warning from an earlier one cannot satisfy the
        // check.
        FLogCapture Capture;
        FString RowsPath = TEXT("untouched");
        FString SummaryPath;
        EXPECT_EQ(Profiler->WriteCsv(RowsPath, SummaryPath), Case.bAccepted) << *Case.Directory;
        EXPECT_EQ(Capture.Contains(TEXT("is not inside the saved-data folder")), !Case.bAccepted) << *Case.Directory;
        EXPECT_EQ(RowsPath.Equals(TEXT("untouched")), !Case.bAccepted) << *Case.Directory;
    }
    // A refused directory must not even be created.
    EXPECT_FALSE(std::filesystem::exists(Outside));
    EXPECT_EQ(FilesIn(FString((Saved / "Mine").string().c_str())).size(), 2u);
}

TEST_F(RZ_PCGProfilerTest, TheCommandsReportAndTeardownWritesOnlyWhatWasRecorded)
{
    FLogCapture Capture;
    IConsoleManager::Get().ProcessUserConsoleInput(TEXT("tw.PCGProfiler.WriteCsv"), *GLog, World);
    EXPECT_TRUE(Capture.Contains(TEXT("PCG generation CSV not written (0 records).")));
    UPCGComponent* Component = SpawnComponent();
    Frame();
    GenerateAll(Component);
    IConsoleManager::Get().ProcessUserConsoleInput(TEXT("tw.PCGProfiler.Dump"), *GLog, World);
    // The expected text stops before the original's wall time, which depends on how many frames
    // the generation took.
    EXPECT_TRUE(Capture.Contains(TEXT("  Forest: 0 partition(s) total 0.00 ms, mean 0.00 ms, max 0.00 ms, 0 frames; 1 original(s) total")));
    IConsoleManager::Get().ProcessUserConsoleInput(TEXT("tw.PCGProfiler.Reset"), *GLog, World);
    EXPECT_TRUE(Profiler->GetRecords().IsEmpty());

    // Nothing recorded: teardown writes nothing.
    World->DestroyWorld(false);
    // Keeps teardown from destroying the world again. Profiler still points into the destroyed
    // world, so the rest of the test does not use it.
    World = nullptr;
    EXPECT_TRUE(FilesIn(CsvDir()).empty());

    // This world's profiler keeps its own clocks, so the file names are not predictable and only
    // their number is checked.
    World = MakeWorld(TEXT("SecondMap"));
    Component = SpawnComponent();
    Frame();
    GenerateAll(Component);
    World->DestroyWorld(false);
    World = nullptr;
    EXPECT_EQ(FilesIn(CsvDir()).size(), 2u);
    EXPECT_TRUE(Capture.Contains(TEXT("PCG generation CSV written: ")));
}

TEST_F(RZ_PCGProfilerTest, SelectedGenerationsDumpTheirFingerprintEntries)
{
    SetVariable(TEXT("tw.PCGProfiler.Fingerprint"), TEXT("1"));
    // A list of separators alone selects no graph: the fingerprint is taken, but no dump folder
    // appears.
    SetVariable(TEXT("tw.PCGProfiler.FingerprintDump"), TEXT(";;"));
    UPCGComponent* Component = SpawnComponent();
    Frame();
    GenerateAll(Component);
    ASSERT_EQ(Profiler->GetRecords().Num(), 1);
    EXPECT_TRUE(Profiler->GetRecords()[0].bHasFingerprint);
    EXPECT_EQ(Profiler->GetRecords()[0].ResourceCrc, 0u);
    // With a fingerprint the three columns hold zeros, the checksum as eight digits, where a row
    // without one leaves them empty.
    EXPECT_TRUE(Profiler->BuildRowsText().Contains(TEXT(",00000000,0,0,"), ESearchCase::CaseSensitive));
    EXPECT_FALSE(std::filesystem::exists(Saved / "Profiling" / "PCG" / "Fingerprints"));

    // Entries are separated by semicolons and matched without regard to case, so "FOREST" selects
    // the graph "Forest" and "nothing" does no harm.
    SetVariable(TEXT("tw.PCGProfiler.FingerprintDump"), TEXT("nothing;FOREST"));
    GenerateAll(Component);
    const FRZ_PCGGenerationRecord& Record = Profiler->GetRecords()[1];
    const std::vector<std::filesystem::path> Dumps = FilesIn(FPaths::Combine(CsvDir(), TEXT("Fingerprints")));
    ASSERT_EQ(Dumps.size(), 1u);
    EXPECT_EQ(FString(Dumps[0].filename().string().c_str()), URZ_PCGProfilerSubsystem::FingerprintDumpFileName(Record));
    // Only the header and a blank line, since the graph produced no resources to list.
    EXPECT_EQ(ReadText(Dumps[0]), FString::Printf(TEXT("# graph Forest owner %s level %s crc 00000000 instances 0 actors 0 resources 0 spline points 0\r\n\r\n"),
                                                  *Record.Owner, *Record.Level));
}

TEST(RZ_PCGProfilerFiles, DumpNamesAreStableForCellsAndHoldNoPathCharacters)
{
    FRZ_PCGGenerationRecord Record;
    Record.Level = TEXT("Meadow");
    Record.Graph = TEXT("Trees");
    // The colon and both slashes are dropped while the dots stay, giving "AB..C". Without
    // separators the dots cannot lead to another folder.
    Record.Owner = TEXT("A:B/../C");
    Record.GridSize = 25600;
    Record.EndUtc = FDateTime(2026, 1, 2, 3, 4, 5);
    EXPECT_EQ(URZ_PCGProfilerSubsystem::FingerprintDumpFileName(Record), FString(TEXT("Meadow_AB..C_20260102-030405.txt")));
    // This flag alone switches the name to the cell form; bPartition is still false here. Owner
    // then no longer appears, and the minus sign of the coordinate is kept.
    Record.bHasGridCoord = true;
    Record.GridCoord = FIntVector(1, -2, 0);
    EXPECT_EQ(URZ_PCGProfilerSubsystem::FingerprintDumpFileName(Record), FString(TEXT("Meadow_Trees_25600_1_-2_0_20260102-030405.txt")));

    // The value is one above the int32 maximum, so the size has to stay unsigned all the way to
    // the text.
    EXPECT_EQ(URZ_PCGProfilerSubsystem::GridSizeText(2147483648u), FString(TEXT("Unbounded")));
    EXPECT_EQ(URZ_PCGProfilerSubsystem::GridSizeText(0), FString(TEXT("Uninitialized")));
    EXPECT_EQ(URZ_PCGProfilerSubsystem::GridSizeText(400), FString(TEXT("400")));
}
