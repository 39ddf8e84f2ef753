// The game's marker features: icons for the local and other players, the area circle's size, the
// marker that follows an actor, and the legend and fog visibility votes (the quest tracker vote is the game's).

#include "CommonLazyImage.h"
#include "Components/CanvasPanel.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"
#include "GameMarkerFeatureTestFixture.h"
#include "GameplayTagsManager.h"
#include "RZ_FogOfWarSubsystem.h"
#include "Map/Markers/RZ_GameMarkerFeatures.h"
#include "Markers/RZ_MarkerWidget.h"
#include "RZ_MapManager.h"
#include "StructUtils/InstancedStruct.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

using GameMarkerFeatureTest::Art;

// Hovering and highlighting are two separate flags, and either one brings the hovered art. Local
// art needs both a marker owned by the local player and a local icon that is set; otherwise the
// remote art is used, in its plain or hovered form.
TEST_F(FGameMarkerFeatureTest, IconsShowTheLocalArtOnlyForTheLocalPlayersMarkersAndTheHoveredArtWhileHoveredOrHighlighted)
{
    struct FCase
    {
        const char* Label;
        int32 Owner; // 0 none, 1 the local player, 2 another player
        bool bLocalArt;
        bool bHovered;
        bool bHighlighted;
        const TCHAR* Expected;
    };
    const FCase Cases[] = {
        {"own marker", 1, true, false, false, TEXT("Local")},
        {"own marker hovered", 1, true, true, false, TEXT("LocalHovered")},
        {"own marker highlighted", 1, true, false, true, TEXT("LocalHovered")},
        {"another player's marker", 2, true, false, false, TEXT("Remote")},
        {"another player's marker hovered", 2, true, true, false, TEXT("RemoteHovered")},
        {"marker without owner", 0, true, false, false, TEXT("Remote")},
        {"own marker, no local art", 1, false, false, false, TEXT("Remote")},
        {"own marker, no local art, hovered", 1, false, true, false, TEXT("RemoteHovered")},
    };
    for (const FCase& Case : Cases)
    {
        // The rows without local art rely on a feature whose local icons are unset, so a feature
        // must not be carried over from the row before.
        URZ_MarkerFeature_Icon* Icon = Attached<URZ_MarkerFeature_Icon>();
        Icon->RemoteIcon = Art(TEXT("Remote"));
        Icon->RemoteHoveredIcon = Art(TEXT("RemoteHovered"));
        if (Case.bLocalArt)
        {
            Icon->LocalIcon = Art(TEXT("Local"));
            Icon->LocalHoveredIcon = Art(TEXT("LocalHovered"));
        }
        // Neither square nor the default of 24 by 24, so swapped axes or an ignored setting would
        // show in the size checks.
        Icon->IconSize = FVector2D(40.0, 30.0);
        const FRZ_MapMarker Marker = Case.Owner == 0 ? MarkerWith({}) : OwnedBy(Case.Owner == 1 ? Local : Remote);
        Icon->CreateWidgets(Marker);
        ASSERT_NE(Icon->IconImage, nullptr) << Case.Label;
        // Despite the similar names, this call carries the hover flag and the next one the
        // highlight flag, with their arguments in opposite order.
        Icon->SetHighlighted(Case.bHovered, Marker);
        Icon->SetIsHighlighted(Marker, Case.bHighlighted);
        EXPECT_EQ(Icon->IconImage->GetLazyTexture(), Art(Case.Expected)) << Case.Label;
        EXPECT_EQ(Icon->IconImage->GetBrushImageSize(), FVector2D(40.0, 30.0)) << Case.Label;
        ASSERT_TRUE(Icon->IconImage->GetDesiredSizeOverride().IsSet()) << Case.Label;
        EXPECT_EQ(*Icon->IconImage->GetDesiredSizeOverride(), FVector2D(40.0, 30.0)) << Case.Label;

        // Both off: the plain icon again.
        Icon->SetHighlighted(false, Marker);
        // Both flags are cleared because one left on would keep the hovered art. The expected icon
        // then depends on owner and local art alone.
        Icon->SetIsHighlighted(Marker, false);
        const TCHAR* Plain = Case.bLocalArt && Case.Owner == 1 ? TEXT("Local") : TEXT("Remote");
        EXPECT_EQ(Icon->IconImage->GetLazyTexture(), Art(Plain)) << Case.Label;
    }
    // Asked of the class default object, which the sizes set on the instances above do not touch.
    EXPECT_EQ(URZ_MarkerFeature_Icon::StaticClass()->GetDefaultObject<URZ_MarkerFeature_Icon>()->IconSize, FVector2D(24.0, 24.0));
}

