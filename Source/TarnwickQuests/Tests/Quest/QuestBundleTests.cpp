/*
 * Checks which dialogue a quest bundle gives for the replicated state of its quests, when its own
 * conditions block it, and how a provider component walks its bundles. The fixture registers small
 * quests with the world's quest state subsystem and writes their state straight into the
 * replication actor's tag lists, so no quest has to be played. The outcomes are told apart by
 * comparing dialogue pointers. A condition and a bundle with settable answers record what they
 * were asked with, which lets the tests check order and early exits too.
 */
#include "GameFramework/Actor.h"
#include "GameplayTagsManager.h"
#include "Quest/RZ_CharacterQuestBundle.h"
#include "Dialogue/RZ_Dialogue.h"
#include "Quest/RZ_QuestTypes.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

// A condition whose answer the test sets; it records the world it was asked with.
class UQuestBundleTestCondition : public URZ_QuestStartCondition
{
    DECLARE_CLASS(UQuestBundleTestCondition, URZ_QuestStartCondition)

public:
    bool IsConditionMet(UWorld* World) const override
    {
        AskedWorld = World;
        ++Asked;
        return bHolds;
    }
    bool bHolds = true;
    // Mutable, because IsConditionMet is const and still has to record the call.
    mutable UWorld* AskedWorld = nullptr;
    mutable int32 Asked = 0;
};
IMPLEMENT_CLASS(UQuestBundleTestCondition);

// A bundle whose script-side answer is fixed; it records the context it was asked with.
class UQuestBundleTestScripted : public URZ_CharacterQuestBundle
{
    DECLARE_CLASS(UQuestBundleTestScripted, URZ_CharacterQuestBundle)

public:
    // Overriding the _Implementation function replaces the native lookup through the entries,
    // while callers still go through GetCurrentDialogue. With Answer left null the bundle stays
    // silent.
    URZ_Dialogue* GetCurrentDialogue_Implementation(UObject* WorldContextObject) override
    {
        AskedContexts.Add(WorldContextObject);
        return Answer;
    }
    URZ_Dialogue* Answer = nullptr;
    // An array and not a single pointer, so one comparison checks both how often the bundle was
    // asked and with which context.
    TArray<UObject*> AskedContexts;
};
IMPLEMENT_CLASS(UQuestBundleTestScripted);

