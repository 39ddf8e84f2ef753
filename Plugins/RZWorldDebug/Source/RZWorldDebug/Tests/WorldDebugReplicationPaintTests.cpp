// The replication stage: glyphs and their shadows, the channel badges for the selected client, the
// configured cull range of a selected actor, dots when zoomed out, and labels.

#include "Layers/RZ_WorldDebugLayers.h"
#include "WorldDebugMapPaintTestSupport.h"

namespace
{
using ELayer = ERZ_WorldDebugLayer;
using ENetKind = ERZ_WorldDebugNetKind;

// Tests add entries to the session's frame, paint this one stage and then read the draw list,
// Labels and EndLayer. The positions given to AddActor are view pixels, and the expected
// coordinates are in the same pixels as long as the view scale stays as the fixture set it.
class FWorldDebugReplicationPaintTest : public FWorldDebugMapPaintTest
{
protected:
    // Fill in the returned entry before adding the next one, as the tests do: the entries are in
    // an array, and an array that grows may move its elements.
    FRZ_WorldDebugEntry& AddActor(const FString& Key, double X, double Y, ENetKind Kind = ENetKind::Item)
    {
        FRZ_WorldDebugEntry& Actor = Add(ELayer::Replication, Key, X, Y);
        Actor.Replication.bNetActor = true;
        Actor.Replication.NetKind = Kind;
        return Actor;
    }
    // Paints the stage; the painter's labels are kept for the test.
    void PaintReplication()
    {
        FRZ_WorldDebugScene Scene = MakeScene();
        // The layout comes before the paint, because the stage draws the points where the layout
        // placed them. Scene and painter are made anew on each call, so a change to the session or
        // the view between two calls takes effect.
        Scene.LayoutPoints(ViewSize);
        FRZ_WorldDebugPainter Painter = MakePainter();
        Scene.PaintReplication(*Session, Painter);
        // Labels and layer are copied out because the painter ends with this method.
        Labels = Painter.Labels;
        EndLayer = Painter.LayerId;
    }
    // Letter badges are text elements, while names and the cull caption are label records, so this
    // finds badges without the labels.
    TArray<const FRZ_WorldDebugDrawElement*> Texts() const
    {
        return Where([](const FRZ_WorldDebugDrawElement& E) { return E.Kind == EKind::Text; });
    }
    // The glyph of a net kind alone, drawn at a point, for comparing with what the stage drew.
    TArray<FRZ_WorldDebugDrawElement> GlyphAlone(const FVector2D& At, ENetKind Kind, double Size, const FLinearColor& Tint, float Thickness) const
    {
        // Draws into a list of its own, so the elements under test stay untouched. The geometry is
        // the same, so points can be compared directly; the layer can't, as this painter starts at
        // 0.
        FRZ_WorldDebugDrawList Alone;
        FRZ_WorldDebugPainter Painter(Geometry, Alone, FRZ_WorldDebugFixedTextMetrics::Get(), 0);
        Painter.DrawNetKindIcon(At, Kind, Size, Tint, Thickness);
        return Alone.Elements;
    }

    // What the last call of PaintReplication left behind; the next call overwrites it.
    TArray<FRZ_WorldDebugLabelRecord> Labels;
    uint32 EndLayer = 0;
};
}

