// Rules of the registry's declaring functions no other test names: an engine name is found whatever its
// letter case and only among engine declarations, several declaring classes share one declaration, the
// completion-only mark reaches a declaration made earlier, and a value type is found whatever its case.

#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleGroups.h"
#include "HAL/IConsoleManager.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleStateBuilder.h"
#include "RZ_ConsoleValueProvider.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

class UTwRegistryRuleFirstDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwRegistryRuleFirstDefinitions, URZ_ConsoleDefinitions)

public:
    UTwRegistryRuleFirstDefinitions() = default;
    void Define(URZ_ConsoleRegistry* Registry) const override { Registry->DescribeConsole(TEXT("tw.Test.Registry.Shared"))->Alias(TEXT("TwSharedFirst")); }
};
IMPLEMENT_CLASS(UTwRegistryRuleFirstDefinitions);

class UTwRegistryRuleSecondDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwRegistryRuleSecondDefinitions, URZ_ConsoleDefinitions)

public:
    UTwRegistryRuleSecondDefinitions() = default;
    void Define(URZ_ConsoleRegistry* Registry) const override { Registry->DescribeConsole(TEXT("TW.TEST.REGISTRY.SHARED"))->Alias(TEXT("TwSharedSecond")); }
};
IMPLEMENT_CLASS(UTwRegistryRuleSecondDefinitions);

class UTwRegistryRuleReceiver : public UObject
{
    DECLARE_CLASS(UTwRegistryRuleReceiver, UObject)

public:
    UTwRegistryRuleReceiver() = default;
};
IMPLEMENT_CLASS(UTwRegistryRuleReceiver);

// The second class's name differs only in case: one declaration, made for the first class, handler
// managed, with the aliases of both.
TEST(TwConsoleRegistryRules, TwoDeclaringClassesShareOneEngineDeclaration)
{
    URZ_ConsoleRegistry* Registry =
        URZ_ConsoleRegistry::BuildFrom({UTwRegistryRuleFirstDefinitions::StaticClass(), UTwRegistryRuleSecondDefinitions::StaticClass()});
    int32 Found = 0;
    URZ_ConsoleCommandBuilder* Shared = nullptr;
    for (URZ_ConsoleCommandBuilder* Command : Registry->Commands)
    {
        if (!Command->TargetName.Equals(TEXT("tw.Test.Registry.Shared"), ESearchCase::IgnoreCase)) continue;
        ++Found;
        Shared = Command;
    }
    ASSERT_EQ(Found, 1);
    EXPECT_EQ(Shared->CommandName, TEXT("tw.Test.Registry.Shared"));
    EXPECT_EQ(Shared->DefinitionClass, UTwRegistryRuleFirstDefinitions::StaticClass());
    EXPECT_EQ(Shared->Route, ERZ_ConsoleRoute::HandlerManaged);
    EXPECT_EQ(Shared->Aliases, (TArray<FString>{TEXT("TwSharedFirst"), TEXT("TwSharedSecond")}));
    EXPECT_FALSE(Shared->bCompletionOnly);
}

// An exec declaration whose name matches is not an engine declaration: describing the name makes a
// new one. Suggesting a described name marks that same declaration completion-only, and an
// ability-system alias of it names the exec function that completes it.
TEST(TwConsoleRegistryRules, DescribingFindsOnlyEngineDeclarationsAndSuggestingMarksThem)
{
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::BuildFrom({});
    URZ_ConsoleCommandBuilder* Exec = Registry->ExecByName(UTwRegistryRuleReceiver::StaticClass(), TEXT("TwRegistryRun"));
    ASSERT_EQ(Exec->TargetName, TEXT("TwRegistryRun"));
    EXPECT_EQ(Exec->Route, ERZ_ConsoleRoute::Inferred);
    URZ_ConsoleCommandBuilder* Engine = Registry->DescribeConsole(TEXT("twregistryrun"));
    EXPECT_NE(Engine, Exec);
    EXPECT_EQ(Engine->ExecClass, nullptr);

    URZ_ConsoleCommandBuilder* Described = Registry->DescribeConsole(TEXT("tw.Test.Registry.Suggested"));
    ASSERT_FALSE(Described->bCompletionOnly);
    EXPECT_EQ(Registry->SuggestConsole(TEXT("TW.Test.Registry.Suggested")), Described);
    EXPECT_TRUE(Described->bCompletionOnly);

    EXPECT_EQ(Registry->AbilitySystemAlias(TEXT("tw.test.registry.suggested"), UTwRegistryRuleReceiver::StaticClass(), TEXT("TwRegistryRun")),
              Described);
    EXPECT_TRUE(Described->bAbilitySystemAlias);
    EXPECT_EQ(Described->SuggestionClass, UTwRegistryRuleReceiver::StaticClass());
    EXPECT_EQ(Described->SuggestionFunction, FName(TEXT("TwRegistryRun")));
}

