/*
 * Draws the debug map's icons from lines, arcs and rectangles. Most shapes are given in unit
 * coordinates around a centre, with y growing downwards, and are scaled by Size while the stroke
 * thickness stays as given. Character, network kind and PCG icons build on the layer glyphs and
 * add strokes of their own. PaintWorldDebugGlyphKind picks a drawing by number and lays it out on
 * a square of 24 by 24.
 */
#include "Map/RZ_WorldDebugPainter.h"

#include "Layers/RZ_WorldDebugLayers.h"

#include "Internationalization/TextCase.h"

#include <array>
#include <cmath>
#include <string_view>
#include <numbers>

namespace
{
using GlyphV = FVector2D;

// A full solid circle of Radius units around a unit point.
void GlyphCircle(FRZ_WorldDebugPainter& Painter, const FVector2D& Centre, double Size, const FVector2D& At, double Radius,
            const FLinearColor& Tint, float Thickness)
{
    Painter.DrawArc(Centre + At * Size, Radius * Size, Tint, Thickness, false);
}

// A rectangle outline from a unit corner and a unit size.
void GlyphRect(FRZ_WorldDebugPainter& Painter, const FVector2D& Centre, double Size, const FVector2D& At, const FVector2D& Extent,
          const FLinearColor& Tint, float Thickness)
{
    Painter.DrawRectOutline(Centre + At * Size, Extent * Size, Tint, Thickness);
}

// Unlike the helpers above, At is a final position and not a unit point, so the mark neither moves
// nor grows with an icon's Size.
void GlyphQuestionMark(FRZ_WorldDebugPainter& Painter, const FVector2D& At, const FLinearColor& Tint)
{
    Painter.DrawText(At, TEXT("?"), Tint);
}

// Names compared in place (as FString's case-insensitive Equals and StartsWith compare them): a
// character icon is drawn for every population marker of a paint, and building an FString of each
// name it is compared with would allocate.
bool GlyphNameIs(const FString& Name, std::string_view Expected)
{
    // The length test comes first, so names of different length are told apart without comparing
    // characters.
    return Name.View().size() == Expected.size() && TW::TextCase::EqualsIgnoreCase(Name.View(), Expected);
}

bool GlyphNameStarts(const FString& Name, std::string_view Prefix)
{
    // The length test also keeps substr within the name. A name equal to the prefix counts as
    // starting with it.
    return Name.View().size() >= Prefix.size() && TW::TextCase::EqualsIgnoreCase(Name.View().substr(0, Prefix.size()), Prefix);
}
}

