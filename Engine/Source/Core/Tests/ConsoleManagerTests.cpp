/*
 * Exercises the console registry from registration to listing: variables and commands are
 * registered under a name, driven by console input or by direct sets, and checked through their
 * values, the lines written to an output device and the captured log. The registry is one shared
 * object, so names must not collide between tests; scoped helpers free each name when they leave
 * scope, while objects registered by hand are unregistered at the end of their test. Each set
 * carries a priority, and much of what is checked depends on the last priority that was applied.
 */
#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <atomic>
#include <string>
#include <thread>

namespace
{
// Registered while the program loads, as the game's variables are.
TAutoConsoleVariable<int32> CVarTestLoadTime(TEXT("test.Console.LoadTime"), 7, TEXT("Registered at load.\nSecond help line."), ECVF_Default);
// The variable below is bound to this float and reads and writes it directly. Its value at
// registration, 0.25, is also what the variable reports as its default text.
float GTestBoundFloat = 0.25f;
FAutoConsoleVariableRef CVarTestBoundFloat(TEXT("test.Console.BoundFloat"), GTestBoundFloat, TEXT("A bound float"), ECVF_Default);

IConsoleManager& Console() { return IConsoleManager::Get(); }

// A registry-owned variable that lives for one test.
struct FScopedVariable
{
    // T selects the type of the variable, so callers spell it out with int32(0), 1.0f, false or
    // FString(). A value of another type would register a variable that parses and prints
    // differently.
    template <typename T>
    FScopedVariable(const TCHAR* Name, const T& Default, uint32 Flags = ECVF_Default)
        : Variable(Console().RegisterConsoleVariable(Name, Default, TEXT("help"), Flags))
    {
    }
    // Frees the name, which lets a loop register the same name again on its next pass.
    ~FScopedVariable() { Console().UnregisterConsoleObject(Variable); }
    IConsoleVariable* operator->() const { return Variable; }

    // Owned by the registry: it is given back by unregistering and not deleted here.
    IConsoleVariable* Variable;
};

// Lowest priority first. The priority test uses the index as the rank, so an entry out of order
// would turn its expectations around.
const EConsoleVariableFlags GPrioritiesInOrder[] = {
    ECVF_SetByConstructor,   ECVF_SetByScalability,        ECVF_SetByGameSetting,   ECVF_SetByProjectSetting,
    ECVF_SetBySystemSettingsIni, ECVF_SetByDeviceProfile,  ECVF_SetByGameOverride,  ECVF_SetByConsoleVariablesIni,
    ECVF_SetByCommandline,   ECVF_SetByCode,               ECVF_SetByConsole,
};
}

// Tries all 121 ordered pairs of the 11 priorities, including each one with itself, and checks
// both the value and the recorded priority after the second set.
TEST(ConsoleVariable, ASetBelowTheCurrentPriorityIsIgnoredAndEqualOrHigherApplies)
{
    const int32 Count = static_cast<int32>(std::size(GPrioritiesInOrder));
    for (int32 First = 0; First < Count; ++First)
    {
        for (int32 Second = 0; Second < Count; ++Second)
        {
            // A new variable for each pair starts at the constructor priority, the lowest rank, so
            // the first set applies whichever priority it uses. Reusing one variable would carry
            // over the highest priority reached so far.
            FScopedVariable Variable(TEXT("test.Console.Priority"), int32(0));
            Variable->Set(TEXT("1"), GPrioritiesInOrder[First]);
            Variable->Set(TEXT("2"), GPrioritiesInOrder[Second]);
            // With First = 1 (scalability) and Second = 0 (constructor), 0 >= 1 is false: the
            // value stays 1 and the variable still counts as set by scalability. With both at 1
            // the second set applies and the value becomes 2.
            const bool bExpectApplied = Second >= First;
            const std::string Pair = std::string(GetConsoleVariableSetByName(GPrioritiesInOrder[First])) + " then " +
                                     GetConsoleVariableSetByName(GPrioritiesInOrder[Second]);
            EXPECT_EQ(Variable->GetInt(), bExpectApplied ? 2 : 1) << Pair;
            EXPECT_EQ(Variable->GetSetBy(), GPrioritiesInOrder[bExpectApplied ? Second : First]) << Pair;
        }
    }
}

// Raises the variable to console priority, then tries a scalability set. The warning has to name
// the variable, both priorities and the value that was kept, since that is what lets a reader find
// out which setting won.
TEST(ConsoleVariable, AnIgnoredSetWarnsNamingBothPriorities)
{
    FScopedVariable Variable(TEXT("test.Console.Warned"), int32(0));
    Variable->Set(TEXT("5"), ECVF_SetByConsole);
    // Begins after the accepted set, so what it holds comes from the ignored one.
    FLogCapture Capture;
    Variable->Set(TEXT("6"), ECVF_SetByScalability);
    EXPECT_EQ(Variable->GetInt(), 5);
    EXPECT_TRUE(Capture.Contains(FName("LogConsoleManager"), ELogVerbosity::Warning,
                                 TEXT("Setting the console variable 'test.Console.Warned' with 'SetByScalability' was ignored as it "
                                      "is lower priority than the previous 'SetByConsole'. Value remains '5'")));
}

