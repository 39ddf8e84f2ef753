/*
 * Holds the debug map's view settings, writes them to the per-project editor config and offers
 * named presets that change many of them together. The preferences extend the view state, and
 * their class default object is the copy handed out for editing. Applying a preset resets the
 * view, runs the preset's steps in order and stores its Id as the view's name; the caller then
 * calls NotifyChanged, which settles the custom layers and schedules a delayed write. The visible
 * layers are not saved directly, so RestoreWorldDebugSavedView rebuilds them from the saved name
 * or, for a custom view, from the saved custom layers.
 */
#include "Layers/RZ_WorldDebugViewState.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

#include <cmath>

namespace
{
// Saved, not shown in the editor's settings panel; saved and shown.
constexpr EPropertyFlags ViewState_Saved = CPF_Config;
constexpr EPropertyFlags ViewState_SavedAndShown = CPF_Config | CPF_Edit;
} // namespace

// A setting must be listed here to be saved, and ResetToDefaults also finds the settings to copy
// through this list. VisibleLayers is not listed, so the code restores and resets it by hand.
IMPLEMENT_CLASS(URZ_WorldDebugViewState)
    .Config("EditorPerProjectUserSettings")
    .Property("View", &ThisClass::View, ViewState_Saved)
    .Property("Grid", &ThisClass::Grid, ViewState_Saved)
    .Property("bMapBackground", &ThisClass::bMapBackground, ViewState_Saved)
    .Property("bMapBackgroundReveal", &ThisClass::bMapBackgroundReveal, ViewState_Saved)
    .Property("MapBackgroundOpacity", &ThisClass::MapBackgroundOpacity, ViewState_Saved)
    .Property("MapBackgroundBrightness", &ThisClass::MapBackgroundBrightness, ViewState_Saved)
    .Property("GridDarkening", &ThisClass::GridDarkening, ViewState_Saved)
    .Property("BiomeDarkening", &ThisClass::BiomeDarkening, ViewState_Saved)
    .Property("AreaOpacity", &ThisClass::AreaOpacity, ViewState_Saved)
    .Property("BorderWidth", &ThisClass::BorderWidth, ViewState_Saved)
    .Property("IndicatorOpacity", &ThisClass::IndicatorOpacity, ViewState_Saved)
    .Property("IndicatorMinCellPixels", &ThisClass::IndicatorMinCellPixels, ViewState_Saved)
    .Property("CellMinPixels", &ThisClass::CellMinPixels, ViewState_Saved)
    .Property("MarkerSize", &ThisClass::MarkerSize, ViewState_Saved)
    .Property("DemandOpacity", &ThisClass::DemandOpacity, ViewState_Saved)
    .Property("EmptyCellOpacity", &ThisClass::EmptyCellOpacity, ViewState_Saved)
    .Property("UnloadedCellOpacity", &ThisClass::UnloadedCellOpacity, ViewState_Saved)
    .Property("bShowEmptyCells", &ThisClass::bShowEmptyCells, ViewState_Saved)
    .Property("SimplifyAboveMetersPerPixel", &ThisClass::SimplifyAboveMetersPerPixel, ViewState_Saved)
    .Property("ConstructionDotMetersPerPixel", &ThisClass::ConstructionDotMetersPerPixel, ViewState_Saved)
    .Property("bLabels", &ThisClass::bLabels, ViewState_Saved)
    .Property("bDemand", &ThisClass::bDemand, ViewState_Saved)
    .Property("bRanges", &ThisClass::bRanges, ViewState_Saved)
    .Property("bReplicationRanges", &ThisClass::bReplicationRanges, ViewState_Saved)
    .Property("CavePathOpacity", &ThisClass::CavePathOpacity, ViewState_Saved)
    .Property("StreamPathOpacity", &ThisClass::StreamPathOpacity, ViewState_Saved)
    .Property("WildlifePathOpacity", &ThisClass::WildlifePathOpacity, ViewState_Saved)
    .Property("TerrainLineWidth", &ThisClass::TerrainLineWidth, ViewState_Saved)
    .Property("bTerrainDirections", &ThisClass::bTerrainDirections, ViewState_Saved)
    .Property("bTerrainSamples", &ThisClass::bTerrainSamples, ViewState_Saved)
    .Property("bRelationships", &ThisClass::bRelationships, ViewState_Saved)
    .Property("bCampRanges", &ThisClass::bCampRanges, ViewState_Saved)
    .Property("bCampMarkersAtAllZooms", &ThisClass::bCampMarkersAtAllZooms, ViewState_Saved)
    .Property("CampDetailMaxMetersPerPixel", &ThisClass::CampDetailMaxMetersPerPixel, ViewState_Saved)
    .Property("bPCGActivity", &ThisClass::bPCGActivity, ViewState_Saved)
    .Property("bPCGRanges", &ThisClass::bPCGRanges, ViewState_Saved)
    .Property("bPCGCleanupRanges", &ThisClass::bPCGCleanupRanges, ViewState_Saved)
    .Property("bPCGOverlapPreview", &ThisClass::bPCGOverlapPreview, ViewState_Saved)
    .Property("PCGOverlapOpacity", &ThisClass::PCGOverlapOpacity, ViewState_Saved)
    .Property("PCGRangeWidth", &ThisClass::PCGRangeWidth, ViewState_Saved)
    .Property("PCGRangeOpacity", &ThisClass::PCGRangeOpacity, ViewState_Saved)
    .Property("PCGIdleOpacity", &ThisClass::PCGIdleOpacity, ViewState_Saved)
    .Property("PCGIdleSaturation", &ThisClass::PCGIdleSaturation, ViewState_Saved)
    .Property("PCGGeneratedSaturation", &ThisClass::PCGGeneratedSaturation, ViewState_Saved)
    .Property("PCGDomainOpacity", &ThisClass::PCGDomainOpacity, ViewState_Saved)
    .Property("PCGLocalFillOpacity", &ThisClass::PCGLocalFillOpacity, ViewState_Saved)
    .Property("PCGProfile", &ThisClass::PCGProfile, ViewState_Saved)
    .Property("bPCGFocusCells", &ThisClass::bPCGFocusCells, ViewState_Saved)
    .Property("PCGUnfocusedOpacity", &ThisClass::PCGUnfocusedOpacity, ViewState_Saved)
    .Property("PCGCornerMinPixels", &ThisClass::PCGCornerMinPixels, ViewState_Saved)
    .Property("PCGCompletionSeconds", &ThisClass::PCGCompletionSeconds, ViewState_Saved)
    .Property("bPopulationRanges", &ThisClass::bPopulationRanges, ViewState_Saved)
    .Property("bPopulationCells", &ThisClass::bPopulationCells, ViewState_Saved)
    .Property("PopulationRangeOpacity", &ThisClass::PopulationRangeOpacity, ViewState_Saved)
    .Property("PopulationRangeWidth", &ThisClass::PopulationRangeWidth, ViewState_Saved)
    .Property("bPopulationRetention", &ThisClass::bPopulationRetention, ViewState_Saved)
    .Property("bCamera", &ThisClass::bCamera, ViewState_Saved)
    .Property("bWorldBounds", &ThisClass::bWorldBounds, ViewState_Saved);

