/*
 * Answers path and reachability questions by looking up the navigation objects afresh on each call
 * instead of storing them. The lookup runs from a world context object to the game mode, its
 * navigation component, the grid system controller and then the grid controller that belongs to a
 * generation data asset. A search has two stages that write into one shared FPathPlan: first a
 * chain of grid tile parts, then the tiles to walk. The reachability checks run both stages and
 * then measure how close to the goal the plan ends. A broken link in the lookup surfaces as null,
 * false or Failed_Invalid, so callers have to check the result.
 */
#include "Navigation/TarnwickNavigationFunctionLibrary.h"

#include "Navigation/NavGenerationData.h"
#include "Navigation/PurroGridTilePart.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavGridSystemController.h"
#include "Navigation/TarnwickPurroNavigation.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/Character.h"
#include "PurroNavTimers.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickNavigationFunctionLibrary)
    .Function("IsCharacterReachable", &ThisClass::IsCharacterReachable, FUNC_BlueprintCallable | FUNC_Static, {"FromCharacter", "ToCharacter"})
    .Function("IsLocationReachable", &ThisClass::IsLocationReachable, FUNC_BlueprintCallable | FUNC_Static, {"FromCharacter", "InEndLocation"});

const TCHAR* const UTarnwickNavigationFunctionLibrary::GridTilePathTimerName = TEXT("TryFindGridTilePath");
const TCHAR* const UTarnwickNavigationFunctionLibrary::TilePathTimerName = TEXT("TryFindTilePath");

namespace
{
// Joins the last two lookup steps for the functions below. The controller is fetched through
// GetOrCreateWorldGridController, so even a plain query can bring a grid into being for an asset
// that had none. Objects that are pending destruction are filtered out by IsValid, which lets
// callers get by with a simple null check.
URZ_WorldGridController* NavLibraryControllerFor(const UObject* WorldContext, const UNavGenerationDataAsset* Asset)
{
    UTarnwickNavGridSystemController* System = UTarnwickNavigationFunctionLibrary::GetNavGridSystemController(WorldContext);
    URZ_WorldGridController* Controller = System ? System->GetOrCreateWorldGridController(Asset) : nullptr;
    return IsValid(Controller) ? Controller : nullptr;
}
}

// Walks from the context's world to its game mode and looks for the navigation component there.
// Game modes exist on the server only, so on a network client GetAuthGameMode gives null and so
// does this function, and with it each lookup that builds on it.
UTarnwickPurroNavigation* UTarnwickNavigationFunctionLibrary::GetPurroNavigation(const UObject* WorldContext)
{
    UWorld* World = IsValid(WorldContext) ? WorldContext->GetWorld() : nullptr;
    if (!World)
    {
        return nullptr;
    }
    // The game's game mode lives in the game frame, above the navigation; it is found by its class path.
    static const TCHAR* const GameModeClassPath = TEXT("/Script/TarnwickGame.TarnwickGameMode");
    // FindObject finds only a class that is already loaded and does not load it. Looking it up by
    // path also spares this module an include of the game module's header. If the class is renamed
    // or moved, this path has to follow, or the whole library returns nothing.
    const UClass* GameModeClass = FindObject<UClass>(nullptr, GameModeClassPath);
    AGameModeBase* GameMode = World->GetAuthGameMode();
    // IsA also accepts subclasses, so a game mode derived from the named class works too.
    if (!GameModeClass || !IsValid(GameMode) || !GameMode->IsA(GameModeClass))
    {
        return nullptr;
    }
    UTarnwickPurroNavigation* Navigation = GameMode->FindComponentByClass<UTarnwickPurroNavigation>();
    return IsValid(Navigation) ? Navigation : nullptr;
}

UTarnwickNavGridSystemController* UTarnwickNavigationFunctionLibrary::GetNavGridSystemController(const UObject* WorldContext)
{
    const UTarnwickPurroNavigation* Navigation = GetPurroNavigation(WorldContext);
    UTarnwickNavGridSystemController* System = Navigation ? Navigation->GetNavGridSystemController() : nullptr;
    return IsValid(System) ? System : nullptr;
}

// Copies the asset's search settings into a request for one goal. Without an asset the request
// comes back as constructed, with no goal set, so the caller has to make sure that it has an asset
// when the goal matters.
FTarnwickMoveRequest UTarnwickNavigationFunctionLibrary::MakeMoveRequest(const UNavGenerationDataAsset* Asset, const FVector& Goal)
{
    FTarnwickMoveRequest Request;
    if (!Asset)
    {
        return Request;
    }
    Request.SetGoalLocation(Goal);
    Request.SetAcceptableRadius(Asset->DefaultAcceptableRadius);
    Request.SetOptionByte(false);
    Request.FlagA = true;
    Request.FlagB = true;
    Request.SetGridTileSearches(Asset->GridTileSearches);
    Request.SetTilePathfindingGreediness(Asset->TilePathfindingGreediness);
    Request.SetGridTilePartPathfindingGreediness(Asset->GridTilePartPathfindingGreediness);
    Request.SetHierarchicalRefinementPasses(Asset->HierarchicalRefinementPasses);
    Request.SetUseFunnelSmoothing(Asset->UseFunnelSmoothing);
    Request.SetUseHierarchicalSearch(Asset->UseHierarchicalSearch);
    Request.SetLOSCheckRadius(Asset->LOSCheckRadius);
    Request.SetLOSCollisionChannel(Asset->LOSCollisionChannel);
    return Request;
}

