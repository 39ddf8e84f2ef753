// The world debugger's statistics and its persistence comparison, each against what a user would
// write instead.
//
// BM_StatsRebuild: one statistics rebuild of a world whose statistics hook reports 50,000
// observations (the Campsites layer, 200 row kinds, every 10th key reported twice), against a plain
// loop over plain structs that drops the repeated keys, counts total, active and pending per row in
// a hash map and works out each row's active ratio. The rebuild also copies the fourteen templates,
// runs the builders and the content statistics over the (empty) bench world and sorts the rows.
//
// BM_SnapshotCompare: the comparison of a save of 10,000 records on disk with its snapshot in
// memory (every 100th record changed), against nlohmann-json reading the same file, parsing both
// texts and comparing their members by lower-cased key. "ratio" is engine / reference.
#include "BenchReference.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugPersistence.h"
#include "Capture/RZ_WorldDebugStatsCapture.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
constexpr int32 Observations = 50000;
constexpr int32 RowKinds = 200;

// The inputs both sides start from.
struct FPlainRecord
{
    std::string Key;
    std::string Row;
    uint8 State = 0;
};
std::vector<FPlainRecord> GPlain;
TArray<FString> GKeys;
TArray<FString> GRows;

void MakeInputs()
{
    if (!GPlain.empty()) return;
    for (int32 Index = 0; Index < Observations; ++Index)
    {
        const int32 KeyIndex = (Index % 10 == 9) ? Index - 1 : Index;
        FPlainRecord Record;
        Record.Key = "/Game/Bench.Bench:Camp_" + std::to_string(KeyIndex);
        Record.Row = "/Script/Bench.CampKind_" + std::to_string(Index % RowKinds);
        Record.State = static_cast<uint8>(Index % 3 == 0 ? ERZ_WorldDebugState::Pending : ERZ_WorldDebugState::Present);
        GKeys.Add(FString(Record.Key.c_str()));
        GRows.Add(FString(Record.Row.c_str()));
        GPlain.push_back(std::move(Record));
    }
}

void ReportObservations(UWorld*, const FBox2D&, FRZ_WorldDebugFrame& Frame)
{
    if (!Frame.EntrySink) return;
    for (int32 Index = 0; Index < Observations; ++Index)
    {
        FRZ_WorldDebugEntry Entry;
        Entry.Key = GKeys[Index];
        Entry.StatsRowKey = GRows[Index];
        Entry.Label = GRows[Index];
        Entry.Layer = ERZ_WorldDebugLayer::Campsites;
        Entry.State = static_cast<ERZ_WorldDebugState>(GPlain[Index].State);
        Frame.AddEntry(MoveTemp(Entry));
    }
}

FRZ_WorldDebugCaptureHook StatsHook()
{
    FRZ_WorldDebugCaptureHook Hook;
    Hook.Capture = &ReportObservations;
    Hook.bStats = true;
    return Hook;
}
const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GStatsHook(GetWorldDebugCaptureHookRegistry(), TEXT("bench.Stats"), StatsHook(), 1000);

FEngineLoop& BenchLoop()
{
    static FEngineLoop Loop;
    static const bool bStarted = Loop.Init(FEngineLoop::FInitParams());
    check(bStarted);
    return Loop;
}

struct FPlainRow
{
    int32 Total = 0;
    int32 Active = 0;
    int32 Pending = 0;
    double ActiveRatio = 0.0;
};

void BM_StatsRebuild(benchmark::State& State)
{
    MakeInputs();
    UWorld* World = BenchLoop().GetWorld();
    URZ_WorldDebugStatsCapture* Stats = World->GetSubsystem<URZ_WorldDebugStatsCapture>();
    check(Stats);
    double Clock = 1000.0;
    SetWorldDebugClockForTesting([&Clock] { return Clock; });
    int64 Rows = 0;
    int64 Rebuilds = 0;
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            Clock += 2.0;
            FRZ_WorldDebugFrame Frame;
            Frame.Query.bStats = true;
            Frame.GetCaptureContext(World);
            Stats->CaptureStats(Frame);
            for (const FRZ_WorldDebugStatGroup& Table : Frame.Stats)
            {
                if (Table.Id == TEXT("layer:12")) Rows += Table.Rows.Num();
            }
            ++Rebuilds;
            benchmark::DoNotOptimize(Frame.Stats.GetData());
        },
        [&] {
            std::vector<FPlainRecord> Records;
            Records.reserve(GPlain.size());
            for (const FPlainRecord& Input : GPlain) Records.push_back(Input);
            std::unordered_set<std::string> Seen;
            std::unordered_map<std::string, FPlainRow> ByRow;
            for (const FPlainRecord& Record : Records)
            {
                if (!Seen.insert(Record.Key).second) continue;
                FPlainRow& Row = ByRow[Record.Row];
                ++Row.Total;
                Row.Active += Record.State == static_cast<uint8>(ERZ_WorldDebugState::Present) ? 1 : 0;
                Row.Pending += Record.State == static_cast<uint8>(ERZ_WorldDebugState::Pending) ? 1 : 0;
            }
            for (auto& [Key, Row] : ByRow) Row.ActiveRatio = Row.Total > 0 ? static_cast<double>(Row.Active) / Row.Total : 0.0;
            benchmark::DoNotOptimize(ByRow.size());
        });
    SetWorldDebugClockForTesting(nullptr);
    State.counters["rows"] = Rebuilds > 0 ? static_cast<double>(Rows) / Rebuilds : 0.0;
}

