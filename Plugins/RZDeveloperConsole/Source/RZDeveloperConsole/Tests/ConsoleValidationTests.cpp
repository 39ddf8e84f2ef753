/*
 * Feeds small command and variable declarations to the console registry and checks the message
 * each one is refused with, or that it is accepted. Most declarations are cheat classes stamped
 * out by one macro around the same handler; those needing another handler signature, or describing
 * a console variable, are written by hand. A table pairs each declaring class with its expected
 * text, and one parameterised test passes every pair to ExpectRegistryOutcome. A new rule
 * therefore needs a declaration that breaks it and a row in the table.
 */
#include "ConsoleTestRuns.h"
#include "HAL/IConsoleManager.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleRegistry.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <string>

// Declarations that validation takes apart, each wrong (or right) in one way. Every handler is
// Run(Context, int32 Count, float Scale).
#define TW_VALIDATION_CHEAT(ClassName, Body)                                                                                                           \
    class ClassName : public URZ_ConsoleCheat                                                                                                          \
    {                                                                                                                                                  \
        DECLARE_CLASS(ClassName, URZ_ConsoleCheat)                                                                                                     \
                                                                                                                                                       \
    public:                                                                                                                                            \
        void Define(URZ_ConsoleCommandBuilder* Command) const override { Command->Name(TEXT("tw.Test." #ClassName)) Body; }                            \
        void Run(URZ_ConsoleExecution* Context, int32 Count, float Scale) {}                                                                           \
    };                                                                                                                                                 \
    IMPLEMENT_CLASS(ClassName).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Count", "Scale"});

// The body follows the macro's own Name call, so it starts with an arrow, and the command here is
// called "tw.Test.UTwValidGood". This one sits on the edges of the rules: the default 7 is one of
// the choices 5 and 7 and lies within 1 to 10, and Scale's range of 1 to 1 shows that equal bounds
// are accepted. The declarations after it keep both arguments in handler order unless that is the
// very thing they break, so that another rule does not answer first. UTwValidSpacedName calls Name
// again to replace the macro's name.
TW_VALIDATION_CHEAT(UTwValidGood, ->Arg(TEXT("Count"), URZ_ConsoleArgs::Int()->Choice(5)->Choice(7)->Default(7)->Range(1, 10))
                                      ->Arg(TEXT("Scale"), URZ_ConsoleArgs::Float()->Default(1)->Range(1, 1))
                                      ->Local()
                                      ->ExecuteByName(TEXT("Run")))
// A default outside the declared choices would be refused whenever it is used.
TW_VALIDATION_CHEAT(UTwValidDefaultNotAChoice, ->Arg(TEXT("Count"), URZ_ConsoleArgs::Int()->Choice(5)->Default(7))->Arg(TEXT("Scale"), URZ_ConsoleArgs::Float())->Local()->ExecuteByName(TEXT("Run")))
TW_VALIDATION_CHEAT(UTwValidFloatOnInt, ->Arg(TEXT("Count"), URZ_ConsoleArgs::Float())->Arg(TEXT("Scale"), URZ_ConsoleArgs::Float())->Local()->ExecuteByName(TEXT("Run")))
TW_VALIDATION_CHEAT(UTwValidIntOnFloat, ->Arg(TEXT("Count"), URZ_ConsoleArgs::Int())->Arg(TEXT("Scale"), URZ_ConsoleArgs::Int())->Local()->ExecuteByName(TEXT("Run")))
TW_VALIDATION_CHEAT(UTwValidStringOnInt, ->Arg(TEXT("Count"), URZ_ConsoleArgs::String())->Arg(TEXT("Scale"), URZ_ConsoleArgs::Float())->Local()->ExecuteByName(TEXT("Run")))
TW_VALIDATION_CHEAT(UTwValidBadRange, ->Arg(TEXT("Count"), URZ_ConsoleArgs::Int()->Range(10, 1))->Arg(TEXT("Scale"), URZ_ConsoleArgs::Float())->Local()->ExecuteByName(TEXT("Run")))
TW_VALIDATION_CHEAT(UTwValidOmittedFirst, ->Arg(TEXT("Count"), URZ_ConsoleArgs::Int()->OptionalOmitted())->Arg(TEXT("Scale"), URZ_ConsoleArgs::Float())->Local()->ExecuteByName(TEXT("Run")))
TW_VALIDATION_CHEAT(UTwValidOmittedLast, ->Arg(TEXT("Count"), URZ_ConsoleArgs::Int())->Arg(TEXT("Scale"), URZ_ConsoleArgs::Float()->OptionalOmitted())->Local()->ExecuteByName(TEXT("Run")))
TW_VALIDATION_CHEAT(UTwValidNoParameter, ->Arg(TEXT("Count"), URZ_ConsoleArgs::Int())->Arg(TEXT("Scale"), URZ_ConsoleArgs::Float())->Arg(TEXT("Other"), URZ_ConsoleArgs::Int())->Local()->ExecuteByName(TEXT("Run")))
TW_VALIDATION_CHEAT(UTwValidUndeclared, ->Arg(TEXT("Count"), URZ_ConsoleArgs::Int())->Local()->ExecuteByName(TEXT("Run")))
TW_VALIDATION_CHEAT(UTwValidChoiceOutOfRange, ->Arg(TEXT("Count"), URZ_ConsoleArgs::Int()->Choice(5)->Range(0, 3))->Arg(TEXT("Scale"), URZ_ConsoleArgs::Float())->Local()->ExecuteByName(TEXT("Run")))
TW_VALIDATION_CHEAT(UTwValidLaterDependency, ->Arg(TEXT("Count"), URZ_ConsoleArgs::Int()->DependsOn(TEXT("Scale")))->Arg(TEXT("Scale"), URZ_ConsoleArgs::Float())->Local()->ExecuteByName(TEXT("Run")))
TW_VALIDATION_CHEAT(UTwValidHandlerManaged, ->Arg(TEXT("Count"), URZ_ConsoleArgs::Int())->Arg(TEXT("Scale"), URZ_ConsoleArgs::Float())->HandlerManaged()->ExecuteByName(TEXT("Run")))
TW_VALIDATION_CHEAT(UTwValidFixedAliasOnCheat, ->AliasBool(TEXT("TwValidOn"), true)->Arg(TEXT("Count"), URZ_ConsoleArgs::Int())->Arg(TEXT("Scale"), URZ_ConsoleArgs::Float())->Local()->ExecuteByName(TEXT("Run")))
TW_VALIDATION_CHEAT(UTwValidBadName, ->Alias(TEXT("has space"))->Arg(TEXT("Count"), URZ_ConsoleArgs::Int())->Arg(TEXT("Scale"), URZ_ConsoleArgs::Float())->Local()->ExecuteByName(TEXT("Run")))

TW_VALIDATION_CHEAT(UTwValidSpacedName, ->Name(TEXT("tw.Test.Spaced Name"))->Arg(TEXT("Count"), URZ_ConsoleArgs::Int())->Arg(TEXT("Scale"), URZ_ConsoleArgs::Float())->Local()->ExecuteByName(TEXT("Run")))

// A handler without the execution context.
class UTwValidNoContext : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwValidNoContext, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        // Count is declared and matches the handler's one parameter, which leaves the lacking
        // context as the only thing to refuse.
        Command->Name(TEXT("tw.Test.NoContext"))->Arg(TEXT("Count"), URZ_ConsoleArgs::Int())->Local()->ExecuteByName(TEXT("Run"));
    }
    void Run(int32 Count) {}
};
// The names are listed in the order of the handler's parameters, and "Run" is the name
// ExecuteByName gives; a change to the signature has to be repeated here.
IMPLEMENT_CLASS(UTwValidNoContext).Function("Run", &ThisClass::Run, FUNC_None, {"Count"});

// The execution context may only come first.
class UTwValidContextSecond : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwValidContextSecond, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        // Context is not declared as an argument, so the refusal comes from its place in the
        // handler and not from someone authoring it.
        Command->Name(TEXT("tw.Test.ContextSecond"))->Arg(TEXT("Count"), URZ_ConsoleArgs::Int())->Local()->ExecuteByName(TEXT("Run"));
    }
    void Run(int32 Count, URZ_ConsoleExecution* Context) {}
};
IMPLEMENT_CLASS(UTwValidContextSecond).Function("Run", &ThisClass::Run, FUNC_None, {"Count", "Context"});

