#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Containers/Map.h"
#include "Internationalization/Text.h"
#include "UObject/ObjectMacros.h"

// One button of a debug-menu page. Exactly one kind flag is set by whoever adds it; the entered value
// (tag, number or toggle state) comes back to the provider in the same record.
struct FDebugButtonData
{
    DECLARE_STRUCT(FDebugButtonData)

    FText ButtonText;
    FGameplayTag TagValue;
    FGameplayTag TagCategory;
    float FValue = -1.0f;
    // The button's index in its list, set when it is added.
    int32 Id = -1;
    int32 IValue = -1;
    bool bValue = true;
    bool bIsVoidButton = false;
    bool bIsGameplayTagButton = false;
    bool bIsFloatButton = false;
    bool bIsIntButton = false;
    bool bIsToggleButton = false;
    bool bIsPerformanceButton = false;
};

// A titled section of a page: paragraphs of text (and buttons it carries along).
struct FTitleWithParagraph
{
    DECLARE_STRUCT(FTitleWithParagraph)

    FText Title;
    TArray<FText> Paragraphs;
    TArray<FDebugButtonData> CheatButtons;
};

// One entry of a listed-buttons group (the performance page's timers): the button and the text shown
// under it.
struct FListedDebugButton
{
    FDebugButtonData Button;
    FText ParagraphText;
};

// What one debug-menu provider shows: a headline (also the panel's identity on the page), titled
// paragraphs, buttons, and groups of listed buttons by group name (in the order the groups were made).
struct FDebugData
{
    DECLARE_STRUCT(FDebugData)

    FText Headline;
    TArray<FTitleWithParagraph> TitlesWithParagraphs;
    TArray<FDebugButtonData> DebugButtons;
    TMap<FName, TArray<FListedDebugButton>> ListedButtonData;

    // Appends a button with the text and the next index; the caller sets its kind.
    FDebugButtonData& AddButton(const FText& Text);
    FDebugButtonData& AddVoidButton(const FText& Text);
    FDebugButtonData& AddToggleButton(const FText& Text, bool bStartValue);
    // Appends a section with that title and returns it for filling.
    FTitleWithParagraph& AddTitle(const FText& Title);
    // Appends the paragraph to the last section, making an untitled one first when there is none.
    void AddParagraph(const FText& Paragraph);
};
