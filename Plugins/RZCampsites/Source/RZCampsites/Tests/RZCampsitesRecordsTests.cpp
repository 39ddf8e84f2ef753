#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <vector>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZCampsitesRows[] = {
    {"RZ.Campsite.StreamingUpdateInterval", EConsoleKind::Float, "5.0", ECVF_Default, true, "How often the campsite subsystem checks for streaming updates and rebalances. In seconds."},
    {"RZ.Campsite.ForceStreaming", EConsoleKind::Bool, "false", ECVF_Default, true, "If true, forces all registered campsites to be streamed in regardless of how many campsites of the same type are active. Useful for testing."},
};

class RZCampsitesConsoleRecord : public ::testing::TestWithParam<FConsoleRow>
{
};

class RZCampsitesConsoleVariable : public ::testing::TestWithParam<FConsoleRow>
{
};

TArray<FConsoleRow> AllRows()
{
    TArray<FConsoleRow> Rows;
    for (const FConsoleRow& Row : GRZCampsitesRows) Rows.Add(Row);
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

TEST_P(RZCampsitesConsoleRecord, IsRegisteredAsInTheTable)
{
    ExpectRegisteredAsInTable(GetParam());
}

TEST_P(RZCampsitesConsoleVariable, CanBeSetFromTheConsole)
{
    ExpectSettableFromConsole(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, RZCampsitesConsoleRecord, ::testing::ValuesIn(GRZCampsitesRows),
                         [](const ::testing::TestParamInfo<FConsoleRow>& Info) {
                             std::string Name = Info.param.Name;
                             for (char& C : Name) if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
                             return Name;
                         });

INSTANTIATE_TEST_SUITE_P(Table, RZCampsitesConsoleVariable, ::testing::ValuesIn(VariableRows()),
                         [](const ::testing::TestParamInfo<FConsoleRow>& Info) {
                             std::string Name = Info.param.Name;
                             for (char& C : Name) if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
                             return Name;
                         });

TEST(RZCampsitesRecords, ConfigurationFilesSetTheVariablesWithTheEnginePriorities)
{
    ExpectConfigurationPriorities(AllRows());
}

TEST(RZCampsitesRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZCampsites");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}