// A plain object whose function exists but is registered without the Exec flag, so looking it up
// succeeds and only the flag is left to complain about.
class UTwValidReceiver : public UObject
{
    DECLARE_CLASS(UTwValidReceiver, UObject)

public:
    void NotExec() {}
};
IMPLEMENT_CLASS(UTwValidReceiver).Function("NotExec", &ThisClass::NotExec, FUNC_None);

namespace
{
// Both register themselves when they are constructed, before any test runs, so the definitions
// below can describe them by name. They have to stay integers: the refused Bool argument and the
// refused boolean alias both depend on that type.
TAutoConsoleVariable<int32> CVarTwValidLevel(TEXT("tw.Test.ValidLevel"), 1, TEXT("A level for the validation tests."));
TAutoConsoleVariable<int32> CVarTwValidOther(TEXT("tw.Test.ValidOther"), 1, TEXT("Another level for the validation tests."));
}

class UTwValidDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwValidDefinitions, URZ_ConsoleDefinitions)

public:
    void Define(URZ_ConsoleRegistry* Registry) const override
    {
        // The argument is written "value" in lower case although the rule's message asks for
        // Value; this case expects no error, so the name has to match ignoring case. Int agrees
        // with the variable's own type.
        Registry->DescribeConsole(TEXT("tw.Test.ValidLevel"))->Arg(TEXT("value"), URZ_ConsoleArgs::Int()->Default(2));
    }
};
IMPLEMENT_CLASS(UTwValidDefinitions);

