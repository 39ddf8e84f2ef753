/*
 * Drives the debug menu inside a started engine loop: providers are registered with the menu
 * subsystem, the page turns them into panels, and button presses and input actions are fed in by
 * hand. The FDebugMenuGame fixture starts the loop before a test and exits it afterwards, so the
 * world and the menu last for one test. CopyPathEntries returns a copy of the ordered provider
 * list, which has to be fetched again after a change. Providers marked as garbage leave the list
 * in Loop.Tick, and the collection test ticks as well before it reads its results.
 */
#include "Debug/TarnwickDebugMenuComponent.h"
#include "DebugMenu/TarnwickDebugMenuSubsystem.h"
#include "Debug/TarnwickLevelComponent.h"
#include "Debug/TarnwickNullpointerTest.h"
#include "Debug/TarnwickUWDebugMenuPage.h"
#include "EnhancedInputComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "DebugMenu/TarnwickDebugMenuFunctionLibrary.h"
#include "GameFramework/Actor.h"
#include "InputAction.h"
#include "InputTriggers.h"
#include "Performance/TarnwickPerformanceDebugMenu.h"
#include "Player/TarnwickPlayerController.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <vector>

// A provider that shows a fixed page and records the buttons it gets.
class UTwDebugMenuTestProvider : public UObject, public ITarnwickDebugMenu
{
    DECLARE_CLASS(UTwDebugMenuTestProvider, UObject)

public:
    UTwDebugMenuTestProvider() = default;
    FDebugData GetDebugData() override
    {
        FDebugData Data;
        // The headline is the object's own name, so a test can tell from the panels which
        // providers are shown and in what order.
        Data.Headline = FText::FromString(GetName());
        return Data;
    }
    void OnDebugButtonPressed(const FDebugButtonData& Button) override { Pressed.push_back(Button.Id); }
    std::vector<int32> Pressed;
};
// Inheriting the interface is known only to C++. Implements also records it in the reflected
// class, where a lookup that starts from a plain UObject can find it.
IMPLEMENT_CLASS(UTwDebugMenuTestProvider).Implements<UTarnwickDebugMenu, ITarnwickDebugMenu>();

// A level component whose script events are native overrides.
class UTwScriptedLevelComponent : public UTarnwickLevelComponent
{
    DECLARE_CLASS(UTwScriptedLevelComponent, UTarnwickLevelComponent)

public:
    UTwScriptedLevelComponent() = default;
    // Reached through the component's GetDebugData, which returns what is filled in here; pressing
    // the button it adds leads to the override below.
    void ReceiveGetDebugData_Implementation(FDebugData& DebugData) override
    {
        DebugData.Headline = FText::FromString(TEXT("Level"));
        UTarnwickDebugMenuFunctionLibrary::AddButtonAsVoid(DebugData, FText::FromString(TEXT("Skip")));
    }
    void ReceiveOnDebugMenuButtonPressed_Implementation(const FDebugButtonData& Button) override { Pressed.push_back(Button.ButtonText.ToString()); }
    std::vector<FString> Pressed;
};
IMPLEMENT_CLASS(UTwScriptedLevelComponent);

// Adds nothing to its parent. It exists so that a test can tell a page made from the configured
// class from one made from the default class.
class UTwDebugMenuTestPage : public UTarnwickUWDebugMenuPage
{
    DECLARE_CLASS(UTwDebugMenuTestPage, UTarnwickUWDebugMenuPage)

public:
    UTwDebugMenuTestPage() = default;
};
IMPLEMENT_CLASS(UTwDebugMenuTestPage);

