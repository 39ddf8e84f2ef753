/*
 * Implements the widgets inside the debug menu page: the panel for a provider, its buttons, its
 * groups of listed buttons, and the button that shows or hides a panel. Create makes a widget and
 * runs its NativeOnInitialized, which fills in child widgets that do not exist yet, and Setup then
 * supplies the data. A panel's Setup builds texts and buttons from one GetDebugData call, and
 * Refresh later updates texts in place. Presses travel the other way: a button changes its own
 * copy of the button data, which is passed to the provider's OnDebugButtonPressed, for listed
 * buttons by way of their group.
 */
#include "Debug/TarnwickUWDebugMenuWidgets.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ComboBoxString.h"
#include "Components/EditableText.h"
#include "Components/HorizontalBox.h"
#include "Components/RichTextBlock.h"
#include "Components/VerticalBox.h"
#include "Debug/TarnwickRichTextMarkup.h"
#include "GameplayTagsManager.h"
#include "Misc/CString.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickUWDebugWidget);

IMPLEMENT_CLASS(UTarnwickUWDebugMenuButton)
    .Property("DebugMenuInterface", &ThisClass::DebugMenuInterface, CPF_Transient)
    .Property("Button", &ThisClass::Button, CPF_Transient)
    .Property("RichText", &ThisClass::RichText, CPF_Transient)
    .Property("TagContainer", &ThisClass::TagContainer, CPF_Transient)
    .Property("TextContainer", &ThisClass::TextContainer, CPF_Transient)
    .Property("ComboBox", &ThisClass::ComboBox, CPF_Transient)
    .Property("EditText", &ThisClass::EditText, CPF_Transient)
    .Property("DefaultStyle", &ThisClass::DefaultStyle, CPF_Edit)
    .Property("DebugButtonData", &ThisClass::DebugButtonData, CPF_Transient)
    .Property("CachedTags", &ThisClass::CachedTags, CPF_Transient)
    .Property("CachedTexts", &ThisClass::CachedTexts, CPF_Transient)
    .Function("OnButtonClicked", &ThisClass::OnButtonClicked, FUNC_None);

IMPLEMENT_CLASS(UTarnwickUWDebugPerformanceButton)
    .Property("PerformanceButton", &ThisClass::PerformanceButton, CPF_Transient)
    .Property("ButtonText", &ThisClass::ButtonText, CPF_Transient)
    .Property("ParagraphText", &ThisClass::ParagraphText, CPF_Transient)
    .Property("DebugButtonData", &ThisClass::DebugButtonData, CPF_Transient)
    .Property("DefaultStyle", &ThisClass::DefaultStyle, CPF_Edit)
    .Function("OnButtonClickedResponse", &ThisClass::OnButtonClickedResponse, FUNC_None);

IMPLEMENT_CLASS(UTarnwickUWDebugMenuListedButtons)
    .Property("DebugMenuInterface", &ThisClass::DebugMenuInterface, CPF_Transient)
    .Property("RichText", &ThisClass::RichText, CPF_Transient)
    .Property("VerticalButtonBox", &ThisClass::VerticalButtonBox, CPF_Transient)
    .Property("ToggleButton", &ThisClass::ToggleButton, CPF_Transient)
    .Property("Buttons", &ThisClass::Buttons, CPF_Transient)
    .Property("TarnwickDebugPerformanceButton", &ThisClass::TarnwickDebugPerformanceButton, CPF_Edit)
    .Property("DefaultStyle", &ThisClass::DefaultStyle, CPF_Edit)
    .Property("DebugButtonData", &ThisClass::DebugButtonData, CPF_Transient)
    .Property("CachedTexts", &ThisClass::CachedTexts, CPF_Transient)
    .Function("OnToggleButtonClickResponse", &ThisClass::OnToggleButtonClickResponse, FUNC_None);

IMPLEMENT_CLASS(UTarnwickUWDebugSystemButton)
    .Property("Button", &ThisClass::Button, CPF_Transient)
    .Property("Text", &ThisClass::Text, CPF_Transient)
    .Property("LabelOpenTag", &ThisClass::LabelOpenTag, CPF_Edit)
    .Property("LabelCloseTag", &ThisClass::LabelCloseTag, CPF_Edit)
    .Function("ButtonClicked", &ThisClass::ButtonClicked, FUNC_None);