namespace
{
// Each value names a combination of the replication actor's three tag lists, which SetState
// writes; Pending means that the quest is in none of them.
enum class EQuestState
{
    Pending,
    Active,
    ReadyForTurnIn,
    Completed,
};

class FQuestBundles : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        QuestState = World->GetSubsystem<URZ_QuestStateSubsystem>();
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // QuestState and Replication without checking them again.
        ASSERT_NE(QuestState, nullptr);
        QuestState->TryInitializeQuestState();
        // The actor is fetched only after TryInitializeQuestState; the helpers below write quest
        // states into it.
        Replication = URZ_QuestStateSubsystem::GetQuestReplicationActor(World);
        ASSERT_NE(Replication, nullptr);
        Context = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Start = Keep(NewObject<URZ_Dialogue>(GetTransientPackage(), TEXT("StartTalk")));
        Active = Keep(NewObject<URZ_Dialogue>(GetTransientPackage(), TEXT("ActiveTalk")));
        Finish = Keep(NewObject<URZ_Dialogue>(GetTransientPackage(), TEXT("FinishTalk")));
    }

    static FGameplayTag Tag(const TCHAR* Name)
    {
        // The name is registered first because requesting an unknown tag gives an empty one, and
        // the false argument keeps such a miss from raising an error. Asking for the same name
        // again gives an equal tag.
        UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
        return FGameplayTag::RequestGameplayTag(FName(Name), false);
    }

    // A known quest whose start conditions hold or not.
    URZ_QuestAsset* Quest(const TCHAR* TagName, bool bStartConditionsHold = true, const TCHAR* TypeName = TEXT("Test.QuestType.Main"))
    {
        URZ_QuestAsset* Asset = Keep(NewObject<URZ_QuestAsset>());
        Asset->QuestTag = Tag(TagName);
        Asset->QuestType = Tag(TypeName);
        // RegisterQuest refuses a quest whose graph is not marked as compiled, so this has to be
        // set before the call below.
        Asset->CompilationState = ERZ_CompilationState::Compiled;
        URZ_QuestStartNode* StartNode = NewObject<URZ_QuestStartNode>(Asset);
        Asset->StartNode = StartNode;
        // This one condition decides whether the quest may start. The test can reach it later
        // through the start node and flip it while the quest stays registered.
        UQuestBundleTestCondition* Condition = NewObject<UQuestBundleTestCondition>(StartNode);
        Condition->bHolds = bStartConditionsHold;
        StartNode->StartConditions.Add(Condition);
        // An EXPECT and not an ASSERT, since gtest's fatal assertions return without a value and
        // this function returns a pointer.
        EXPECT_TRUE(QuestState->RegisterQuest(Asset));
        return Asset;
    }

    void SetState(const URZ_QuestAsset* Asset, EQuestState State)
    {
        const FGameplayTag QuestTag = Asset->QuestTag;
        // The tag is taken out of all three lists first, so a quest can move from any state to any
        // other without traces of the old one.
        Replication->MutableActiveQuests().Remove(QuestTag);
        Replication->MutableQuestsReadyForTurnIn().Remove(QuestTag);
        Replication->MutableCompletedQuests().Remove(QuestTag);
        // A quest that is ready for turn-in also counts as active: its tag goes into two lists,
        // while an active or a completed quest is in one.
        if (State == EQuestState::Active || State == EQuestState::ReadyForTurnIn) Replication->MutableActiveQuests().Add(QuestTag);
        if (State == EQuestState::ReadyForTurnIn) Replication->MutableQuestsReadyForTurnIn().Add(QuestTag);
        if (State == EQuestState::Completed) Replication->MutableCompletedQuests().Add(QuestTag);
    }

    // Every entry gets the same three dialogues, so a result tells which state was seen but not
    // which entry gave it. Tests with several entries therefore put their quests in different
    // states. A null quest is allowed and gives an entry without one.
    FRZ_CharacterQuestBundleEntry Entry(URZ_QuestAsset* Asset) const
    {
        FRZ_CharacterQuestBundleEntry Result;
        Result.QuestAsset = Asset;
        Result.QuestStartDialogue = Start;
        Result.QuestActiveDialogue = Active;
        Result.QuestFinishDialogue = Finish;
        return Result;
    }

    // Entries keep the order of the list, which is their priority. An empty list makes a bundle
    // without entries.
    URZ_CharacterQuestBundle* Bundle(std::initializer_list<URZ_QuestAsset*> Quests)
    {
        URZ_CharacterQuestBundle* Result = Keep(NewObject<URZ_CharacterQuestBundle>());
        for (URZ_QuestAsset* Asset : Quests) Result->Entries.Add(Entry(Asset));
        return Result;
    }

    URZ_QuestStateSubsystem* QuestState = nullptr;
    ARZ_QuestReplicationActor* Replication = nullptr;
    AActor* Context = nullptr;
    URZ_Dialogue* Start = nullptr;
    URZ_Dialogue* Active = nullptr;
    URZ_Dialogue* Finish = nullptr;
};
}

TEST_F(FQuestBundles, AnEntryGivesTheDialogueOfItsQuestsReplicatedState)
{
    struct FCase
    {
        const TCHAR* Name;
        EQuestState State;
        bool bStartConditionsHold;
        // 0 none, 1 start, 2 active, 3 finish.
        int32 Expected;
    };
    const FCase Cases[] = {
        {TEXT("pending, may start"), EQuestState::Pending, true, 1},
        {TEXT("pending, may not start"), EQuestState::Pending, false, 0},
        {TEXT("active"), EQuestState::Active, true, 2},
        {TEXT("ready for turn-in"), EQuestState::ReadyForTurnIn, true, 3},
        {TEXT("completed"), EQuestState::Completed, true, 0},
    };
    // Expected is an index into this array: a quest ready for turn-in has 3 and so expects Finish,
    // a completed one has 0 and expects null.
    URZ_Dialogue* const Dialogues[] = {nullptr, Start, Active, Finish};
    int32 Index = 0;
    for (const FCase& Case : Cases)
    {
        // Each case gets a tag of its own, Rule0 to Rule4, so no case sees the state or the
        // registration of the one before.
        URZ_QuestAsset* Asset = Quest(*FString::Printf(TEXT("Test.Quest.Rule%d"), Index++), Case.bStartConditionsHold);
        SetState(Asset, Case.State);
        URZ_CharacterQuestBundle* Giver = Bundle({Asset});
        URZ_Dialogue* Expected = Dialogues[Case.Expected];
        // The same answer is expected from the single entry and from the whole bundle, since the
        // bundle has one entry and no conditions.
        EXPECT_EQ(Giver->GetDialogueFromEntry(Giver->Entries[0], Replication), Expected) << Case.Name;
        EXPECT_EQ(Giver->GetCurrentDialogue(Context), Expected) << Case.Name;
    }
}

