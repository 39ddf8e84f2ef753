/*
 * Appends each text or shape to Items in call order, so a later item lies over an earlier one if
 * shown in that order. Text takes its place from the cursor, which only Print moves here, while
 * shapes use the coordinates they are given.
 */
#include "GAS/Aggression/RZ_RecordedDebugCanvas.h"

void FRZ_RecordedDebugCanvas::Print(const FString& Text, const FLinearColor& Color)
{
    PrintAt(0.0, Text, Color);
    NewLine();
}

void FRZ_RecordedDebugCanvas::PrintAt(double OffsetX, const FString& Text, const FLinearColor& Color)
{
    FRZ_RecordedDebugItem& Item = Items.AddDefaulted_GetRef();
    Item.Kind = FRZ_RecordedDebugItem::EKind::Text;
    Item.Text = Text;
    // The position is fixed now, so moving the cursor later does not shift text already recorded.
    // Fields a kind does not use keep their defaults.
    Item.A = FVector2D(CursorX + OffsetX, CursorY);
    Item.Color = Color;
}

void FRZ_RecordedDebugCanvas::DrawRect(double X, double Y, double Width, double Height, const FLinearColor& Color)
{
    FRZ_RecordedDebugItem& Item = Items.AddDefaulted_GetRef();
    Item.Kind = FRZ_RecordedDebugItem::EKind::Rect;
    Item.A = FVector2D(X, Y);
    Item.B = FVector2D(Width, Height);
    Item.Color = Color;
}

void FRZ_RecordedDebugCanvas::DrawLine(FVector2D From, FVector2D To, const FLinearColor& Color)
{
    FRZ_RecordedDebugItem& Item = Items.AddDefaulted_GetRef();
    Item.Kind = FRZ_RecordedDebugItem::EKind::Line;
    Item.A = From;
    Item.B = To;
    Item.Color = Color;
}

void FRZ_RecordedDebugCanvas::DrawTriangle(FVector2D A, FVector2D B, FVector2D C, const FLinearColor& Color)
{
    FRZ_RecordedDebugItem& Item = Items.AddDefaulted_GetRef();
    Item.Kind = FRZ_RecordedDebugItem::EKind::Triangle;
    Item.A = A;
    Item.B = B;
    Item.C = C;
    Item.Color = Color;
}