// Size is the distance from the centre to a unit of 1, so a glyph spanning -1 to 1 is twice Size
// wide. Some reach further, such as the PCG spokes at 1.2, so leave room around the centre.
void FRZ_WorldDebugPainter::DrawLayerGlyph(const FVector2D& Centre, ERZ_WorldDebugLayer Layer, double Size, const FLinearColor& Tint, float Thickness)
{
    // Line takes unit points and places them around Centre, while DrawArc and DrawLines called
    // directly need final coordinates.
    const FRZ_WorldDebugPolyline Line = DrawWorldDebugPolyline(*this, Centre, Size, Tint, Thickness);
    switch (Layer)
    {
    case ERZ_WorldDebugLayer::Streaming:
        // Three chevrons, one above the other at heights -0.6, 0 and 0.6, each dipping 0.4 in the
        // middle.
        for (int32 J = -1; J <= 1; ++J) Line({GlyphV(-1, 0.6 * J), GlyphV(0, 0.6 * J + 0.4), GlyphV(1, 0.6 * J)});
        return;
    case ERZ_WorldDebugLayer::PCG:
    {
        GlyphCircle(*this, Centre, Size, GlyphV(0, 0), 0.55, Tint, Thickness);
        // The six spokes' directions, worked out once.
        static const auto Spokes = [] {
            std::array<GlyphV, 6> Directions;
            for (int32 J = 0; J < 6; ++J)
            {
                // Steps of 60 degrees: J = 1 gives (0.5, 0.87).
                const double Angle = J * std::numbers::pi / 3.0;
                Directions[J] = GlyphV(std::cos(Angle), std::sin(Angle));
            }
            return Directions;
        }();
        // The spokes run from 0.7 to 1.2 and so leave a gap around the circle of radius 0.55.
        for (const GlyphV& Dir : Spokes) Line({Dir * 0.7, Dir * 1.2});
        return;
    }
    case ERZ_WorldDebugLayer::Locations:
    case ERZ_WorldDebugLayer::LocationSources:
        GlyphCircle(*this, Centre, Size, GlyphV(0, -0.3), 0.6, Tint, Thickness);
        Line({GlyphV(-0.5, 0.1), GlyphV(0, 1), GlyphV(0.5, 0.1)});
        return;
    case ERZ_WorldDebugLayer::Construction:
        GlyphRect(*this, Centre, Size, GlyphV(-1, -1), GlyphV(2, 2), Tint, Thickness);
        return;
    case ERZ_WorldDebugLayer::Foliage:
        GlyphCircle(*this, Centre, Size, GlyphV(0, 0), 1.0, Tint, Thickness);
        Line({GlyphV(-1, 1), GlyphV(1, -1)});
        return;
    case ERZ_WorldDebugLayer::Persistence:
        GlyphRect(*this, Centre, Size, GlyphV(-1, -0.7), GlyphV(2, 1.4), Tint, Thickness);
        Line({GlyphV(-0.6, 0.2), GlyphV(0.6, 0.2)});
        return;
    case ERZ_WorldDebugLayer::Replication:
        Line({GlyphV(-1, 1), GlyphV(0, -1), GlyphV(1, 1)});
        GlyphCircle(*this, Centre, Size, GlyphV(0, -1), 0.3, Tint, Thickness);
        return;
    case ERZ_WorldDebugLayer::Clients:
    {
        // The star's unit corners, worked out once; the last back on the first.
        static const auto Corners = [] {
            std::array<GlyphV, 6> Directions;
            for (int32 K = 0; K <= 5; ++K)
            {
                // Neighbouring points are 72 degrees apart, so the line is a closed five-sided
                // outline. K = 0 lies at -90 degrees, the top (0, -1), and K = 1 at -18 degrees,
                // about (0.95, -0.31). K = 5 wraps to 0 and closes it.
                const double Angle = (-90.0 + (K % 5) * 72.0) * std::numbers::pi / 180.0;
                Directions[K] = GlyphV(std::cos(Angle), std::sin(Angle));
            }
            return Directions;
        }();
        GlyphV Points[6];
        // The corners are cached as directions only, because Centre and Size differ from call to
        // call.
        for (int32 K = 0; K <= 5; ++K) Points[K] = Centre + Corners[K] * Size;
        DrawLines(Points, Tint, Thickness);
        return;
    }
    case ERZ_WorldDebugLayer::Biomes:
        Line({GlyphV(-1, 0), GlyphV(0, -1), GlyphV(1, 0), GlyphV(0, 1), GlyphV(-1, 0)});
        Line({GlyphV(0, -1), GlyphV(0, 1)});
        return;
    case ERZ_WorldDebugLayer::Population:
        GlyphCircle(*this, Centre, Size, GlyphV(0, -0.45), 0.4, Tint, Thickness);
        Line({GlyphV(-1, 1), GlyphV(-0.6, 0.25), GlyphV(0.6, 0.25), GlyphV(1, 1)});
        return;
    case ERZ_WorldDebugLayer::Identities:
        GlyphRect(*this, Centre, Size, GlyphV(-1, -1.2), GlyphV(2, 2.4), Tint, Thickness);
        GlyphCircle(*this, Centre, Size, GlyphV(0, -0.3), 0.35, Tint, Thickness);
        Line({GlyphV(-0.5, 0.65), GlyphV(0.5, 0.65)});
        return;
    case ERZ_WorldDebugLayer::Campsites:
        Line({GlyphV(-1, 1), GlyphV(0, -1), GlyphV(1, 1), GlyphV(-1, 1)});
        Line({GlyphV(0, 0), GlyphV(0, 1)});
        return;
    case ERZ_WorldDebugLayer::SpatialSources:
        DrawCrosshairCircle(Centre, Size, Tint, true, Thickness);
        return;
    case ERZ_WorldDebugLayer::PopulationSources:
        // The figure's farthest points lie at (1, 1), so at 0.7 it reaches about 0.99 * Size and
        // stays clear of the arc at 1.35 * Size.
        DrawLayerGlyph(Centre, ERZ_WorldDebugLayer::Population, 0.7 * Size, Tint, Thickness);
        DrawArc(Centre, 1.35 * Size, Tint, Thickness, false, std::numbers::pi, std::numbers::pi);
        return;
    case ERZ_WorldDebugLayer::Caves:
        Line({GlyphV(-1, 1), GlyphV(-1, -0.2), GlyphV(0, -1), GlyphV(1, -0.2), GlyphV(1, 1), GlyphV(0.4, 1), GlyphV(0.4, 0), GlyphV(-0.4, 0), GlyphV(-0.4, 1), GlyphV(-1, 1)});
        return;
    case ERZ_WorldDebugLayer::Streams:
        Line({GlyphV(-1, -1), GlyphV(0.4, -0.4), GlyphV(-0.4, 0.4), GlyphV(1, 1)});
        return;
    case ERZ_WorldDebugLayer::Paths:
        Line({GlyphV(-1, -1), GlyphV(-0.4, 0), GlyphV(-1, 1)});
        Line({GlyphV(0.4, -1), GlyphV(1, 0), GlyphV(0.4, 1)});
        return;
    case ERZ_WorldDebugLayer::Spawnpoints:
    // Shares its drawing with the default, so a layer without a case of its own appears as a
    // crossed circle.
    default:
        GlyphCircle(*this, Centre, Size, GlyphV(0, 0), 1.0, Tint, Thickness);
        Line({GlyphV(-1.3, 0), GlyphV(1.3, 0)});
        Line({GlyphV(0, -1.3), GlyphV(0, 1.3)});
        return;
    }
}