// Pairs the two text widgets of one section. Its position in TitleAndParagraphs equals the
// section's index in the provider's data.
IMPLEMENT_STRUCT(FTitleAndParagraphRichTextElementData)
    .Property("Title", &ThisStruct::Title, CPF_Transient)
    .Property("Paragraph", &ThisStruct::Paragraph, CPF_Transient);

IMPLEMENT_CLASS(UTarnwickUWDebugMenuDataPanel)
    .Property("Headline", &ThisClass::Headline, CPF_Transient)
    .Property("VerticalBox", &ThisClass::VerticalBox, CPF_Transient)
    .Property("VerticalButtonBox", &ThisClass::VerticalButtonBox, CPF_Transient)
    .Property("HorizontalButtonBoxes", &ThisClass::HorizontalButtonBoxes, CPF_Transient)
    .Property("TextElements", &ThisClass::TextElements, CPF_Transient)
    .Property("TitleObjectClass", &ThisClass::TitleObjectClass, CPF_Edit)
    .Property("ParagraphObjectClass", &ThisClass::ParagraphObjectClass, CPF_Edit)
    .Property("ButtonObjectClass", &ThisClass::ButtonObjectClass, CPF_Edit)
    .Property("ListedButtonsObjectClass", &ThisClass::ListedButtonsObjectClass, CPF_Edit)
    .Property("Buttons", &ThisClass::Buttons, CPF_Transient)
    .Property("ListedButtons", &ThisClass::ListedButtons, CPF_Transient)
    .Property("TitleAndParagraphs", &ThisClass::TitleAndParagraphs, CPF_Transient)
    .Property("DebugMenuInterface", &ThisClass::DebugMenuInterface, CPF_Transient);

namespace TarnwickDebugMenuWidgets
{
// Returns null when Class is null or not derived from Required, so a badly set class property
// gives a missing widget instead of one of the wrong type. Callers must check the result.
UTarnwickUWDebugWidget* Create(UUserWidget* Owner, UClass* Class, UClass* Required)
{
    if (!Class || !Required || !Class->IsChildOf(Required)) return nullptr;
    UTarnwickUWDebugWidget* Widget = NewObject<UTarnwickUWDebugWidget>(Owner, Class);
    if (Owner) Widget->SetOwningLocalPlayer(Owner->GetOwningLocalPlayer());
    // Has to run before the widget is handed back, because the Setup methods write into child
    // widgets that are made here.
    Widget->NativeOnInitialized();
    return Widget;
}

// Replaces just the resting brush, so the button looks pressed while nobody touches it and its
// hovered look stays the same. It works on a copy, which leaves the caller's style usable for
// switching back.
FButtonStyle PressedLook(const FButtonStyle& Style)
{
    FButtonStyle Pressed = Style;
    Pressed.Normal = Style.Pressed;
    return Pressed;
}

// Wraps the text in a named rich-text tag. The name selects a style from the text block's style
// set, so a tag used here needs an entry there to have its own look.
FText Markup(const TCHAR* Tag, const FString& Text)
{
    return FText::FromString(FString::Printf(TEXT("<%s>%s</>"), Tag, *Text));
}
}

namespace
{
using TarnwickDebugMenuWidgets::Markup;

template <typename T>
T* MakeChild(UObject* Outer)
{
    return NewObject<T>(Outer);
}

// A button holding a rich-text caption.
UButton* MakeCaptionedButton(UObject* Outer, URichTextBlock*& OutCaption)
{
    UButton* Button = MakeChild<UButton>(Outer);
    OutCaption = MakeChild<URichTextBlock>(Outer);
    Button->SetContent(OutCaption);
    return Button;
}

// The leaves below a node of the tag tree, depth first.
void CollectLeaves(const FGameplayTagNode& Node, TArray<FGameplayTag>& OutLeaves)
{
    // A node without children is itself the leaf, so a category with no subtags yields the
    // category. For A with children A.B and A.C, where A.C has the child A.C.D, the result is A.B
    // and A.C.D.
    if (Node.GetChildTagNodes().IsEmpty())
    {
        OutLeaves.Add(Node.GetCompleteTag());
        return;
    }
    for (const TSharedPtr<FGameplayTagNode>& Child : Node.GetChildTagNodes())
    {
        if (Child) CollectLeaves(*Child, OutLeaves);
    }
}

// Both parts are needed, because calls go through the native interface pointer, and an object can
// be set without one.
bool HasProvider(const TScriptInterface<ITarnwickDebugMenu>& Provider)
{
    return Provider.GetObject() && Provider.GetInterface();
}
}