// A save document of Count records, each a member "<GUID text>" holding a small object; every
// 100th record's value differs between the two versions.
std::string MakeSaveText(int32 Count, bool bChanged)
{
    std::ostringstream Text;
    Text << "{";
    for (int32 Index = 0; Index < Count; ++Index)
    {
        char Guid[40];
        std::snprintf(Guid, sizeof(Guid), "%08X%08X%08X%08X", Index, Index * 7, Index * 13, Index * 31);
        const int32 Health = (bChanged && Index % 100 == 0) ? 1 : 100;
        Text << (Index ? "," : "") << "\"" << Guid << "\":{\"Class\":\"/Script/Bench.Barrel\",\"Outer\":\"Level_0\",\"Data\":[" << Index << ","
             << Health << ",\"Barrel_" << Index << "\",[1.5,2.5," << Index * 0.25 << "]]}";
    }
    Text << ",\"StructLayouts\":{},\"SaveSystemVersion\":3}";
    return Text.str();
}

std::string Lowered(std::string Text)
{
    std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return Text;
}

void BM_SnapshotCompare(benchmark::State& State)
{
    const int32 Records = static_cast<int32>(State.range(0));
    const std::filesystem::path Path = std::filesystem::temp_directory_path() / ("tw_wdstats_bench_" + std::to_string(::getpid()) + ".json");
    const std::string DiskText = MakeSaveText(Records, false);
    const std::string MemoryText = MakeSaveText(Records, true);
    std::ofstream(Path, std::ios::binary) << DiskText;
    FRZ_WorldDebugPersistenceRequest Request;
    Request.Path = FString(Path.string().c_str());
    Request.Snapshot = FString(MemoryText.c_str());
    int32 EngineChanged = 0;
    int32 ReferenceChanged = 0;
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            const FString Message = CompareWorldDebugPersistenceSnapshot(Request);
            EngineChanged = Message.StartsWith(TEXT("Serialized snapshot / disk: ")) ? 1 : 0;
            benchmark::DoNotOptimize(Message.Len());
        },
        [&] {
            std::ifstream File(Path, std::ios::binary);
            const std::string Text((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
            const nlohmann::json Disk = nlohmann::json::parse(Text);
            const nlohmann::json Memory = nlohmann::json::parse(MemoryText);
            std::unordered_map<std::string, const nlohmann::json*> MemoryFields;
            for (auto It = Memory.begin(); It != Memory.end(); ++It) MemoryFields.emplace(Lowered(It.key()), &It.value());
            int32 Changed = 0;
            int32 DiskOnly = 0;
            std::unordered_set<std::string> DiskKeys;
            for (auto It = Disk.begin(); It != Disk.end(); ++It)
            {
                const std::string Key = Lowered(It.key());
                DiskKeys.insert(Key);
                const auto Found = MemoryFields.find(Key);
                if (Found == MemoryFields.end())
                {
                    ++DiskOnly;
                }
                else if (*Found->second != It.value())
                {
                    ++Changed;
                }
            }
            int32 MemoryOnly = 0;
            for (const auto& [Key, Value] : MemoryFields) MemoryOnly += DiskKeys.count(Key) ? 0 : 1;
            ReferenceChanged = Changed;
            benchmark::DoNotOptimize(DiskOnly + MemoryOnly);
        });
    std::filesystem::remove(Path);
    State.counters["compared"] = EngineChanged;
    State.counters["ref_changed"] = ReferenceChanged;
}
}

BENCHMARK(BM_StatsRebuild)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SnapshotCompare)->Arg(10000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