// The expected shapes come from the painter's own icon function, so the test fixes position, size,
// thickness and layer without repeating the outline of the glyph.
TEST_F(FWorldDebugReplicationPaintTest, AGlyphHasItsShadowOneLayerBelowAndNoBadgeWithoutASelectedPlayer)
{
    AddActor(TEXT("net:1"), 300, 400);
    PaintReplication();
    // The shadow is on layer 10 and the glyph on 11, where the painter stops.
    EXPECT_EQ(EndLayer, 11u);
    const FLinearColor Kind = GetWorldDebugNetKindColor(ENetKind::Item);
    // The shadow is the same icon drawn 2 px lower, one size larger (7 against 6) and twice as
    // thick (3 against 1.5), so it shows around the glyph.
    const TArray<FRZ_WorldDebugDrawElement> Shadow = GlyphAlone(FVector2D(300.0, 402.0), ENetKind::Item, 7.0, FLinearColor(0.f, 0.f, 0.f, 1.f), 3.f);
    const TArray<FRZ_WorldDebugDrawElement> Glyph = GlyphAlone(FVector2D(300.0, 400.0), ENetKind::Item, 6.0, Kind, 1.5f);
    // The count also makes the indexes of both loops valid.
    ASSERT_EQ(List.Elements.Num(), Shadow.Num() + Glyph.Num()) << "glyph and shadow only: no badge, no label";
    for (int32 Index = 0; Index < Shadow.Num(); ++Index)
    {
        EXPECT_EQ(List.Elements[Index].LayerId, 10u);
        EXPECT_EQ(List.Elements[Index].Points, Shadow[Index].Points);
        EXPECT_FLOAT_EQ(List.Elements[Index].Thickness, 3.f);
    }
    for (int32 Index = 0; Index < Glyph.Num(); ++Index)
    {
        // The glyph follows the shadow in the list, so its elements start at Shadow.Num().
        const FRZ_WorldDebugDrawElement& Drawn = List.Elements[Shadow.Num() + Index];
        EXPECT_EQ(Drawn.LayerId, 11u);
        EXPECT_EQ(Drawn.Points, Glyph[Index].Points);
        EXPECT_TRUE(SamePaintColor(Drawn.Tint, Kind));
    }
    EXPECT_TRUE(Labels.IsEmpty());

    // A kind beyond the table takes the colour of the last (Effect).
    Session->CurrentFrame.Entries.Reset();
    AddActor(TEXT("net:2"), 300, 400, static_cast<ENetKind>(20));
    PaintReplication();
    // The last element belongs to the glyph: the shadow is drawn before it, and neither a badge
    // nor a label comes after it.
    EXPECT_TRUE(SamePaintColor(List.Elements.Last().Tint, GetWorldDebugNetKindColor(ENetKind::Effect)));
}