// These settings belong to the preferences alone, so applying a preset leaves them as they are.
// The three marked only as saved stay out of the settings panel. Bookkeeping such as Revision and
// SaveDueTime is not listed and starts afresh in each session.
IMPLEMENT_CLASS(URZ_WorldDebugPreferences)
    .Config("EditorPerProjectUserSettings")
    .Property("bSkipTeleportLoading", &ThisClass::bSkipTeleportLoading, ViewState_SavedAndShown)
    .Property("bServerObservations", &ThisClass::bServerObservations, ViewState_SavedAndShown)
    .Property("bWarnBeforeGeneration", &ThisClass::bWarnBeforeGeneration, ViewState_SavedAndShown)
    .Property("bWarnBeforeReplacingPCGOutput", &ThisClass::bWarnBeforeReplacingPCGOutput, ViewState_SavedAndShown)
    .Property("bInspector", &ThisClass::bInspector, ViewState_SavedAndShown)
    .Property("bStats", &ThisClass::bStats, ViewState_SavedAndShown)
    .Property("StatsWidth", &ThisClass::StatsWidth, ViewState_SavedAndShown)
    .Property("bLegend", &ThisClass::bLegend, ViewState_SavedAndShown)
    .Property("bMaximized", &ThisClass::bMaximized, ViewState_SavedAndShown)
    .Property("LegendWidth", &ThisClass::LegendWidth, ViewState_SavedAndShown)
    .Property("InspectorWidth", &ThisClass::InspectorWidth, ViewState_SavedAndShown)
    .Property("ConstructionDetailVersion", &ThisClass::ConstructionDetailVersion, ViewState_Saved)
    .Property("bPlacementRulesExpanded", &ThisClass::bPlacementRulesExpanded, ViewState_Saved)
    .Property("ObservationLimit", &ThisClass::ObservationLimit, ViewState_SavedAndShown)
    .Property("CaptureInterval", &ThisClass::CaptureInterval, ViewState_SavedAndShown)
    .Property("CustomLayers", &ThisClass::CustomLayers, ViewState_Saved);

