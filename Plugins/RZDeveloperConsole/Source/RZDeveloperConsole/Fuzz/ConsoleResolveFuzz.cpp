// libFuzzer target over the console's input resolution and argument conversion: a typed line is
// whatever a player, a script or a client sends, so resolving it, and checking and converting each
// of its words as every kind of argument, must neither crash nor hang, and a canonical integer must
// read back as itself. Nothing runs: resolution only reads.

#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCategoryRegistry.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleArguments.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleResolution.h"
#include "RZ_ConsoleValueProvider.h"
#include "UObject/ReflectionBuilder.h"

#include <cstdint>
#include <cstdlib>

// Gives the resolver a player with an exec function that takes a whole number, a fraction and
// text. The body is empty because resolution does not call it.
class ARZFuzzConsolePlayer : public APlayerController
{
    DECLARE_CLASS(ARZFuzzConsolePlayer, APlayerController)

public:
    void RZFuzzPing(int32 Times, float Scale, const FString& Rest) {}
};
IMPLEMENT_CLASS(ARZFuzzConsolePlayer).Function("RZFuzzPing", &ThisClass::RZFuzzPing, FUNC_Exec, {"Times", "Scale", "Rest"});

// Refuses values that start with an x; offers everything else as is.
class URZFuzzConsoleProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(URZFuzzConsoleProvider, URZ_ConsoleValueProvider)

public:
    URZFuzzConsoleProvider() { TypeId = TEXT("RZFuzz"); }
    FRZ_ConsoleValueResult ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const override
    {
        // Accepted values come back in lower case: "Gnome" is accepted as "gnome", while "xylo" is
        // refused with the message.
        return {!Value.StartsWith(TEXT("x")), Value.ToLower(), TEXT("Values may not start with x.")};
    }
};
IMPLEMENT_CLASS(URZFuzzConsoleProvider);

// A cheat with one argument of each builder kind: integer, float, bool, string and custom. Count
// alone has no default.
class URZFuzzConsoleCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(URZFuzzConsoleCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("rz.Fuzz.Cheat"))
            ->Alias(TEXT("FuzzCheat"), ERZ_ConsoleRoute::Server)
            ->Arg(TEXT("Count"), URZ_ConsoleArgs::Int()->Choice(1)->Choice(7)->Choice(300)->Range(-5, 500))
            ->Arg(TEXT("Amount"), URZ_ConsoleArgs::Float()->Default(0.5)->Range(0, 1))
            ->Arg(TEXT("On"), URZ_ConsoleArgs::Bool()->Default(true))
            ->Arg(TEXT("Mode"), URZ_ConsoleArgs::String()->ChoiceText(TEXT("Low"))->ChoiceText(TEXT("High"))->DefaultText(TEXT("Low")))
            ->Arg(TEXT("Name"), URZ_ConsoleArgs::Custom(URZFuzzConsoleProvider::StaticClass())->DefaultText(TEXT("any")))
            ->Local()
            ->ExecuteByName(TEXT("Run"));
    }
    // The parameters after the context follow the order of the Arg calls in Define.
    void Run(URZ_ConsoleExecution* Context, int32 Count, float Amount, bool bOn, const FString& Mode, const FString& Name) {}
};
IMPLEMENT_CLASS(URZFuzzConsoleCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Count", "Amount", "On", "Mode", "Name"});

class URZFuzzConsoleDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(URZFuzzConsoleDefinitions, URZ_ConsoleDefinitions)

public:
    void Define(URZ_ConsoleRegistry* Registry) const override
    {
        Registry->ExecByName(ARZFuzzConsolePlayer::StaticClass(), TEXT("RZFuzzPing"))->Alias(TEXT("FuzzPing"))->OnServer();
        // One variable gets two aliases that carry opposite values, so a word alone can stand for
        // setting the flag on or off.
        Registry->DescribeConsole(TEXT("rz.Fuzz.Flag"))->AliasBool(TEXT("FuzzOn"), true)->AliasBool(TEXT("FuzzOff"), false);
        Registry->DescribeConsole(TEXT("rz.Fuzz.Text"))->Alias(TEXT("FuzzText"));
    }
};
IMPLEMENT_CLASS(URZFuzzConsoleDefinitions);

namespace
{
// The names of the flag and the text must match those that URZFuzzConsoleDefinitions describes.
// The level and the scale have no description there, so variables without one are covered too.
TAutoConsoleVariable<bool> CVarFuzzFlag(TEXT("rz.Fuzz.Flag"), false, TEXT("A flag the fuzzer names."));
TAutoConsoleVariable<int32> CVarFuzzLevel(TEXT("rz.Fuzz.Level"), 2, TEXT("A level the fuzzer names."));
TAutoConsoleVariable<float> CVarFuzzScale(TEXT("rz.Fuzz.Scale"), 1.0f, TEXT("A scale the fuzzer names."), ECVF_ReadOnly);
TAutoConsoleVariable<FString> CVarFuzzText(TEXT("rz.Fuzz.Text"), TEXT("gnome"), TEXT("A text the fuzzer names."));

struct FFuzzConsole
{
    FEngineLoop Loop;
    ARZFuzzConsolePlayer* Player = nullptr;
    // Filled once in the constructor and only read afterwards: seven plain numeric types and the
    // cheat's five arguments, twelve in all.
    TArray<FRZ_ConsoleArgumentSpec> Specs;

