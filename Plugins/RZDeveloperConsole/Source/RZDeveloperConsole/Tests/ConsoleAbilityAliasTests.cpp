// Ability-system aliases (completion from an exec function, the "-server" switch in usage texts,
// suggestions and value contexts) and where commands come from (declared origins, project and
// engine classes, GetCommandOrigin).

#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "ConsoleTestRuns.h"
#include "HAL/IConsoleManager.h"
#include "RZ_ConsoleCatalogue.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleOrigin.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleSuggestions.h"
#include "RZ_ConsoleTransport.h"
#include "RZ_ConsoleValueProvider.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <string>

// The exec function whose parameters complete the ability alias.
class UTwAbilityCompletion : public UObject
{
    DECLARE_CLASS(UTwAbilityCompletion, UObject)

public:
    // The body stays empty because the tests read only the signature: the alias takes "Ability"
    // and "Level" from it as its arguments, and nothing calls the function.
    void TwGrantAbility(const FString& Ability, int32 Level) {}
    // Exists so that a lookup by name succeeds while the Exec check fails, which separates the
    // "NotExec" case from the "Missing" one.
    void TwNotExec() {}
};
// The parameter names listed here are the ones the lookup reports and the usage text prints, so
// renaming one changes " [-server] <Ability> <Level>". FUNC_Exec is what makes TwGrantAbility
// acceptable as a completion signature.
IMPLEMENT_CLASS(UTwAbilityCompletion)
    .Function("TwGrantAbility", &ThisClass::TwGrantAbility, FUNC_Exec, {"Ability", "Level"})
    .Function("TwNotExec", &ThisClass::TwNotExec, FUNC_None);

namespace
{
// The alias declaration gives no description, so the help text written here is the one the lookup
// has to return for it. The handler does nothing, as the tests only look the command up and
// complete it.
FAutoConsoleCommand GTwAbilityGrant(TEXT("tw.Test.Ability.Grant"), TEXT("Grants an ability."), FConsoleCommandDelegate::CreateLambda([] {}));
// The counterpart that is no alias: it shows that "-server" changes nothing for an ordinary
// command, and it carries the declared project origin.
FAutoConsoleCommand GTwAbilityOther(TEXT("tw.Test.Ability.Other"), TEXT("Another ability command."), FConsoleCommandDelegate::CreateLambda([] {}));
}

// The valid declarations. The fixture installs them and asserts that the registry has no errors,
// so anything added here must pass validation too.
class UTwAbilityDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwAbilityDefinitions, URZ_ConsoleDefinitions)

public:
    void Define(URZ_ConsoleRegistry* Registry) const override
    {
        // The function is named by text, so renaming TwGrantAbility still compiles and shows up
        // only as a validation error.
        Registry->AbilitySystemAlias(TEXT("tw.Test.Ability.Grant"), UTwAbilityCompletion::StaticClass(), TEXT("TwGrantAbility"));
        // An engine command the game declares as its own.
        Registry->SuggestConsole(TEXT("tw.Test.Ability.Other"))->Origin(ERZ_ConsoleOrigin::Project);
    }
};
IMPLEMENT_CLASS(UTwAbilityDefinitions);

// Differs from the valid alias only in the function's name: TwNotExec is registered on the class,
// but without FUNC_Exec.
class UTwAbilityNotExecDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwAbilityNotExecDefinitions, URZ_ConsoleDefinitions)

public:
    void Define(URZ_ConsoleRegistry* Registry) const override
    {
        Registry->AbilitySystemAlias(TEXT("tw.Test.Ability.Grant"), UTwAbilityCompletion::StaticClass(), TEXT("TwNotExec"));
    }
};
IMPLEMENT_CLASS(UTwAbilityNotExecDefinitions);

// Names a function the class doesn't have. Validation reports it with the same message as a
// function that isn't Exec.
class UTwAbilityMissingDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwAbilityMissingDefinitions, URZ_ConsoleDefinitions)

public:
    void Define(URZ_ConsoleRegistry* Registry) const override
    {
        Registry->AbilitySystemAlias(TEXT("tw.Test.Ability.Grant"), UTwAbilityCompletion::StaticClass(), TEXT("TwNoSuchFunction"));
    }
};
IMPLEMENT_CLASS(UTwAbilityMissingDefinitions);