// Paints one actor per case and reads the badge from what was drawn. Three things decide it:
// whether the actor's channel belongs to the selected client, the text of the connection state
// and, for an open channel, whether the entry is still pending.
TEST_F(FWorldDebugReplicationPaintTest, TheBadgeComparesTheSelectedClientsChannel)
{
    struct FCase
    {
        const char* Name;
        // The client the channel belongs to. It is matched with the selected one ignoring case, so
        // "PLAYER:1" in the dormant case still counts.
        FString Client;
        ERZ_WorldDebugState State;
        // The text is compared ignoring case as well: "open acknowledged" gives a ring just as
        // "Open acknowledged" does.
        FString Connection;
        // "ring", "pause", "H", "?" or "" (none).
        FString Badge;
        FLinearColor Color;
    };
    // The colours are written out here, so a change to the painted ones fails the test instead of
    // moving along with it.
    const FLinearColor Neutral(0.35f, 0.4f, 0.5f, 1.f);
    const FLinearColor Open(0.62f, 0.58f, 0.85f, 1.f);
    const FLinearColor Amber(0.85f, 0.65f, 0.28f, 1.f);
    // The last case has the same state and text as the first and differs in the client alone, so
    // an open channel of somebody else gives the neutral question mark and no ring.
    const FCase Cases[] = {
        {"open channel", TEXT("player:1"), ERZ_WorldDebugState::Present, TEXT("Open acknowledged"), TEXT("ring"), Open},
        {"pending but open: amber ring", TEXT("player:1"), ERZ_WorldDebugState::Pending, TEXT("open acknowledged"), TEXT("ring"), Amber},
        {"dormant", TEXT("PLAYER:1"), ERZ_WorldDebugState::Present, TEXT("Dormant"), TEXT("pause"), Amber},
        {"the host", TEXT("player:1"), ERZ_WorldDebugState::Present, TEXT("Local authority"), TEXT("H"), FLinearColor(0.7f, 0.75f, 0.8f, 1.f)},
        {"no channel", TEXT("player:1"), ERZ_WorldDebugState::Present, TEXT("No channel"), TEXT("?"), Neutral},
        {"another client's actor", TEXT("player:2"), ERZ_WorldDebugState::Present, TEXT("Open acknowledged"), TEXT("?"), Neutral},
    };
    for (const FCase& Case : Cases)
    {
        // Without the reset the actors of earlier cases would remain and add their own badges.
        Session->CurrentFrame.Entries.Reset();
        Session->SelectedNetClient = TEXT("player:1");
        FRZ_WorldDebugEntry& Actor = AddActor(TEXT("net:1"), 300, 400);
        Actor.State = Case.State;
        Actor.Replication.NetClient = Case.Client;
        Actor.Replication.NetConnectionState = Case.Connection;
        PaintReplication();
        // G = 6: the badge at (309, 394).
        const TArray<const FRZ_WorldDebugDrawElement*> Text = Texts();
        if (Case.Badge == TEXT("H") || Case.Badge == TEXT("?"))
        {
            // The badge must be the one text in the list, and the next lines read element 0.
            ASSERT_EQ(Text.Num(), 1) << Case.Name;
            EXPECT_EQ(Text[0]->Text, Case.Badge) << Case.Name;
            // A letter starts 5 px above the badge point: 394 - 5 = 389.
            EXPECT_EQ(Text[0]->Position, FVector2D(309.0, 389.0)) << Case.Name;
            EXPECT_TRUE(SamePaintColor(Text[0]->Tint, Case.Color)) << Case.Name;
            continue;
        }
        EXPECT_TRUE(Text.IsEmpty()) << Case.Name;
        // The thickness of 2 separates the badge from the glyph (1.5) and its shadow (3), which
        // are drawn around the same place.
        const TArray<const FRZ_WorldDebugDrawElement*> Badge =
            Where([&Case](const FRZ_WorldDebugDrawElement& E) { return E.Kind == EKind::Lines && SamePaintColor(E.Tint, Case.Color) && E.Thickness == 2.f; });
        if (Case.Badge == TEXT("pause"))
        {
            // Two upright bars, each 7 px tall (394 to 401) and 4 px apart (309 and 313).
            ASSERT_EQ(Badge.Num(), 2) << Case.Name;
            EXPECT_EQ(Badge[0]->Points, TArray<FVector2D>({FVector2D(309.0, 394.0), FVector2D(309.0, 401.0)})) << Case.Name;
            EXPECT_EQ(Badge[1]->Points, TArray<FVector2D>({FVector2D(313.0, 394.0), FVector2D(313.0, 401.0)})) << Case.Name;
        }
        else
        {
            // A single element means an unbroken line; a dashed ring would come as several. Its
            // nine points make eight segments.
            ASSERT_EQ(Badge.Num(), 1) << Case.Name;
            ASSERT_EQ(Badge[0]->Points.Num(), 9) << Case.Name << ": a solid ring of eight segments";
            EXPECT_TRUE(SamePaintPoint(Badge[0]->Points[0], FVector2D(315.0, 397.0))) << Case.Name;
        }
    }
}

