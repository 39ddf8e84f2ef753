/*
 * Records what widgets paint as a list of draw elements. The Make functions append through
 * AddElement, which stamps each element with the clip zone on top of the stack at that moment.
 * Clips must therefore be pushed before the elements they cover and popped after them.
 */
#include "Rendering/DrawElements.h"

namespace
{
FSlateDrawElement& MakeElement(FSlateWindowElementList& List, ESlateDrawElementType Type, int32 Layer, const FPaintGeometry& Geometry,
                               ESlateDrawEffect Effect, const FLinearColor& Tint)
{
    FSlateDrawElement& Element = List.AddElement(Type, Layer);
    Element.Position = Geometry.AbsolutePosition;
    Element.Size = Geometry.AbsoluteSize;
    Element.Scale = Geometry.Scale;
    Element.Effect = Effect;
    Element.Tint = Tint;
    return Element;
}
}

void FSlateDrawElement::MakeBox(FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry, const FSlateBrush* Brush,
                                ESlateDrawEffect Effect, const FLinearColor& Tint)
{
    FSlateDrawElement& Element = MakeElement(List, ESlateDrawElementType::Box, Layer, Geometry, Effect, Tint);
    // Without a brush the box is still added, with its default brush.
    if (Brush) Element.Brush = *Brush;
}

void FSlateDrawElement::MakeLines(FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry, const TArray<FVector2D>& Points,
                                  ESlateDrawEffect Effect, const FLinearColor& Tint, bool bAntialias, float Thickness)
{
    FSlateDrawElement& Element = MakeElement(List, ESlateDrawElementType::Lines, Layer, Geometry, Effect, Tint);
    Element.Points.Reserve(Points.Num());
    // Points are local to the geometry: at position (10, 20) and scale 2, the point (3, 4) is
    // stored as (16, 28).
    for (const FVector2D& Point : Points) Element.Points.Add(Geometry.AbsolutePosition + Point * static_cast<double>(Geometry.Scale));
    Element.bAntialias = bAntialias;
    Element.Thickness = Thickness;
}

void FSlateDrawElement::MakeText(FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry, const FString& Text, float FontSize,
                                 ESlateDrawEffect Effect, const FLinearColor& Tint)
{
    FSlateDrawElement& Element = MakeElement(List, ESlateDrawElementType::Text, Layer, Geometry, Effect, Tint);
    Element.Text = Text;
    Element.FontSize = FontSize;
}

void FSlateDrawElement::MakeCustom(FSlateWindowElementList& List, int32 Layer, const TSharedPtr<ICustomSlateElement>& Custom)
{
    // Takes no geometry, so position, size and scale keep their defaults.
    FSlateDrawElement& Element = List.AddElement(ESlateDrawElementType::Custom, Layer);
    Element.Custom = Custom;
}

FSlateDrawElement& FSlateWindowElementList::AddElement(ESlateDrawElementType Type, int32 Layer)
{
    // The reference holds only until the next element is added, as the array may then move.
    FSlateDrawElement& Element = Elements.AddDefaulted_GetRef();
    Element.Type = Type;
    Element.Layer = Layer;
    if (!ClipStack.IsEmpty())
    {
        Element.bClipped = true;
        Element.Clip = ClipStack.Last();
    }
    return Element;
}

void FSlateWindowElementList::PushClip(const FSlateRect& Zone)
{
    // A nested zone can only shrink: 50 to 150 inside 0 to 100 leaves 50 to 100.
    ClipStack.Add(ClipStack.IsEmpty() ? Zone : ClipStack.Last().IntersectionWith(Zone));
    // Counts pushes over time; popping does not lower it.
    ++ClipPushes;
}

void FSlateWindowElementList::PopClip()
{
    // A pop on an empty stack does nothing.
    if (!ClipStack.IsEmpty()) ClipStack.Pop();
}