// The registered "CommandGroup" provider is found by its type id in any letter case; an unknown id finds none.
TEST(TwConsoleRegistryRules, AValueTypeIsFoundWhateverItsCase)
{
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::BuildFrom({URZ_ConsoleGroupValueProvider::StaticClass()});
    EXPECT_EQ(Registry->ValueType(TEXT("CommandGroup")).Get(), URZ_ConsoleGroupValueProvider::StaticClass());
    EXPECT_EQ(Registry->ValueType(TEXT("commandGROUP")).Get(), URZ_ConsoleGroupValueProvider::StaticClass());
    EXPECT_EQ(Registry->ValueType(TEXT("NoSuchValueType")).Get(), nullptr);
}

namespace
{
TAutoConsoleVariable<int32> CVarTwRegistryRuleLevel(TEXT("tw.Test.Registry.StateLevel"), 1, TEXT("A variable with a state."));
FAutoConsoleCommand GTwRegistryRuleCommand(TEXT("tw.Test.Registry.StateCommand"), TEXT("A command, not a variable."), FConsoleCommandDelegate::CreateLambda([] {}));
}

// Declares a variable state on a variable, on a name the engine console does not hold, or on a command.
class UTwRegistryRuleStateDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwRegistryRuleStateDefinitions, URZ_ConsoleDefinitions)

public:
    UTwRegistryRuleStateDefinitions() = default;
    void Define(URZ_ConsoleRegistry* Registry) const override { Registry->DescribeConsole(Target)->State(URZ_ConsoleState::CVar()); }
    static FString Target;
};
FString UTwRegistryRuleStateDefinitions::Target;
IMPLEMENT_CLASS(UTwRegistryRuleStateDefinitions);

// A variable state reads the command's target as a variable: a target the engine console holds as a
// command is refused; a variable, or a name the engine console does not hold, passes.
TEST(TwConsoleRegistryRules, AVariableStateNeedsATargetThatIsNoEngineCommand)
{
    const TCHAR* Message = TEXT("CVar state requires a variable target and no custom reader or actor class");
    struct FCase
    {
        const TCHAR* Target;
        bool bRefused;
    };
    for (const FCase& Case : {FCase{TEXT("tw.Test.Registry.StateLevel"), false}, FCase{TEXT("tw.Test.Registry.StateAbsent"), false},
                              FCase{TEXT("tw.Test.Registry.StateCommand"), true}})
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Target));
        UTwRegistryRuleStateDefinitions::Target = Case.Target;
        URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::BuildFrom({UTwRegistryRuleStateDefinitions::StaticClass()});
        const bool bRefused = Registry->Errors.ContainsByPredicate([&](const FString& Error) { return Error.Contains(Message); });
        EXPECT_EQ(bRefused, Case.bRefused) << *FString::Join(Registry->Errors, TEXT("\n"));
        ASSERT_EQ(Registry->Commands.Num(), 1);
        ASSERT_EQ(Registry->Commands[0]->States.Num(), 1);
        EXPECT_EQ(Registry->Commands[0]->States[0]->bValid, !Case.bRefused);
    }
}