// Must name the same config as the Config entries above, since SaveToConfigFile passes it both to
// SaveConfig and to the flush.
const TCHAR* const URZ_WorldDebugPreferences::ConfigFile = TEXT("EditorPerProjectUserSettings");

// Returns the class default object itself, not a copy, so a change made through the reference is
// seen by every other caller. The caller must still call NotifyChanged to have it saved.
URZ_WorldDebugPreferences& GetWorldDebugPreferences()
{
    return *GetMutableDefault<URZ_WorldDebugPreferences>();
}

// ---- Layer sets

FRZ_WorldDebugLayerSet FRZ_WorldDebugLayerSet::FromMask(uint32 InMask)
{
    // Bit N of the mask stands for the layer whose enum value is N: a mask of 5 (binary 101) adds
    // layers 0 and 2, in that order. Bits at or above LayerCount are ignored.
    FRZ_WorldDebugLayerSet Set;
    for (int32 Value = 0; Value < RZWorldDebug::LayerCount; ++Value)
    {
        if (InMask & (1u << Value)) Set.Add(static_cast<ERZ_WorldDebugLayer>(Value));
    }
    return Set;
}

FRZ_WorldDebugLayerSet FRZ_WorldDebugLayerSet::FromSet(const TSet<ERZ_WorldDebugLayer>& Layers)
{
    // The members take the order in which the TSet iterates, which need not be the enum's order.
    FRZ_WorldDebugLayerSet Set;
    for (const ERZ_WorldDebugLayer Layer : Layers) Set.Add(Layer);
    return Set;
}

void FRZ_WorldDebugLayerSet::Add(ERZ_WorldDebugLayer Layer)
{
    // Mask answers whether a layer is present and Members keeps the order of adding, so the two
    // must change together. A layer without a bit is refused and a duplicate is ignored, which
    // keeps Count equal to the number of bits set in Mask.
    const uint32 Bit = RZWorldDebug::LayerBit(Layer);
    if (Bit == 0 || (Mask & Bit) != 0) return;
    Mask |= Bit;
    Members[Count++] = Layer;
}

void FRZ_WorldDebugLayerSet::Remove(ERZ_WorldDebugLayer Layer)
{
    const uint32 Bit = RZWorldDebug::LayerBit(Layer);
    // Also covers a layer without a bit, since a zero Bit gives zero here.
    if ((Mask & Bit) == 0) return;
    Mask &= ~Bit;
    int32 Kept = 0;
    // Closes the gap in place and keeps the order. Removing B from A, B, C writes A to slot 0,
    // skips B and writes C to slot 1, so Count becomes 2. The old C in slot 2 stays behind but
    // lies past Count.
    for (int32 Index = 0; Index < Count; ++Index)
    {
        if (Members[Index] != Layer) Members[Kept++] = Members[Index];
    }
    Count = Kept;
}

// Copies the members out in the set's own order, so the result stays valid when the set changes
// later.
TArray<ERZ_WorldDebugLayer> FRZ_WorldDebugLayerSet::Array() const
{
    TArray<ERZ_WorldDebugLayer> Result;
    Result.Reserve(Count);
    for (const ERZ_WorldDebugLayer Layer : *this) Result.Add(Layer);
    return Result;
}

// Gives the form that CustomLayers is saved in; the order of the members is not part of that form.
TSet<ERZ_WorldDebugLayer> FRZ_WorldDebugLayerSet::ToSet() const
{
    TSet<ERZ_WorldDebugLayer> Result;
    for (const ERZ_WorldDebugLayer Layer : *this) Result.Add(Layer);
    return Result;
}

// Built anew from the layer definitions on each call, in their order. A layer defined twice is
// added once, because Add ignores duplicates.
FRZ_WorldDebugLayerSet GetAllWorldDebugLayers()
{
    FRZ_WorldDebugLayerSet Layers;
    for (const FRZ_WorldDebugLayerDefinition& Definition : GetWorldDebugLayerDefinitions()) Layers.Add(Definition.Layer);
    return Layers;
}