// Native code may take the completion-only mark away again; validation refuses that.
class UTwAbilityCheckedDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwAbilityCheckedDefinitions, URZ_ConsoleDefinitions)

public:
    void Define(URZ_ConsoleRegistry* Registry) const override
    {
        // AbilitySystemAlias sets the mark itself, so it can only be cleared afterwards, on the
        // builder the call returns. The expected error shows that validation judges the finished
        // declaration.
        Registry->AbilitySystemAlias(TEXT("tw.Test.Ability.Grant"), UTwAbilityCompletion::StaticClass(), TEXT("TwGrantAbility"))->bCompletionOnly = false;
    }
};
IMPLEMENT_CLASS(UTwAbilityCheckedDefinitions);

// A completion class on a declaration that is no alias at all.
class UTwAbilityCompletionOnCommand : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwAbilityCompletionOnCommand, URZ_ConsoleDefinitions)

public:
    void Define(URZ_ConsoleRegistry* Registry) const override
    {
        // DescribeConsole leaves the declaration without the alias mark. The class and function
        // set below are valid in themselves, so the error the rule test expects comes from their
        // use on a plain command.
        URZ_ConsoleCommandBuilder* Command = Registry->DescribeConsole(TEXT("tw.Test.Ability.Other"));
        Command->SuggestionClass = UTwAbilityCompletion::StaticClass();
        Command->SuggestionFunction = TEXT("TwGrantAbility");
    }
};
IMPLEMENT_CLASS(UTwAbilityCompletionOnCommand);

// Declares no origin, so the Project origin the test expects has to come from the class itself.
// Adding an Origin call here would hide that.
class UTwOriginGameCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwOriginGameCheat, URZ_ConsoleCheat)

public:
    // ExecuteByName refers to the handler by text, which is why IMPLEMENT_CLASS registers Run. It
    // needs no Exec flag, unlike an alias's completion function.
    void Define(URZ_ConsoleCommandBuilder* Command) const override { Command->Name(TEXT("tw.Test.Origin.Game"))->Local()->ExecuteByName(TEXT("Run")); }
    void Run(URZ_ConsoleExecution* Context) {}
};
IMPLEMENT_CLASS(UTwOriginGameCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});

// Differs from UTwOriginGameCheat, apart from its names, only by the Origin call, so the pair
// shows that a declared origin outranks the one derived from the class.
class UTwOriginEngineCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwOriginEngineCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Origin.Engine"))->Origin(ERZ_ConsoleOrigin::Unreal)->Local()->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context) {}
};
IMPLEMENT_CLASS(UTwOriginEngineCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});

class ATwAbilityController : public APlayerController
{
    DECLARE_CLASS(ATwAbilityController, APlayerController)

public:
    // The transport is created in the constructor because CreateDefaultSubobject may only be
    // called while the object is being constructed.
    ATwAbilityController() { CreateDefaultSubobject<URZ_ConsoleTransport>(TEXT("DeveloperConsole")); }
};
IMPLEMENT_CLASS(ATwAbilityController);

// Leads the engine to the test controller: SetUp passes this class as GameModeClass, the mode
// names ATwAbilityController, and the local player's controller then comes with a transport.
class ATwAbilityGameMode : public AGameModeBase
{
    DECLARE_CLASS(ATwAbilityGameMode, AGameModeBase)

public:
    ATwAbilityGameMode() { PlayerControllerClass = ATwAbilityController::StaticClass(); }
};
IMPLEMENT_CLASS(ATwAbilityGameMode);

