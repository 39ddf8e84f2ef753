// The glyphs: every layer, character kind, net kind, PCG scope and trigger, the glyph widget's kinds and
// the icon code points the default font lacks.

#include "Layers/RZ_WorldDebugLayers.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "WorldDebugPaintedElements.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using EKind = ERZ_WorldDebugDrawKind;
// Differs from the widget's default accent colour (0.28, 0.84, 1), so a glyph that ignored the
// colour it was given would fail the tint checks.
const FLinearColor Tint(0.5f, 0.6f, 0.7f, 1.f);
// The middle of the 200 × 200 view, so expected coordinates read as 100 plus or minus an offset. Y
// grows downwards: a smaller Y is higher up.
const FVector2D Centre(100.0, 100.0);

// What a drawing recorded, in a 200 × 200 view.
TArray<FPaintedElement> Draw(const std::function<void(FRZ_WorldDebugPainter&)>& Paint)
{
    FRZ_WorldDebugGeometry Geometry{FVector2D(200.0, 200.0), FVector2D(0.0, 0.0), 1.0};
    FRZ_WorldDebugDrawList List;
    FRZ_WorldDebugPainter Painter(Geometry, List);
    Paint(Painter);
    // The list is local to this call, so the recorded elements leave as copies, in the order they
    // were painted.
    return CopyPaintedElements(List);
}

// Exact comparison in paint order: the same shapes painted in another order count as different,
// and coordinates get no tolerance, so both sides must come from the same arithmetic. Font size is
// not compared; a test that cares about it checks it separately.
bool SameDrawing(const TArray<FPaintedElement>& A, const TArray<FPaintedElement>& B)
{
    if (A.Num() != B.Num()) return false;
    for (int32 Index = 0; Index < A.Num(); ++Index)
    {
        // Equals is case-sensitive by default, whereas == on FString ignores case.
        if (A[Index].Kind != B[Index].Kind || A[Index].Points != B[Index].Points || A[Index].Position != B[Index].Position ||
            A[Index].Size != B[Index].Size || !A[Index].Text.Equals(B[Index].Text) || A[Index].Thickness != B[Index].Thickness ||
            A[Index].Tint != B[Index].Tint)
            return false;
    }
    return true;
}

// At is the recorded position of the text element, not the glyph's centre: a "?" drawn for a
// centre of (100, 100) is expected at (97, 93).
bool HasText(const TArray<FPaintedElement>& Elements, const TCHAR* Text, FVector2D At)
{
    for (const FPaintedElement& Element : Elements)
        if (Element.Kind == EKind::Text && Element.Text.Equals(FString(Text)) && Element.Position == At) return true;
    return false;
}

// With the default size of 10, one unit of glyph scale is 10 px, so a shape reaching one unit to
// each side spans 90 to 110.
TArray<FPaintedElement> Layer(ERZ_WorldDebugLayer Value, double Size = 10.0)
{
    return Draw([&](FRZ_WorldDebugPainter& P) { P.DrawLayerGlyph(Centre, Value, Size, Tint, 1.5f); });
}
TArray<FPaintedElement> Character(const TCHAR* Tag)
{
    return Draw([&](FRZ_WorldDebugPainter& P) { P.DrawCharacterIcon(Centre, FString(Tag), 10.0, Tint, 1.5f); });
}
TArray<FPaintedElement> Net(ERZ_WorldDebugNetKind Value)
{
    return Draw([&](FRZ_WorldDebugPainter& P) { P.DrawNetKindIcon(Centre, Value, 10.0, Tint, 1.5f); });
}
// Unlike the helpers above, this passes no centre or size: the widget painter places the glyph in
// its own small box, whose layer glyph is centred on (12, 12). Settings not assigned here keep
// their defaults.
TArray<FPaintedElement> GlyphKind(uint8 Kind, ERZ_WorldDebugLayer LayerValue = ERZ_WorldDebugLayer::Caves)
{
    return Draw([&](FRZ_WorldDebugPainter& P) {
        FRZ_WorldDebugGlyphSettings Settings;
        Settings.Kind = Kind;
        Settings.Layer = LayerValue;
        Settings.Color = Tint;
        PaintWorldDebugGlyphKind(P, Settings);
    });
}
}

