// Resolution rules a line's result alone hides: the value a dependent argument's provider is given,
// the profiler scope resolution runs in, an alias whose target this build lacks, and the engine's
// help query.

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleArguments.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleResolution.h"
#include "RZ_ConsoleValueProvider.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

// Takes every value, writing down what it was told of the argument it depends on and whether
// resolution's profiler scope was open.
class UTwDependentProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(UTwDependentProvider, URZ_ConsoleValueProvider)

public:
    UTwDependentProvider() { TypeId = TEXT("TwDependent"); }
    FRZ_ConsoleValueResult ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const override
    {
        SeenDependency = Query.DependencyValue.Get(TEXT("<unset>"));
        bSawScope = false;
        for (const ANSICHAR* Name : FCpuProfilerTrace::GetScopeStack()) bSawScope |= std::strcmp(Name, "RZConsole_Resolve") == 0;
        return {true, Value, FString()};
    }
    static inline FString SeenDependency;
    static inline bool bSawScope = false;
};
IMPLEMENT_CLASS(UTwDependentProvider);

class UTwDependentCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwDependentCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Pick"))
            ->Arg(TEXT("Level"), URZ_ConsoleArgs::String()->ChoiceText(TEXT("Low"))->ChoiceText(TEXT("High"))->DefaultText(TEXT("Low")))
            ->Arg(TEXT("Name"), URZ_ConsoleArgs::Custom(UTwDependentProvider::StaticClass())->DependsOn(TEXT("Level")))
            ->Local()
            ->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, const FString& Level, const FString& Name) {}
};
IMPLEMENT_CLASS(UTwDependentCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Level", "Name"});

namespace
{
FAutoConsoleCommand GTwEngineRun(TEXT("tw.Test.EngineRun"), TEXT("An engine command the console describes."),
                                 FConsoleCommandWithArgsDelegate::CreateLambda([](const TArray<FString>&) {}));
FAutoConsoleCommand GTwEngineSpan(TEXT("tw.Test.EngineSpan"), TEXT("An engine command with an argument that may be left out."),
                                  FConsoleCommandWithArgsDelegate::CreateLambda([](const TArray<FString>&) {}));
TAutoConsoleVariable<int32> CVarTwRulesDefaulted(TEXT("tw.Test.RulesDefaulted"), 1, TEXT("A variable whose declaration gives a default."));
TAutoConsoleVariable<FString> CVarTwRulesEquals(TEXT("tw.Test.RulesEquals"), TEXT("off"), TEXT("A text variable whose default starts with '='."));
FAutoConsoleCommand GTwEngineManaged(TEXT("tw.Test.EngineManaged"), TEXT("An engine command the console only completes."),
                                     FConsoleCommandWithArgsDelegate::CreateLambda([](const TArray<FString>&) {}));
}

class UTwRulesDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwRulesDefinitions, URZ_ConsoleDefinitions)

public:
    void Define(URZ_ConsoleRegistry* Registry) const override
    {
        // A variable this build does not have, reached by an alias.
        Registry->DescribeConsole(TEXT("tw.Test.NotInThisBuild"))->Alias(TEXT("TestGhost"));
        Registry->DescribeConsole(TEXT("tw.Test.EngineRun"))->Arg(TEXT("Count"), URZ_ConsoleArgs::Int())->OnServer();
        Registry->DescribeConsole(TEXT("tw.Test.EngineSpan"))
            ->Arg(TEXT("Count"), URZ_ConsoleArgs::Int())
            ->Arg(TEXT("Scale"), URZ_ConsoleArgs::Float()->OptionalOmitted());
        Registry->SuggestConsole(TEXT("tw.Test.EngineManaged"))->Arg(TEXT("Count"), URZ_ConsoleArgs::Int());
        // Variables whose value argument has a default, one of them starting with an equals sign.
        Registry->DescribeConsole(TEXT("tw.Test.RulesDefaulted"))->Arg(TEXT("Value"), URZ_ConsoleArgs::Int()->Default(4));
        Registry->DescribeConsole(TEXT("tw.Test.RulesEquals"))->Arg(TEXT("Value"), URZ_ConsoleArgs::String()->Default(TEXT("=on")));
    }
};
IMPLEMENT_CLASS(UTwRulesDefinitions);

