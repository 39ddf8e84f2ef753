// The small widget bases: the tab list (pre-registered and dynamic tabs, their buttons and labels, the
// visible and active tab queries), the button group and the text block's font-size multiplier.

#include "CommonUserWidget.h"
#include "UI/RZ_ActivatableWidgetContainers.h"
#include "UI/RZ_ButtonGroup.h"
#include "UI/RZ_CommonRichTextBlock.h"
#include "UI/RZ_CommonTextBlock.h"
#include "UI/RZ_ComboBoxKey.h"
#include "UI/RZ_Image.h"
#include "UI/RZ_ListEntryWidget.h"
#include "UI/TarnwickSlider.h"
#include "Containers/Ticker.h"
#include "UI/RZ_TabListWidgetBase.h"
#include "UI/TarnwickButtonBase.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include "Engine/Texture2D.h"

#include <gtest/gtest.h>

// A tab button whose content remembers the text it shows.
class UTwTabListTestButton : public UTarnwickButtonBase
{
    DECLARE_CLASS(UTwTabListTestButton, UTarnwickButtonBase)

public:
    UTwTabListTestButton() = default;
    // Keeps the label as a plain string, so that a button never labelled reads as empty.
    void UpdateButtonText_Implementation(const FText& InText) override { Shown = InText.ToString(); }
    FString Shown;
};
IMPLEMENT_CLASS(UTwTabListTestButton);

// A tab button whose content shows the tab's icon as well.
class UTwTabListIconButton : public UTwTabListTestButton
{
    DECLARE_CLASS(UTwTabListIconButton, UTwTabListTestButton)

public:
    UTwTabListIconButton() = default;
    void SetTabLabelInfo_Implementation(const FRZ_TabDescriptor& TabDescriptor) override
    {
        // The base call keeps the ordinary label handling running; the icon test expects both the
        // text and the icon on the same button.
        Super::SetTabLabelInfo_Implementation(TabDescriptor);
        Icon = TabDescriptor.IconBrush.GetResourceObject();
    }
    // Null until a descriptor arrives, so a button that was never given its tab's descriptor fails
    // the icon comparison.
    UObject* Icon = nullptr;
};
IMPLEMENT_CLASS(UTwTabListIconButton);

// Content with no behaviour of its own. The image and list entry tests also use it as a convenient
// concrete object.
class UTwTabListTestContent : public UCommonUserWidget
{
    DECLARE_CLASS(UTwTabListTestContent, UCommonUserWidget)

public:
    UTwTabListTestContent() = default;
};
IMPLEMENT_CLASS(UTwTabListTestContent);

// The content's tab list: it remembers the tabs it was asked to set up, in order.
class UTwTabListTestList : public URZ_TabListWidgetBase
{
    DECLARE_CLASS(UTwTabListTestList, URZ_TabListWidgetBase)

public:
    UTwTabListTestList() = default;
    // Runs for tabs from descriptors and for those added straight through RegisterTab, so SetUp
    // shows the full registration order.
    void K2_SetupTab_Implementation(FName TabId, UCommonButtonBase* TabButton) override { SetUp.Add(TabId); }
    TArray<FName> SetUp;
};
IMPLEMENT_CLASS(UTwTabListTestList);

namespace
{
// Builds a descriptor whose text follows from its id: Tab(TEXT("Video")) gives the id Video and
// the label "Video tab". With bContent false the content class stays unset, which makes a tab that
// has a button but no content widget.
FRZ_TabDescriptor Tab(const TCHAR* Id, bool bHidden = false, bool bContent = true)
{
    FRZ_TabDescriptor Made;
    Made.TabId = FName(Id);
    Made.TabText = FText::FromString(FString(Id) + TEXT(" tab"));
    Made.bHidden = bHidden;
    Made.TabButtonType = UTwTabListTestButton::StaticClass();
    if (bContent) Made.TabContentType = UTwTabListTestContent::StaticClass();
    return Made;
}

// Tells three cases apart: the label of a labelled button, an empty string for a button that got
// no label, and "<no button>" when the id has no button of the test class. Icon buttons work too,
// because they derive from that class.
FString ShownOn(const URZ_TabListWidgetBase& List, const TCHAR* Id)
{
    const UTwTabListTestButton* Button = Cast<UTwTabListTestButton>(List.GetTabButtonBaseByID(FName(Id)));
    return Button ? Button->Shown : TEXT("<no button>");
}
}