TEST(WorldDebugGlyphs, EveryLayerHasItsShapes)
{
    using L = ERZ_WorldDebugLayer;
    // The table has 19 rows, and the fallback test below uses 19 as an unknown layer value. A new
    // layer therefore needs a row here and a look at that cast.
    struct FCase { L Layer; int32 Elements; };
    // Circles of the glyph scale: an arc of n segments is one element of n + 1 points.
    for (const FCase& Case : {FCase{L::Streaming, 3}, FCase{L::PCG, 7}, FCase{L::Locations, 2}, FCase{L::Construction, 1},
                              FCase{L::Foliage, 2}, FCase{L::Persistence, 2}, FCase{L::Replication, 2}, FCase{L::Clients, 1},
                              FCase{L::Biomes, 2}, FCase{L::Population, 2}, FCase{L::Identities, 3}, FCase{L::Spawnpoints, 3},
                              FCase{L::Campsites, 2}, FCase{L::SpatialSources, 3}, FCase{L::PopulationSources, 3},
                              FCase{L::LocationSources, 2}, FCase{L::Caves, 1}, FCase{L::Streams, 1}, FCase{L::Paths, 2}})
    {
        const TArray<FPaintedElement> Elements = Layer(Case.Layer);
        EXPECT_EQ(Elements.Num(), Case.Elements) << "layer " << static_cast<int>(Case.Layer);
        // Colour and line thickness must reach each element of a glyph, not just its first one.
        for (const FPaintedElement& Element : Elements)
        {
            EXPECT_EQ(Element.Tint, Tint);
            EXPECT_FLOAT_EQ(Element.Thickness, 1.5f);
        }
    }
    // The two layers deliberately share one drawing, so a change to either glyph has to be made
    // for both.
    EXPECT_TRUE(SameDrawing(Layer(L::Locations), Layer(L::LocationSources)));

    // Shapes are in units of the size around the centre.
    const TArray<FVector2D> Square{FVector2D(90, 90), FVector2D(110, 90), FVector2D(110, 110), FVector2D(90, 110), FVector2D(90, 90)};
    EXPECT_EQ(Layer(L::Construction)[0].Points, Square);
    // Offsets from the centre in units of size: (-1, -1), (0.4, -0.4), (-0.4, 0.4), (1, 1). At
    // size 10 the second point is 100 + 4, 100 - 4, which gives (104, 96).
    const TArray<FVector2D> Stream{FVector2D(90, 90), FVector2D(104, 96), FVector2D(96, 104), FVector2D(110, 110)};
    EXPECT_EQ(Layer(L::Streams)[0].Points, Stream);
    const TArray<FPaintedElement> Clients = Layer(L::Clients);
    // Five corners plus the closing point make six. The assertion also guards the access to index
    // 5 below.
    ASSERT_EQ(Clients[0].Points.Num(), 6) << "a closed pentagon repeats its first vertex";
    EXPECT_NEAR(Clients[0].Points[0].Y, 90.0, 1e-9) << "the first vertex points up";
    EXPECT_NEAR(FVector2D::Distance(Clients[0].Points[5], Clients[0].Points[0]), 0.0, 1e-9);
    // PopulationSources: the upper half arc of radius 1.35 s.
    const TArray<FPaintedElement> Sources = Layer(L::PopulationSources);
    // At size 10 the radius is 1.35 × 10 = 13.5. The upper half has Y at or below 100, and the
    // small tolerance admits the arc's ends, which lie on the centre line.
    for (const FVector2D& Point : Sources.Last().Points)
    {
        EXPECT_NEAR(FVector2D::Distance(Point, Centre), 13.5, 1e-9);
        EXPECT_LE(Point.Y, 100.0 + 1e-9);
    }
    // SpatialSources: its cross is a fixed 8 px whatever the size.
    const TArray<FPaintedElement> Spatial = Layer(L::SpatialSources, 30.0);
    EXPECT_EQ(Spatial[1].Points, (TArray<FVector2D>{FVector2D(96, 100), FVector2D(104, 100)}));
}