namespace
{
struct FDebugMenuGame : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    UTarnwickDebugMenuSubsystem* Menu = nullptr;

    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body but still run
        // TearDown. Test bodies can therefore use Menu without checking it again.
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
        Menu = UTarnwickDebugMenuSubsystem::Get(Loop.GetGameInstance());
        ASSERT_NE(Menu, nullptr);
    }
    void TearDown() override { Loop.Exit(); }

    UTwDebugMenuTestProvider* MakeProvider(const TCHAR* Name)
    {
        UTwDebugMenuTestProvider* Provider = NewObject<UTwDebugMenuTestProvider>(Loop.GetGameInstance(), FName(Name));
        return Provider;
    }
    TArray<FString> Headlines(const UTarnwickUWDebugMenuPage& Page) const
    {
        TArray<FString> Result;
        // Panels are read in the page's own order, so comparing the result also checks the order
        // of the providers.
        for (const UTarnwickUWDebugMenuDataPanel* Panel : Page.DebugMenuDataPanels) Result.Add(Panel->GetPanelName().ToString());
        return Result;
    }
    // A local player with a controller of the game's class, looking through a game viewport (where
    // the page goes).
    ATarnwickPlayerController* MakeViewedController()
    {
        UGameInstance* GameInstance = Loop.GetGameInstance();
        FString Error;
        ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(GameInstance, 0, Error, false);
        EXPECT_NE(Player, nullptr) << *Error;
        ATarnwickPlayerController* Controller = World->SpawnActor<ATarnwickPlayerController>(ATarnwickPlayerController::StaticClass());
        // A function that returns a value cannot use the fatal assertions, so a missing player is
        // reported above and skipped here. The controller is then returned without a player or
        // viewport.
        if (Player)
        {
            Controller->SetPlayer(Player);
            UGameViewportClient* Viewport = NewObject<UGameViewportClient>(GameInstance);
            Viewport->Init(GameInstance);
            Viewport->AddLocalPlayer(Player);
        }
        return Controller;
    }
    template <typename T>
    T* AddComponent(AActor* Owner, const TCHAR* Name)
    {
        T* Component = NewObject<T>(Owner, FName(Name));
        // Registering is what makes a component start its work, such as adding itself to the menu.
        // A component whose properties must be set first is therefore made with NewObject and
        // registered by hand in the tests below.
        Component->RegisterComponent();
        return Component;
    }
};

// Section is an index into the page's titles and is not checked here, so the caller must know that
// the section exists. For the pointer test page, 0 is the plain null comparison and 1 the IsValid
// one.
TArray<FString> Paragraphs(const FDebugData& Data, int32 Section)
{
    TArray<FString> Result;
    for (const FText& Text : Data.TitlesWithParagraphs[Section].Paragraphs) Result.Add(Text.ToString());
    return Result;
}
}

TEST_F(FDebugMenuGame, ProvidersAreKeptOnceInOrderAndNullOnesAreIgnored)
{
    UTwDebugMenuTestProvider* A = MakeProvider(TEXT("A"));
    UTwDebugMenuTestProvider* B = MakeProvider(TEXT("B"));
    Menu->AddDebugMenuInterface(A);
    Menu->AddDebugMenuInterface(B);
    // Adding A again neither makes a third entry nor moves it behind B.
    Menu->AddDebugMenuInterface(A);
    Menu->AddDebugMenuInterface(TScriptInterface<ITarnwickDebugMenu>());
    // An object that is no provider has no interface pointer.
    Menu->AddDebugMenuInterface(TScriptInterface<ITarnwickDebugMenu>(static_cast<UObject*>(World)));
    TArray<TScriptInterface<ITarnwickDebugMenu>> Entries = Menu->CopyPathEntries();
    ASSERT_EQ(Entries.Num(), 2);
    EXPECT_EQ(Entries[0].GetObject(), A);
    EXPECT_EQ(Entries[1].GetObject(), B);

    Menu->RemoveDebugMenuInterface(A);
    Entries = Menu->CopyPathEntries();
    ASSERT_EQ(Entries.Num(), 1);
    EXPECT_EQ(Entries[0].GetObject(), B);
}

TEST_F(FDebugMenuGame, AProviderThatIsGoneLeavesOnTheNextFrameAndIsAnnouncedOnce)
{
    UTwDebugMenuTestProvider* A = MakeProvider(TEXT("A"));
    UTwDebugMenuTestProvider* B = MakeProvider(TEXT("B"));
    UTwDebugMenuTestProvider* C = MakeProvider(TEXT("C"));
    for (UTwDebugMenuTestProvider* Provider : {A, B, C}) Menu->AddDebugMenuInterface(Provider);
    int32 Removed = 0;
    // The callback carries no argument, so the test can only count calls. Two providers that go in
    // the same frame must give two calls, not one for the frame.
    Menu->OnDebugMenuInterfaceRemoved.BindLambda([&Removed] { ++Removed; });
    A->MarkAsGarbage();
    B->MarkAsGarbage();
    // Marking alone does not touch the list: all three entries are still there until the next tick
    // sweeps it.
    EXPECT_EQ(Menu->CopyPathEntries().Num(), 3);
    Loop.Tick(1.0f / 30.0f);
    const TArray<TScriptInterface<ITarnwickDebugMenu>> Entries = Menu->CopyPathEntries();
    ASSERT_EQ(Entries.Num(), 1);
    EXPECT_EQ(Entries[0].GetObject(), C);
    EXPECT_EQ(Removed, 2);
    // The two entries are already off the list, so a second sweep finds nothing to announce.
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(Removed, 2);
}

