#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <vector>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZGridQueryRows[] = {
    {"tw.Grid.DebugBounds", EConsoleKind::Bool, "false", ECVF_Default, false, "Draw debug bounds for grid instances in the editor."},
    {"tw.Grid.DebugFilterByDistance", EConsoleKind::Bool, "false", ECVF_Default, false, "Draw an arrow that goes from the requester of the filter distance to the target location. Green when itpasses the filter, red when it fails the filter. Also print the class name of the target."},
    {"tw.GridFilter.Aniso.Show", EConsoleKind::Int, "0", ECVF_Default, false, "Toggle aniso volume debug."},
    {"tw.GridFilter.Aniso.Range", EConsoleKind::Float, "5000.0", ECVF_Default, false, "Max forward range for debug volume."},
    {"tw.GridFilter.Aniso.Segments", EConsoleKind::Int, "64", ECVF_Default, false, "Segments per ellipse."},
    {"tw.GridFilter.Aniso.Slices", EConsoleKind::Int, "7", ECVF_Default, false, "How many ellipse slices to draw."},
    {"tw.GridFilter.Aniso.VisualStartOffset", EConsoleKind::Float, "225.0", ECVF_Default, false, "Offsets the debugger lines."},
    {"tw.GridFilter.Aniso.PerItemAll", EConsoleKind::Int, "0", ECVF_Default, false, "Draw per-item test points and boxes."},
    {"tw.GridFilter.Aniso.PerItemAccepted", EConsoleKind::Int, "0", ECVF_Default, false, "Draw per-item test points and boxes."},
    {"tw.GridFilter.Aniso.PerItemRejected", EConsoleKind::Int, "0", ECVF_Default, false, "Draw per-item test points and boxes."},
};

class RZGridQueryConsoleRecord : public ::testing::TestWithParam<FConsoleRow>
{
};

class RZGridQueryConsoleVariable : public ::testing::TestWithParam<FConsoleRow>
{
};

TArray<FConsoleRow> AllRows()
{
    TArray<FConsoleRow> Rows;
    for (const FConsoleRow& Row : GRZGridQueryRows) Rows.Add(Row);
    return Rows;
}

std::vector<FConsoleRow> VariableRows()
{
    std::vector<FConsoleRow> Rows;
    for (const FConsoleRow& Row : AllRows())
        if (Row.Kind != EConsoleKind::Command) Rows.push_back(Row);
    return Rows;
}
}

TEST_P(RZGridQueryConsoleRecord, IsRegisteredAsInTheTable)
{
    ExpectRegisteredAsInTable(GetParam());
}

TEST_P(RZGridQueryConsoleVariable, CanBeSetFromTheConsole)
{
    ExpectSettableFromConsole(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, RZGridQueryConsoleRecord, ::testing::ValuesIn(GRZGridQueryRows),
                         [](const ::testing::TestParamInfo<FConsoleRow>& Info) {
                             std::string Name = Info.param.Name;
                             for (char& C : Name) if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
                             return Name;
                         });

INSTANTIATE_TEST_SUITE_P(Table, RZGridQueryConsoleVariable, ::testing::ValuesIn(VariableRows()),
                         [](const ::testing::TestParamInfo<FConsoleRow>& Info) {
                             std::string Name = Info.param.Name;
                             for (char& C : Name) if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
                             return Name;
                         });

TEST(RZGridQueryRecords, ConfigurationFilesSetTheVariablesWithTheEnginePriorities)
{
    ExpectConfigurationPriorities(AllRows());
}

TEST(RZGridQueryRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZGridQuery");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(RZGridQueryRecords, LogCategoriesStartAtLogAndCompileUpToVeryVerbose)
{
    const FLogCategoryRow Rows[] = {
    {"LogRZGridQuery", ELogVerbosity::Log, 1},
    };
    for (const FLogCategoryRow& Row : Rows)
    {
        ExpectLogCategoryAsInTable(Row);
    }
}