TEST(WorldDebugGlyphs, UnknownValuesFallBackToTheirDefaultGlyphs)
{
    // Values outside the enum must still draw something: an unknown layer becomes the Spawnpoints
    // glyph, an unknown net kind the Clients glyph.
    EXPECT_TRUE(SameDrawing(Layer(static_cast<ERZ_WorldDebugLayer>(19)), Layer(ERZ_WorldDebugLayer::Spawnpoints)));
    EXPECT_TRUE(SameDrawing(Layer(static_cast<ERZ_WorldDebugLayer>(200)), Layer(ERZ_WorldDebugLayer::Spawnpoints)));
    EXPECT_TRUE(SameDrawing(Net(static_cast<ERZ_WorldDebugNetKind>(15)), Layer(ERZ_WorldDebugLayer::Clients)));
    // Other is a real enumerator, yet it takes the same path as an unknown value.
    EXPECT_TRUE(SameDrawing(Net(ERZ_WorldDebugNetKind::Other), Layer(ERZ_WorldDebugLayer::Clients)));

    // An unknown scope gets two elements, one of them the "?", while the Unknown trigger below is
    // the "?" alone.
    const TArray<FPaintedElement> Scope =
        Draw([](FRZ_WorldDebugPainter& P) { P.DrawPCGScopeGlyph(Centre, static_cast<ERZ_WorldDebugPCGScope>(9), 10.0, Tint, 1.5f); });
    ASSERT_EQ(Scope.Num(), 2);
    EXPECT_TRUE(HasText(Scope, TEXT("?"), FVector2D(97, 93)));
    const TArray<FPaintedElement> Trigger =
        Draw([](FRZ_WorldDebugPainter& P) { P.DrawPCGTriggerGlyph(Centre, ERZ_WorldDebugPCGTrigger::Unknown, Tint); });
    ASSERT_EQ(Trigger.Num(), 1);
    EXPECT_TRUE(HasText(Trigger, TEXT("?"), FVector2D(97, 93)));
    // Checked by hand because SameDrawing leaves the font size out.
    EXPECT_EQ(Trigger[0].FontSize, 9);
}

TEST(WorldDebugGlyphs, ScopesAndTriggersHaveTheirShapes)
{
    // The trigger glyph takes neither a size nor a thickness, so its lines are expected at a fixed
    // 2 px rather than the 1.5 px passed to the other glyphs.
    struct FTrigger { ERZ_WorldDebugPCGTrigger Trigger; int32 Elements; };
    for (const FTrigger& Case : {FTrigger{ERZ_WorldDebugPCGTrigger::OnLoad, 3}, FTrigger{ERZ_WorldDebugPCGTrigger::OnDemand, 1},
                                 FTrigger{ERZ_WorldDebugPCGTrigger::Runtime, 2}})
    {
        const TArray<FPaintedElement> Elements =
            Draw([&](FRZ_WorldDebugPainter& P) { P.DrawPCGTriggerGlyph(Centre, Case.Trigger, Tint); });
        ASSERT_EQ(Elements.Num(), Case.Elements) << static_cast<int>(Case.Trigger);
        for (const FPaintedElement& Element : Elements) EXPECT_FLOAT_EQ(Element.Thickness, 2.f);
    }
    const TArray<FPaintedElement> OnDemand =
        Draw([](FRZ_WorldDebugPainter& P) { P.DrawPCGTriggerGlyph(Centre, ERZ_WorldDebugPCGTrigger::OnDemand, Tint); });
    // A triangle pointing right, with offsets (-5, -8), (8, 0) and (-5, 8) from the centre; the
    // first point is repeated to close the outline.
    EXPECT_EQ(OnDemand[0].Points, (TArray<FVector2D>{FVector2D(95, 92), FVector2D(108, 100), FVector2D(95, 108), FVector2D(95, 92)}));

    const TArray<FPaintedElement> Grid =
        Draw([](FRZ_WorldDebugPainter& P) { P.DrawPCGScopeGlyph(Centre, ERZ_WorldDebugPCGScope::GlobalGrid, 10.0, Tint, 1.5f); });
    EXPECT_EQ(Grid.Num(), 3);
    const TArray<FPaintedElement> Local =
        Draw([](FRZ_WorldDebugPainter& P) { P.DrawPCGScopeGlyph(Centre, ERZ_WorldDebugPCGScope::LocalComponent, 10.0, Tint, 1.5f); });
    // The local scope reuses the PCG layer glyph at the same size and thickness, so changing that
    // layer's shape changes this one too.
    EXPECT_TRUE(SameDrawing(Local, Layer(ERZ_WorldDebugLayer::PCG)));
}