// Registers two listeners in different ways and counts their calls over applied, repeated, ignored
// and refused sets. The counters are captured by reference and outlive the variable, because it is
// unregistered at the end of the test.
TEST(ConsoleVariable, ChangeCallbacksRunOncePerAppliedSet)
{
    FScopedVariable Variable(TEXT("test.Console.Callbacks"), 1.0f);
    int32 FirstCalls = 0;
    int32 SecondCalls = 0;
    IConsoleVariable* Seen = nullptr;
    // Keeps the pointer it is given, to check that the callback receives the very variable that
    // changed.
    Variable->SetOnChangedCallback(FConsoleVariableDelegate::CreateLambda([&](IConsoleVariable* Changed) {
        ++FirstCalls;
        Seen = Changed;
    }));
    Variable->OnChangedDelegate().AddLambda([&](IConsoleVariable*) { ++SecondCalls; });

    Variable->Set(TEXT("2.5"), ECVF_SetByCode);
    EXPECT_EQ(FirstCalls, 1);
    EXPECT_EQ(SecondCalls, 1) << "SetOnChangedCallback adds to the listeners, it does not replace them";
    EXPECT_EQ(Seen, Variable.Variable);

    // Same text at the same priority: equal priority applies, so this counts as a set although 2.5
    // replaces 2.5.
    Variable->Set(TEXT("2.5"), ECVF_SetByCode);
    EXPECT_EQ(FirstCalls, 2) << "an applied set runs the callbacks even when the value stays";

    // Two different reasons for no callback: scalability ranks below the code priority now held,
    // while the console set ranks high enough but its text is not a number.
    Variable->Set(TEXT("9"), ECVF_SetByScalability);
    Variable->Set(TEXT("not a number"), ECVF_SetByConsole);
    EXPECT_EQ(FirstCalls, 2) << "ignored and refused sets run nothing";
    EXPECT_FLOAT_EQ(Variable->GetFloat(), 2.5f);

    // The int overload converts to the float variable and notifies like a text set. It also shows
    // that the refused text just before did not block later sets at the same priority.
    Variable->Set(3, ECVF_SetByConsole);
    EXPECT_EQ(FirstCalls, 3);
    EXPECT_EQ(Variable->GetSetBy(), ECVF_SetByConsole);
}

// Sets text on one variable of each type and reads it back through the other getters, so the
// conversions are pinned down along with the parsing. Sets without a priority argument keep
// applying here because each one equals the priority already held.
TEST(ConsoleVariable, ValuesAreReadInTheVariablesType)
{
    struct FBoolCase
    {
        const char* Text;
        bool bParses;
        bool bValue;
    };
    // Words match in any letter case, spaces around them are dropped, and a number other than 0,
    // such as 2, counts as true.
    const FBoolCase BoolCases[] = {
        {"true", true, true},  {"FALSE", true, false}, {"1", true, true},    {"0", true, false},  {"On", true, true},
        {"off", true, false},  {"YES", true, true},    {"no", true, false},  {" true ", true, true}, {"2", true, true},
        {"maybe", false, false}, {"", false, false},
    };
    for (const FBoolCase& Case : BoolCases)
    {
        // Starts as the opposite of the expected value, so a parser that reports success without
        // writing its result is caught. For text that does not parse, the output is not looked at.
        bool bValue = !Case.bValue;
        EXPECT_EQ(TryParseConsoleBool(Case.Text, bValue), Case.bParses) << Case.Text;
        if (Case.bParses)
        {
            EXPECT_EQ(bValue, Case.bValue) << Case.Text;
        }
    }

    FScopedVariable Int(TEXT("test.Console.Int"), int32(4));
    // An int variable accepts a fractional number and drops the fraction, 3.7 giving 3, and takes
    // a bool word as 1 or 0.
    Int->Set(TEXT("3.7"));
    EXPECT_EQ(Int->GetInt(), 3);
    Int->Set(TEXT("true"));
    EXPECT_EQ(Int->GetInt(), 1);
    Int->Set(TEXT("seven"));
    EXPECT_EQ(Int->GetInt(), 1) << "text that is not a number is refused";
    // The default is the value given at registration and does not follow later sets: the variable
    // now holds 1.
    EXPECT_STREQ(*Int->GetDefaultValue(), "4");

    // NaN gets in as a registered default, which is how the reads below can be checked at all; the
    // later set to NaN is refused and leaves 0.
    FScopedVariable Float(TEXT("test.Console.Float"), std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(Float->GetFloat()));
    EXPECT_STREQ(*Float->GetString(), "nan");
    EXPECT_EQ(Float->GetInt(), 0) << "NaN reads as 0 where an int is asked";
    EXPECT_FALSE(Float->GetBool());
    Float->Set(TEXT("0"));
    EXPECT_FLOAT_EQ(Float->GetFloat(), 0.0f);
    Float->Set(TEXT("NaN"));
    EXPECT_FLOAT_EQ(Float->GetFloat(), 0.0f) << "NaN is no value a float variable is set to (only a default may be)";
    // 1e30 fits a float, so the set is taken; it is the read as int32 that exceeds the range and
    // is clamped to the largest int32.
    Float->Set(TEXT("1e30"));
    EXPECT_EQ(Float->GetInt(), std::numeric_limits<int32>::max()) << "out-of-range floats are clamped";
    // A whole float prints with a decimal part, so its text differs from that of an int.
    Float->Set(16.0f);
    EXPECT_STREQ(*Float->GetString(), "16.0");

    FScopedVariable Bool(TEXT("test.Console.Bool"), false);
    // The text is not stored as typed: yes becomes the bool true, which prints as true and reads
    // as 1.
    Bool->Set(TEXT("yes"));
    EXPECT_TRUE(Bool->GetBool());
    EXPECT_STREQ(*Bool->GetString(), "true");
    EXPECT_EQ(Bool->GetInt(), 1);

    // A string variable keeps its text and converts when read. 0:75 gives 0 as an int, while 12
    // gives 12 and counts as true.
    FScopedVariable String(TEXT("test.Console.String"), FString(TEXT("0:75")));
    EXPECT_STREQ(*String->GetString(), "0:75");
    EXPECT_EQ(String->GetInt(), 0);
    String->Set(TEXT("12"));
    EXPECT_EQ(String->GetInt(), 12);
    EXPECT_TRUE(String->GetBool());
}

