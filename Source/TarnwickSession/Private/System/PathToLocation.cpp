/*
 * Finds a walkable path from the world's player start to the nearest placed location, has a
 * creature walk it and puts the results into lines of text. Both ends are first dropped onto the
 * ground. The grid tiles around them are then requested and built by ticking the navigation alone,
 * since the search needs finished tiles. After the search, a temporary character with an AI
 * controller follows the path in world ticks. A step that fails ends the run with a line that
 * gives the reason. Distances are in world units of one centimetre and become metres only in the
 * text.
 */
#include "System/PathToLocation.h"

#include "AIController.h"
#include "AISystem/TarnwickAIController.h"
#include "Components/CapsuleComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "Navigation/NavGenerationData.h"
#include "Navigation/RZ_PathFollowingComponent.h"
#include "Navigation/PathPlanTypes.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavGrid.h"
#include "Navigation/TarnwickNavGridSystemController.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "Navigation/TarnwickPurroNavigation.h"
#include "Navigation/TarnwickTile.h"
#include "Async/TaskGraphInterfaces.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "RZ_Location.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_PlayerStartSubsystem.h"
#include "System/TarnwickSessionReports.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <algorithm>
#include <cmath>

namespace TarnwickSession
{
namespace
{
// The analysis of one grid tile takes a good part of a second on one thread: give the whole box this
// long before answering without a path.
constexpr double MaxGridSeconds = 300.0;

// Picks the location closest to Start on the map plane; height is ignored. Returns null when the
// world has no locations subsystem or no location is placed.
URZ_Location* NearestLocation(UWorld* World, const FVector& Start)
{
    URZ_LocationsWorldSubsystem* Locations = URZ_LocationsWorldSubsystem::Get(World);
    if (!Locations)
    {
        return nullptr;
    }
    TArray<URZ_Location*> Placed;
    Locations->GetAllLocations(Placed);
    URZ_Location* Best = nullptr;
    double BestDistance = 0.0;
    for (URZ_Location* Location : Placed)
    {
        if (!Location)
        {
            continue;
        }
        // Squared distances order the locations just as plain ones do, without a square root.
        // BestDistance is squared as well, so the two can be compared.
        const double Distance = FVector::DistSquared2D(Location->GetWorldPosition(), Start);
        // Ties go to the smaller name, so the answer does not depend on the registry's order.
        if (!Best || Distance < BestDistance || (Distance == BestDistance && Location->GetName() < Best->GetName()))
        {
            Best = Location;
            BestDistance = Distance;
        }
    }
    return Best;
}

// Walks a creature from the path's start to its end with its AI controller's own move (the engine's move request, whose
// path the world's grid navigation plans for the creature's navigation data) and the game's steering, and says how far it
// walked and whether it got there.
FString WalkCreatureAlong(UWorld* World, const FRZ_TilePath& Path, double PathMeters, UNavGenerationDataAsset* Asset, float StepSeconds)
{
    TArray<FVector> Points;
    for (const FTilePathPoint& Point : Path.Points) Points.Add(Point.Location);
    FActorSpawnParameters Params;
    // Spawning must not fail because something overlaps the start point, which lies right on the
    // ground.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    // The path needs at least one point, because its first and last points are read without a
    // check.
    ACharacter* Creature = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), Points[0], FRotator::ZeroRotator, Params);
    ATarnwickAIController* Brain =
        World->SpawnActor<ATarnwickAIController>(ATarnwickAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
    URZ_PathFollowingComponent* Following = Brain ? Cast<URZ_PathFollowingComponent>(Brain->GetPathFollowingComponent()) : nullptr;
    if (!Creature || !Following) return TEXT("Creature walk: none (no creature could be placed)");
    const double HalfHeight = Creature->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
    // An actor's location is the centre of its capsule, while path points lie on the ground. A
    // half height of 88 puts the centre 90 above the point, so the creature starts with its feet
    // just clear of the floor.
    Creature->SetActorLocation(Points[0] + FVector(0.0, 0.0, HalfHeight + 2.0));
    Brain->Possess(Creature);
    Creature->GetCharacterMovement()->bUseAccelerationForPaths = true;
    // The creature is registered before the move is requested, so that the move can be planned
    // with this navigation data. The matching call after the walk has to run while the creature
    // still exists.
    UTarnwickNavigationFunctionLibrary::RegisterNavGridAgent(Creature, Asset, World);

    TOptional<FPathFollowingResult> Ended;
    // The listener is added before MoveTo, so a move that ends within that call is noticed too. It
    // writes to a local by reference, and the controller is destroyed before this function
    // returns.
    Following->OnRequestFinished.AddLambda([&Ended](FAIRequestID, const FPathFollowingResult& Result) { Ended = Result; });
    FAIMoveRequest Request(Points.Last());
    Request.AcceptanceRadius = Asset->DefaultAcceptableRadius;
    const FAIRequestID Id = Brain->MoveTo(Request).MoveId;
    // Time enough to walk the path slowly, and then some.
    const double MaxSeconds = PathMeters + 30.0;
    double Walked = 0.0;
    FVector Last = Creature->GetActorLocation();
    // Seconds counts simulated time, not the clock. A path of 50 m allows 80 seconds, which is
    // about 800 ticks at a step of 0.1. A refused move has no valid id and skips the loop.
    for (double Seconds = 0.0; Id.IsValid() && !Ended && Seconds < MaxSeconds && !IsStopRequested(); Seconds += StepSeconds)
    {
        World->Tick(LEVELTICK_All, StepSeconds);
        const FVector Now = Creature->GetActorLocation();
        // This adds up the real movement of each tick, height included, so detours make it longer
        // than the path.
        Walked += FVector::Dist(Last, Now);
        Last = Now;
    }
    const FVector Feet = Creature->GetActorLocation() - FVector(0.0, 0.0, HalfHeight);
    // The rest is measured on the plane to the last path point, so a step or slope under the
    // creature does not count as distance left.
    const double Left = FVector::Dist2D(Feet, Points.Last()) / 100.0;
    UTarnwickNavigationFunctionLibrary::UnregisterNavGridAgent(Creature, World);
    Brain->UnPossess();
    Brain->Destroy();
    Creature->Destroy();
    FString Outcome;
    // The order matters: Ended may only be read once it is set, so a refused move and a missing
    // result are dealt with before its code.
    if (!Id.IsValid()) Outcome = TEXT("did not arrive: the move was refused");
    else if (!Ended) Outcome = FString::Printf(TEXT("did not arrive: still walking after %.0f s, %.1f m short"), MaxSeconds, Left);
    else if (Ended->Code == EPathFollowingResult::Success) Outcome = TEXT("arrived");
    else Outcome = FString::Printf(TEXT("did not arrive: %s %.1f m short"), Ended->Code == EPathFollowingResult::Blocked ? TEXT("blocked") : TEXT("stopped"), Left);
    return FString::Printf(TEXT("Creature walk: %.1f m walked of the %.1f m path, %s"), Walked / 100.0, PathMeters, *Outcome);
}

// Adds up the straight pieces between neighbouring points, height included. Points at (0,0,0),
// (300,0,0) and (300,400,0) give 300 + 400 = 700 units, or 7 m. A path with one point or none has
// length 0.
double PathLength(const FRZ_TilePath& Path)
{
    double Length = 0.0;
    for (int32 I = 1; I < Path.Points.Num(); ++I)
    {
        Length += FVector::Dist(Path.Points[I - 1].Location, Path.Points[I].Location);
    }
    return Length;
}
}

