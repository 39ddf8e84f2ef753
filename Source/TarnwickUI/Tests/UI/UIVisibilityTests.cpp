// UI visibility by gameplay tags: the player's tag set on the server, the requests a client may
// send, the console commands, the automatic unlocks, the after-load broadcast and the widgets that
// follow the set.

#include "Compendium/RZ_LoreComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "GameplayTagsManager.h"
#include "HAL/IConsoleManager.h"
#include "LocalPlayerGameFixture.h"
#include "Logging/LogCapture.h"
#include "Quest/RZ_QuestReplicationActor.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "System/TarnwickGameplayTags.h"
#include "UI/RZ_CommonUserWidget.h"
#include "UI/RZ_UIVisibilityComponent.h"
#include "UI/RZ_UIVisibilityComponentSaveHandler.h"
#include "UI/TarnwickActivatableWidget.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// The game's player state as far as the UI sees it: it carries the visibility component.
class ATwVisibilityTestPlayerState : public APlayerState
{
    DECLARE_CLASS(ATwVisibilityTestPlayerState, APlayerState)

public:
    // The component is created in the constructor, so every state of this class, whether on the
    // server or on a client, has its own copy as soon as it exists.
    ATwVisibilityTestPlayerState() { UIVisibilityComponent = CreateDefaultSubobject<URZ_UIVisibilityComponent>(TEXT("UIVisibilityComponent")); }
    TObjectPtr<URZ_UIVisibilityComponent> UIVisibilityComponent;
};
IMPLEMENT_CLASS(ATwVisibilityTestPlayerState)
    .Property("UIVisibilityComponent", &ThisClass::UIVisibilityComponent);

// A listen server that lets its clients cheat or not, as the test says.
class ATwVisibilityTestGameMode : public AGameModeBase
{
    DECLARE_CLASS(ATwVisibilityTestGameMode, AGameModeBase)

public:
    // The fixture and the network test cast the controller's player state to this class. With
    // another PlayerStateClass those casts give null and the tests stop at their asserts.
    ATwVisibilityTestGameMode() { PlayerStateClass = ATwVisibilityTestPlayerState::StaticClass(); }
    // The controller is ignored: one answer holds for every player of the game.
    bool AllowCheats(APlayerController*) override { return bClientsMayCheat; }
    // Static because the game mode is created from its class, so a test has no instance to
    // configure beforehand. The value outlives a single game, so a test that sets it to true has
    // to put it back.
    static inline bool bClientsMayCheat = false;
};
IMPLEMENT_CLASS(ATwVisibilityTestGameMode);

// Hears the component's whole-set broadcasts.
class UTwVisibilityTestListener : public UObject
{
    DECLARE_CLASS(UTwVisibilityTestListener, UObject)

public:
    UTwVisibilityTestListener() = default;
    // The set arrives by value and is stored as a copy, so each entry is a snapshot of the set at
    // that broadcast, and the number of entries is the number of broadcasts.
    void Heard(FGameplayTagContainer VisibleUIGameplayTags) { Broadcasts.Add(VisibleUIGameplayTags); }
    TArray<FGameplayTagContainer> Broadcasts;
};
IMPLEMENT_CLASS(UTwVisibilityTestListener)
    .Function("Heard", &ThisClass::Heard, FUNC_None, {"VisibleUIGameplayTags"});

class URZ_TwVisibilityTestWidget : public URZ_CommonUserWidget
{
    DECLARE_CLASS(URZ_TwVisibilityTestWidget, URZ_CommonUserWidget)

public:
    URZ_TwVisibilityTestWidget() = default;
    // Records the call without passing it to the base class. Told keeps the values in order, so a
    // test can tell one notification from two with the same value.
    void OnVisiblityChangedFromUITagChange_Implementation(ESlateVisibility NewVisibility) override { Told.Add(NewVisibility); }
    TArray<ESlateVisibility> Told;
};
IMPLEMENT_CLASS(URZ_TwVisibilityTestWidget);