namespace
{
// One declaration class and the validation message it must lead to.
struct FTwAliasRuleCase
{
    // Becomes the end of the test's name, so it has to be unique among the cases and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* What;
    // A pointer to StaticClass instead of its result, so the class is asked for inside the test
    // body and not while the parameters are being set up.
    UClass* (*Declaring)();
    // Empty for the case that must build without an error.
    const TCHAR* Message;
};

class FTwAliasRules : public ::testing::TestWithParam<FTwAliasRuleCase>
{
};

TEST_P(FTwAliasRules, AliasesNeedACompletionOnlyDeclarationAndAnExecFunction)
{
    ExpectRegistryOutcome(GetParam().Declaring(), GetParam().Message);
}

// Three cases expect the same message, so the name tells them apart: the second one runs as
// "Rules/FTwAliasRules.AliasesNeedACompletionOnlyDeclarationAndAnExecFunction/NotExec".
INSTANTIATE_TEST_SUITE_P(
    Rules, FTwAliasRules,
    ::testing::Values(FTwAliasRuleCase{"Valid", &UTwAbilityDefinitions::StaticClass, TEXT("")},
                      FTwAliasRuleCase{"NotExec", &UTwAbilityNotExecDefinitions::StaticClass, TEXT("Completion signature must reference an Exec function")},
                      FTwAliasRuleCase{"Missing", &UTwAbilityMissingDefinitions::StaticClass, TEXT("Completion signature must reference an Exec function")},
                      FTwAliasRuleCase{"NotCompletionOnly", &UTwAbilityCheckedDefinitions::StaticClass, TEXT("Ability-system aliases must be completion-only")},
                      FTwAliasRuleCase{"CompletionOnACommand", &UTwAbilityCompletionOnCommand::StaticClass,
                                       TEXT("Completion signature must reference an Exec function")}),
    [](const ::testing::TestParamInfo<FTwAliasRuleCase>& Info) { return std::string(Info.param.What); });

TEST(FTwAliasDeclaration, TheAliasIsACompletionOnlyDescriptionOfTheEngineCommand)
{
    // The registry is built but not installed, so this test needs neither an engine nor a Reset
    // afterwards.
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::BuildFrom({UTwAbilityDefinitions::StaticClass()});
    // Written in capitals on purpose of the check: public names are found whatever their letter
    // case.
    const URZ_ConsoleCommandBuilder* Alias = Registry->FindByPublicName(TEXT("TW.TEST.ABILITY.GRANT"));
    ASSERT_NE(Alias, nullptr);
    EXPECT_TRUE(Alias->bAbilitySystemAlias);
    EXPECT_TRUE(Alias->bCompletionOnly);
    // The declaration names no route; HandlerManaged is what AbilitySystemAlias gives it, and the
    // lookup later reports it as bHandlerManaged.
    EXPECT_EQ(Alias->Route, ERZ_ConsoleRoute::HandlerManaged);
    EXPECT_EQ(Alias->SuggestionClass, UTwAbilityCompletion::StaticClass());
    EXPECT_EQ(Alias->SuggestionFunction, FName(TEXT("TwGrantAbility")));
    // CommandOrigin is optional, so the comparison also fails when no origin was declared at all,
    // which a plain default value could not show.
    EXPECT_EQ(Registry->FindByPublicName(TEXT("tw.Test.Ability.Other"))->CommandOrigin, TOptional<ERZ_ConsoleOrigin>(ERZ_ConsoleOrigin::Project));
}

// A running engine with one local player whose controller has a transport, and the alias, origin
// and test cheats as the registry.
class FTwAbilityAliasTest : public ::testing::Test
{
protected:
    // The registry goes in before the engine starts, so the world, the player and the console come
    // up with these commands in place. A failed ASSERT ends SetUp and skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom(
            {UTwAbilityDefinitions::StaticClass(), UTwOriginGameCheat::StaticClass(), UTwOriginEngineCheat::StaticClass()}));
        ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
        FEngineLoop::FInitParams Params;
        Params.GameModeClass = ATwAbilityGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        FString Error;
        LocalPlayer = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(LocalPlayer, nullptr) << *Error;
        Controller = LocalPlayer->PlayerController;
        ASSERT_NE(Controller, nullptr);
        Console = URZ_ConsoleSubsystem::ForPlayer(Controller);
        ASSERT_NE(Console, nullptr);
    }
    // Undoes SetUp in reverse: the engine shuts down first, so it never runs without the registry
    // it started with.
    void TearDown() override
    {
        Loop.Exit();
        URZ_ConsoleRegistry::Reset();
    }
    // Asks in lower case for a command declared in mixed case, so every test that uses this lookup
    // also depends on names matching without regard to case.
    FRZ_ConsoleCommandLookup Grant() const { return RZ_Console::LookupCommand(Controller, TEXT("tw.test.ability.grant")); }
    // The suggestions for a line with the caret at its end.
    void Type(const FString& Line)
    {
        // The suggestions are refreshed by an explicit call, so a test can read them right after
        // typing. A space at the end of Line matters: "tw.Test.Ability.Grant " is completing the
        // first argument, while "tw.Test.Ability.Grant -ser" is still completing its last word.
        Console->OpenView();
        Console->SetInput(Line);
        Console->UpdateSuggestions();
    }
    // Copies the rows out through the console's indexed access, so the result stays as it was when
    // a later Type changes the suggestions.
    TArray<FRZ_ConsoleOption> Rows() const
    {
        TArray<FRZ_ConsoleOption> Options;
        for (int32 Index = 0; Index < Console->GetSuggestionCount(); ++Index) Options.Add(Console->GetSuggestion(Index));
        return Options;
    }

    FEngineLoop Loop;
    // This pointer and the two after it are filled by SetUp and belong to the running engine, so
    // they must not be used once Loop.Exit has been called.
    ULocalPlayer* LocalPlayer = nullptr;
    APlayerController* Controller = nullptr;
    URZ_ConsoleSubsystem* Console = nullptr;
};

