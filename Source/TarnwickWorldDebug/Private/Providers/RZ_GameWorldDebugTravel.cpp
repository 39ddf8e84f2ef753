// Debug travel: the game's answer to the debugger's fast travel. A map position becomes a place to
// stand (a loaded floor, else the terrain of the main voxel world), which the player controller's
// fast-travel component then travels to; the debugger learns that the travel was handed on, not
// when the player arrives.

#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Components/CapsuleComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Player/RZ_PlayerFastTravelComponent.h"
#include "Providers/RZ_GameWorldDebugActions.h"
#include "Providers/RZ_GameWorldDebugTravel.h"
#include "Utils/RZ_CharacterPlacement.h"
#include "VoxelSubsystem.h"
#include "VoxelWorld.h"

#include <cmath>

namespace
{
const TCHAR* const RequestedText = TEXT("Travel requested; arrival is not tracked.");
const TCHAR* const CancelledText = TEXT("Travel cancelled: player or world changed.");
// How far above and below the pawn's height a floor is looked for.
constexpr double FloorSearchDistance = 500000.0;
// The voxel kit's gradient step of the terrain query.
constexpr double TerrainQueryStep = 100.0;
// Added above the terrain height, and again above the teleport spot, so that the capsule does not
// start in contact with the ground.
constexpr double TerrainClearance = 5.0;

FString VectorText(const FVector& V)
{
    return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), V.X, V.Y, V.Z);
}

// Gives null for a null controller as well as for one without the component, so callers need a
// single check.
URZ_PlayerFastTravelComponent* FindFastTravel(const APlayerController* Controller)
{
    return Controller ? Controller->FindComponentByClass<URZ_PlayerFastTravelComponent>() : nullptr;
}

// Hands the place to the component's reliable call to the owning client, which runs the travel.
void TriggerFastTravel(URZ_PlayerFastTravelComponent* FastTravel, const FVector& Location, const FRZ_TravelOptions& Options)
{
    // The component's sender keeps the destination as one the server issued (a remote player's
    // client may only move there) and sends the reflected call with both parameters.
    FastTravel->TriggerFastTravel(Location, Options);
}

}

FRZ_PendingTerrainTravel::FRZ_PendingTerrainTravel(APlayerController* InController, APawn* InPawn, const FVector2D& InDestination,
                                                   const FRZ_TravelOptions& InOptions, FTravelDone InOnDone)
    : Controller(InController), Pawn(InPawn), Destination(InDestination), Options(InOptions), OnDone(MoveTemp(InOnDone))
{
}

// Answers for a query that was dropped. After Complete the callback is empty and nothing more is
// sent.
FRZ_PendingTerrainTravel::~FRZ_PendingTerrainTravel()
{
    if (!OnDone) return;
    // Dropped: the callers are game-thread code, so the answer goes there.
    if (IsInGameThread())
    {
        OnDone(false, CancelledText);
        return;
    }
    // The callback is moved into the task and this is not captured, because the object is gone by
    // the time the task runs.
    AsyncTask(ENamedThreads::GameThread, [Done = MoveTemp(OnDone)]() {
        if (Done) Done(false, CancelledText);
    });
}

// Answers the request with the outcome of Run. A second call finds no callback and returns.
void FRZ_PendingTerrainTravel::Complete(const FVoxelQueryResults& Results)
{
    if (!OnDone) return;
    const FOutcome Outcome = Run(Results);
    // The callback is taken out of the member before it is called, so neither a nested Complete
    // nor the destructor can answer again.
    const FTravelDone Done = MoveTemp(OnDone);
    OnDone = nullptr;
    if (Done) Done(Outcome.bSuccess, Outcome.Message);
}

// Turns the terrain height into a standing place and starts the travel. It sends no answer itself:
// each way out returns an outcome, which Complete passes on.
FRZ_PendingTerrainTravel::FOutcome FRZ_PendingTerrainTravel::Run(const FVoxelQueryResults& Results) const
{
    APlayerController* LiveController = Controller.Get();
    APawn* LivePawn = Pawn.Get();
    UWorld* World = LiveController ? LiveController->GetWorld() : nullptr;
    // Time has passed since the request, so its conditions are checked again. A player who has
    // respawned has another pawn, and the travel is then cancelled, not applied to the new one.
    if (!LiveController || !LivePawn || LiveController->GetPawn() != LivePawn || !IsWorldDebugEnabled() || !World || World->IsTearingDown())
    {
        return {false, CancelledText};
    }
    const bool bValid = Results.Num() > 0;
    // Only one point was queried, so the first result is the one wanted. The finite check below is
    // needed besides the range check, because a NaN compares false with any limit.
    const float Height = bValid ? Results[0].Value : 0.0f;
    if (!bValid || !std::isfinite(Height) || std::fabs(Height) > RZ_CharacterPlacement::MaxCoordinate)
    {
        return {false, TEXT("Terrain height query failed.")};
    }
    URZ_PlayerFastTravelComponent* FastTravel = FindFastTravel(LiveController);
    if (!FastTravel) return {false, TEXT("Travel component unavailable.")};

    float Radius = 0.0f;
    float HalfHeight = 0.0f;
    RZ_CharacterPlacement::GetPlacementCylinder(LivePawn, Radius, HalfHeight);
    // The target is the capsule's centre, not its feet: height 1200 with half-height 90 gives 1200
    // + 90 + 5 = 1295.
    const double Z = static_cast<double>(Height + HalfHeight) + TerrainClearance;
    FVector Spot(Destination.X, Destination.Y, Z);
    const USceneComponent* Root = LivePawn->GetRootComponent();
    const FRotator Rotation = Root ? Root->GetComponentRotation() : FRotator::ZeroRotator;
    UWorld* PawnWorld = LivePawn->GetWorld();
    // Spot is passed in as the wanted place and comes back adjusted. Starting from 1295, a
    // returned height of 1310 makes the candidate 1315, while 1280 would give 1285 and so leaves
    // it at 1295.
    if (!PawnWorld || !PawnWorld->FindTeleportSpot(LivePawn, Spot, Rotation))
    {
        return {false, FString::Printf(TEXT("No collision-free teleport spot near %s for %s."), *VectorText(FVector(Destination.X, Destination.Y, Z)),
                                       *LivePawn->GetName())};
    }
    // Only the height the teleport spot found counts, never a sideways shift.
    const FVector Candidate(Destination.X, Destination.Y, std::fmax(Spot.Z + TerrainClearance, Z));
    // The candidate differs from the spot just found, in height and perhaps sideways, so the
    // capsule is tested again at the exact place.
    const TOptional<FVector> Placement = RZ_CharacterPlacement::TestCapsuleAtLocation(LivePawn, Candidate);
    if (!Placement.IsSet())
    {
        return {false, FString::Printf(TEXT("Capsule blocked at %s (radius=%.1f, half-height=%.1f)."), *VectorText(Candidate), Radius, HalfHeight)};
    }
    TriggerFastTravel(FastTravel, Placement.GetValue(), Options);
    return {true, RequestedText};
}

