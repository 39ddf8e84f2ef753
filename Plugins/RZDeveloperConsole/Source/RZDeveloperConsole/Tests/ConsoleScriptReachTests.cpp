// What scripts reach of the console's declarations: the command, argument and state builders, their
// factories, the registry and the execution. Every name compiles from one generated script; a
// script definitions class declares commands that the registry then finds.

#include "HAL/IConsoleManager.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleOrigin.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleStateBuilder.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleValueProvider.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/Package.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

// The exec function a script declaration stands for.
class UTwScriptConsoleReceiver : public UObject
{
    DECLARE_CLASS(UTwScriptConsoleReceiver, UObject)

public:
    void TwScriptPing() {}
};
IMPLEMENT_CLASS(UTwScriptConsoleReceiver).Function("TwScriptPing", &ThisClass::TwScriptPing, FUNC_Exec);

// Hands the receiver's class to scripts.
class UTwScriptConsoleTestLibrary : public UObject
{
    DECLARE_CLASS(UTwScriptConsoleTestLibrary, UObject)

public:
    static UClass* GetReceiverClass() { return UTwScriptConsoleReceiver::StaticClass(); }
};
IMPLEMENT_CLASS(UTwScriptConsoleTestLibrary).Function("GetReceiverClass", &ThisClass::GetReceiverClass, FUNC_Static | FUNC_BlueprintCallable);

namespace
{
TAutoConsoleVariable<int32> CVarTwScriptLevel(TEXT("tw.Test.ScriptLevel"), 1, TEXT("A level that a script declaration describes."));

constexpr const char* Command = "URZ_ConsoleCommandBuilder";
constexpr const char* Argument = "URZ_ConsoleArgumentBuilder";
const FScriptReachEntry ConsoleReach[] = {
    {Command, "URZ_ConsoleCommandBuilder@ C = Self.Name(\"tw.Test.X\").Help(\"Help\").Local().OnServer().HandlerManaged().Sensitive();"},
    {Command, "Self.Alias(\"X\", ERZ_ConsoleRoute::Inferred).AliasBool(\"XOn\", true, ERZ_ConsoleRoute::Local);"},
    {Command, "Self.Arg(FName(\"A\"), RZ_ConsoleArgs::String()).ArgProvider(FName(\"B\"), null).ExecuteByName(FName(\"Run\"));"},
    {Command, "Self.State(RZ_ConsoleState::Boolean(FName(\"S\")).Label(\"Label\").ReadByName(FName(\"Read\")).Category(ERZ_ConsoleStateCategory::DebugTools));"},
    {Argument, "URZ_ConsoleArgumentBuilder@ A = Self.ChoiceText(\"a\", \"A\").ExampleText(\"b\", \"B\").DefaultText(\"a\").OptionalOmitted();"},
    {Argument, "URZ_ConsoleArgumentBuilder@ A = Self.DependsOn(FName(\"Other\")).Examples(null).Range(0.0, 1.0);"},
    {Argument, "URZ_ConsoleArgumentBuilder@ A = RZ_ConsoleArgs::Inferred(); URZ_ConsoleArgumentBuilder@ B = RZ_ConsoleArgs::Custom(null);"},
    {"URZ_ConsoleStringArgumentBuilder", "URZ_ConsoleStringArgumentBuilder@ A = Self.Choice(\"x\", \"X\").Default(\"x\");"},
    {"URZ_ConsoleBoolArgumentBuilder", "URZ_ConsoleBoolArgumentBuilder@ A = RZ_ConsoleArgs::Bool().Choice(true, \"On\").Default(false);"},
    {"URZ_ConsoleIntArgumentBuilder", "URZ_ConsoleIntArgumentBuilder@ A = RZ_ConsoleArgs::Int().Choice(5, \"Five\").Default(5);"},
    {"URZ_ConsoleFloatArgumentBuilder", "URZ_ConsoleFloatArgumentBuilder@ A = RZ_ConsoleArgs::Float().Choice(0.5, \"Half\").Default(0.5);"},
    {"URZ_ConsoleStateContext", "Self.Boolean(true); Self.Unavailable(\"No world\");"},
    {"URZ_ConsoleRegistry", "URZ_ConsoleRegistry@ R = RZ_ConsoleRegistry::Get(); RZ_ConsoleRegistry::Execute(null, \"help\");"},
    {"URZ_ConsoleRegistry", "URZ_ConsoleCommandBuilder@ A = Self.DescribeConsole(\"stat\"); URZ_ConsoleCommandBuilder@ B = Self.SuggestConsole(\"stat\");"},
    {"URZ_ConsoleRegistry", "URZ_ConsoleCommandBuilder@ A = Self.ExecByName(null, FName(\"Ping\"));"},
    {"URZ_ConsoleRegistry", "URZ_ConsoleCommandBuilder@ A = Self.AbilitySystemAlias(\"stat\", null, FName(\"Grant\")).Origin(ERZ_ConsoleOrigin::Project);"},
    {"URZ_ConsoleSubsystem", "ERZ_ConsoleOrigin Origin = Self.GetCommandOrigin(\"help\"); FRZ_ConsoleOption O; bool bGame = O.Origin == ERZ_ConsoleOrigin::Project;"},
    {"URZ_ConsoleExecution", "Self.Write(\"Text\"); Self.Fail(\"Failed\"); Self.Defer(); Self.Complete();"},
    {"URZ_ConsoleDefinitions", "URZ_ConsoleDefinitions@ D = Self;"},
    {"URZ_ConsoleSubsystem", "URZ_ConsoleSubsystem@ S = RZ_ConsoleSubsystem::ForPlayer(null); Self.Execute(\"help\", \"Script\", false);"},
    {"URZ_ConsoleSubsystem", "Self.OpenView(); Self.SetInput(\"help\", -1); Self.UpdateSuggestions(); Self.Refresh(); Self.SubmitInput(true);"},
    {"URZ_ConsoleSubsystem", "int Count = Self.GetSuggestionCount(); Self.Select(0); Self.ApplySelectedSuggestion(true); Self.ToggleView();"},
    {"URZ_ConsoleSubsystem", "FString Line = Self.GetInput(); FString Hint = Self.GetHint(); bool bOpen = Self.IsViewOpen(); Self.CloseView();"},
    {"URZ_ConsoleEditorSettings", "bool bClose = Self.bAutoCloseOnExecute;"},
    {"URZ_ConsoleValueProvider", "FRZ_ConsoleValueContext Q; Q.Input = \"a\"; bool bRemote = Q.bRemoteValues; FName Type = Self.TypeId; bool bFilter = Self.bFilterByInput;"},
    {"URZ_ConsoleValueProvider", "FRZ_ConsoleOption O; O.Resolution = ERZ_ConsoleValueStatus::Missing; O.Identity = FName(\"A:B\"); UObject@ Loaded = RZ_ConsoleAssetValues::LoadedObject(O);"},
    {"URZ_ConsoleValueProvider", "array<FRZ_ConsoleOption>@ Options = RZ_ConsoleAssetValues::Enumerate(FPrimaryAssetType()); FRZ_ConsoleValueResult R; R.bValid = false;"},
    {"URZ_ConsoleSubsystem", "FString Route = Self.Describe(\"help\"); FString Context = Self.GetContext(); Self.Save();"},
    {"URZ_ConsoleThumbnail", "FRZ_ConsoleOption O; Self.SetOption(O); Self.SetPreview(O.Icon); Self.SetPreview(null);"},
};

const char* const DefinitionsScript = R"(
class UScriptConsoleDefinitions : URZ_ConsoleDefinitions
{
    void Define(URZ_ConsoleRegistry@ Registry) const override
    {
        Registry.DescribeConsole("tw.Test.ScriptLevel")
            .Help("The level scripts look at")
            .Alias("TwScriptLevelAlias", ERZ_ConsoleRoute::Inferred)
            .Arg(FName("Value"), RZ_ConsoleArgs::Int().Choice(1, "Low").Choice(3, "High").Default(3));
        Registry.ExecByName(TwScriptConsoleTestLibrary::GetReceiverClass(), FName("TwScriptPing"))
            .Alias("TwScriptPingAlias", ERZ_ConsoleRoute::Server);
    }
}
)";
}