// Checks that a typed view exists for the variable's own type and is null for another, whether it
// is asked of the variable or looked up by name.
TEST(ConsoleVariable, TypedViewsBelongToRegistryOwnedVariablesOfThatType)
{
    EXPECT_EQ(CVarTestLoadTime.GetValueOnGameThread(), 7);
    IConsoleVariable* LoadTime = Console().FindConsoleVariable(TEXT("TEST.console.loadtime"));
    ASSERT_EQ(LoadTime, CVarTestLoadTime.AsVariable()) << "names are found without regard to case";
    EXPECT_NE(LoadTime->AsVariableInt(), nullptr);
    EXPECT_EQ(LoadTime->AsVariableFloat(), nullptr);
    // Comparing pointers shows that the lookup by name returns the same view as the variable, so
    // callers may hold either one.
    EXPECT_EQ(Console().FindTConsoleVariableDataInt(TEXT("test.Console.LoadTime")), LoadTime->AsVariableInt());
    EXPECT_EQ(Console().FindTConsoleVariableDataFloat(TEXT("test.Console.LoadTime")), nullptr);

    // Written through the pointer found by name and read through the load-time object: both refer
    // to one value, and the two thread getters agree on it once the set has returned.
    LoadTime->Set(TEXT("8"), ECVF_SetByCode);
    EXPECT_EQ(CVarTestLoadTime.GetValueOnGameThread(), 8);
    EXPECT_EQ(CVarTestLoadTime.GetValueOnAnyThread(), 8);

    // Declared outside the block because the callback refers to it and must not outlive it.
    int32 Calls = 0;
    {
        TAutoConsoleVariable<bool> WithCallback(TEXT("test.Console.WithCallback"), false, TEXT("h"),
                                                FConsoleVariableDelegate::CreateLambda([&Calls](IConsoleVariable*) { ++Calls; }),
                                                ECVF_Cheat);
        EXPECT_TRUE(WithCallback->TestFlags(ECVF_Cheat));
        WithCallback->Set(true);
        EXPECT_TRUE(WithCallback.GetValueOnGameThread());
        EXPECT_EQ(Calls, 1);
    }
    EXPECT_EQ(Console().FindConsoleVariable(TEXT("test.Console.WithCallback")), nullptr) << "unregistered at destruction";
}

