// What scripts reach of the dialogue: the context and line records, the instance's operations,
// state and events, the subsystem, and the script bases' events. A script leads a dialogue in a
// running game: it hears each line and the end, reads the line being spoken and advances.

#include "Dialogue/RZ_DialogueSubsystem.h"
#include "DialogueTestGraph.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
// The context, the script condition's and action's events, the instance's events, state, line and
// functions with its remote calls, and the subsystem's two script calls.
const FScriptNameEntry DialogueNames[] = {
    {"FRZ_DialogueContext", "World", EScriptName::Property},
    {"FRZ_DialogueContext", "PrimaryPlayer", EScriptName::Property},
    {"FRZ_DialogueContext", "Dialogue", EScriptName::Property},
    {"FRZ_DialogueContext", "DialogueInstance", EScriptName::Property},
    {"FRZ_DialogueContext", "Participants", EScriptName::Property},
    {"URZ_DialogueConditionAngelscriptBase", "K2_DoesConditionPass", EScriptName::Override},
    {"URZ_DialogueConditionAngelscriptBase", "K2_Validate", EScriptName::Override},
    {"URZ_DialogueActionAngelscriptBase", "K2_ApplyAction", EScriptName::Override},
    {"URZ_DialogueActionAngelscriptBase", "K2_DescribeAction", EScriptName::Override},
    {"URZ_DialogueActionAngelscriptBase", "K2_Validate", EScriptName::Override},
    {"ARZ_DialogueInstance", "OnDialogueResumed", EScriptName::Event},
    {"ARZ_DialogueInstance", "OnDialogueInterrupted", EScriptName::Event},
    {"ARZ_DialogueInstance", "OnDialogueFinished", EScriptName::Event},
    {"ARZ_DialogueInstance", "OnDialogueNodeAdvanced", EScriptName::Event},
    {"ARZ_DialogueInstance", "OnDialogueLineStartedDelegate", EScriptName::Event},
    {"ARZ_DialogueInstance", "OnDialogueLineEndedDelegate", EScriptName::Event},
    {"ARZ_DialogueInstance", "LocalPlayerController", EScriptName::Property},
    {"ARZ_DialogueInstance", "StartDialogue", EScriptName::Function},
    {"ARZ_DialogueInstance", "InterruptDialogue", EScriptName::Function},
    {"ARZ_DialogueInstance", "ResumeDialogue", EScriptName::Function},
    {"ARZ_DialogueInstance", "ResetDialogue", EScriptName::Function},
    {"ARZ_DialogueInstance", "RegisterChoice", EScriptName::Function},
    {"ARZ_DialogueInstance", "GetCurrentDialogueLine", EScriptName::Function},
    {"ARZ_DialogueInstance", "GetDialogueContext", EScriptName::Function},
    {"ARZ_DialogueInstance", "HasStarted", EScriptName::Function},
    {"ARZ_DialogueInstance", "IsActive", EScriptName::Function},
    {"ARZ_DialogueInstance", "IsInterrupted", EScriptName::Function},
    {"ARZ_DialogueInstance", "HasEnded", EScriptName::Function},
    {"ARZ_DialogueInstance", "Server_StartDialogue", EScriptName::Function},
    {"ARZ_DialogueInstance", "Server_AdvanceDialogue", EScriptName::Function},
    {"ARZ_DialogueInstance", "Server_InterruptDialogue", EScriptName::Function},
    {"ARZ_DialogueInstance", "Server_ResumeDialogue", EScriptName::Function},
    {"ARZ_DialogueInstance", "Server_ResetDialogue", EScriptName::Function},
    {"FRZ_DialogueState", "bStarted", EScriptName::Property},
    {"FRZ_DialogueState", "bActive", EScriptName::Property},
    {"FRZ_DialogueState", "bInterrupted", EScriptName::Property},
    {"FRZ_DialogueState", "bFinished", EScriptName::Property},
    {"FRZ_DialogueState", "SpeakingLineIndex", EScriptName::Property},
    {"FRZ_DialogueState", "DialoguePath", EScriptName::Property},
    {"FRZ_DialogueLineContext", "Speaker", EScriptName::Property},
    {"FRZ_DialogueLineContext", "SpeakerName", EScriptName::Property},
    {"FRZ_DialogueLineContext", "Line", EScriptName::Property},
    {"FRZ_DialogueLineContext", "Duration", EScriptName::Property},
    {"FRZ_DialogueLineContext", "Choices", EScriptName::Property},
    {"URZ_DialogueSubsystem", "CreateDialogueInstance", EScriptName::Function},
    {"URZ_DialogueSubsystem", "GetSubtitleDuration", EScriptName::Function},
};
// Lets the many rows about the instance below share one spelling of its type name.
constexpr const char* Instance = "ARZ_DialogueInstance";
// Each row pairs a type with script statements in which Self is an object of that type. Where
// DialogueNames checks that a name is there, these rows also pin its type, because each value is
// assigned to a typed local and each call passes typed arguments. They also cover the line,
// animation, audio and choice records, which DialogueNames does not list. A member that is renamed
// or changes its type needs its row changed too.
const FScriptReachEntry DialogueReach[] = {
    {"FRZ_DialogueContext", "UWorld@ W = Self.World; APlayerController@ P = Self.PrimaryPlayer; URZ_Dialogue@ D = Self.Dialogue;"},
    {"FRZ_DialogueContext", "ARZ_DialogueInstance@ I = Self.DialogueInstance; int N = Self.Participants.length();"},
    {"FRZ_DialogueLineContext", "FGameplayTag S = Self.Speaker; FText N = Self.SpeakerName; FRZ_DialogueLine L = Self.Line; double D = Self.Duration; int C = Self.Choices.length();"},
    {"FRZ_DialogueLine", "FText T = Self.Line; int A = Self.Animations.length(); int N = Self.Audio.length();"},
    {"FRZ_DialogueAnimation", "FGameplayTag T = Self.AnimationTarget; FGameplayTag A = Self.AnimationTag; FName S = Self.AnimationSectionName;"},
    {"FRZ_DialogueAnimation", "ERZ_DialogueAnimationLineEndMode M = Self.LineEndMode; FName E = Self.LineEndSection;"},
    {"FRZ_DialogeAudio", "FGameplayTag T = Self.AudioTarget; USoundBase@ S = Self.Audio;"},
    {"FRZ_DialogueChoice", "FText T = Self.ChoiceText;"},
    {"FRZ_DialogueState", "bool B = Self.bStarted || Self.bActive || Self.bInterrupted || Self.bFinished; int L = Self.SpeakingLineIndex + Self.DialoguePath.length();"},
    {Instance, "bool B = Self.StartDialogue() && Self.InterruptDialogue() && Self.ResumeDialogue(); Self.ResetDialogue(); Self.RegisterChoice(1, false);"},
    {Instance, "FRZ_DialogueLineContext L = Self.GetCurrentDialogueLine(); FRZ_DialogueContext C = Self.GetDialogueContext();"},
    {Instance, "bool B = Self.HasStarted() || Self.IsActive() || Self.IsInterrupted() || Self.HasEnded();"},
    {Instance, "Self.Server_StartDialogue(); Self.Server_AdvanceDialogue(0, true); Self.Server_InterruptDialogue(); Self.Server_ResumeDialogue(); Self.Server_ResetDialogue();"},
    {Instance, "FRZ_DialogueContext C = Self.Context; FRZ_DialogueState S = Self.State; int N = Self.Choices.length(); APlayerController@ P = Self.LocalPlayerController;"},
    {Instance, "Self.OnDialogueResumed.AddUFunction(null, FName(\"X\")); Self.OnDialogueInterrupted.AddUFunction(null, FName(\"X\"));"},
    {Instance, "Self.OnDialogueFinished.AddUFunction(null, FName(\"X\")); Self.OnDialogueNodeAdvanced.AddUFunction(null, FName(\"X\"));"},
    {Instance, "Self.OnDialogueLineStartedDelegate.AddUFunction(null, FName(\"X\")); Self.OnDialogueLineEndedDelegate.AddUFunction(null, FName(\"X\"));"},
    {"URZ_DialogueSubsystem", "array<AActor@> Who; ARZ_DialogueInstance@ I = Self.CreateDialogueInstance(null, RZ_DialogueInstance::StaticClass(), null, Who);"},
    {"URZ_DialogueSubsystem", "double D = Self.GetSubtitleDuration(FText());"},
};