TEST_F(FDebugMenuGame, ContextsRegisterOnlyThroughAValidWorld)
{
    UTwDebugMenuTestProvider* Provider = MakeProvider(TEXT("P"));
    // Without an outer the object lands in the transient package, from which no world can be
    // reached.
    UObject* WithoutWorld = NewObject<UTwDebugMenuTestProvider>();
    AActor* Garbage = World->SpawnActor<AActor>(AActor::StaticClass());
    // The destroyed actor is still a non-null pointer and had a world, so a null check alone would
    // let it through.
    Garbage->Destroy();
    const UObject* Contexts[] = {nullptr, WithoutWorld, Garbage};
    for (const UObject* Context : Contexts)
    {
        UTarnwickDebugMenuFunctionLibrary::AddDebugContext(Provider, Context);
        // The same provider is used on every pass, so an entry let in by one context would also
        // fail the passes after it. The message tests for null because the first context has no
        // name to print.
        EXPECT_TRUE(Menu->CopyPathEntries().IsEmpty()) << (Context ? *Context->GetName() : TEXT("null"));
    }
    AActor* InWorld = World->SpawnActor<AActor>(AActor::StaticClass());
    UTarnwickDebugMenuFunctionLibrary::AddDebugContext(Provider, InWorld);
    EXPECT_EQ(Menu->CopyPathEntries().Num(), 1);
    // Removal needs a valid context just as adding does: with null the provider stays listed.
    UTarnwickDebugMenuFunctionLibrary::RemoveDebugContext(Provider, nullptr);
    EXPECT_EQ(Menu->CopyPathEntries().Num(), 1);
    UTarnwickDebugMenuFunctionLibrary::RemoveDebugContext(Provider, InWorld);
    EXPECT_TRUE(Menu->CopyPathEntries().IsEmpty());
}

TEST_F(FDebugMenuGame, TheLevelComponentServesItsScriptsPageWhileItPlays)
{
    AActor* Holder = World->SpawnActor<AActor>(AActor::StaticClass());
    // Registering the component in the running world is enough to list it; the test makes no call
    // to the menu to add it.
    UTwScriptedLevelComponent* Level = AddComponent<UTwScriptedLevelComponent>(Holder, TEXT("Level"));
    TArray<TScriptInterface<ITarnwickDebugMenu>> Entries = Menu->CopyPathEntries();
    ASSERT_EQ(Entries.Num(), 1);
    EXPECT_EQ(Entries[0].GetObject(), Level);

    const FDebugData Data = Entries[0]->GetDebugData();
    EXPECT_EQ(Data.Headline.ToString(), TEXT("Level"));
    ASSERT_EQ(Data.DebugButtons.Num(), 1);
    // The button is handed back through the interface entry exactly as the page data delivered it,
    // so this covers the way from the menu's list to the script event.
    Entries[0]->OnDebugButtonPressed(Data.DebugButtons[0]);
    EXPECT_EQ(Level->Pressed, std::vector<FString>{TEXT("Skip")});

    // A component leaves the list as soon as its owner is destroyed, with no tick in between,
    // unlike a provider that is merely marked as garbage.
    Holder->Destroy();
    EXPECT_TRUE(Menu->CopyPathEntries().IsEmpty());
}