namespace
{
class FTwResolutionRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Install(
            URZ_ConsoleRegistry::BuildFrom({UTwDependentProvider::StaticClass(), UTwDependentCheat::StaticClass(), UTwRulesDefinitions::StaticClass()}));
        ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("ResolveRulesMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("ResolveRulesMap")));
        World->BeginPlay();
        Player = World->SpawnActor<APlayerController>();
        ASSERT_NE(Player, nullptr);
        Player->AddCheats(true);
        ASSERT_NE(Player->CheatManager, nullptr);
    }
    void TearDown() override
    {
        URZ_ConsoleRegistry::Reset();
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        CollectGarbage();
    }

    UWorld* World = nullptr;
    APlayerController* Player = nullptr;
};
}

// The argument a provider depends on reaches it as the value the command runs with: converted
// when typed in another case, and the converted default when left out.
TEST_F(FTwResolutionRulesTest, ADependentArgumentSeesTheConvertedValueItDependsOn)
{
    struct FCase
    {
        const TCHAR* Line;
        const TCHAR* Resolved;
        const TCHAR* Dependency;
    };
    const FCase Cases[] = {
        {TEXT("tw.Test.Pick High moss"), TEXT("tw.Test.Pick High moss"), TEXT("High")},
        {TEXT("tw.Test.Pick high moss"), TEXT("tw.Test.Pick High moss"), TEXT("High")},
        {TEXT("tw.Test.Pick LOW moss"), TEXT("tw.Test.Pick Low moss"), TEXT("Low")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Line);
        UTwDependentProvider::SeenDependency.Reset();
        FString Resolved, Error;
        bool bServer = false;
        ASSERT_TRUE(RZConsole_Resolve(Player, Case.Line, Resolved, bServer, Error)) << *Error;
        // Case matters here: FString's own comparison ignores it.
        EXPECT_STREQ(*Resolved, Case.Resolved);
        EXPECT_STREQ(*UTwDependentProvider::SeenDependency, Case.Dependency);
    }
}

// Resolution runs inside its named profiler scope, and leaves it on every way out.
TEST_F(FTwResolutionRulesTest, ResolutionRunsInItsProfilerScope)
{
    UE::Trace::CpuChannel.Toggle(true);
    UTwDependentProvider::bSawScope = false;
    FString Resolved, Error;
    bool bServer = false;
    const bool bResolved = RZConsole_Resolve(Player, TEXT("tw.Test.Pick High moss"), Resolved, bServer, Error);
    const bool bSawScope = UTwDependentProvider::bSawScope;
    const bool bRefused = RZConsole_Resolve(Player, TEXT(""), Resolved, bServer, Error);
    const bool bEmptyAfter = FCpuProfilerTrace::GetScopeStack().empty();
    UE::Trace::CpuChannel.Toggle(false);
    EXPECT_TRUE(bResolved) << *Error;
    EXPECT_TRUE(bSawScope);
    EXPECT_FALSE(bRefused);
    EXPECT_TRUE(bEmptyAfter);
}

// An alias of a declaration whose engine target this build lacks is refused; the target's own name
// is not an alias and goes on.
TEST_F(FTwResolutionRulesTest, AnAliasWhoseTargetIsNotRegisteredIsRefused)
{
    ASSERT_EQ(IConsoleManager::Get().FindConsoleObject(TEXT("tw.Test.NotInThisBuild")), nullptr);
    FString Resolved, Error;
    bool bServer = false;
    EXPECT_FALSE(RZConsole_Resolve(Player, TEXT("TestGhost"), Resolved, bServer, Error));
    EXPECT_EQ(Error, TEXT("The alias target is not registered in this build."));
    Error.Reset();
    RZConsole_Resolve(Player, TEXT("tw.Test.NotInThisBuild"), Resolved, bServer, Error);
    EXPECT_NE(Error, TEXT("The alias target is not registered in this build."));
}