// The script bases' events, each overridden by a script class.
const char* const DialogueOverrides = R"(
class UReachCondition : URZ_DialogueConditionAngelscriptBase
{
    bool K2_DoesConditionPass(const FRZ_DialogueContext&in ExecutionContext) const override { return ExecutionContext.World !is null; }
    void K2_Validate(FRZ_ValidationContext&out ValidationContext) const override {}
}
class UReachAction : URZ_DialogueActionAngelscriptBase
{
    void K2_ApplyAction(const FRZ_DialogueContext&in ExecutionContext) const override {}
    FText K2_DescribeAction() const override { return FText(); }
    void K2_Validate(FRZ_ValidationContext&out ValidationContext) const override {}
}
)";

// Hears the lines and the end of the dialogue it leads.
const char* const LeaderScript = R"(
class UDialogueLeader : UObject
{
    UPROPERTY() FString Heard;
    UPROPERTY() int Finished = 0;

    void LineStarted(ARZ_DialogueInstance@ Instance, const FRZ_DialogueLineContext&in LineContext)
    {
        Heard += LineContext.Line.Line.ToString() + ";";
    }
    void DialogueFinished(ARZ_DialogueInstance@ Instance)
    {
        Finished += 1;
    }
}

// Starts the dialogue, listens, and advances through every line; the number of advances made.
int Lead(ARZ_DialogueInstance@ Instance, UObject@ Leader)
{
    Instance.OnDialogueLineStartedDelegate.AddUFunction(Leader, FName("LineStarted"));
    Instance.OnDialogueFinished.AddUFunction(Leader, FName("DialogueFinished"));
    if (!Instance.StartDialogue() || !Instance.HasStarted()) return -1;
    int Advances = 0;
    while (!Instance.HasEnded() && Advances < 10)
    {
        Instance.Server_AdvanceDialogue(0, false);
        Advances += 1;
    }
    return Advances;
}
)";

