#pragma once

// Bringing a row of a scrolling menu into view, for tests that click rows lower down.

#include "MMWidget.h"
#include "MMWidgets.h"

namespace WorldDebugTest
{
// Asks the scroll box around Row (as Widget last drew it) to show Row at its top; the offset takes
// effect over the next two frames the caller draws. False when Row was not drawn or has no scroll
// box around it.
inline bool ScrollRowToTop(const UMMWidget& Widget, const UWidget* Row)
{
    const FMMDeclaration* Declaration = Widget.FindDeclaration(Row);
    if (!Declaration) return false;
    const TArray<FMMDeclaration>& All = Widget.GetDeclarations();
    int32 Index = Declaration->Parent;
    while (Index != INDEX_NONE && All[Index].Kind != EMMDeclarationKind::ScrollBox) Index = All[Index].Parent;
    if (Index == INDEX_NONE) return false;
    UMMScrollBox* Box = Cast<UMMScrollBox>(All[Index].Widget);
    const TOptional<FMMDrawnRect> BoxRect = Widget.GetDrawnRect(Box);
    const TOptional<FMMDrawnRect> RowRect = Widget.GetDrawnRect(Row);
    if (!Box || !BoxRect || !RowRect) return false;
    Box->SetScrollOffset(Box->GetScrollOffset() + float(RowRect->Min.Y - BoxRect->Min.Y));
    return true;
}
}