TEST(TabListWidget, ConstructionMakesThePreregisteredTabsThatAreNotHidden)
{
    UTwTabListTestList* List = NewObject<UTwTabListTestList>(GetTransientPackage());
    // One tab of each kind: shown with content, hidden, and shown without content.
    List->PreregisteredTabInfoArray = {Tab(TEXT("Video")), Tab(TEXT("Secret"), true), Tab(TEXT("Audio"), false, false)};
    TArray<FName> Created;
    // Bound before NativeConstruct, because the content is created and announced during that call.
    List->OnTabContentCreatedNative.AddLambda([&](FName TabId, UCommonUserWidget* Widget) {
        EXPECT_NE(Widget, nullptr);
        Created.Add(TabId);
    });
    List->NativeConstruct();

    EXPECT_EQ(List->RegisteredTabIds, (TArray<FName>{FName("Video"), FName("Audio")}));
    EXPECT_EQ(Created, (TArray<FName>{FName("Video")})) << "content only where a content class is given";
    EXPECT_EQ(List->SetUp, (TArray<FName>{FName("Video"), FName("Audio")}));
    EXPECT_EQ(ShownOn(*List, TEXT("Video")), TEXT("Video tab")) << "the button takes its tab's label";
    EXPECT_EQ(ShownOn(*List, TEXT("Secret")), TEXT("<no button>"));
    ASSERT_NE(List->FindRegisteredTab(FName("Video")), nullptr);
    // The registered tab and the pre-registered descriptor must point to the same widget, not to
    // two instances of the content class.
    EXPECT_EQ(List->FindRegisteredTab(FName("Video"))->ContentWidget, List->PreregisteredTabInfoArray[0].CreatedTabContentWidget);

    // Hiding takes effect only when the tabs are set up again; a second set-up keeps what exists.
    List->SetTabHiddenState(FName("Secret"), false);
    EXPECT_EQ(List->GetTabCount(), 2);
    UCommonUserWidget* VideoContent = List->PreregisteredTabInfoArray[0].CreatedTabContentWidget;
    List->NativeConstruct();
    // Secret stands second in the array but is registered last, because Video and Audio already
    // exist and the new tab is appended after them.
    EXPECT_EQ(List->RegisteredTabIds, (TArray<FName>{FName("Video"), FName("Audio"), FName("Secret")}));
    EXPECT_EQ(List->PreregisteredTabInfoArray[0].CreatedTabContentWidget, VideoContent);
    // Created grows from one entry to two: only Secret's content is new, Video's is kept and Audio
    // has none.
    EXPECT_EQ(Created.Num(), 2);

    List->NativeDestruct();
    // Destruction clears the reference in the descriptor, so a list that is torn down does not
    // hold on to its content.
    EXPECT_EQ(List->PreregisteredTabInfoArray[0].CreatedTabContentWidget, nullptr);
}

TEST(TabListWidget, TheLinkedSwitcherHoldsTheContentUntilItChangesOrTheListGoes)
{
    UTwTabListTestList* List = NewObject<UTwTabListTestList>(GetTransientPackage());
    List->PreregisteredTabInfoArray = {Tab(TEXT("Video")), Tab(TEXT("Audio")), Tab(TEXT("Secret"), true)};
    UCommonAnimatedSwitcher* First = NewObject<UCommonAnimatedSwitcher>(List);
    UCommonAnimatedSwitcher* Second = NewObject<UCommonAnimatedSwitcher>(List);
    List->SetLinkedSwitcher(First);
    // NativeConstruct is not called here; linking alone registers the tabs. Three descriptors
    // minus the hidden one leave two children.
    ASSERT_EQ(First->GetChildren().Num(), 2) << "the tabs are set up when a valid switcher is linked";
    UCommonUserWidget* Video = List->PreregisteredTabInfoArray[0].CreatedTabContentWidget;
    EXPECT_TRUE(First->HasChild(Video));

    List->SetLinkedSwitcher(Second);
    EXPECT_TRUE(First->GetChildren().IsEmpty()) << "the content leaves the old switcher";
    EXPECT_EQ(Second->GetChildren().Num(), 2);
    EXPECT_EQ(List->PreregisteredTabInfoArray[0].CreatedTabContentWidget, Video) << "the same content moves";
    // Relinking moves content without registering the tabs again, so the count stays at two rather
    // than growing to four.
    EXPECT_EQ(List->GetTabCount(), 2);

    // Linking nothing empties the old switcher but does not destroy the content, so a later link
    // can put the same widgets back.
    List->SetLinkedSwitcher(nullptr);
    EXPECT_TRUE(Second->GetChildren().IsEmpty());
    EXPECT_EQ(List->PreregisteredTabInfoArray[0].CreatedTabContentWidget, Video) << "the references stay";
    // Linked again so that NativeDestruct has a filled switcher to empty. Unlike unlinking,
    // destruction also drops the content references.
    List->SetLinkedSwitcher(First);
    List->NativeDestruct();
    EXPECT_TRUE(First->GetChildren().IsEmpty());
    EXPECT_EQ(List->PreregisteredTabInfoArray[0].CreatedTabContentWidget, nullptr);
}