// Maps a tag name to its icon, ignoring letter case. An unlisted faerie or animal falls back to
// its family's icon, but trolls have no such fallback: "Character.Troll.Other" becomes a Person,
// like any other unknown name.
ERZ_WorldDebugCharacterIcon FRZ_WorldDebugPainter::GetCharacterIcon(const FString& TagName)
{
    using EIcon = ERZ_WorldDebugCharacterIcon;
    if (GlyphNameIs(TagName, TEXT("Actor.World.DuvudeFlower"))) return EIcon::Flower;
    if (GlyphNameIs(TagName, TEXT("Character.Troll.Moss"))) return EIcon::TrollMoss;
    if (GlyphNameIs(TagName, TEXT("Character.Troll.Hasl"))) return EIcon::TrollHasl;
    if (GlyphNameIs(TagName, TEXT("Character.Troll.Skoug"))) return EIcon::TrollSkoug;
    // The prefix test spares other names the four comparisons inside. Its closing dot matters:
    // "Character.Faerie" alone does not pass and ends as Person.
    if (GlyphNameStarts(TagName, TEXT("Character.Faerie.")))
    {
        if (GlyphNameIs(TagName, TEXT("Character.Faerie.Lilje"))) return EIcon::FaerieLilje;
        if (GlyphNameIs(TagName, TEXT("Character.Faerie.Fire"))) return EIcon::FaerieFire;
        if (GlyphNameIs(TagName, TEXT("Character.Faerie.Spin"))) return EIcon::FaerieSpin;
        if (GlyphNameIs(TagName, TEXT("Character.Faerie.Tjarn"))) return EIcon::FaerieTjarn;
        return EIcon::Faerie;
    }
    if (GlyphNameIs(TagName, TEXT("Character.Vaettir.Lilvaett"))) return EIcon::Lilvaett;
    if (GlyphNameStarts(TagName, TEXT("Character.Animal.")))
    {
        // The crouching form has to be listed because these are whole-name comparisons; another
        // suffix after Moose would give the plain Animal icon.
        if (GlyphNameIs(TagName, TEXT("Character.Animal.Moose")) || GlyphNameIs(TagName, TEXT("Character.Animal.Moose.Crouching"))) return EIcon::Moose;
        if (GlyphNameIs(TagName, TEXT("Character.Animal.WoodMouse"))) return EIcon::WoodMouse;
        if (GlyphNameIs(TagName, TEXT("Character.Animal.Hedgehog"))) return EIcon::Hedgehog;
        if (GlyphNameIs(TagName, TEXT("Character.Animal.Owl"))) return EIcon::Owl;
        if (GlyphNameIs(TagName, TEXT("Character.Animal.RedFox"))) return EIcon::RedFox;
        if (GlyphNameIs(TagName, TEXT("Character.Animal.Lynx"))) return EIcon::Lynx;
        if (GlyphNameIs(TagName, TEXT("Character.Animal.Blackbird"))) return EIcon::Blackbird;
        if (GlyphNameIs(TagName, TEXT("Character.Animal.WoodPecker"))) return EIcon::WoodPecker;
        return EIcon::Animal;
    }
    if (GlyphNameStarts(TagName, TEXT("Character.Gnome."))) return EIcon::Gnome;
    return EIcon::Person;
}

// Looks the icon up on each call. A caller that draws the same name often can keep the result of
// GetCharacterIcon and use the overload below.
void FRZ_WorldDebugPainter::DrawCharacterIcon(const FVector2D& Centre, const FString& TagName, double Size, const FLinearColor& Tint, float Thickness)
{
    DrawCharacterIcon(Centre, GetCharacterIcon(TagName), Size, Tint, Thickness);
}

