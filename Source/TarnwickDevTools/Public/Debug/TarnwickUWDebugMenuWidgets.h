#pragma once

#include "Blueprint/UserWidget.h"
#include "CoreMinimal.h"
#include "DebugMenu/TarnwickDebugMenu.h"
#include "Delegates/DelegateCombinations.h"
#include "Styling/SlateTypes.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"
#include "UObject/ScriptInterface.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UBorder;
class UButton;
class UComboBoxString;
class UEditableText;
class UHorizontalBox;
class URichTextBlock;
class UTarnwickUWDebugMenuDataPanel;
class UTarnwickUWDebugPerformanceButton;
class UVerticalBox;

// The widgets of the in-game debug menu. Each binds to the child widgets of its layout; a class whose
// layout leaves a child unset gets the plain default layout built on initialization, so the menu
// works without designer-made subclasses. Whoever owns a widget runs its lifecycle: initialization
// once when made (CreateDebugMenuWidget), construction when it is placed, destruction before it
// goes. Game thread only.
class UTarnwickUWDebugWidget : public UUserWidget
{
    DECLARE_CLASS(UTarnwickUWDebugWidget, UUserWidget)

public:
    UTarnwickUWDebugWidget() = default;

    // Runs once, right after the widget is made: binds (or builds) the layout.
    virtual void NativeOnInitialized() {}
};

namespace TarnwickDebugMenuWidgets
{
// A widget of the class (which must derive from T; null otherwise) for the owning player of Owner,
// initialized.
UTarnwickUWDebugWidget* Create(UUserWidget* Owner, UClass* Class, UClass* Required);
template <typename T>
T* Create(UUserWidget* Owner, UClass* Class)
{
    return static_cast<T*>(Create(Owner, Class, T::StaticClass()));
}

// A copy of the style whose resting look is its pressed one.
FButtonStyle PressedLook(const FButtonStyle& Style);
// "<Tag>" + Text + "</>".
FText Markup(const TCHAR* Tag, const FString& Text);
}

DECLARE_DELEGATE_OneParam(FOnDebugPerformanceButtonClicked, UTarnwickUWDebugPerformanceButton*);

// One button of a provider's panel: a push button, a toggle, a number field (int or float) or a
// drop-down of gameplay tags, whose entered value goes back to the provider with the button's data.
class UTarnwickUWDebugMenuButton : public UTarnwickUWDebugWidget
{
    DECLARE_CLASS(UTarnwickUWDebugMenuButton, UTarnwickUWDebugWidget)

public:
    UTarnwickUWDebugMenuButton() = default;

    void NativeOnInitialized() override;
    void Setup(TScriptInterface<ITarnwickDebugMenu> InDebugMenuInterface, const FDebugButtonData& InDebugButtonData);
    // Bound to Button: reads the entered value into the data and tells the provider.
    void OnButtonClicked();

    TScriptInterface<ITarnwickDebugMenu> DebugMenuInterface;
    TObjectPtr<UButton> Button;
    TObjectPtr<URichTextBlock> RichText;
    TObjectPtr<UBorder> TagContainer;
    TObjectPtr<UBorder> TextContainer;
    TObjectPtr<UComboBoxString> ComboBox;
    TObjectPtr<UEditableText> EditText;
    FButtonStyle DefaultStyle;
    FDebugButtonData DebugButtonData;
    TArray<FGameplayTag> CachedTags;
    TArray<FText> CachedTexts;

private:
    void ApplyLook();
};

// The toggle of one listed entry (a timer of the performance page): its caption, the text under it
// and whether it is on.
class UTarnwickUWDebugPerformanceButton : public UTarnwickUWDebugWidget
{
    DECLARE_CLASS(UTarnwickUWDebugPerformanceButton, UTarnwickUWDebugWidget)

public:
    UTarnwickUWDebugPerformanceButton() = default;

    void NativeOnInitialized() override;
    void Setup(const FListedDebugButton& InEntry);
    // Bound to PerformanceButton: flips the state and tells OnClickedResponse.
    void OnButtonClickedResponse();

    FOnDebugPerformanceButtonClicked OnClickedResponse;
    TObjectPtr<UButton> PerformanceButton;
    TObjectPtr<URichTextBlock> ButtonText;
    TObjectPtr<URichTextBlock> ParagraphText;
    FDebugButtonData DebugButtonData;
    FButtonStyle DefaultStyle = FButtonStyle::GetDefault();
};

// A group of listed entries under its name, with a button that folds the list away and back.
class UTarnwickUWDebugMenuListedButtons : public UTarnwickUWDebugWidget
{
    DECLARE_CLASS(UTarnwickUWDebugMenuListedButtons, UTarnwickUWDebugWidget)

public:
    UTarnwickUWDebugMenuListedButtons();