// Paints the same selected actor twice and changes nothing but its policy text in between, so the
// difference between the paints is due to the policy.
TEST_F(FWorldDebugReplicationPaintTest, ASelectedActorShowsItsConfiguredCullOnlyForTheDistancePolicy)
{
    View->bReplicationRanges = true;
    // Added before the actor, so it is entry 0 and the actor entry 1, which the second half of the
    // test relies on. It also gives the dashed line its starting point.
    FRZ_WorldDebugEntry& Player = Add(ELayer::Clients, TEXT("player:1"), 100, 100);
    Player.Label = TEXT("Player 1");
    Session->SelectedNetClient = TEXT("player:1");
    FRZ_WorldDebugEntry& Actor = AddActor(TEXT("net:1"), 300, 400);
    Actor.Label = TEXT("Crate");
    Actor.Replication.bNetDistanceRelevancy = true;
    // In centimetres: 5000 gives the "50 m" of the caption, and at 100 cm per pixel a radius of 50
    // px, so the circle starts at x = 300 + 50.
    Actor.Replication.NetCullDistance = 5000.0;
    Actor.Replication.NetRelevancyPolicy = TEXT("Distance / custom");
    Select({TEXT("net:1")});
    PaintReplication();

    const FLinearColor Kind = GetWorldDebugNetKindColor(ENetKind::Item);
    // The parts share the colour of the kind and are told apart by alpha: 0.45 for the cull
    // circle, 0.5 for the line from the player.
    const TArray<const FRZ_WorldDebugDrawElement*> Cull =
        Where([&Kind](const FRZ_WorldDebugDrawElement& E) { return SamePaintColor(E.Tint, WithAlphaOf(Kind, 0.45)); });
    ASSERT_FALSE(Cull.IsEmpty());
    EXPECT_GT(Cull.Num(), 1) << "dashed";
    EXPECT_TRUE(SamePaintPoint(Cull[0]->Points[0], FVector2D(350.0, 400.0))) << "radius 50 px around the actor";
    // The caption of the circle is recorded before the actor's name. Relative to the actor at
    // (300, 400) it sits at (+12, +18) and the name at (+21, -10).
    ASSERT_EQ(Labels.Num(), 2);
    EXPECT_EQ(Labels[0].Text, TEXT("Configured cull: 50 m"));
    EXPECT_EQ(Labels[0].Position, FVector2D(312.0, 418.0));
    EXPECT_EQ(Labels[0].Priority, 2);
    EXPECT_EQ(Labels[1].Text, TEXT("Crate"));
    EXPECT_EQ(Labels[1].Position, FVector2D(321.0, 390.0));
    EXPECT_EQ(Labels[1].Priority, 2);
    // The selection outline and the dashed line from the player.
    EXPECT_EQ(Where([](const FRZ_WorldDebugDrawElement& E) { return E.Points.Num() == 5 && E.Points[0] == FVector2D(291.0, 391.0); }).Num(), 1);
    EXPECT_FALSE(Where([&Kind](const FRZ_WorldDebugDrawElement& E) { return SamePaintColor(E.Tint, WithAlphaOf(Kind, 0.5)); }).IsEmpty());

    // The distance flag and the cull distance keep their values, so the policy alone must be
    // enough to hide the circle.
    Session->CurrentFrame.Entries[1].Replication.NetRelevancyPolicy = TEXT("Always relevant");
    PaintReplication();
    EXPECT_TRUE(Where([&Kind](const FRZ_WorldDebugDrawElement& E) { return SamePaintColor(E.Tint, WithAlphaOf(Kind, 0.45)); }).IsEmpty());
    // The caption goes together with the circle, and the name moves up to index 0.
    ASSERT_EQ(Labels.Num(), 1);
    EXPECT_EQ(Labels[0].Text, TEXT("Crate"));
}