// Related characters share a body, and a few extra strokes tell them apart. A new icon needs a
// case in the outer switch as well as its own strokes, or it is drawn as a person.
void FRZ_WorldDebugPainter::DrawCharacterIcon(const FVector2D& Centre, ERZ_WorldDebugCharacterIcon Icon, double Size, const FLinearColor& Tint,
                                              float Thickness)
{
    using EIcon = ERZ_WorldDebugCharacterIcon;
    const FRZ_WorldDebugPolyline Line = DrawWorldDebugPolyline(*this, Centre, Size, Tint, Thickness);
    switch (Icon)
    {
    case EIcon::Flower:
        Line({GlyphV(0, 1), GlyphV(0, 0), GlyphV(-0.8, -0.4), GlyphV(-0.7, -1), GlyphV(0, -0.6), GlyphV(0.7, -1), GlyphV(0.8, -0.4), GlyphV(0, 0)});
        Line({GlyphV(-0.6, 0.4), GlyphV(0, 0.8), GlyphV(0.6, 0.3)});
        return;
    case EIcon::TrollMoss:
    case EIcon::TrollHasl:
    case EIcon::TrollSkoug:
        // Head, shoulders and legs are common to the three trolls; the line chosen below them
        // gives each its own outline on top.
        GlyphCircle(*this, Centre, Size, GlyphV(0, -0.5), 0.3, Tint, Thickness);
        Line({GlyphV(-1, 0.9), GlyphV(-0.9, -0.1), GlyphV(-0.4, -0.3), GlyphV(0.4, -0.3), GlyphV(0.9, -0.1), GlyphV(1, 0.9)});
        Line({GlyphV(-0.5, 0.2), GlyphV(-0.4, 0.9), GlyphV(0.4, 0.9), GlyphV(0.5, 0.2)});
        if (Icon == EIcon::TrollMoss) Line({GlyphV(-0.9, -0.1), GlyphV(-0.9, -0.7), GlyphV(-0.65, -0.4), GlyphV(-0.5, -1), GlyphV(-0.3, -0.8)});
        else if (Icon == EIcon::TrollHasl) Line({GlyphV(-0.6, -0.6), GlyphV(-0.9, -1), GlyphV(-0.3, -0.85), GlyphV(0.3, -0.85), GlyphV(0.9, -1), GlyphV(0.6, -0.6)});
        else Line({GlyphV(-0.7, -0.3), GlyphV(-0.5, -1.2), GlyphV(0, -0.85), GlyphV(0.5, -1.2), GlyphV(0.7, -0.3)});
        return;
    case EIcon::Faerie:
    case EIcon::FaerieLilje:
    case EIcon::FaerieFire:
    case EIcon::FaerieSpin:
    case EIcon::FaerieTjarn:
        GlyphCircle(*this, Centre, Size, GlyphV(0, -0.5), 0.25, Tint, Thickness);
        Line({GlyphV(0, -0.1), GlyphV(-0.8, -0.9), GlyphV(-1, 0.1), GlyphV(-0.3, 0.4), GlyphV(0, -0.1), GlyphV(0.8, -0.9), GlyphV(1, 0.1), GlyphV(0.3, 0.4), GlyphV(0, -0.1), GlyphV(0, 0.7)});
        // The plain Faerie matches none of these branches and keeps just the shared head and
        // wings.
        if (Icon == EIcon::FaerieLilje) Line({GlyphV(-0.35, 0.9), GlyphV(0, 0.3), GlyphV(0.35, 0.9)});
        else if (Icon == EIcon::FaerieFire) Line({GlyphV(-0.3, -0.8), GlyphV(0, -1.3), GlyphV(0.3, -0.8)});
        else if (Icon == EIcon::FaerieSpin) GlyphCircle(*this, Centre, Size, GlyphV(0, 0), 0.65, Tint, Thickness);
        else if (Icon == EIcon::FaerieTjarn) Line({GlyphV(-0.5, 0.9), GlyphV(0, 0.65), GlyphV(0.5, 0.9)});
        return;
    case EIcon::Lilvaett:
        Line({GlyphV(-0.5, -0.2), GlyphV(0, -1), GlyphV(0.5, -0.2), GlyphV(-0.5, -0.2), GlyphV(-0.8, 0.8), GlyphV(0, 0.5), GlyphV(0.8, 0.8), GlyphV(0.5, -0.2)});
        return;
    case EIcon::Animal:
    case EIcon::Moose:
    case EIcon::WoodMouse:
    case EIcon::Hedgehog:
    case EIcon::Owl:
    case EIcon::RedFox:
    case EIcon::Lynx:
    case EIcon::Blackbird:
    case EIcon::WoodPecker:
        Line({GlyphV(-0.6, 1), GlyphV(-0.8, 0.3), GlyphV(-0.5, -0.5), GlyphV(0.5, -0.5), GlyphV(0.8, 0.3), GlyphV(0.6, 1), GlyphV(-0.6, 1)});
        // Adds the features of one species to the body drawn above. The generic Animal reaches the
        // default and gets nothing more.
        switch (Icon)
        {
        case EIcon::Moose:
            Line({GlyphV(-0.4, -0.5), GlyphV(-1, -1), GlyphV(-0.7, -1.2)});
            Line({GlyphV(0.4, -0.5), GlyphV(1, -1), GlyphV(0.7, -1.2)});
            break;
        case EIcon::WoodMouse:
            GlyphCircle(*this, Centre, Size, GlyphV(-0.5, -0.6), 0.4, Tint, Thickness);
            GlyphCircle(*this, Centre, Size, GlyphV(0.5, -0.6), 0.4, Tint, Thickness);
            break;
        case EIcon::Hedgehog:
            Line({GlyphV(-0.8, 0.3), GlyphV(-1, -0.4), GlyphV(-0.6, -0.3), GlyphV(-0.4, -1), GlyphV(0, -0.5), GlyphV(0.4, -1), GlyphV(0.6, -0.3), GlyphV(1, -0.4), GlyphV(0.8, 0.3)});
            break;
        case EIcon::Owl:
            GlyphCircle(*this, Centre, Size, GlyphV(-0.3, 0), 0.25, Tint, Thickness);
            GlyphCircle(*this, Centre, Size, GlyphV(0.3, 0), 0.25, Tint, Thickness);
            break;
        case EIcon::RedFox: Line({GlyphV(-0.5, -0.5), GlyphV(-0.8, -1), GlyphV(0, 0.6), GlyphV(0.8, -1), GlyphV(0.5, -0.5)}); break;
        case EIcon::Lynx: Line({GlyphV(-0.5, -0.5), GlyphV(-0.4, -1.2), GlyphV(0, -0.5), GlyphV(0.4, -1.2), GlyphV(0.5, -0.5)}); break;
        case EIcon::Blackbird: Line({GlyphV(-0.7, 0.3), GlyphV(-1.2, -0.3), GlyphV(0, 0), GlyphV(1.2, -0.3), GlyphV(0.7, 0.3)}); break;
        case EIcon::WoodPecker: Line({GlyphV(0, -0.5), GlyphV(-0.2, -1), GlyphV(0.6, -0.6), GlyphV(1.1, -0.2), GlyphV(0.5, 0)}); break;
        default: break;
        }
        return;
    case EIcon::Gnome:
    case EIcon::Person:
    default:
        // Gnome and Person start from the population figure, and so does any icon without a case.
        // The gnome's pointed hat is added on top, up to 1.4 above the centre.
        DrawLayerGlyph(Centre, ERZ_WorldDebugLayer::Population, Size, Tint, Thickness);
        if (Icon == EIcon::Gnome) Line({GlyphV(-0.4, -0.8), GlyphV(0, -1.4), GlyphV(0.4, -0.8)});
        return;
    }
}