// Gathers several wrong declarations in one class, and five rows of the table use it, each looking
// for a different message. Changing one line here can therefore affect more than one row.
class UTwValidBadDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwValidBadDefinitions, URZ_ConsoleDefinitions)

public:
    void Define(URZ_ConsoleRegistry* Registry) const override
    {
        // Wrong in two ways on purpose: the name is not Value, and Bool is not the variable's
        // integer type. Two rows rely on this single line.
        Registry->DescribeConsole(TEXT("tw.Test.ValidOther"))->Arg(TEXT("Level"), URZ_ConsoleArgs::Bool());
        // The function is found on the receiver, so the message is about the missing Exec flag and
        // not about an unknown name.
        Registry->ExecByName(UTwValidReceiver::StaticClass(), TEXT("NotExec"))->Alias(TEXT("TwNotExec"));
        // A described variable has no cheat class behind it, so there is nothing on which a
        // handler called "Run" could be found.
        Registry->DescribeConsole(TEXT("tw.Test.ValidOther"))->ExecuteByName(TEXT("Run"));
        // An alias that stands for a fixed true needs a boolean variable, and this one is an
        // integer. The same call on a cheat is refused with another message, which
        // UTwValidFixedAliasOnCheat covers.
        Registry->DescribeConsole(TEXT("tw.Test.ValidLevel"))->AliasBool(TEXT("TwLevelOn"), true);
    }
};
IMPLEMENT_CLASS(UTwValidBadDefinitions);

namespace
{
struct FTwValidationCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and hold only
    // letters, digits or underscores.
    const char* What;
    // The address of StaticClass and not its result, so filling the table asks for no class; the
    // test calls it when it runs.
    UClass* (*Declaring)();
    // The message of the first error (after the command name and class), empty for a valid one.
    const TCHAR* Message;
};

// Holds no state of its own and serves only to carry the row to the test.
class FTwConsoleValidation : public ::testing::TestWithParam<FTwValidationCase>
{
};
}

TEST_P(FTwConsoleValidation, EachRuleRefusesWithItsOwnMessage)
{
    ExpectRegistryOutcome(GetParam().Declaring(), GetParam().Message);
}