TEST(TabListWidget, DynamicTabsAreLabelledFromTheirDescriptorAndHiddenOnesRegisterNothing)
{
    UTwTabListTestList* List = NewObject<UTwTabListTestList>(GetTransientPackage());
    // A hidden tab counts as success although nothing is registered, so a caller cannot take true
    // as proof that the tab exists. No descriptor may stay behind in the pending map either.
    EXPECT_TRUE(List->RegisterDynamicTab(Tab(TEXT("Hidden"), true)));
    EXPECT_EQ(List->GetTabCount(), 0);
    EXPECT_TRUE(List->PendingTabLabelInfoMap.IsEmpty());

    // Registered without a descriptor. It takes index 0, which is why Map is expected at index 1
    // below.
    ASSERT_TRUE(List->RegisterTab(FName("First"), UTwTabListTestButton::StaticClass(), nullptr));
    FRZ_TabDescriptor Map = Tab(TEXT("Map"));
    // For a dynamic tab the caller supplies the content widget, and the list must register this
    // very instance.
    Map.CreatedTabContentWidget = NewObject<UTwTabListTestContent>(List);
    EXPECT_TRUE(List->RegisterDynamicTab(Map));
    const FRZ_RegisteredTab* Registered = List->FindRegisteredTab(Map.TabId);
    ASSERT_NE(Registered, nullptr);
    EXPECT_EQ(Registered->TabIndex, 1) << "dynamic tabs are appended";
    EXPECT_EQ(Registered->ContentWidget, Map.CreatedTabContentWidget);
    EXPECT_EQ(ShownOn(*List, TEXT("Map")), TEXT("Map tab"));
    EXPECT_EQ(ShownOn(*List, TEXT("First")), TEXT("")) << "a tab without a descriptor gets no label";
    EXPECT_TRUE(List->PendingTabLabelInfoMap.IsEmpty()) << "the descriptor is let go once the button has it";
    EXPECT_EQ(List->SetUp, (TArray<FName>{FName("First"), FName("Map")}));

    EXPECT_FALSE(List->RegisterDynamicTab(Map)) << "an id already registered";
    FRZ_TabDescriptor NoButton = Tab(TEXT("NoButton"));
    // A tab cannot be made without a button class; the refusal must leave the two existing tabs as
    // they are.
    NoButton.TabButtonType = nullptr;
    EXPECT_FALSE(List->RegisterDynamicTab(NoButton));
    EXPECT_EQ(List->GetTabCount(), 2);
}

