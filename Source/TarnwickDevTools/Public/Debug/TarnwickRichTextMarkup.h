#pragma once

#include "CoreMinimal.h"
#include "Internationalization/Text.h"

// Rich-text markup of the debug menus and the performance display. "</>" closes any tag.
namespace TarnwickRichTextMarkup
{
const FText CloseTag = FText::FromString(TEXT("</>"));
const FText Headline = FText::FromString(TEXT("<Headline>"));
const FText Title = FText::FromString(TEXT("<Title>"));
const FText Paragraph = FText::FromString(TEXT("<Paragraph>"));
const FText SmallButton = FText::FromString(TEXT("<SmallButton>"));
const FText BigButton = FText::FromString(TEXT("<BigButton>"));
const FText PerformanceButton = FText::FromString(TEXT("<PerformanceButton>"));
const FText PerformanceText = FText::FromString(TEXT("<PerformanceText>"));
}
