#pragma once

// Recording a map paint stage: a painter over a 1,000 x 1,000 px map starting at layer 10, and
// lookups of the recorded elements (rings, polylines, outlines, boxes, and a drawing compared with
// what the same primitives give on a painter of their own).

#include "Layers/RZ_WorldDebugLayers.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "WorldDebugMapPaintTestSupport.h"

#include <cmath>
#include <memory>

namespace WorldDebugPaintTest
{
using ELayer = ERZ_WorldDebugLayer;
using EKind = ERZ_WorldDebugDrawKind;

inline FLinearColor MarkerKeyColor(const FString& Key) { return MakeWorldDebugHashColor(WorldDebugCaseInsensitiveHash(Key), 145, 255); }
} // namespace WorldDebugPaintTest

using namespace WorldDebugPaintTest;

class FWorldDebugPaintTest : public FWorldDebugMapPaintTest
{
protected:
    static constexpr uint32 StartLayer = 10;

    void SetUp() override
    {
        FWorldDebugMapPaintTest::SetUp();
        // References returned by Add stay valid while a test adds more observations.
        Session->CurrentFrame.Entries.Reserve(32);
    }

    // Runs one stage on a fresh scene and a fresh painter; Prepare may edit the scene's layout data first.
    void PaintStage(const TFunction<void(FRZ_WorldDebugScene&, FRZ_WorldDebugPainter&)>& Stage,
                    const TFunction<void(FRZ_WorldDebugScene&)>& Prepare = nullptr)
    {
        List.Elements.Reset();
        Painter = std::make_unique<FRZ_WorldDebugPainter>(Geometry, List, FRZ_WorldDebugFixedTextMetrics::Get(), StartLayer);
        FRZ_WorldDebugScene Scene = MakeScene();
        if (Prepare) Prepare(Scene);
        Stage(Scene, *Painter);
    }
    const TArray<FRZ_WorldDebugDrawElement>& Elements() const { return List.Elements; }

    // Elements with a point or a box within Distance of Centre.
    int32 CountNear(const FVector2D& Centre, double Distance) const
    {
        int32 Count = 0;
        for (const FRZ_WorldDebugDrawElement& Element : List.Elements)
        {
            bool bNear = Element.Kind == EKind::Box && FVector2D::Distance(Element.Position + Element.Size / 2.0, Centre) <= Distance;
            for (const FVector2D& Point : Element.Points) bNear = bNear || FVector2D::Distance(Point, Centre) <= Distance;
            Count += bNear ? 1 : 0;
        }
        return Count;
    }
    // Line elements that lie on a circle (at least three points, all at Radius from Centre).
    TArray<const FRZ_WorldDebugDrawElement*> Ring(const FVector2D& Centre, double Radius) const
    {
        TArray<const FRZ_WorldDebugDrawElement*> Pieces;
        for (const FRZ_WorldDebugDrawElement& Element : List.Elements)
        {
            if (Element.Kind != EKind::Lines || Element.Points.Num() < 3) continue;
            bool bOnCircle = true;
            for (const FVector2D& Point : Element.Points) bOnCircle = bOnCircle && std::abs(FVector2D::Distance(Point, Centre) - Radius) < 1e-3;
            if (bOnCircle) Pieces.Add(&Element);
        }
        return Pieces;
    }
    const FRZ_WorldDebugDrawElement* Line(const TArray<FVector2D>& Points) const
    {
        for (const FRZ_WorldDebugDrawElement& Element : List.Elements)
        {
            if (Element.Kind != EKind::Lines || Element.Points.Num() != Points.Num()) continue;
            bool bSame = true;
            for (int32 Index = 0; Index < Points.Num(); ++Index) bSame = bSame && SamePaintPoint(Element.Points[Index], Points[Index]);
            if (bSame) return &Element;
        }
        return nullptr;
    }
    const FRZ_WorldDebugDrawElement* Outline(const FVector2D& Position, const FVector2D& Size) const
    {
        return Line({Position, FVector2D(Position.X + Size.X, Position.Y), Position + Size, FVector2D(Position.X, Position.Y + Size.Y), Position});
    }
    const FRZ_WorldDebugDrawElement* Box(const FVector2D& Position, const FVector2D& Size) const
    {
        for (const FRZ_WorldDebugDrawElement& Element : List.Elements)
        {
            if (Element.Kind == EKind::Box && SamePaintPoint(Element.Position, Position) && SamePaintPoint(Element.Size, Size)) return &Element;
        }
        return nullptr;
    }
    // Whether the elements hold, in order and back to back, what the drawing gives on a painter of its own.
    bool HasDrawing(const TFunction<void(FRZ_WorldDebugPainter&)>& Draw) const
    {
        FRZ_WorldDebugDrawList Expected;
        FRZ_WorldDebugPainter Reference(Geometry, Expected);
        Draw(Reference);
        const int32 Count = Expected.Elements.Num();
        for (int32 Start = 0; Count > 0 && Start + Count <= List.Elements.Num(); ++Start)
        {
            bool bSame = true;
            for (int32 Index = 0; Index < Count && bSame; ++Index)
            {
                const FRZ_WorldDebugDrawElement& A = List.Elements[Start + Index];
                const FRZ_WorldDebugDrawElement& B = Expected.Elements[Index];
                bSame = A.Kind == B.Kind && SamePaintColor(A.Tint, B.Tint) && A.Points.Num() == B.Points.Num() && std::abs(A.Thickness - B.Thickness) < 1e-4f
                        && SamePaintPoint(A.Position, B.Position) && SamePaintPoint(A.Size, B.Size);
                for (int32 P = 0; bSame && P < A.Points.Num(); ++P) bSame = SamePaintPoint(A.Points[P], B.Points[P]);
            }
            if (bSame) return true;
        }
        return false;
    }
    FLinearColor StyleColor(const FRZ_WorldDebugEntry& Entry) const
    {
        return GetWorldDebugMarkerStyle(*FindWorldDebugLayerDefinition(Entry.Layer), Entry).Outline;
    }

    std::unique_ptr<FRZ_WorldDebugPainter> Painter;
};