TEST_F(FQuestBundles, AnEntryWithoutQuestTagOrReplicationGivesNothing)
{
    URZ_QuestAsset* Untagged = Keep(NewObject<URZ_QuestAsset>());
    URZ_CharacterQuestBundle* Giver = Bundle({Untagged});
    EXPECT_EQ(Giver->GetDialogueFromEntry(Giver->Entries[0], Replication), nullptr);
    EXPECT_EQ(Giver->GetDialogueFromEntry(Entry(nullptr), Replication), nullptr);

    // The quest is active and would give a dialogue, so a null answer can only come from the
    // missing replication actor.
    URZ_QuestAsset* Asset = Quest(TEXT("Test.Quest.NoActor"));
    SetState(Asset, EQuestState::Active);
    EXPECT_EQ(Giver->GetDialogueFromEntry(Entry(Asset), nullptr), nullptr);
}

TEST_F(FQuestBundles, AQuestThatMayNotStartFallsThroughToTheNextEntry)
{
    URZ_QuestAsset* Blocked = Quest(TEXT("Test.Quest.Blocked"), false);
    URZ_QuestAsset* Running = Quest(TEXT("Test.Quest.Running"));
    SetState(Running, EQuestState::Active);
    // Blocked is pending and its start condition fails, so it yields nothing and the active second
    // quest answers.
    URZ_CharacterQuestBundle* Giver = Bundle({Blocked, Running});
    EXPECT_EQ(Giver->GetCurrentDialogue(Context), Active);

    // Once the first quest may start, it decides (priority order).
    Cast<UQuestBundleTestCondition>(Blocked->GetStartNode()->StartConditions[0].Get())->bHolds = true;
    EXPECT_EQ(Giver->GetCurrentDialogue(Context), Start);
}

TEST_F(FQuestBundles, BundleConditionsGateTheDialogue)
{
    URZ_QuestAsset* Running = Quest(TEXT("Test.Quest.Gated"));
    SetState(Running, EQuestState::Active);
    URZ_CharacterQuestBundle* Giver = Bundle({Running});
    UQuestBundleTestCondition* First = NewObject<UQuestBundleTestCondition>(Giver);
    UQuestBundleTestCondition* Second = NewObject<UQuestBundleTestCondition>(Giver);
    Giver->Conditions = {First, Second};

    EXPECT_TRUE(Giver->AreConditionsMet(Context));
    // AreConditionsMet takes a context object, here an actor, and hands the condition the world
    // that object lives in.
    EXPECT_EQ(First->AskedWorld, World);
    EXPECT_EQ(Giver->GetCurrentDialogue(Context), Active);

    Second->bHolds = false;
    EXPECT_FALSE(Giver->AreConditionsMet(Context));
    // The quest itself is still active, so the missing dialogue comes from the bundle's conditions
    // alone.
    EXPECT_EQ(Giver->GetCurrentDialogue(Context), nullptr);

    // An unset condition slot fails the bundle too; the first failure stops the walk.
    Second->bHolds = true;
    Giver->Conditions = {nullptr, First};
    // First was already asked in the steps above, so the count before the call is kept: it must
    // not grow when the null slot ahead of First ends the walk.
    const int32 AskedBefore = First->Asked;
    EXPECT_FALSE(Giver->AreConditionsMet(Context));
    EXPECT_EQ(First->Asked, AskedBefore);

    // No world to ask in.
    Giver->Conditions.Reset();
    // An empty list of conditions holds. This true answer shows that the two false ones below come
    // from the context: null in one case, and in the other the bundle itself, which was made
    // outside any world.
    EXPECT_TRUE(Giver->AreConditionsMet(Context));
    EXPECT_FALSE(Giver->AreConditionsMet(nullptr));
    EXPECT_FALSE(Giver->AreConditionsMet(Giver));
}

TEST_F(FQuestBundles, CurrentDialogueNeedsEntriesAContextAndAReplicationActor)
{
    URZ_QuestAsset* Running = Quest(TEXT("Test.Quest.Needs"));
    SetState(Running, EQuestState::Active);
    // Each check takes away one thing that the lookup needs while the quest stays active.
    EXPECT_EQ(Bundle({})->GetCurrentDialogue(Context), nullptr);
    URZ_CharacterQuestBundle* Giver = Bundle({Running});
    EXPECT_EQ(Giver->GetCurrentDialogue(nullptr), nullptr);
    EXPECT_EQ(Giver->GetCurrentDialogue(Giver), nullptr);

    // This comes last because the actor is gone for the rest of the test.
    Replication->Destroy();
    EXPECT_EQ(URZ_QuestStateSubsystem::GetQuestReplicationActor(World), nullptr);
    EXPECT_EQ(Giver->GetCurrentDialogue(Context), nullptr);
}

