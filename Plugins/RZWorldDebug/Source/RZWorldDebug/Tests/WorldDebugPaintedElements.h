#pragma once

// A recorded draw list as tests read it: every element with its runs of the list's point, colour and
// index pools and its clip copied out beside it, so an element can be looked at on its own (and kept
// after its list is gone).

#include "Map/RZ_WorldDebugPainter.h"

#include <map>

struct FPaintedElement : FRZ_WorldDebugDrawElement
{
    TArray<FVector2D> Points;
    TArray<FColor> VertexColors;
    TArray<uint32> Indices;
    FBox2D Clip;
    FString Text;

    bool operator==(const FPaintedElement& Other) const
    {
        return Kind == Other.Kind && Brush == Other.Brush && bAntialias == Other.bAntialias && LayerId == Other.LayerId && Tint == Other.Tint
               && Position == Other.Position && Size == Other.Size && Thickness == Other.Thickness && FontSize == Other.FontSize
               && Text.Equals(Other.Text, ESearchCase::CaseSensitive) && Resource == Other.Resource && Points == Other.Points
               && VertexColors == Other.VertexColors && Indices == Other.Indices && Clip.bIsValid == Other.Clip.bIsValid && Clip.Min == Other.Clip.Min
               && Clip.Max == Other.Clip.Max;
    }
};

inline TArray<FPaintedElement> CopyPaintedElements(const FRZ_WorldDebugDrawList& List)
{
    TArray<FPaintedElement> Painted;
    Painted.Reserve(List.Elements.Num());
    for (const FRZ_WorldDebugDrawElement& Element : List.Elements)
    {
        FPaintedElement& Copy = Painted.AddDefaulted_GetRef();
        static_cast<FRZ_WorldDebugDrawElement&>(Copy) = Element;
        Copy.Points = TArray<FVector2D>(List.GetPoints(Element));
        Copy.VertexColors = TArray<FColor>(List.GetVertexColors(Element));
        Copy.Indices = TArray<uint32>(List.GetIndices(Element));
        Copy.Clip = List.GetClip(Element);
        Copy.Text = List.GetText(Element);
    }
    return Painted;
}

// The list's elements as painted elements. The copy is kept per list while the list's contents stay
// the same, so what a test found in it earlier stays valid until the list is painted again.
inline const TArray<FPaintedElement>& PaintedOf(const FRZ_WorldDebugDrawList& List)
{
    static std::map<const FRZ_WorldDebugDrawList*, TArray<FPaintedElement>> Copies;
    TArray<FPaintedElement> Fresh = CopyPaintedElements(List);
    TArray<FPaintedElement>& Kept = Copies[&List];
    if (!(Kept == Fresh)) Kept = MoveTemp(Fresh);
    return Kept;
}