void ShowAllWorldDebugLayers(URZ_WorldDebugViewState& View)
{
    if (!View.VisibleLayers.IsEmpty()) View.VisibleLayers.Empty();
    View.VisibleLayers = GetAllWorldDebugLayers();
}

// ---- View state

URZ_WorldDebugViewState::URZ_WorldDebugViewState() : VisibleLayers(GetAllWorldDebugLayers())
{
}

// Puts back the settings that the view state class itself declares, including the view's name, and
// then shows all layers. On a preferences object the subclass's own settings, such as StatsWidth
// or CustomLayers, keep their values. Nothing is notified or saved here.
void URZ_WorldDebugViewState::ResetToDefaults()
{
    UClass* ViewClass = URZ_WorldDebugViewState::StaticClass();
    const UObject* Defaults = ViewClass->GetDefaultObject();
    // The default object has nothing to copy from itself. The preferences object passes this test
    // although it is a default object too, because it is the one of the derived class.
    if (Defaults && Defaults != this)
    {
        for (FProperty* Property : ViewClass->GetPropertyLink())
        {
            // The property link also runs through inherited properties, so the owner test limits
            // the copy to those declared by this class.
            if (Property->GetOwnerClass() == ViewClass) Property->CopyCompleteValue_InContainer(this, Defaults);
        }
    }
    // VisibleLayers is not a reflected property, so the loop above cannot reset it.
    ShowAllWorldDebugLayers(*this);
}

// A plain view state has no save to schedule, so a change needs no reaction here.
void URZ_WorldDebugViewState::NotifyChanged(bool /*bCustomised*/)
{
}

// ---- Preferences and their deferred save

void URZ_WorldDebugPreferences::NotifyChanged(bool bCustomised)
{
    ++Revision;
    if (bCustomised)
    {
        View = TEXT("custom");
        CustomLayers = VisibleLayers.ToSet();
    }
    else if (!View.Equals(TEXT("custom"), ESearchCase::IgnoreCase))
    {
        // A named preset brings its own layers, so the remembered ones are dropped. A view already
        // called custom keeps them, which is why RestoreWorldDebugSavedView sets the name before
        // it notifies.
        CustomLayers.Empty();
    }
    bSaveDirty = true;
    // Each change moves the due time on, so a burst gives one write. With a delay of D seconds,
    // changes at 10.0 and 10.3 are written together at about 10.3 + D.
    SaveDueTime = WorldDebugNow() + SaveDelaySeconds;
    // One ticker is enough: a running one compares the clock with SaveDueTime on each tick and so
    // picks up the new time.
    if (!SaveTicker.IsValid())
    {
        // The ticker does not keep the object alive. If the object is gone when the ticker fires,
        // the lambda returns false and the ticker is removed.
        const TWeakObjectPtr<URZ_WorldDebugPreferences> Weak(this);
        SaveTicker = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([Weak](float DeltaSeconds) {
            URZ_WorldDebugPreferences* Preferences = Weak.Get();
            return Preferences ? Preferences->TickDeferredSave(DeltaSeconds) : false;
        }));
    }
}

// Returning true keeps the ticker registered for another tick, and returning false removes it.
bool URZ_WorldDebugPreferences::TickDeferredSave(float /*DeltaSeconds*/)
{
    if (WorldDebugNow() < SaveDueTime) return true;
    // The handle must be cleared by hand, because returning false removes the ticker but leaves
    // the handle as it was. With a stale handle NotifyChanged would think a ticker is still
    // running and add none for the next change.
    SaveTicker.Reset();
    if (bSaveDirty)
    {
        // Cleared before the write, so a change notified during the write marks the settings as
        // unsaved again.
        bSaveDirty = false;
        SaveToConfigFile();
    }
    return false;
}

// Writes a waiting change at once instead of at its due time. With nothing waiting it does
// nothing, so calling it twice is harmless.
void URZ_WorldDebugPreferences::FlushPendingSave()
{
    if (SaveTicker.IsValid())
    {
        // Without this the ticker would still fire later, after its work has been done here.
        FTSTicker::GetCoreTicker().RemoveTicker(SaveTicker);
        SaveTicker.Reset();
    }
    if (bSaveDirty)
    {
        bSaveDirty = false;
        SaveToConfigFile();
    }
}