TEST(TabListWidget, ATabButtonReceivesItsDescriptorsIcon)
{
    UTwTabListTestList* List = NewObject<UTwTabListTestList>(GetTransientPackage());
    UTexture2D* Icon = UTexture2D::CreateTransient(16, 16);
    FRZ_TabDescriptor Pre = Tab(TEXT("Video"));
    // Both tabs use the icon button, so the pre-registered path and the dynamic path are checked
    // for handing over the whole descriptor, not only its text.
    Pre.TabButtonType = UTwTabListIconButton::StaticClass();
    Pre.IconBrush.SetResourceObject(Icon);
    List->PreregisteredTabInfoArray = {Pre};
    FRZ_TabDescriptor Dynamic = Tab(TEXT("Audio"));
    Dynamic.TabButtonType = UTwTabListIconButton::StaticClass();
    Dynamic.IconBrush.SetResourceObject(Icon);
    List->NativeConstruct();
    ASSERT_TRUE(List->RegisterDynamicTab(Dynamic));
    for (const TCHAR* Id : {TEXT("Video"), TEXT("Audio")})
    {
        // Names the tab in each failure message, since both run through the same checks.
        SCOPED_TRACE(Id);
        const UTwTabListIconButton* Button = Cast<UTwTabListIconButton>(List->GetTabButtonBaseByID(FName(Id)));
        // Stops here when the button is absent or of another class, because the next lines read
        // its fields.
        ASSERT_NE(Button, nullptr);
        EXPECT_EQ(Button->Icon, Icon);
        EXPECT_EQ(Button->Shown, FString(Id) + TEXT(" tab"));
    }
}

TEST(TabListWidget, VisibleAndActiveTabQueries)
{
    UTwTabListTestList* Empty = NewObject<UTwTabListTestList>(GetTransientPackage());
    // The first and last queries look at pre-registered tabs, so a tab added through RegisterTab
    // answers false to both even while it is the selected one.
    ASSERT_TRUE(Empty->RegisterTab(FName("Only"), UTwTabListTestButton::StaticClass(), nullptr));
    ASSERT_TRUE(Empty->SelectTabByID(FName("Only")));
    EXPECT_FALSE(Empty->IsFirstTabActive()) << "no pre-registered tabs";
    EXPECT_FALSE(Empty->IsLastTabActive());

    UTwTabListTestList* List = NewObject<UTwTabListTestList>(GetTransientPackage());
    List->PreregisteredTabInfoArray = {Tab(TEXT("Video")), Tab(TEXT("Audio")), Tab(TEXT("Input"))};
    List->NativeConstruct();
    FRZ_TabDescriptor Found;
    EXPECT_TRUE(List->GetPreregisteredTabInfo(FName("Audio"), Found));
    EXPECT_EQ(Found.TabText.ToString(), TEXT("Audio tab"));
    // An unknown id is reported through the return value; Found is not inspected after that.
    EXPECT_FALSE(List->GetPreregisteredTabInfo(FName("Gamma"), Found));

    // Pairs each visibility value with whether the tab counts as shown. The hit-test variants
    // still draw the button, so they count; Collapsed and Hidden do not.
    const std::pair<ESlateVisibility, bool> Kinds[] = {{ESlateVisibility::Visible, true},         {ESlateVisibility::HitTestInvisible, true},
                                                       {ESlateVisibility::SelfHitTestInvisible, true}, {ESlateVisibility::Collapsed, false},
                                                       {ESlateVisibility::Hidden, false}};
    for (const auto& [Visibility, bShown] : Kinds)
    {
        List->GetTabButtonBaseByID(FName("Audio"))->SetVisibility(Visibility);
        EXPECT_EQ(List->IsTabVisible(FName("Audio")), bShown) << static_cast<int>(Visibility);
        // Only Audio changes, so the count of the three tabs is 3 while it is shown and 2 while it
        // is not.
        EXPECT_EQ(List->GetVisibleTabCount(), bShown ? 3 : 2) << static_cast<int>(Visibility);
    }
    // An id without a button is not visible, rather than an error.
    EXPECT_FALSE(List->IsTabVisible(FName("Gamma")));

    EXPECT_FALSE(List->IsFirstTabActive()) << "no active tab yet";
    ASSERT_TRUE(List->SelectTabByID(FName("Video")));
    EXPECT_TRUE(List->IsFirstTabActive());
    EXPECT_FALSE(List->IsLastTabActive());
    // Input is the last of the three descriptors, so selecting it turns the last-tab query true.
    ASSERT_TRUE(List->SelectTabByID(FName("Input")));
    EXPECT_TRUE(List->IsLastTabActive());
    // A failed selection must not clear or move the active tab, which the next check confirms is
    // still Input.
    EXPECT_FALSE(List->SelectTabByID(FName("Gamma")));
    EXPECT_EQ(List->GetActiveTab(), FName("Input"));
}

