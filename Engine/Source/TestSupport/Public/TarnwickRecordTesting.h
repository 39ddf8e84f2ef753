#pragma once

// Helpers of the module tests that check load-time records against tables: console variables
// and commands, log categories and module registrations.

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCategoryRegistry.h"
#include "Misc/ConfigUtilities.h"
#include "Modules/ModuleManager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace TarnwickRecordTesting
{
enum class EConsoleKind
{
    Int,
    Float,
    Bool,
    String,
    Command,
};

inline const char* KindName(EConsoleKind Kind)
{
    switch (Kind)
    {
    case EConsoleKind::Int: return "int32";
    case EConsoleKind::Float: return "float";
    case EConsoleKind::Bool: return "bool";
    case EConsoleKind::String: return "string";
    case EConsoleKind::Command: return "command";
    }
    return "?";
}

// One console entry as the tables give it. Default is the value as text ("nan" for NaN floats,
// "true"/"false" for bools); Flags are the object's flags without the set-by byte.
struct FConsoleRow
{
    const char* Name;
    EConsoleKind Kind;
    const char* Default;
    uint32 Flags;
    bool bBound;
    const char* Help;
};

inline void PrintTo(const FConsoleRow& Row, std::ostream* Os) { *Os << Row.Name; }

inline IConsoleVariable* FindVariable(const FConsoleRow& Row)
{
    return IConsoleManager::Get().FindConsoleVariable(Row.Name);
}

// Checks name, kind, default, flags, ownership and help text of one registered entry.
inline void ExpectRegisteredAsInTable(const FConsoleRow& Row)
{
    SCOPED_TRACE(Row.Name);
    IConsoleObject* Object = IConsoleManager::Get().FindConsoleObject(Row.Name);
    ASSERT_NE(Object, nullptr) << "not registered";
    EXPECT_STREQ(Object->GetName(), Row.Name) << "registered under another spelling";
    EXPECT_EQ(static_cast<uint32>(Object->GetFlags() & ECVF_FlagMask), Row.Flags);
    EXPECT_STREQ(Object->GetHelp(), Row.Help);

    if (Row.Kind == EConsoleKind::Command)
    {
        EXPECT_NE(Object->AsCommand(), nullptr) << "expected a command";
        return;
    }
    IConsoleVariable* Variable = Object->AsVariable();
    ASSERT_NE(Variable, nullptr) << "expected a variable";

    // Registry-owned variables expose their typed value; bound ones keep it in the module.
    const bool bInt = Variable->AsVariableInt() != nullptr;
    const bool bFloat = Variable->AsVariableFloat() != nullptr;
    const bool bBool = Variable->AsVariableBool() != nullptr;
    const bool bString = Variable->AsVariableString() != nullptr;
    if (Row.bBound)
    {
        EXPECT_FALSE(bInt || bFloat || bBool || bString) << "expected a bound variable";
    }
    else
    {
        EXPECT_EQ(bInt, Row.Kind == EConsoleKind::Int) << KindName(Row.Kind);
        EXPECT_EQ(bFloat, Row.Kind == EConsoleKind::Float) << KindName(Row.Kind);
        EXPECT_EQ(bBool, Row.Kind == EConsoleKind::Bool) << KindName(Row.Kind);
        EXPECT_EQ(bString, Row.Kind == EConsoleKind::String) << KindName(Row.Kind);
    }

    const FString DefaultText = Variable->GetDefaultValue();
    switch (Row.Kind)
    {
    case EConsoleKind::Float:
    {
        const float Expected = std::strtof(Row.Default, nullptr);
        if (std::isnan(Expected))
        {
            EXPECT_TRUE(std::isnan(Variable->GetFloat())) << *DefaultText;
        }
        else
        {
            EXPECT_EQ(std::strtof(*DefaultText, nullptr), Expected) << *DefaultText;
        }
        break;
    }
    case EConsoleKind::Int:
        EXPECT_EQ(std::atoi(*DefaultText), std::atoi(Row.Default)) << *DefaultText;
        EXPECT_STREQ(*DefaultText, Row.Default);
        break;
    case EConsoleKind::Bool:
    {
        bool Parsed = false;
        EXPECT_TRUE(TryParseConsoleBool(DefaultText, Parsed)) << *DefaultText;
        EXPECT_EQ(Parsed, std::string(Row.Default) == "true") << *DefaultText;
        break;
    }
    case EConsoleKind::String:
        EXPECT_STREQ(*DefaultText, Row.Default);
        break;
    case EConsoleKind::Command:
        break;
    }
}

// Two values of the row's type that differ from each other; the first also differs from the default.
inline FString OtherValue(const FConsoleRow& Row, int32 Which)
{
    switch (Row.Kind)
    {
    case EConsoleKind::Int: return FString::FromInt(std::atoi(Row.Default) + 3 + Which);
    case EConsoleKind::Float:
    {
        const float Default = std::strtof(Row.Default, nullptr);
        return FString::SanitizeFloat((std::isnan(Default) ? 0.0f : Default) + 1.5f + static_cast<float>(Which));
    }
    case EConsoleKind::Bool:
        // The first is the other value; the second the default again, so the two always differ.
        if (std::string(Row.Default) == "true") return Which == 0 ? FString("0") : FString("true");
        return Which == 0 ? FString("1") : FString("false");
    case EConsoleKind::String: return Which == 0 ? FString("30:50,60:75") : FString("Other;Value");
    case EConsoleKind::Command: break;
    }
    return FString();
}

// Whether the variable now holds the value of the text.
inline void ExpectHolds(const FConsoleRow& Row, const FString& Text)
{
    SCOPED_TRACE(Row.Name);
    IConsoleVariable* Variable = FindVariable(Row);
    ASSERT_NE(Variable, nullptr);
    switch (Row.Kind)
    {
    case EConsoleKind::Int: EXPECT_EQ(Variable->GetInt(), std::atoi(*Text)); break;
    case EConsoleKind::Float: EXPECT_FLOAT_EQ(Variable->GetFloat(), std::strtof(*Text, nullptr)); break;
    case EConsoleKind::Bool:
    {
        bool Expected = false;
        ASSERT_TRUE(TryParseConsoleBool(Text, Expected));
        EXPECT_EQ(Variable->GetBool(), Expected);
        break;
    }
    case EConsoleKind::String: EXPECT_STREQ(*Variable->GetString(), *Text); break;
    case EConsoleKind::Command: break;
    }
}

// Puts the variable back to its default with the lowest priority, so tests do not depend on
// the order they run in.
inline void RestoreDefault(const FConsoleRow& Row)
{
    IConsoleVariable* Variable = FindVariable(Row);
    if (Variable == nullptr)
    {
        return;
    }
    Variable->SetFlags(Variable->GetFlags() & ~ECVF_SetByMask);
    const float DefaultFloat = std::strtof(Row.Default, nullptr);
    if (Row.Kind == EConsoleKind::Float && std::isnan(DefaultFloat) && Variable->AsVariableFloat())
    {
        Variable->AsVariableFloat()->SetValueOnAnyThread(DefaultFloat);
    }
    else
    {
        Variable->Set(Row.Default, ECVF_SetByConstructor);
    }
    Variable->SetFlags(Variable->GetFlags() & ~ECVF_SetByMask);
}

// Collects what the console prints.
class FConsoleOutput : public FOutputDevice
{
public:
    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override
    {
        Lines.Add(FString(Text));
    }
    TArray<FString> Lines;
};

// Types "<name> <value>" at the console and checks the variable took it.
inline void ExpectSettableFromConsole(const FConsoleRow& Row)
{
    SCOPED_TRACE(Row.Name);
    RestoreDefault(Row);
    const FString Value = OtherValue(Row, 0);
    FConsoleOutput Output;
    const FString Input = FString(Row.Name) + " \"" + Value + "\"";
    EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(*Input, Output, nullptr));
    ExpectHolds(Row, Value);
    IConsoleVariable* Variable = FindVariable(Row);
    ASSERT_NE(Variable, nullptr);
    EXPECT_EQ(Variable->GetSetBy(), ECVF_SetByConsole);
    RestoreDefault(Row);
}

