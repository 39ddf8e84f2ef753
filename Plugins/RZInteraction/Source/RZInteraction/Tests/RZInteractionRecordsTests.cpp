#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <vector>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZInteractionRows[] = {
    {"tw.Interactable.ShowFoliageActor", EConsoleKind::Bool, "false", ECVF_Default, false, "Toggles the OwnerOnlySee boolean. True to show the mesh, false to hide it"},
    {"tw.Interactable.LogPoolState", EConsoleKind::Int, "0", ECVF_Default, false, "0: Off, 1: OnScreen"},
    {"tw.Interactable.ShowPoolState", EConsoleKind::Int, "0", ECVF_Default, false, "0: Off, 1: OnScreen"},
};

class RZInteractionConsoleRecord : public ::testing::TestWithParam<FConsoleRow>
{
};

class RZInteractionConsoleVariable : public ::testing::TestWithParam<FConsoleRow>
{
};

TArray<FConsoleRow> AllRows()
{
    TArray<FConsoleRow> Rows;
    for (const FConsoleRow& Row : GRZInteractionRows) Rows.Add(Row);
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

TEST_P(RZInteractionConsoleRecord, IsRegisteredAsInTheTable)
{
    ExpectRegisteredAsInTable(GetParam());
}

TEST_P(RZInteractionConsoleVariable, CanBeSetFromTheConsole)
{
    ExpectSettableFromConsole(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, RZInteractionConsoleRecord, ::testing::ValuesIn(GRZInteractionRows),
                         [](const ::testing::TestParamInfo<FConsoleRow>& Info) {
                             std::string Name = Info.param.Name;
                             for (char& C : Name) if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
                             return Name;
                         });

INSTANTIATE_TEST_SUITE_P(Table, RZInteractionConsoleVariable, ::testing::ValuesIn(VariableRows()),
                         [](const ::testing::TestParamInfo<FConsoleRow>& Info) {
                             std::string Name = Info.param.Name;
                             for (char& C : Name) if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
                             return Name;
                         });

TEST(RZInteractionRecords, ConfigurationFilesSetTheVariablesWithTheEnginePriorities)
{
    ExpectConfigurationPriorities(AllRows());
}

TEST(RZInteractionRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZInteraction");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(RZInteractionRecords, LogCategoriesStartAtLogAndCompileUpToVeryVerbose)
{
    const FLogCategoryRow Rows[] = {
    {"LogInteractableFoliageActorPool", ELogVerbosity::Log, 1},
    };
    for (const FLogCategoryRow& Row : Rows)
    {
        ExpectLogCategoryAsInTable(Row);
    }
}