// Gives a test a running engine loop and its world. The two reach tests do without it and are
// plain TESTs, since they only look at names and compile scripts.
class FDialogueScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If this fails, gtest skips the test body but still calls TearDown, so the loop's Exit is
        // reached either way.
        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
    }
    void TearDown() override
    {
        // The graph is released while the loop is still up. Left to its destructor, it would go
        // only when the fixture is destroyed, after Loop.Exit().
        Graph.reset();
        Loop.Exit();
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    // Built with the fixture, so before SetUp has started the loop; the test body then adds its
    // nodes and links.
    std::unique_ptr<FDialogueTestGraph> Graph = std::make_unique<FDialogueTestGraph>(TEXT("ScriptLeader"));
};
}

TEST(DialogueScripts, EveryNameDialoguesGiveScriptsIsReachable)
{
    // Comparing with an empty array, and not testing a flag, puts the names that are out of reach
    // into the failure message.
    EXPECT_EQ(FindNamesScriptsCannotReach(DialogueNames), TArray<FString>());
}

TEST(DialogueScripts, EveryNameTheDialogueGivesScriptsCompiles)
{
    // One host takes both modules, so they have to compile side by side under their different
    // module names.
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("DialogueReach"), DialogueReach));
    // The override keyword is what makes this a check: AngelScript rejects a method marked so when
    // the base class has none with the same signature. A changed parameter, reference direction,
    // return type or const on any of the five events therefore fails the load.
    EXPECT_TRUE(Host.LoadModuleSource(TEXT("DialogueOverrides"), TEXT("DialogueOverrides.as"), DialogueOverrides));
}