void URZ_WorldDebugPreferences::SaveToConfigFile()
{
    // GConfig is null while the config system is not up, as late in shutdown; the write is then
    // skipped.
    if (!GConfig) return;
    // SaveConfig takes the properties flagged CPF_Config and puts them in the config cache. The
    // flush below writes the file to disk, and its false argument keeps the file's cached copy
    // loaded.
    SaveConfig(CPF_Config, ConfigFile);
    GConfig->Flush(false, ConfigFile);
}

void URZ_WorldDebugPreferences::BeginDestroy()
{
    // Last chance to write a waiting change, and it must come before the base class begins tearing
    // the object down.
    FlushPendingSave();
    Super::BeginDestroy();
}

// ---- Presets

namespace
{
using FView = URZ_WorldDebugViewState;
}

FRZ_WorldDebugViewPreset::FRZ_WorldDebugViewPreset(FName InId, FString InLabel) : Id(InId), Label(MoveTemp(InLabel))
{
    Steps.Add([](FView& View) {
        View.bReplicationRanges = true;
        View.CavePathOpacity = 0.75;
        View.StreamPathOpacity = 0.75;
        View.WildlifePathOpacity = 0.75;
        View.TerrainLineWidth = 2.0;
        View.bTerrainDirections = true;
        View.bTerrainSamples = false;
    });
    SetPopulationRanges(true).Set(&FView::bPopulationRetention, true).Set(&FView::PopulationRangeWidth, 1.5);
    SetPopulationCells(true).Set(&FView::PopulationRangeOpacity, 0.8);
    Set(&FView::IndicatorMinCellPixels, 72.0).Set(&FView::bWorldBounds, true).SetShowEmptyCells(false);
    Set(&FView::EmptyCellOpacity, 0.12).Set(&FView::UnloadedCellOpacity, 0.35);
    SetPCGRanges(true).Set(&FView::bPCGCleanupRanges, true).SetPCGRangeWidth(1.5).SetPCGRangeOpacity(0.6);
    Set(&FView::bPCGFocusCells, true).Set(&FView::PCGUnfocusedOpacity, 0.18).Set(&FView::bPCGOverlapPreview, true);
    SetPCGOverlapOpacity(0.08).Set(&FView::PCGIdleSaturation, 0.04).Set(&FView::PCGGeneratedSaturation, 0.75);
    SetPCGIdleOpacity(0.12).SetPCGDomainOpacity(0.2).Set(&FView::PCGLocalFillOpacity, 0.0);
    Set(&FView::PCGProfile, FString()).Set(&FView::PCGCompletionSeconds, 3.0).Set(&FView::PCGCornerMinPixels, 160.0);
    SetGridDarkening(0.38).SetBiomeDarkening(0.38).SetAreaOpacity(0.13).SetBorderWidth(2.0);
    Set(&FView::IndicatorOpacity, 0.18).SetMarkerSize(1.0).SetDemandOpacity(0.45);
    SetLabels(false).SetDemand(true).SetRanges(true).SetRelationships(false);
    SetCampRanges(false).SetCampMarkersAtAllZooms(false).Set(&FView::bPCGActivity, true).SetCamera(true);
}

FRZ_WorldDebugViewPreset& FRZ_WorldDebugViewPreset::SetLayers(const TArray<ERZ_WorldDebugLayer>& Layers)
{
    FRZ_WorldDebugLayerSet Set;
    for (const ERZ_WorldDebugLayer Layer : Layers) Set.Add(Layer);
    // The set is built once and captured by value, so the caller's array need not outlive this
    // call. The step replaces the visible layers and adds nothing to those already shown.
    Steps.Add([Set](FView& View) { View.VisibleLayers = Set; });
    return *this;
}

FRZ_WorldDebugViewPreset& FRZ_WorldDebugViewPreset::ShowAllLayers()
{
    // The layer list is read when the preset is applied, not when it is built. Presets are built
    // during static initialisation, so a list taken here could miss layers defined later.
    Steps.Add([](FView& View) { ShowAllWorldDebugLayers(View); });
    return *this;
}

// The reset comes first so that nothing of the previous view shows through, and the name comes
// last because the reset overwrites it too. The caller has to notify, as
// RestoreWorldDebugSavedView does.
void FRZ_WorldDebugViewPreset::Apply(URZ_WorldDebugViewState& View) const
{
    View.ResetToDefaults();
    for (const FStep& Step : Steps) Step(View);
    View.View = Id.ToString();
}