TEST(RZ_ButtonGroup, ClearingForgetsTheButtonsAndLeavesThemAlone)
{
    URZ_ButtonGroup* Group = NewObject<URZ_ButtonGroup>(GetTransientPackage());
    UTwTabListTestButton* First = NewObject<UTwTabListTestButton>(Group);
    UTwTabListTestButton* Second = NewObject<UTwTabListTestButton>(Group);
    // Selected before joining the group, so there is a state that clearing could wrongly reset.
    First->SetIsSelected(true);
    Group->AddWidget(First);
    Group->AddWidget(Second);
    ASSERT_EQ(Group->GetButtonCount(), 2);
    Group->ClearButtonGroup();
    EXPECT_EQ(Group->GetButtonCount(), 0);
    EXPECT_TRUE(First->GetSelected()) << "the buttons keep their state";
}

// ---- Text blocks scaled by a multiplier.

TEST(RZ_CommonTextBlock, AFontSizeOverrideScalesTheShownFontOutlineAndShadowOnly)
{
    URZ_CommonTextBlock* Text = NewObject<URZ_CommonTextBlock>(GetTransientPackage());
    Text->Font.Size = 12.0f;
    Text->Font.OutlineSettings.OutlineSize = 2;
    Text->ShadowOffset = FVector2D(1.0, 2.0);
    // The override is turned into a multiplier against the font's own size: 24 / 12 = 2.
    Text->SetFontSizeOverride(24.0f);
    EXPECT_FLOAT_EQ(Text->GetFontSizeMultiplier(), 2.0f);
    EXPECT_EQ(Text->GetSlateText(), nullptr) << "nothing shown before the widget is made";

    Text->TakeWidget();
    // The second pass repeats the same override after the scaled values are already shown. If
    // scaling wrote back into Font.Size, the multiplier would then come out as 24 / 24 = 1; if it
    // built on the shown values, the size would reach 48.
    for (int32 Pass = 0; Pass < 2; ++Pass)
    {
        const FSlateTextBlockRecord* Shown = Text->GetSlateText();
        ASSERT_NE(Shown, nullptr);
        EXPECT_FLOAT_EQ(Shown->Font.Size, 24.0f) << Pass;
        // Outline and shadow follow the same multiplier of 2: the outline goes from 2 to 4 and the
        // shadow offset from (1, 2) to (2, 4).
        EXPECT_EQ(Shown->Font.OutlineSettings.OutlineSize, 4) << Pass;
        EXPECT_EQ(Shown->ShadowOffset, FVector2D(2.0, 4.0)) << Pass;
        EXPECT_FLOAT_EQ(Text->Font.Size, 12.0f) << "the property keeps its unscaled value";
        EXPECT_EQ(Text->ShadowOffset, FVector2D(1.0, 2.0));
        Text->SetFontSizeOverride(24.0f);
    }

    // Setting the text and synchronising keep the multiplier in force.
    Text->SetText(FText::FromString(TEXT("Stamina")));
    Text->SynchronizeProperties();
    EXPECT_FLOAT_EQ(Text->GetSlateText()->Font.Size, 24.0f);
    EXPECT_EQ(Text->GetSlateText()->Text.ToString(), TEXT("Stamina"));
    // A multiplier of 1 brings back the original 12, which works because the property was never
    // overwritten.
    Text->SetFontSizeMultiplier(1.0f);
    EXPECT_FLOAT_EQ(Text->GetSlateText()->Font.Size, 12.0f);
}

// ---- Slider, image, combo box and list entry.

TEST(TarnwickSlider, MouseSteppingReachesTheScreenWidgetWhenThereIsOne)
{
    UTarnwickSlider* Slider = NewObject<UTarnwickSlider>(GetTransientPackage());
    // Set before the Slate slider exists, so only the property can take it; TakeWidget must then
    // pass the value on. The later call with false has to change both at once.
    Slider->SetMouseUsesStep(true);
    EXPECT_TRUE(Slider->MouseUsesStep);
    Slider->TakeWidget();
    ASSERT_NE(Slider->GetSlateSlider(), nullptr);
    EXPECT_TRUE(Slider->GetSlateSlider()->bMouseUsesStep);
    Slider->SetMouseUsesStep(false);
    EXPECT_FALSE(Slider->MouseUsesStep);
    EXPECT_FALSE(Slider->GetSlateSlider()->bMouseUsesStep);
}