// The expected side is 2 * radius * scale / map size * canvas size. For 5000 on a map of 100000
// and a canvas of 1024 that is 10000 / 100000 * 1024 = 102.4, and without a payload the radius of
// 1000 gives 20.48.
TEST_F(FGameMarkerFeatureTest, TheAreaCircleSpansItsDiameterOnTheCanvas)
{
    struct FCase
    {
        const char* Label;
        bool bPayload;
        float PayloadRadius;
        float Scale;
        float MapSize;
        float CanvasSize;
        double Expected;
    };
    const FCase Cases[] = {
        {"5000 on a map of 100000 on 1024", true, 5000.0f, 1.0f, 100000.0f, 1024.0f, 102.4},
        {"scaled twice", true, 5000.0f, 2.0f, 100000.0f, 1024.0f, 204.8},
        {"radius 0", true, 0.0f, 1.0f, 100000.0f, 1024.0f, 0.0},
        {"no payload: the default 1000", false, 0.0f, 1.0f, 100000.0f, 1024.0f, 20.48},
    };
    for (const FCase& Case : Cases)
    {
        URZ_MarkerFeature_Area* Area = Attached<URZ_MarkerFeature_Area>();
        Area->TextureScaleFactor = Case.Scale;
        FRZ_MarkerFeature_Area_Payload Circle;
        Circle.Radius = Case.PayloadRadius;
        const FRZ_MapMarker Marker = Case.bPayload ? MarkerWith({Payload(Circle)}) : MarkerWith({});
        // Captured anew for each row, so a warning from an earlier row cannot count for this one.
        FLogCapture Log;
        Area->OnMarkerAdded({Manager, &Marker, 0.0f});
        // The search result is compared with the absence of the payload, so the warning must
        // appear without one and stay away with one. The row with radius 0 shows that zero is a
        // valid radius and not a missing payload.
        EXPECT_EQ(Log.Contains(TEXT("URZ_MarkerFeature_Area on marker 7: Missing payload RZ_MarkerFeature_Area_Payload, feature will not function "
                                    "correctly."),
                               ELogVerbosity::Warning),
                  !Case.bPayload)
            << Case.Label;
        Area->CreateWidgets(Marker);
        ASSERT_NE(Area->RadiusWidget, nullptr) << Case.Label;
        UCanvasPanelSlot* Slot = Cast<UCanvasPanelSlot>(Area->RadiusWidget->Slot);
        ASSERT_NE(Slot, nullptr) << Case.Label;
        FRZ_FeatureLayoutContext Layout;
        Layout.Marker = Marker;
        Layout.MapSize = Case.MapSize;
        Layout.CanvasSize = Case.CanvasSize;
        Area->Layout(Layout);
        // With auto size on, a canvas slot takes the widget's desired size and ignores the size
        // the layout sets.
        EXPECT_FALSE(Slot->GetAutoSize()) << Case.Label;
        EXPECT_NEAR(Slot->GetSize().X, Case.Expected, 1e-3) << Case.Label;
        EXPECT_NEAR(Slot->GetSize().Y, Case.Expected, 1e-3) << Case.Label;
    }
}