// Accepts the label or the Id in any letter case, so "Micro-biomes" and "BIOMES" both find the
// biomes preset.
bool FRZ_WorldDebugViewPreset::MatchesName(const FString& Name) const
{
    return Name.Equals(Label, ESearchCase::IgnoreCase) || Name.Equals(Id.ToString(), ESearchCase::IgnoreCase);
}

TRZ_WorldDebugRegistry<FRZ_WorldDebugViewPreset>& GetWorldDebugViewPresetRegistry()
{
    // Created on first use, so registrations that run during static initialisation find it ready
    // whichever source file is initialised first.
    static TRZ_WorldDebugRegistry<FRZ_WorldDebugViewPreset> Registry;
    return Registry;
}

// Returns the first match in sorted order, or null when no preset has that name. The pointer
// refers to the preset itself, not to a copy.
const FRZ_WorldDebugViewPreset* FindWorldDebugViewPreset(const FString& Name)
{
    for (const FRZ_WorldDebugViewPreset& Preset : GetWorldDebugViewPresetRegistry().GetSorted())
    {
        if (Preset.MatchesName(Name)) return &Preset;
    }
    return nullptr;
}

// Also accepts a label, because a saved view may carry one. FindCurrentViewPreset is stricter: a
// view named "Client replication" matches here but not there.
bool MatchesCurrentViewPreset(const URZ_WorldDebugViewState& View, const FRZ_WorldDebugViewPreset& Preset)
{
    return View.View.Equals(Preset.Id.ToString(), ESearchCase::IgnoreCase) || View.View.Equals(Preset.Label, ESearchCase::IgnoreCase);
}

// Compares Ids only, the form that Apply stores. Null means the view is custom or carries a label
// or an old name.
const FRZ_WorldDebugViewPreset* FindCurrentViewPreset(const URZ_WorldDebugViewState& View)
{
    for (const FRZ_WorldDebugViewPreset& Preset : GetWorldDebugViewPresetRegistry().GetSorted())
    {
        if (View.View.Equals(Preset.Id.ToString(), ESearchCase::IgnoreCase)) return &Preset;
    }
    return nullptr;
}

void ApplyWorldDebugViewPreset(URZ_WorldDebugViewState& View, const FString& Name)
{
    const FRZ_WorldDebugViewPreset* Preset = FindWorldDebugViewPreset(Name);
    // An unknown name leaves the view untouched and notifies nobody.
    if (!Preset) return;
    Preset->Apply(View);
    View.NotifyChanged(false);
}

// Brings the loaded preferences up to date in a fixed order: migrate old values, then apply the
// preset that the saved name matches, else restore the custom view. Applying a preset resets the
// view, so separately saved values of a preset view give way to the preset's own.
void RestoreWorldDebugSavedView(URZ_WorldDebugPreferences& Preferences)
{
    // The migrations below notify while the saved view may name no preset, which forgets the custom
    // layers; a view that ends up custom takes the saved ones back.
    const TSet<ERZ_WorldDebugLayer> SavedCustomLayers = Preferences.CustomLayers;
    if (Preferences.ConstructionDetailVersion < 1)
    {
        // Older versions saved 1.0 as their default; it is 0.1 now.
        if (std::abs(Preferences.ConstructionDotMetersPerPixel - 1.0) <= 1e-8) Preferences.ConstructionDotMetersPerPixel = 0.1;
        // The version is saved with the settings, so this migration runs once for them. Without
        // the step up, a user who chose 1.0 on purpose would be set back to 0.1 at every restore.
        Preferences.ConstructionDetailVersion = 1;
        Preferences.NotifyChanged(false);
    }

    // Old names of the streams view; a name that is a preset's Id today is that preset, not a migration.
    const FString& Saved = Preferences.View;
    const bool bOldStreamsName = Saved.Equals(TEXT("Streams"), ESearchCase::IgnoreCase)
                                 || Saved.Equals(TEXT("Streams & Paths"), ESearchCase::IgnoreCase)
                                 || Saved.Equals(TEXT("Caves"), ESearchCase::IgnoreCase);
    // "Streams" equals the Id "streams" when case is ignored, so it is left to the loop below.
    // "Caves" and "Streams & Paths" are no preset's Id, so they migrate here.
    if (bOldStreamsName && !FindCurrentViewPreset(Preferences))
    {
        // Found by label, so the text must stay equal to the one in StreamsPreset. If the two
        // differ nothing is applied, and a view named "Caves" ends up as the custom view.
        if (const FRZ_WorldDebugViewPreset* Streams = FindWorldDebugViewPreset(TEXT("Caves, Streams & Paths")))
        {
            Streams->Apply(Preferences);
            Preferences.NotifyChanged(false);
        }
    }

    // Tests the label, so it concerns views that were saved under it. Once the loop below has
    // applied the preset, the name is the Id "characters" and this no longer matches.
    if (Preferences.View.Equals(TEXT("Characters + camps"), ESearchCase::IgnoreCase) && !Preferences.bCampMarkersAtAllZooms)
    {
        Preferences.bCampMarkersAtAllZooms = true;
        Preferences.NotifyChanged(false);
    }

    // The first match wins. Applying it also turns a saved label into the Id, so
    // FindCurrentViewPreset recognises the view from then on.
    for (const FRZ_WorldDebugViewPreset& Preset : GetWorldDebugViewPresetRegistry().GetSorted())
    {
        if (!MatchesCurrentViewPreset(Preferences, Preset)) continue;
        Preset.Apply(Preferences);
        Preferences.NotifyChanged(false);
        return;
    }
    // The name must be set before the notification, which would otherwise empty CustomLayers. The
    // saved layers are put back because a migration above may already have emptied them.
    Preferences.View = TEXT("custom");
    Preferences.CustomLayers = SavedCustomLayers;
    Preferences.VisibleLayers = FRZ_WorldDebugLayerSet::FromSet(Preferences.CustomLayers);
    Preferences.NotifyChanged(false);
}

