// The game's quest tracker vote on map markers: shown while the marker's quest (the feature's own with defaults,
// else the payload's) is the tracked one.

#include "GameMarkerFeatureTestFixture.h"
#include "GameplayTagsManager.h"
#include "Map/Markers/RZ_QuestTrackerMarkerFeature.h"
#include "Quest/RZ_QuestReplicationActor.h"
#include "Quest/RZ_QuestStateSubsystem.h"

#include <gtest/gtest.h>

// With no quest tracked, the tracked tag is empty. A marker that names a quest is therefore
// hidden, while defaults that name none equal the empty tag and show the marker.
TEST_F(FGameMarkerFeatureTest, VisibilityVotesFollowTheTrackedQuest)
{
    // No quest is tracked in this world.
    FRZ_MarkerFeature_QuestTrackerVisibility_Payload Named;
    // The tag has to be registered already. It need not be a quest, since the cases only need a
    // valid tag that differs from the empty tracked one.
    Named.QuestType = FGameplayTag::RequestGameplayTag(FName(TEXT("UI.Map.Pin.FoundGnome")));
    struct FCase
    {
        const char* Label;
        bool bHasDefaults;
        bool bFeatureQuest;
        bool bPayload;
        bool bVisible;
    };
    const FCase Cases[] = {
        {"no payload, no defaults: always shown", false, false, false, true},
        {"payload naming a quest: hidden while none is tracked", false, false, true, false},
        {"defaults naming a quest: hidden", true, true, false, false},
        {"defaults naming none: shown", true, false, true, true},
    };
    for (const FCase& Case : Cases)
    {
        URZ_MarkerFeature_QuestTrackerVisibility* Vote = Attached<URZ_MarkerFeature_QuestTrackerVisibility>();
        Vote->HasDefaults = Case.bHasDefaults;
        // The fourth case leaves QuestToTrack alone but still attaches a payload. HasDefaults
        // makes the vote ignore that payload, so an empty quest meets an empty tracked quest and
        // the result is true.
        if (Case.bFeatureQuest) Vote->QuestToTrack = Named.QuestType;
        FRZ_FeatureLayoutContext Layout;
        Layout.Marker = Case.bPayload ? MarkerWith({Payload(Named)}) : MarkerWith({});
        EXPECT_EQ(Vote->IsVisible(Layout), Case.bVisible) << Case.Label;
    }
}

TEST_F(FGameMarkerFeatureTest, TheQuestTrackerVoteShowsTheTrackedQuestsMarkersByTheExactTag)
{
    const auto QuestTag = [](const TCHAR* Name) {
        // Registering comes before requesting, so these quest tags need no entry in the project's
        // tag configuration.
        UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
        return FGameplayTag::RequestGameplayTag(FName(Name));
    };
    const FGameplayTag Tracked = QuestTag(TEXT("Quest.MarkerVoteTest.Tracked"));
    const FGameplayTag Other = QuestTag(TEXT("Quest.MarkerVoteTest.Other"));
    // This tag sits below Tracked in the hierarchy, so a match that accepts parents would show its
    // marker. The third case expects false for it.
    const FGameplayTag Child = QuestTag(TEXT("Quest.MarkerVoteTest.Tracked.Step"));
    URZ_QuestStateSubsystem* Quests = URZ_QuestStateSubsystem::Get(World);
    ASSERT_NE(Quests, nullptr);
    Quests->TryInitializeQuestState();
    ARZ_QuestReplicationActor* QuestActor = URZ_QuestStateSubsystem::GetQuestReplicationActor(World);
    ASSERT_NE(QuestActor, nullptr);
    // Activating a quest while none is tracked tracks it.
    QuestActor->MC_ActivateQuest_Implementation(Tracked, nullptr);
    // The assertion is fatal because the expected values in the table hold only while Tracked is
    // the current quest.
    ASSERT_EQ(Quests->GetCurrentlyTrackedQuest(), Tracked);

    struct FCase
    {
        const char* Label;
        bool bHasDefaults;
        FGameplayTag FeatureQuest;
        FGameplayTag PayloadQuest;
        bool bVisible;
    };
    const FCase Cases[] = {
        {"payload naming the tracked quest", false, {}, Tracked, true},
        {"payload naming another quest", false, {}, Other, false},
        {"payload naming a child of the tracked quest: tags compare exactly", false, {}, Child, false},
        {"no payload, no defaults", false, {}, {}, true},
        {"defaults naming the tracked quest, payload ignored", true, Tracked, Other, true},
        {"defaults naming another quest", true, Other, Tracked, false},
        {"defaults naming none while a quest is tracked", true, {}, {}, false},
    };
    // Evaluates a row against the quest tracked at the moment of the call, so the same rows can be
    // run again after the quest completes and give other results.
    const auto Visible = [&](const FCase& Case) {
        URZ_MarkerFeature_QuestTrackerVisibility* Vote = Attached<URZ_MarkerFeature_QuestTrackerVisibility>();
        Vote->HasDefaults = Case.bHasDefaults;
        Vote->QuestToTrack = Case.FeatureQuest;
        FRZ_FeatureLayoutContext Layout;
        // An invalid payload tag means no payload: Layout.Marker then keeps its default value,
        // whereas the test above passes a marker built from an empty list.
        if (Case.PayloadQuest.IsValid())
        {
            FRZ_MarkerFeature_QuestTrackerVisibility_Payload Named;
            Named.QuestType = Case.PayloadQuest;
            Layout.Marker = MarkerWith({Payload(Named)});
        }
        return Vote->IsVisible(Layout);
    };
    for (const FCase& Case : Cases) EXPECT_EQ(Visible(Case), Case.bVisible) << Case.Label;

    // Completing the tracked quest stops tracking it: its markers hide again.
    QuestActor->MC_CompleteQuest_Implementation(Tracked, nullptr);
    EXPECT_FALSE(Quests->GetCurrentlyTrackedQuest().IsValid());
    // Row 0 turns from true to false: its payload still names Tracked, but the tracked tag is now
    // empty.
    EXPECT_FALSE(Visible(Cases[0]));
    // Row 6 turns the other way, from false to true, because the empty feature quest now equals
    // the empty tracked quest.
    EXPECT_TRUE(Visible(Cases[6])) << "defaults naming none match no tracked quest";
}
