// Rules of the catalogue's descriptions no other test names: a console variable's one argument takes its
// type name, numeric mark and current value by the variable's kind, a boolean one offers its four words
// without repeating an option it has, and a console command is handler managed.

#include "HAL/IConsoleManager.h"
#include "RZ_ConsoleCatalogue.h"
#include "RZ_ConsoleRegistry.h"

#include <gtest/gtest.h>

namespace
{
// The starting values differ from zero and empty, so a description that left out the current value
// would not match by chance.
TAutoConsoleVariable<bool> CVarTwCatalogueFlag(TEXT("tw.Test.Catalogue.Flag"), true, TEXT("A flag."));
TAutoConsoleVariable<int32> CVarTwCatalogueCount(TEXT("tw.Test.Catalogue.Count"), 7, TEXT("A count."));
TAutoConsoleVariable<float> CVarTwCatalogueScale(TEXT("tw.Test.Catalogue.Scale"), 0.5f, TEXT("A scale."));
TAutoConsoleVariable<FString> CVarTwCatalogueWord(TEXT("tw.Test.Catalogue.Word"), TEXT("meadow"), TEXT("A word."));
FAutoConsoleCommand GTwCatalogueCommand(TEXT("tw.Test.Catalogue.Command"), TEXT("A command."), FConsoleCommandDelegate::CreateLambda([] {}));

// Reduces the options to their values, in order, so that one comparison covers content, order and
// count.
TArray<FString> OptionValues(const FRZ_ConsoleArgumentSpec& Spec)
{
    TArray<FString> Values;
    for (const FRZ_ConsoleOption& Option : Spec.Options) Values.Add(Option.Value);
    return Values;
}

class FTwCatalogueRuleTest : public ::testing::Test
{
protected:
    // An empty registry is installed so that no declared command adds to the descriptions, which
    // then come from the console objects themselves.
    void SetUp() override { URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({})); }
    void TearDown() override { URZ_ConsoleRegistry::Reset(); }
    static FRZ_ConsoleCommandLookup Describe(const TCHAR* Name)
    {
        IConsoleObject* Object = IConsoleManager::Get().FindConsoleObject(Name);
        // A fatal assertion cannot be used in a function that returns a value, so a missing object
        // is reported here and an empty lookup is returned instead of dereferencing null.
        EXPECT_NE(Object, nullptr) << Name;
        return Object ? RZ_Console::DescribeConsoleObject(Name, *Object) : FRZ_ConsoleCommandLookup();
    }
};
}

TEST_F(FTwCatalogueRuleTest, AVariablesArgumentFollowsTheVariablesKind)
{
    struct FCase
    {
        const TCHAR* Name;
        const TCHAR* TypeName;
        bool bNumeric;
        TArray<FString> Options;
    };
    // Only the bool offers options; the int32 and the float are numeric, and the string is
    // neither.
    const FCase Cases[] = {
        {TEXT("tw.Test.Catalogue.Flag"), TEXT("bool"), false, {TEXT("false"), TEXT("true"), TEXT("0"), TEXT("1")}},
        {TEXT("tw.Test.Catalogue.Count"), TEXT("int32"), true, {}},
        {TEXT("tw.Test.Catalogue.Scale"), TEXT("float"), true, {}},
        {TEXT("tw.Test.Catalogue.Word"), TEXT("FString"), false, {}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
        const FRZ_ConsoleCommandLookup Lookup = Describe(Case.Name);
        EXPECT_TRUE(Lookup.bVariable);
        EXPECT_FALSE(Lookup.bHandlerManaged);
        EXPECT_EQ(Lookup.Source, TEXT("Console manager"));
        ASSERT_EQ(Lookup.Arguments.Num(), 1);
        const FRZ_ConsoleArgumentSpec& Value = Lookup.Arguments[0];
        EXPECT_EQ(Value.Name, TEXT("Value"));
        EXPECT_EQ(Value.TypeName, Case.TypeName);
        EXPECT_EQ(Value.bNumeric, Case.bNumeric);
        EXPECT_EQ(OptionValues(Value), Case.Options);
        ASSERT_TRUE(Value.DefaultValue.IsSet());
        // Compared with the variable's own text, not a literal, so the check follows the current
        // value and its formatting, whatever the variable holds.
        EXPECT_EQ(Value.DefaultValue.GetValue(), IConsoleManager::Get().FindConsoleVariable(Case.Name)->GetString());
    }

    const FRZ_ConsoleCommandLookup Command = Describe(TEXT("tw.Test.Catalogue.Command"));
    EXPECT_FALSE(Command.bVariable);
    EXPECT_TRUE(Command.bHandlerManaged);
    EXPECT_TRUE(Command.Arguments.IsEmpty());
    EXPECT_EQ(Command.HelpText, TEXT("A command."));
}

// The four words come in their order; one already offered in another letter case is not added again.
TEST(TwConsoleCatalogueRules, BooleanOptionsAreAddedInOrderWithoutRepeats)
{
    FRZ_ConsoleArgumentSpec Spec;
    // Differs from "true" in letter case and carries its own label, so a case-sensitive check
    // would add a fifth option.
    Spec.Options.Add({TEXT("TRUE"), TEXT("Yes")});
    RZ_Console::AddBooleanOptions(Spec);
    EXPECT_EQ(OptionValues(Spec), (TArray<FString>{TEXT("TRUE"), TEXT("false"), TEXT("0"), TEXT("1")}));
    // Index 1 is the first word added here; an added option uses its value as its label.
    EXPECT_EQ(Spec.Options[1].Label, TEXT("false"));
    // A second call finds all four words present and must leave the count at 4.
    RZ_Console::AddBooleanOptions(Spec);
    EXPECT_EQ(Spec.Options.Num(), 4);
}
