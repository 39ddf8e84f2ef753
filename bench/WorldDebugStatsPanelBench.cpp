// The statistics panel's rebuild of its items against drawing the same rows with ImGui.
//
// BM_StatsPanelRebuild: URZ_WorldDebugStatsState::RebuildItems over a table of 1,000 rows and 12
// visible columns (one summary column and eleven flagged ones; a tenth of the values unknown, mixed
// health), sorted by a value column: it reuses the 1,000 items by row key, copies the rows into
// them, works out the visible columns, measures every column's distinct value texts and sorts. The
// reference is what a user would write instead: ImGui drawing the same rows from plain structs in a
// plain table (ImGui::BeginTable, one cell per value formatted with its decimals) in an off-screen
// context, one whole frame. "ratio" is engine / reference.
#include "BenchPair.h"
#include "ImGuiIntegration.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugStatsPanel.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int32 Rows = 1000;
constexpr int32 Columns = 12;

struct FPlainRow
{
    std::string Label;
    std::array<double, Columns> Values{};
    std::array<bool, Columns> Available{};
    std::array<int, Columns> Decimals{};
};

FName ColumnId(int32 Index)
{
    return FName(*FString::Printf(TEXT("Column%d"), Index));
}

// The table both sides show, and its plain copy.
FRZ_WorldDebugStatGroup MakeTable(std::vector<FPlainRow>& Plain)
{
    FRZ_WorldDebugStatGroup Table(TEXT("layer:12"), TEXT("Campsites"));
    for (int32 Column = 0; Column < Columns; ++Column)
    {
        FRZ_WorldDebugStatColumn Definition(ColumnId(Column), FString::Printf(TEXT("Value %d"), Column));
        Definition.bSummary = Column == 0;
        Definition.Decimals = Column % 3 == 2 ? 1 : 0;
        Table.AddColumn(MoveTemp(Definition));
    }
    Table.CompileSchema();
    const uint8 Levels[] = {1, 1, 1, 2, 3, 4, 0};
    for (int32 Index = 0; Index < Rows; ++Index)
    {
        FRZ_WorldDebugStatRow& Row = Table.AddRow(FString::Printf(TEXT("/Game/Bench.Bench:CampKind_%d"), Index), FString::Printf(TEXT("Camp kind %d"), Index));
        FPlainRow& Copy = Plain.emplace_back();
        Copy.Label = Row.Label.ToStdString();
        for (int32 Column = 0; Column < Columns; ++Column)
        {
            const FName Id = ColumnId(Column);
            Copy.Decimals[Column] = Column % 3 == 2 ? 1 : 0;
            if ((Index + Column) % 10 == 0)
            {
                Row.ClearValue(Id);
                continue;
            }
            const double Value = static_cast<double>((Index * 37 + Column * 101) % 5000) + (Column % 3 == 2 ? 0.25 : 0.0);
            if (Column % 3 == 2) Row.SetMeasurement(Id) = Value;
            else Row.SetCount(Id, static_cast<int32>(Value));
            Copy.Values[Column] = Value;
            Copy.Available[Column] = true;
        }
        // Every non-summary column carries one flagged row, so all twelve are shown.
        if (Index < Columns) Row.AddFinding(TEXT("Bench"), 2, {ColumnId(Index)}, TEXT("Flagged."));
        if (Index >= Columns) Row.Severity = Levels[Index % 7];
    }
    return Table;
}

void BM_StatsPanelRebuild(benchmark::State& State)
{
    std::vector<FPlainRow> Plain;
    URZ_WorldDebugSession* Session = NewObject<URZ_WorldDebugSession>();
    Session->AddToRoot();
    Session->CurrentFrame.Stats.Add(MakeTable(Plain));
    Session->CurrentFrame.StatsCapturedAt = 1.0;
    URZ_WorldDebugStatsState* Panel = NewObject<URZ_WorldDebugStatsState>();
    Panel->AddToRoot();
    Panel->Sync(Session);
    check(Panel->VisibleColumns.Num() == Columns && Panel->Items.Num() == Rows);
    Panel->ClickColumn(ColumnId(4));

    FImGuiOffscreenContext Context(1600.f, 1000.f);
    char Cell[64];
    TW::Bench::RunPaired(
        State, Rows,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            Panel->RebuildItems();
            Watch.Stop();
            benchmark::DoNotOptimize(Panel->ListItems.GetData());
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            Context.BeginFrame();
            ImGui::SetNextWindowPos(ImVec2(0.f, 0.f));
            ImGui::SetNextWindowSize(ImVec2(1600.f, 1000.f));
            ImGui::Begin("Stats");
            if (ImGui::BeginTable("rows", Columns + 1, ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg))
            {
                for (const FPlainRow& Row : Plain)
                {
                    ImGui::TableNextRow();
                    ImGui::TableSetColumnIndex(0);
                    ImGui::TextUnformatted(Row.Label.c_str());
                    for (int32 Column = 0; Column < Columns; ++Column)
                    {
                        ImGui::TableSetColumnIndex(Column + 1);
                        if (Row.Available[Column]) std::snprintf(Cell, sizeof(Cell), "%.*f", Row.Decimals[Column], Row.Values[Column]);
                        else std::snprintf(Cell, sizeof(Cell), "-");
                        ImGui::TextUnformatted(Cell);
                    }
                }
                ImGui::EndTable();
            }
            ImGui::End();
            Context.EndFrame();
            Watch.Stop();
        });
    State.counters["rows"] = static_cast<double>(Panel->Items.Num());
    State.counters["columns"] = static_cast<double>(Panel->VisibleColumns.Num());
    Panel->RemoveFromRoot();
    Session->RemoveFromRoot();
}
BENCHMARK(BM_StatsPanelRebuild)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