// Traces straight down past At and returns the first static object hit, or nothing. The trace
// starts far above the point, so a point inside a building gives its roof and not its floor. For a
// height of 500 it runs from 100500 down to -99500. World must not be null.
TOptional<FVector> GroundBelow(UWorld* World, const FVector& At)
{
    constexpr double Reach = 100000.0;
    FHitResult Hit;
    if (!World->LineTraceSingleByObjectType(Hit, FVector(At.X, At.Y, At.Z + Reach), FVector(At.X, At.Y, At.Z - Reach),
                                            FCollisionObjectQueryParams(FCollisionObjectQueryParams::AllStaticObjects)) ||
        !Hit.IsValidBlockingHit())
    {
        return {};
    }
    return Hit.Location;
}

UNavGenerationDataAsset* WalkerNavigation(UWorld* World)
{
    static const FName Name(TEXT("WalkerNavigation"));
    // The asset lives in the world's navigation system (whose grid controller keeps it from the
    // first request on); without one, a new asset of its own plans nothing anyway.
    UTarnwickNavGridSystemController* System = UTarnwickNavigationFunctionLibrary::GetNavGridSystemController(World);
    if (System)
    {
        // A repeated call gets the same asset back. The grid controller is looked up by asset, so
        // a new one each time would not find the tiles built before.
        if (UNavGenerationDataAsset* Made = FindObjectFast<UNavGenerationDataAsset>(System, Name)) return Made;
    }
    UObject* Outer = System ? static_cast<UObject*>(System) : GetTransientPackage();
    // The fixed name is what the lookup above finds. In the shared transient package the name has
    // to be unique, because a second object with the same name and outer would take the place of
    // the first.
    UNavGenerationDataAsset* Asset = NewObject<UNavGenerationDataAsset>(Outer, System ? Name : MakeUniqueObjectName(Outer, UNavGenerationDataAsset::StaticClass(), Name));
    FNavGenerationData& Data = Asset->EditNavGenerationData();
    // Only the collision profile and the shapes of the traces are set here. The grid and tile
    // sizes that the functions below use stay at the asset's defaults.
    Data.CollisionProfile = FName(TEXT("BlockAll"));
    UNavGenerationDataTraceProfiles* Profiles = NewObject<UNavGenerationDataTraceProfiles>(Asset, TEXT("TraceProfiles"));
    Profiles->Profiles.OctreeOverlapProfile.ShapeType = ETraceShape::Box;
    Profiles->Profiles.NeighborTraceProfile.ShapeType = ETraceShape::Sphere;
    Profiles->Profiles.SurfaceTraceProfile.ShapeType = ETraceShape::Sphere;
    Profiles->Profiles.CharacterCapsuleOverlapProfile.ShapeType = ETraceShape::Capsule;
    Profiles->Profiles.GridConnectionProfile.ShapeType = ETraceShape::Capsule;
    Data.TraceProfiles = Profiles;
    return Asset;
}