// Checks both directions of a binding: a set on the variable reaches the bound storage, and a
// direct write to that storage is seen by the variable.
TEST(ConsoleVariable, BoundVariablesWriteTheirStatic)
{
    EXPECT_FLOAT_EQ(CVarTestBoundFloat->GetFloat(), 0.25f);
    EXPECT_STREQ(*CVarTestBoundFloat->GetDefaultValue(), "0.25");
    FStringOutputDevice Out;
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Console.BoundFloat 0.5"), Out, nullptr));
    EXPECT_FLOAT_EQ(GTestBoundFloat, 0.5f);
    GTestBoundFloat = 0.75f;
    EXPECT_FLOAT_EQ(CVarTestBoundFloat->GetFloat(), 0.75f) << "the variable reads the static itself";
    // The bound float has no typed view even though its type matches; code holding one has to be
    // ready for null here.
    EXPECT_EQ(CVarTestBoundFloat->AsVariableFloat(), nullptr);

    // These locals are declared before the block so that they outlive the variables bound to them,
    // which refer to this storage for as long as they are registered.
    int32 Int = 3;
    bool bFlag = false;
    FString Text(TEXT("start"));
    {
        FAutoConsoleVariableRef IntRef(TEXT("test.Console.BoundInt"), Int, TEXT("h"));
        FAutoConsoleVariableRef BoolRef(TEXT("test.Console.BoundBool"), bFlag, TEXT("h"));
        FAutoConsoleVariableRef TextRef(TEXT("test.Console.BoundText"), Text, TEXT("h"));
        IntRef->Set(TEXT("11"));
        BoolRef->Set(TEXT("on"));
        TextRef->Set(TEXT("finish"));
        // Recorded at registration: Int itself is already 11 by now.
        EXPECT_STREQ(*IntRef->GetDefaultValue(), "3");
    }
    // Unregistering does not restore the old values, so the storage keeps what was last set.
    EXPECT_EQ(Int, 11);
    EXPECT_TRUE(bFlag);
    EXPECT_STREQ(*Text, "finish");
    EXPECT_FALSE(Console().IsNameRegistered(TEXT("test.Console.BoundInt")));
}

// Sends eight inputs to one output device and compares the whole transcript, which checks the
// order and the absence of extra lines as well as the wording. The nine lines come from eight
// inputs because the two-line help is written as two lines.
TEST(ConsoleInput, ShowsSetsAndExplainsVariables)
{
    FScopedVariable Variable(TEXT("test.Console.Input"), int32(1));
    FScopedVariable ReadOnly(TEXT("test.Console.ReadOnly"), int32(5), ECVF_ReadOnly);
    FScopedVariable Text(TEXT("test.Console.Text"), FString());
    Variable->SetHelp(TEXT("First line\nSecond line"));

    FStringOutputDevice Out;
    // A bare name asks for the value. The answer uses the name as registered, not as typed.
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.console.input"), Out, nullptr));
    // Spaces around the name and the value are dropped, so the value set is 42.
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("  test.Console.Input   42  "), Out, nullptr));
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Console.Input ?"), Out, nullptr));
    // Returns true although the value is refused: the result says that the input named a known
    // object, and the reason goes to the output device.
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Console.Input many"), Out, nullptr));
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Console.ReadOnly 6"), Out, nullptr));
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Console.ReadOnly ?"), Out, nullptr));
    // The rest of the line is the value, so two words need no quotes. Quotes are needed to keep
    // outer spaces, as in the next input, and are not part of the stored text.
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Console.Text two words"), Out, nullptr));
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Console.Text \" padded \""), Out, nullptr));
    EXPECT_EQ(Out.GetLines(), TArray<FString>({
                                  FString("test.Console.Input = \"1\""),
                                  FString("test.Console.Input = \"42\""),
                                  FString("First line"),
                                  FString("Second line"),
                                  FString("'many' is not a valid value for test.Console.Input"),
                                  FString("test.Console.ReadOnly is read-only and cannot be changed from the console."),
                                  FString("help"),
                                  FString("test.Console.Text = \"two words\""),
                                  FString("test.Console.Text = \" padded \""),
                              }));
    // Still 42 after the refused word, with the console recorded as the last setter.
    EXPECT_EQ(Variable->GetInt(), 42);
    EXPECT_EQ(Variable->GetSetBy(), ECVF_SetByConsole);
    EXPECT_EQ(ReadOnly->GetInt(), 5);

    ReadOnly->Set(TEXT("6"), ECVF_SetByCode);
    EXPECT_EQ(ReadOnly->GetInt(), 6) << "read-only bars the console, not code";

    FStringOutputDevice Nothing;
    // False with no output means that nothing claimed the input, which leaves the caller free to
    // report it or try something else. Blank and null input are treated the same way.
    EXPECT_FALSE(Console().ProcessUserConsoleInput(TEXT("test.Console.NoSuchThing 1"), Nothing, nullptr));
    EXPECT_FALSE(Console().ProcessUserConsoleInput(TEXT("   "), Nothing, nullptr));
    EXPECT_FALSE(Console().ProcessUserConsoleInput(nullptr, Nothing, nullptr));
    EXPECT_TRUE(Nothing.IsEmpty());
}