// Reuses layer glyphs where the meaning is close, so a change to one of those in DrawLayerGlyph
// also changes the icons here.
void FRZ_WorldDebugPainter::DrawNetKindIcon(const FVector2D& Centre, ERZ_WorldDebugNetKind NetKind, double Size, const FLinearColor& Tint, float Thickness)
{
    const FRZ_WorldDebugPolyline Line = DrawWorldDebugPolyline(*this, Centre, Size, Tint, Thickness);
    switch (NetKind)
    {
    case ERZ_WorldDebugNetKind::Player:
        DrawLayerGlyph(Centre, ERZ_WorldDebugLayer::Population, Size, Tint, Thickness);
        // The zigzag above the head is what separates a player from the plain Character below.
        Line({GlyphV(-0.7, -1), GlyphV(-0.7, -1.5), GlyphV(0, -1.2), GlyphV(0.7, -1.5), GlyphV(0.7, -1)});
        return;
    case ERZ_WorldDebugNetKind::Character:
        DrawLayerGlyph(Centre, ERZ_WorldDebugLayer::Population, Size, Tint, Thickness);
        return;
    case ERZ_WorldDebugNetKind::Mineable:
        Line({GlyphV(-0.8, 0.9), GlyphV(0.5, -0.8)});
        Line({GlyphV(-1, -0.4), GlyphV(-0.4, -0.9), GlyphV(0.4, -1), GlyphV(1, -0.3)});
        return;
    case ERZ_WorldDebugNetKind::Harvestable:
        Line({GlyphV(0, 1), GlyphV(0, -0.8), GlyphV(-0.8, -1), GlyphV(-0.8, -0.3), GlyphV(0, 0), GlyphV(0.8, -0.3), GlyphV(0.8, -1), GlyphV(0, -0.8)});
        return;
    case ERZ_WorldDebugNetKind::Resource:
        Line({GlyphV(-1, 0.4), GlyphV(-0.4, -1), GlyphV(0.5, -0.8), GlyphV(1, 0.6), GlyphV(0, 1), GlyphV(-1, 0.4), GlyphV(0.5, -0.8)});
        return;
    case ERZ_WorldDebugNetKind::Item:
        // At 0.8 the square's top edge lies at -0.8, exactly where the handle drawn next begins.
        // Change the two together.
        DrawLayerGlyph(Centre, ERZ_WorldDebugLayer::Construction, 0.8 * Size, Tint, Thickness);
        Line({GlyphV(-0.4, -0.8), GlyphV(-0.4, -1.2), GlyphV(0.4, -1.2), GlyphV(0.4, -0.8)});
        return;
    case ERZ_WorldDebugNetKind::Construction:
        DrawLayerGlyph(Centre, ERZ_WorldDebugLayer::Construction, Size, Tint, Thickness);
        Line({GlyphV(-1, 0), GlyphV(1, 0)});
        Line({GlyphV(0, -1), GlyphV(0, 1)});
        return;
    case ERZ_WorldDebugNetKind::Vehicle:
        Line({GlyphV(-1, -0.5), GlyphV(0.5, -0.5), GlyphV(1, 0), GlyphV(1, 0.6), GlyphV(-1, 0.6), GlyphV(-1, -0.5)});
        GlyphCircle(*this, Centre, Size, GlyphV(-0.6, 0.8), 0.25, Tint, Thickness);
        GlyphCircle(*this, Centre, Size, GlyphV(0.6, 0.8), 0.25, Tint, Thickness);
        return;
    case ERZ_WorldDebugNetKind::Projectile:
        Line({GlyphV(-1, 1), GlyphV(1, -1), GlyphV(0.2, -1)});
        Line({GlyphV(1, -1), GlyphV(1, -0.2)});
        return;
    case ERZ_WorldDebugNetKind::Destructible:
        Line({GlyphV(-1, -1), GlyphV(1, -1), GlyphV(1, 1), GlyphV(-1, 1), GlyphV(-1, -1)});
        Line({GlyphV(0.2, -1), GlyphV(-0.3, 0), GlyphV(0.3, 0), GlyphV(-0.2, 1)});
        return;
    case ERZ_WorldDebugNetKind::Foliage:
        DrawLayerGlyph(Centre, ERZ_WorldDebugLayer::Foliage, Size, Tint, Thickness);
        return;
    case ERZ_WorldDebugNetKind::WorldState:
        DrawLayerGlyph(Centre, ERZ_WorldDebugLayer::Streaming, Size, Tint, Thickness);
        return;
    case ERZ_WorldDebugNetKind::Controller:
        DrawLayerGlyph(Centre, ERZ_WorldDebugLayer::Replication, Size, Tint, Thickness);
        return;
    case ERZ_WorldDebugNetKind::Effect:
        Line({GlyphV(-1, 0), GlyphV(-0.3, -0.3), GlyphV(0, -1), GlyphV(0.3, -0.3), GlyphV(1, 0), GlyphV(0.3, 0.3), GlyphV(0, 1), GlyphV(-0.3, 0.3), GlyphV(-1, 0)});
        return;
    case ERZ_WorldDebugNetKind::Other:
    // A kind without a case is drawn like Other, with the five-sided Clients outline.
    default:
        DrawLayerGlyph(Centre, ERZ_WorldDebugLayer::Clients, Size, Tint, Thickness);
        return;
    }
}