    void NativeOnInitialized() override;
    void NativeConstruct() override;
    void NativeDestruct() override;
    void Setup(TScriptInterface<ITarnwickDebugMenu> InDebugMenuInterface, FName GroupName, const TArray<FListedDebugButton>& Entries);
    void OnToggleButtonClickResponse();
    void OnButtonClickedResponse(UTarnwickUWDebugPerformanceButton* InButton);

    TScriptInterface<ITarnwickDebugMenu> DebugMenuInterface;
    TObjectPtr<URichTextBlock> RichText;
    TObjectPtr<UVerticalBox> VerticalButtonBox;
    TObjectPtr<UButton> ToggleButton;
    TArray<TObjectPtr<UTarnwickUWDebugPerformanceButton>> Buttons;
    TSubclassOf<UTarnwickUWDebugPerformanceButton> TarnwickDebugPerformanceButton;
    FButtonStyle DefaultStyle;
    TArray<FDebugButtonData> DebugButtonData;
    TArray<FText> CachedTexts;
};

// The page's button for one panel (by its provider's headline): shows or collapses the panel.
class UTarnwickUWDebugSystemButton : public UTarnwickUWDebugWidget
{
    DECLARE_CLASS(UTarnwickUWDebugSystemButton, UTarnwickUWDebugWidget)

public:
    UTarnwickUWDebugSystemButton() = default;

    void NativeOnInitialized() override;
    void Setup(const FText& Headline);
    // Bound to Button: the panel's state flips.
    void ButtonClicked();
    // On (the pressed look, the panel visible) or off (the default look, the panel collapsed); a
    // button whose panel is gone stays off.
    void SetShowPanel(bool bShow);
    bool IsShowingPanel() const { return bShowPanel; }

    TObjectPtr<UButton> Button;
    TObjectPtr<URichTextBlock> Text;
    TWeakObjectPtr<UTarnwickUWDebugMenuDataPanel> DataPanel;
    FButtonStyle DefaultStyle = FButtonStyle::GetDefault();
    // The label's markup in a layout that composes its own label.
    FString LabelOpenTag = TEXT("<BigButton>");
    FString LabelCloseTag = TEXT("</>");
    FName PanelName;
    // Pressed (the panel shown) or not.
    bool bShowPanel = false;
};

// The two rich texts of one section of a panel.
struct FTitleAndParagraphRichTextElementData
{
    DECLARE_STRUCT(FTitleAndParagraphRichTextElementData)

    TWeakObjectPtr<URichTextBlock> Title;
    TWeakObjectPtr<URichTextBlock> Paragraph;
};

// One provider's panel: its headline, its sections of text (refreshed while the page is open) and
// rows of its buttons and listed groups (built once per showing).
class UTarnwickUWDebugMenuDataPanel : public UTarnwickUWDebugWidget
{
    DECLARE_CLASS(UTarnwickUWDebugMenuDataPanel, UTarnwickUWDebugWidget)

public:
    UTarnwickUWDebugMenuDataPanel();

    static constexpr int32 ButtonsPerRow = 4;

    void NativeOnInitialized() override;
    void NativeDestruct() override;
    void Setup(TScriptInterface<ITarnwickDebugMenu> InDebugMenuInterface);
    // The provider's texts again, and the fresh texts of its listed entries that are on.
    void Refresh();

    FName GetPanelName() const { return PanelName; }
    // "<Paragraph>" + three blanks per level + paragraph + "</>" per paragraph, joined by new lines.
    static FText FormatParagraphs(const FTitleWithParagraph& Section, int32 Depth);

    TObjectPtr<URichTextBlock> Headline;
    TObjectPtr<UVerticalBox> VerticalBox;
    TObjectPtr<UVerticalBox> VerticalButtonBox;
    TArray<TObjectPtr<UHorizontalBox>> HorizontalButtonBoxes;
    TArray<TObjectPtr<URichTextBlock>> TextElements;
    TSubclassOf<URichTextBlock> TitleObjectClass;
    TSubclassOf<URichTextBlock> ParagraphObjectClass;
    TSubclassOf<UTarnwickUWDebugMenuButton> ButtonObjectClass;
    TSubclassOf<UTarnwickUWDebugMenuListedButtons> ListedButtonsObjectClass;
    TArray<TObjectPtr<UTarnwickUWDebugMenuButton>> Buttons;
    TMap<FName, TObjectPtr<UTarnwickUWDebugMenuListedButtons>> ListedButtons;
    TArray<FTitleAndParagraphRichTextElementData> TitleAndParagraphs;
    TScriptInterface<ITarnwickDebugMenu> DebugMenuInterface;

private:
    void UpdateTexts(const FDebugData& Data);
    UHorizontalBox* RowWithRoom();

    FName PanelName;
};
