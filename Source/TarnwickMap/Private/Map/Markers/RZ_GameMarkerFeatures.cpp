/*
 * Gives map markers their parts: an icon, a circle for an area, following an actor, hiding in fog
 * and a legend entry. A feature holds its settings and widgets, while data that differs by marker
 * comes from payloads that it looks up by struct type. Widgets are made in CreateWidgets and
 * adjusted afterwards by highlighting or Layout. The tracking feature draws nothing itself and
 * sends the actor's position and rotation to the map manager.
 */
#include "Map/Markers/RZ_GameMarkerFeatures.h"

#include "CommonLazyImage.h"
#include "Components/CanvasPanel.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/PlayerController.h"
#include "Markers/RZ_MarkerWidget.h"
#include "RZ_FogOfWarSubsystem.h"
#include "RZ_MapManager.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_MarkerFeature_Icon)
    .Property("RemoteIcon", &ThisClass::RemoteIcon, CPF_Edit | CPF_BlueprintVisible)
    .Property("RemoteHoveredIcon", &ThisClass::RemoteHoveredIcon, CPF_Edit | CPF_BlueprintVisible)
    .Property("LocalIcon", &ThisClass::LocalIcon, CPF_Edit | CPF_BlueprintVisible)
    .Property("LocalHoveredIcon", &ThisClass::LocalHoveredIcon, CPF_Edit | CPF_BlueprintVisible)
    .Property("IconSize", &ThisClass::IconSize, CPF_Edit | CPF_BlueprintVisible)
    .Property("IconImage", &ThisClass::IconImage, CPF_Transient)
    .Function("GetIcon", &ThisClass::GetIcon, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"bFetchForLocalPlayer"})
    .Function("GetHoverIcon", &ThisClass::GetHoverIcon, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"bFetchForLocalPlayer"})
    .Function("SetIsHighlighted", &ThisClass::SetIsHighlighted, FUNC_BlueprintCallable, {"Marker", "bInIsHighlighted"});

IMPLEMENT_CLASS(URZ_MarkerFeature_Area)
    .Property("AreaTexture", &ThisClass::AreaTexture, CPF_Edit | CPF_BlueprintVisible)
    .Property("TextureScaleFactor", &ThisClass::TextureScaleFactor, CPF_Edit | CPF_BlueprintVisible)
    .Property("RadiusWidget", &ThisClass::RadiusWidget, CPF_Transient);

