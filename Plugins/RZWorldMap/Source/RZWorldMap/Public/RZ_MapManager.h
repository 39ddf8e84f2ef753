#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Math/Box2D.h"
#include "UObject/ObjectPtr.h"

class UMaterialInstanceDynamic;
class UMaterialInterface;
class URZ_MapManager;

DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnMapGenerated, URZ_MapManager*);

// The world map's component on the game state, so every machine of a session has one. It defines
// the square world area the map shows (MapWorldSize wide, centred on the world origin), owns the
// dynamic instance of the map material, and lets a subclass generate the map once.
class URZ_MapManager : public UActorComponent
{
    DECLARE_CLASS(URZ_MapManager, UActorComponent)

public:
    URZ_MapManager();

    // Generates the map unless it is generated already. The base class never becomes generated.
    void GenerateMap();
    bool IsGenerated() const { return bGenerated; }
    // Native only. The square the map shows: (-MapWorldSize/2, -MapWorldSize/2) to (MapWorldSize/2, MapWorldSize/2).
    FBox2D GetMapBounds() const;
    UMaterialInstanceDynamic* GetMapMaterial() const { return MapMaterialInstance; }

    // Makes the dynamic instance of MapMaterial (a warning when it is not set).
    void BeginPlay() override;

    // Raised once, when the map becomes generated.
    FRZ_OnMapGenerated OnMapGenerated;

    // Transient: made at begin play.
    TObjectPtr<UMaterialInstanceDynamic> MapMaterialInstance;
    // Edited on the class defaults.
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
    bool bGenerated = false;
};