TArray<FString> NamesOf(const FRZ_ConsoleCommandLookup& Lookup)
{
    TArray<FString> Names;
    for (const FRZ_ConsoleArgumentSpec& Spec : Lookup.Arguments) Names.Add(Spec.Name);
    return Names;
}

// Takes the whole line, command name included, because the functions that receive these tokens
// find the switch among the words after the name.
TArray<FRZ_ConsoleToken> Words(const TCHAR* Line)
{
    return RZ_Console::Tokenize(Line);
}
}

TEST_F(FTwAbilityAliasTest, TheAliasTakesItsArgumentsFromTheCompletionFunctionAndItsUsageStartsWithTheSwitch)
{
    const FRZ_ConsoleCommandLookup Lookup = Grant();
    EXPECT_EQ(NamesOf(Lookup), (TArray<FString>{TEXT("Ability"), TEXT("Level")}));
    // This is the engine command's own help, since the alias declares none.
    EXPECT_EQ(Lookup.HelpText, TEXT("Grants an ability."));
    EXPECT_TRUE(Lookup.bHandlerManaged);
    // The usage starts with a space so that it can follow the command's name directly.
    EXPECT_EQ(RZ_Console::FormatUsage(Lookup), TEXT(" [-server] <Ability> <Level>"));
    // The switch word itself is never part of the usage.
    EXPECT_EQ(RZ_Console::FormatUsage(RZ_Console::AdjustLookupForSwitch(Lookup, Words(TEXT("tw.Test.Ability.Grant -server Fire")))),
              TEXT(" [-server] <Ability> <Level>"));
}

TEST_F(FTwAbilityAliasTest, TheSwitchIsOfferedFirstAndShiftsTheArgumentsOnceTyped)
{
    const FRZ_ConsoleCommandLookup Lookup = Grant();
    struct FCase
    {
        const TCHAR* Line;
        TArray<FString> Names;
    };
    // The switch takes the slot at which it was typed and pushes later arguments back. In "Fire
    // -server" it is the second word after the name, so Level moves from the second slot to the
    // third. With "Fire 3 x -server" it is the fourth word, but there are only two arguments, so
    // it lands in the third slot. Its name stays "-server" even when "-SERVER" was typed.
    const FCase Cases[] = {
        {TEXT("tw.Test.Ability.Grant"), {TEXT("Ability"), TEXT("Level")}},
        {TEXT("tw.Test.Ability.Grant -SERVER Fire"), {TEXT("-server"), TEXT("Ability"), TEXT("Level")}},
        {TEXT("tw.Test.Ability.Grant Fire -server"), {TEXT("Ability"), TEXT("-server"), TEXT("Level")}},
        // After the last argument the switch goes at the end.
        {TEXT("tw.Test.Ability.Grant Fire 3 x -server"), {TEXT("Ability"), TEXT("Level"), TEXT("-server")}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Line);
        // Lookup is adjusted into a new value for each case, so no case sees a slot inserted by
        // the one before it.
        const FRZ_ConsoleCommandLookup Adjusted = RZ_Console::AdjustLookupForSwitch(Lookup, Words(Case.Line));
        EXPECT_EQ(NamesOf(Adjusted), Case.Names);
        for (const FRZ_ConsoleArgumentSpec& Spec : Adjusted.Arguments)
        {
            // The mark must sit on the switch's slot and on no other, whichever position it was
            // given.
            EXPECT_EQ(Spec.bSwitch, Spec.Name == TEXT("-server"));
            const bool bOffered = Spec.Options.ContainsByPredicate(
                [](const FRZ_ConsoleOption& Option) { return Option.Value == TEXT("-server") && Option.Detail == TEXT("Forward to server"); });
            // Offered as the first argument's value until typed, then only on the switch itself.
            const bool bTyped = Adjusted.Arguments.Num() > Lookup.Arguments.Num();
            // Without a typed switch both lookups have two arguments, so the offer must be on the
            // first one, told by its address in Adjusted.Arguments. With "-SERVER Fire" there are
            // three against two, so only the inserted slot may offer it and "Ability" no longer
            // does.
            EXPECT_EQ(bOffered, bTyped ? Spec.bSwitch : &Spec == &Adjusted.Arguments[0]) << *Spec.Name;
        }
    }
    // Other commands are left as they are.
    const FRZ_ConsoleCommandLookup Other = RZ_Console::LookupCommand(Controller, TEXT("tw.Test.Ability.Other"));
    // The count staying equal means that no slot was inserted, although the line does contain
    // "-server".
    EXPECT_EQ(RZ_Console::AdjustLookupForSwitch(Other, Words(TEXT("tw.Test.Ability.Other -server"))).Arguments.Num(), Other.Arguments.Num());
}

