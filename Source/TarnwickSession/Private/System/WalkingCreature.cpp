/*
 * Puts one tree-driven creature on the ground south of the world's start, lets it walk and sums
 * the result up in one line. RequestNavigation must come first: it fixes the ground point and asks
 * for the grid tiles that Spawn needs built. The caller either polls IsNavigationReady while the
 * world plays or calls PrepareNavigation, which requests and waits in one go. Steps that fail
 * leave their reason in Why, which Line prints as long as nothing was spawned. The sighting class
 * shares none of this state and looks for a creature in whatever world it is given.
 */
#include "System/WalkingCreature.h"

#include "AIController.h"
#include "AISystem/Components/RZ_BtCharacterComponent.h"
#include "BehaviorTree/BtInstance.h"
#include "AISystem/RZ_BtCreature.h"
#include "AISystem/TarnwickAIController.h"
#include "BehaviorTree/BtContext.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Components/CapsuleComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "HAL/PlatformProcess.h"
#include "Navigation/NavGenerationData.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavGrid.h"
#include "Navigation/TarnwickNavGridSystemController.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "RZ_PlayerStartSubsystem.h"
#include "ScriptHost.h"
#include "System/PathToLocation.h"
#include "System/TarnwickSessionReports.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace TarnwickSession
{
namespace
{
// The creature stands this far south of the start (-Y), clear of the gnomes that stand there and walk
// off along +X, and faces south: it walks away from the start as far as its tree says.
constexpr double StandOff = 400.0;
// A yaw of -90 turns the forward vector to (0, -1, 0), so ground found at Y=-400 gives a walk
// whose far end lies at Y=-2400.
const FRotator Facing(0.0, -90.0, 0.0);
// How far the grid tiles it walks on reach along its facing: its walk and some room.
constexpr double WalkReach = 2000.0;
}

bool FWalkingCreature::RequestNavigation(UWorld* World)
{
    FVector Start;
    FString Source;
    if (!World || !URZ_PlayerStartSubsystem::FindWorldStartLocation(World, Start, Source))
    {
        Why = TEXT("the world has no player start");
        return false;
    }
    UTarnwickNavGridSystemController* System = UTarnwickNavigationFunctionLibrary::GetNavGridSystemController(World);
    const TOptional<FVector> Below = GroundBelow(World, Start - FVector(0.0, StandOff, 0.0));
    // Both lookups share one exit; when both fail, the missing grid navigation is the reason
    // given.
    if (!System || !Below)
    {
        Why = System ? TEXT("no ground near the start") : TEXT("no grid navigation");
        return false;
    }
    Ground = *Below;
    UNavGenerationDataAsset* Asset = WalkerNavigation(World);
    // The grid controller keeps the asset from here on.
    Navigation = Asset;
    Grid = System->GetOrCreateWorldGridController(Asset);
    GridTiles = RequestGridTilesAround(World, Grid.Get(), Asset->GetNavGenerationData(), Ground, Ground + Facing.Vector() * WalkReach);
    // Set although the request succeeded: if the tiles are never finished, Spawn returns without
    // touching Why and Line gives this reason.
    Why = TEXT("its grid navigation is not built");
    return true;
}

bool FWalkingCreature::IsNavigationReady() const
{
    // The asset is held weakly, so this is false before any request and also once the asset has
    // gone.
    return Navigation.IsValid() && AreGridTilesBuilt(Grid.Get(), GridTiles);
}

bool FWalkingCreature::PrepareNavigation(UWorld* World, float StepSeconds)
{
    if (!RequestNavigation(World)) return false;
    int32 Tiles = 0;
    // Covers the same stretch as RequestNavigation, from the ground point to WalkReach along the
    // facing, so the tiles waited for are those the walk needs. The tile count it hands back is
    // not used.
    if (!Navigation.IsValid() || !BuildGridTilesAround(World, Grid.Get(), Navigation->GetNavGenerationData(), Ground, Ground + Facing.Vector() * WalkReach, StepSeconds, Tiles))
    {
        Why = TEXT("its grid tiles were not built in time");
        return false;
    }
    return true;
}

bool FWalkingCreature::Spawn(UWorld* World)
{
    // Why stays as the navigation steps left it, or "not placed" if none of them ran.
    if (!World || !IsNavigationReady()) return false;
    UClass* Factory = FScriptHost::Get().FindScriptClass(TEXT("UCreatureWalkTree"));
    if (!Factory)
    {
        Why = TEXT("no script tree factory UCreatureWalkTree");
        return false;
    }
    UBehaviourComponentDataAsset* Behaviour = NewObject<UBehaviourComponentDataAsset>(GetTransientPackage(), TEXT("WalkingCreatureBehaviour"));
    Behaviour->BrainKind = ERZ_BrainKind::ScriptableBehaviorTree;
    Behaviour->ScriptableBehavior = Factory;
    Behaviour->BehaviorContextFactory = UBtContextFactory::StaticClass();
    Behaviour->AIController = ATarnwickAIController::StaticClass();
    UCharacterPrimaryDataAsset* Asset = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage(), TEXT("WalkingCreatureCharacter"));
    Asset->ComponentDataAssets.Add(Behaviour);

    const double HalfHeight = GetDefault<ARZ_BtCreature>()->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
    // An actor's location is its capsule's centre, so the ground point is raised by the
    // half-height, plus 2 cm that keep the capsule from starting in the floor. A half-height of 88
    // would put the centre 90 above the ground.
    const FTransform Where(Facing, Ground + FVector(0.0, 0.0, HalfHeight + 2.0));
    // Deferred, so that the data asset and the navigation agent are in place before FinishSpawning
    // lets the creature begin play. AlwaysSpawn places it even where something overlaps the spot.
    ARZ_BtCreature* Placed = World->SpawnActorDeferred<ARZ_BtCreature>(ARZ_BtCreature::StaticClass(), Where, nullptr, nullptr,
                                                                       ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Placed)
    {
        Why = TEXT("it could not be placed");
        return false;
    }
    Placed->CharacterDataAsset = Asset;
    // Its grid navigation is known before its brain first asks for a path.
    UTarnwickNavigationFunctionLibrary::RegisterNavGridAgent(Placed, Navigation.Get(), World);
    Placed->FinishSpawning(Where);
    Creature = Placed;
    // Read back after spawning has finished, so the distance in Line counts from where the
    // creature really stood.
    PlacedAt = Placed->GetActorLocation();
    bSpawned = true;
    return true;
}