namespace
{
using EL = ERZ_WorldDebugLayer;

// Id is what a view stores when the preset is applied, so changing it orphans saved views unless a
// migration is added.
FRZ_WorldDebugViewPreset MakePreset(const TCHAR* Id, const TCHAR* Label, EL IconLayer)
{
    FRZ_WorldDebugViewPreset Preset(FName(Id), Label);
    Preset.IconLayer = IconLayer;
    return Preset;
}

// Shows every defined layer and keeps the baseline settings as they are.
FRZ_WorldDebugViewPreset OverviewPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("overview"), TEXT("Overview"), EL::Clients);
    P.ShowAllLayers();
    return P;
}

// Turns on the empty cells, which the baseline hides, and raises the demand opacity from 0.45 to
// 0.7.
FRZ_WorldDebugViewPreset StreamingPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("streaming"), TEXT("Spatial streaming"), EL::Streaming);
    P.SetLayers({EL::Streaming, EL::SpatialSources, EL::Clients}).SetShowEmptyCells(true).SetDemandOpacity(0.7);
    return P;
}

// Raises the opacity of idle PCG from 0.12 to 0.35 and of overlaps from 0.08 to 0.22, since no
// other layer competes here. The range width of 1.5 repeats the baseline.
FRZ_WorldDebugViewPreset PCGPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("pcg"), TEXT("PCG generation"), EL::PCG);
    P.SetLayers({EL::PCG}).SetPCGRangeWidth(1.5).SetPCGRangeOpacity(0.55).SetPCGIdleOpacity(0.35);
    P.SetPCGDomainOpacity(0.3).SetPCGOverlapOpacity(0.22).SetMarkerSize(1.15).SetGridDarkening(0.5);
    P.SetAreaOpacity(0.28).SetBiomeDarkening(0.75);
    return P;
}

FRZ_WorldDebugViewPreset LocationsPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("locations"), TEXT("Locations + POIs"), EL::Locations);
    P.SetLayers({EL::Locations, EL::LocationSources, EL::Clients}).SetMarkerSize(1.5).SetDemand(false).SetGridDarkening(0.55).SetCamera(false);
    return P;
}

// RestoreWorldDebugSavedView looks this preset up by its label when it migrates old names, so
// change the two together.
FRZ_WorldDebugViewPreset StreamsPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("streams"), TEXT("Caves, Streams & Paths"), EL::Streams);
    P.SetLayers({EL::Caves, EL::Streams, EL::Paths, EL::Clients}).SetDemand(false).SetCamera(false);
    return P;
}

FRZ_WorldDebugViewPreset ConstructionPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("construction"), TEXT("Construction"), EL::Construction);
    P.SetLayers({EL::Construction, EL::Streaming}).SetMarkerSize(1.8).SetBorderWidth(1.0).SetGridDarkening(0.55).SetCamera(false);
    return P;
}