// A quote groups words when it opens an argument: a pair with nothing inside yields an empty
// argument, and an unclosed one runs to the end of the text. In mid"quote" the quotes come after
// other characters, so they stay as ordinary text.
TEST(ConsoleCommand, ArgumentsSplitOnWhitespaceKeepingQuotedOnesWhole)
{
    struct FCase
    {
        const char* Text;
        TArray<FString> Expected;
    };
    const FCase Cases[] = {
        {"", {}},
        {"   ", {}},
        {"one", {"one"}},
        {"  a   b\tc  ", {"a", "b", "c"}},
        {"Lore.Type \"Lost Gnome\" 3", {"Lore.Type", "Lost Gnome", "3"}},
        {"\"\" x", {"", "x"}},
        {"\"unterminated rest", {"unterminated rest"}},
        {"mid\"quote\" stays", {"mid\"quote\"", "stays"}},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(IConsoleManager::SplitCommandArguments(Case.Text), Case.Expected) << Case.Text;
    }
}

// Registers one command for each of seven delegate signatures, runs each by name and checks which
// arguments, world and output device arrived. Calls records the order for those that capture it;
// the others prove themselves by what they write to the device.
TEST(ConsoleCommand, EachDelegateKindReceivesWhatItAsksFor)
{
    int32 WorldMarker = 0;
    // A stand-alone address that serves as an identity. The delegates below store or compare this
    // pointer and do not read through it, which they must not start doing, since no world lives
    // there.
    UWorld* const World = reinterpret_cast<UWorld*>(&WorldMarker);
    std::string Calls;
    TArray<FString> LastArgs;
    UWorld* LastWorld = nullptr;

    FAutoConsoleCommand Plain(TEXT("test.Cmd.Plain"), TEXT("h"), FConsoleCommandDelegate::CreateLambda([&] { Calls += "plain;"; }));
    FAutoConsoleCommand WithArgs(TEXT("test.Cmd.Args"), TEXT("h"), FConsoleCommandWithArgsDelegate::CreateLambda([&](const TArray<FString>& Args) {
                                     Calls += "args;";
                                     LastArgs = Args;
                                 }));
    FAutoConsoleCommandWithWorld WithWorld(TEXT("test.Cmd.World"), TEXT("h"), FConsoleCommandWithWorldDelegate::CreateLambda([&](UWorld* InWorld) {
                                               Calls += "world;";
                                               LastWorld = InWorld;
                                           }));
    FAutoConsoleCommandWithWorldAndArgs WithWorldAndArgs(
        TEXT("test.Cmd.WorldArgs"), TEXT("h"),
        FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([&](const TArray<FString>& Args, UWorld* InWorld) {
            Calls += "worldargs;";
            LastArgs = Args;
            LastWorld = InWorld;
        }),
        ECVF_Cheat);
    FAutoConsoleCommandWithOutputDevice WithDevice(TEXT("test.Cmd.Device"), TEXT("h"),
                                                   FConsoleCommandWithOutputDeviceDelegate::CreateLambda([](FOutputDevice& Ar) { Ar.Log(TEXT("device")); }));
    FAutoConsoleCommandWithArgsAndOutputDevice WithArgsAndDevice(
        TEXT("test.Cmd.ArgsDevice"), TEXT("h"),
        FConsoleCommandWithArgsAndOutputDeviceDelegate::CreateLambda([](const TArray<FString>& Args, FOutputDevice& Ar) {
            Ar.Logf(TEXT("%d args"), Args.Num());
        }));
    FAutoConsoleCommandWithWorldArgsAndOutputDevice WithAll(
        TEXT("test.Cmd.All"), TEXT("h"),
        FConsoleCommandWithWorldArgsAndOutputDeviceDelegate::CreateLambda([&](const TArray<FString>& Args, UWorld* InWorld, FOutputDevice& Ar) {
            // Reads Args[0] after checking for an empty list, so the command can also run without
            // arguments.
            Ar.Logf(TEXT("%s %s"), Args.IsEmpty() ? "none" : *Args[0], InWorld == World ? "world" : "other");
        }));

    FStringOutputDevice Out;
    // A delegate without parameters still runs when arguments are given; they are dropped.
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.cmd.plain ignored"), Out, World));
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Cmd.Args a \"b c\""), Out, World));
    EXPECT_EQ(LastArgs, TArray<FString>({FString("a"), FString("b c")}));
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Cmd.World"), Out, World));
    EXPECT_EQ(LastWorld, World);
    // Passes null for the world on purpose. LastWorld still holds World from the previous command,
    // so finding null afterwards shows that this call really delivered it.
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Cmd.WorldArgs Lore Gnome"), Out, nullptr)) << "cheats run too";
    EXPECT_EQ(LastArgs, TArray<FString>({FString("Lore"), FString("Gnome")}));
    EXPECT_EQ(LastWorld, nullptr);
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Cmd.Device"), Out, World));
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Cmd.ArgsDevice 1 2 3"), Out, World));
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Cmd.All first second"), Out, World));
    EXPECT_EQ(Calls, "plain;args;world;worldargs;");
    // The first four commands write nothing, so these lines come from the three that take a
    // device, in the order they ran.
    EXPECT_EQ(Out.GetLines(), TArray<FString>({FString("device"), FString("3 args"), FString("first world")}));

    // Commands and variables share one set of names. The general lookup finds either kind, while
    // the variable lookup returns null for a command, so the kind has to be checked before use.
    IConsoleObject* Found = Console().FindConsoleObject(TEXT("test.Cmd.WorldArgs"));
    ASSERT_NE(Found, nullptr);
    EXPECT_NE(Found->AsCommand(), nullptr);
    EXPECT_EQ(Found->AsVariable(), nullptr);
    EXPECT_TRUE(Found->TestFlags(ECVF_Cheat));
    EXPECT_EQ(Console().FindConsoleVariable(TEXT("test.Cmd.WorldArgs")), nullptr);
}

