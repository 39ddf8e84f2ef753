#pragma once

#include "CoreMinimal.h"
#include "Navigation/PathPlanTypes.h"
#include "UObject/Object.h"

class AActor;
class ACharacter;
class PurroGridTilePart;
class UNavGenerationDataAsset;
class UObject;
class URZ_WorldGridController;
class UTarnwickNavGridSystemController;
class UTarnwickPurroNavigation;

// The one entry point of the game to grid navigation: finds the world grid controller of a generation
// data asset and the asset registered for a character, registers characters, runs the two-level path
// query (parts, then tiles inside the chain) and answers reachability. Everything is reached afresh on
// every call through the navigation component of the world's authority game mode, so on clients every
// lookup fails (3, false, none). Game thread only. Scripts may call the two reachability functions of
// characters.
class UTarnwickNavigationFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickNavigationFunctionLibrary, UObject)

public:
    // The navigation component of the world's authority game mode when that is the game's game mode;
    // none otherwise (always on clients).
    static UTarnwickPurroNavigation* GetPurroNavigation(const UObject* WorldContext);
    // That component's live system controller, or none.
    static UTarnwickNavGridSystemController* GetNavGridSystemController(const UObject* WorldContext);

    // The query settings of an asset: its search parameters and Goal; without an asset the default
    // request without a goal (the part-level query then answers 2).
    static FTarnwickMoveRequest MakeMoveRequest(const UNavGenerationDataAsset* Asset, const FVector& Goal);

    // The two-level query; the plan by value. Without a controller it is looked up for the asset; when
    // that fails the plan is empty. OutGridResult (optional) receives the part-level answer (3 when no
    // query ran).
    static FPathPlan TryFindPath(const UObject* WorldContext, const FVector& Start, const FVector& Goal, const UNavGenerationDataAsset* Asset,
                                 const URZ_WorldGridController* Controller = nullptr, EPathPlanRequestResult* OutGridResult = nullptr);

    // The part-level query (TryFindGridTilePath) or the closest-tile query (TryFindTilePath) of the
    // asset's controller; 3 when the world context, the component, its system controller or the
    // controller is missing.
    static EPathPlanRequestResult TryFindGridTilePath(const UObject* WorldContext, const TWeakPtr<FPathPlan>& Plan,
                                                      const UNavGenerationDataAsset* Asset, const FTarnwickMoveRequest& Settings,
                                                      const FVector& StartLocation);
    static EPathPlanRequestResult TryFindTilePath(const UObject* WorldContext, const TWeakPtr<FPathPlan>& Plan, const UNavGenerationDataAsset* Asset,
                                                  const FTarnwickMoveRequest& Settings, const FVector& StartLocation);
    // The tile query from a given part and tile, with the controller of the actor's registered asset;
    // 3 without a part, an actor, or anything along the way.
    static EPathPlanRequestResult TryFindTilePathForActor(const TWeakPtr<FPathPlan>& Plan, const AActor* Actor, const FTarnwickMoveRequest& Settings,
                                                          const TSharedPtr<PurroGridTilePart>& StartPart, const FTarnwickTile& StartTile);

    // Whether Goal can be reached from Start: a path was found (or the start already stands within the
    // acceptable radius of the goal's tile) and the goal snaps onto the grid no farther than twice the
    // capsule half height (with tolerance) from where it was asked for.
    static bool IsLocationReachableFrom(const UObject* WorldContext, const FVector& Start, const FVector& Goal,
                                        const UNavGenerationDataAsset* Asset, const URZ_WorldGridController* Controller);
    // The same from the character's feet, with the character's registered asset; false without one.
    static bool IsLocationReachable(const ACharacter* FromCharacter, const FVector& InEndLocation);
    // Reachability of the other character's feet.
    static bool IsCharacterReachable(const ACharacter* FromCharacter, const ACharacter* ToCharacter);

    // Agent lookups; none or nothing when the world context, the component or its system controller is
    // missing. GetGridForAgent creates the asset's controller on first use.
    static URZ_WorldGridController* GetGridForAgent(const UNavGenerationDataAsset* Asset, const UObject* WorldContext);
    static UNavGenerationDataAsset* GetNavGridAgent(const AActor* Actor);
    // Stores or replaces the character's asset.
    static void RegisterNavGridAgent(ACharacter* Character, UNavGenerationDataAsset* Asset, const UObject* WorldContext);
    static void UnregisterNavGridAgent(const ACharacter* Character, const UObject* WorldContext);

    // Names of the performance timers (empty category) around the two levels of TryFindPath.
    static const TCHAR* const GridTilePathTimerName;
    static const TCHAR* const TilePathTimerName;
};
