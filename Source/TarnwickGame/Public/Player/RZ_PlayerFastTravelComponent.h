#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "RZ_TaskHandle.h"

class APawn;
class APlayerController;
class URZ_TasksCollection;

// How one fast travel runs: fade the camera out first; keep the waits for procedural generation
// in the task list.
struct FRZ_TravelOptions
{
    DECLARE_STRUCT(FRZ_TravelOptions)

    bool bFade = true;
    bool bWaitForPCG = true;
};

DECLARE_MULTICAST_DELEGATE(FRZ_OnFastTravelFinished);
DECLARE_MULTICAST_DELEGATE(FRZ_OnFastTravelFailed);

// Moves the player's pawn far away as a short loading sequence: the owning client fades out, the
// server puts the pawn on a floor at the destination, the owning client runs a task collection and
// fades in again. Requests queue and run strictly one after the other.
//
// The server moves a remote player only to a destination it issued to that player (TriggerFastTravel
// called on the server) or to a known travel point (a registered player start or one of
// KnownTravelPoints) inside the world's bounds. A request the server cannot serve (refused, or no
// pawn) still finishes on the client, so the queue moves on, and is reported through
// OnFastTravelFailedDelegate before the finish.
class URZ_PlayerFastTravelComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_PlayerFastTravelComponent, UActorComponent)

public:
    // How close a requested location must be to an issued or known one, in centimetres.
    static constexpr double DestinationTolerance = 1.0;
    // How many issued destinations the server keeps for a player at most.
    static constexpr int32 MaxIssuedDestinations = 16;

    URZ_PlayerFastTravelComponent();

    // Reliable to the owning client: queues a request.
    void TriggerFastTravel(const FVector& InFastTravelLocation, const FRZ_TravelOptions& Options);
    void TriggerFastTravel_Implementation(const FVector& InFastTravelLocation, const FRZ_TravelOptions& Options);
    // Reliable to the server: moves the pawn.
    void PerformFastTravelMovement(const FVector& NewLocation);
    void PerformFastTravelMovement_Implementation(const FVector& NewLocation);
    // Reliable to the owning client: runs the task collection.
    void TriggerFastTravelTasks();
    void TriggerFastTravelTasks_Implementation();
    // Reliable to the owning client: the server could not serve the current request.
    void ClientFastTravelFailed();
    void ClientFastTravelFailed_Implementation();

    void OnInitialCameraFadeFinished();
    void OnFastTravelTasksFinished(FRZ_TaskHandle InTaskHandle);
    void StartFastTravelTasks();

    int32 GetQueuedRequestCount() const { return Requests.Num(); }
    bool DidLastFastTravelSucceed() const { return bLastFastTravelSucceeded; }

    TObjectPtr<APlayerController> PlayerController;
    TObjectPtr<APawn> PlayerPawn;
    TObjectPtr<URZ_TasksCollection> FastTravelTasksCollection;
    float CameraFadeDuration = 2.0f;
    FVector CurrentFastTravelLocation = FVector::ZeroVector;
    // Further places (besides the registered player starts) a client may travel to on its own.
    TArray<FVector> KnownTravelPoints;
    FRZ_OnFastTravelFinished OnFastTravelFinishedDelegate;
    FRZ_OnFastTravelFailed OnFastTravelFailedDelegate;

private:
    struct FRequest
    {
        FVector Destination;
        FRZ_TravelOptions Options;
    };
    void StartNextRequest();
    void StartMovement();
    // Whether the server may move a remote player to Location (an issued destination is used up).
    bool AcceptDestination(const FVector& Location);
    // The server's side of a failed request.
    void ReportFailure(const TCHAR* Reason, const FVector& Location);
    // The client's end of a request, with or without the move.
    void FinishCurrentRequest();

    TArray<FRequest> Requests;
    // Destinations the server sent to the owning client, not yet travelled to (server only).
    TArray<FVector> IssuedDestinations;
    bool bLastFastTravelSucceeded = true;
};
