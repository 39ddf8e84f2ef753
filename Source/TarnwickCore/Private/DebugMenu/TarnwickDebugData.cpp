#include "DebugMenu/TarnwickDebugData.h"

#include "DebugMenu/TarnwickDebugMenu.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FDebugButtonData)
    .Property("TagValue", &ThisStruct::TagValue, CPF_Edit | CPF_BlueprintVisible)
    .Property("FValue", &ThisStruct::FValue, CPF_Edit | CPF_BlueprintVisible)
    .Property("Id", &ThisStruct::Id, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("IValue", &ThisStruct::IValue, CPF_Edit | CPF_BlueprintVisible)
    .Property("bValue", &ThisStruct::bValue, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FTitleWithParagraph)
    .Property("Title", &ThisStruct::Title, CPF_Edit | CPF_BlueprintVisible)
    .Property("Paragraphs", &ThisStruct::Paragraphs, CPF_Edit | CPF_BlueprintVisible)
    .Property("CheatButtons", &ThisStruct::CheatButtons, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FDebugData)
    .Property("Headline", &ThisStruct::Headline, CPF_Edit | CPF_BlueprintVisible)
    .Property("TitlesWithParagraphs", &ThisStruct::TitlesWithParagraphs, CPF_Edit | CPF_BlueprintVisible)
    .Property("DebugButtons", &ThisStruct::DebugButtons, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_CLASS(UTarnwickDebugMenu);

FDebugButtonData& FDebugData::AddButton(const FText& Text)
{
    FDebugButtonData Button;
    Button.ButtonText = Text;
    Button.Id = DebugButtons.Num();
    return DebugButtons.Add_GetRef(Button);
}

FDebugButtonData& FDebugData::AddVoidButton(const FText& Text)
{
    FDebugButtonData& Button = AddButton(Text);
    Button.bIsVoidButton = true;
    return Button;
}

FDebugButtonData& FDebugData::AddToggleButton(const FText& Text, bool bStartValue)
{
    FDebugButtonData& Button = AddButton(Text);
    Button.bIsToggleButton = true;
    Button.bValue = bStartValue;
    return Button;
}

FTitleWithParagraph& FDebugData::AddTitle(const FText& Title)
{
    FTitleWithParagraph Section;
    Section.Title = Title;
    return TitlesWithParagraphs.Add_GetRef(Section);
}

void FDebugData::AddParagraph(const FText& Paragraph)
{
    if (TitlesWithParagraphs.IsEmpty()) TitlesWithParagraphs.AddDefaulted();
    TitlesWithParagraphs.Last().Paragraphs.Add(Paragraph);
}