void FWalkingCreature::WalkUntilResting(FEngineLoop& Loop, float StepSeconds, double MaxSeconds)
{
    bool bMoved = false;
    // Counts game time, not real time: steps of 0.05 with a MaxSeconds of 10 give about 200 ticks.
    // StepSeconds must be above zero or the time never advances.
    for (double Seconds = 0.0; Seconds < MaxSeconds && Creature.IsValid() && !IsStopRequested(); Seconds += StepSeconds)
    {
        Loop.Tick(StepSeconds);
        FPlatformProcess::Sleep(0.0f);
        const AAIController* Controller = Cast<AAIController>(Creature->GetController());
        const bool bMoving = Controller && Controller->GetMoveStatus() != EPathFollowingStatus::Idle;
        // Being idle ends the walk only after movement has been seen, since the brain may need
        // some ticks before its first move. A creature that never moves uses up MaxSeconds.
        if (bMoved && !bMoving) return;
        bMoved = bMoved || bMoving;
    }
}

FString FWalkingCreature::Line() const
{
    if (!bSpawned) return FString::Printf(TEXT("Creatures: none (%s)"), *Why);
    const ARZ_BtCreature* Placed = Creature.Get();
    const int32 Running = Placed && Placed->BehaviourTreeBrain && Placed->BehaviourTreeBrain->IsRunning() ? 1 : 0;
    // Height is left out and centimetres become metres: 1240 units across the ground print as 12.4
    // m. A creature that has since gone still counts as spawned, with 0 brains running and 0.0 m
    // moved.
    const double Moved = Placed ? FVector::Dist2D(Placed->GetActorLocation(), PlacedAt) / 100.0 : 0.0;
    return FString::Printf(TEXT("Creatures: 1 spawned, %d brain%s running, moved %.1f m"), Running, Running == 1 ? TEXT("") : TEXT("s"), Moved);
}
}

namespace TarnwickSession
{
void FWalkingCreatureSighting::Watch(UWorld* World)
{
    // A null world leaves bSeen unset, so this can be called again and again until a world with a
    // creature turns up; after the first sighting it does nothing.
    if (bSeen || !World) return;
    for (TActorIterator<ARZ_BtCreature> It(World); It; ++It)
    {
        if (!IsValid(*It)) continue;
        const FVector At = It->GetActorLocation();
        PrintLine("Walking creature first seen at X=%.0f Y=%.0f Z=%.0f", At.X, At.Y, At.Z);
        bSeen = true;
        return;
    }
}
}
