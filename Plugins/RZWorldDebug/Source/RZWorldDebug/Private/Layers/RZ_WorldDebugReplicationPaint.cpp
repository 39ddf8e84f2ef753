// The replicated actors of the frame: one net-kind glyph each, a badge comparing the server's channel
// to the selected client's connection with what that client reported, the configured cull distance of
// a selected actor, and labels.

#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Map/RZ_WorldDebugMapMath.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "Session/RZ_WorldDebugSession.h"

using namespace RZWorldDebugMap;

namespace
{
const FLinearColor ReplicationBadgeNeutral(0.35f, 0.4f, 0.5f, 1.f);
const FLinearColor ReplicationBadgeOpen(0.62f, 0.58f, 0.85f, 1.f);
const FLinearColor ReplicationBadgeWaiting(0.85f, 0.65f, 0.28f, 1.f);
const FLinearColor ReplicationHostLetter(0.7f, 0.75f, 0.8f, 1.f);
}

// Each visible net actor becomes either a plain dot or a glyph with badge, outline and label.
// Without a selected player the own-client tests are false and no question mark is drawn.
void FRZ_WorldDebugScene::PaintReplication(const URZ_WorldDebugSession& InSession, FRZ_WorldDebugPainter& Painter) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_ReplicationPaint");
    const FVector2D ViewSize = Painter.ViewSize();
    const FString PlayerKey = InSession.GetSelectedPlayerKey();
    const FRZ_WorldDebugEntry* Player = PlayerKey.IsEmpty() ? nullptr : InSession.FindEntry(PlayerKey);
    // Moving up one layer leaves room beneath the glyphs for the shadows drawn further down.
    Painter.LayerId += 1;
    const double G = View->MarkerSize * 6.0;

    const FRZ_WorldDebugLayerDefinition* Construction = FindWorldDebugLayerDefinition(ERZ_WorldDebugLayer::Construction);
    // The definition and its setting pointer are tested before the setting is read. Construction
    // turns into dots once a pixel covers at least the threshold in metres; without a setting it
    // stays as glyphs.
    const bool bConstructionDots =
        Construction && Construction->DotThresholdSetting && View->*(Construction->DotThresholdSetting) <= MetersPerPixel();
    const bool bSimplified = ShouldSimplify();

    for (const FRZ_WorldDebugEntry& Entry : PaintEntries(InSession.CurrentFrame.Entries, &FRZ_WorldDebugPaintLists::NetActors))
    {
        const FRZ_WorldDebugReplicationData& Net = Entry.Replication;
        if (!Net.bNetActor || !IsPaintVisible(Entry)) continue;
        const bool bSelected = IsSelected(Entry);
        const bool bHovered = IsHovered(Entry);
        const bool bOwnClient = !PlayerKey.IsEmpty() && PlayerKey.Equals(Net.NetClient, ESearchCase::IgnoreCase);
        const bool bReported = InSession.IsReportedByClient(Entry, PlayerKey);
        const bool bDormant = Net.NetConnectionState.Equals(TEXT("Dormant"), ESearchCase::IgnoreCase);
        const bool bOpen = Net.NetConnectionState.Equals(TEXT("Open acknowledged"), ESearchCase::IgnoreCase);
        const bool bStacked = FindEntrySlot(Entry).has_value();

        const FVector2D Drawn = GetDrawnPosition(Entry, ViewSize);
        const double P = Drawn.X;
        const double Q = Drawn.Y;
        FLinearColor Kind = GetWorldDebugNetKindColor(Net.NetKind);

        FLinearColor Badge = ReplicationBadgeNeutral;
        // A report from the client wins and shows the player's own hash colour. Otherwise, on the
        // selected client's connection, pending or dormant actors get the waiting colour, open
        // channels the open colour and the rest neutral.
        if (bReported) Badge = MakeWorldDebugHashColor(WorldDebugCaseInsensitiveHash(PlayerKey), 145, 255);
        else if (bOwnClient && Entry.State != ERZ_WorldDebugState::Pending && !bDormant) Badge = bOpen ? ReplicationBadgeOpen : ReplicationBadgeNeutral;
        else if (bOwnClient) Badge = ReplicationBadgeWaiting;
        // Fading comes before any drawing, so glyph, dot, range and label all inherit it. At full
        // alpha 1.0 becomes 0.16, and a dot ends at about 0.10.
        if (!InSession.IsInFocusedLayer(Entry))
        {
            Badge.A *= 0.16f;
            Kind.A *= 0.16f;
        }

        if ((bSelected || bHovered) && View->bReplicationRanges && Net.bNetDistanceRelevancy && Net.NetCullDistance > 0.0
            && Net.NetRelevancyPolicy.Equals(TEXT("Distance / custom"), ESearchCase::IgnoreCase))
        {
            // The ring is centred on the actor's true position, while the label follows the drawn
            // one. A cull distance of 15000 at 100 units per pixel gives a radius of 150 pixels,
            // labelled 150 m.
            Painter.DrawArc(WorldToMap(Entry.Position.X, Entry.Position.Y, ViewSize), Net.NetCullDistance / InSession.ViewScale, WithAlpha(Kind, 0.45), 1.5f,
                            true);
            Painter.AddLabel(FVector2D(P + 12.0, Q + 18.0), FString::Printf(TEXT("Configured cull: %.0f m"), Net.NetCullDistance * 0.01), Kind, 2);
        }

        const bool bDot = Net.NetKind == ERZ_WorldDebugNetKind::Construction ? bConstructionDots : bSimplified;
        // Selected, hovered and stacked actors keep their full glyph at any zoom. For the others
        // the continue also skips badge, outline and label.
        if (bDot && !bSelected && !bHovered && !bStacked)
        {
            // The margin of 8 pixels keeps dots whose centre is just outside the view but whose
            // disc still reaches in.
            if (P >= -8.0 && P <= ViewSize.X + 8.0 && Q >= -8.0 && Q <= ViewSize.Y + 8.0)
            {
                const double Radius = (Net.NetKind == ERZ_WorldDebugNetKind::Construction ? 1.5 : 2.0) * View->MarkerSize;
                Painter.DrawDisc(Drawn, Radius, WithAlpha(Kind, 0.65 * Kind.A));
            }
            continue;
        }

        if (Painter.bDetailed)
        {
            // The black copy goes one layer down, slightly larger and 2 pixels lower, to act as a
            // shadow. The layer must be restored or the glyph would land on the same layer as its
            // shadow.
            Painter.LayerId -= 1;
            Painter.DrawNetKindIcon(FVector2D(P, Q + 2.0), Net.NetKind, G + 1.0, FLinearColor(0.f, 0.f, 0.f, 1.f), 3.f);
            Painter.LayerId += 1;
        }
        Painter.DrawNetKindIcon(Drawn, Net.NetKind, G, Kind, 1.5f);

        // Anchors the badge at the glyph's upper right. With a marker size of 1, G is 6 and the
        // badge starts 9 pixels right of and 6 above the centre.
        const double Gx = P + G + 3.0;
        const double D = Q - G;
        // The first match decides the badge: a check mark for reported, two bars for dormant, a
        // circle for open, H for local authority. A question mark covers the remaining cases,
        // including an actor recorded for another client.
        if (bReported)
        {
            Painter.DrawLines({FVector2D(Gx, D), FVector2D(Gx + 3.0, D + 3.0), FVector2D(Gx + 9.0, D - 4.0)}, Badge, 2.f);
        }
        else if (bOwnClient && bDormant)
        {
            Painter.DrawLines({FVector2D(Gx, D), FVector2D(Gx, D + 7.0)}, Badge, 2.f);
            Painter.DrawLines({FVector2D(Gx + 4.0, D), FVector2D(Gx + 4.0, D + 7.0)}, Badge, 2.f);
        }
        else if (bOwnClient && bOpen)
        {
            Painter.DrawArc(FVector2D(Gx + 3.0, D + 3.0), 3.0, Badge, 2.f, false);
        }
        else if (bOwnClient && Net.NetConnectionState.Equals(TEXT("Local authority"), ESearchCase::IgnoreCase))
        {
            Painter.DrawText(FVector2D(Gx, D - 5.0), TEXT("H"), ReplicationHostLetter);
        }
        else if (!PlayerKey.IsEmpty())
        {
            Painter.DrawText(FVector2D(Gx, D - 5.0), TEXT("?"), Badge);
        }

        if (bSelected || bHovered)
        {
            Painter.DrawRectOutline(FVector2D(P - G - 3.0, Q - G - 3.0), FVector2D(2.0 * G + 6.0, 2.0 * G + 6.0), FLinearColor(1.f, 1.f, 1.f, 1.f), 1.5f);
            // Player can be null even with a key set, when the frame has no such entry; then only
            // the outline is drawn.
            if (Player && IsPaintVisible(*Player))
            {
                Painter.DrawDashedLine(WorldToMap(Player->Position.X, Player->Position.Y, ViewSize), Drawn, WithAlpha(Kind, 0.5), 1.f);
            }
        }

        // Stacked actors get no label here, even when hovered. A hovered label is passed 3, a
        // selected one 2 and the rest 0, which are added only when labels are switched on.
        if (!bStacked && (bSelected || bHovered || View->bLabels))
        {
            Painter.AddLabel(FVector2D(P + G + 15.0, Q - 10.0), Entry.Label, Kind, bHovered ? 3 : (bSelected ? 2 : 0));
        }
    }
}