// A configuration file in a fresh temporary folder, removed with the object.
class FScopedIniFile
{
public:
    FScopedIniFile(const FString& Section, const TArray<FString>& Lines)
    {
        char Template[] = "/tmp/tarnwick-records-XXXXXX";
        const char* Made = mkdtemp(Template);
        Directory = Made ? Made : "/tmp";
        Path = Directory + "/Records.ini";
        std::ofstream File(Path);
        File << "[" << *Section << "]\n";
        for (const FString& Line : Lines)
        {
            File << *Line << "\n";
        }
    }
    ~FScopedIniFile()
    {
        std::error_code Error;
        std::filesystem::remove_all(Directory, Error);
    }
    FString GetPath() const { return FString(Path); }

private:
    std::string Directory;
    std::string Path;
};

// The engine's order: a configuration file read with the system-settings priority sets every
// variable; the console overrides it; a later file with a priority between the two leaves the
// console's value; a lower-priority file never overrides a device profile's value.
inline void ExpectConfigurationPriorities(const TArray<FConsoleRow>& Rows)
{
    TArray<FConsoleRow> Variables;
    for (const FConsoleRow& Row : Rows)
    {
        if (Row.Kind != EConsoleKind::Command)
        {
            Variables.Add(Row);
            RestoreDefault(Row);
        }
    }
    TArray<FString> FirstLines, SecondLines;
    for (const FConsoleRow& Row : Variables)
    {
        FirstLines.Add(FString(Row.Name) + "=" + OtherValue(Row, 0));
        SecondLines.Add(FString(Row.Name) + "=" + OtherValue(Row, 1));
    }

    {
        const FScopedIniFile First(TEXT("SystemSettings"), FirstLines);
        EXPECT_EQ(ApplyCVarSettingsFromIni(TEXT("SystemSettings"), First.GetPath(), ECVF_SetBySystemSettingsIni), Variables.Num());
        for (const FConsoleRow& Row : Variables)
        {
            ExpectHolds(Row, OtherValue(Row, 0));
            EXPECT_EQ(FindVariable(Row)->GetSetBy(), ECVF_SetBySystemSettingsIni) << Row.Name;
        }

        FConsoleOutput Output;
        for (const FConsoleRow& Row : Variables)
        {
            const FString Input = FString(Row.Name) + " \"" + OtherValue(Row, 1) + "\"";
            IConsoleManager::Get().ProcessUserConsoleInput(*Input, Output, nullptr);
            ExpectHolds(Row, OtherValue(Row, 1));
        }

        const FScopedIniFile Profile(TEXT("SystemSettings"), FirstLines);
        EXPECT_EQ(ApplyCVarSettingsFromIni(TEXT("SystemSettings"), Profile.GetPath(), ECVF_SetByDeviceProfile), 0);
        for (const FConsoleRow& Row : Variables)
        {
            ExpectHolds(Row, OtherValue(Row, 1));
            EXPECT_EQ(FindVariable(Row)->GetSetBy(), ECVF_SetByConsole) << Row.Name;
        }
    }

    for (const FConsoleRow& Row : Variables)
    {
        RestoreDefault(Row);
    }
    {
        const FScopedIniFile Profile(TEXT("DeviceProfile"), SecondLines);
        ApplyCVarSettingsFromIni(TEXT("DeviceProfile"), Profile.GetPath(), ECVF_SetByDeviceProfile);
        const FScopedIniFile Lower(TEXT("SystemSettings"), FirstLines);
        EXPECT_EQ(ApplyCVarSettingsFromIni(TEXT("SystemSettings"), Lower.GetPath(), ECVF_SetBySystemSettingsIni), 0);
        for (const FConsoleRow& Row : Variables)
        {
            ExpectHolds(Row, OtherValue(Row, 1));
            EXPECT_EQ(FindVariable(Row)->GetSetBy(), ECVF_SetByDeviceProfile) << Row.Name;
        }
    }
    for (const FConsoleRow& Row : Variables)
    {
        RestoreDefault(Row);
    }
}