    FFuzzConsole()
    {
        // Comes first, because the player is spawned into the world this creates.
        Loop.Init({});
        URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom(
            {URZFuzzConsoleProvider::StaticClass(), URZFuzzConsoleCheat::StaticClass(), URZFuzzConsoleDefinitions::StaticClass()}));
        // A definition that fails to register would leave the fuzzer running against a smaller
        // console without notice, so the run stops at once.
        if (!URZ_ConsoleRegistry::Get()->Errors.IsEmpty()) std::abort();
        Player = Loop.GetWorld()->SpawnActor<ARZFuzzConsolePlayer>(ARZFuzzConsolePlayer::StaticClass());
        Player->AddCheats(true);
        // One argument of every kind that conversion tells apart.
        const URZ_ConsoleCommandBuilder* Cheat = URZ_ConsoleRegistry::Get()->FindByPublicName(TEXT("rz.Fuzz.Cheat"));
        // These specs have no builder, so conversion has only the type name to go by.
        for (const TCHAR* Type : {TEXT("int32"), TEXT("uint8"), TEXT("int64"), TEXT("uint64"), TEXT("int16"), TEXT("float"), TEXT("double")})
        {
            FRZ_ConsoleArgumentSpec Spec;
            Spec.Name = TEXT("Value");
            Spec.TypeName = Type;
            Spec.bNumeric = true;
            Specs.Add(Spec);
        }
        // ArgumentNames and Arguments run in parallel, so one index serves both.
        for (int32 Index = 0; Index < Cheat->Arguments.Num(); ++Index)
        {
            FRZ_ConsoleArgumentSpec Spec;
            Spec.Name = Cheat->ArgumentNames[Index].ToString();
            Spec.Builder = Cheat->Arguments[Index];
            // The positions depend on the order of the Arg calls in Define: 0 is Count and 1 is
            // Amount, the two numbers; 2 is On; 3 and 4 are Mode and Name, both text. Reordering
            // the calls means changing these two lines as well.
            Spec.bNumeric = Index < 2;
            Spec.TypeName = Index == 0 ? TEXT("int32") : Index == 1 ? TEXT("float") : Index == 2 ? TEXT("bool") : TEXT("FString");
            Specs.Add(Spec);
        }
    }
};

FFuzzConsole& Console()
{
    // Built on the first call and kept for the whole process, since starting an engine for each
    // input would be far too slow.
    static FFuzzConsole Instance;
    return Instance;
}

// A canonical integer reads back as itself.
void CheckIntegers(const FString& Word)
{
    for (const TCHAR* Type : {TEXT("int8"), TEXT("uint16"), TEXT("int32"), TEXT("uint32"), TEXT("int64"), TEXT("uint64")})
    {
        FString Canonical, Again;
        int64 Number = 0, NumberAgain = 0;
        // A word that does not parse as this type is skipped. One that does gives a text and a
        // number, and parsing that text again must return both unchanged.
        if (!RZ_Console::ParseInteger(Word, Type, Canonical, Number)) continue;
        if (!RZ_Console::ParseInteger(Canonical, Type, Again, NumberAgain) || Again != Canonical || NumberAgain != Number) std::abort();
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Most random lines are refused, and logging each refusal would slow the run and bury its
    // output.
    FLogCategoryRegistry::Get().SetVerbosityByName(TEXT("LogRZDeveloperConsole"), ELogVerbosity::Fatal);
    // Builds the console now, so that the first input does not bear the cost of starting the
    // engine.
    Console();
    // Registered after Console() has built its static object. Exit handlers and static destructors
    // run in reverse order, so this one runs while that object still exists.
    std::atexit([]() {
        URZ_ConsoleRegistry::Reset();
        Console().Loop.Exit();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // A little past the line limit, so that both sides of it are reached.
    if (Size > 4200) return 0;
    // The fuzzer's bytes have no terminating zero, so the length is passed along.
    const FString Line(reinterpret_cast<const char*>(Data), static_cast<int32>(Size));
    FFuzzConsole& Fuzz = Console();
    FString Resolved, Error;
    bool bServer = false;
    const bool bOk = RZConsole_Resolve(Fuzz.Player, Line, Resolved, bServer, Error);
    // A refusal is one sentence; without a player every cheat is refused the same way.
    if (!bOk && Error.IsEmpty()) std::abort();
    // The result is ignored; the call only has to return without crashing when there is no player.
    RZConsole_Resolve(nullptr, Line, Resolved, bServer, Error);
    // Each word goes through six integer types and twelve specs, so long lines stop here to keep a
    // single input quick.
    if (Line.Len() > 256) return 0;
    for (const FRZ_ConsoleToken& Token : RZ_Console::Tokenize(Line))
    {
        // A token must cover at least one character inside the line. End may equal the line's
        // length, as it lies one past the last character.
        if (Token.Start < 0 || Token.End > Line.Len() || Token.Start >= Token.End) std::abort();
        CheckIntegers(Token.Text);
        for (const FRZ_ConsoleArgumentSpec& Spec : Fuzz.Specs)
        {
            // Each spec gets a fresh copy of the word, so a change made by one conversion cannot
            // reach the next.
            FString Value = Token.Text;
            FString Why;
            // Refusing the word is a fine outcome, so neither the result nor the reason is
            // checked.
            RZ_Console::ValidateArgument(Spec, FRZ_ConsoleValueContext(), Value, Why, true);
        }
    }
    return 0;
}