namespace
{
// Registers the name with the tag manager as a side effect, so tests need no tag table. A name
// that never passes through here, such as UI.HUD.NoSuchWidget, stays unknown to the manager, and
// the console test relies on that.
FGameplayTag Tag(const TCHAR* Name)
{
    return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
}
FGameplayTag FieldGuide() { return Tag(TEXT("UI.HUD.Shortcut.FieldGuide")); }
FGameplayTag FieldGuideSelector() { return Tag(TEXT("UI.HUD.WidgetSelector.FieldGuide")); }
FGameplayTag QuestJournal() { return Tag(TEXT("UI.HUD.Shortcut.QuestJournal")); }
FGameplayTag QuestJournalSelector() { return Tag(TEXT("UI.HUD.WidgetSelector.QuestJournal")); }

// Container equality does not depend on order, so the expectations may list their tags in any
// order.
FGameplayTagContainer Tags(std::initializer_list<FGameplayTag> List)
{
    FGameplayTagContainer Out;
    for (const FGameplayTag& One : List) Out.AddTag(One);
    return Out;
}

// Hands the line to the console manager as if a user had typed it and drops whatever the command
// prints. The result says whether the manager took the line; the tests look at the tag set
// instead. World may be null, which is how a command without a game is tested.
bool RunConsoleLine(const FString& Line, UWorld* World)
{
    struct FNullOutput : FOutputDevice
    {
        void Serialize(const TCHAR*, ELogVerbosity::Type, const FName&) override {}
    } Output;
    return IConsoleManager::Get().ProcessUserConsoleInput(*Line, Output, World);
}
}

// A standalone game whose first player's state carries the component (standalone: the authority).
struct FTwUIVisibilityTest : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    APlayerController* Controller = nullptr;
    URZ_UIVisibilityComponent* Visibility = nullptr;
    UTwVisibilityTestListener* Listener = nullptr;
    // Returns the listener's own array, so Reset on it really clears the record. Usable only once
    // SetUp has created the listener.
    TArray<FGameplayTagContainer>& Broadcasts() { return Listener->Broadcasts; }

    // Each ASSERT leaves SetUp at once on failure. GoogleTest then skips the test body, so the
    // bodies may use World, Controller, Visibility and Listener without null checks, but it still
    // calls TearDown.
    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.GameModeClass = ATwVisibilityTestGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        AddFirstLocalPlayer(Loop, Controller);
        ASSERT_NE(Controller, nullptr);
        ATwVisibilityTestPlayerState* State = Cast<ATwVisibilityTestPlayerState>(Controller->PlayerState.Get());
        ASSERT_NE(State, nullptr);
        Visibility = State->UIVisibilityComponent.Get();
        ASSERT_NE(Visibility, nullptr);
        // The listener is made and bound last, so nothing broadcast while the game started is
        // recorded and each test counts from zero.
        Listener = NewObject<UTwVisibilityTestListener>(Visibility);
        Visibility->OnVisibleUIGameplayTagsChangedEvent.AddDynamic(Listener, &UTwVisibilityTestListener::Heard);
    }
    void TearDown() override { Loop.Exit(); }
};

TEST_F(FTwUIVisibilityTest, TheServerAddsAndRemovesTagsAndBroadcastsTheWholeSet)
{
    const FGameplayTag Compass = Tag(TEXT("UI.HUD.Compass"));
    Visibility->AddVisibleUIGameplayTag(FieldGuide());
    // Two tags in one call give one broadcast: with the single add before it that makes 2
    // broadcasts for 3 tags.
    Visibility->AddVisibleUIGameplayTags(Tags({Compass, QuestJournal()}));
    EXPECT_TRUE(Visibility->HasVisibleUIGameplayTag(FieldGuide()));
    EXPECT_TRUE(Visibility->HasVisibleUIGameplayTag(Compass));
    EXPECT_FALSE(Visibility->HasVisibleUIGameplayTag(Tag(TEXT("UI.HUD.Shortcut")))) << "a parent tag does not match";
    EXPECT_FALSE(Visibility->HasVisibleUIGameplayTag(FGameplayTag()));
    ASSERT_EQ(Broadcasts().Num(), 2);
    EXPECT_EQ(Broadcasts().Last().Num(), 3) << "each broadcast carries the whole set";

    Visibility->RemoveVisibleUIGameplayTag(FieldGuide());
    // Two removing calls bring the count from 2 to 4 and leave QuestJournal as the only one of the
    // three tags.
    Visibility->RemoveVisibleUIGameplayTags(Tags({Compass}));
    EXPECT_EQ(Visibility->GetPlayerVisibleUIGameplayTags(), Tags({QuestJournal()}));
    EXPECT_EQ(Broadcasts().Num(), 4);

    // Empty tags and empty containers change nothing and say nothing.
    Visibility->AddVisibleUIGameplayTag(FGameplayTag());
    // Together the four calls cover the single and the container form of adding and removing. The
    // count staying at 4 shows that no broadcast goes out for an unchanged set, and the comparison
    // after it shows that no empty tag was stored.
    Visibility->AddVisibleUIGameplayTags(FGameplayTagContainer());
    Visibility->RemoveVisibleUIGameplayTag(FGameplayTag());
    Visibility->RemoveVisibleUIGameplayTags(FGameplayTagContainer());
    EXPECT_EQ(Broadcasts().Num(), 4);
    EXPECT_EQ(Visibility->GetPlayerVisibleUIGameplayTags(), Tags({QuestJournal()}));
}