// Asks the controller for each grid tile in a box around both ends, but only at the heights where
// ground was found. The tiles are built later; the weak pointers returned let the caller follow
// them without keeping them alive.
TArray<TWeakObjectPtr<UTarnwickNavGrid>> RequestGridTilesAround(UWorld* World, URZ_WorldGridController* Controller, const FNavGenerationData& Data,
                                                                const FVector& Start, const FVector& Goal)
{
    const FTarnwickTile A = UTileFunctionLibrary::GetGridTileByWorld(Start, Data.GridSize, Data.TileSize);
    const FTarnwickTile B = UTileFunctionLibrary::GetGridTileByWorld(Goal, Data.GridSize, Data.TileSize);
    TArray<TWeakObjectPtr<UTarnwickNavGrid>> Grids;
    const double Edge = Data.GetGridTileEdge();
    constexpr double Below = 100.0;
    constexpr double Headroom = 300.0;
    // The box reaches one tile past both ends on each side, which leaves room for a path that has
    // to go around something. With the ends at X 2 and 4, columns 1 to 5 are requested. The min
    // and max make the order of start and goal irrelevant.
    for (int32 X = std::min(A.X, B.X) - 1; X <= std::max(A.X, B.X) + 1; ++X)
    {
        for (int32 Y = std::min(A.Y, B.Y) - 1; Y <= std::max(A.Y, B.Y) + 1; ++Y)
        {
            TOptional<int32> Low;
            TOptional<int32> High;
            for (const FVector2D& At : {FVector2D(0.5, 0.5), FVector2D(0.0, 0.0), FVector2D(1.0, 0.0), FVector2D(0.0, 1.0), FVector2D(1.0, 1.0)})
            {
                // Tile X covers X * Edge to (X + 1) * Edge. With an edge of 1000, the centre of
                // tile 2 is sampled at 2500 and its corners at 2000 and 3000. A column on a slope
                // thus gets the heights of its whole area and not just of its middle.
                const FVector Sample((X + At.X) * Edge, (Y + At.Y) * Edge, Start.Z);
                if (const TOptional<FVector> Ground = GroundBelow(World, Sample))
                {
                    // The range is widened below and above the ground, so ground close to a tile's
                    // floor or ceiling brings in the neighbouring tile as well. Ground at 800 asks
                    // for the tiles that hold heights 700 to 1100.
                    const int32 L = UTileFunctionLibrary::GetGridTileByWorld(*Ground - FVector(0.0, 0.0, Below), Data.GridSize, Data.TileSize).Z;
                    const int32 H = UTileFunctionLibrary::GetGridTileByWorld(*Ground + FVector(0.0, 0.0, Headroom), Data.GridSize, Data.TileSize).Z;
                    Low = Low ? std::min(*Low, L) : L;
                    High = High ? std::max(*High, H) : H;
                }
            }
            // Low and High are set together. Where none of the five samples hit ground, High is
            // unset and the column requests nothing.
            for (int32 Z = Low ? *Low : 0; High && Z <= *High; ++Z)
            {
                // A tile for which the controller returns no grid is left out of the list, so it
                // is not waited for.
                if (UTarnwickNavGrid* Grid = Controller->GetOrCreateNavGridByTile(FTarnwickTile(X, Y, Z), 0))
                {
                    Grids.Add(Grid);
                }
            }
        }
    }
    return Grids;
}