namespace
{
// Hears an image's streaming events, in order.
class UTwImageStreamingListener : public UObject
{
    DECLARE_CLASS(UTwImageStreamingListener, UObject)

public:
    UTwImageStreamingListener() = default;
    void Started(TSoftObjectPtr<UObject> SoftObject) { Heard.Add(TEXT("started")); }
    // Get gives null when the object is not in memory, so the recorded text tells a finished load
    // from one that found nothing.
    void Completed(TSoftObjectPtr<UObject> SoftObject) { Heard.Add(SoftObject.Get() ? TEXT("complete, loaded") : TEXT("complete, missing")); }
    TArray<FString> Heard;
};
}
// The parameter is listed by name because the events pass it through reflection.
IMPLEMENT_CLASS(UTwImageStreamingListener)
    .Function("Started", &ThisClass::Started, FUNC_None, {"SoftObject"})
    .Function("Completed", &ThisClass::Completed, FUNC_None, {"SoftObject"});

TEST(RZ_Image, AResourceInMemoryCompletesAtOnceAnotherStreamsFirst)
{
    URZ_Image* Image = NewObject<URZ_Image>(GetTransientPackage());
    // Rooted so that garbage collection cannot take the image while its load waits for the ticker;
    // RemoveFromRoot at the end is the matching release.
    Image->AddToRoot();
    UTwImageStreamingListener* Listener = NewObject<UTwImageStreamingListener>(Image);
    Image->OnStreamingStartedEvent.AddDynamic(Listener, &UTwImageStreamingListener::Started);
    Image->OnStreamingCompleteEvent.AddDynamic(Listener, &UTwImageStreamingListener::Completed);

    UTwTabListTestContent* InMemory = NewObject<UTwTabListTestContent>(Image);
    // The object is already loaded, so completion comes inside this call and "started" is never
    // heard.
    Image->SetBrushFromSoftObject(TSoftObjectPtr<UObject>(InMemory));
    EXPECT_EQ(Listener->Heard, (TArray<FString>{TEXT("complete, loaded")}));
    EXPECT_EQ(Image->GetBrushResource(), InMemory);

    // Emptied so that the second half is compared without the first image's event.
    Listener->Heard.Reset();
    Image->SetBrushFromSoftObject(TSoftObjectPtr<UObject>(FSoftObjectPath(TEXT("/Game/UI/NoSuchIcon.NoSuchIcon"))));
    EXPECT_EQ(Listener->Heard, (TArray<FString>{TEXT("started")})) << "the load runs on the next frame";
    // Runs the deferred load by hand. A zero time step is enough, since the load waits for the
    // next tick and not for time to pass. Completion is still told when the path leads to no
    // object.
    FTSTicker::GetCoreTicker().Tick(0.0f);
    EXPECT_EQ(Listener->Heard, (TArray<FString>{TEXT("started"), TEXT("complete, missing")}));
    Image->RemoveFromRoot();
}

namespace
{
class UTwComboBoxContent : public UObject
{
    DECLARE_CLASS(UTwComboBoxContent, UObject)

public:
    UTwComboBoxContent() = default;
    // Logs each item and returns one fixed widget, so a single function can serve both generator
    // events and the log shows which item each one passed.
    UWidget* MakeWidget(FName Item)
    {
        Made.Add(Item);
        return Widget;
    }
    TArray<FName> Made;
    UWidget* Widget = nullptr;
};

class UTwListEntry : public URZ_ListEntryWidget
{
    DECLARE_CLASS(UTwListEntry, URZ_ListEntryWidget)

public:
    UTwListEntry() = default;
    // Appends without filtering, so an item given twice or a null one would show up in the list as
    // well.
    void K2_OnListItemObjectSet_Implementation(UObject* ListItemObject) override { Items.Add(ListItemObject); }
    TArray<UObject*> Items;
};
}
// BindUFunction finds its target by this registered name; without the entry the combo box could
// not reach the method.
IMPLEMENT_CLASS(UTwComboBoxContent).Function("MakeWidget", &UTwComboBoxContent::MakeWidget, FUNC_None, {"Item"});
IMPLEMENT_CLASS(UTwListEntry);

