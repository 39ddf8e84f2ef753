#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Misc/DateTime.h"
#include "RZ_ConsoleRecords.h"

// What the console view's layout reads besides the console's own state.
namespace RZ_Console
{
// The colour a message of that level is drawn in.
FLinearColor GetOutputColor(ERZ_ConsoleOutputLevel Level);
// Length characters of a record's output from Offset (carriage returns removed), with the level
// and category of the span that covers Offset (Log and none between spans).
FRZ_ConsoleOutputMessage GetRecordOutput(const FRZ_ConsoleRecord& Record, int32 Offset, int32 Length);
// "12s ago", "3m ago", "5h ago", "2d ago" from an ISO 8601 time; empty for a time that does not parse.
FString TimeAgo(const FString& Timestamp, const FDateTime& Now = FDateTime::UtcNow());

// One child of the view's toolbar: its desired size, and whether it is collapsed (takes no place).
struct FRZ_ConsoleToolbarChild
{
    float Width = 0.0f;
    float Height = 0.0f;
    bool bCollapsed = false;
};

// The toolbar wrapped into lines of the width it has, children 6 apart and lines 4 apart: each
// child's place (top-left, in order; collapsed children at 0, 0), the alignment gap's width, the
// toolbar's height and the height wrapping adds to its tallest child.
struct FRZ_ConsoleToolbarLayout
{
    struct FPlace
    {
        float X = 0.0f;
        float Y = 0.0f;
    };
    TArray<FPlace> Places;
    float GapWidth = 0.0f;
    float Height = 0.0f;
    float ExtraHeight = 0.0f;
};

// Lays the toolbar out at Width (at least 1); the child at GapIndex (INDEX_NONE: none) is the
// alignment gap, sized to push the children after it to the right edge while everything fits on one line.
FRZ_ConsoleToolbarLayout LayoutToolbar(const TArray<FRZ_ConsoleToolbarChild>& Children, int32 GapIndex, float Width);
}