// Binds a command to a method of a shared object, runs it once, then destroys the object while the
// command is still registered.
TEST(ConsoleCommand, CommandsWhoseObjectIsGoneDoNotRun)
{
    struct FHandler : TSharedFromThis<FHandler>
    {
        void Run() { ++Runs; }
        int32 Runs = 0;
    };
    TSharedPtr<FHandler> Handler = std::make_shared<FHandler>();
    // The binding does not keep the handler alive. If it did, the reset below would not destroy it
    // and the last input would still run.
    FAutoConsoleCommand Command(TEXT("test.Cmd.Weak"), TEXT("h"), FConsoleCommandDelegate::CreateSP(Handler, &FHandler::Run));
    FStringOutputDevice Out;
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Cmd.Weak"), Out, nullptr));
    EXPECT_EQ(Handler->Runs, 1);
    Handler.reset();
    // The name is still registered, yet the result is false because there was nothing left to run.
    EXPECT_FALSE(Console().ProcessUserConsoleInput(TEXT("test.Cmd.Weak"), Out, nullptr));
}

TEST(ConsoleManager, RegistrationIsUniqueByNameAndEndsWithTheRegistrant)
{
    // Created before both registrations, since the warning is logged while the second one is being
    // constructed.
    FLogCapture Capture;
    // Held by pointer so that its registration can be ended in the middle of the test.
    auto First = std::make_unique<TAutoConsoleVariable<int32>>(TEXT("test.Console.Twice"), 1, TEXT("first"));
    TAutoConsoleVariable<int32> Second(TEXT("TEST.Console.Twice"), 2, TEXT("second"));
    EXPECT_TRUE(Capture.Contains(TEXT("Console object named 'TEST.Console.Twice' already exists as 'test.Console.Twice'"), ELogVerbosity::Warning));
    // The first registrant keeps the name, whatever letter case the second one used.
    EXPECT_EQ(Console().FindConsoleVariable(TEXT("test.console.twice")), First->AsVariable());
    EXPECT_EQ(Second.GetValueOnGameThread(), 2) << "the refused registrant still has its own value";
    EXPECT_TRUE(Second->TestFlags(ECVF_Unregistered));

    // Taken before the reset, which destroys the registrant that hands it out.
    IConsoleVariable* Held = First->AsVariable();
    First.reset();
    EXPECT_EQ(Console().FindConsoleVariable(TEXT("test.Console.Twice")), nullptr);
    EXPECT_TRUE(Held->TestFlags(ECVF_Unregistered)) << "pointers to unregistered objects stay usable";
    EXPECT_EQ(Held->GetInt(), 1);

    // Second is still alive but does not inherit the freed name; the next one to register gets it.
    TAutoConsoleVariable<int32> Third(TEXT("test.Console.Twice"), 3, TEXT("third"));
    EXPECT_EQ(Console().FindConsoleVariable(TEXT("test.Console.Twice")), Third.AsVariable()) << "the name is free again";

    TAutoConsoleVariable<int32> Unnamed(TEXT(""), 4, TEXT("no name"));
    EXPECT_EQ(Unnamed.GetValueOnGameThread(), 4);
    EXPECT_FALSE(Console().IsNameRegistered(TEXT("")));
}

