#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameplayTagContainer.h"
#include "Markers/RZ_MapMarker.h"
#include "Math/Box2D.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/ObjectPtr.h"

class UMaterialInstanceDynamic;
class UMaterialInterface;
class URZ_MapManager;
class URZ_MarkerArchetype;

DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnMapGenerated, URZ_MapManager*);
DECLARE_DYNAMIC_DELEGATE_ThreeParams(RZ_OnMarkerEventDynamic, ERZ_MarkerEventType, EventType, const FRZ_MapMarker&, Marker,
                                     URZ_MapManager*, Manager);

// The world map's component on the game state, so every machine of a session has one. It holds
// the replicated map markers (the server edits them; clients follow), keeps the specs of
// persistent markers for the save, runs the markers' features, defines the square world area the
// map shows (MapWorldSize wide, centred on the world origin), owns the dynamic instance of the map
// material, and lets a subclass generate the map once.
//
// Event subscribers and feature hooks must not add or remove markers of the same manager from
// inside a call of it: the list may move under the running operation. Inside the hooks and
// subscribers of an add (which hold the new marker in place) both are refused with a warning.
class URZ_MapManager : public UActorComponent
{
    DECLARE_CLASS(URZ_MapManager, UActorComponent)

public:
    URZ_MapManager();

    // Markers. Handle 0 when refused (a duplicate preferred handle, or an add from inside the
    // hooks of another add).
    FRZ_MarkerHandle AddMarker(const FRZ_MarkerSpec& Spec);
    // Also forgets the marker's persistent spec. False when the handle is absent or when called
    // from inside the hooks of an add.
    bool RemoveMarker(FRZ_MarkerHandle Handle);
    void UpdateMarkerLocation(FRZ_MarkerHandle Handle, const FVector& NewWorldLocation);
    void UpdateMarkerRotation(FRZ_MarkerHandle Handle, const FRotator& NewRotation);
    bool FindMarker(FRZ_MarkerHandle Handle, FRZ_MapMarker& OutMarker) const;
    bool HasMarker(FRZ_MarkerHandle Handle) const;
    TArray<FRZ_MapMarker> GetMarkers() const { return Markers.Items; }
    int32 GetMarkerCount() const { return Markers.Items.Num(); }
    FGameplayTagContainer GetActiveTags() const;
    // Every known archetype id in the asset manager's order: the loaded archetype, or null.
    TArray<URZ_MarkerArchetype*> GetMarkerArchetypes() const;
    // The first loaded archetype whose category is exactly the tag.
    URZ_MarkerArchetype* FindArchetypeByTag(const FGameplayTag& Tag) const;
    FRZ_MarkerEventDelegateHandle AddOnMarkerEvent(const RZ_OnMarkerEventDynamic& Delegate);
    void RemoveOnMarkerEvent(FRZ_MarkerEventDelegateHandle DelegateHandle);
    // Adds the saved persistent markers again, each under the handle it was saved with.
    void RestorePersistentMarkers();

    // Generates the map unless it is generated already. The base class never becomes generated.
    void GenerateMap();
    bool IsGenerated() const { return bGenerated; }

    // Native only (the 2D box has no script type). The square the map shows: (-MapWorldSize/2, -MapWorldSize/2) to (MapWorldSize/2, MapWorldSize/2).
    FBox2D GetMapBounds() const;
    float GetMapSize() const { return MapWorldSize; }
    float GetResolution() const { return Resolution; }
    float GetPixelSize() const;
    UMaterialInstanceDynamic* GetMapMaterial() const { return MapMaterialInstance; }
    // (X / MapWorldSize + 0.5, Y / MapWorldSize + 0.5); (0, 0) without a resolution or a size.
    FVector2D GetUVPositionFromWorldLocation(const FVector& WorldLocation) const;
    // Texels from the map's corner; (0, 0) without a pixel size.
    FVector2D GetTexturePositionFromWorldLocation(const FVector& WorldLocation) const;
    // Texels from the map's middle (UV (0.5, 0.5) is (0, 0)): not the origin of the conversion from a
    // world location.
    FVector2D GetTexturePositionFromUVPosition(const FVector2D& UVPosition) const;

    void PostInitProperties() override;
    // Makes the dynamic instance of MapMaterial (a warning when it is not set).
    void BeginPlay() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // Raised once, when the map becomes generated.
    FRZ_OnMapGenerated OnMapGenerated;

    // Replicated to everyone; never saved (the persistent specs are).
    FRZ_MarkerArray Markers;
    TMap<FRZ_MarkerHandle, FRZ_MarkerSpec> PersistentMarkers;
    // Transient: made at begin play.
    TObjectPtr<UMaterialInstanceDynamic> MapMaterialInstance;
    // Edited on the class defaults (read from the configuration section of a config subclass).
    TObjectPtr<UMaterialInterface> MapMaterial;
    // World units.
    float MapWorldSize = 100000.0f;
    // Texels per side.
    float Resolution = 1024.0f;

protected:
    // The subclass's generation; true when it started. The base does nothing.
    virtual bool GenerateMapInternal() { return true; }
    // For subclasses whose generation has ended: marks the map generated and raises OnMapGenerated,
    // both only the first time.
    void SetMapGenerated();

private:
    void TickFeatures(float DeltaTime);
    bool bGenerated = false;
    // Above 0 while an add runs its features' hooks and its event subscribers.
    int32 AddHookDepth = 0;
};