// Runs both search stages at once and returns the plan by value. A valid Controller is used as it
// is; otherwise one is looked up from WorldContext and Asset. If neither yields a controller, the
// plan stays as constructed and the result is Failed_Invalid.
FPathPlan UTarnwickNavigationFunctionLibrary::TryFindPath(const UObject* WorldContext, const FVector& Start, const FVector& Goal,
                                                          const UNavGenerationDataAsset* Asset, const URZ_WorldGridController* Controller,
                                                          EPathPlanRequestResult* OutGridResult)
{
    // The search takes the plan through a shared or weak pointer, so this local owner has to live
    // until both stages are done. The caller then gets a copy.
    const TSharedPtr<FPathPlan> Plan = std::make_shared<FPathPlan>();
    EPathPlanRequestResult GridResult = EPathPlanRequestResult::Failed_Invalid;
    if (!IsValid(Controller))
    {
        Controller = NavLibraryControllerFor(WorldContext, Asset);
    }
    if (Controller)
    {
        const FTarnwickMoveRequest Settings = MakeMoveRequest(Asset, Goal);
        {
            // The timer reference is static, so its name is resolved once, on the first call. The
            // inner braces end this scope before the tile search starts, which keeps the two
            // timings apart.
            static UTarnwickPerformanceDebugMenu::FTimerRef GridTilePathTimer{FName(GridTilePathTimerName)};
            const FPurroNavTimerScope Timer(GridTilePathTimer);
            GridResult = Controller->TryFindGridTilePartPath(Plan, Settings, Start);
        }
        // The tile stage needs a chain to follow, so it runs only after Success_PathFound. With
        // Success_AlreadyAtGoal the tile path is left unfilled, and IsLocationReachableFrom has to
        // treat that result separately.
        if (GridResult == EPathPlanRequestResult::Success_PathFound)
        {
            static UTarnwickPerformanceDebugMenu::FTimerRef TilePathTimer{FName(TilePathTimerName)};
            const FPurroNavTimerScope Timer(TilePathTimer);
            Controller->TryFindTilePathToClosestTile(Plan, Settings, Start);
        }
    }
    if (OutGridResult)
    {
        *OutGridResult = GridResult;
    }
    return *Plan;
}

// Runs the first stage alone on a plan that the caller owns. The plan is passed on as a weak
// pointer, so the caller must keep its own shared pointer for as long as it wants the result.
EPathPlanRequestResult UTarnwickNavigationFunctionLibrary::TryFindGridTilePath(const UObject* WorldContext, const TWeakPtr<FPathPlan>& Plan,
                                                                               const UNavGenerationDataAsset* Asset, const FTarnwickMoveRequest& Settings,
                                                                               const FVector& StartLocation)
{
    const URZ_WorldGridController* Controller = NavLibraryControllerFor(WorldContext, Asset);
    return Controller ? Controller->TryFindGridTilePartPath(Plan, Settings, StartLocation) : EPathPlanRequestResult::Failed_Invalid;
}

// Runs the second stage alone. In TryFindPath this step comes only after the grid tile stage has
// found a path for the same plan, so callers who split the stages should keep that order.
EPathPlanRequestResult UTarnwickNavigationFunctionLibrary::TryFindTilePath(const UObject* WorldContext, const TWeakPtr<FPathPlan>& Plan,
                                                                           const UNavGenerationDataAsset* Asset, const FTarnwickMoveRequest& Settings,
                                                                           const FVector& StartLocation)
{
    const URZ_WorldGridController* Controller = NavLibraryControllerFor(WorldContext, Asset);
    return Controller ? Controller->TryFindTilePathToClosestTile(Plan, Settings, StartLocation) : EPathPlanRequestResult::Failed_Invalid;
}

// Searches tiles from a known part and tile instead of a start location. The grid is chosen by the
// asset registered for the actor, so the caller passes none.
EPathPlanRequestResult UTarnwickNavigationFunctionLibrary::TryFindTilePathForActor(const TWeakPtr<FPathPlan>& Plan, const AActor* Actor,
                                                                                   const FTarnwickMoveRequest& Settings,
                                                                                   const TSharedPtr<PurroGridTilePart>& StartPart,
                                                                                   const FTarnwickTile& StartTile)
{
    if (!StartPart || !IsValid(Actor))
    {
        return EPathPlanRequestResult::Failed_Invalid;
    }
    const URZ_WorldGridController* Controller = NavLibraryControllerFor(Actor, GetNavGridAgent(Actor));
    return Controller ? Controller->TryFindTilePath(Plan, Settings, StartPart, StartTile) : EPathPlanRequestResult::Failed_Invalid;
}