// Registers out of order and in mixed case, then expects the visits sorted without regard to case:
// alpha, Beta, Gamma. A case-sensitive sort would put Test.Visit.Gamma first because of its
// capital T.
TEST(ConsoleManager, VisitsObjectsByPrefixOrPartWithoutRegardToCase)
{
    FScopedVariable B(TEXT("test.Visit.Beta"), int32(0));
    FScopedVariable A(TEXT("test.Visit.alpha"), int32(0));
    FAutoConsoleCommand C(TEXT("Test.Visit.Gamma"), TEXT("h"), FConsoleCommandDelegate::CreateLambda([] {}));
    FScopedVariable Other(TEXT("test.Elsewhere.Beta"), int32(0));

    TArray<FString> Names;
    // One visitor serves both searches and appends to Names, so the list has to be emptied between
    // them.
    const FConsoleObjectVisitor Collect = FConsoleObjectVisitor::CreateLambda([&Names](const TCHAR* Name, IConsoleObject*) { Names.Add(Name); });
    Console().ForEachConsoleObjectThatStartsWith(Collect, TEXT("TEST.VISIT."));
    EXPECT_EQ(Names, TArray<FString>({FString("test.Visit.alpha"), FString("test.Visit.Beta"), FString("Test.Visit.Gamma")}));

    Names.Empty();
    // Matches inside the name, so both Beta variables are found although their prefixes differ.
    Console().ForEachConsoleObjectThatContains(Collect, TEXT(".beta"));
    EXPECT_EQ(Names, TArray<FString>({FString("test.Elsewhere.Beta"), FString("test.Visit.Beta")}));
}

// Compares the two listing commands over the same three objects: one lists variables and commands
// with the first line of their help, the other lists variables with value and last setter.
TEST(ConsoleManager, ListingCommandsShowNamesValuesSetByAndHelp)
{
    FScopedVariable Listed(TEXT("test.List.Value"), 2.5f);
    Listed->SetHelp(TEXT("What it does.\nMore detail."));
    // Given as 3 but listed as 3.0, because the listing prints the float and not the text that was
    // set. The priority appears there as DeviceProfile.
    Listed->Set(TEXT("3"), ECVF_SetByDeviceProfile);
    FScopedVariable NoHelp(TEXT("test.List.NoHelp"), int32(1));
    NoHelp->SetHelp(TEXT(""));
    FAutoConsoleCommand Command(TEXT("test.List.Command"), TEXT("Runs it.\nUsage: ..."), FConsoleCommandDelegate::CreateLambda([] {}));

    FStringOutputDevice Commands;
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("DumpConsoleCommands test.List."), Commands, nullptr));
    EXPECT_EQ(Commands.GetLines(), TArray<FString>({
                                       FString("test.List.Command - Runs it."),
                                       FString("test.List.NoHelp"),
                                       FString("test.List.Value - What it does."),
                                   }));

    FStringOutputDevice Variables;
    // The command test.List.Command is missing from this listing because it has no value to show.
    // Command name and prefix both match in lower case.
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("dumpcvars test.list."), Variables, nullptr));
    EXPECT_EQ(Variables.GetLines(), TArray<FString>({
                                        FString("test.List.NoHelp = \"1\" (set by Constructor)"),
                                        FString("test.List.Value = \"3.0\" (set by DeviceProfile) - What it does."),
                                    }));

    // Without a prefix everything is listed, the listing commands themselves and the load-time variables included.
    FStringOutputDevice All;
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("DumpConsoleCommands"), All, nullptr));
    const TArray<FString> Lines = All.GetLines();
    EXPECT_TRUE(Lines.Contains(FString("test.Console.LoadTime - Registered at load.")));
    // Matching up to the separator keeps these checks independent of the help wording.
    EXPECT_TRUE(Lines.ContainsByPredicate([](const FString& Line) { return Line.StartsWith(FString("DumpCVars - ")); }));
    EXPECT_TRUE(Lines.ContainsByPredicate([](const FString& Line) { return Line.StartsWith(FString("Log - ")); }));
}

