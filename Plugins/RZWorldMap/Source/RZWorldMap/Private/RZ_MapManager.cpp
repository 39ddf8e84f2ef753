/*
 * Holds a map's markers in a replicated list and converts world positions to texture and UV
 * positions. AddMarker turns a spec into a marker, indexes it by handle, runs its feature hooks
 * and flags it for replication; RemoveMarker takes the same things down again. Specs flagged
 * persistent are also kept in PersistentMarkers, from which RestorePersistentMarkers adds them
 * back after a load. Lookups go through Markers.HandleToIndex, so that index and Markers.Items
 * have to change together. The component tick is passed on to the marker features that asked for
 * it.
 */
#include "RZ_MapManager.h"

#include "Engine/AssetManager.h"
#include "GameFramework/Actor.h"
#include "Hash/CityHash.h"
#include "Markers/RZ_MarkerArchetype.h"
#include "Markers/RZ_MarkerFeature.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Misc/App.h"
#include "Misc/Guid.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "Templates/UnrealTemplate.h"
#include "RZWorldMapLog.h"
#include "UObject/ReflectionBuilder.h"

#include <cstring>

// Markers is replicated but transient, while PersistentMarkers carries the SaveGame flag: clients
// receive live markers, and a save holds only the specs needed to build them again.
IMPLEMENT_CLASS(URZ_MapManager)
    .Property("Markers", &ThisClass::Markers, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
        .Replicated(COND_None)
    .Property("PersistentMarkers", &ThisClass::PersistentMarkers, CPF_SaveGame)
    .Property("MapMaterialInstance", &ThisClass::MapMaterialInstance, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Property("MapMaterial", &ThisClass::MapMaterial, CPF_Edit | CPF_DisableEditOnInstance | CPF_Config)
    .Property("MapWorldSize", &ThisClass::MapWorldSize, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Resolution", &ThisClass::Resolution, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Function("AddMarker", &ThisClass::AddMarker, FUNC_BlueprintCallable, {"Spec"})
    .Function("RemoveMarker", &ThisClass::RemoveMarker, FUNC_BlueprintCallable, {"Handle"})
    .Function("UpdateMarkerLocation", &ThisClass::UpdateMarkerLocation, FUNC_BlueprintCallable, {"Handle", "NewWorldLocation"})
    .Function("UpdateMarkerRotation", &ThisClass::UpdateMarkerRotation, FUNC_BlueprintCallable, {"Handle", "NewRotation"})
    .Function("FindMarker", &ThisClass::FindMarker, FUNC_BlueprintCallable, {"Handle", "OutMarker"})
    .Function("HasMarker", &ThisClass::HasMarker, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Handle"})
    .Function("GetMarkers", &ThisClass::GetMarkers, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetMarkerCount", &ThisClass::GetMarkerCount, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetActiveTags", &ThisClass::GetActiveTags, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetMarkerArchetypes", &ThisClass::GetMarkerArchetypes, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("AddOnMarkerEvent", &ThisClass::AddOnMarkerEvent, FUNC_BlueprintCallable, {"Delegate"})
    .Function("RemoveOnMarkerEvent", &ThisClass::RemoveOnMarkerEvent, FUNC_BlueprintCallable, {"DelegateHandle"})
    .Function("GenerateMap", &ThisClass::GenerateMap, FUNC_BlueprintCallable)
    .Function("IsGenerated", &ThisClass::IsGenerated, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetMapBounds", &ThisClass::GetMapBounds, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetMapSize", &ThisClass::GetMapSize, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetResolution", &ThisClass::GetResolution, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetPixelSize", &ThisClass::GetPixelSize, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetMapMaterial", &ThisClass::GetMapMaterial, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetUVPositionFromWorldLocation", &ThisClass::GetUVPositionFromWorldLocation, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"WorldLocation"})
    .Function("GetTexturePositionFromWorldLocation", &ThisClass::GetTexturePositionFromWorldLocation, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"WorldLocation"})
    .Function("GetTexturePositionFromUVPosition", &ThisClass::GetTexturePositionFromUVPosition, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"UVPosition"});

namespace
{
// The low 32 bits of the hash of a new GUID; never 0, which means no marker, and never a handle in
// use: 32 bits collide now and then among thousands of markers, and a fresh request must not be
// refused as a duplicate.
template <typename FInUse>
FRZ_MarkerHandle MakeFreshHandle(FInUse&& InUse)
{
    FRZ_MarkerHandle Handle;
    while (Handle.Id == 0 || InUse(Handle))
    {
        const FGuid Guid = FGuid::NewGuid();
        char Bytes[16];
        const uint32 Words[4] = {Guid.A, Guid.B, Guid.C, Guid.D};
        // The four 32-bit words fill the 16 bytes exactly, so the whole GUID goes into the hash.
        std::memcpy(Bytes, Words, sizeof(Bytes));
        // The cast drops the high half: a hash of 0x1122334455667788 gives the id 0x55667788.
        Handle.Id = static_cast<uint32>(CityHash64(Bytes, sizeof(Bytes)));
    }
    return Handle;
}
}

URZ_MapManager::URZ_MapManager()
{
    SetIsReplicatedByDefault(true);
    // Marker features have no tick of their own; they are driven from TickComponent, so the
    // component has to tick.
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bStartWithTickEnabled = true;
}

void URZ_MapManager::PostInitProperties()
{
    // The marker array needs its manager before the first marker arrives: CreateFeatures uses it
    // as the outer of new feature objects, and the added and removed events pass it to listeners.
    Markers.OwningManager = this;
    Super::PostInitProperties();
}

// Returns the handle of the new marker, or a default handle when the add is refused: inside
// another marker's add hooks, or when the preferred handle is already on the map. A tag without a
// matching archetype is no refusal; the marker is added with an empty category and gets no
// features.
FRZ_MarkerHandle URZ_MapManager::AddMarker(const FRZ_MarkerSpec& Spec)
{
    if (AddHookDepth > 0)
    {
        UE_LOG(LogRZWorldMap, Warning, TEXT("URZ_MapManager::AddMarker refused inside the add hooks of another marker on %s"), *GetName());
        return FRZ_MarkerHandle();
    }
    URZ_MarkerArchetype* Archetype = FindArchetypeByTag(Spec.ArchetypeTag);
    FRZ_MapMarker Marker;
    Marker.Location = Spec.Transform.GetTranslation();
    Marker.Rotation = Spec.Transform.Rotator();
    Marker.CategoryTag = Archetype ? Archetype->CategoryTag : FGameplayTag();
    Marker.Payloads = Spec.Payloads;
    Marker.DisplayName = Spec.DisplayName;
    Marker.Archetype = Archetype;
    // A caller's valid handle is taken as it is, which lets a restored marker keep its identity. A
    // generated one is also checked against PersistentMarkers, because a saved marker that is not
    // on the map yet still owns its handle.
    Marker.Handle = Spec.PreferredHandle.IsValid() ? Spec.PreferredHandle : MakeFreshHandle([this](const FRZ_MarkerHandle& Candidate) {
        return Markers.HandleToIndex.Contains(Candidate) || PersistentMarkers.Contains(Candidate);
    });

    // Only a preferred handle can fail here, since a generated one was already tested against this
    // same index.
    if (Markers.HandleToIndex.Contains(Marker.Handle))
    {
        UE_LOG(LogRZWorldMap, Warning, TEXT("URZ_MapManager::AddMarker rejected duplicate handle on %s"), *GetName());
        return FRZ_MarkerHandle();
    }
    // Copied out first, because the move on the next line may empty Marker.
    const FRZ_MarkerHandle Handle = Marker.Handle;
    const int32 Index = Markers.Items.Add(std::move(Marker));
    // Indexed before the hooks run, so that a hook can already find the marker by its handle.
    Markers.HandleToIndex.Add(Handle, Index);
    {
        // The hooks get the marker in place: an add or remove from inside them would move it.
        TGuardValue<int32> InAddHooks(AddHookDepth, AddHookDepth + 1);
        Markers.HandleMarkerAdded(Markers.Items[Index]);
    }
    // Looked up again: a hook that broke the rule and edited the list must not leave a stale index here.
    FRZ_MapMarker* Added = Markers.FindItem(Handle);
    // Flagging the item gives it a new replication key, so the next update sends it to clients,
    // where PostReplicatedAdd runs the same hooks.
    if (Added) Markers.MarkItemDirty(*Added);
    Markers.MarkArrayDirty();
    // The spec is stored, not the marker. Its PreferredHandle may be unset, so the map key is what
    // preserves the handle; RestorePersistentMarkers copies it back into the spec.
    if (Added && Spec.IsPersistent) PersistentMarkers.Add(Handle, Spec);
    return Handle;
}

// Fills the gap with the last marker, so a removal costs the same at any position but does not
// keep the order of Items. Returns false for an unknown handle or when called inside add hooks.
bool URZ_MapManager::RemoveMarker(FRZ_MarkerHandle Handle)
{
    if (AddHookDepth > 0)
    {
        UE_LOG(LogRZWorldMap, Warning, TEXT("URZ_MapManager::RemoveMarker refused inside the add hooks of another marker on %s"), *GetName());
        return false;
    }
    const int32* Found = Markers.HandleToIndex.Find(Handle);
    if (!Found) return false;
    const int32 Index = *Found;
    // A copy, because the slot is overwritten or dropped below while the removal hooks still need
    // the marker and its features.
    const FRZ_MapMarker Removed = Markers.Items[Index];
    Markers.HandleToIndex.Remove(Handle);
    const int32 Last = Markers.Items.Num() - 1;
    // With A, B, C, D and B removed, D moves from index 3 to 1, its index entry is rewritten to 1,
    // and slot 3 is dropped; C stays at 2. If the removed marker is itself the last, there is
    // nothing to move.
    if (Index != Last)
    {
        Markers.Items[Index] = std::move(Markers.Items[Last]);
        Markers.HandleToIndex.Add(Markers.Items[Index].Handle, Index);
    }
    Markers.Items.RemoveAt(Last);
    // Runs once the list and the index agree again, so a hook that looks up the handle no longer
    // finds it.
    Markers.HandleMarkerRemoved(Removed);
    // No item is left to flag, so the array itself is marked; without this clients would not learn
    // of the removal.
    Markers.MarkArrayDirty();
    // Without this the marker would come back at the next restore. For a marker that was not
    // persistent it does nothing.
    PersistentMarkers.Remove(Handle);
    return true;
}

// An unknown handle is ignored. The marker keeps its slot, so the index stays valid, and only this
// item is flagged for sending.
void URZ_MapManager::UpdateMarkerLocation(FRZ_MarkerHandle Handle, const FVector& NewWorldLocation)
{
    FRZ_MapMarker* Marker = Markers.FindItem(Handle);
    if (!Marker) return;
    Marker->Location = NewWorldLocation;
    Markers.MarkItemDirty(*Marker);
}

void URZ_MapManager::UpdateMarkerRotation(FRZ_MarkerHandle Handle, const FRotator& NewRotation)
{
    FRZ_MapMarker* Marker = Markers.FindItem(Handle);
    if (!Marker) return;
    Marker->Rotation = NewRotation;
    Markers.MarkItemDirty(*Marker);
}

// OutMarker receives a copy, so changing it does not change the map; it is left untouched when the
// handle is unknown.
bool URZ_MapManager::FindMarker(FRZ_MarkerHandle Handle, FRZ_MapMarker& OutMarker) const
{
    const FRZ_MapMarker* Marker = Markers.FindItem(Handle);
    if (!Marker) return false;
    OutMarker = *Marker;
    return true;
}

bool URZ_MapManager::HasMarker(FRZ_MarkerHandle Handle) const
{
    return Markers.HandleToIndex.Contains(Handle);
}

// The container holds each tag once: three markers of which two share a category give two tags.
// Markers without a category add nothing.
FGameplayTagContainer URZ_MapManager::GetActiveTags() const
{
    FGameplayTagContainer Tags;
    for (const FRZ_MapMarker& Marker : Markers.Items)
    {
        if (Marker.CategoryTag.IsValid()) Tags.AddTag(Marker.CategoryTag);
    }
    return Tags;
}

// The list may contain null entries, because GetPrimaryAssetObject returns null for an asset that
// is known but not loaded. It is empty while there is no asset manager.
TArray<URZ_MarkerArchetype*> URZ_MapManager::GetMarkerArchetypes() const
{
    TArray<URZ_MarkerArchetype*> Archetypes;
    UAssetManager* AssetManager = UAssetManager::GetIfInitialized();
    if (!AssetManager) return Archetypes;
    TArray<FPrimaryAssetId> Ids;
    AssetManager->GetPrimaryAssetIdList(URZ_MarkerArchetype::PrimaryAssetType, Ids);
    for (const FPrimaryAssetId& Id : Ids) Archetypes.Add(AssetManager->GetPrimaryAssetObject<URZ_MarkerArchetype>(Id));
    return Archetypes;
}

// Compares whole tags, so a parent tag does not match its child: Map.Shop does not find an
// archetype tagged Map.Shop.Food. If several archetypes share a tag, the first in the asset
// manager's list wins.
URZ_MarkerArchetype* URZ_MapManager::FindArchetypeByTag(const FGameplayTag& Tag) const
{
    for (URZ_MarkerArchetype* Archetype : GetMarkerArchetypes())
    {
        if (Archetype && Archetype->CategoryTag == Tag) return Archetype;
    }
    return nullptr;
}

FRZ_MarkerEventDelegateHandle URZ_MapManager::AddOnMarkerEvent(const RZ_OnMarkerEventDynamic& Delegate)
{
    FRZ_MarkerEventDelegateHandle Result;
    UObject* Target = Delegate.GetUObject();
    // An unbound delegate or a dead target yields a default handle and binds nothing.
    if (!Delegate.IsBound() || !IsValid(Target)) return Result;
    // The lambda holds its own copy of the delegate and is tied weakly to Target, so it is no
    // longer called once that object is gone, even if nobody removes it.
    Result.Handle = Markers.OnMarkerEvent.AddWeakLambda(Target, [Delegate](ERZ_MarkerEventType EventType, const FRZ_MapMarker& Marker, URZ_MapManager* Manager) {
        Delegate.ExecuteIfBound(EventType, Marker, Manager);
    });
    return Result;
}

void URZ_MapManager::RemoveOnMarkerEvent(FRZ_MarkerEventDelegateHandle DelegateHandle)
{
    Markers.OnMarkerEvent.Remove(DelegateHandle.Handle);
}

// Turns the loaded specs back into live markers under their old handles. Running it again is
// harmless to markers already on the map, since those are skipped.
void URZ_MapManager::RestorePersistentMarkers()
{
    // The records are moved out first because AddMarker writes to PersistentMarkers, which must
    // not change while it is being walked. Each successful add of a persistent spec then puts its
    // record back.
    TMap<FRZ_MarkerHandle, FRZ_MarkerSpec> Saved = std::move(PersistentMarkers);
    PersistentMarkers.Reset();
    for (const auto& [Handle, SavedSpec] : Saved)
    {
        if (HasMarker(Handle))
        {
            // Already on the map (restored twice, or added again before the load ended): the live
            // marker stays and its record is kept, so the next save still holds it.
            PersistentMarkers.Add(Handle, SavedSpec);
            continue;
        }
        FRZ_MarkerSpec Spec = SavedSpec;
        // The saved spec may carry no handle, and AddMarker would then generate a new one,
        // breaking references to the old.
        Spec.PreferredHandle = Handle;
        AddMarker(Spec);
    }
}

void URZ_MapManager::GenerateMap()
{
    // The flag is raised by SetMapGenerated, not here, so this stops calls made after generation
    // was reported as finished.
    if (bGenerated) return;
    GenerateMapInternal();
}

// The square is centred on the world origin, wherever the owner stands: a MapWorldSize of 1000
// gives -500 to 500 on both axes.
FBox2D URZ_MapManager::GetMapBounds() const
{
    const double Half = MapWorldSize * 0.5;
    return FBox2D(FVector2D(-Half, -Half), FVector2D(Half, Half));
}

// World units covered by one texel: 1000 units at a resolution of 500 give 2.
float URZ_MapManager::GetPixelSize() const
{
    return MapWorldSize / Resolution;
}

// Counts texels from the map's corner and ignores Z. With size 1000 and resolution 500, X = 100
// gives 100 / 2 + 250 = 300, and X = -500 gives 0. Positions off the map are not clamped.
FVector2D URZ_MapManager::GetTexturePositionFromWorldLocation(const FVector& WorldLocation) const
{
    const float PixelSize = GetPixelSize();
    // Written as a negation so that NaN is caught along with zero and negative sizes.
    if (!(PixelSize > 0.0f)) return FVector2D::ZeroVector;
    const double Half = Resolution / 2.0;
    return FVector2D(WorldLocation.X / PixelSize + Half, WorldLocation.Y / PixelSize + Half);
}

// Scales the texel position to 0..1 across the map: texel 300 of 500 becomes 0.6, and the world
// origin becomes 0.5. Locations off the map fall outside that range.
FVector2D URZ_MapManager::GetUVPositionFromWorldLocation(const FVector& WorldLocation) const
{
    if (!(Resolution > 0.0f)) return FVector2D::ZeroVector;
    return GetTexturePositionFromWorldLocation(WorldLocation) / static_cast<double>(Resolution);
}

FVector2D URZ_MapManager::GetTexturePositionFromUVPosition(const FVector2D& UVPosition) const
{
    // Centred on the map's middle, unlike GetTexturePositionFromWorldLocation, which counts from the
    // map's corner: UV (0.5, 0.5) is texture position (0, 0).
    const double Texels = Resolution;
    // With 500 texels, U = 0.6 gives 300 - 250 = 50, and U = 0 gives -250.
    return FVector2D(UVPosition.X * Texels - Texels / 2.0, UVPosition.Y * Texels - Texels / 2.0);
}

void URZ_MapManager::BeginPlay()
{
    Super::BeginPlay();
    if (IsValid(MapMaterial))
    {
        MapMaterialInstance = UMaterialInstanceDynamic::Create(MapMaterial, this);
        return;
    }
    const AActor* Owner = GetOwner();
    const FString Message = FString::Printf(TEXT("URZ_MapManager on %s: MapMaterial is not set, no dynamic material instance created."),
                                            Owner ? *Owner->GetName() : TEXT("None"));
    // A process that never renders shows no map: the missing material is expected there.
    if (FApp::CanEverRender()) UE_LOG(LogRZWorldMap, Warning, TEXT("%s"), *Message);
    else UE_LOG(LogRZWorldMap, Log, TEXT("%s"), *Message);
}

void URZ_MapManager::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_MapManager::TickFeatures");
    TickFeatures(DeltaTime);
}

// Ticks the listed features from last to first. Removal swaps the last entry into the gap, so when
// a feature drops its own entry, the one that takes its place has already been visited.
void URZ_MapManager::TickFeatures(float DeltaTime)
{
    if (Markers.TickingFeatures.IsEmpty()) return;
    FRZ_MarkerFeatureContext Context{this, nullptr, DeltaTime};
    for (int32 Index = Markers.TickingFeatures.Num() - 1; Index >= 0; --Index)
    {
        // A hook may shrink the list under the walk.
        if (Index >= Markers.TickingFeatures.Num()) continue;
        // Copied, because a hook that edits the list could move or free the entry while it is in
        // use.
        const FRZ_TickingFeature Entry = Markers.TickingFeatures[Index];
        URZ_MarkerFeature* Feature = Entry.Feature.Get();
        if (!Feature) continue;
        // Looked up for each feature, since an earlier hook may have moved the marker in Items. It
        // is null when the handle is no longer on the map.
        Context.Marker = Markers.FindItem(Entry.Handle);
        Feature->TickFeature(Context);
    }
}

void URZ_MapManager::SetMapGenerated()
{
    if (bGenerated) return;
    // Set before the broadcast, so a listener that calls GenerateMap or SetMapGenerated returns at
    // once and the event is not sent twice.
    bGenerated = true;
    OnMapGenerated.Broadcast(this);
}