// A question mark alone after an engine console object's name asks the engine for its help: it runs
// here, whatever the declaration's route and arguments; a name the registry registered itself is
// checked as usual.
TEST_F(FTwResolutionRulesTest, AQuestionMarkAfterAnEngineCommandAsksTheEngineForHelp)
{
    struct FCase
    {
        const TCHAR* Line;
        bool bOk;
        const TCHAR* Expected;
        bool bServer;
    };
    const FCase Cases[] = {
        {TEXT("tw.Test.EngineRun ?"), true, TEXT("tw.Test.EngineRun ?"), false},
        {TEXT("TW.TEST.ENGINERUN    ?  "), true, TEXT("tw.Test.EngineRun ?"), false},
        {TEXT("tw.Test.EngineRun 4"), true, TEXT("tw.Test.EngineRun 4"), true},
        {TEXT("tw.Test.EngineRun ? ?"), false, TEXT("tw.Test.EngineRun accepts 1 arguments."), false},
        {TEXT("tw.Test.Pick ?"), false, TEXT("Level requires one of: Low, High."), false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Line);
        FString Resolved, Error;
        bool bServer = false;
        const bool bOk = RZConsole_Resolve(Player, Case.Line, Resolved, bServer, Error);
        EXPECT_EQ(bOk, Case.bOk) << *Error;
        EXPECT_STREQ(*(bOk ? Resolved : Error), Case.Expected);
        EXPECT_EQ(bOk && bServer, Case.bServer);
    }
}

// An argument that may be left out ends the arguments when it is missing; the ones before it are
// still required. A command whose handler manages its own words gets the rest of the line as typed.
TEST_F(FTwResolutionRulesTest, OmittedAndHandlerManagedArgumentsResolveAsDeclared)
{
    struct FCase
    {
        const TCHAR* Line;
        bool bOk;
        const TCHAR* Expected;
    };
    const FCase Cases[] = {
        {TEXT("tw.Test.EngineSpan 3 0.5"), true, TEXT("tw.Test.EngineSpan 3 0.5")},
        {TEXT("tw.Test.EngineSpan +3"), true, TEXT("tw.Test.EngineSpan 3")},
        {TEXT("tw.Test.EngineSpan"), false, TEXT("Missing Count.")},
        {TEXT("tw.Test.EngineManaged  one   \"two\" 3 extra"), true, TEXT("tw.Test.EngineManaged  one   \"two\" 3 extra")},
        {TEXT("tw.Test.EngineManaged"), true, TEXT("tw.Test.EngineManaged")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Line);
        FString Resolved, Error;
        bool bServer = false;
        const bool bOk = RZConsole_Resolve(Player, Case.Line, Resolved, bServer, Error);
        EXPECT_EQ(bOk, Case.bOk) << *Error;
        EXPECT_STREQ(*(bOk ? Resolved : Error), Case.Expected);
    }
}

// A variable named alone takes its declared default; a value written back in quotes keeps a leading
// equals sign by doubling it, since the engine drops one.
TEST_F(FTwResolutionRulesTest, AVariableNamedAloneTakesItsDeclaredDefault)
{
    struct FCase
    {
        const TCHAR* Line;
        const TCHAR* Expected;
    };
    const FCase Cases[] = {
        {TEXT("tw.Test.RulesDefaulted"), TEXT("tw.Test.RulesDefaulted \"4\"")},
        {TEXT("tw.Test.RulesDefaulted   "), TEXT("tw.Test.RulesDefaulted \"4\"")},
        {TEXT("tw.Test.RulesDefaulted 9"), TEXT("tw.Test.RulesDefaulted 9")},
        {TEXT("tw.Test.RulesEquals"), TEXT("tw.Test.RulesEquals \"==on\"")},
        {TEXT("tw.Test.RulesEquals ?"), TEXT("tw.Test.RulesEquals ?")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Line);
        FString Resolved, Error;
        bool bServer = true;
        EXPECT_TRUE(RZConsole_Resolve(Player, Case.Line, Resolved, bServer, Error)) << *Error;
        EXPECT_EQ(Resolved, Case.Expected);
        EXPECT_FALSE(bServer);
    }
}

// A typed value in quotes, one with a leading equals sign and the bare value are the same value.
TEST(TwConsoleVariableValues, QuotesAndOneLeadingEqualsSignAreDropped)
{
    struct FCase
    {
        const TCHAR* Typed;
        const TCHAR* Value;
    };
    const FCase Cases[] = {
        {TEXT("5"), TEXT("5")},           {TEXT("  5  "), TEXT("5")},        {TEXT("\"5\""), TEXT("5")},  {TEXT("=5"), TEXT("5")},
        {TEXT("\"=5\""), TEXT("5")},      {TEXT("==5"), TEXT("=5")},         {TEXT("\""), TEXT("\"")},      {TEXT("="), TEXT("=")},
        {TEXT("\"\""), TEXT("")},         {TEXT("\"a b\""), TEXT("a b")},   {TEXT("\"a"), TEXT("\"a")},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(RZ_Console::NormalizeVariableValue(Case.Typed), Case.Value) << Case.Typed;
}