TEST(ConsoleScripts, EveryNameTheDeclarationsGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("ConsoleReach"), ConsoleReach));
}

// A script class's Define runs when the registry is built from it: its described variable with its
// alias, help and argument, and its exec alias with its route, are declared and valid.
TEST(ConsoleScripts, AScriptDefinitionsClassDeclaresCommands)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("ConsoleDefinitions"), TEXT("ConsoleDefinitions.as"), DefinitionsScript));
    UClass* DefinitionsClass = Host.FindScriptClass(TEXT("UScriptConsoleDefinitions"));
    ASSERT_NE(DefinitionsClass, nullptr);

    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::BuildFrom({DefinitionsClass});
    ASSERT_NE(Registry, nullptr);
    EXPECT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
    const URZ_ConsoleCommandBuilder* Level = Registry->FindCommand(TEXT("TwScriptLevelAlias"));
    ASSERT_NE(Level, nullptr);
    EXPECT_FALSE(Level->bInvalid);
    EXPECT_EQ(Level->TargetName, FString(TEXT("tw.Test.ScriptLevel")));
    EXPECT_EQ(Level->HelpText, FString(TEXT("The level scripts look at")));
    EXPECT_EQ(Level->ArgumentNames, (TArray<FName>{TEXT("Value")}));
    ASSERT_EQ(Level->Arguments.Num(), 1);
    EXPECT_EQ(Level->Arguments[0]->Choices, (TArray<FString>{TEXT("1"), TEXT("3")}));
    EXPECT_EQ(Level->Arguments[0]->DefaultValue, TOptional<FString>(FString(TEXT("3"))));
    EXPECT_TRUE(Level->AliasOptions.Contains(TEXT("twscriptlevelalias")));

    const URZ_ConsoleCommandBuilder* Ping = Registry->FindCommand(TEXT("TwScriptPingAlias"));
    ASSERT_NE(Ping, nullptr);
    EXPECT_EQ(Ping->ExecClass, UTwScriptConsoleReceiver::StaticClass());
    EXPECT_EQ(Ping->ExecFunction, FName(TEXT("TwScriptPing")));
    const FRZ_ConsoleAliasOptions* PingAlias = Ping->AliasOptions.Find(TEXT("twscriptpingalias"));
    ASSERT_NE(PingAlias, nullptr);
    EXPECT_EQ(PingAlias->Route, ERZ_ConsoleRoute::Server);

    // The native base declares nothing.
    const URZ_ConsoleRegistry* Empty = URZ_ConsoleRegistry::BuildFrom({URZ_ConsoleDefinitions::StaticClass()});
    EXPECT_EQ(Empty->FindCommand(TEXT("TwScriptLevelAlias")), nullptr);
}