// The marker's yaw is the actor's yaw plus 90 degrees: 30 becomes 120 and 60 becomes 150. A marker
// that may not turn keeps its yaw of 0 but still moves.
TEST_F(FGameMarkerFeatureTest, ATrackingMarkerFollowsItsActorAndTurnsOnlyWithALocalCharacter)
{
    ACharacter* Mine = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FVector(100.0, 0.0, 0.0), FRotator(0.0, 30.0, 0.0));
    Local->Possess(Mine);
    ACharacter* Theirs = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FVector(200.0, 0.0, 0.0), FRotator(0.0, 60.0, 0.0));
    Remote->Possess(Theirs);
    // The rows depend on this difference. Possession by the two controllers is what makes one
    // character local and the other not.
    ASSERT_TRUE(Mine->IsLocallyControlled());
    ASSERT_FALSE(Theirs->IsLocallyControlled());

    struct FCase
    {
        const char* Label;
        ACharacter* Tracked;
        bool bOnlyLocal;
        double ExpectedYaw;
    };
    const FCase Cases[] = {
        {"local character turns", Mine, true, 120.0},
        {"remote character moves, does not turn", Theirs, true, 0.0},
        {"remote character turns when any may", Theirs, false, 150.0},
    };
    for (const FCase& Case : Cases)
    {
        FRZ_MarkerFeature_TrackMovement_Payload Follow;
        Follow.ActorToTrack = Case.Tracked;
        FRZ_MarkerSpec Spec;
        Spec.Payloads.Add(Payload(Follow));
        const FRZ_MarkerHandle Handle = Manager->AddMarker(Spec);
        URZ_MarkerFeature_TrackMovement* Track = NewObject<URZ_MarkerFeature_TrackMovement>(Manager);
        EXPECT_TRUE(Track->WantsTick());
        Track->TrackRotation = true;
        Track->OnlyTrackLocalActorRotation = Case.bOnlyLocal;
        // The actor moves after its marker was added, so only the tick can have brought the marker
        // along. The remote character serves two rows and therefore moves twice, 500 units in Y
        // each time.
        Case.Tracked->SetActorLocation(Case.Tracked->GetActorLocation() + FVector(0.0, 500.0, 0.0));
        FRZ_MapMarker Marker;
        ASSERT_TRUE(Manager->FindMarker(Handle, Marker));
        Track->TickFeature({Manager, &Marker, 0.1f});
        // FindMarker fills a local copy. The tick changes the manager's marker, so the copy has to
        // be fetched again before it is checked.
        ASSERT_TRUE(Manager->FindMarker(Handle, Marker));
        EXPECT_TRUE(Marker.Location.Equals(Case.Tracked->GetActorLocation())) << Case.Label;
        EXPECT_NEAR(Marker.Rotation.Yaw, Case.ExpectedYaw, 1e-3) << Case.Label;
    }

    // Without a payload the marker stays and the warning comes every tick; a gone actor leaves it.
    const FRZ_MarkerHandle Bare = Manager->AddMarker(FRZ_MarkerSpec());
    FRZ_MapMarker Marker;
    ASSERT_TRUE(Manager->FindMarker(Bare, Marker));
    URZ_MarkerFeature_TrackMovement* Track = NewObject<URZ_MarkerFeature_TrackMovement>(Manager);
    FLogCapture Log;
    Track->TickFeature({Manager, &Marker, 0.1f});
    Track->TickFeature({Manager, &Marker, 0.1f});
    EXPECT_EQ(Log.Count(TEXT("URZ_MarkerFeature_TrackMovement on marker")), 2);

    FRZ_MarkerFeature_TrackMovement_Payload Follow;
    Follow.ActorToTrack = Theirs;
    FRZ_MarkerSpec Spec;
    Spec.Payloads.Add(Payload(Follow));
    const FRZ_MarkerHandle Followed = Manager->AddMarker(Spec);
    ASSERT_TRUE(Manager->FindMarker(Followed, Marker));
    Track->TickFeature({Manager, &Marker, 0.1f});
    // Noted while the actor still exists, since the position cannot be asked afterwards. The tick
    // before has already brought the marker here.
    const FVector Last = Theirs->GetActorLocation();
    Theirs->Destroy();
    ASSERT_TRUE(Manager->FindMarker(Followed, Marker));
    Track->TickFeature({Manager, &Marker, 0.1f});
    ASSERT_TRUE(Manager->FindMarker(Followed, Marker));
    // The marker stays where the actor was last seen; it does not jump to the origin and is not
    // removed.
    EXPECT_TRUE(Marker.Location.Equals(Last));
}

TEST_F(FGameMarkerFeatureTest, TheLegendVoteHidesTheMarkerWhileItsCategoryIsToggledOff)
{
    URZ_MarkerFeature_AddToUILegend* Legend = Attached<URZ_MarkerFeature_AddToUILegend>();
    FRZ_FeatureLayoutContext Layout;
    EXPECT_TRUE(Legend->IsVisible(Layout));
    // True means toggled off: the flag says that the player switched the category off in the
    // legend, so the vote is its opposite. The layout stays the same in all three calls, which
    // leaves the toggle as the only cause of a change.
    Legend->SetIsToggledInLegend(true);
    EXPECT_FALSE(Legend->IsVisible(Layout));
    Legend->SetIsToggledInLegend(false);
    EXPECT_TRUE(Legend->IsVisible(Layout));
}

TEST_F(FGameMarkerFeatureTest, TheFogVoteAsksTheWorldsFogOfWarAtTheMarker)
{
    URZ_FogOfWarSubsystem* Fog = URZ_FogOfWarSubsystem::GetSubsystem(World);
    ASSERT_NE(Fog, nullptr);
    // A 1000-unit map in a 10 x 10 grid: the cell (7, 5) holds the world point (250, 50).
    Fog->InitializeFogOfWar(1000, 10, 0);
    // Cells are 100 units wide and the map is centred on the origin, so (250 + 500) / 100 gives
    // column 7 and (50 + 500) / 100 row 5. The index is row * 10 + column = 57, and only that cell
    // is revealed.
    Fog->ModifyFogOfWar({5 * 10 + 7}, 255);
    URZ_MarkerFeature_HideInFogOfWar* Vote = Attached<URZ_MarkerFeature_HideInFogOfWar>();
    ASSERT_EQ(Vote->GetWorld(), World) << "a feature finds the world of the manager that made it";
    FRZ_FeatureLayoutContext Layout;
    Layout.Marker.Location = FVector(250.0, 50.0, 0.0);
    EXPECT_TRUE(Vote->IsVisible(Layout)) << "revealed";
    // (-250 + 500) / 100 falls in column 2 of the same row, index 52, which was not revealed.
    Layout.Marker.Location = FVector(-250.0, 50.0, 0.0);
    EXPECT_FALSE(Vote->IsVisible(Layout)) << "still in the fog";
}