TEST_F(FTwUIVisibilityTest, TheConsoleCommandsAreCheatsThatChangeTheFirstPlayersTags)
{
    for (const TCHAR* Name : {TEXT("RZ.UI.VisibilitySubsystem.Add"), TEXT("RZ.UI.VisibilitySubsystem.Remove")})
    {
        const IConsoleObject* Command = IConsoleManager::Get().FindConsoleObject(Name);
        ASSERT_NE(Command, nullptr) << *FString(Name);
        EXPECT_TRUE(Command->TestFlags(ECVF_Cheat)) << *FString(Name);
    }
    // Called only to register the tag. The commands look tags up by name, and an unregistered name
    // would end in the error case checked further down.
    FieldGuide();
    // The extra word at the end shows that the command reads its first argument and is not put off
    // by more.
    RunConsoleLine(TEXT("RZ.UI.VisibilitySubsystem.Add UI.HUD.Shortcut.FieldGuide ignored"), World);
    EXPECT_TRUE(Visibility->HasVisibleUIGameplayTag(FieldGuide()));
    RunConsoleLine(TEXT("RZ.UI.VisibilitySubsystem.Remove UI.HUD.Shortcut.FieldGuide"), World);
    EXPECT_FALSE(Visibility->HasVisibleUIGameplayTag(FieldGuide()));
    EXPECT_EQ(Broadcasts().Num(), 2);

    // The rows are a missing argument for each command, an unknown tag name, and a good line
    // without a world. Only the unknown name is expected to log the error. The set is empty before
    // the loop, so finding it empty after a row means that the row added nothing.
    const struct
    {
        const TCHAR* Line;
        bool bWorld;
        bool bErrorLogged;
    } Refused[] = {
        {TEXT("RZ.UI.VisibilitySubsystem.Add"), true, false},
        {TEXT("RZ.UI.VisibilitySubsystem.Remove"), true, false},
        {TEXT("RZ.UI.VisibilitySubsystem.Add UI.HUD.NoSuchWidget"), true, true},
        {TEXT("RZ.UI.VisibilitySubsystem.Add UI.HUD.Shortcut.FieldGuide"), false, false},
    };
    for (const auto& Case : Refused)
    {
        // A new capture for each row, so an error logged by one row cannot count for the next.
        FLogCapture Capture;
        RunConsoleLine(Case.Line, Case.bWorld ? World : nullptr);
        EXPECT_TRUE(Visibility->GetPlayerVisibleUIGameplayTags().IsEmpty()) << *FString(Case.Line);
        EXPECT_EQ(Capture.Contains(TEXT("there is no gameplay tag named"), ELogVerbosity::Error), Case.bErrorLogged) << *FString(Case.Line);
    }
    // Still the 2 broadcasts of the successful add and remove: a refused line must not broadcast
    // either.
    EXPECT_EQ(Broadcasts().Num(), 2);
}

TEST_F(FTwUIVisibilityTest, AfterALoadTheSaveHandlerTellsTheWidgetsTheRestoredSet)
{
    URZ_UIVisibilityComponentSaveHandler* Handler = NewObject<URZ_UIVisibilityComponentSaveHandler>(GetTransientPackage());
    Visibility->AddVisibleUIGameplayTag(FieldGuide());
    // Drops the broadcast made by the add above, so the one counted next can come only from
    // OnLoaded.
    Broadcasts().Reset();
    Handler->OnLoaded(Visibility, nullptr);
    ASSERT_EQ(Broadcasts().Num(), 1);
    EXPECT_EQ(Broadcasts()[0], Tags({FieldGuide()}));
    // The controller is an object of another class, so the handler has to check what it is given
    // before it broadcasts.
    Handler->OnLoaded(Controller, nullptr);
    EXPECT_EQ(Broadcasts().Num(), 1) << "other loaded objects are left alone";
}