TEST_F(FDebugMenuGame, ThePageShowsOnePanelPerProviderAndClearingHidesIt)
{
    ATarnwickPlayerController* Controller = MakeViewedController();
    UTarnwickUWDebugMenuPage* Page = UTarnwickUWDebugMenuPage::CreatePage(Controller, UTarnwickUWDebugMenuPage::StaticClass());
    ASSERT_NE(Page, nullptr);
    Menu->AddDebugMenuInterface(MakeProvider(TEXT("First")));
    Menu->AddDebugMenuInterface(MakeProvider(TEXT("Second")));

    // The panels are built at this point, when the page is shown, from the two providers added
    // after the page was created.
    Page->ToggleDebugMenuVisibility();
    EXPECT_TRUE(Page->IsInViewport());
    EXPECT_EQ(Headlines(*Page), (TArray<FString>{TEXT("First"), TEXT("Second")}));
    Page->ToggleDebugMenuVisibility();
    EXPECT_FALSE(Page->IsInViewport());
    // Shown again: built afresh from the providers of now.
    Menu->AddDebugMenuInterface(MakeProvider(TEXT("Third")));
    // Third was added while the page was hidden. A count of 2 would mean the old panels were kept,
    // and 5 that the new ones were appended to them.
    Page->ToggleDebugMenuVisibility();
    EXPECT_EQ(Headlines(*Page).Num(), 3);
    // Clearing does more than hiding: it takes the page off the viewport and also empties its
    // panel list.
    Page->ClearPage();
    EXPECT_FALSE(Page->IsInViewport());
    EXPECT_TRUE(Page->DebugMenuDataPanels.IsEmpty());
}

namespace
{
// Runs every binding of the action's Triggered event.
void TriggerAction(const UEnhancedInputComponent& Input, const UInputAction* Action)
{
    // Calls the bound handlers directly with an empty value and zero times, so a test needs
    // neither a key mapping nor an input tick. Bindings of another action or another trigger event
    // are passed over.
    for (const TUniquePtr<FEnhancedInputActionEventBinding>& Binding : Input.GetActionEventBindings())
    {
        if (Binding->GetAction() == Action && Binding->GetTriggerEvent() == ETriggerEvent::Triggered)
        {
            Binding->Execute(FInputActionInstance(Action, FInputActionValue(), ETriggerEvent::Triggered, 0.0f, 0.0f));
        }
    }
}
}

TEST_F(FDebugMenuGame, TheMenuComponentOfALocalPlayerMakesThePageAndBindsBothActions)
{
    ATarnwickPlayerController* Controller = MakeViewedController();
    // The input component has to exist before the menu component registers, because the actions
    // are bound during that registration.
    UEnhancedInputComponent* Input = AddComponent<UEnhancedInputComponent>(Controller, TEXT("Input"));
    UInputAction* ToggleMenu = NewObject<UInputAction>(Controller, TEXT("ToggleMenu"));
    UInputAction* ToggleCursor = NewObject<UInputAction>(Controller, TEXT("ToggleCursor"));
    // Created without the AddComponent helper, which would register it at once. The page class and
    // both actions must be in place before registration uses them.
    UTarnwickDebugMenuComponent* Component = NewObject<UTarnwickDebugMenuComponent>(Controller, TEXT("DebugMenu"));
    Component->DebugMenuPageClass = UTwDebugMenuTestPage::StaticClass();
    Component->InputActionToggleDebugMenu = ToggleMenu;
    Component->InputActionToggleShowMouseCursor = ToggleCursor;
    Component->RegisterComponent();

    UTarnwickUWDebugMenuPage* Page = Component->DebugMenuPage;
    ASSERT_NE(Page, nullptr);
    EXPECT_EQ(Page->GetClass(), UTwDebugMenuTestPage::StaticClass());
    EXPECT_EQ(Page->GetOwningPlayer(), Controller);
    EXPECT_FALSE(Page->IsInViewport());
    Menu->AddDebugMenuInterface(MakeProvider(TEXT("Shown")));
    TriggerAction(*Input, ToggleMenu);
    EXPECT_TRUE(Page->IsInViewport());
    EXPECT_EQ(Headlines(*Page), TArray<FString>{TEXT("Shown")});

    // The cursor flag and the input mode change together: the first press gives a visible cursor
    // with game and UI input, the second restores both.
    TriggerAction(*Input, ToggleCursor);
    EXPECT_TRUE(Controller->bShowMouseCursor);
    EXPECT_EQ(Controller->InputMode, ETarnwickInputMode::GameAndUI);
    TriggerAction(*Input, ToggleCursor);
    EXPECT_FALSE(Controller->bShowMouseCursor);
    EXPECT_EQ(Controller->InputMode, ETarnwickInputMode::GameOnly);

    // Destroying the controller must take the page down with it. No tick follows, so the page
    // object can still be asked for its state.
    Controller->Destroy();
    EXPECT_TRUE(Page->IsGarbage());
    EXPECT_FALSE(Page->IsInViewport());
}