TEST_F(FTwAbilityAliasTest, SuggestionsOfferTheSwitchAndFollowTheShiftedArguments)
{
    Type(TEXT("tw.Test.Ability.Grant "));
    const FRZ_ConsoleSuggestions& Suggestions = Console->GetSuggestions();
    EXPECT_EQ(Suggestions.HelpArguments, TEXT(" [-server] <Ability> <Level>"));
    EXPECT_EQ(Suggestions.ActiveArgument, TEXT("Ability"));
    EXPECT_TRUE(Rows().ContainsByPredicate([](const FRZ_ConsoleOption& Row) { return Row.Value == TEXT("-server") && Row.Detail == TEXT("Forward to server"); }));
    // The switch is offered at this point but not typed, so values still come from the local side.
    EXPECT_FALSE(Console->GetValueContext().bRemoteValues);

    Type(TEXT("tw.Test.Ability.Grant -server "));
    // The switch now fills the first slot, and the word being typed is the second, which is where
    // Ability has moved. Without the shift, Level would be active here.
    EXPECT_EQ(Console->GetSuggestions().ActiveArgument, TEXT("Ability"));
    EXPECT_TRUE(Console->GetValueContext().bRemoteValues);
    EXPECT_EQ(Console->GetValueContext().Player.Get(), Loop.GetWorld()->GetFirstPlayerController());

    // Tab on the switch word moves on to the argument after it.
    Type(TEXT("tw.Test.Ability.Grant -ser"));
    // Stops the test before row 0 is read from an empty list.
    ASSERT_GT(Console->GetSuggestionCount(), 0);
    EXPECT_EQ(Console->GetSuggestion(0).Value, TEXT("-server"));
    EXPECT_TRUE(Console->HandleInputKey({ERZ_ConsoleInputKey::Tab}));
    // Besides completing "-ser", Tab adds a space, which is what makes the next argument the
    // active one.
    EXPECT_EQ(Console->GetInput(), TEXT("tw.Test.Ability.Grant -server "));
}