// ---- Automatic unlocks.

namespace
{
// Puts a lore component on the game state, or returns null if there is none. The unlocked asset is
// written straight into the array without a broadcast, so a player component can notice it only by
// reading the list when it begins.
URZ_LoreComponent* AddLore(UWorld& World, bool bUnlocked)
{
    AGameStateBase* GameState = World.GetGameState();
    if (!GameState) return nullptr;
    URZ_LoreComponent* Lore = NewObject<URZ_LoreComponent>(GameState, FName("LoreComponent"));
    GameState->AddOwnedComponent(Lore);
    Lore->RegisterComponent();
    if (bUnlocked) Lore->UnlockedLoreAssets.Add(FPrimaryAssetId(FPrimaryAssetType("Creature"), FName("Troll")));
    return Lore;
}

// A fresh component on a fresh player state of the world, begun now.
URZ_UIVisibilityComponent* AddPlayerComponent(UWorld& World, ENetRole Role = ROLE_Authority)
{
    APlayerState* State = World.SpawnActor<APlayerState>();
    if (!State) return nullptr;
    // The role must be set before the component is registered. Registering starts the component,
    // and that is when it decides whether to unlock and listen; a role set afterwards would come
    // too late and a client's copy would act as the server's.
    State->SetRole(Role);
    URZ_UIVisibilityComponent* Component = NewObject<URZ_UIVisibilityComponent>(State, FName("UIVisibilityComponent"));
    State->AddOwnedComponent(Component);
    Component->RegisterComponent();
    return Component;
}
}

TEST_F(FTwUIVisibilityTest, LoreUnlocksTheFieldGuideOnTheServerOnce)
{
    URZ_LoreComponent* Lore = AddLore(*World, true);
    ASSERT_NE(Lore, nullptr);
    URZ_UIVisibilityComponent* Early = AddPlayerComponent(*World);
    ASSERT_NE(Early, nullptr);
    EXPECT_EQ(Early->GetPlayerVisibleUIGameplayTags(), Tags({FieldGuide(), FieldGuideSelector()})) << "lore unlocked before begin play";

    // With the list emptied, the next component finds nothing at its start and depends on the
    // change event.
    Lore->UnlockedLoreAssets.Reset();
    URZ_UIVisibilityComponent* Late = AddPlayerComponent(*World);
    ASSERT_NE(Late, nullptr);
    EXPECT_TRUE(Late->GetPlayerVisibleUIGameplayTags().IsEmpty());
    // The list is still empty here. This broadcast must neither unlock anything nor use up the
    // listener, since the next one, sent after an asset is added, has to unlock both tags.
    Lore->OnUnlockedLoreEntriesChanged.Broadcast();
    EXPECT_TRUE(Late->GetPlayerVisibleUIGameplayTags().IsEmpty()) << "a change that unlocked nothing";
    Lore->UnlockedLoreAssets.Add(FPrimaryAssetId(FPrimaryAssetType("Creature"), FName("Troll")));
    Lore->OnUnlockedLoreEntriesChanged.Broadcast();
    EXPECT_EQ(Late->GetPlayerVisibleUIGameplayTags(), Tags({FieldGuide(), FieldGuideSelector()}));
    // The tags are taken away by hand while the lore list still holds its entry, so a listener
    // that was still bound would add both again at the next broadcast.
    Late->RemoveVisibleUIGameplayTags(Tags({FieldGuide(), FieldGuideSelector()}));
    Lore->OnUnlockedLoreEntriesChanged.Broadcast();
    EXPECT_TRUE(Late->GetPlayerVisibleUIGameplayTags().IsEmpty()) << "the listener fires once";
}