TEST_F(FDebugMenuGame, TheMenuComponentOfARemotePlayerMakesNoPageAndBindsNothing)
{
    // The net mode is set before the spawn and the controller is given no local player, so it
    // counts as a remote one. The assertion below confirms this before anything rests on it.
    World->SetNetMode(NM_ListenServer);
    ATarnwickPlayerController* Remote = World->SpawnActor<ATarnwickPlayerController>(ATarnwickPlayerController::StaticClass());
    ASSERT_FALSE(Remote->IsLocalController());
    UEnhancedInputComponent* Input = AddComponent<UEnhancedInputComponent>(Remote, TEXT("Input"));
    UTarnwickDebugMenuComponent* Component = NewObject<UTarnwickDebugMenuComponent>(Remote, TEXT("DebugMenu"));
    // The page class and an action are set as for a local player, so the missing page and bindings
    // can only be due to the controller being remote.
    Component->DebugMenuPageClass = UTarnwickUWDebugMenuPage::StaticClass();
    Component->InputActionToggleDebugMenu = NewObject<UInputAction>(Remote, TEXT("ToggleMenu"));
    Component->RegisterComponent();
    EXPECT_EQ(Component->DebugMenuPage, nullptr);
    EXPECT_FALSE(Input->HasBindings());
}

TEST_F(FDebugMenuGame, ThePointerTestShowsHowEachKindOfPointerSurvivesACollection)
{
    AActor* Holder = World->SpawnActor<AActor>(AActor::StaticClass());
    UTarnwickNullpointerTest* Test = AddComponent<UTarnwickNullpointerTest>(Holder, TEXT("PointerTest"));
    ASSERT_EQ(Menu->CopyPathEntries().Num(), 1);
    FDebugData Data = Test->GetDebugData();
    EXPECT_EQ(Data.Headline.ToString(), TEXT("Nullpointer Test"));
    ASSERT_EQ(Data.TitlesWithParagraphs.Num(), 2);
    EXPECT_EQ(Data.TitlesWithParagraphs[0].Title.ToString(), TEXT("Pointer != nullptr"));
    EXPECT_EQ(Data.TitlesWithParagraphs[1].Title.ToString(), TEXT("IsValid(Pointer)"));
    // Both sections list the same eight pointers in the same order. Index 0 of the first and index
    // 7 of the second sample the two ends while the first object is still alive.
    EXPECT_EQ(Paragraphs(Data, 0)[0], TEXT("PointerWithUproperty_UCLASS HAS PTR"));
    EXPECT_EQ(Paragraphs(Data, 1)[7], TEXT("StructNoUproperty.PointerWeakObject VALID"));
    TArray<FString> Buttons;
    for (const FDebugButtonData& Button : Data.DebugButtons) Buttons.Add(Button.ButtonText.ToString());
    const TArray<FString> ExpectedButtons = {TEXT("New PTR"),
                                             TEXT("MarkAsGarbage"),
                                             TEXT("Null UPROPERTIES"),
                                             TEXT("Force GC"),
                                             TEXT("PointerWithUproperty_UCLASS to nullptr"),
                                             TEXT("StructWithUproperty.PointerWithUproperty to nullptr"),
                                             TEXT("Set StructNoUproperty.PointerWithUproperty to nullptr")};
    EXPECT_EQ(Buttons, ExpectedButtons);
    // Fetches the page anew for every press and finds the button by its caption. A caption that is
    // not on the page presses nothing and reports nothing, which is why the full list of captions
    // is compared first.
    auto Press = [&](const TCHAR* Text) {
        const FDebugData Page = Test->GetDebugData();
        for (const FDebugButtonData& Button : Page.DebugButtons)
        {
            if (Button.ButtonText.ToString() == Text) Test->OnDebugButtonPressed(Button);
        }
    };

    // Only the untraced pointers hold the object now: a collection frees it.
    Press(TEXT("Null UPROPERTIES"));
    Press(TEXT("Force GC"));
    // The page is read only after a whole frame, so a collection that was put off to the next tick
    // has run too.
    Loop.Tick(1.0f / 30.0f);
    Data = Test->GetDebugData();
    // Traced pointers were cleared by the button, and weak ones read null because their object is
    // gone. Untraced ones keep their old address, as nothing resets them.
    // StructNoUproperty.PointerWithUproperty belongs to the last group in spite of its name: the
    // struct around it is not traced, so the collector does not see its members.
    const TArray<FString> Set = {TEXT("PointerWithUproperty_UCLASS NULLPTR"),
                                 TEXT("PointerNoUproperty_UCLASS HAS PTR"),
                                 TEXT("StructWithUproperty.PointerWithUproperty NULLPTR"),
                                 TEXT("StructWithUproperty.PointerNoUproperty HAS PTR"),
                                 TEXT("StructWithUproperty.PointerWeakObject NULLPTR"),
                                 TEXT("StructNoUproperty.PointerWithUproperty HAS PTR"),
                                 TEXT("StructNoUproperty.PointerNoUproperty HAS PTR"),
                                 TEXT("StructNoUproperty.PointerWeakObject NULLPTR")};
    EXPECT_EQ(Paragraphs(Data, 0), Set);
    // Four of these pointers still hold an address in the list above, yet none counts as valid: a
    // non-null pointer says nothing about whether its object is alive.
    for (const FString& Line : Paragraphs(Data, 1)) EXPECT_TRUE(Line.EndsWith(TEXT(" INVALID"))) << *Line;

    // A new object, marked as garbage: the collector clears the traced pointers to it.
    Press(TEXT("New PTR"));
    EXPECT_TRUE(Paragraphs(Test->GetDebugData(), 1)[1].EndsWith(TEXT(" VALID")));
    Press(TEXT("MarkAsGarbage"));
    // Between marking and collecting, the object still exists but is already invalid, so IsValid
    // turns false before any pointer is cleared.
    EXPECT_EQ(Paragraphs(Test->GetDebugData(), 1)[0], TEXT("PointerWithUproperty_UCLASS INVALID"));
    Press(TEXT("Force GC"));
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(Test->PointerWithUproperty_UCLASS, nullptr);
    EXPECT_EQ(Test->StructWithUproperty.PointerWithUproperty, nullptr);
    // One object was made when the component started and one by New PTR. The record keeps both
    // entries even after their objects were collected.
    EXPECT_EQ(Test->CreatedObjects.size(), 2u);
}