// The texts are compared with what the registry reports, so rewording a message there means
// changing it here too. Some carry values from the declaration: with the one choice 5 and the
// default 7 the message ends in "5. (value: 7)", and the choice 5 under a range of 0 to 3 gives
// "between 0 and 3. (value: 5)". OptionalOmitted has two rows because the rules differ by place:
// on Count it fails for not being last, and on Scale, which is last, for standing on a reflected
// parameter that needs a default.
INSTANTIATE_TEST_SUITE_P(
    Rules, FTwConsoleValidation,
    ::testing::Values(
        FTwValidationCase{"Valid", &UTwValidGood::StaticClass, TEXT("")},
        FTwValidationCase{"ValidVariable", &UTwValidDefinitions::StaticClass, TEXT("")},
        FTwValidationCase{"FloatOnInt", &UTwValidFloatOnInt::StaticClass, TEXT("Argument Count: Float requires a floating-point parameter")},
        FTwValidationCase{"IntOnFloat", &UTwValidIntOnFloat::StaticClass, TEXT("Argument Scale: Int requires an integer parameter")},
        FTwValidationCase{"StringOnInt", &UTwValidStringOnInt::StaticClass,
                          TEXT("Argument Count: String requires a string or name parameter; use Inferred for reflected types")},
        FTwValidationCase{"BadRange", &UTwValidBadRange::StaticClass, TEXT("Argument Count: Range must be finite and ordered")},
        FTwValidationCase{"OmittedFirst", &UTwValidOmittedFirst::StaticClass, TEXT("Argument Count: Only the last argument may be omitted")},
        FTwValidationCase{"OmittedOnReflected", &UTwValidOmittedLast::StaticClass,
                          TEXT("Argument Scale: Reflected parameters require a default instead of OptionalOmitted")},
        FTwValidationCase{"NoParameter", &UTwValidNoParameter::StaticClass, TEXT("Argument Other: No matching input parameter on handler")},
        FTwValidationCase{"UndeclaredParameter", &UTwValidUndeclared::StaticClass, TEXT("Unsupported, output, return or undeclared handler parameter: Scale")},
        FTwValidationCase{"DefaultNotAChoice", &UTwValidDefaultNotAChoice::StaticClass, TEXT("Count requires one of: 5. (value: 7)")},
        FTwValidationCase{"ChoiceOutOfRange", &UTwValidChoiceOutOfRange::StaticClass, TEXT("Count must be between 0 and 3. (value: 5)")},
        FTwValidationCase{"LaterDependency", &UTwValidLaterDependency::StaticClass, TEXT("Argument Count: Dependency must name an earlier argument")},
        FTwValidationCase{"HandlerManaged", &UTwValidHandlerManaged::StaticClass, TEXT("Managed handlers must explicitly select Local or OnServer")},
        FTwValidationCase{"FixedAliasOnCheat", &UTwValidFixedAliasOnCheat::StaticClass, TEXT("Invalid invocation options for alias: TwValidOn")},
        FTwValidationCase{"FixedAliasOnAnInteger", &UTwValidBadDefinitions::StaticClass, TEXT("Fixed boolean alias requires a boolean CVar: TwLevelOn")},
        FTwValidationCase{"BadAliasName", &UTwValidBadName::StaticClass, TEXT("Invalid or conflicting public name: has space")},
        FTwValidationCase{"ContextSecond", &UTwValidContextSecond::StaticClass,
                          TEXT("Execution context must be the first input parameter and cannot be an authored argument")},
        FTwValidationCase{"VariableArgumentName", &UTwValidBadDefinitions::StaticClass, TEXT("Argument Level: A CVar has exactly one parameter named Value")},
        FTwValidationCase{"VariableArgumentType", &UTwValidBadDefinitions::StaticClass, TEXT("Argument Level: Argument type differs from the registered CVar type")},
        FTwValidationCase{"NotExec", &UTwValidBadDefinitions::StaticClass, TEXT("Target function is not Exec")},
        FTwValidationCase{"ExecuteWithoutCheat", &UTwValidBadDefinitions::StaticClass, TEXT("Execute requires a managed cheat class")},
        FTwValidationCase{"SpacedName", &UTwValidSpacedName::StaticClass, TEXT("Invalid command name")},
        FTwValidationCase{"NoContext", &UTwValidNoContext::StaticClass, TEXT("Handler must be an instance method with exactly one execution context")}),
    [](const ::testing::TestParamInfo<FTwValidationCase>& Info) { return std::string(Info.param.What); });