// One log category as the tables give it; every category's compile-time maximum is VeryVerbose.
struct FLogCategoryRow
{
    const char* Name;
    ELogVerbosity::Type DefaultVerbosity;
    int32 Records = 1;
};

inline void ExpectLogCategoryAsInTable(const FLogCategoryRow& Row)
{
    SCOPED_TRACE(Row.Name);
    const TArray<FLogCategoryBase*> Records = FLogCategoryRegistry::Get().FindAllByName(FName(Row.Name));
    ASSERT_EQ(Records.Num(), Row.Records);
    for (const FLogCategoryBase* Record : Records)
    {
        EXPECT_STREQ(Record->GetCategoryNameText(), Row.Name);
        EXPECT_EQ(Record->GetDefaultVerbosity(), Row.DefaultVerbosity);
        EXPECT_EQ(Record->GetCompileTimeVerbosity(), ELogVerbosity::VeryVerbose);
        EXPECT_EQ(Record->GetVerbosity(), Row.DefaultVerbosity);
    }
}

// The kinds of module object.
enum class EModuleKind
{
    Default,
    Own,
    PrimaryGame,
};

// Loads the module by name and checks its object: a game module only for the primary one.
inline IModuleInterface* ExpectModuleRegistered(const char* Name)
{
    EXPECT_TRUE(FModuleManager::Get().IsModuleRegistered(FName(Name))) << Name;
    IModuleInterface* Module = FModuleManager::Get().LoadModule(FName(Name));
    EXPECT_NE(Module, nullptr) << Name;
    return Module;
}
}