// Menu button

void UTarnwickUWDebugMenuButton::NativeOnInitialized()
{
    // The default layout: the caption button, then the tag list and the number field beside it.
    UHorizontalBox* Root = MakeChild<UHorizontalBox>(this);
    if (!Button)
    {
        URichTextBlock* Caption = nullptr;
        Button = MakeCaptionedButton(this, Caption);
        RichText = Caption;
    }
    // The combo box and the text field are made before their containers, which take them as
    // content.
    if (!ComboBox) ComboBox = MakeChild<UComboBoxString>(this);
    if (!TagContainer)
    {
        TagContainer = MakeChild<UBorder>(this);
        TagContainer->SetContent(ComboBox);
    }
    if (!EditText) EditText = MakeChild<UEditableText>(this);
    if (!TextContainer)
    {
        TextContainer = MakeChild<UBorder>(this);
        TextContainer->SetContent(EditText);
    }
    for (UWidget* Child : {static_cast<UWidget*>(Button), static_cast<UWidget*>(TagContainer), static_cast<UWidget*>(TextContainer)})
    {
        if (!Child->GetParent()) Root->AddChild(Child);
    }
    if (!GetRootWidget()) SetRootWidget(Root);
}

void UTarnwickUWDebugMenuButton::Setup(TScriptInterface<ITarnwickDebugMenu> InDebugMenuInterface, const FDebugButtonData& InDebugButtonData)
{
    if (!Button) return;
    // Read before ApplyLook changes the button, since both looks are derived from this copy.
    DefaultStyle = Button->GetStyle();
    DebugMenuInterface = InDebugMenuInterface;
    DebugButtonData = InDebugButtonData;
    Button->OnClicked.AddUniqueDynamic(this, &ThisClass::OnButtonClicked);
    const FString Caption = DebugButtonData.ButtonText.ToString();
    if (RichText) RichText->SetText(Markup(TEXT("SmallButton"), Caption));
    // Both inputs start collapsed and the branch for the button's kind reveals its own, so a plain
    // or toggle button shows just the caption.
    if (TagContainer) TagContainer->SetVisibility(ESlateVisibility::Collapsed);
    if (TextContainer) TextContainer->SetVisibility(ESlateVisibility::Collapsed);
    if (DebugButtonData.bIsGameplayTagButton)
    {
        if (TagContainer) TagContainer->SetVisibility(ESlateVisibility::Visible);
        CachedTags.Reset();
        if (ComboBox)
        {
            ComboBox->ClearOptions();
            if (DebugButtonData.TagCategory.IsValid())
            {
                TArray<FGameplayTag> Leaves;
                {
                    UGameplayTagsManager& Tags = UGameplayTagsManager::Get();
                    // The tag map stays locked while the tree is walked. The inner block ends the
                    // lock before the combo box is filled from the collected copy.
                    const auto Lock = Tags.LockTagMap();
                    if (const TSharedPtr<FGameplayTagNode> Node = Tags.FindTagNode(DebugButtonData.TagCategory)) CollectLeaves(*Node, Leaves);
                }
                // Options and CachedTags are cleared and filled together, so entry n of the list
                // is the tag at index n. OnButtonClicked relies on this to turn the selected index
                // into a tag, so a filter or sort must treat both alike.
                for (const FGameplayTag& Leaf : Leaves)
                {
                    ComboBox->AddOption(Leaf.GetTagName().ToString());
                    CachedTags.Add(Leaf);
                }
            }
        }
        if (RichText) RichText->SetText(Markup(TEXT("SmallButton"), Caption + TEXT(" ->")));
    }
    else if (DebugButtonData.bIsIntButton || DebugButtonData.bIsFloatButton)
    {
        if (TextContainer) TextContainer->SetVisibility(ESlateVisibility::Visible);
        if (RichText) RichText->SetText(Markup(TEXT("SmallButton"), Caption + TEXT(" ->")));
        if (EditText) EditText->SetText(FText());
    }
    ApplyLook();
}

