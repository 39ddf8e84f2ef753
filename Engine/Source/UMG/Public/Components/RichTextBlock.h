#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Internationalization/Text.h"

// A text marked up with style tags: "<Style>text</>" shows text in the style the widget's style set
// names Style. The widget keeps the marked-up text; whoever draws it reads the runs.
class URichTextBlock : public UWidget
{
    DECLARE_CLASS(URichTextBlock, UWidget)

public:
    URichTextBlock() = default;

    void SetText(const FText& InText) { Text = InText; }
    const FText& GetText() const { return Text; }

    // One piece of the text in one style ("" for text outside any tag).
    struct FRun
    {
        FString Style;
        FString Text;
    };
    // The text cut into its styled runs, in order; a tag left open runs to the end of the text.
    static TArray<FRun> ParseRuns(const FString& MarkedUp);
    // The text without its tags.
    FString GetPlainText() const;

    FText Text;
};