// Two lines of the gnome, then the trader's one: the script hears all three and the end once.
TEST_F(FDialogueScriptTest, AScriptLeadsADialogueAndHearsEachLineAndTheEnd)
{
    ADialogueTestParticipant* Gnome = World->SpawnActor<ADialogueTestParticipant>();
    ADialogueTestParticipant* Trader = World->SpawnActor<ADialogueTestParticipant>();
    ASSERT_NE(Gnome, nullptr);
    ASSERT_NE(Trader, nullptr);
    // The tags tie the actors to the nodes: a content node names its speaker by tag, and these two
    // match the speakers of Greeting and Answer.
    Gnome->Tag = DialogueTestTags::Gnome;
    Trader->Tag = DialogueTestTags::Trader;
    // Two lines in one node and no choices: the dialogue has to step from "Hello" to "Moss" inside
    // this node before it can move on to the next.
    URZ_DialogueContentNode* Greeting = Graph->Content(DialogueTestTags::Gnome, {TEXT("Hello"), TEXT("Moss")});
    URZ_DialogueContentNode* Answer = Graph->Content(DialogueTestTags::Trader, {TEXT("Bye")});
    FDialogueTestGraph::Link(Graph->Start, Greeting);
    // Nothing is linked behind Answer, so the advance after its only line ends the dialogue.
    FDialogueTestGraph::Link(Greeting, Answer);
    // No player leads this dialogue, so the null controller leaves it without a leading player.
    // The script drives it directly through the instance it is handed.
    ARZ_DialogueInstance* Dialogue = URZ_DialogueSubsystem::Get(World)->CreateDialogueInstance(
        Graph->Asset, ARZ_DialogueInstance::StaticClass(), nullptr, {Gnome, Trader});
    ASSERT_NE(Dialogue, nullptr);

    // Declared in the test body, so the host is destroyed before TearDown exits the loop.
    FScriptHost Host;
    // The module holds both the listener class and the free function Lead. Lead binds the listener
    // before it calls StartDialogue, so no line can go by unheard. The binding is by method name,
    // so the names given to AddUFunction must stay equal to the methods of UDialogueLeader.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Leader"), TEXT("Leader.as"), LeaderScript));
    UClass* LeaderClass = Host.FindScriptClass(TEXT("UDialogueLeader"));
    ASSERT_NE(LeaderClass, nullptr);
    // The class exists only in script, so C++ holds its object as a plain UObject and later reads
    // its fields by reflection.
    UObject* Leader = NewObject<UObject>(World, LeaderClass);
    // The function is picked by its declaration, which has to agree with the script's, and the
    // arguments follow in the same order. Lead loops without ticking the world, so each
    // Server_AdvanceDialogue must have taken effect by the time it returns; otherwise HasEnded
    // would stay false and the loop would run to its limit of 10.
    const TOptional<int32> Advances = RunScriptIntFunction(Host, TEXT("Leader"), "int Lead(ARZ_DialogueInstance@, UObject@)", {Dialogue, Leader});

    // The first advance leaves the start node and speaks "Hello", the second speaks "Moss", the
    // third "Bye", and the fourth ends the dialogue. Lead returns -1 if the dialogue does not
    // start, and 10 if it never ends. An optional without a value also differs from 4, so a call
    // that yields no result fails here too.
    EXPECT_EQ(Advances, TOptional<int32>(4)) << "three lines, then the end";
    EXPECT_TRUE(Dialogue->HasEnded());
    // CastField gives null when the property is missing or of another type, so the assertions
    // below guard the reads through these pointers. The script's FString and int must remain an
    // FStrProperty and an FIntProperty.
    const FStrProperty* Heard = CastField<FStrProperty>(LeaderClass->FindPropertyByName(TEXT("Heard")));
    const FIntProperty* Finished = CastField<FIntProperty>(LeaderClass->FindPropertyByName(TEXT("Finished")));
    ASSERT_NE(Heard, nullptr);
    ASSERT_NE(Finished, nullptr);
    // LineStarted adds a semicolon after each line, so this one string checks the order, the
    // number and the text of the lines.
    EXPECT_EQ(*Heard->ContainerPtrToValuePtr<FString>(Leader), FString(TEXT("Hello;Moss;Bye;")));
    // The script counts and does not just set a flag, so an end announced twice would show as 2.
    EXPECT_EQ(*Finished->ContainerPtrToValuePtr<int32>(Leader), 1);
}
