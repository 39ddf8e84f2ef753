#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <vector>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZImpostorCollisionRows[] = {
    {"ImpostorCollision.DrawDebug", EConsoleKind::Bool, "false", ECVF_Default, false, "Enable to draw debug info for grid query box."},
};

class RZImpostorCollisionConsoleRecord : public ::testing::TestWithParam<FConsoleRow>
{
};

class RZImpostorCollisionConsoleVariable : public ::testing::TestWithParam<FConsoleRow>
{
};

TArray<FConsoleRow> AllRows()
{
    TArray<FConsoleRow> Rows;
    for (const FConsoleRow& Row : GRZImpostorCollisionRows) Rows.Add(Row);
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

TEST_P(RZImpostorCollisionConsoleRecord, IsRegisteredAsInTheTable)
{
    ExpectRegisteredAsInTable(GetParam());
}

TEST_P(RZImpostorCollisionConsoleVariable, CanBeSetFromTheConsole)
{
    ExpectSettableFromConsole(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, RZImpostorCollisionConsoleRecord, ::testing::ValuesIn(GRZImpostorCollisionRows),
                         [](const ::testing::TestParamInfo<FConsoleRow>& Info) {
                             std::string Name = Info.param.Name;
                             for (char& C : Name) if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
                             return Name;
                         });

INSTANTIATE_TEST_SUITE_P(Table, RZImpostorCollisionConsoleVariable, ::testing::ValuesIn(VariableRows()),
                         [](const ::testing::TestParamInfo<FConsoleRow>& Info) {
                             std::string Name = Info.param.Name;
                             for (char& C : Name) if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
                             return Name;
                         });

TEST(RZImpostorCollisionRecords, ConfigurationFilesSetTheVariablesWithTheEnginePriorities)
{
    ExpectConfigurationPriorities(AllRows());
}

TEST(RZImpostorCollisionRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZImpostorCollision");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(RZImpostorCollisionRecords, LogCategoriesStartAtLogAndCompileUpToVeryVerbose)
{
    const FLogCategoryRow Rows[] = {
    {"LogImpostorCollision", ELogVerbosity::Log, 1},
    };
    for (const FLogCategoryRow& Row : Rows)
    {
        ExpectLogCategoryAsInTable(Row);
    }
}