TEST_F(FTwAbilityAliasTest, AnAliasCompletesForTheWorldsFirstPlayerAndAsksTheServerAfterTheSwitch)
{
    const FRZ_ConsoleCommandLookup Lookup = Grant();
    // The last argument counts from the word after the command's name: index 0 is "Fi", as the
    // Input check below confirms.
    FRZ_ConsoleValueContext Local = RZ_Console::BuildValueContext(Controller, Lookup, Words(TEXT("tw.Test.Ability.Grant Fi")), 0);
    EXPECT_EQ(Local.Player.Get(), Loop.GetWorld()->GetFirstPlayerController());
    EXPECT_FALSE(Local.bRemoteValues);
    EXPECT_EQ(Local.Input, TEXT("Fi"));
    // The switch stands after the argument being completed and in another letter case, and the
    // values are still remote: it counts anywhere on the line.
    FRZ_ConsoleValueContext Remote = RZ_Console::BuildValueContext(Controller, Lookup, Words(TEXT("tw.Test.Ability.Grant Fire -Server")), 0);
    EXPECT_TRUE(Remote.bRemoteValues);
    // A player without a world has no one to complete for.
    APlayerController* Loose = NewObject<APlayerController>();
    // The lookup is the one made for the real controller, so only the missing world can be the
    // cause of the null player.
    EXPECT_EQ(RZ_Console::BuildValueContext(Loose, Lookup, Words(TEXT("tw.Test.Ability.Grant")), 0).Player.Get(), nullptr);

    // Any other command completes for the typing player and never remotely.
    const FRZ_ConsoleCommandLookup Cheat = RZ_Console::LookupCommand(Controller, TEXT("tw.Test.Origin.Game"));
    // Loose is used because it tells the two rules apart: for Controller, the typing player and
    // the world's first player are the same object.
    const FRZ_ConsoleValueContext Plain = RZ_Console::BuildValueContext(Loose, Cheat, Words(TEXT("tw.Test.Origin.Game -server")), 0);
    EXPECT_EQ(Plain.Player.Get(), Loose);
    EXPECT_FALSE(Plain.bRemoteValues);
}

TEST_F(FTwAbilityAliasTest, EachLineKnowsWhetherItsCommandIsTheGamesOrTheEngines)
{
    struct FCase
    {
        const TCHAR* Line;
        ERZ_ConsoleOrigin Origin;
    };
    // A declared origin decides first, then the class of a cheat; everything else counts as the
    // engine's, including empty and unknown lines. Words after the command's name don't matter, as
    // "tw.test.origin.game now" shows.
    const FCase Cases[] = {
        {TEXT(""), ERZ_ConsoleOrigin::Unreal},
        {TEXT("   "), ERZ_ConsoleOrigin::Unreal},
        // A cheat of a game module.
        {TEXT("tw.test.origin.game now"), ERZ_ConsoleOrigin::Project},
        // Declared as the engine's.
        {TEXT("tw.Test.Origin.Engine"), ERZ_ConsoleOrigin::Unreal},
        // An engine command the game declares as its own.
        {TEXT("tw.Test.Ability.Other"), ERZ_ConsoleOrigin::Project},
        // An engine command described by the game, with no origin of its own.
        {TEXT("tw.Test.Ability.Grant -server Fire"), ERZ_ConsoleOrigin::Unreal},
        // Exec functions of engine classes.
        {TEXT("EnableCheats"), ERZ_ConsoleOrigin::Unreal},
        {TEXT("ShowHUD"), ERZ_ConsoleOrigin::Unreal},
        {TEXT("tw.No.Such.Command"), ERZ_ConsoleOrigin::Unreal},
    };
    for (const FCase& Case : Cases)
    {
        // The line is converted to UTF-8 for the failure message, which tells the cases of the
        // loop apart.
        EXPECT_EQ(Console->GetCommandOrigin(Case.Line), Case.Origin) << TCHAR_TO_UTF8(Case.Line);
    }
    // The command suggestions carry their entries' origins.
    Type(TEXT("tw.Test.Origin."));
    // Kept in a local because the pointers found below point into this array; searching a
    // temporary would leave them dangling.
    const TArray<FRZ_ConsoleOption> Listed = Rows();
    const FRZ_ConsoleOption* Game = Listed.FindByPredicate([](const FRZ_ConsoleOption& Row) { return Row.Value == TEXT("tw.Test.Origin.Game"); });
    const FRZ_ConsoleOption* Engine = Listed.FindByPredicate([](const FRZ_ConsoleOption& Row) { return Row.Value == TEXT("tw.Test.Origin.Engine"); });
    ASSERT_NE(Game, nullptr);
    ASSERT_NE(Engine, nullptr);
    EXPECT_EQ(Game->Origin, ERZ_ConsoleOrigin::Project);
    EXPECT_EQ(Engine->Origin, ERZ_ConsoleOrigin::Unreal);
    // An option nobody gave an origin counts as the engine's, so Project on a row means that it
    // was set.
    EXPECT_EQ(FRZ_ConsoleOption().Origin, ERZ_ConsoleOrigin::Unreal);
}
