// The state declarations scripts make: the factories, the builder's chaining calls, what the
// context keeps of a reader's report, and a Number state sampled with its reported default.

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/PlayerController.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleStateBuilder.h"
#include "RZ_ConsoleStateSampler.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ConsoleStateScript, TheFactoriesSetKindAndBaseline)
{
    struct FCase
    {
        URZ_ConsoleStateBuilder* Builder;
        FName Id;
        ERZ_ConsoleStateKind Kind;
        // Optional, so the table can tell "no default" (unset, as for CVar) from a default that
        // happens to be empty text.
        TOptional<FString> Baseline;
    };
    // The three typed factories take an id and start with a default written as text; CVar takes no
    // id, so its row expects NAME_None and no default at all.
    const FCase Cases[] = {
        {URZ_ConsoleState::Boolean(TEXT("S.Bool")), TEXT("S.Bool"), ERZ_ConsoleStateKind::Boolean, FString(TEXT("false"))},
        {URZ_ConsoleState::Number(TEXT("S.Number")), TEXT("S.Number"), ERZ_ConsoleStateKind::Number, FString(TEXT("0"))},
        {URZ_ConsoleState::Text(TEXT("S.Text")), TEXT("S.Text"), ERZ_ConsoleStateKind::Text, FString()},
        {URZ_ConsoleState::CVar(), NAME_None, ERZ_ConsoleStateKind::CVar, {}},
    };
    for (const FCase& Case : Cases)
    {
        ASSERT_NE(Case.Builder, nullptr);
        EXPECT_EQ(Case.Builder->Id, Case.Id);
        EXPECT_EQ(Case.Builder->Kind, Case.Kind) << *Case.Id.ToString();
        EXPECT_EQ(Case.Builder->Baseline, Case.Baseline) << *Case.Id.ToString();
        EXPECT_EQ(Case.Builder->Scope, ERZ_ConsoleStateScope::Inherit);
        EXPECT_TRUE(Case.Builder->bValid);
    }
    // A Text state's default is set (to the empty text), which is not the same as none.
    EXPECT_TRUE(URZ_ConsoleState::Text(TEXT("S.Text"))->Baseline.IsSet());
}

TEST(ConsoleStateScript, ChainingCallsChangeTheSameBuilderAndTheLastCallWins)
{
    URZ_ConsoleStateBuilder* Number = URZ_ConsoleState::Number(TEXT("S.Count"));
    // Each call returns the builder it was made on, which is what lets the calls chain. OnServer
    // followed by Local leaves Local, because both write the one Scope field.
    URZ_ConsoleStateBuilder* Same = Number->Default(TEXT("5"))->OnServer()->Local()->StoredArgument()->Actors(AActor::StaticClass());
    EXPECT_EQ(Same, Number);
    EXPECT_EQ(Number->Baseline, TOptional<FString>(FString(TEXT("5"))));
    EXPECT_EQ(Number->Scope, ERZ_ConsoleStateScope::Local);
    EXPECT_TRUE(Number->bStoredArgument);
    EXPECT_EQ(Number->ActorClass.Get(), AActor::StaticClass());
    // Called as a separate statement, outside any chain, to show that Local did not lock the
    // scope.
    Number->OnServer();
    EXPECT_EQ(Number->Scope, ERZ_ConsoleStateScope::Server);

    // A command keeps its own copy of everything the calls set.
    URZ_ConsoleCommandBuilder* Command = NewObject<URZ_ConsoleCommandBuilder>();
    // Label changes the original builder before State receives it, so the label has to show up on
    // the copy as well.
    Command->State(Number->Label(TEXT("Count")));
    ASSERT_EQ(Command->States.Num(), 1);
    const URZ_ConsoleStateBuilder* Copy = Command->States[0];
    // A different object with equal fields: State stores a duplicate and not the pointer it was
    // given.
    EXPECT_NE(Copy, Number);
    EXPECT_EQ(Copy->Baseline, Number->Baseline);
    EXPECT_EQ(Copy->Scope, ERZ_ConsoleStateScope::Server);
    EXPECT_TRUE(Copy->bStoredArgument);
    EXPECT_EQ(Copy->ActorClass.Get(), AActor::StaticClass());
    EXPECT_EQ(Copy->DisplayLabel, TEXT("Count"));
}