// Reachable means that a plan exists and that its target tile lies close enough to the requested
// goal. The second test is needed because the tile search goes to the closest tile, so a plan can
// succeed and still end well short of the goal.
bool UTarnwickNavigationFunctionLibrary::IsLocationReachableFrom(const UObject* WorldContext, const FVector& Start, const FVector& Goal,
                                                                 const UNavGenerationDataAsset* Asset, const URZ_WorldGridController* Controller)
{
    if (!Asset)
    {
        return false;
    }
    EPathPlanRequestResult GridResult = EPathPlanRequestResult::Failed_Invalid;
    const FPathPlan Plan = TryFindPath(WorldContext, Start, Goal, Asset, Controller, &GridResult);
    // A character already standing at the goal has reached it: its plan holds the chain but no tiles.
    const bool bAtGoal = GridResult == EPathPlanRequestResult::Success_AlreadyAtGoal && !Plan.GridTilePartPath.GridTileParts.IsEmpty();
    // Being at the goal counts only if the chain has at least one part, since the target tile read
    // below comes from that chain.
    if (!Plan.IsValid() && !bAtGoal)
    {
        return false;
    }
    const FNavGenerationData& Data = Asset->GetNavGenerationData();
    const FVector Target = UTileFunctionLibrary::GetWorldByTile(Plan.GridTilePartPath.TargetTile, Data.TileSize, true);
    // The allowed gap is twice the capsule half height, measured in all three dimensions. With a
    // half height of 90 the limit is 180, so a target 150 units from the goal passes and one 200
    // units away fails.
    return 2.0f * Data.GetCapsuleHalfHeight(true) >= static_cast<float>(FVector::Dist(Goal, Target));
}

bool UTarnwickNavigationFunctionLibrary::IsLocationReachable(const ACharacter* FromCharacter, const FVector& InEndLocation)
{
    if (!IsValid(FromCharacter))
    {
        return false;
    }
    // Start is taken at the feet, as IsCharacterReachable does for its goal, so both ends are
    // measured at ground level and not at the capsule's centre.
    const FVector Start = URZ_CharacterFunctionLibrary::GetFeetTransform(FromCharacter).GetLocation();
    UTarnwickNavGridSystemController* System = GetNavGridSystemController(FromCharacter);
    const UNavGenerationDataAsset* Asset = System ? System->FindCharacterNavGenerationData(FromCharacter) : nullptr;
    if (!IsValid(Asset))
    {
        return false;
    }
    // System can be used without another check, because Asset is valid only if System was found.
    return IsLocationReachableFrom(FromCharacter, Start, InEndLocation, Asset, System->GetOrCreateWorldGridController(Asset));
}

bool UTarnwickNavigationFunctionLibrary::IsCharacterReachable(const ACharacter* FromCharacter, const ACharacter* ToCharacter)
{
    if (!IsValid(ToCharacter))
    {
        return false;
    }
    // FromCharacter is not checked here, because IsLocationReachable does that before using it.
    return IsLocationReachable(FromCharacter, URZ_CharacterFunctionLibrary::GetFeetTransform(ToCharacter).GetLocation());
}

URZ_WorldGridController* UTarnwickNavigationFunctionLibrary::GetGridForAgent(const UNavGenerationDataAsset* Asset, const UObject* WorldContext)
{
    return NavLibraryControllerFor(WorldContext, Asset);
}

// An actor that is not a character turns into null in the cast, and the lookup is made with that
// null.
UNavGenerationDataAsset* UTarnwickNavigationFunctionLibrary::GetNavGridAgent(const AActor* Actor)
{
    UTarnwickNavGridSystemController* System = GetNavGridSystemController(Actor);
    UNavGenerationDataAsset* Asset = System ? System->FindCharacterNavGenerationData(Cast<ACharacter>(Actor)) : nullptr;
    return IsValid(Asset) ? Asset : nullptr;
}

// Does nothing, and reports nothing, when no grid system controller is found. The controller is
// created in UTarnwickPurroNavigation::BeginPlay, so agents should register after that has run.
void UTarnwickNavigationFunctionLibrary::RegisterNavGridAgent(ACharacter* Character, UNavGenerationDataAsset* Asset, const UObject* WorldContext)
{
    if (UTarnwickNavGridSystemController* System = GetNavGridSystemController(WorldContext))
    {
        System->RegisterCharacterNavGenerationData(Character, Asset);
    }
}

void UTarnwickNavigationFunctionLibrary::UnregisterNavGridAgent(const ACharacter* Character, const UObject* WorldContext)
{
    if (UTarnwickNavGridSystemController* System = GetNavGridSystemController(WorldContext))
    {
        System->UnregisterCharacter(Character);
    }
}