TEST(WorldDebugGlyphs, CharacterIconsFollowTheirTagFamilies)
{
    // The Moss troll in any letter case: the same drawing, marker scale 1.65.
    EXPECT_TRUE(SameDrawing(Character(TEXT("character.TROLL.moss")), Character(TEXT("Character.Troll.Moss"))));
    EXPECT_EQ(Character(TEXT("Character.Troll.Moss")).Num(), 4);
    // The scale lookup has to ignore case just as the drawing does, or a tag could get the right
    // icon at the wrong size.
    EXPECT_DOUBLE_EQ(GetCharacterMarkerScale(TEXT("CHARACTER.troll.MOSS")), 1.65);
    EXPECT_FALSE(SameDrawing(Character(TEXT("Character.Troll.Hasl")), Character(TEXT("Character.Troll.Skoug"))));

    // Counts are the family's base shape plus its additions: a faerie is 2 elements, and Lilje or
    // Spin adds a third. A name without a mark of its own keeps the base shape instead of failing.
    struct FCase { const TCHAR* Tag; int32 Elements; const char* What; };
    for (const FCase& Case : {FCase{TEXT("Actor.World.DuvudeFlower"), 2, "flower"},
                              FCase{TEXT("Character.Troll.Hasl"), 4, "troll and its horns"},
                              FCase{TEXT("Character.Faerie.Lilje"), 3, "faerie and its mark"},
                              FCase{TEXT("Character.Faerie.Spin"), 3, "faerie and its circle"},
                              FCase{TEXT("Character.Faerie.Unnamed"), 2, "head and wings only"},
                              FCase{TEXT("Character.Vaettir.Lilvaett"), 1, "vaettir"},
                              FCase{TEXT("Character.Animal.Moose.Crouching"), 3, "body and antlers"},
                              FCase{TEXT("Character.Animal.WoodMouse"), 3, "body and ears"},
                              FCase{TEXT("Character.Animal.Badger"), 1, "an unnamed animal: the body only"},
                              FCase{TEXT("Character.Gnome.Worker"), 3, "person and hat"},
                              FCase{TEXT("Character.Human.Worker"), 2, "person without hat"}})
        EXPECT_EQ(Character(Case.Tag).Num(), Case.Elements) << Case.What;
    EXPECT_TRUE(SameDrawing(Character(TEXT("Character.Human.Worker")), Layer(ERZ_WorldDebugLayer::Population)));
    // Tag parts after the animal's name do not change the icon.
    EXPECT_TRUE(SameDrawing(Character(TEXT("Character.Animal.Moose")), Character(TEXT("Character.Animal.Moose.Crouching"))));
    // The hat is painted last, over the person. Its three points are an open line with offsets
    // (-4, -8), (0, -14) and (4, -8).
    EXPECT_EQ(Character(TEXT("Character.Gnome.Worker")).Last().Points,
              (TArray<FVector2D>{FVector2D(96, 92), FVector2D(100, 86), FVector2D(104, 92)}));
}