TEST(ConsoleStateScript, TheContextKeepsTheLastReport)
{
    URZ_ConsoleStateContext* Context = NewObject<URZ_ConsoleStateContext>();
    // 200 characters exceed the 160 that a reported value keeps, so the check below expects the
    // first 160 of them.
    const FString Long = FString::ChrN(200, TEXT('x'));
    Context->Text(Long);
    EXPECT_TRUE(Context->bHasValue);
    EXPECT_EQ(Context->ReportedKind, ERZ_ConsoleStateKind::Text);
    EXPECT_EQ(Context->Value, Long.Left(160));

    // Replaces the text report completely. A reported whole number is written with a decimal,
    // "1.0", unlike the "0" the Number factory declares.
    Context->Number(1.0);
    EXPECT_TRUE(Context->bHasValue);
    EXPECT_EQ(Context->Value, TEXT("1.0"));

    // None of these can be shown as a value. The report before the loop left bHasValue true, so
    // the first round also proves that a non-finite number clears it, while Value still holds some
    // text to give as the reason.
    const double NotFinite[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
    for (double Value : NotFinite)
    {
        Context->Number(Value);
        EXPECT_FALSE(Context->bHasValue) << Value;
        EXPECT_EQ(Context->ReportedKind, ERZ_ConsoleStateKind::Number);
        EXPECT_FALSE(Context->Value.IsEmpty());
    }

    // Unavailable does not set a kind of its own: Boolean reported last, so its kind stays while
    // the value is withdrawn. The 170-character reason is cut to the same 160 as a text value.
    Context->Boolean(true);
    Context->Unavailable(FString::ChrN(170, TEXT('r')));
    EXPECT_FALSE(Context->bHasValue);
    EXPECT_EQ(Context->ReportedKind, ERZ_ConsoleStateKind::Boolean);
    EXPECT_EQ(Context->Value.Len(), 160);

    // A finite default is stored as text. An infinite one does not leave the earlier "2.5"
    // standing but removes it, so the state falls back to having no reported default.
    Context->DefaultNumber(2.5);
    EXPECT_EQ(Context->DefaultValue, TOptional<FString>(FString(TEXT("2.5"))));
    Context->DefaultNumber(std::numeric_limits<double>::infinity());
    EXPECT_FALSE(Context->DefaultValue.IsSet());
}

namespace
{
// What the reader of "Script.Level" reports this time.
struct FTwLevelReport
{
    double Value = 0.0;
    // While unset, ReadLevel reports no default and the declared "0" applies.
    TOptional<double> Default;
};
// Shared between the test and ReadLevel, which is called by name on an object the test never
// holds; changing it between passes changes what the next read reports.
FTwLevelReport GLevel;
}

class UTwStateScriptCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwStateScriptCheat, URZ_ConsoleCheat)

public:
    UTwStateScriptCheat() = default;
    // The strings given to ExecuteByName and ReadByName must match the names registered with
    // IMPLEMENT_CLASS below, since the functions are bound by name and not by pointer.
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.StateScript.Level"))->Local()->ExecuteByName(TEXT("Run"));
        Command->State(URZ_ConsoleState::Number(TEXT("Script.Level"))
                           ->Label(TEXT("Level"))
                           ->Category(ERZ_ConsoleStateCategory::Networking)
                           ->ReadByName(TEXT("ReadLevel")));
    }
    void Run(URZ_ConsoleExecution*) {}
    void ReadLevel(URZ_ConsoleStateContext* Context) const
    {
        if (GLevel.Default) Context->DefaultNumber(*GLevel.Default);
        Context->Number(GLevel.Value);
    }
};
IMPLEMENT_CLASS(UTwStateScriptCheat)
    .Function("Run", &ThisClass::Run, FUNC_None, {"Context"})
    .Function("ReadLevel", &ThisClass::ReadLevel, FUNC_Const, {"Context"});