// A float variable takes only finite values a float holds, however they come (the console, code, a
// bound variable): NaN, the infinities and values past a float's range (1e39 became infinite) are
// refused and the value stays; the largest floats themselves are taken.
TEST(ConsoleVariable, AFloatVariableTakesOnlyFiniteValuesOnEveryPath)
{
    // The same cases run against a registry-owned variable and a bound one, as the two keep their
    // value in different places.
    FScopedVariable Variable(TEXT("test.Console.Finite"), 1.5f);
    float Bound = 1.5f;
    FAutoConsoleVariableRef BoundRef(TEXT("test.Console.FiniteBound"), Bound, TEXT("h"));
    struct FCase
    {
        const char* Text;
        bool bTaken;
    };
    // 1e39 is an ordinary double but lies beyond the largest float, about 3.4e38; 1e400 is beyond
    // a double as well. -3e38 is large but fits, so it is taken.
    const FCase Cases[] = {
        {"nan", false}, {"NaN", false}, {"inf", false},   {"-inf", false}, {"infinity", false},
        {"1e39", false}, {"-1e39", false}, {"1e400", false}, {"2.5", true},   {"-3e38", true},
    };
    for (const FCase& Case : Cases)
    {
        for (IConsoleVariable* Target : {Variable.Variable, BoundRef.AsVariable()})
        {
            const FString Name(Target->GetName());
            // Back to 1.5 before each path, so a value left by the previous one cannot pass for a
            // result. It needs console priority, because a lower one would be ignored after the
            // console input has set the variable.
            Target->Set(TEXT("1.5"), ECVF_SetByConsole);
            FStringOutputDevice Out;
            EXPECT_TRUE(Console().ProcessUserConsoleInput(*(Name + TEXT(" ") + Case.Text), Out, nullptr)) << Case.Text;
            EXPECT_EQ(Out.Contains(TEXT("is not a valid value")), !Case.bTaken) << Name.ToStdString() << " " << Case.Text;
            const float AtConsole = Target->GetFloat();
            Target->Set(TEXT("1.5"), ECVF_SetByConsole);
            // Starts after the reset. A refusal by code is reported in the log, whereas the
            // console input above reported it to its output device.
            FLogCapture Capture;
            Target->Set(Case.Text, ECVF_SetByConsole);
            const float ByCode = Target->GetFloat();
            EXPECT_EQ(Capture.Contains(TEXT("is not a valid value for the console variable")), !Case.bTaken) << Case.Text;
            for (const float Value : {AtConsole, ByCode})
            {
                EXPECT_TRUE(std::isfinite(Value)) << Name.ToStdString() << " " << Case.Text;
                // For 2.5 the expected value is the parsed text, 2.5; for inf it is the 1.5 set
                // just before.
                EXPECT_FLOAT_EQ(Value, Case.bTaken ? static_cast<float>(std::strtod(Case.Text, nullptr)) : 1.5f) << Case.Text;
            }
        }
        // Reads the bound float directly, to show that no infinity or NaN reached the storage
        // itself.
        EXPECT_TRUE(std::isfinite(Bound)) << Case.Text;
    }
}

// A command that runs itself is refused once commands run 32 deep on the thread, with the reason, and
// the run unwinds; commands that run other commands a few deep run as before.
TEST(ConsoleCommand, ACommandThatRunsItselfIsStoppedAtTheDepthBound)
{
    int32 Runs = 0;
    // Registered without a scoped owner, so it has to be unregistered by hand at the end.
    IConsoleCommand* Self = Console().RegisterConsoleCommand(
        TEXT("test.Console.RunsItself"), TEXT("help"),
        FConsoleCommandWithWorldArgsAndOutputDeviceDelegate::CreateLambda([&Runs](const TArray<FString>&, UWorld* World, FOutputDevice& Ar) {
            // Counted before the nested call, so Runs is the number of runs that started: 32 start
            // and the 33rd is refused.
            ++Runs;
            // Hands on the same device, which is how the refusal at the deepest level reaches the
            // outermost caller's output.
            Console().ProcessUserConsoleInput(TEXT("test.Console.RunsItself"), Ar, World);
        }));
    int32 Inner = 0;
    IConsoleCommand* Leaf = Console().RegisterConsoleCommand(TEXT("test.Console.Leaf"), TEXT("help"),
                                                             FConsoleCommandDelegate::CreateLambda([&Inner] { ++Inner; }));
    IConsoleCommand* Outer = Console().RegisterConsoleCommand(
        TEXT("test.Console.Outer"), TEXT("help"), FConsoleCommandWithOutputDeviceDelegate::CreateLambda([](FOutputDevice& Ar) {
            Console().ProcessUserConsoleInput(TEXT("test.Console.Leaf"), Ar, nullptr);
            Console().ProcessUserConsoleInput(TEXT("test.Console.Leaf"), Ar, nullptr);
        }));

    FStringOutputDevice Out;
    // True, because the outermost command did run. The refusal appears once, since each level
    // returns without trying again.
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Console.RunsItself"), Out, nullptr));
    EXPECT_EQ(Runs, 32);
    EXPECT_EQ(Out.GetLines(), TArray<FString>({FString("test.Console.RunsItself was not run: console commands are already running 32 deep, the "
                                                       "most allowed (does a command run itself?)")}));

    // Outer and Leaf reach a depth of two, well under the bound, so both inner runs happen and
    // nothing is written.
    FStringOutputDevice Quiet;
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Console.Outer"), Quiet, nullptr));
    EXPECT_EQ(Inner, 2);
    EXPECT_TRUE(Quiet.IsEmpty());
    // The bound is the depth, not a count: the thread runs commands again afterwards.
    Runs = 0;
    EXPECT_TRUE(Console().ProcessUserConsoleInput(TEXT("test.Console.RunsItself"), Out, nullptr));
    EXPECT_EQ(Runs, 32);
    // The delegates refer to Runs and Inner, which are locals, so the commands must be gone before
    // the test returns.
    for (IConsoleCommand* Command : {Self, Leaf, Outer}) Console().UnregisterConsoleObject(Command);
}