// The button's own copy of the data changes first and is what the provider receives, so a toggle
// arrives with its new value. Refresh does not read this state back from the provider, so the copy
// made in Setup and changed here is what the button goes by.
void UTarnwickUWDebugMenuButton::OnButtonClicked()
{
    if (!HasProvider(DebugMenuInterface)) return;
    if (DebugButtonData.bIsToggleButton)
    {
        DebugButtonData.bValue = !DebugButtonData.bValue;
    }
    else if (DebugButtonData.bIsIntButton || DebugButtonData.bIsFloatButton)
    {
        const FString Entered = EditText ? EditText->GetText().ToString() : FString();
        // Text that is not numeric leaves both values as they were, and the press is still
        // reported with them. For "2.7", FValue becomes 2.7 and IValue becomes 2, whichever of the
        // two number kinds the button is.
        if (Entered.IsNumeric())
        {
            DebugButtonData.FValue = FCString::Atof(*Entered);
            DebugButtonData.IValue = FCString::Atoi(*Entered);
        }
    }
    else if (DebugButtonData.bIsGameplayTagButton)
    {
        const int32 Selected = ComboBox ? ComboBox->GetSelectedIndex() : INDEX_NONE;
        // With nothing selected the index is INDEX_NONE, which is not valid, so the press ends
        // here and the provider hears nothing.
        if (!CachedTags.IsValidIndex(Selected)) return;
        DebugButtonData.TagValue = CachedTags[Selected];
    }
    DebugMenuInterface->OnDebugButtonPressed(DebugButtonData);
    ApplyLook();
}

void UTarnwickUWDebugMenuButton::ApplyLook()
{
    if (Button) Button->SetStyle(DebugButtonData.bValue ? DefaultStyle : TarnwickDebugMenuWidgets::PressedLook(DefaultStyle));
}

// Performance button

void UTarnwickUWDebugPerformanceButton::NativeOnInitialized()
{
    UVerticalBox* Root = MakeChild<UVerticalBox>(this);
    if (!PerformanceButton)
    {
        URichTextBlock* Caption = nullptr;
        PerformanceButton = MakeCaptionedButton(this, Caption);
        ButtonText = Caption;
    }
    // Stays without text until the data panel's Refresh writes to it, as Setup fills in just the
    // caption.
    if (!ParagraphText) ParagraphText = MakeChild<URichTextBlock>(this);
    if (!PerformanceButton->GetParent()) Root->AddChild(PerformanceButton);
    if (!ParagraphText->GetParent()) Root->AddChild(ParagraphText);
    if (!GetRootWidget()) SetRootWidget(Root);
}

void UTarnwickUWDebugPerformanceButton::Setup(const FListedDebugButton& InEntry)
{
    if (!PerformanceButton) return;
    DefaultStyle = PerformanceButton->GetStyle();
    DebugButtonData = InEntry.Button;
    PerformanceButton->OnClicked.AddUniqueDynamic(this, &ThisClass::OnButtonClickedResponse);
    if (ButtonText) ButtonText->SetText(Markup(TEXT("PerformanceButton"), DebugButtonData.ButtonText.ToString()));
    // The entry's own state, as the provider has it: a timer that is not reported starts off.
    PerformanceButton->SetStyle(DebugButtonData.bValue ? TarnwickDebugMenuWidgets::PressedLook(DefaultStyle) : DefaultStyle);
}

void UTarnwickUWDebugPerformanceButton::OnButtonClickedResponse()
{
    // Without a bound listener the press would reach nobody, so the state and the look stay as
    // they are.
    if (!OnClickedResponse.IsBound()) return;
    // Flipped before the delegate runs, because the group passes this button's DebugButtonData on
    // to the provider. A button that was off takes the pressed look and the provider receives
    // bValue as true.
    DebugButtonData.bValue = !DebugButtonData.bValue;
    if (PerformanceButton) PerformanceButton->SetStyle(DebugButtonData.bValue ? TarnwickDebugMenuWidgets::PressedLook(DefaultStyle) : DefaultStyle);
    OnClickedResponse.ExecuteIfBound(this);
}