TEST_F(FDebugMenuGame, ThePointerButtonsClearTheirOwnPointerOnly)
{
    AActor* Holder = World->SpawnActor<AActor>(AActor::StaticClass());
    UTarnwickNullpointerTest* Test = AddComponent<UTarnwickNullpointerTest>(Holder, TEXT("PointerTest"));
    struct FCase
    {
        const TCHAR* Button;
        // Index into the eight lines of the null comparison: 0 is the component's own traced
        // pointer, 2 the one in the traced struct and 5 its namesake in the untraced struct.
        int32 ClearedLine;
    };
    const FCase Cases[] = {
        {TEXT("PointerWithUproperty_UCLASS to nullptr"), 0},
        {TEXT("StructWithUproperty.PointerWithUproperty to nullptr"), 2},
        {TEXT("Set StructNoUproperty.PointerWithUproperty to nullptr"), 5},
    };
    // Only the caption is filled in, which is enough because the component tells its buttons apart
    // by their text and not by Id.
    auto PressText = [Test](const TCHAR* Text) {
        FDebugButtonData Button;
        Button.ButtonText = FText::FromString(Text);
        Test->OnDebugButtonPressed(Button);
    };
    for (const FCase& Case : Cases)
    {
        PressText(TEXT("New PTR"));
        PressText(Case.Button);
        const TArray<FString> Lines = Paragraphs(Test->GetDebugData(), 0);
        for (int32 Line = 0; Line < Lines.Num(); ++Line)
        {
            // One comparison covers both directions: the line of the pressed button must read
            // NULLPTR, and the other seven must not.
            EXPECT_EQ(Lines[Line].EndsWith(TEXT(" NULLPTR")), Line == Case.ClearedLine) << Case.Button << " " << *Lines[Line];
        }
    }
}

#include "ScriptHost.h"