IMPLEMENT_CLASS(URZ_MarkerFeature_TrackMovement)
    .Property("TrackRotation", &ThisClass::TrackRotation, CPF_Edit | CPF_BlueprintVisible)
    .Property("OnlyTrackLocalActorRotation", &ThisClass::OnlyTrackLocalActorRotation, CPF_Edit | CPF_BlueprintVisible)
    .Property("RotationYawOffset", &ThisClass::RotationYawOffset, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_CLASS(URZ_MarkerFeature_HideInFogOfWar);

IMPLEMENT_CLASS(URZ_MarkerFeature_AddToUILegend)
    .Property("LegendCategory", &ThisClass::LegendCategory, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Function("SetIsToggledInLegend", &ThisClass::SetIsToggledInLegend, FUNC_BlueprintCallable, {"bInIsToggledInLegend"});

namespace
{
void WarnMissingPayload(const TCHAR* Feature, const FRZ_MapMarker& Marker, const UScriptStruct* Payload)
{
    UE_LOG(LogTarnwick, Warning, TEXT("%s on marker %u: Missing payload %s, feature will not function correctly."), Feature, Marker.Handle.Id,
           *Payload->GetName());
}
}

// --- Icon ------------------------------------------------------------------------------------

void URZ_MarkerFeature_Icon::SetIsHighlighted(const FRZ_MapMarker& Marker, bool bInIsHighlighted)
{
    // Kept apart from the hover flag, so that the end of a hover does not clear a highlight set
    // through this call. SelectIcon treats the icon as highlighted while either is set.
    bIsHighlighted = bInIsHighlighted;
    RefreshIcon(Marker);
}

void URZ_MarkerFeature_Icon::CreateWidgets(const FRZ_MapMarker& Marker)
{
    IconImage = NewObject<UCommonLazyImage>(this);
    AddCenteredWidget(IconImage);
    // Applies any highlight that was set while there was no image yet.
    RefreshIcon(Marker);
}

void URZ_MarkerFeature_Icon::SetHighlighted(bool bHighlighted, const FRZ_MapMarker& Marker)
{
    bHoverHighlighted = bHighlighted;
    RefreshIcon(Marker);
}

// The remote pair gives the default, and a marker whose payload names a local controller may
// replace it. A missing hovered icon falls back to the plain one of the same pair. So a
// highlighted local marker with LocalIcon but no LocalHoveredIcon shows LocalIcon, even if
// RemoteHoveredIcon is set; with neither local icon it keeps the remote choice.
TSoftObjectPtr<UTexture2D> URZ_MarkerFeature_Icon::SelectIcon(const FRZ_MapMarker& Marker) const
{
    const bool bHighlighted = bHoverHighlighted || bIsHighlighted;
    TSoftObjectPtr<UTexture2D> Icon = bHighlighted && !RemoteHoveredIcon.IsNull() ? RemoteHoveredIcon : RemoteIcon;
    const FRZ_MarkerFeature_Icon_Payload* Payload = Marker.FindPayload<FRZ_MarkerFeature_Icon_Payload>();
    const APlayerController* Owner = Payload ? Payload->OwningPlayerController.Get() : nullptr;
    if (IsValid(Owner) && Owner->IsLocalController())
    {
        const TSoftObjectPtr<UTexture2D>& Local = bHighlighted && !LocalHoveredIcon.IsNull() ? LocalHoveredIcon : LocalIcon;
        if (!Local.IsNull()) Icon = Local;
    }
    return Icon;
}

void URZ_MarkerFeature_Icon::RefreshIcon(const FRZ_MapMarker& Marker)
{
    // A highlight can arrive before CreateWidgets. The flag is already stored by then, so nothing
    // is lost by leaving.
    if (!IconImage) return;
    IconImage->SetBrushImageSize(IconSize);
    IconImage->SetDesiredSizeOverride(IconSize);
    // The false argument keeps the brush from taking the texture's own size, so IconSize stays in
    // force.
    IconImage->SetBrushFromLazyTexture(SelectIcon(Marker), false);
}

// --- Area ------------------------------------------------------------------------------------

void URZ_MarkerFeature_Area::OnMarkerAdded(const FRZ_MarkerFeatureContext& Context)
{
    if (!Context.Marker) return;
    // The radius is read once, when the marker is added; Layout uses this stored value and does
    // not look at the payload again. Without a payload Radius keeps the value it had.
    if (const FRZ_MarkerFeature_Area_Payload* Payload = Context.Marker->FindPayload<FRZ_MarkerFeature_Area_Payload>())
    {
        Radius = Payload->Radius;
        return;
    }
    WarnMissingPayload(TEXT("URZ_MarkerFeature_Area"), *Context.Marker, FRZ_MarkerFeature_Area_Payload::StaticStruct());
}

void URZ_MarkerFeature_Area::CreateWidgets(const FRZ_MapMarker& Marker)
{
    RadiusWidget = NewObject<UCommonLazyImage>(this);
    RadiusWidget->SetBrushFromLazyTexture(AreaTexture, false);
    AddCenteredWidget(RadiusWidget);
}

void URZ_MarkerFeature_Area::Layout(const FRZ_FeatureLayoutContext& Context)
{
    UCanvasPanelSlot* Slot = RadiusWidget ? Cast<UCanvasPanelSlot>(RadiusWidget->Slot) : nullptr;
    // A map of no size has no scale to draw the circle at.
    if (!Slot || !(Context.MapSize > 0.0f)) return;
    // Turns a world radius into a diameter on the canvas. A Radius of 5000 on a map of 100000,
    // drawn on a canvas of 1000 with a scale factor of 1, gives 0.05 * 1000 * 1 * 2 = 100.
    const double Size = Radius / Context.MapSize * Context.CanvasSize * TextureScaleFactor * 2.0;
    // An auto-sized slot takes its content's desired size and would ignore the size set next.
    Slot->SetAutoSize(false);
    Slot->SetSize(FVector2D(Size, Size));
}

// --- Track movement --------------------------------------------------------------------------

void URZ_MarkerFeature_TrackMovement::TickFeature(const FRZ_MarkerFeatureContext& Context)
{
    // Copies the tracked actor's place to the marker on each tick. When the actor is gone or being
    // destroyed nothing is sent, so the marker stays where it was last put.
    if (!Context.Marker || !Context.Manager) return;
    const FRZ_MapMarker& Marker = *Context.Marker;
    const FRZ_MarkerFeature_TrackMovement_Payload* Payload = Marker.FindPayload<FRZ_MarkerFeature_TrackMovement_Payload>();
    if (!Payload)
    {
        WarnMissingPayload(TEXT("URZ_MarkerFeature_TrackMovement"), Marker, FRZ_MarkerFeature_TrackMovement_Payload::StaticStruct());
        return;
    }
    const AActor* Tracked = Payload->ActorToTrack.Get();
    if (!IsValid(Tracked) || Tracked->IsActorBeingDestroyed()) return;
    const USceneComponent* Root = Tracked->GetRootComponent();
    const FVector Location = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
    // Starts from the marker's present rotation, so an actor whose rotation is not tracked sends
    // back the same value. Only characters can change it, and with OnlyTrackLocalActorRotation
    // only the locally controlled one.
    FRotator Rotation = Marker.Rotation;
    const ACharacter* Character = Cast<ACharacter>(Tracked);
    if (TrackRotation && Character && (!OnlyTrackLocalActorRotation || Character->IsLocallyControlled()))
    {
        // The view rotation: characters here look where they face (there is no control rotation).
        const FRotator View = Character->GetActorRotation();
        // The offset is added to yaw without wrapping: a yaw of 170 with an offset of 90 is passed
        // on as 260.
        Rotation = FRotator(View.Pitch, View.Yaw + RotationYawOffset, View.Roll);
    }
    // Taken by value before the updates, so the second call does not read the handle from a marker
    // the first has just changed.
    const FRZ_MarkerHandle Handle = Marker.Handle;
    Context.Manager->UpdateMarkerLocation(Handle, Location);
    Context.Manager->UpdateMarkerRotation(Handle, Rotation);
}

// --- Visibility votes ------------------------------------------------------------------------

bool URZ_MarkerFeature_HideInFogOfWar::IsVisible(const FRZ_FeatureLayoutContext& Context) const
{
    URZ_FogOfWarSubsystem* Fog = URZ_FogOfWarSubsystem::GetSubsystem(const_cast<URZ_MarkerFeature_HideInFogOfWar*>(this));
    // Without a fog subsystem the marker stays visible. GetMicroBiomeFromUV decides the other way
    // and finds nothing when there is no fog.
    return !Fog || Fog->IsWorldPositionRevealed(Context.Marker.Location);
}