TEST(RZ_ComboBoxKey, ScriptsBindTheGeneratorEventsItHandsOut)
{
    URZ_ComboBoxKey* Combo = NewObject<URZ_ComboBoxKey>(GetTransientPackage());
    UTwComboBoxContent* Content = NewObject<UTwComboBoxContent>(Combo);
    Content->Widget = NewObject<UWidget>(Content);
    // With no generator bound the result is null, and no call is logged.
    EXPECT_EQ(Combo->MakeContentWidget(FName("High")), nullptr);
    // The getters must hand out the combo box's own events by reference. Binding to a copy would
    // be lost, and the Make calls below would go on returning null.
    Combo->GetOnGenerateContentWidget().BindUFunction(Content, FName("MakeWidget"));
    Combo->GetOnGenerateItemWidget().BindUFunction(Content, FName("MakeWidget"));
    EXPECT_EQ(Combo->MakeContentWidget(FName("High")), Content->Widget);
    EXPECT_EQ(Combo->MakeItemWidget(FName("Low")), Content->Widget);
    // High came through the content event and Low through the item event; the earlier unbound
    // request for High is absent.
    EXPECT_EQ(Content->Made, (TArray<FName>{FName("High"), FName("Low")}));
}

TEST(RZ_ListEntryWidget, TheContentHearsEveryItemTheListGives)
{
    UTwListEntry* Entry = NewObject<UTwListEntry>(GetTransientPackage());
    UObject* First = NewObject<UTwTabListTestContent>(Entry);
    UObject* Second = NewObject<UTwTabListTestContent>(Entry);
    Entry->SetListItemObject(First);
    Entry->SetListItemObject(Second);
    EXPECT_EQ(Entry->Items, (TArray<UObject*>{First, Second}));
    // The entry itself keeps only the latest item, while the content hook has heard both.
    EXPECT_EQ(Entry->GetListItemObject(), Second);
    // A list finds its entries through this interface, so the base class has to expose it to Cast.
    EXPECT_NE(Cast<IUserObjectListEntry>(Entry), nullptr);
}

// ---- Activatable-widget containers.

namespace
{
// A screen without behaviour, so that activation and pooling come from the container and the base
// class alone.
class UTwContainerScreen : public UCommonActivatableWidget
{
    DECLARE_CLASS(UTwContainerScreen, UCommonActivatableWidget)

public:
    UTwContainerScreen() = default;
};

class UTwDisplayedListener : public UObject
{
    DECLARE_CLASS(UTwDisplayedListener, UObject)

public:
    UTwDisplayedListener() = default;
    // Keeps the pointers in order, so a test can tell which instance was displayed and not just
    // how many changes there were.
    void Heard(UCommonActivatableWidget* Widget) { Displayed.Add(Widget); }
    TArray<UCommonActivatableWidget*> Displayed;
};
}
IMPLEMENT_CLASS(UTwContainerScreen);
IMPLEMENT_CLASS(UTwDisplayedListener).Function("Heard", &UTwDisplayedListener::Heard, FUNC_None, {"Widget"});

TEST(CommonActivatableWidgetContainerSingle, ASecondWidgetReleasesAndDeactivatesTheFirst)
{
    UCommonActivatableWidgetContainerSingle* Single = NewObject<UCommonActivatableWidgetContainerSingle>(GetTransientPackage());
    UTwDisplayedListener* Listener = NewObject<UTwDisplayedListener>(Single);
    // Bound before the first AddWidget, since that call already announces a displayed widget.
    Single->OnDisplayedWidgetChangedDelegate.AddDynamic(Listener, &UTwDisplayedListener::Heard);
    Single->TakeWidget();

    UCommonActivatableWidget* First = Single->AddWidget(UTwContainerScreen::StaticClass());
    ASSERT_NE(First, nullptr);
    EXPECT_TRUE(First->IsActivated());
    UCommonActivatableWidget* Second = Single->AddWidget(UTwContainerScreen::StaticClass());
    ASSERT_NE(Second, nullptr);
    // Both come from the same class, yet the second must be a separate instance while the first is
    // being replaced.
    EXPECT_NE(Second, First);
    EXPECT_FALSE(First->IsActivated()) << "the first is deactivated and released";
    EXPECT_EQ(Single->GetWidgetList(), (TArray<TObjectPtr<UCommonActivatableWidget>>{Second}));
    EXPECT_EQ(Single->GetSwitcherSlots(), (TArray<TObjectPtr<UCommonActivatableWidget>>{Second}));
    // The replacement takes the only slot, so the active index is 0 and not 1.
    EXPECT_EQ(Single->GetActiveSwitcherIndex(), 0);
    EXPECT_EQ(Listener->Displayed, (TArray<UCommonActivatableWidget*>{First, Second}));
    // The one pooled widget is the released first screen, kept for reuse; the displayed second one
    // does not count.
    EXPECT_EQ(Single->GetNumPooledWidgets(), 1);
}