TEST_F(FTwUIVisibilityTest, AQuestActivationUnlocksTheJournalOnTheServerOnce)
{
    URZ_QuestStateSubsystem* QuestState = URZ_QuestStateSubsystem::Get(World);
    ASSERT_NE(QuestState, nullptr);
    ASSERT_EQ(URZ_QuestStateSubsystem::GetQuestReplicationActor(World), nullptr) << "the quest state starts without its actor here";
    // The component begins while there is no replication actor, so it has to wait for the
    // announcement below before it can listen for activated quests.
    URZ_UIVisibilityComponent* Component = AddPlayerComponent(*World);
    ASSERT_NE(Component, nullptr);
    ARZ_QuestReplicationActor* Quests = World->SpawnActor<ARZ_QuestReplicationActor>();
    ASSERT_NE(Quests, nullptr);
    // Announcing the actor gives the component something to bind to. The set stays empty until
    // OnQuestActivated fires, which then adds the shortcut and its selector.
    QuestState->BroadcastQuestReplicationActorAvailable(Quests);
    EXPECT_TRUE(Component->GetPlayerVisibleUIGameplayTags().IsEmpty()) << "no active quest yet";
    Quests->OnQuestActivated.Broadcast(Tag(TEXT("Quest.FindTheLostGnome")), nullptr);
    EXPECT_EQ(Component->GetPlayerVisibleUIGameplayTags(), Tags({QuestJournal(), QuestJournalSelector()}));
    // Removed by hand so that a second unlock would show: the same activation follows and must
    // leave the set empty.
    Component->RemoveVisibleUIGameplayTags(Tags({QuestJournal(), QuestJournalSelector()}));
    Quests->OnQuestActivated.Broadcast(Tag(TEXT("Quest.FindTheLostGnome")), nullptr);
    EXPECT_TRUE(Component->GetPlayerVisibleUIGameplayTags().IsEmpty()) << "the listener fires once";
}

// A copy without authority (a client's) neither unlocks nor listens: the server's copy does it and
// the set replicates.
TEST_F(FTwUIVisibilityTest, ACopyWithoutAuthorityRunsNoAutomaticUnlocks)
{
    // The lore starts locked because that is the case in which a component with authority would
    // bind a listener.
    URZ_LoreComponent* Lore = AddLore(*World, false);
    ASSERT_NE(Lore, nullptr);
    URZ_QuestStateSubsystem* QuestState = URZ_QuestStateSubsystem::Get(World);
    ASSERT_NE(QuestState, nullptr);
    URZ_UIVisibilityComponent* ClientCopy = AddPlayerComponent(*World, ROLE_SimulatedProxy);
    ASSERT_NE(ClientCopy, nullptr);
    // This looks at all listeners of the event, so the fixture's own component, made before the
    // lore component, must not be bound either.
    EXPECT_FALSE(Lore->OnUnlockedLoreEntriesChanged.IsBound());
    ARZ_QuestReplicationActor* Quests = World->SpawnActor<ARZ_QuestReplicationActor>();
    ASSERT_NE(Quests, nullptr);
    QuestState->BroadcastQuestReplicationActorAvailable(Quests);
    Quests->OnQuestActivated.Broadcast(Tag(TEXT("Quest.FindTheLostGnome")), nullptr);
    EXPECT_TRUE(ClientCopy->GetPlayerVisibleUIGameplayTags().IsEmpty());

    // The first copy covered listening. With lore now unlocked, the second covers the other path,
    // the look at the list when a component begins.
    Lore->UnlockedLoreAssets.Add(FPrimaryAssetId(FPrimaryAssetType("Creature"), FName("Troll")));
    URZ_UIVisibilityComponent* AlsoClient = AddPlayerComponent(*World, ROLE_SimulatedProxy);
    ASSERT_NE(AlsoClient, nullptr);
    EXPECT_TRUE(AlsoClient->GetPlayerVisibleUIGameplayTags().IsEmpty());
}

// ---- Widgets that follow the set.

