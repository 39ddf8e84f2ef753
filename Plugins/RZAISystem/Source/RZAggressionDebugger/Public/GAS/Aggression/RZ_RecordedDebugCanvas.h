#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"

// What a debugger category draws, kept for whoever shows it (and for tests); nothing is drawn here.
// Text goes line by line from a cursor; shapes are placed in pixels, y growing downwards.
struct FRZ_RecordedDebugItem
{
    enum class EKind : uint8
    {
        Text,
        Rect,
        Line,
        Triangle,
    };
    EKind Kind = EKind::Text;
    FString Text;
    // Text: its position. Rect: the top-left corner and the size. Line: the two ends. Triangle: the corners.
    FVector2D A = FVector2D::ZeroVector;
    FVector2D B = FVector2D::ZeroVector;
    FVector2D C = FVector2D::ZeroVector;
    FLinearColor Color = FLinearColor::White;
};

class FRZ_RecordedDebugCanvas
{
public:
    static constexpr double LineHeight = 15.0;

    explicit FRZ_RecordedDebugCanvas(FVector2D Origin = FVector2D::ZeroVector) : CursorX(Origin.X), CursorY(Origin.Y), DefaultX(Origin.X), DefaultY(Origin.Y) {}

    // Text at the cursor; the cursor moves to the next line.
    void Print(const FString& Text, const FLinearColor& Color = FLinearColor::White);
    // Text at an offset from the cursor's column on the cursor's line; the cursor stays.
    void PrintAt(double OffsetX, const FString& Text, const FLinearColor& Color = FLinearColor::White);
    void NewLine() { CursorY += LineHeight; }
    void DrawRect(double X, double Y, double Width, double Height, const FLinearColor& Color);
    void DrawLine(FVector2D From, FVector2D To, const FLinearColor& Color);
    void DrawTriangle(FVector2D A, FVector2D B, FVector2D C, const FLinearColor& Color);

    double CursorX = 0.0;
    double CursorY = 0.0;
    double DefaultX = 0.0;
    double DefaultY = 0.0;
    TArray<FRZ_RecordedDebugItem> Items;
};
