/*
 * Registers the layout context, marker features, archetypes and a handle comparison with
 * reflection, and supplies the few bodies these types need outside their headers. A feature finds
 * its world through its outer object and reaches the screen through the marker widget it is
 * attached to. What it centres there is noted in OwnedWidgets, which the marker widget works
 * through and empties in Teardown.
 */
#include "Markers/RZ_MarkerFeature.h"

#include "Components/CanvasPanel.h"
#include "Markers/RZ_MarkerArchetype.h"
#include "Markers/RZ_MarkerWidget.h"
#include "Markers/RZ_MarkersBlueprintFunctionLibrary.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_FeatureLayoutContext)
    .Property("Marker", &ThisStruct::Marker, CPF_BlueprintVisible)
    .Property("CanvasPosition", &ThisStruct::CanvasPosition, CPF_BlueprintVisible)
    .Property("CanvasSize", &ThisStruct::CanvasSize, CPF_BlueprintVisible)
    .Property("MapSize", &ThisStruct::MapSize, CPF_BlueprintVisible)
    .Property("Zoom", &ThisStruct::Zoom, CPF_BlueprintVisible)
    .Property("ReferenceZoom", &ThisStruct::ReferenceZoom, CPF_BlueprintVisible);

IMPLEMENT_CLASS(URZ_MarkerFeature)
    .Abstract()
    .Property("Handle", &ThisClass::Handle, CPF_Transient)
    .Function("ReceiveHoverChanged", &ThisClass::ReceiveHoverChanged, FUNC_None, {"Hovered", "Marker"});

IMPLEMENT_CLASS(URZ_MarkerFeature_VisibilityBase).Abstract();

UWorld* URZ_MarkerFeature::GetWorld() const
{
    const UObject* Outer = GetOuter();
    // The class default object answers null without asking its outer.
    return Outer && !HasAnyFlags(RF_ClassDefaultObject) ? Outer->GetWorld() : nullptr;
}

void URZ_MarkerFeature::AddCenteredWidget(UWidget* Widget)
{
    URZ_MarkerWidget* Owner = MarkerWidget.Get();
    if (!Owner || !Widget || !Owner->FeaturesCanvas) return;
    UCanvasPanelSlot* Slot = Owner->FeaturesCanvas->AddChildToCanvas(Widget);
    if (!Slot) return;
    // Point anchors and alignment both at one half put middle on middle: on a 200 x 100 canvas a
    // 40 x 20 widget gets its top left corner at (80, 40).
    Slot->SetAnchors(FAnchors(0.5, 0.5, 0.5, 0.5));
    Slot->SetAlignment(FVector2D(0.5, 0.5));
    Slot->SetPosition(FVector2D(0.0, 0.0));
    Slot->SetAutoSize(true);
    // Recorded only once the canvas has taken the widget, so Teardown has nothing to undo after an
    // early return.
    OwnedWidgets.Add(Widget);
}

const FPrimaryAssetType URZ_MarkerArchetype::PrimaryAssetType(TEXT("MarkerArchetype"));

// Features is an instanced reference: each archetype owns its templates instead of pointing at
// shared ones.
IMPLEMENT_CLASS(URZ_MarkerArchetype)
    .Property("DisplayName", &ThisClass::DisplayName, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("CategoryTag", &ThisClass::CategoryTag, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SortOrder", &ThisClass::SortOrder, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Features", &ThisClass::Features, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_InstancedReference)
    .Property("bDebugMode", &ThisClass::bDebugMode, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);

FPrimaryAssetId URZ_MarkerArchetype::GetPrimaryAssetId() const
{
    // An asset named Camp gets the id MarkerArchetype:Camp, so renaming the asset changes its id.
    return FPrimaryAssetId(PrimaryAssetType, GetFName());
}

IMPLEMENT_CLASS(URZ_MarkersBlueprintFunctionLibrary)
    .Function("IsEqualHandle", &ThisClass::IsEqualHandle, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Static, {"A", "B"});