// Requires authority over the controller, because the destination has to be issued by the server,
// and also a pawn and a fast-travel component.
bool URZ_GameWorldDebugActions::CanQuickTravel(APlayerController* Controller) const
{
    return Controller && Controller->GetLocalRole() == ROLE_Authority && Controller->GetPawn() && FindFastTravel(Controller);
}

// Returns false only when travel is not possible at all, and then OnDone is not called. True means
// that the request was taken on and is answered through OnDone, at once or after the terrain
// query, even if the answer is a failure.
bool URZ_GameWorldDebugActions::RequestQuickTravel(APlayerController* Controller, const FVector2D& Destination, bool bSkipLoading,
                                                   TFunction<void(bool bSuccess, const FString& Message)> OnDone)
{
    if (!CanQuickTravel(Controller)) return false;
    // Refers to the OnDone parameter, so it must not be used once OnDone has been moved into the
    // pending travel.
    const auto Answer = [&OnDone](bool bSuccess, const FString& Message) {
        if (OnDone) OnDone(bSuccess, Message);
    };
    FRZ_TravelOptions Options;
    // Skipping the loading turns off both the fade and the wait for PCG.
    Options.bFade = !bSkipLoading;
    Options.bWaitForPCG = !bSkipLoading;

    APawn* Pawn = Controller->GetPawn();
    const USceneComponent* Root = Pawn->GetRootComponent();
    // The map gives no height, so the search is centred on the pawn: from 2000 it covers -498000
    // to 502000. A pawn without a root component searches around 0.
    const double Z0 = Root ? Root->GetComponentLocation().Z : 0.0;
    const FVector Start(Destination.X, Destination.Y, Z0);
    FRZ_FloorSearchExtent Search;
    Search.Above = FloorSearchDistance;
    Search.Below = FloorSearchDistance;
    Search.Radius = 0.0;
    // A loaded floor wins over the terrain and needs no query, so this path answers before the
    // function returns.
    if (const TOptional<FVector> Floor = RZ_CharacterPlacement::FindFloorPlacement(Pawn, Start, Search))
    {
        TriggerFastTravel(FindFastTravel(Controller), Floor.GetValue(), Options);
        Answer(true, RequestedText);
        return true;
    }

    AVoxelWorld* MainWorld = nullptr;
    UWorld* World = Controller->GetWorld();
    for (TActorIterator<AVoxelWorld> It(World); World && It; ++It)
    {
        AVoxelWorld* Candidate = *It;
        if (Candidate->IsActorBeingDestroyed() || !Candidate->ActorHasTag(FName(TEXT("MainWorld")))) continue;
        // A second tagged world makes the target ambiguous. The request fails instead of depending
        // on the order in which actors are visited.
        if (MainWorld)
        {
            Answer(false, TEXT("More than one MainWorld terrain."));
            return true;
        }
        MainWorld = Candidate;
    }
    const UVoxelLayerStack* Stack = MainWorld ? MainWorld->LayerStack.Get() : nullptr;
    // The height is read from the last layer of the stack, so an empty stack or a null last entry
    // ends the request here.
    if (!Stack || Stack->Layers.IsEmpty() || !Stack->Layers.Last())
    {
        Answer(false, TEXT("No loaded floor or MainWorld height layer at this map position."));
        return true;
    }

    const UVoxelLayer* Layer = Stack->Layers.Last();
    const TSharedPtr<const FVoxelTerrain> Terrain = MainWorld->GetTerrain();
    // Without a terrain object an empty query takes its place, so the request still gets its
    // answer through the pending travel.
    TFuture<FVoxelQueryResults> Query = Terrain ? Terrain->QueryAsync(Layer, TArray<FVector>{Start}, {}, TerrainQueryStep, EVoxelFutureThread::GameThread)
                                                : MakeEmptyVoxelQuery(EVoxelFutureThread::GameThread);
    TSharedPtr<FRZ_PendingTerrainTravel> Pending = MakeShared<FRZ_PendingTerrainTravel>(Controller, Pawn, Destination, Options, MoveTemp(OnDone));
    // The continuation holds the only reference to the pending travel. If the query is dropped,
    // the continuation goes with it and the destructor sends the cancelled answer.
    Query.Next([Pending = MoveTemp(Pending)](FVoxelQueryResults Results) { Pending->Complete(Results); });
    return true;
}