// Tells a grid from a component by shape: a square divided into four, or the PCG layer's glyph.
// Any other scope gets a circle with a question mark.
void FRZ_WorldDebugPainter::DrawPCGScopeGlyph(const FVector2D& Centre, ERZ_WorldDebugPCGScope Scope, double Size, const FLinearColor& Tint, float Thickness)
{
    switch (Scope)
    {
    case ERZ_WorldDebugPCGScope::GlobalGrid:
    {
        // The braces around this case are required, since C++ does not allow a jump to a later
        // label past an initialised variable in the same scope.
        const FRZ_WorldDebugPolyline Line = DrawWorldDebugPolyline(*this, Centre, Size, Tint, Thickness);
        GlyphRect(*this, Centre, Size, GlyphV(-1, -1), GlyphV(2, 2), Tint, Thickness);
        Line({GlyphV(-1, 0), GlyphV(1, 0)});
        Line({GlyphV(0, -1), GlyphV(0, 1)});
        return;
    }
    case ERZ_WorldDebugPCGScope::LocalComponent:
        DrawLayerGlyph(Centre, ERZ_WorldDebugLayer::PCG, Size, Tint, Thickness);
        return;
    default:
        GlyphCircle(*this, Centre, Size, GlyphV(0, 0), 1.0, Tint, Thickness);
        // The offset of 3 left and 7 up is fixed, so the mark stays centred on the circle at any
        // Size.
        GlyphQuestionMark(*this, GlyphV(Centre.X - 3.0, Centre.Y - 7.0), Tint);
        return;
    }
}

void FRZ_WorldDebugPainter::DrawPCGTriggerGlyph(const FVector2D& Centre, ERZ_WorldDebugPCGTrigger Trigger, const FLinearColor& Tint)
{
    constexpr float Thickness = 2.f;
    // With a scale of 1 the points below are plain distances from Centre. The glyph therefore has
    // one fixed size, reaching at most 9 from the centre, and the function takes no Size.
    const FRZ_WorldDebugPolyline Line = DrawWorldDebugPolyline(*this, Centre, 1.0, Tint, Thickness);
    switch (Trigger)
    {
    case ERZ_WorldDebugPCGTrigger::OnLoad:
        Line({GlyphV(-8, 2), GlyphV(-8, 8), GlyphV(8, 8), GlyphV(8, 2)});
        Line({GlyphV(0, -9), GlyphV(0, 3)});
        Line({GlyphV(-4, -1), GlyphV(0, 3), GlyphV(4, -1)});
        return;
    case ERZ_WorldDebugPCGTrigger::OnDemand:
        Line({GlyphV(-5, -8), GlyphV(8, 0), GlyphV(-5, 8), GlyphV(-5, -8)});
        return;
    case ERZ_WorldDebugPCGTrigger::Runtime:
        DrawArc(Centre, 8.0, Tint, Thickness, false);
        Line({GlyphV(0, -5), GlyphV(0, 0), GlyphV(4, 2)});
        return;
    default:
        // A trigger without a case shows a question mark alone, with no frame.
        GlyphQuestionMark(*this, GlyphV(Centre.X - 3.0, Centre.Y - 7.0), Tint);
        return;
    }
}

// Tells a caller beforehand whether DrawIconCodePoint can draw a code. The two lists must stay
// equal, or a code is promised here and then not drawn.
bool FRZ_WorldDebugPainter::IsPaintedIconCodePoint(uint32 CodePoint)
{
    return CodePoint == 0xF04B || CodePoint == 0xF04C || CodePoint == 0xF0D8 || CodePoint == 0xF0D7;
}