TEST(WorldDebugGlyphs, NetKindIconsReuseTheLayerGlyphs)
{
    using N = ERZ_WorldDebugNetKind;
    EXPECT_TRUE(SameDrawing(Net(N::Character), Layer(ERZ_WorldDebugLayer::Population)));
    EXPECT_TRUE(SameDrawing(Net(N::Foliage), Layer(ERZ_WorldDebugLayer::Foliage)));
    EXPECT_TRUE(SameDrawing(Net(N::WorldState), Layer(ERZ_WorldDebugLayer::Streaming)));
    EXPECT_TRUE(SameDrawing(Net(N::Controller), Layer(ERZ_WorldDebugLayer::Replication)));
    struct FCase { N Kind; int32 Elements; };
    // These ten kinds, the four above and Other make fifteen; the fallback test uses 15 as an
    // unknown value, so a new kind affects that cast as well.
    for (const FCase& Case : {FCase{N::Player, 3}, FCase{N::Mineable, 2}, FCase{N::Harvestable, 1}, FCase{N::Resource, 1},
                              FCase{N::Item, 2}, FCase{N::Construction, 3}, FCase{N::Vehicle, 3}, FCase{N::Projectile, 2},
                              FCase{N::Destructible, 2}, FCase{N::Effect, 1}})
        EXPECT_EQ(Net(Case.Kind).Num(), Case.Elements) << static_cast<int>(Case.Kind);
    // 0.8 × 10 = 8, so the corners lie at 100 - 8 = 92 and 100 + 8 = 108.
    const TArray<FVector2D> SmallSquare{FVector2D(92, 92), FVector2D(108, 92), FVector2D(108, 108), FVector2D(92, 108), FVector2D(92, 92)};
    EXPECT_EQ(Net(N::Item)[0].Points, SmallSquare) << "the Construction glyph at 0.8 s";
}

TEST(WorldDebugGlyphs, GlyphWidgetKindsPaintIntoTheirBox)
{
    EXPECT_TRUE(SameDrawing(GlyphKind(28), GlyphKind(2))) << "kind 28 and above draws the layer glyph";
    EXPECT_TRUE(SameDrawing(GlyphKind(255), GlyphKind(2)));
    // Fixes the widget's layout for a layer glyph: centre (12, 12), size 6 and thickness 1.5.
    EXPECT_TRUE(SameDrawing(GlyphKind(2, ERZ_WorldDebugLayer::Caves),
                            Draw([](FRZ_WorldDebugPainter& P) { P.DrawLayerGlyph(FVector2D(12, 12), ERZ_WorldDebugLayer::Caves, 6.0, Tint, 1.5f); })));
    // Two kind numbers with one drawing; both have to stay in step.
    EXPECT_TRUE(SameDrawing(GlyphKind(21), GlyphKind(23)));

    struct FCase { uint8 Kind; int32 Elements; };
    for (const FCase& Case : {FCase{3, 1}, FCase{4, 2}, FCase{5, 2}, FCase{6, 2}, FCase{7, 3}, FCase{9, 3}, FCase{11, 2},
                              FCase{12, 4}, FCase{13, 1}, FCase{15, 8}, FCase{17, 1}, FCase{18, 4}, FCase{19, 3}, FCase{20, 3},
                              FCase{21, 4}, FCase{24, 2}, FCase{25, 4}, FCase{26, 3}})
        EXPECT_EQ(GlyphKind(Case.Kind).Num(), Case.Elements) << "kind " << static_cast<int>(Case.Kind);

    EXPECT_TRUE(HasText(GlyphKind(6), TEXT("?"), FVector2D(8, 4)));
    EXPECT_TRUE(HasText(GlyphKind(11), TEXT("?"), FVector2D(9, 5)));
    EXPECT_TRUE(HasText(GlyphKind(20), TEXT("?"), FVector2D(16, 5)));
    // Kind 16: four dashed sides of 18 px, two dashes each.
    EXPECT_EQ(GlyphKind(16).Num(), 8);
    // Kind 12: the fill in the second colour under the outline.
    const TArray<FPaintedElement> Biome = Draw([](FRZ_WorldDebugPainter& P) {
        // Color is left unset so that the outline shows the default colour, while the fill takes
        // SecondColor.
        FRZ_WorldDebugGlyphSettings Settings;
        Settings.Kind = 12;
        Settings.SecondColor = FLinearColor(0.1f, 0.2f, 0.3f, 1.f);
        PaintWorldDebugGlyphKind(P, Settings);
    });
    // Index order is paint order: element 0 lies underneath element 1.
    EXPECT_EQ(Biome[0].Kind, EKind::Box);
    EXPECT_EQ(Biome[0].Tint, FLinearColor(0.1f, 0.2f, 0.3f, 1.f));
    EXPECT_EQ(Biome[1].Tint, FLinearColor(0.28f, 0.84f, 1.f, 1.f)) << "the default colour is the accent";
    // Kind 1: the character icon at its marker scale.
    const TArray<FPaintedElement> Moss = Draw([](FRZ_WorldDebugPainter& P) {
        FRZ_WorldDebugGlyphSettings Settings;
        Settings.Kind = 1;
        Settings.Text = TEXT("Character.Troll.Moss");
        PaintWorldDebugGlyphKind(P, Settings);
    });
    EXPECT_TRUE(SameDrawing(Moss, Draw([](FRZ_WorldDebugPainter& P) {
        // The marker scale enlarges the size to about 9.9 but leaves the thickness at 1.5. The
        // product is written out because the comparison is exact and a rounded literal might
        // differ in its last bits.
        P.DrawCharacterIcon(FVector2D(12, 12), TEXT("Character.Troll.Moss"), 6.0 * 1.65, FLinearColor(0.28f, 0.84f, 1.f, 1.f), 1.5f);
    })));
}

