#pragma once

// What widgets paint: a list of draw elements (boxes, polylines, texts, custom drawers) with their
// layer and clip, in absolute (window) pixels. Nothing is rasterised here; a host replays the list
// (the window's ImGui renderer), and tests read it.

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "CoreMinimal.h"
#include "Layout/Geometry.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"
#include "Styling/SlateBrush.h"
#include "Templates/SharedPointer.h"

// Draw effects of an element (only None is drawn differently from nothing here).
enum class ESlateDrawEffect : uint8
{
    None,
    DisabledEffect,
};

// An element drawn by code of its own (the host knows how: see its renderer's interface).
class ICustomSlateElement
{
public:
    virtual ~ICustomSlateElement() = default;
};

enum class ESlateDrawElementType : uint8
{
    Box,
    Lines,
    Text,
    Custom,
};

// One draw element. Position and Size (boxes, texts) and Points (lines) are absolute pixels.
struct FSlateDrawElement
{
    ESlateDrawElementType Type = ESlateDrawElementType::Box;
    int32 Layer = 0;
    FVector2D Position = FVector2D(0.0, 0.0);
    FVector2D Size = FVector2D(0.0, 0.0);
    float Scale = 1.0f;
    FLinearColor Tint = FLinearColor::White;
    FSlateBrush Brush;
    TArray<FVector2D> Points;
    float Thickness = 1.0f;
    bool bAntialias = true;
    ESlateDrawEffect Effect = ESlateDrawEffect::None;
    FString Text;
    float FontSize = 10.0f;
    // The clip in force when the element was made (absolute pixels); unset: none.
    bool bClipped = false;
    FSlateRect Clip;
    TSharedPtr<ICustomSlateElement> Custom;

    // A box filled with the brush, tinted (the brush's own tint times Tint).
    static void MakeBox(class FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry, const FSlateBrush* Brush,
                        ESlateDrawEffect Effect = ESlateDrawEffect::None, const FLinearColor& Tint = FLinearColor::White);
    // A polyline through Points, given in the geometry's local pixels.
    static void MakeLines(FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry, const TArray<FVector2D>& Points,
                          ESlateDrawEffect Effect = ESlateDrawEffect::None, const FLinearColor& Tint = FLinearColor::White, bool bAntialias = true,
                          float Thickness = 1.0f);
    static void MakeText(FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry, const FString& Text, float FontSize,
                         ESlateDrawEffect Effect = ESlateDrawEffect::None, const FLinearColor& Tint = FLinearColor::White);
    static void MakeCustom(FSlateWindowElementList& List, int32 Layer, const TSharedPtr<ICustomSlateElement>& Custom);
};

// The elements of one paint, in painting order, and the clip stack they are made under.
class FSlateWindowElementList
{
public:
    FSlateDrawElement& AddElement(ESlateDrawElementType Type, int32 Layer);
    const TArray<FSlateDrawElement>& GetElements() const { return Elements; }
    TArray<FSlateDrawElement>& GetMutableElements() { return Elements; }
    // Appends copies of another list's elements (a cached paint).
    void Append(const TArray<FSlateDrawElement>& Others) { Elements.Append(Others); }

    // Elements made until the matching PopClip are clipped to the zone (cut to the enclosing one).
    void PushClip(const FSlateRect& Zone);
    void PopClip();
    int32 GetClipDepth() const { return ClipStack.Num(); }
    // The clip in force (the innermost zone cut to those around it), or null.
    const FSlateRect* GetCurrentClip() const { return ClipStack.IsEmpty() ? nullptr : &ClipStack.Last(); }
    // How many zones were pushed in all (tests check a paint clips).
    int32 GetClipPushCount() const { return ClipPushes; }
    void Reset()
    {
        Elements.Reset();
        ClipStack.Reset();
        ClipPushes = 0;
    }

private:
    TArray<FSlateDrawElement> Elements;
    TArray<FSlateRect> ClipStack;
    int32 ClipPushes = 0;
};