// A grid that has been destroyed since the request counts as not built.
int32 CountBuiltGridTiles(const TArray<TWeakObjectPtr<UTarnwickNavGrid>>& Grids)
{
    return static_cast<int32>(std::count_if(Grids.begin(), Grids.end(), [](const TWeakObjectPtr<UTarnwickNavGrid>& Grid) { return Grid.IsValid() && Grid->IsGenerated(); }));
}

// Besides the listed grids being generated, the controller must have no task running and none
// queued, so the search does not start while grid work is still going on. With an empty list only
// the controller's state decides.
bool AreGridTilesBuilt(const URZ_WorldGridController* Controller, const TArray<TWeakObjectPtr<UTarnwickNavGrid>>& Grids)
{
    return Controller && CountBuiltGridTiles(Grids) == Grids.Num() && !Controller->IsWorldGridTaskRunning() && Controller->GetNumGridTasksQueued() == 0;
}

// Requests the tiles and blocks until they are built, the time limit is reached or a stop is
// requested. Returns whether they are all built.
bool BuildGridTilesAround(UWorld* World, URZ_WorldGridController* Controller, const FNavGenerationData& Data, const FVector& Start, const FVector& Goal,
                          float StepSeconds, int32& OutTiles)
{
    const double Started = FPlatformTime::Seconds();
    const TArray<TWeakObjectPtr<UTarnwickNavGrid>> Grids = RequestGridTilesAround(World, Controller, Data, Start, Goal);
    // Only the navigation runs meanwhile: the world's clock, timers and autosave wait.
    UTarnwickPurroNavigation* Navigation = UTarnwickNavigationFunctionLibrary::GetPurroNavigation(World);
    // A step this long says what it is doing, every couple of seconds.
    constexpr double ProgressEverySeconds = 2.0;
    double NextProgress = Started + ProgressEverySeconds;
    while (!AreGridTilesBuilt(Controller, Grids) && FPlatformTime::Seconds() - Started < MaxGridSeconds && !IsStopRequested())
    {
        Navigation->TickComponent(StepSeconds, LEVELTICK_All, nullptr);
        // This loop holds the game thread, so work that other threads hand back to it would wait
        // until the loop ends if it were not run here.
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        FPlatformProcess::Sleep(0.001f);
        if (const double Now = FPlatformTime::Seconds(); Now >= NextProgress)
        {
            PrintLine("Building navigation for the path: %d of %d tiles", CountBuiltGridTiles(Grids), Grids.Num());
            NextProgress = Now + ProgressEverySeconds;
        }
    }
    // The number of requested tiles is given even when the build did not finish.
    OutTiles = Grids.Num();
    // The loop can also end by timeout or stop, so the state is checked once more instead of being
    // taken as done.
    return AreGridTilesBuilt(Controller, Grids);
}