// The sampler compares a Number state with the default its reader reports, else the factory's "0",
// and lists a non-finite number as unavailable with the number's text as the reason.
TEST(ConsoleStateScript, ANumberStateComparesWithTheReportedDefault)
{
    // Clears whatever an earlier run in the same process left in the shared report.
    GLevel = {};
    // Built from this one class, so "Script.Level" is the one declared state that the passes look
    // for.
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwStateScriptCheat::StaticClass()}));
    ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("StateScriptMap")));
    World->InitWorld();
    World->InitializeActorsForPlay(FURL(TEXT("StateScriptMap")));
    World->BeginPlay();
    APlayerController* Player = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
    ASSERT_NE(Player, nullptr);

    double Time = 10.0;
    FRZ_ConsoleStateSampler Sampler;
    // Reads Time by reference, so the sampler sees each step the test makes. Time is declared
    // before Sampler and therefore outlives it.
    Sampler.Clock = [&Time] { return Time; };
    // The category's enum value is its bit position in the mask.
    const uint32 Mask = 1u << static_cast<uint32>(ERZ_ConsoleStateCategory::Networking);
    // Each pass a second later, so every item is read again.
    auto Pass = [&] {
        // Many calls at one clock time let a pass that is spread over several calls finish before
        // the result is looked up. The returned pointer leads into the sampler's own list, so use
        // it before the next Pass.
        for (int32 Call = 0; Call < 100; ++Call) Sampler.Sample(Player, Mask, false);
        Time += FRZ_ConsoleStateSampler::ResampleSeconds;
        return Sampler.GetEntries().FindByPredicate([](const FRZ_ConsoleStateEntry& Entry) { return Entry.Id == TEXT("Script.Level"); });
    };

    EXPECT_EQ(Pass(), nullptr) << "0 is the factory's default";
    GLevel.Value = 3.0;
    // 3.0 differs from the declared "0", so the state is now listed.
    const FRZ_ConsoleStateEntry* Entry = Pass();
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->Label, TEXT("Level"));
    EXPECT_EQ(Entry->Value, TEXT("3.0"));
    EXPECT_EQ(Entry->DefaultValue, TEXT("0"));
    EXPECT_TRUE(Entry->bAvailable);

    // The value is still 3.0 and still differs from "0", so its disappearance can only come from
    // the reported default.
    GLevel.Default = 3.0;
    EXPECT_EQ(Pass(), nullptr) << "the reported default replaces the declared one";

    // The default stays at 3.0. An unavailable state is listed with its reason in Detail, and
    // Value holds a fixed word instead of the number.
    GLevel.Value = std::numeric_limits<double>::infinity();
    Entry = Pass();
    ASSERT_NE(Entry, nullptr);
    EXPECT_FALSE(Entry->bAvailable);
    EXPECT_EQ(Entry->Value, TEXT("Unavailable"));
    EXPECT_EQ(Entry->Detail, FString::SanitizeFloat(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(Entry->Detail.IsEmpty());

    // The registry goes first, then the world, and the collection comes last so that it can free
    // what both have let go.
    URZ_ConsoleRegistry::Reset();
    World->DestroyWorld(false);
    CollectGarbage();
}

namespace
{
// Each entry pairs a class with a snippet, in which Self stands for an object of that class.
// Together they cover the factories, the chaining calls with a null actor class among them, and
// the readable fields.
const FScriptReachEntry StateReach[] = {
    {"URZ_ConsoleStateBuilder", "URZ_ConsoleStateBuilder@ A = RZ_ConsoleState::Number(FName(\"N\")).Default(\"1\").Local().OnServer();"},
    {"URZ_ConsoleStateBuilder", "URZ_ConsoleStateBuilder@ B = RZ_ConsoleState::Text(FName(\"T\")).StoredArgument().Actors(null);"},
    {"URZ_ConsoleStateBuilder", "URZ_ConsoleStateBuilder@ C = RZ_ConsoleState::CVar(); FName Id = Self.Id; FString L = Self.DisplayLabel;"},
    {"URZ_ConsoleStateBuilder", "ERZ_ConsoleStateKind K = Self.Kind; bool bV = Self.bValid; bool bS = Self.bStoredArgument; FName R = Self.Reader;"},
    {"URZ_ConsoleStateBuilder", "ERZ_ConsoleStateScope S = Self.Scope;"},
    {"URZ_ConsoleStateContext", "Self.Number(1.0); Self.DefaultNumber(2.0); Self.Text(\"t\"); APlayerController@ P = Self.Player; AActor@ A = Self.Actor;"},
};
}

// Passes on what CompileScriptReach returns; no value that a snippet would produce is checked
// here.
TEST(ConsoleStateScript, ScriptsReachTheFactoriesChainingCallsAndFields)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("StateReach"), StateReach));
}
