/*
 * Registers the box, border, button, combo box and text widgets with reflection and defines some
 * of their methods. Border and button share ReplaceContent, which leaves a panel with one child or
 * none. Rich text is stored with its markup and split into styled runs on request; GetPlainText
 * parses it afresh on each call and joins the runs without their tags.
 */
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ComboBoxString.h"
#include "Components/EditableText.h"
#include "Components/HorizontalBox.h"
#include "Components/RichTextBlock.h"
#include "Components/VerticalBox.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ESlateSizeRule).Value("Automatic", ESlateSizeRule::Automatic).Value("Fill", ESlateSizeRule::Fill);
IMPLEMENT_CLASS(UHorizontalBoxSlot).Property("SizeRule", &ThisClass::SizeRule, CPF_Edit);
IMPLEMENT_CLASS(UHorizontalBox)
    .Function("AddChildToHorizontalBox", &ThisClass::AddChildToHorizontalBox, FUNC_BlueprintCallable, {"Content"});
IMPLEMENT_CLASS(UBorder)
    .Function("SetContent", &ThisClass::SetContent, FUNC_BlueprintCallable, {"Content"})
    .Function("GetContent", &ThisClass::GetContent, FUNC_BlueprintCallable | FUNC_BlueprintPure);
IMPLEMENT_CLASS(URichTextBlock)
    .Property("Text", &ThisClass::Text, CPF_Edit | CPF_BlueprintVisible)
    .Function("SetText", &ThisClass::SetText, FUNC_BlueprintCallable, {"InText"})
    .Function("GetText", &ThisClass::GetText, FUNC_BlueprintCallable | FUNC_BlueprintPure);
IMPLEMENT_CLASS(UButton)
    .Property("WidgetStyle", &ThisClass::WidgetStyle, CPF_Edit | CPF_BlueprintVisible)
    .Property("OnClicked", &ThisClass::OnClicked, CPF_BlueprintAssignable)
    .Function("SetStyle", &ThisClass::SetStyle, FUNC_BlueprintCallable, {"InStyle"})
    .Function("SetContent", &ThisClass::SetContent, FUNC_BlueprintCallable, {"Content"});
IMPLEMENT_CLASS(UComboBoxString)
    .Function("AddOption", &ThisClass::AddOption, FUNC_BlueprintCallable, {"Option"})
    .Function("ClearOptions", &ThisClass::ClearOptions, FUNC_BlueprintCallable)
    .Function("GetOptionCount", &ThisClass::GetOptionCount, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetSelectedIndex", &ThisClass::SetSelectedIndex, FUNC_BlueprintCallable, {"Index"})
    .Function("GetSelectedIndex", &ThisClass::GetSelectedIndex, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetSelectedOption", &ThisClass::GetSelectedOption, FUNC_BlueprintCallable | FUNC_BlueprintPure);
IMPLEMENT_CLASS(UEditableText)
    .Property("Text", &ThisClass::Text, CPF_Edit | CPF_BlueprintVisible)
    .Function("SetText", &ThisClass::SetText, FUNC_BlueprintCallable, {"InText"})
    .Function("GetText", &ThisClass::GetText, FUNC_BlueprintCallable | FUNC_BlueprintPure);

namespace
{
void ReplaceContent(UPanelWidget& Panel, UWidget* Content)
{
    // Setting the current child again must not detach it and add it back. Null goes on to the
    // clearing below, which empties the panel.
    if (Content && Panel.GetChildAt(0) == Content) return;
    Panel.ClearChildren();
    if (Content) Panel.AddChild(Content);
}
}

void UBorder::SetContent(UWidget* Content)
{
    ReplaceContent(*this, Content);
}

void UButton::SetContent(UWidget* Content)
{
    ReplaceContent(*this, Content);
}

void UButton::HandleClicked()
{
    // A disabled button swallows the click, so listeners need no check of their own.
    if (!GetIsEnabled()) return;
    OnClicked.Broadcast();
}

void UComboBoxString::ClearOptions()
{
    Options.Reset();
    // The old index would otherwise point at an option that is gone.
    SelectedIndex = INDEX_NONE;
}

// Splits text at its tags: "a<b>c</>d" gives "a" without a style, "c" with style "b" and "d"
// without a style. Tags do not nest; a new opening tag replaces the current style, and "</>"
// clears it.
TArray<URichTextBlock::FRun> URichTextBlock::ParseRuns(const FString& MarkedUp)
{
    TArray<FRun> Runs;
    const std::string& Text = MarkedUp.ToStdString();
    FString Style;
    std::string Current;
    auto Flush = [&] {
        // Empty runs are not stored, so "<b></>" gives no run at all.
        if (!Current.empty()) Runs.Add(FRun{Style, FString(Current.c_str())});
        Current.clear();
    };
    size_t Index = 0;
    while (Index < Text.size())
    {
        if (Text[Index] == '<')
        {
            const size_t Close = Text.find('>', Index);
            if (Close != std::string::npos)
            {
                const std::string Tag = Text.substr(Index + 1, Close - Index - 1);
                const bool bEnd = Tag == "/";
                // An empty tag, or one containing a space, a slash or another '<', is not a style
                // and stays in the text. In "1 < 2 <b>x</>" the first '<' reaches as far as the
                // '>' of "<b>", fails this test and is kept as a character; scanning then goes on
                // from the next character and still finds "<b>".
                const bool bStyle = !Tag.empty() && !bEnd && Tag.find_first_of(" </") == std::string::npos;
                if (bEnd || bStyle)
                {
                    // The text gathered so far belongs to the old style, so it has to be stored
                    // before Style changes.
                    Flush();
                    Style = bEnd ? FString() : FString(Tag.c_str());
                    Index = Close + 1;
                    continue;
                }
            }
        }
        // Also takes a '<' that has no closing '>' after it.
        Current.push_back(Text[Index++]);
    }
    // Stores the text after the last tag.
    Flush();
    return Runs;
}

FString URichTextBlock::GetPlainText() const
{
    FString Plain;
    for (const FRun& Run : ParseRuns(Text.ToString())) Plain += Run.Text;
    return Plain;
}