// Line is filled on every return, with either the path or the reason why there is none. Timing
// stays empty until a search has run, and Walk until a valid plan was found.
FPathToLocation FindPathToNearestLocation(UWorld* World, float StepSeconds)
{
    FPathToLocation Out;
    FVector StartPoint;
    FString StartSource;
    if (!World || !URZ_PlayerStartSubsystem::FindWorldStartLocation(World, StartPoint, StartSource))
    {
        Out.Line = TEXT("Path to a location: none (the world has no player start)");
        return Out;
    }
    const URZ_Location* Location = NearestLocation(World, StartPoint);
    if (!Location)
    {
        Out.Line = TEXT("Path to a location: none (no location is placed)");
        return Out;
    }
    const FString Name = Location->GetName();
    UTarnwickNavGridSystemController* System = UTarnwickNavigationFunctionLibrary::GetNavGridSystemController(World);
    // The start point and the location may float above the ground or lie below it, and the tiles
    // are chosen by ground height, so both are first moved onto the surface.
    const TOptional<FVector> Start = GroundBelow(World, StartPoint);
    const TOptional<FVector> Goal = GroundBelow(World, Location->GetWorldPosition());
    if (!System || !Start || !Goal)
    {
        Out.Line = FString::Printf(TEXT("Path to %s: none (%s)"), *Name, System ? TEXT("no ground under the start or the location") : TEXT("no grid navigation"));
        return Out;
    }

    UNavGenerationDataAsset* Asset = WalkerNavigation(World);
    URZ_WorldGridController* Controller = System->GetOrCreateWorldGridController(Asset);
    // A reference into the asset, so it is valid only as long as the asset lives.
    const FNavGenerationData& Data = Asset->GetNavGenerationData();
    const double Started = FPlatformTime::Seconds();
    int32 GridCount = 0;
    const bool bBuilt = BuildGridTilesAround(World, Controller, Data, *Start, *Goal, StepSeconds, GridCount);
    const double Built = FPlatformTime::Seconds();
    if (!bBuilt)
    {
        Out.Line = FString::Printf(TEXT("Path to %s: none (its grid tiles were not built in %.0f s)"), *Name, MaxGridSeconds);
        return Out;
    }

    // The location's origin may lie under or on its buildings: walk to the nearest ground the grids hold.
    const TOptional<FVector> From = Controller->FindClosestWalkableLocation(*Start);
    const TOptional<FVector> To = Controller->FindClosestWalkableLocation(*Goal);
    EPathPlanRequestResult GridResult = EPathPlanRequestResult::Failed_Invalid;
    // Where no walkable place was found near an end, the plain ground point is used, and the
    // search itself decides whether it can be reached.
    const FPathPlan Plan = UTarnwickNavigationFunctionLibrary::TryFindPath(World, From ? *From : *Start, To ? *To : *Goal, Asset, Controller, &GridResult);
    const double Queried = FPlatformTime::Seconds();
    // The query time also covers the two lookups of walkable ground, since Built is read before
    // them. The build time runs from before the tiles were requested.
    Out.Timing = FString::Printf(TEXT("Path query: %.2f ms, after %d grid tiles built in %.2f s"), (Queried - Built) * 1000.0, GridCount,
                                 Built - Started);
    if (!Plan.IsValid())
    {
        Out.Line = FString::Printf(TEXT("Path to %s: none (the search answered %d)"), *Name, static_cast<int32>(GridResult));
        return Out;
    }
    // A partial path still counts as a result: its tiles and length are reported, with a mark that
    // it stops short of the goal.
    Out.Line = FString::Printf(TEXT("Path to %s: %d tiles, %.1f m%s"), *Name, Plan.TilePath.GetTileOrder().Num(), PathLength(Plan.TilePath) / 100.0,
                               Plan.TilePath.bIsCompletePath ? TEXT("") : TEXT(" (partial)"));
    // The creature walks to the last point of the path, so after a partial path "arrived" means
    // the end of that path and not the location.
    Out.Walk = WalkCreatureAlong(World, Plan.TilePath, PathLength(Plan.TilePath) / 100.0, Asset, StepSeconds);
    return Out;
}
}
