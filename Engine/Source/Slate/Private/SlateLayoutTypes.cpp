/*
 * Registers the margin struct and the two alignment enums with the reflection system, so that
 * their members can be found by name and the margin's sides can be edited and used from
 * Blueprints.
 */
#include "Layout/Margin.h"
#include "Types/SlateEnums.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FMargin)
    .Property("Left", &ThisStruct::Left, CPF_Edit | CPF_BlueprintVisible)
    .Property("Top", &ThisStruct::Top, CPF_Edit | CPF_BlueprintVisible)
    .Property("Right", &ThisStruct::Right, CPF_Edit | CPF_BlueprintVisible)
    .Property("Bottom", &ThisStruct::Bottom, CPF_Edit | CPF_BlueprintVisible);

// SOverlay casts both alignments to int32 and reads the same numbers as fill, start, centre and
// end, so the two enums must keep matching orders.
IMPLEMENT_ENUM(EHorizontalAlignment)
    .Value("HAlign_Fill", EHorizontalAlignment::HAlign_Fill)
    .Value("HAlign_Left", EHorizontalAlignment::HAlign_Left)
    .Value("HAlign_Center", EHorizontalAlignment::HAlign_Center)
    .Value("HAlign_Right", EHorizontalAlignment::HAlign_Right);
IMPLEMENT_ENUM(EVerticalAlignment)
    .Value("VAlign_Fill", EVerticalAlignment::VAlign_Fill)
    .Value("VAlign_Top", EVerticalAlignment::VAlign_Top)
    .Value("VAlign_Center", EVerticalAlignment::VAlign_Center)
    .Value("VAlign_Bottom", EVerticalAlignment::VAlign_Bottom);
