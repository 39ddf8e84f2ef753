// Creating dialogue instances: the checks, the records of who takes part, subtitle durations.

#include "DialogueTestGraph.h"
#include "Dialogue/RZ_DialogueSubsystem.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Runs the subsystem of a real world with a one-line dialogue that expects the gnome, the trader
// and the guard. The elder is not expected, which lets the tests use that tag for an extra
// participant.
class FDialogueSubsystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        Subsystem = URZ_DialogueSubsystem::Get(World);
        ASSERT_NE(Subsystem, nullptr);
        FDialogueTestGraph::Link(Graph->Start, Graph->Content(DialogueTestTags::Gnome, {TEXT("Hi")}));
        Graph->Asset->ExpectedParticipants.AddTag(DialogueTestTags::Gnome);
        Graph->Asset->ExpectedParticipants.AddTag(DialogueTestTags::Trader);
        Graph->Asset->ExpectedParticipants.AddTag(DialogueTestTags::Guard);
    }
    void TearDown() override
    {
        // The graph has to go before the loop exits; as a member it would otherwise outlive the
        // loop.
        Graph.reset();
        Loop.Exit();
    }
    // Spawns an actor that takes part under the given tag. The tag is set after spawning, so it
    // must be in place before the actor is passed to CreateDialogueInstance, which compares it
    // with the expected ones.
    AActor* Participant(FGameplayTag Tag)
    {
        ADialogueTestParticipant* Actor = World->SpawnActor<ADialogueTestParticipant>();
        Actor->Tag = Tag;
        return Actor;
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_DialogueSubsystem* Subsystem = nullptr;
    std::unique_ptr<FDialogueTestGraph> Graph = std::make_unique<FDialogueTestGraph>(TEXT("SubsystemTest"));
};
}