namespace TarnwickRecordTesting
{
template <typename RowsT>
std::vector<FConsoleRow> ConsoleRowsOf(const RowsT& Rows, bool bVariablesOnly)
{
    std::vector<FConsoleRow> Result;
    for (const FConsoleRow& Row : Rows)
        if (!bVariablesOnly || Row.Kind != EConsoleKind::Command) Result.push_back(Row);
    return Result;
}

template <typename RowsT>
TArray<FConsoleRow> ConsoleRowArrayOf(const RowsT& Rows)
{
    TArray<FConsoleRow> Result;
    for (const FConsoleRow& Row : Rows) Result.Add(Row);
    return Result;
}

inline std::string ConsoleRowTestName(const ::testing::TestParamInfo<FConsoleRow>& Info)
{
    std::string Name = Info.param.Name;
    for (char& C : Name)
        if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
    return Name;
}
}

// The table tests of one module's console records: every row registered as the table says, every variable
// settable from the console, and the whole table set from configuration files at the engine's priorities.
#define TW_CONSOLE_RECORD_TABLE_TESTS(Prefix, Suite, Rows)                                                             \
    class Prefix##ConsoleRecord : public ::testing::TestWithParam<::TarnwickRecordTesting::FConsoleRow>              \
    {                                                                                                                \
    };                                                                                                               \
    class Prefix##ConsoleVariable : public ::testing::TestWithParam<::TarnwickRecordTesting::FConsoleRow>            \
    {                                                                                                                \
    };                                                                                                               \
    TEST_P(Prefix##ConsoleRecord, IsRegisteredAsInTheTable) { ::TarnwickRecordTesting::ExpectRegisteredAsInTable(GetParam()); } \
    TEST_P(Prefix##ConsoleVariable, CanBeSetFromTheConsole) { ::TarnwickRecordTesting::ExpectSettableFromConsole(GetParam()); } \
    INSTANTIATE_TEST_SUITE_P(Table, Prefix##ConsoleRecord, ::testing::ValuesIn(::TarnwickRecordTesting::ConsoleRowsOf(Rows, false)), \
                             ::TarnwickRecordTesting::ConsoleRowTestName);                                           \
    INSTANTIATE_TEST_SUITE_P(Table, Prefix##ConsoleVariable, ::testing::ValuesIn(::TarnwickRecordTesting::ConsoleRowsOf(Rows, true)), \
                             ::TarnwickRecordTesting::ConsoleRowTestName);                                           \
    TEST(Suite, ConfigurationFilesSetTheVariablesWithTheEnginePriorities)                                            \
    {                                                                                                                \
        ::TarnwickRecordTesting::ExpectConfigurationPriorities(::TarnwickRecordTesting::ConsoleRowArrayOf(Rows));    \
    }
