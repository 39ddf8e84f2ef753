#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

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

TArray<FConsoleRow> AllRows()
{
    TArray<FConsoleRow> Rows;
    for (const FConsoleRow& Row : GRZImpostorCollisionRows) Rows.Add(Row);
    return Rows;
}
}

TEST_P(RZImpostorCollisionConsoleRecord, IsRegisteredAsInTheTable)
{
    ExpectRegisteredAsInTable(GetParam());
}

TEST_P(RZImpostorCollisionConsoleRecord, VariableCanBeSetFromTheConsole)
{
    if (GetParam().Kind == EConsoleKind::Command)
    {
        GTEST_SKIP() << "a command";
    }
    ExpectSettableFromConsole(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, RZImpostorCollisionConsoleRecord, ::testing::ValuesIn(GRZImpostorCollisionRows),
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