// Returns false and draws nothing for an unknown code, so the caller can draw it another way.
bool FRZ_WorldDebugPainter::DrawIconCodePoint(const FVector2D& Centre, uint32 CodePoint, double Size, const FLinearColor& Tint)
{
    // Half of Size, so the shapes are laid out from the centre. At Size 20 it is 10, and the play
    // triangle runs from (-7, -10) and (-7, 10) to its tip at (10, 0).
    const double H = Size * 0.5;
    switch (CodePoint)
    {
    case 0xF04B: // play: a triangle pointing right
        DrawPolygonFill({GlyphV(Centre.X - 0.7 * H, Centre.Y - H), GlyphV(Centre.X + H, Centre.Y), GlyphV(Centre.X - 0.7 * H, Centre.Y + H)}, Tint);
        return true;
    case 0xF04C: // pause: two bars
        // At Size 20 the bars cover -8 to -2.5 and 2.5 to 8, which leaves an even gap of 5 around
        // the centre.
        DrawRect(GlyphV(Centre.X - 0.8 * H, Centre.Y - H), GlyphV(0.55 * H, 2.0 * H), Tint);
        DrawRect(GlyphV(Centre.X + 0.25 * H, Centre.Y - H), GlyphV(0.55 * H, 2.0 * H), Tint);
        return true;
    case 0xF0D8: // sort up: a triangle pointing up
        // Half as tall as it is wide: at Size 20 it spans 20 across and 10 from base to tip.
        DrawPolygonFill({GlyphV(Centre.X - H, Centre.Y + 0.5 * H), GlyphV(Centre.X, Centre.Y - 0.5 * H), GlyphV(Centre.X + H, Centre.Y + 0.5 * H)}, Tint);
        return true;
    case 0xF0D7: // sort down: a triangle pointing down
        DrawPolygonFill({GlyphV(Centre.X - H, Centre.Y - 0.5 * H), GlyphV(Centre.X + H, Centre.Y - 0.5 * H), GlyphV(Centre.X, Centre.Y + 0.5 * H)}, Tint);
        return true;
    default:
        return false;
    }
}