TEST_F(FDialogueSubsystemTest, EveryCheckRefusesWithItsReasonAndLeavesNoInstance)
{
    AActor* Gnome = Participant(DialogueTestTags::Gnome);
    AActor* Trader = Participant(DialogueTestTags::Trader);
    AActor* Guard = Participant(DialogueTestTags::Guard);
    AActor* Elder = Participant(DialogueTestTags::Elder);
    // A plain actor does not implement the participant interface, though it is otherwise a valid
    // actor.
    AActor* Plain = World->SpawnActor<AActor>();
    AActor* Dying = Participant(DialogueTestTags::Elder);
    // The pointer stays non-null after Destroy, so this case checks that validity is tested and
    // not just null.
    Dying->Destroy();
    // A new asset whose compilation state is left at its default, so it counts as not compiled.
    URZ_Dialogue* Uncompiled = NewObject<URZ_Dialogue>();
    URZ_Dialogue* Warned = NewObject<URZ_Dialogue>();
    // A compilation that ended with warnings is refused just like a missing one.
    Warned->CompilationState = ERZ_CompilationState::Warning;

    struct FCase
    {
        const TCHAR* Name;
        URZ_Dialogue* Dialogue;
        UClass* Class;
        TArray<AActor*> Participants;
        const TCHAR* Message;
    };
    // The rows also fix the order of the checks. {Gnome, nullptr} and {Gnome, Plain} both lack the
    // trader and the guard, yet the message expected is about the invalid actor or the missing
    // interface, so those checks must come before the one for expected participants.
    const FCase Cases[] = {
        {TEXT("no class"), Graph->Asset, nullptr, {Gnome, Trader, Guard}, TEXT("Cannot create a dialogue instance with invalid class.")},
        {TEXT("not an instance"), Graph->Asset, AActor::StaticClass(), {Gnome, Trader, Guard}, TEXT("Cannot create a dialogue instance with invalid class.")},
        {TEXT("no dialogue"), nullptr, ARZ_DialogueInstance::StaticClass(), {Gnome}, TEXT("Trying to start a dialogue with no dialogue specified")},
        {TEXT("nobody"), Graph->Asset, ARZ_DialogueInstance::StaticClass(), {}, TEXT("with no participants specified")},
        {TEXT("uncompiled"), Uncompiled, ARZ_DialogueInstance::StaticClass(), {Gnome}, TEXT("but it is not validly compiled")},
        {TEXT("warning"), Warned, ARZ_DialogueInstance::StaticClass(), {Gnome}, TEXT("but it is not validly compiled")},
        {TEXT("null participant"), Graph->Asset, ARZ_DialogueInstance::StaticClass(), {Gnome, nullptr}, TEXT("we contain invalid participants")},
        {TEXT("dying participant"), Graph->Asset, ARZ_DialogueInstance::StaticClass(), {Gnome, Dying}, TEXT("we contain invalid participants")},
        {TEXT("no interface"), Graph->Asset, ARZ_DialogueInstance::StaticClass(), {Gnome, Plain},
         TEXT("that does not implement IRZ_DialogueParticipantInterface")},
        {TEXT("missing the guard"), Graph->Asset, ARZ_DialogueInstance::StaticClass(), {Gnome, Trader},
         TEXT("but we're missing participants that the dialogue expects.")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FLogCapture Capture;
        EXPECT_EQ(Subsystem->CreateDialogueInstance(Case.Dialogue, Case.Class, nullptr, Case.Participants), nullptr);
        EXPECT_TRUE(Capture.Contains(Case.Message, ELogVerbosity::Error));
        // The bad class rows come first, when there may be no record yet for Last() to return, so
        // they stop before the check on records.
        if (Case.Class == nullptr || Case.Class == AActor::StaticClass()) continue;
        // Checked refusals are still recorded, with no instance; lookups skip them.
        EXPECT_EQ(Subsystem->GetDialogueInstances().Last().Instance.Get(), nullptr);
    }
    // The gnome was named in the refused requests, but their records hold no instance, so none of
    // them answers for it.
    EXPECT_EQ(Subsystem->GetDialogueInstanceForActor(Gnome), nullptr);

    // Every expected tag present, and one more: accepted.
    APlayerController* Leader = World->SpawnActor<APlayerController>();
    ARZ_DialogueInstance* Instance =
        Subsystem->CreateDialogueInstance(Graph->Asset, ARZ_DialogueInstance::StaticClass(), Leader, {Gnome, Trader, Guard, Elder});
    ASSERT_NE(Instance, nullptr);
    EXPECT_EQ(Instance->GetOwner(), Leader);
    EXPECT_EQ(Instance->Context.DialogueInstance, Instance);
    EXPECT_EQ(Instance->Context.Dialogue, Graph->Asset);
    EXPECT_EQ(Instance->Context.PrimaryPlayer, Leader);
    // The unexpected elder is kept in the context along with the three expected participants.
    EXPECT_EQ(Instance->Context.Participants.Num(), 4);
    // Creating an instance only prepares it; StartDialogue is a separate step.
    EXPECT_FALSE(Instance->HasStarted());
}

TEST_F(FDialogueSubsystemTest, RecordsListEachParticipantOnceAndLookupsSkipEndedInstances)
{
    AActor* Gnome = Participant(DialogueTestTags::Gnome);
    AActor* Trader = Participant(DialogueTestTags::Trader);
    AActor* Guard = Participant(DialogueTestTags::Guard);
    const TSubclassOf<ARZ_DialogueInstance> Class = ARZ_DialogueInstance::StaticClass();
    // The gnome is passed twice. Its record should keep the first mention and drop the second,
    // giving gnome, trader, guard: three entries from four arguments.
    ARZ_DialogueInstance* First = Subsystem->CreateDialogueInstance(Graph->Asset, Class, nullptr, {Gnome, Trader, Gnome, Guard});
    ARZ_DialogueInstance* Second = Subsystem->CreateDialogueInstance(Graph->Asset, Class, nullptr, {Trader, Guard, Gnome});
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    // This refers into the subsystem's list, so it is read only here, before finishing an instance
    // takes a record out.
    const FRZ_DialogueInstanceRecord& Record = Subsystem->GetDialogueInstances()[0];
    ASSERT_EQ(Record.Participants.Num(), 3);
    EXPECT_EQ(Record.Participants[0].Get(), Gnome);
    EXPECT_EQ(Record.Participants[1].Get(), Trader);
    EXPECT_EQ(Record.Participants[2].Get(), Guard);
    // Both instances list the trader, and the one created earlier answers.
    EXPECT_EQ(Subsystem->GetDialogueInstanceForActor(Trader), First);

    // The first finishes: its participants are found in the second one.
    First->StartDialogue();
    First->FinishDialogue(true);
    EXPECT_EQ(Subsystem->GetDialogueInstanceForActor(Trader), Second);
    // The second is destroyed without finishing: its record stays and is skipped.
    Second->Destroy();
    // Finishing took the first record out; destroying the second instance did not remove its
    // record, so one is left. Its instance no longer resolves, which is why the lookup below finds
    // nothing.
    EXPECT_EQ(Subsystem->GetDialogueInstances().Num(), 1);
    EXPECT_EQ(Subsystem->GetDialogueInstanceForActor(Trader), nullptr);
    EXPECT_EQ(Subsystem->GetDialogueInstanceForActor(nullptr), nullptr);
}

TEST_F(FDialogueSubsystemTest, ASubtitleLastsItsCharactersAtTwelveASecond)
{
    const struct
    {
        const TCHAR* Text;
        double Seconds;
    } Cases[] = {{TEXT(""), 0.0}, {TEXT("Hi"), 2.0 / 12.0}, {TEXT("This line has thirty letters.."), 2.5}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        EXPECT_DOUBLE_EQ(Subsystem->GetSubtitleDuration(FText::FromString(Case.Text)), Case.Seconds);
    }
}

namespace
{
// The dots in a gameplay tag form a hierarchy, which makes this a child of Test.Dialogue.Gnome. An
// ordinary tag match would accept it for its parent; an exact one does not.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_YoungGnome, "Test.Dialogue.Gnome.Young");
}

TEST_F(FDialogueSubsystemTest, AnExpectedParticipantIsMatchedByItsExactTagOnly)
{
    // A participant whose tag lies under an expected one does not stand in for it.
    AActor* Young = Participant(TAG_YoungGnome);
    AActor* Trader = Participant(DialogueTestTags::Trader);
    AActor* Guard = Participant(DialogueTestTags::Guard);
    const TSubclassOf<ARZ_DialogueInstance> Class = ARZ_DialogueInstance::StaticClass();
    {
        // The inner scope ends this capture before the accepted request is made.
        FLogCapture Capture;
        EXPECT_EQ(Subsystem->CreateDialogueInstance(Graph->Asset, Class, nullptr, {Young, Trader, Guard}), nullptr);
        EXPECT_TRUE(Capture.Contains(TEXT("but we're missing participants that the dialogue expects."), ELogVerbosity::Error));
    }
    // The same three actors with a true gnome added are accepted, so the young gnome is no
    // obstacle in itself; it just does not fill the gnome's place.
    EXPECT_NE(Subsystem->CreateDialogueInstance(Graph->Asset, Class, nullptr, {Young, Trader, Guard, Participant(DialogueTestTags::Gnome)}), nullptr);
}

TEST_F(FDialogueSubsystemTest, AFinishedInstanceLeavesTheOtherRecordsInCreationOrder)
{
    // The first record that lists an actor answers for it, so the order of what is left matters.
    AActor* Gnome = Participant(DialogueTestTags::Gnome);
    AActor* Trader = Participant(DialogueTestTags::Trader);
    AActor* Guard = Participant(DialogueTestTags::Guard);
    const TSubclassOf<ARZ_DialogueInstance> Class = ARZ_DialogueInstance::StaticClass();
    // All three instances have the same participants, so only the order of the records decides
    // which one a lookup returns.
    ARZ_DialogueInstance* First = Subsystem->CreateDialogueInstance(Graph->Asset, Class, nullptr, {Gnome, Trader, Guard});
    ARZ_DialogueInstance* Second = Subsystem->CreateDialogueInstance(Graph->Asset, Class, nullptr, {Gnome, Trader, Guard});
    ARZ_DialogueInstance* Third = Subsystem->CreateDialogueInstance(Graph->Asset, Class, nullptr, {Gnome, Trader, Guard});
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    ASSERT_NE(Third, nullptr);
    First->StartDialogue();
    // Finishing takes record 0 out of [First, Second, Third]. Filling the gap with the last record
    // would leave [Third, Second] and the gnome would be found in Third; the removal has to shift
    // the rest down to [Second, Third].
    First->FinishDialogue(true);
    ASSERT_EQ(Subsystem->GetDialogueInstances().Num(), 2);
    EXPECT_EQ(Subsystem->GetDialogueInstances()[0].Instance.Get(), Second);
    EXPECT_EQ(Subsystem->GetDialogueInstances()[1].Instance.Get(), Third);
    EXPECT_EQ(Subsystem->GetDialogueInstanceForActor(Gnome), Second);
}