TEST(RZ_CommonActivatableWidgetStack, AnEmptiedStackLetsItsPoolGo)
{
    URZ_CommonActivatableWidgetStack* Stack = NewObject<URZ_CommonActivatableWidgetStack>(GetTransientPackage());
    Stack->TakeWidget();
    UCommonActivatableWidget* Bottom = Stack->AddWidget(UTwContainerScreen::StaticClass());
    UCommonActivatableWidget* Top = Stack->AddWidget(UTwContainerScreen::StaticClass());
    ASSERT_NE(Bottom, nullptr);
    ASSERT_NE(Top, nullptr);
    // Deactivating a widget takes it off the stack. The one below becomes active again and the
    // removed one goes to the pool.
    Top->DeactivateWidget();
    EXPECT_EQ(Stack->GetActiveWidget(), Bottom);
    EXPECT_EQ(Stack->GetNumPooledWidgets(), 1) << "a stack that still holds a widget keeps its pool";
    // This removes the last widget. The pool would hold two by now, but an empty stack drops it,
    // so the count goes from 1 to 0.
    Bottom->DeactivateWidget();
    EXPECT_EQ(Stack->GetNumWidgets(), 0);
    EXPECT_EQ(Stack->GetNumPooledWidgets(), 0);

    // Once its screen resources are released the stack no longer empties its pool.
    Stack->AddWidget(UTwContainerScreen::StaticClass());
    Stack->ReleaseSlateResources(true);
    // The list holds just the one widget added after the pool was emptied. It goes to the pool and
    // stays there, hence the count of 1.
    Stack->GetWidgetList()[0]->DeactivateWidget();
    EXPECT_EQ(Stack->GetNumPooledWidgets(), 1);
}

TEST(RZ_CommonRichTextBlock, TheMultiplierFromTheFirstStyleReplacesTheMobileScale)
{
    URZ_CommonRichTextBlock* Text = NewObject<URZ_CommonRichTextBlock>(GetTransientPackage());
    // Set to something other than the default and the expected multiplier, so the Slate check can
    // tell which scale was applied.
    Text->MobileTextScale = 0.8f;
    Text->SetFontSizeOverride(30.0f);
    EXPECT_FLOAT_EQ(Text->GetFontSizeMultiplier(), 1.0f) << "no style set: nothing happens";

    Text->TextStyleSet = NewObject<UDataTable>(Text);
    // Without a first row there is no base size to divide by, so the multiplier stays at 1.
    Text->SetFontSizeOverride(30.0f);
    EXPECT_FLOAT_EQ(Text->GetFontSizeMultiplier(), 1.0f) << "a style set without rows leaves the multiplier";

    FRichTextStyleRow Default;
    Default.TextStyle.Font.Size = 20.0f;
    FRichTextStyleRow Title;
    Title.TextStyle.Font.Size = 40.0f;
    Text->TextStyleSet->AddRow(FName("Default"), Default);
    Text->TextStyleSet->AddRow(FName("Title"), Title);
    // The base size is the first row's 20, which gives 30 / 20 = 1.5. Using Title's 40 instead
    // would give 0.75.
    Text->SetFontSizeOverride(30.0f);
    EXPECT_FLOAT_EQ(Text->GetFontSizeMultiplier(), 1.5f) << "the first row's font decides";

    Text->TakeWidget();
    ASSERT_NE(Text->GetSlateRichText(), nullptr);
    EXPECT_FLOAT_EQ(Text->GetSlateRichText()->TextBlockScale, 1.5f) << "not the mobile scale";
    // Synchronising pushes the properties to Slate again, MobileTextScale among them, so the
    // multiplier has to win here as well as when the widget is first made.
    Text->SynchronizeProperties();
    Text->SetText(FText::FromString(TEXT("Field guide")));
    EXPECT_FLOAT_EQ(Text->GetSlateRichText()->TextBlockScale, 1.5f);
}