// Listed buttons

UTarnwickUWDebugMenuListedButtons::UTarnwickUWDebugMenuListedButtons()
{
    TarnwickDebugPerformanceButton = UTarnwickUWDebugPerformanceButton::StaticClass();
}

void UTarnwickUWDebugMenuListedButtons::NativeOnInitialized()
{
    UVerticalBox* Root = MakeChild<UVerticalBox>(this);
    if (!ToggleButton)
    {
        URichTextBlock* Caption = nullptr;
        ToggleButton = MakeCaptionedButton(this, Caption);
        RichText = Caption;
    }
    if (!VerticalButtonBox) VerticalButtonBox = MakeChild<UVerticalBox>(this);
    if (!ToggleButton->GetParent()) Root->AddChild(ToggleButton);
    if (!VerticalButtonBox->GetParent()) Root->AddChild(VerticalButtonBox);
    if (!GetRootWidget()) SetRootWidget(Root);
    DefaultStyle = ToggleButton->GetStyle();
}

void UTarnwickUWDebugMenuListedButtons::NativeConstruct()
{
    Super::NativeConstruct();
    // The data panel calls NativeConstruct by hand, and AddUniqueDynamic keeps a single binding if
    // it runs more than once. A second binding would fold and unfold the group in one press.
    if (ToggleButton) ToggleButton->OnClicked.AddUniqueDynamic(this, &ThisClass::OnToggleButtonClickResponse);
}

void UTarnwickUWDebugMenuListedButtons::NativeDestruct()
{
    Super::NativeDestruct();
    if (ToggleButton) ToggleButton->OnClicked.RemoveDynamic(this, &ThisClass::OnToggleButtonClickResponse);
    for (UTarnwickUWDebugPerformanceButton* Button : Buttons)
    {
        if (Button) Button->MarkAsGarbage();
    }
    Buttons.Reset();
    if (VerticalButtonBox) VerticalButtonBox->ClearChildren();
}

void UTarnwickUWDebugMenuListedButtons::Setup(TScriptInterface<ITarnwickDebugMenu> InDebugMenuInterface, FName GroupName,
                                              const TArray<FListedDebugButton>& Entries)
{
    DebugMenuInterface = InDebugMenuInterface;
    if (RichText) RichText->SetText(Markup(TEXT("Title"), GroupName.ToString()));
    // Starting from an empty list makes a repeated Setup replace the buttons instead of appending
    // to them.
    if (VerticalButtonBox) VerticalButtonBox->ClearChildren();
    Buttons.Reset();
    Buttons.Reserve(Entries.Num());
    for (const FListedDebugButton& Entry : Entries)
    {
        if (!VerticalButtonBox) break;
        UTarnwickUWDebugPerformanceButton* Button =
            TarnwickDebugMenuWidgets::Create<UTarnwickUWDebugPerformanceButton>(this, TarnwickDebugPerformanceButton.Get());
        // Every entry uses the same class, so one failure would repeat. Stopping instead of
        // skipping also keeps Buttons[n] in line with Entries[n], which the panel's Refresh
        // depends on.
        if (!Button) break;
        // Weakly bound: a press after this group is gone reaches nobody.
        Button->OnClickedResponse.BindUObject(this, &ThisClass::OnButtonClickedResponse);
        Buttons.Add(Button);
        VerticalButtonBox->AddChild(Button);
        Button->Setup(Entry);
    }
}

void UTarnwickUWDebugMenuListedButtons::OnToggleButtonClickResponse()
{
    if (!VerticalButtonBox) return;
    // Any visibility other than Collapsed counts as open, so the first press on a freshly built
    // group folds it.
    VerticalButtonBox->SetVisibility(VerticalButtonBox->GetVisibility() == ESlateVisibility::Collapsed ? ESlateVisibility::Visible
                                                                                                       : ESlateVisibility::Collapsed);
}

void UTarnwickUWDebugMenuListedButtons::OnButtonClickedResponse(UTarnwickUWDebugPerformanceButton* InButton)
{
    if (InButton && HasProvider(DebugMenuInterface)) DebugMenuInterface->OnDebugButtonPressed(InButton->DebugButtonData);
}

