#pragma once

// The map's paint under test: the map test session, a geometry of the view's size at the window's
// origin and the element list the paint records, with lookups over the recorded elements.

#include "Map/RZ_WorldDebugPainter.h"
#include "WorldDebugPaintedElements.h"
#include "WorldDebugMapTestSupport.h"

#include <functional>

inline TArray<const FPaintedElement*> PaintElementsWhere(const FRZ_WorldDebugDrawList& List,
                                                                   const std::function<bool(const FPaintedElement&)>& Predicate)
{
    TArray<const FPaintedElement*> Found;
    for (const FPaintedElement& Element : PaintedOf(List))
    {
        if (Predicate(Element)) Found.Add(&Element);
    }
    return Found;
}

// Colours and points as the paint computes them (in single and double precision alike).
inline bool SamePaintColor(const FLinearColor& A, const FLinearColor& B)
{
    return FMath::Abs(A.R - B.R) < 1e-3f && FMath::Abs(A.G - B.G) < 1e-3f && FMath::Abs(A.B - B.B) < 1e-3f && FMath::Abs(A.A - B.A) < 1e-3f;
}

inline FLinearColor WithAlphaOf(const FLinearColor& Color, double Alpha)
{
    return FLinearColor(Color.R, Color.G, Color.B, static_cast<float>(Alpha));
}

inline bool SamePaintPoint(const FVector2D& A, const FVector2D& B)
{
    return FMath::Abs(A.X - B.X) < 1e-3 && FMath::Abs(A.Y - B.Y) < 1e-3;
}

class FWorldDebugMapPaintTest : public FWorldDebugMapTest
{
protected:
    using EKind = ERZ_WorldDebugDrawKind;

    void SetUp() override
    {
        FWorldDebugMapTest::SetUp();
        Geometry.LocalSize = ViewSize;
        View->bWorldBounds = false;
    }

    // A streaming cell 40 x 40 px around a pixel.
    FRZ_WorldDebugEntry& AddCell(const FString& Key, double PixelX, double PixelY)
    {
        FRZ_WorldDebugEntry& Cell = Add(ERZ_WorldDebugLayer::Streaming, Key, PixelX, PixelY);
        Cell.bCell = true;
        Cell.Extent = FVector2D(2000.0, 2000.0);
        Cell.State = ERZ_WorldDebugState::Present;
        return Cell;
    }

    uint32 Paint(FRZ_WorldDebugScene& Scene, uint32 First = 10)
    {
        List.Reset();
        return Scene.PaintMap(Geometry, List, First);
    }

    // A painter over the test's list for one stage, starting at layer 10.
    FRZ_WorldDebugPainter MakePainter()
    {
        List.Reset();
        return FRZ_WorldDebugPainter(Geometry, List, FRZ_WorldDebugFixedTextMetrics::Get(), 10);
    }

    TArray<const FPaintedElement*> Where(const std::function<bool(const FPaintedElement&)>& Predicate) const
    {
        return PaintElementsWhere(List, Predicate);
    }

    // The fills of the cells: white boxes other than the full-view ones.
    TArray<const FPaintedElement*> CellFills() const
    {
        return Where([](const FPaintedElement& E) {
            return E.Kind == EKind::Box && E.Brush == ERZ_WorldDebugBrush::White && E.Size != ViewSize && E.Text.IsEmpty();
        });
    }
    const FPaintedElement* Darkening() const
    {
        TArray<const FPaintedElement*> Full =
            Where([](const FPaintedElement& E) { return E.Kind == EKind::Box && E.Size == ViewSize && E.Tint.R == 0.f && E.Tint.G == 0.f; });
        return Full.Num() == 1 ? Full[0] : nullptr;
    }

    FRZ_WorldDebugGeometry Geometry;
    FRZ_WorldDebugDrawList List;
};