TEST_F(FQuestBundles, AllQuestsOfATypeCompleted)
{
    const FGameplayTag Main = Tag(TEXT("Test.QuestType.Main"));
    const FGameplayTag Side = Tag(TEXT("Test.QuestType.Side"));
    URZ_QuestAsset* MainA = Quest(TEXT("Test.Quest.MainA"));
    URZ_QuestAsset* MainB = Quest(TEXT("Test.Quest.MainB"));
    URZ_QuestAsset* SideA = Quest(TEXT("Test.Quest.SideA"), true, TEXT("Test.QuestType.Side"));
    // This quest has a type but no tag, so its state cannot be looked up in the completed list,
    // and it has to count as not completed.
    URZ_QuestAsset* MainUntagged = Keep(NewObject<URZ_QuestAsset>());
    MainUntagged->QuestType = Main;
    SetState(MainA, EQuestState::Completed);
    SetState(MainB, EQuestState::Completed);
    SetState(SideA, EQuestState::Active);

    struct FCase
    {
        const TCHAR* Name;
        TArray<URZ_QuestAsset*> Quests;
        FGameplayTag Type;
        bool bExpected;
    };
    // Only quests of the asked type count. In the first row MainA and MainB are completed and
    // SideA, though active, is skipped, so the answer is true. With no quest of the type left to
    // check, the answer is true as well.
    const FCase Cases[] = {
        {TEXT("every main quest done, side ignored"), {MainA, SideA, MainB}, Main, true},
        {TEXT("the side quest is still active"), {MainA, SideA}, Side, false},
        {TEXT("no quest of that type"), {MainA, MainB}, Side, true},
        {TEXT("an entry without quest is ignored"), {nullptr, MainA}, Main, true},
        {TEXT("a quest of the type without tag"), {MainA, MainUntagged}, Main, false},
        {TEXT("no entries"), {}, Main, true},
    };
    for (const FCase& Case : Cases)
    {
        URZ_CharacterQuestBundle* Giver = Keep(NewObject<URZ_CharacterQuestBundle>());
        for (URZ_QuestAsset* Asset : Case.Quests) Giver->Entries.Add(Entry(Asset));
        EXPECT_EQ(Giver->AllQuestsOfTypeCompleted(Context, Case.Type), Case.bExpected) << Case.Name;
    }
    URZ_CharacterQuestBundle* Giver = Bundle({MainA});
    // MainA is completed, so this false and the one after Destroy come from the missing context
    // and the missing actor.
    EXPECT_FALSE(Giver->AllQuestsOfTypeCompleted(nullptr, Main));
    Replication->Destroy();
    EXPECT_FALSE(Giver->AllQuestsOfTypeCompleted(Context, Main));
    // A bundle without entries has nothing to look up, so it answers true even when the
    // replication actor is gone.
    EXPECT_TRUE(Bundle({})->AllQuestsOfTypeCompleted(Context, Main));
}

TEST_F(FQuestBundles, StartConditionsOfUnknownOrOpenQuests)
{
    EXPECT_FALSE(QuestState->AreQuestStartConditionsMet(Tag(TEXT("Test.Quest.Unknown"))));
    EXPECT_FALSE(QuestState->RegisterQuest(nullptr));
    EXPECT_FALSE(QuestState->RegisterQuest(Keep(NewObject<URZ_QuestAsset>())));
    // This quest is built up step by step, and the answers change as its parts are filled in.
    URZ_QuestAsset* Open = Keep(NewObject<URZ_QuestAsset>());
    Open->QuestTag = Tag(TEXT("Test.Quest.Open"));
    // Only a graph that compiled is taken.
    EXPECT_FALSE(QuestState->RegisterQuest(Open));
    Open->CompilationState = ERZ_CompilationState::Compiled;
    ASSERT_TRUE(QuestState->RegisterQuest(Open));
    // Without a start node there is nothing to meet; an empty list of conditions holds.
    EXPECT_FALSE(QuestState->AreQuestStartConditionsMet(Open->QuestTag));
    // The start node is attached after the registration and still counts, so the subsystem has to
    // read the asset at the time of the question.
    URZ_QuestStartNode* StartNode = NewObject<URZ_QuestStartNode>(Open);
    Open->StartNode = StartNode;
    EXPECT_TRUE(QuestState->AreQuestStartConditionsMet(Open->QuestTag));
    // An unset condition slot counts as a condition that fails, as it does in a bundle.
    StartNode->StartConditions.Add(nullptr);
    EXPECT_FALSE(QuestState->AreQuestStartConditionsMet(Open->QuestTag));
}

