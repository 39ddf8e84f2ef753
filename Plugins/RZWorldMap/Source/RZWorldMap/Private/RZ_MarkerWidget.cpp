/*
 * Hosts the features of one map marker and passes events on to them. Initialization stores the
 * marker's handle and manager and attaches the features, which may then build their widgets;
 * layout passes, marker changes and hover reach them until Teardown. The marker's data is not
 * kept, so clicks and hovers report a copy fetched from the manager at that moment. AttachFeatures
 * and Teardown mirror each other: what one sets on a feature, the other must undo.
 */
#include "Markers/RZ_MarkerWidget.h"

#include "Components/CanvasPanel.h"
#include "Markers/RZ_MarkerArchetype.h"
#include "RZ_MapManager.h"
#include "Misc/Optional.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_MarkerWidget)
    .Property("FeaturesCanvas", &ThisClass::FeaturesCanvas, CPF_Edit | CPF_BlueprintVisible)
    .Property("AttachedFeatures", &ThisClass::AttachedFeatures, CPF_Transient)
    .Property("Slots", &ThisClass::Slots, CPF_Transient)
    .Property("MarkerHandle", &ThisClass::MarkerHandle, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("bOverrideShowing", &ThisClass::bOverrideShowing, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Function("InitializeFromMarker", &ThisClass::InitializeFromMarker, FUNC_BlueprintCallable, {"Marker", "Manager"})
    .Function("ApplyMarkerChange", &ThisClass::ApplyMarkerChange, FUNC_BlueprintCallable, {"Marker"})
    .Function("DispatchLayout", &ThisClass::DispatchLayout, FUNC_BlueprintCallable, {"Context"})
    .Function("Teardown", &ThisClass::Teardown, FUNC_BlueprintCallable)
    .Function("GetMarker", &ThisClass::GetMarker, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetAttachedFeatures", &ThisClass::GetAttachedFeatures, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetOverrideShowing", &ThisClass::SetOverrideShowing, FUNC_BlueprintCallable, {"bInOverrideShowing"});

void URZ_MarkerWidget::InitializeFromMarker(const FRZ_MapMarker& Marker, URZ_MapManager* InManager)
{
    // Handle and manager are set before the features attach, so GetMarker already works inside
    // their CreateWidgets.
    MarkerHandle = Marker.Handle;
    Manager = InManager;
    AttachFeatures(Marker);
}

// Appends to AttachedFeatures without clearing it, so earlier features must have been torn down
// first.
void URZ_MarkerWidget::AttachFeatures(const FRZ_MapMarker& Marker)
{
    AttachedFeatures.Reserve(Marker.Features.Num());
    for (URZ_MarkerFeature* Feature : Marker.Features)
    {
        if (!Feature) continue;
        // Has to precede CreateWidgets: AddCenteredWidget does nothing while the feature has no
        // marker widget.
        Feature->MarkerWidget = this;
        Feature->CreateWidgets(Marker);
        // Weak: a feature that is gone is skipped by the broadcast.
        OnHoverChanged.AddUObject(Feature, &URZ_MarkerFeature::ReceiveHoverChanged);
        AttachedFeatures.Add(Feature);
    }
}

void URZ_MarkerWidget::ApplyMarkerChange(const FRZ_MapMarker& Marker)
{
    if (Marker.Features.Num() != AttachedFeatures.Num())
    {
        // With 2 features attached and 3 in the marker, both are detached and all 3 attached.
        // Teardown keeps MarkerHandle and Manager, so only the features need redoing.
        Teardown();
        AttachFeatures(Marker);
        return;
    }
    for (URZ_MarkerFeature* Feature : AttachedFeatures)
    {
        if (Feature) Feature->OnMarkerChanged(Marker);
    }
}

void URZ_MarkerWidget::DispatchLayout(const FRZ_FeatureLayoutContext& Context)
{
    bool bShow = true;
    // The live marker is only read for the debug log, and then once per pass.
    const bool bMayLog = !LogTemp.IsSuppressed(ELogVerbosity::Log);
    TOptional<FRZ_MapMarker> LiveMarker;
    for (URZ_MarkerFeature* Feature : AttachedFeatures)
    {
        if (!Feature) continue;
        Feature->Layout(Context);
        const auto* Visibility = Cast<URZ_MarkerFeature_VisibilityBase>(Feature);
        if (!Visibility) continue;
        // IsVisible stands first so that every visibility feature is asked, even after another has
        // voted no. Votes of true, false, true give false; without visibility features the widget
        // stays shown.
        bShow = Visibility->IsVisible(Context) && bShow;
        if (!bMayLog) continue;
        // GetMarker copies the whole marker with its payloads, hence the fetch on first need.
        if (!LiveMarker) LiveMarker = GetMarker();
        LogVote(*LiveMarker, *Visibility, Context);
    }
    // The override can only force the widget to show, never to hide, and takes effect at the next
    // layout pass. When shown, the widget itself ignores the pointer but its children can still be
    // hit.
    SetVisibility(bShow || bOverrideShowing ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
}

void URZ_MarkerWidget::LogVote(const FRZ_MapMarker& LiveMarker, const URZ_MarkerFeature_VisibilityBase& Feature,
                               const FRZ_FeatureLayoutContext& Context) const
{
    // A marker that is gone arrives here as a default one without an archetype, and logs nothing.
    if (!IsValid(LiveMarker.Archetype) || !LiveMarker.Archetype->bDebugMode) return;
    // Asks for the vote a second time, so IsVisible must give the same answer when repeated with
    // the same context.
    UE_LOG(LogTemp, Log, TEXT("FRZ_MapMarker::DispatchLayout :: Name: %s :: Feature: %s :: Should Show: %s"), *GetName(), *Feature.GetName(),
           Feature.IsVisible(Context) ? TEXT("true") : TEXT("false"));
}

void URZ_MarkerWidget::Teardown()
{
    for (URZ_MarkerFeature* Feature : AttachedFeatures)
    {
        if (!Feature) continue;
        // Called while MarkerWidget and OwnedWidgets are still set, so the feature can use both in
        // its own cleanup.
        Feature->DestroyWidgets();
        for (const TWeakObjectPtr<UWidget>& Owned : Feature->OwnedWidgets)
        {
            // Entries are weak, so a widget that the feature has already let go and that was
            // collected is skipped.
            if (UWidget* Widget = Owned.Get()) Widget->RemoveFromParent();
        }
        Feature->OwnedWidgets.Reset();
        Feature->MarkerWidget = nullptr;
        // A later attachment binds the feature again; a binding left here would reach it twice.
        OnHoverChanged.RemoveAll(Feature);
    }
    AttachedFeatures.Reset();
}

FRZ_MapMarker URZ_MarkerWidget::GetMarker() const
{
    FRZ_MapMarker Live;
    const URZ_MapManager* Owner = Manager.Get();
    if (Owner && Owner->FindMarker(MarkerHandle, Live)) return Live;
    // Returns a fresh marker rather than Live, so a failed lookup cannot hand out anything written
    // to it.
    return FRZ_MapMarker();
}

TArray<URZ_MarkerFeature*> URZ_MarkerWidget::GetAttachedFeatures() const
{
    // The result is a separate array, so a caller may call Teardown while walking through it.
    TArray<URZ_MarkerFeature*> Features;
    Features.Reserve(AttachedFeatures.Num());
    for (URZ_MarkerFeature* Feature : AttachedFeatures) Features.Add(Feature);
    return Features;
}

FReply URZ_MarkerWidget::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
    // Raised for any mouse button. The reply is left to the base class, so announcing the click
    // does not by itself consume it.
    OnMarkerClicked.Broadcast(GetMarker());
    return Super::NativeOnMouseButtonDown(InGeometry, InMouseEvent);
}

void URZ_MarkerWidget::NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
    Super::NativeOnMouseEnter(InGeometry, InMouseEvent);
    // If the marker has been removed meanwhile, listeners get a default marker with handle 0, so
    // they must not rely on its archetype.
    OnHoverChanged.Broadcast(true, GetMarker());
}

void URZ_MarkerWidget::NativeOnMouseLeave(const FPointerEvent& InMouseEvent)
{
    Super::NativeOnMouseLeave(InMouseEvent);
    // Sent even when the marker is gone, so features can still drop their highlight.
    OnHoverChanged.Broadcast(false, GetMarker());
}