// Settings.Kind selects the drawing, and the other settings count only for the kinds that read
// them. The numbers are the contract with whoever fills in the settings, so renumbering a case
// changes the icon shown for existing ones.
void PaintWorldDebugGlyphKind(FRZ_WorldDebugPainter& Painter, const FRZ_WorldDebugGlyphSettings& Settings)
{
    // The middle of the 24 by 24 square that the fixed coordinates below are laid out on.
    const GlyphV C(12, 12);
    const FLinearColor& Tint = Settings.Color;
    const FLinearColor Frame(0.3f, 0.38f, 0.46f, 1.f);
    // Fixed colours for the parts that must look the same whatever colour the settings carry.
    const FLinearColor SourceGreen(0.42f, 0.76f, 0.55f, 1.f);
    const FLinearColor LocationBlue(0.3f, 0.7f, 0.9f, 1.f);
    // Origin 0 and scale 1 make these two take positions in the square directly; they differ only
    // in stroke width.
    const FRZ_WorldDebugPolyline Line2 = DrawWorldDebugPolyline(Painter, GlyphV(0, 0), 1.0, Tint, 2.f);
    const FRZ_WorldDebugPolyline Line15 = DrawWorldDebugPolyline(Painter, GlyphV(0, 0), 1.0, Tint, 1.5f);
    switch (Settings.Kind)
    {
    case 0: Painter.DrawNetKindIcon(C, Settings.NetKind, 7.0, Tint, 1.5f); return;
    // Scaled by the character's own marker scale, so sizes stay in proportion to one another.
    case 1: Painter.DrawCharacterIcon(C, Settings.Text, 6.0 * GetCharacterMarkerScale(Settings.Text), Tint, 1.5f); return;
    case 3: Painter.DrawRectOutline(GlyphV(4, 4), GlyphV(16, 16), Tint, 2.f); return;
    case 4:
        // The outer frame runs from 2 to 22 and the tinted square from 6 to 18, which leaves a
        // margin of 4 between them.
        Painter.DrawRectOutline(GlyphV(2, 2), GlyphV(20, 20), Frame, 1.f);
        Painter.DrawRectOutline(GlyphV(6, 6), GlyphV(12, 12), Tint, 2.f);
        return;
    case 5:
        Painter.DrawRectOutline(GlyphV(3, 3), GlyphV(18, 18), Tint, 2.f);
        Line2({GlyphV(6, 12), GlyphV(10, 16), GlyphV(18, 7)});
        return;
    case 6:
        Painter.DrawRectOutline(GlyphV(3, 3), GlyphV(18, 18), Tint, 2.f);
        GlyphQuestionMark(Painter, GlyphV(8, 4), Tint);
        return;
    case 7: Painter.DrawCrosshairCircle(C, 9.0, Tint, true, 1.f); return;
    case 8: Painter.DrawCrosshairCircle(C, 9.0, Tint, false, 1.f); return;
    case 9: Painter.DrawPCGScopeGlyph(C, ERZ_WorldDebugPCGScope::GlobalGrid, 7.0, Tint, 1.5f); return;
    case 10: Painter.DrawLayerGlyph(C, ERZ_WorldDebugLayer::PCG, 7.0, Tint, 1.5f); return;
    case 11:
        Painter.DrawArc(C, 7.0, Tint, 1.5f, false);
        GlyphQuestionMark(Painter, GlyphV(9, 5), Tint);
        return;
    case 12:
        // The fill has to come first, or it would cover the outline and the glyph.
        Painter.DrawRect(GlyphV(3, 3), GlyphV(18, 18), Settings.SecondColor);
        Painter.DrawRectOutline(GlyphV(3, 3), GlyphV(18, 18), Tint, 1.f);
        Painter.DrawLayerGlyph(C, ERZ_WorldDebugLayer::Biomes, 5.0, Tint, 1.5f);
        return;
    case 13: Painter.DrawArc(C, 7.0, Tint, 1.5f, false); return;
    case 14: Painter.DrawArc(C, 9.0, Tint, 1.5f, true); return;
    case 15:
        Painter.DrawArc(C, 10.0, Tint, 1.5f, false);
        for (int32 I = 0; I < 4; ++I)
        {
            const double Angle = I * std::numbers::pi / 2.0;
            const GlyphV Dir(std::cos(Angle), std::sin(Angle));
            // Four ticks at quarter turns, from radius 5 out to the circle at 10: I = 1 points
            // down and runs from (12, 17) to (12, 22).
            Line15({C + Dir * 5.0, C + Dir * 10.0});
        }
        // At size 4 the glyph's arc has a radius of 5.4, well inside the circle of 10.
        Painter.DrawLayerGlyph(C, ERZ_WorldDebugLayer::PopulationSources, 4.0, Tint, 1.5f);
        return;
    case 16:
        // Four separate dashed edges that together go round the square from 3 to 21.
        Painter.DrawDashedLine(GlyphV(3, 3), GlyphV(21, 3), Tint, 1.f);
        Painter.DrawDashedLine(GlyphV(21, 3), GlyphV(21, 21), Tint, 1.f);
        Painter.DrawDashedLine(GlyphV(21, 21), GlyphV(3, 21), Tint, 1.f);
        Painter.DrawDashedLine(GlyphV(3, 21), GlyphV(3, 3), Tint, 1.f);
        return;
    case 17: Painter.DrawArc(C, 4.0, Tint, 2.f, false); return;
    case 18:
        // Moved left of the middle to make room: the glyph ends at x = 13, and the two bars stand
        // at 17 and 21.
        Painter.DrawLayerGlyph(GlyphV(8, 12), ERZ_WorldDebugLayer::Replication, 5.0, Tint, 1.5f);
        Line2({GlyphV(17, 7), GlyphV(17, 15)});
        Line2({GlyphV(21, 7), GlyphV(21, 15)});
        return;
    case 19:
        Painter.DrawLayerGlyph(GlyphV(7, 12), ERZ_WorldDebugLayer::Replication, 5.0, Tint, 1.5f);
        // The tick starts at x = 14, past the glyph's right end at 7 + 5 = 12.
        Line2({GlyphV(14, 11), GlyphV(17, 14), GlyphV(23, 6)});
        return;
    case 20:
        Painter.DrawLayerGlyph(GlyphV(7, 12), ERZ_WorldDebugLayer::Replication, 5.0, Tint, 1.5f);
        GlyphQuestionMark(Painter, GlyphV(16, 5), Tint);
        return;
    case 21:
    case 22:
    case 23:
        // These three kinds differ only in the Tint of the small square. The glyph's arc reaches x
        // = 9 + 1.35 * 6 = 17.1, just short of the square at 18.
        Painter.DrawLayerGlyph(GlyphV(9, 12), ERZ_WorldDebugLayer::PopulationSources, 6.0, SourceGreen, 1.5f);
        Painter.DrawRect(GlyphV(18, 9), GlyphV(4, 4), Tint);
        return;
    case 24: Painter.DrawLayerGlyph(C, ERZ_WorldDebugLayer::Locations, 6.0, Tint, 1.5f); return;
    case 25:
        // The location keeps its fixed blue and the ring carries the Tint. The ring is thin and
        // dashed here, and heavy and solid in the next kind.
        Painter.DrawLayerGlyph(C, ERZ_WorldDebugLayer::Locations, 6.0, LocationBlue, 1.5f);
        Painter.DrawArc(C, 10.0, Tint, 1.f, true);
        return;
    case 26:
        Painter.DrawLayerGlyph(C, ERZ_WorldDebugLayer::Locations, 7.0, LocationBlue, 2.5f);
        Painter.DrawArc(C, 10.0, Tint, 2.5f, false);
        return;
    // The trigger glyph reaches 9 from the centre, so here it lies between 3 and 21 and fits the
    // square.
    case 27: Painter.DrawPCGTriggerGlyph(C, Settings.Trigger, Tint); return;
    // Kind 2 shares its drawing with any number that has no case, so an unknown kind still shows
    // the glyph of Settings.Layer.
    case 2:
    default: Painter.DrawLayerGlyph(C, Settings.Layer, 6.0, Tint, 1.5f); return;
    }
}