FRZ_WorldDebugViewPreset FoliagePreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("foliage"), TEXT("Foliage replacement"), EL::Foliage);
    P.SetLayers({EL::Foliage}).SetMarkerSize(1.8).SetGridDarkening(0.55).SetCamera(false);
    return P;
}

FRZ_WorldDebugViewPreset PersistencePreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("persistence"), TEXT("Disk / memory"), EL::Persistence);
    P.SetLayers({EL::Persistence, EL::Construction, EL::Locations}).SetGridDarkening(0.55).SetCamera(false);
    return P;
}

// Switches off demand and the streaming, PCG and population ranges but not bReplicationRanges,
// which stays on from the baseline.
FRZ_WorldDebugViewPreset ReplicationPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("replication"), TEXT("Client replication"), EL::Replication);
    P.SetLayers({EL::Replication, EL::Clients}).SetDemand(false).SetRanges(false).SetPCGRanges(false).SetPopulationRanges(false);
    P.SetGridDarkening(0.55).SetCamera(false);
    return P;
}

// PaintAreas starts a biome's opacity at 1 minus the darkening, so 0.0 gives full strength where
// the baseline's 0.38 gives 0.62.
FRZ_WorldDebugViewPreset BiomesPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("biomes"), TEXT("Micro-biomes"), EL::Biomes);
    P.SetLayers({EL::Biomes, EL::Locations}).SetBiomeDarkening(0.0).SetAreaOpacity(0.18).SetGridDarkening(0.55).SetCamera(false);
    return P;
}

FRZ_WorldDebugViewPreset PopulationPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("population"), TEXT("Population"), EL::Population);
    P.SetLayers({EL::Population, EL::PopulationSources, EL::Clients}).SetPopulationRanges(true).SetPopulationCells(true);
    P.SetPCGRanges(false).SetRanges(false).SetMarkerSize(1.6).SetDemand(false).SetGridDarkening(0.55).SetCamera(false);
    return P;
}

// Turns on relationships, camp ranges and camp markers at all zooms, which the baseline switches
// off.
FRZ_WorldDebugViewPreset CharactersPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("characters"), TEXT("Characters + camps"), EL::Identities);
    P.SetLayers({EL::Identities, EL::Population, EL::Spawnpoints, EL::Campsites}).SetRelationships(true);
    P.SetCampRanges(true).SetCampMarkersAtAllZooms(true).SetLabels(false).SetMarkerSize(1.3);
    P.SetGridDarkening(0.55).SetCamera(false);
    return P;
}

using FPresetRegistration = TRZ_WorldDebugRegistration<FRZ_WorldDebugViewPreset>;
// These constants register the presets during static initialisation, before any view is restored.
// The text given here repeats the Id inside the preset, so the two must be changed together.
const FPresetRegistration GOverviewPreset(GetWorldDebugViewPresetRegistry(), TEXT("overview"), OverviewPreset(), 0);
const FPresetRegistration GStreamingPreset(GetWorldDebugViewPresetRegistry(), TEXT("streaming"), StreamingPreset(), 1);
const FPresetRegistration GPCGPreset(GetWorldDebugViewPresetRegistry(), TEXT("pcg"), PCGPreset(), 2);
const FPresetRegistration GLocationsPreset(GetWorldDebugViewPresetRegistry(), TEXT("locations"), LocationsPreset(), 3);
const FPresetRegistration GStreamsPreset(GetWorldDebugViewPresetRegistry(), TEXT("streams"), StreamsPreset(), 4);
const FPresetRegistration GConstructionPreset(GetWorldDebugViewPresetRegistry(), TEXT("construction"), ConstructionPreset(), 5);
const FPresetRegistration GFoliagePreset(GetWorldDebugViewPresetRegistry(), TEXT("foliage"), FoliagePreset(), 6);
const FPresetRegistration GPersistencePreset(GetWorldDebugViewPresetRegistry(), TEXT("persistence"), PersistencePreset(), 7);
const FPresetRegistration GReplicationPreset(GetWorldDebugViewPresetRegistry(), TEXT("replication"), ReplicationPreset(), 8);
const FPresetRegistration GBiomesPreset(GetWorldDebugViewPresetRegistry(), TEXT("biomes"), BiomesPreset(), 9);
const FPresetRegistration GPopulationPreset(GetWorldDebugViewPresetRegistry(), TEXT("population"), PopulationPreset(), 10);
const FPresetRegistration GCharactersPreset(GetWorldDebugViewPresetRegistry(), TEXT("characters"), CharactersPreset(), 11);
}