TEST_F(FDebugMenuGame, AScriptedLevelComponentFillsItsPageAndHearsItsButtons)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Level"), TEXT("Level.as"), R"(
        class UScriptLevelPage : UTarnwickLevelComponent
        {
            UPROPERTY() FString LastPressed;

            void ReceiveGetDebugData(FDebugData&out DebugData) override
            {
                DebugData.Headline = FText("Scripted");
                TarnwickDebugMenuFunctionLibrary::AddButtonAsVoid(DebugData, FText("Skip"));
                TarnwickDebugMenuFunctionLibrary::AddButtonAsToggle(DebugData, FText("Fog"), false);
            }
            void ReceiveOnDebugMenuButtonPressed(const FDebugButtonData&in Button) override
            {
                LastPressed = "" + Button.Id + (Button.bValue ? " on" : " off");
            }
        }
    )"));
    UClass* Class = Host.FindScriptClass(TEXT("UScriptLevelPage"));
    ASSERT_NE(Class, nullptr);
    AActor* Holder = World->SpawnActor<AActor>(AActor::StaticClass());
    UTarnwickLevelComponent* Level = NewObject<UTarnwickLevelComponent>(Holder, Class, TEXT("Level"));
    Level->RegisterComponent();
    ASSERT_EQ(Menu->CopyPathEntries().Num(), 1);

    const FDebugData Data = Menu->CopyPathEntries()[0]->GetDebugData();
    EXPECT_EQ(Data.Headline.ToString(), TEXT("Scripted"));
    ASSERT_EQ(Data.DebugButtons.Num(), 2);
    EXPECT_TRUE(Data.DebugButtons[1].bIsToggleButton);
    // The page data is constant and Fog starts switched off, so a copy is switched on to stand for
    // the user's click.
    FDebugButtonData Pressed = Data.DebugButtons[1];
    Pressed.bValue = true;
    Level->OnDebugButtonPressed(Pressed);
    // LastPressed is declared in the script and has no C++ member, so it is looked up by name. The
    // cast also gives null if the property is not a string.
    const FStrProperty* Last = CastField<FStrProperty>(Class->FindPropertyByName(TEXT("LastPressed")));
    ASSERT_NE(Last, nullptr);
    // Fog is the second button and carries Id 1, so the script joins 1 and " on".
    EXPECT_EQ(*Last->ContainerPtrToValuePtr<FString>(Level), TEXT("1 on"));
    // Takes the script component out of play while Host still exists; Host is local to this test
    // and goes away at its end.
    Holder->Destroy();
}

// An untraced pointer reads VALID only while it names the very object the page set it to: another
// live object at that pointer (as a new object made where a collected one was would be) reads
// INVALID, and so does the set object once it is collected.
TEST_F(FDebugMenuGame, AnUntracedPointerIsValidOnlyForTheObjectItWasSetTo)
{
    AActor* Holder = World->SpawnActor<AActor>(AActor::StaticClass());
    UTarnwickNullpointerTest* Test = AddComponent<UTarnwickNullpointerTest>(Holder, TEXT("PointerTest"));
    // The other object is alive, so an INVALID line below cannot come from a dead object, only
    // from it being the wrong one.
    UObject* Other = NewObject<UObjectPointerTest>(Test);
    // Written directly and not through New PTR, so the component's knowledge of which object it
    // had set stays as it was.
    Test->PointerNoUproperty_UCLASS = Other;
    Test->StructNoUproperty.PointerNoUproperty = Other;
    const TArray<FString> Lines = Paragraphs(Test->GetDebugData(), 1);
    EXPECT_EQ(Lines[1], TEXT("PointerNoUproperty_UCLASS INVALID"));
    EXPECT_EQ(Lines[6], TEXT("StructNoUproperty.PointerNoUproperty INVALID"));
    // This untraced pointer was not overwritten and still names the first object. It shows that
    // INVALID above is due to the swap and not to being untraced.
    EXPECT_EQ(Lines[3], TEXT("StructWithUproperty.PointerNoUproperty VALID"));
    // The null comparison does not look at which object is meant, so the swapped pointer still
    // reads HAS PTR there.
    EXPECT_EQ(Paragraphs(Test->GetDebugData(), 0)[1], TEXT("PointerNoUproperty_UCLASS HAS PTR"));
}