// Two thresholds are in play, a general one and a lower one for construction. The first paint lies
// between them and the second above both.
TEST_F(FWorldDebugReplicationPaintTest, ZoomedOutActorsBecomeDotsAndConstructionFollowsItsOwnThreshold)
{
    // The thresholds are in metres per pixel and the view scale is in centimetres: 250 gives 2.5,
    // which is below 4.0 but above 2.0.
    View->SimplifyAboveMetersPerPixel = 4.0;
    View->ConstructionDotMetersPerPixel = 2.0;
    View->MarkerSize = 1.0;
    // 2.5 m per pixel: not simplified, but past the construction threshold.
    Session->ViewScale = 250.0;
    FRZ_WorldDebugEntry& Wall = Add(ELayer::Replication, TEXT("wall"), 0, 0);
    // Replaces the position made from pixels by one in world units. The world origin falls on the
    // centre of the view, pixel (500, 500), at either scale.
    Wall.Position = FVector(0.0, 0.0, 0.0);
    Wall.Replication.bNetActor = true;
    Wall.Replication.NetKind = ENetKind::Construction;
    FRZ_WorldDebugEntry& Item = Add(ELayer::Replication, TEXT("item"), 0, 0);
    // 2500 cm to the side is 10 px from the wall at the first scale and 5 px at the second.
    Item.Position = FVector(2500.0, 0.0, 0.0);
    Item.Replication.bNetActor = true;
    Item.Replication.NetKind = ENetKind::Item;
    PaintReplication();
    // Searches the list anew on each call, so it can be used again after the second paint.
    const auto Dots = [this]() { return Where([](const FRZ_WorldDebugDrawElement& E) { return E.Brush == ERZ_WorldDebugBrush::Disc; }); };
    ASSERT_EQ(Dots().Num(), 1);
    // An element is placed by its top left corner. A dot 3 px wide around (500, 500) therefore
    // starts at 498.5.
    EXPECT_EQ(Dots()[0]->Position, FVector2D(500.0 - 1.5, 500.0 - 1.5));
    EXPECT_TRUE(SamePaintColor(Dots()[0]->Tint, WithAlphaOf(GetWorldDebugNetKindColor(ENetKind::Construction), 0.65)));

    // 5 m per pixel: everything is a dot, unless selected.
    Session->ViewScale = 500.0;
    // The item is past the general threshold now and would be a dot too; being selected is what
    // keeps it a glyph.
    Select({TEXT("item")});
    PaintReplication();
    ASSERT_EQ(Dots().Num(), 1);
    EXPECT_EQ(Dots()[0]->Size, FVector2D(3.0, 3.0)) << "the construction dot";
    EXPECT_FALSE(Where([](const FRZ_WorldDebugDrawElement& E) { return E.Kind == EKind::Lines; }).IsEmpty()) << "the selected item keeps its glyph";
}

// Two rules meet here: the zoom turns actors into dots, and an opened stack keeps its members as
// glyphs. "net:b" is not selected itself and still has to stay a glyph.
TEST_F(FWorldDebugReplicationPaintTest, ZoomedOutAnActorOfTheFannedOutStackKeepsItsGlyphAndLeavesItsLabelToTheStack)
{
    View->SimplifyAboveMetersPerPixel = 1.0;
    // Labels are switched on so that the empty label list at the end means something.
    View->bLabels = true;
    AddActor(TEXT("net:a"), 300, 300, ENetKind::Player);
    AddActor(TEXT("net:b"), 305, 300, ENetKind::Player);
    AddActor(TEXT("net:far"), 700, 700, ENetKind::Player);
    // Selecting one of two neighbours opens their stack. "net:far" is too far away to belong to
    // it.
    Select({TEXT("net:a")});
    // 1.5 m per pixel: simplified; the pixel positions above shrink towards the centre but stay 3 px apart.
    Session->ViewScale = 150.0;
    PaintReplication();
    const TArray<const FRZ_WorldDebugDrawElement*> Dots = Where([](const FRZ_WorldDebugDrawElement& E) { return E.Brush == ERZ_WorldDebugBrush::Disc; });
    ASSERT_EQ(Dots.Num(), 1) << "only the actor outside the stack is a dot";
    // The added 2 px lead from the corner of the dot to its centre. The actor was placed 200 px
    // from the centre at 100 cm per pixel, which is 20000 cm; at 150 that is 133.3 px, so the dot
    // is around 633.3.
    EXPECT_TRUE(SamePaintPoint(Dots[0]->Position + FVector2D(2.0, 2.0), FVector2D(500.0 + 20000.0 / 150.0, 500.0 + 20000.0 / 150.0)));
    EXPECT_TRUE(Labels.IsEmpty()) << "stacked actors are labelled by the stack, the dot by nothing";
}