TEST_F(FTwUIVisibilityTest, ACommonUserWidgetFollowsItsTagAndStaysHiddenWhileLocked)
{
    URZ_TwVisibilityTestWidget* Widget = NewObject<URZ_TwVisibilityTestWidget>(GetTransientPackage());
    // Player and tag are set before NativeConstruct, because the widget is expected to be locked
    // as soon as that call returns, with exactly one notification.
    Widget->SetOwningLocalPlayer(Controller->GetLocalPlayer());
    Widget->WidgetGameplayTag = FieldGuide();
    Widget->NativeConstruct();
    EXPECT_EQ(Widget->GetVisibility(), ESlateVisibility::Hidden);
    EXPECT_TRUE(Widget->bForceHidden);
    EXPECT_EQ(Widget->Told, (TArray<ESlateVisibility>{ESlateVisibility::Hidden}));

    Widget->SetVisibility(ESlateVisibility::Visible);
    // No broadcast happens between showing the widget and this tick, so it is the tick that
    // enforces the lock.
    Widget->NativeTick(0.1f);
    EXPECT_EQ(Widget->GetVisibility(), ESlateVisibility::Hidden) << "a locked widget shown from elsewhere is hidden again";

    Visibility->AddVisibleUIGameplayTag(FieldGuide());
    // No tick is needed this time: the broadcast from the add unlocks the widget directly.
    EXPECT_EQ(Widget->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
    EXPECT_FALSE(Widget->bForceHidden);
    EXPECT_EQ(Widget->GetPreferedVisibility(), ESlateVisibility::SelfHitTestInvisible);
    Widget->Told.Reset();
    // Another tag still broadcasts the whole set, so the widget works out its visibility again and
    // gets the same result. Told was reset just before and must stay empty.
    Visibility->AddVisibleUIGameplayTag(Tag(TEXT("UI.HUD.Compass")));
    EXPECT_TRUE(Widget->Told.IsEmpty()) << "the same visibility again is not told";

    Widget->NativeDestruct();
    // This removal broadcasts a set without the widget's tag. A widget that was still bound would
    // turn Hidden.
    Visibility->RemoveVisibleUIGameplayTag(FieldGuide());
    EXPECT_EQ(Widget->GetVisibility(), ESlateVisibility::SelfHitTestInvisible) << "unbound at destruction";
}

TEST_F(FTwUIVisibilityTest, AWidgetWithoutATagOrPlayerStateKeepsItsOwnVisibility)
{
    URZ_TwVisibilityTestWidget* Untagged = NewObject<URZ_TwVisibilityTestWidget>(GetTransientPackage());
    Untagged->SetOwningLocalPlayer(Controller->GetLocalPlayer());
    // Collapsed is neither of the two values that following a tag produces, Hidden and
    // SelfHitTestInvisible, so any interference would show.
    Untagged->SetVisibility(ESlateVisibility::Collapsed);
    Untagged->NativeConstruct();
    Visibility->AddVisibleUIGameplayTag(FieldGuide());
    Untagged->NativeTick(0.1f);
    EXPECT_EQ(Untagged->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_EQ(Untagged->GetPreferedVisibility(), ESlateVisibility::Collapsed);

    // This widget has a tag but no owning player, so there is no tag set to ask. It is expected to
    // stay Visible instead of being treated as locked.
    URZ_TwVisibilityTestWidget* NoPlayer = NewObject<URZ_TwVisibilityTestWidget>(GetTransientPackage());
    NoPlayer->WidgetGameplayTag = QuestJournal();
    NoPlayer->NativeConstruct();
    NoPlayer->NativeTick(0.1f);
    EXPECT_EQ(NoPlayer->GetVisibility(), ESlateVisibility::Visible);
}

TEST_F(FTwUIVisibilityTest, AnActivatableWidgetShowsItsExtraTagsWhileActiveAndFollowsItsTag)
{
    UTarnwickActivatableWidget* Screen = NewObject<UTarnwickActivatableWidget>(GetTransientPackage());
    Screen->SetOwningLocalPlayer(Controller->GetLocalPlayer());
    Screen->WidgetGameplayTag = QuestJournal();
    Screen->AdditionalUIWidgets = Tags({Tag(TEXT("UI.HUD.Compass")), FieldGuide()});
    Screen->NativeConstruct();
    EXPECT_EQ(Screen->GetVisibility(), ESlateVisibility::Hidden);

    // Activation adds the two extra tags to the player's set but not the screen's own tag, which
    // the test has to add before the screen shows.
    Screen->ActivateWidget();
    EXPECT_TRUE(Visibility->HasVisibleUIGameplayTag(FieldGuide()));
    EXPECT_TRUE(Visibility->HasVisibleUIGameplayTag(Tag(TEXT("UI.HUD.Compass"))));
    Visibility->AddVisibleUIGameplayTag(QuestJournal());
    EXPECT_EQ(Screen->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
    Screen->DeactivateWidget();
    // The set held Compass, FieldGuide and QuestJournal. Deactivation takes back the two extras
    // and leaves the screen's own tag.
    EXPECT_EQ(Visibility->GetPlayerVisibleUIGameplayTags(), Tags({QuestJournal()}));

    // Without a tag the event sets the locked visibility.
    UTarnwickActivatableWidget* Untagged = NewObject<UTarnwickActivatableWidget>(GetTransientPackage());
    // The handler is called directly on a widget that was neither constructed nor given a player,
    // so the result comes from the missing tag alone, although the set passed in is not empty.
    Untagged->OnVisibleUIGameplayTagsChanged(Tags({QuestJournal()}));
    EXPECT_EQ(Untagged->GetVisibility(), ESlateVisibility::Hidden);
}

// ---- A client's requests travel to the server, which takes only UI tags and only from a player
// who may cheat; the client sees the result through replication.

namespace
{
struct FClientRequestCase
{
    const char* Name;
    bool bCheatsAllowed;
    const TCHAR* TagName;
    bool bTaken;
};
}

TEST(TwUIVisibilityNet, AClientsRequestIsTakenOnlyForUITagsWhereCheatsAreAllowed)
{
    // Each refused row differs from the control in one input, the permission or the tag, so a
    // failing row points at a single rule.
    const FClientRequestCase Cases[] = {
        {"cheats allowed, UI tag (control)", true, TEXT("UI.HUD.Shortcut.FieldGuide"), true},
        {"cheats not allowed, UI tag", false, TEXT("UI.HUD.Shortcut.FieldGuide"), false},
        {"cheats allowed, another tag", true, TEXT("Ability.Unlock.Everything"), false},
    };
    for (const FClientRequestCase& Case : Cases)
    {
        // Set before the session starts, so the server's game mode gives the row's answer from the
        // beginning.
        ATwVisibilityTestGameMode::bClientsMayCheat = Case.bCheatsAllowed;
        // Registers the tag whatever the row, so the Ability tag is refused for what it is and not
        // for being unknown.
        const FGameplayTag Asked = Tag(Case.TagName);
        // A new session for each row, so no tag granted in one can be found in the next.
        FNetTestSession Session({.NumClients = 1, .GameModeClass = ATwVisibilityTestGameMode::StaticClass()});
        ASSERT_TRUE(Session.IsReady()) << Case.Name;
        ATwVisibilityTestPlayerState* OnClient = nullptr;
        // The condition also assigns OnClient. The player state reaches the client by replication,
        // so the cast gives null until it has arrived.
        ASSERT_TRUE(Session.TickUntil(
            [&] { return (OnClient = Cast<ATwVisibilityTestPlayerState>(Session.ClientController(0)->PlayerState.Get())) != nullptr; }, 120))
            << Case.Name;
        const ATwVisibilityTestPlayerState* OnServer = Cast<ATwVisibilityTestPlayerState>(Session.ServerControllerOf(0)->PlayerState.Get());
        ASSERT_NE(OnServer, nullptr) << Case.Name;
        UTwVisibilityTestListener* ClientListener = NewObject<UTwVisibilityTestListener>(OnClient->UIVisibilityComponent.Get());
        OnClient->UIVisibilityComponent->OnVisibleUIGameplayTagsChangedEvent.AddDynamic(ClientListener, &UTwVisibilityTestListener::Heard);

        // Capturing starts before the request, so a refusal logged at any point while the session
        // ticks is caught.
        FLogCapture Capture;
        OnClient->UIVisibilityComponent->AddVisibleUIGameplayTag(Asked);
        // Checked before any tick, so the request cannot have come back yet; a tag found here
        // would mean that the client had changed its own set.
        EXPECT_FALSE(OnClient->UIVisibilityComponent->HasVisibleUIGameplayTag(Asked)) << "only replication changes the client's set; " << Case.Name;
        // In the refused rows this wait runs to its limit and returns false. That also gives the
        // request time to reach the server; without it, the server check below would pass simply
        // because nothing had arrived.
        const bool bArrived = Session.TickUntil([&] { return OnClient->UIVisibilityComponent->HasVisibleUIGameplayTag(Asked); }, 60);
        EXPECT_EQ(bArrived, Case.bTaken) << Case.Name;
        EXPECT_EQ(OnServer->UIVisibilityComponent->HasVisibleUIGameplayTag(Asked), Case.bTaken) << Case.Name;
        EXPECT_EQ(!ClientListener->Broadcasts.IsEmpty(), Case.bTaken) << "the client's widgets hear the replicated set; " << Case.Name;
        EXPECT_EQ(Capture.Contains(TEXT("ServerAddVisibleUIGameplayTag: refused"), ELogVerbosity::Warning), !Case.bTaken) << Case.Name;
    }
    // The last row leaves the flag true, and as a static it would carry over into later tests.
    ATwVisibilityTestGameMode::bClientsMayCheat = false;
}