// System button

void UTarnwickUWDebugSystemButton::NativeOnInitialized()
{
    if (!Button)
    {
        URichTextBlock* Caption = nullptr;
        Button = MakeCaptionedButton(this, Caption);
        Text = Caption;
    }
    if (!GetRootWidget()) SetRootWidget(Button);
}

void UTarnwickUWDebugSystemButton::Setup(const FText& Headline)
{
    bShowPanel = false;
    if (!Button || !Text) return;
    DefaultStyle = Button->GetStyle();
    Button->OnClicked.AddUniqueDynamic(this, &ThisClass::ButtonClicked);
    Text->SetText(Markup(TEXT("SmallButton"), Headline.ToString()));
    // The panel's Setup and the page's AddSystemButton turn the headline into a name in the same
    // way. The page finds the button of a panel by comparing these names, so the three conversions
    // have to change together.
    PanelName = FName(*Headline.ToString());
    Button->SetStyle(DefaultStyle);
}

void UTarnwickUWDebugSystemButton::ButtonClicked()
{
    SetShowPanel(!IsShowingPanel());
}

// Sets the flag, the button's look and the panel's visibility in one place, which keeps them in
// step. When the panel is gone, a request to show is turned into false, so the button does not
// look pressed with nothing to show.
void UTarnwickUWDebugSystemButton::SetShowPanel(bool bShow)
{
    UTarnwickUWDebugMenuDataPanel* Shown = DataPanel.Get();
    if (!Shown) bShow = false;
    bShowPanel = bShow;
    if (Button) Button->SetStyle(bShow ? TarnwickDebugMenuWidgets::PressedLook(DefaultStyle) : DefaultStyle);
    // Collapsed rather than Hidden, so that a closed panel takes up no room in its column.
    if (Shown) Shown->SetVisibility(bShow ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
}

// Data panel

UTarnwickUWDebugMenuDataPanel::UTarnwickUWDebugMenuDataPanel()
{
    TitleObjectClass = URichTextBlock::StaticClass();
    ParagraphObjectClass = URichTextBlock::StaticClass();
    ButtonObjectClass = UTarnwickUWDebugMenuButton::StaticClass();
    ListedButtonsObjectClass = UTarnwickUWDebugMenuListedButtons::StaticClass();
}

void UTarnwickUWDebugMenuDataPanel::NativeOnInitialized()
{
    UVerticalBox* Root = MakeChild<UVerticalBox>(this);
    if (!Headline) Headline = MakeChild<URichTextBlock>(this);
    if (!VerticalBox) VerticalBox = MakeChild<UVerticalBox>(this);
    if (!VerticalButtonBox) VerticalButtonBox = MakeChild<UVerticalBox>(this);
    for (UWidget* Child : {static_cast<UWidget*>(Headline), static_cast<UWidget*>(VerticalBox), static_cast<UWidget*>(VerticalButtonBox)})
    {
        if (!Child->GetParent()) Root->AddChild(Child);
    }
    if (!GetRootWidget()) SetRootWidget(Root);
}

// The page calls this by hand before it marks the panel as garbage.
void UTarnwickUWDebugMenuDataPanel::NativeDestruct()
{
    Super::NativeDestruct();
    for (URichTextBlock* Text : TextElements)
    {
        if (IsValid(Text)) Text->MarkAsGarbage();
    }
    TextElements.Reset();
    // The pairs refer to the widgets just marked, so they go together with TextElements. Otherwise
    // UpdateTexts would find the index valid and write to discarded widgets instead of making new
    // ones.
    TitleAndParagraphs.Reset();
    for (UHorizontalBox* Row : HorizontalButtonBoxes)
    {
        if (IsValid(Row)) Row->MarkAsGarbage();
    }
    for (auto It = ListedButtons.CreateIterator(); It; ++It)
    {
        if (IsValid(It->Value))
        {
            // A group has to be torn down before it is marked, since this unbinds its toggle
            // button and lets go of its own buttons.
            It->Value->NativeDestruct();
            It->Value->MarkAsGarbage();
        }
        It.RemoveCurrent();
    }
    HorizontalButtonBoxes.Reset();
    if (IsValid(VerticalBox)) VerticalBox->ClearChildren();
    if (IsValid(VerticalButtonBox)) VerticalButtonBox->ClearChildren();
}

void UTarnwickUWDebugMenuDataPanel::Setup(TScriptInterface<ITarnwickDebugMenu> InDebugMenuInterface)
{
    DebugMenuInterface = InDebugMenuInterface;
    // Without a provider the panel stays empty and gets no name from a headline.
    if (!HasProvider(DebugMenuInterface)) return;
    const FDebugData Data = DebugMenuInterface->GetDebugData();
    PanelName = FName(*Data.Headline.ToString());
    if (Headline) Headline->SetText(Markup(TEXT("Headline"), Data.Headline.ToString()));
    UpdateTexts(Data);
    for (const FDebugButtonData& Entry : Data.DebugButtons)
    {
        UHorizontalBox* Row = RowWithRoom();
        UTarnwickUWDebugMenuButton* Button = TarnwickDebugMenuWidgets::Create<UTarnwickUWDebugMenuButton>(this, ButtonObjectClass.Get());
        if (!Button) continue;
        Button->Setup(DebugMenuInterface, Entry);
        if (Row) Row->AddChild(Button);
        Buttons.Add(Button);
    }
    for (const auto& [Group, Entries] : Data.ListedButtonData)
    {
        UHorizontalBox* Row = RowWithRoom();
        UTarnwickUWDebugMenuListedButtons* Listed =
            TarnwickDebugMenuWidgets::Create<UTarnwickUWDebugMenuListedButtons>(this, ListedButtonsObjectClass.Get());
        if (!Listed) continue;
        if (Row) Row->AddChild(Listed);
        // This binds the group's toggle button, which Setup does not do. Left out, the group would
        // be filled but could depend on no one else here to make it fold.
        Listed->NativeConstruct();
        Listed->Setup(DebugMenuInterface, Group, Entries);
        ListedButtons.Add(Group, Listed);
    }
}

// Single buttons and groups share the rows in the order they are added. If ButtonsPerRow were 3,
// five buttons and one group would fill two rows: three buttons, then two buttons and the group.
UHorizontalBox* UTarnwickUWDebugMenuDataPanel::RowWithRoom()
{
    for (UHorizontalBox* Row : HorizontalButtonBoxes)
    {
        if (Row && Row->GetChildrenCount() < ButtonsPerRow) return Row;
    }
    UHorizontalBox* Row = MakeChild<UHorizontalBox>(this);
    HorizontalButtonBoxes.Add(Row);
    if (VerticalButtonBox) VerticalButtonBox->AddChild(Row);
    return Row;
}

// Each paragraph gets its own tag pair, with line breaks between them and none at the end. Depth
// adds three spaces per level, so at depth 1 the paragraphs A and B become two lines with three
// leading spaces each. No paragraphs give an empty text, which UpdateTexts takes as the sign to
// collapse the widget. One blank paragraph still yields its tags, so that result is not empty.
FText UTarnwickUWDebugMenuDataPanel::FormatParagraphs(const FTitleWithParagraph& Section, int32 Depth)
{
    FString Indent;
    for (int32 Level = 0; Level < Depth; ++Level) Indent += TEXT("   ");
    FString Joined;
    for (int32 Index = 0; Index < Section.Paragraphs.Num(); ++Index)
    {
        if (Index > 0) Joined += TEXT("\n");
        Joined += FString::Printf(TEXT("<Paragraph>%s%s</>"), *Indent, *Section.Paragraphs[Index].ToString());
    }
    return FText::FromString(Joined);
}

// Serves both the first build and Refresh. Widgets are reused by section index and made just for
// indices that have none, so a provider that goes from two sections to three gets one new pair
// below the others.
void UTarnwickUWDebugMenuDataPanel::UpdateTexts(const FDebugData& Data)
{
    for (int32 Index = 0; Index < Data.TitlesWithParagraphs.Num(); ++Index)
    {
        const FTitleWithParagraph& Section = Data.TitlesWithParagraphs[Index];
        if (!TitleAndParagraphs.IsValidIndex(Index))
        {
            UClass* TitleClass = TitleObjectClass.Get();
            UClass* ParagraphClass = ParagraphObjectClass.Get();
            // An unsuitable class leaves the section without widgets. Nothing is appended then, so
            // the following sections find no pair either and the indices do not shift against the
            // data.
            if (!TitleClass || !ParagraphClass || !TitleClass->IsChildOf(URichTextBlock::StaticClass()) ||
                !ParagraphClass->IsChildOf(URichTextBlock::StaticClass()))
            {
                continue;
            }
            URichTextBlock* Title = NewObject<URichTextBlock>(this, TitleClass);
            URichTextBlock* Paragraph = NewObject<URichTextBlock>(this, ParagraphClass);
            if (VerticalBox)
            {
                VerticalBox->AddChild(Title);
                VerticalBox->AddChild(Paragraph);
            }
            // TextElements is the flat list that NativeDestruct walks, while TitleAndParagraphs
            // finds a pair by section.
            TextElements.Add(Title);
            TextElements.Add(Paragraph);
            TitleAndParagraphs.Add(FTitleAndParagraphRichTextElementData{Title, Paragraph});
        }
        URichTextBlock* Title = TitleAndParagraphs[Index].Title.Get();
        URichTextBlock* Paragraph = TitleAndParagraphs[Index].Paragraph.Get();
        if (!Title || !Paragraph) continue;
        if (Section.Title.IsEmpty())
        {
            if (Title->GetVisibility() != ESlateVisibility::Collapsed) Title->SetVisibility(ESlateVisibility::Collapsed);
        }
        else
        {
            Title->SetText(Markup(TEXT("Title"), Section.Title.ToString()));
            const FText Indented = FormatParagraphs(Section, 1);
            if (!Indented.IsEmpty())
            {
                Paragraph->SetText(Indented);
                // An earlier update without paragraphs may have collapsed the widget, so it has to
                // be brought back. SelfHitTestInvisible draws it without catching the mouse.
                if (Paragraph->GetVisibility() == ESlateVisibility::Collapsed) Paragraph->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
                continue;
            }
        }
        // Reached by sections without a title, whose paragraphs are not indented, and by titled
        // sections without paragraphs. For the latter this text is empty as well, so the paragraph
        // widget collapses and the title stays.
        const FText Plain = FormatParagraphs(Section, 0);
        if (!Plain.IsEmpty()) Paragraph->SetText(Plain);
        else if (Paragraph->GetVisibility() != ESlateVisibility::Collapsed) Paragraph->SetVisibility(ESlateVisibility::Collapsed);
    }
}

// Changes texts in place and neither adds nor removes buttons or groups, which are fixed by Setup.
// A group that the provider starts to report later is skipped until the page builds a new panel.
void UTarnwickUWDebugMenuDataPanel::Refresh()
{
    if (!HasProvider(DebugMenuInterface)) return;
    const FDebugData Data = DebugMenuInterface->GetDebugData();
    UpdateTexts(Data);
    for (const auto& [Group, Entries] : Data.ListedButtonData)
    {
        const TObjectPtr<UTarnwickUWDebugMenuListedButtons>* Found = ListedButtons.Find(Group);
        UTarnwickUWDebugMenuListedButtons* Listed = Found ? Found->Get() : nullptr;
        if (!IsValid(Listed)) continue;
        // Bounded by both lists, because the provider may now report more or fewer entries than
        // were built.
        for (int32 Index = 0; Index < Entries.Num() && Index < Listed->Buttons.Num(); ++Index)
        {
            UTarnwickUWDebugPerformanceButton* Button = Listed->Buttons[Index];
            // Position alone is not enough: if the provider reorders its entries, the Ids differ
            // and the text is not written under the wrong button.
            if (!Button || Entries[Index].Button.Id != Button->DebugButtonData.Id) continue;
            // Text is written just while the button is on, judged by the button's own copy of the
            // value. For a button that is off, or an entry with no text, the last text stays.
            if (Entries[Index].ParagraphText.IsEmpty() || !Button->DebugButtonData.bValue || !Button->ParagraphText) continue;
            Button->ParagraphText->SetText(Markup(TEXT("PerformanceText"), Entries[Index].ParagraphText.ToString()));
        }
    }
}