// A script cheat names its handler and its state's reader, methods it marks UFUNCTION: the registry
// finds them and accepts the handler's signature, and both run through the reflection as the
// runner and the state summary call them. Without
// the mark the method is no reflected function and the declaration is refused.
TEST(ConsoleScripts, AScriptCheatsHandlerIsAReflectedMethod)
{
    const char* const CheatScript = R"(
class UScriptCountCheat : URZ_ConsoleCheat
{
    void Define(URZ_ConsoleCommandBuilder@ Command) const override
    {
        Command.Name("tw.Test.ScriptCount").Arg(FName("Amount"), RZ_ConsoleArgs::Int()).Local().ExecuteByName(FName("Run"))
            .State(RZ_ConsoleState::Boolean(FName("Counting")).Label("Counting").ReadByName(FName("ReadCounting")));
    }
    UFUNCTION() void ReadCounting(URZ_ConsoleStateContext@ Context) const { Context.Boolean(Counted == 0); }
    UPROPERTY() int Counted = 0;
    UFUNCTION() void Run(URZ_ConsoleExecution@ Execution, int Amount) { Counted += Execution is null ? 0 : Amount; }
}
class UScriptUnmarkedCheat : URZ_ConsoleCheat
{
    void Define(URZ_ConsoleCommandBuilder@ Command) const override
    {
        Command.Name("tw.Test.ScriptUnmarked").Local().ExecuteByName(FName("Run"));
    }
    void Run(URZ_ConsoleExecution@ Execution) {}
}
)";
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("ConsoleCheats"), TEXT("ConsoleCheats.as"), CheatScript));
    UClass* CheatClass = Host.FindScriptClass(TEXT("UScriptCountCheat"));
    ASSERT_NE(CheatClass, nullptr);
    const URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::BuildFrom({CheatClass});
    ASSERT_NE(Registry, nullptr);
    EXPECT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
    const URZ_ConsoleCommandBuilder* Count = Registry->FindCommand(TEXT("tw.Test.ScriptCount"));
    ASSERT_NE(Count, nullptr);
    EXPECT_FALSE(Count->bInvalid);
    EXPECT_EQ(Count->HandlerClass, CheatClass);
    EXPECT_EQ(Count->HandlerFunction, FName(TEXT("Run")));

    URZ_ConsoleCheat* Cheat = NewObject<URZ_ConsoleCheat>(GetTransientPackage(), CheatClass);
    URZ_ConsoleExecution* Execution = NewObject<URZ_ConsoleExecution>();
    EXPECT_TRUE(ProcessEventWithArgs(Cheat, Count->HandlerFunction, Execution, 4).WasCalled());
    EXPECT_EQ(*CheatClass->FindPropertyByName(TEXT("Counted"))->ContainerPtrToValuePtr<int32>(Cheat), 4);
    // The state's reader, a const method, runs on the class's default object.
    ASSERT_EQ(Count->States.Num(), 1);
    const URZ_ConsoleStateContext* Read = Count->States[0]->Read(nullptr);
    EXPECT_TRUE(Read->bHasValue);
    EXPECT_EQ(Read->Value, FString(TEXT("true")));

    const URZ_ConsoleRegistry* Unmarked = URZ_ConsoleRegistry::BuildFrom({Host.FindScriptClass(TEXT("UScriptUnmarkedCheat"))});
    EXPECT_TRUE(Unmarked->Errors.ContainsByPredicate([](const FString& Error) { return Error.Contains(TEXT("Missing reflected function: Run")); }))
        << *FString::Join(Unmarked->Errors, TEXT("\n"));
}