TEST(WorldDebugGlyphs, IconCodePointsTheFontLacksAreDrawn)
{
    struct FCase { uint32 CodePoint; EKind Kind; int32 Elements; };
    for (const FCase& Case : {FCase{0xF04B, EKind::CustomVerts, 1}, FCase{0xF04C, EKind::Box, 2}, FCase{0xF0D8, EKind::CustomVerts, 1},
                              FCase{0xF0D7, EKind::CustomVerts, 1}})
    {
        // The query and the draw call must agree on which code points are painted, so both are
        // checked for each case.
        EXPECT_TRUE(FRZ_WorldDebugPainter::IsPaintedIconCodePoint(Case.CodePoint));
        bool bDrawn = false;
        const TArray<FPaintedElement> Elements =
            Draw([&](FRZ_WorldDebugPainter& P) { bDrawn = P.DrawIconCodePoint(Centre, Case.CodePoint, 12.0, Tint); });
        EXPECT_TRUE(bDrawn);
        ASSERT_EQ(Elements.Num(), Case.Elements) << std::hex << Case.CodePoint;
        for (const FPaintedElement& Element : Elements)
        {
            EXPECT_EQ(Element.Kind, Case.Kind);
            EXPECT_EQ(Element.Tint, Tint);
            // A box element carries a position and a size, whereas a vertex element carries
            // points, so the bounds are taken from whichever applies.
            const FBox2D Bounds = Element.Kind == EKind::Box ? FBox2D(Element.Position, Element.Position + Element.Size) : FBox2D(Element.Points);
            // Size 12 allows 6 px to each side of the centre: 94 to 106. Testing the two extreme
            // corners is enough to prove that the whole shape fits.
            EXPECT_TRUE(FBox2D(FVector2D(94, 94), FVector2D(106, 106)).IsInsideOrOn(Bounds.Min));
            EXPECT_TRUE(FBox2D(FVector2D(94, 94), FVector2D(106, 106)).IsInsideOrOn(Bounds.Max));
        }
    }
    // Sort up points up, sort down points down.
    const auto Apex = [](uint32 CodePoint) {
        // Despite its name this returns all points of the first element; the checks below pick
        // vertices by index and so depend on the order in which the painter emits them.
        return Draw([&](FRZ_WorldDebugPainter& P) { P.DrawIconCodePoint(Centre, CodePoint, 12.0, Tint); })[0].Points;
    };
    EXPECT_LT(Apex(0xF0D8)[1].Y, Apex(0xF0D8)[0].Y);
    EXPECT_GT(Apex(0xF0D7)[2].Y, Apex(0xF0D7)[0].Y);
    EXPECT_GT(Apex(0xF04B)[1].X, Apex(0xF04B)[0].X) << "play points right";

    // Starts as true so that the false expected below can come only from the call, which must also
    // record nothing.
    bool bDrawn = true;
    EXPECT_EQ(Draw([&](FRZ_WorldDebugPainter& P) { bDrawn = P.DrawIconCodePoint(Centre, 'A', 12.0, Tint); }).Num(), 0);
    EXPECT_FALSE(bDrawn);
    // The code point right after 0xF04C: the painted set is a list of single values, not a range.
    EXPECT_FALSE(FRZ_WorldDebugPainter::IsPaintedIconCodePoint(0xF04D));
}