TEST_F(FQuestBundles, ClientsFindTheReplicatedActorAmongTheWorldsActors)
{
    // Only the net mode changes here. The actor from SetUp is still in the world, and a client has
    // to find that same one.
    World->SetNetMode(NM_Client);
    EXPECT_EQ(URZ_QuestStateSubsystem::GetQuestReplicationActor(Context), Replication);
    World->SetNetMode(NM_Standalone);
    EXPECT_EQ(URZ_QuestStateSubsystem::GetQuestReplicationActor(nullptr), nullptr);
}

TEST_F(FQuestBundles, ProviderKeepsBundlesOnceInTheOrderAdded)
{
    URZ_QuestProviderComponent* Provider = NewObject<URZ_QuestProviderComponent>(Context);
    URZ_CharacterQuestBundle* First = Bundle({});
    URZ_CharacterQuestBundle* Second = Bundle({});
    Provider->AddQuestBundle(First);
    Provider->AddQuestBundle(Second);
    Provider->AddQuestBundle(First);
    Provider->AddQuestBundle(nullptr);
    // Adding First again neither doubles nor moves it, and the null is not stored, so four calls
    // leave two bundles.
    EXPECT_EQ(Provider->QuestBundles, (TArray<TObjectPtr<URZ_CharacterQuestBundle>>{First, Second}));
    Provider->RemoveQuestBundle(First);
    EXPECT_EQ(Provider->QuestBundles, (TArray<TObjectPtr<URZ_CharacterQuestBundle>>{Second}));
}

TEST_F(FQuestBundles, ProviderAsksBundlesInOrderThenTheRumourWithItsOwner)
{
    AActor* Giver = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    URZ_QuestProviderComponent* Provider = NewObject<URZ_QuestProviderComponent>(Giver);
    Provider->RegisterComponent();
    UQuestBundleTestScripted* Silent = Keep(NewObject<UQuestBundleTestScripted>());
    UQuestBundleTestScripted* Talking = Keep(NewObject<UQuestBundleTestScripted>());
    UQuestBundleTestScripted* Rumour = Keep(NewObject<UQuestBundleTestScripted>());
    Talking->Answer = Active;
    Rumour->Answer = Finish;
    Provider->RumourBundle = Rumour;
    // The array is set directly because AddQuestBundle would leave out the null, and the provider
    // has to step over such a slot.
    Provider->QuestBundles = {nullptr, Silent, Talking};

    EXPECT_EQ(Provider->GetCurrentQuestDialogue(Context), Active);
    // Silent was asked once, with the caller's context, and gave nothing. Talking then answered,
    // so the rumour bundle was not asked.
    EXPECT_EQ(Silent->AskedContexts, TArray<UObject*>{Context});
    EXPECT_TRUE(Rumour->AskedContexts.IsEmpty());

    Talking->Answer = nullptr;
    EXPECT_EQ(Provider->GetCurrentQuestDialogue(Context), Finish);
    // The rumour bundle is asked with the provider's owner and not with the caller's context, and
    // only in this second call, after the other bundles had no answer.
    EXPECT_EQ(Rumour->AskedContexts, TArray<UObject*>{Giver});

    Rumour->Answer = nullptr;
    EXPECT_EQ(Provider->GetCurrentQuestDialogue(Context), nullptr);
    Provider->RumourBundle = nullptr;
    EXPECT_EQ(Provider->GetCurrentQuestDialogue(Context), nullptr);
}

TEST_F(FQuestBundles, ProviderUsesTheNativeBundleAnswer)
{
    // A plain bundle is used here, so the answer comes from its entries: the quest is ready for
    // turn-in and gives Finish.
    URZ_QuestAsset* Running = Quest(TEXT("Test.Quest.Provided"));
    SetState(Running, EQuestState::ReadyForTurnIn);
    URZ_QuestProviderComponent* Provider = NewObject<URZ_QuestProviderComponent>(Context);
    Provider->AddQuestBundle(Bundle({Running}));
    EXPECT_EQ(Provider->GetCurrentQuestDialogue(Context), Finish);
}
