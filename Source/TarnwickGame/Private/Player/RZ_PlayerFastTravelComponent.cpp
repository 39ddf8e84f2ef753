/*
 * Moves a player to a distant place in steps that pass between the player's machine and the
 * server, one request at a time. The player's side queues requests, fades the camera out and asks
 * for the move; the server checks the destination, places the pawn and has the player's side run
 * the follow-up tasks. When they end, the camera fades in and the next request starts. A refused
 * move ends in the same closing step, so the queue goes on. For a server's own local player the
 * steps are direct calls.
 */
#include "Player/RZ_PlayerFastTravelComponent.h"

#include "Character/RZ_PlayerCameraManager.h"
#include "Components/CapsuleComponent.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerStart.h"
#include "MeshBlendActivatorSubsystem.h"
#include "RZ_PlayerStartSubsystem.h"
#include "RZ_TasksCollection.h"
#include "RZ_TasksSubsystem.h"
#include "RZ_WorldDeveloperSettings.h"
#include "TarnwickGameLog.h"
#include "TaskSystem/RZ_WaitForAllPCGTasks_Task.h"
#include "TimerManager.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"
#include "Utils/RZ_CharacterPlacement.h"

IMPLEMENT_STRUCT(FRZ_TravelOptions)
    .Property("bFade", &ThisStruct::bFade, CPF_Edit | CPF_BlueprintVisible)
    .Property("bWaitForPCG", &ThisStruct::bWaitForPCG, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_CLASS(URZ_PlayerFastTravelComponent)
    .Property("PlayerController", &ThisClass::PlayerController, CPF_BlueprintVisible)
    .Property("PlayerPawn", &ThisClass::PlayerPawn, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("FastTravelTasksCollection", &ThisClass::FastTravelTasksCollection, CPF_Edit)
    .Property("CameraFadeDuration", &ThisClass::CameraFadeDuration, CPF_Edit)
    .Property("CurrentFastTravelLocation", &ThisClass::CurrentFastTravelLocation, CPF_None)
    .Event("TriggerFastTravel", &ThisClass::TriggerFastTravel_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable,
           {"InFastTravelLocation", "Options"})
    .Event("PerformFastTravelMovement", &ThisClass::PerformFastTravelMovement_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"NewLocation"})
    .Event("TriggerFastTravelTasks", &ThisClass::TriggerFastTravelTasks_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable)
    .Event("ClientFastTravelFailed", &ThisClass::ClientFastTravelFailed_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable);

namespace
{
// Tries the capsule first, since a capsule is also a primitive and would otherwise be measured by
// its bounds. A root without usable size gives 0.
float FastTravelHalfHeight(const APawn* Pawn)
{
    if (const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(Pawn->GetRootComponent())) return Capsule->GetScaledCapsuleHalfHeight();
    if (const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Pawn->GetRootComponent()))
    {
        const FBox Bounds = Primitive->GetCollisionBounds();
        if (Bounds.IsValid) return static_cast<float>(Bounds.GetExtent().Z);
    }
    return 0.0f;
}

// Compares with a tolerance, so a point whose coordinates changed slightly on the way through the
// network still matches.
bool IsNearTravelPoint(const FVector& A, const FVector& B)
{
    return FVector::Dist(A, B) <= URZ_PlayerFastTravelComponent::DestinationTolerance;
}
}

URZ_PlayerFastTravelComponent::URZ_PlayerFastTravelComponent()
{
    SetIsReplicatedByDefault(true);
    PrimaryComponentTick.bCanEverTick = false;
}

void URZ_PlayerFastTravelComponent::TriggerFastTravel(const FVector& InFastTravelLocation, const FRZ_TravelOptions& Options)
{
    // Sent by the server to a remote player: that destination is the server's own.
    if (IsValid(PlayerController.Get()) && PlayerController->HasAuthority() && !PlayerController->IsLocalController())
    {
        // A client that never travels must not make the list grow: the oldest goes first.
        if (IssuedDestinations.Num() >= MaxIssuedDestinations) IssuedDestinations.RemoveAt(0);
        // Noted before the call goes out, so the entry is there when the client asks for this
        // destination.
        IssuedDestinations.Add(InFastTravelLocation);
    }
    ProcessEventWithArgs(this, TEXT("TriggerFastTravel"), InFastTravelLocation, Options);
}

void URZ_PlayerFastTravelComponent::TriggerFastTravel_Implementation(const FVector& InFastTravelLocation, const FRZ_TravelOptions& Options)
{
    if (!IsValid(PlayerController.Get()) || !PlayerController->IsLocalController()) return;
    Requests.Add(FRequest{InFastTravelLocation, Options});
    // A count of 1 means nothing else is running. With more, FinishCurrentRequest starts this one
    // in its turn.
    if (Requests.Num() == 1) StartNextRequest();
}

void URZ_PlayerFastTravelComponent::StartNextRequest()
{
    if (Requests.Num() == 0) return;
    // The request stays at the front of the queue while it runs; its options are read again when
    // the tasks start.
    CurrentFastTravelLocation = Requests[0].Destination;
    ARZ_PlayerCameraManager* Camera =
        IsValid(PlayerController.Get()) ? Cast<ARZ_PlayerCameraManager>(PlayerController->PlayerCameraManager.Get()) : nullptr;
    // Without a fade, or without a camera manager that offers one, no callback would ever continue
    // the journey, so the move starts at once.
    if (!Requests[0].Options.bFade || !Camera)
    {
        StartMovement();
        return;
    }
    // The component can be destroyed during the fade, so the callback holds it weakly and then
    // does nothing.
    TWeakObjectPtr<URZ_PlayerFastTravelComponent> WeakThis(this);
    Camera->FadeOut(CameraFadeDuration, [WeakThis] {
        if (URZ_PlayerFastTravelComponent* This = WeakThis.Get()) This->OnInitialCameraFadeFinished();
    });
}

void URZ_PlayerFastTravelComponent::OnInitialCameraFadeFinished()
{
    StartMovement();
}

void URZ_PlayerFastTravelComponent::StartMovement()
{
    if (IsValid(PlayerController.Get()) && PlayerController->HasAuthority())
    {
        PerformFastTravelMovement_Implementation(CurrentFastTravelLocation);
        return;
    }
    PerformFastTravelMovement(CurrentFastTravelLocation);
}

void URZ_PlayerFastTravelComponent::PerformFastTravelMovement(const FVector& NewLocation)
{
    ProcessEventWithArgs(this, TEXT("PerformFastTravelMovement"), NewLocation);
}

// Accepts a place the server issued to this player, or one near a known travel point or player
// start inside the world. Issued places are checked first and are not held to the world bounds.
bool URZ_PlayerFastTravelComponent::AcceptDestination(const FVector& Location)
{
    for (int32 Index = 0; Index < IssuedDestinations.Num(); ++Index)
    {
        if (!IsNearTravelPoint(IssuedDestinations[Index], Location)) continue;
        // An issued destination is good for one journey; repeating it works only if it was issued
        // again or is a known point.
        IssuedDestinations.RemoveAt(Index);
        return true;
    }
    const URZ_WorldDeveloperSettings* World = GetDefault<URZ_WorldDeveloperSettings>();
    // The world is centred on the origin: a WorldSize of 1000 allows X and Y from -500 to 500.
    // Without settings the limit is 0.
    const double HalfSize = World ? World->WorldSize * 0.5 : 0.0;
    // Written as a negated test so that a coordinate that is not a number fails: each comparison
    // with it is false, so the whole test refuses it.
    if (!(FMath::Abs(Location.X) <= HalfSize && FMath::Abs(Location.Y) <= HalfSize && FMath::Abs(Location.Z) <= RZ_CharacterPlacement::MaxCoordinate))
    {
        return false;
    }
    for (const FVector& Point : KnownTravelPoints)
    {
        if (IsNearTravelPoint(Point, Location)) return true;
    }
    const URZ_PlayerStartSubsystem* Starts = GetWorld() ? GetWorld()->GetSubsystem<URZ_PlayerStartSubsystem>() : nullptr;
    for (const APlayerStart* Start : Starts ? Starts->GetPlayerStarts() : TArray<APlayerStart*>())
    {
        if (Start && IsNearTravelPoint(Start->GetActorLocation(), Location)) return true;
    }
    return false;
}

void URZ_PlayerFastTravelComponent::PerformFastTravelMovement_Implementation(const FVector& NewLocation)
{
    if (!IsValid(PlayerController.Get()) || !PlayerController->HasAuthority()) return;
    APawn* Pawn = PlayerController->GetPawn();
    // Refusals from here on are reported and not just dropped, because the player's side is
    // waiting for an answer, perhaps with a faded screen.
    if (!Pawn) return ReportFailure(TEXT("the player has no pawn"), NewLocation);
    // The host's own requests are the server's; a remote player's location comes from its client.
    if (!PlayerController->IsLocalController() && !AcceptDestination(NewLocation))
    {
        return ReportFailure(TEXT("the destination is neither one the server issued nor a known travel point inside the world"), NewLocation);
    }
    PlayerPawn = Pawn;
    const float HalfHeight = FastTravelHalfHeight(Pawn);
    FRZ_FloorSearchExtent Extent;
    Extent.Above = 0.0;
    // The search begins at the requested height and goes down by the pawn's full height: a half
    // height of 90 searches 180 below.
    Extent.Below = 2.0 * HalfHeight;
    Extent.Radius = 0.0;
    const TOptional<FVector> Floor = RZ_CharacterPlacement::FindFloorPlacement(Pawn, NewLocation, Extent);
    // Without a floor in reach the requested location is used as it is. The false skips the sweep,
    // so nothing on the way blocks the pawn.
    Pawn->SetActorLocation(Floor.IsSet() ? Floor.GetValue() : NewLocation, false);
    if (PlayerController->IsLocalController())
    {
        // A local player on the server needs no network call, so the implementation is called
        // directly.
        TriggerFastTravelTasks_Implementation();
        return;
    }
    TriggerFastTravelTasks();
}

void URZ_PlayerFastTravelComponent::ReportFailure(const TCHAR* Reason, const FVector& Location)
{
    UE_LOG(LogTarnwick, Warning, TEXT("Fast travel of %s to X=%3.3f Y=%3.3f Z=%3.3f failed: %s."),
           PlayerController ? *PlayerController->GetName() : TEXT("None"), Location.X, Location.Y, Location.Z, Reason);
    if (PlayerController->IsLocalController())
    {
        ClientFastTravelFailed_Implementation();
        return;
    }
    ClientFastTravelFailed();
}

void URZ_PlayerFastTravelComponent::ClientFastTravelFailed()
{
    ProcessEventWithArgs(this, TEXT("ClientFastTravelFailed"));
}

void URZ_PlayerFastTravelComponent::ClientFastTravelFailed_Implementation()
{
    // A failure without a running request has nothing to end, so listeners are not told.
    if (Requests.Num() == 0) return;
    bLastFastTravelSucceeded = false;
    OnFastTravelFailedDelegate.Broadcast();
    // Listeners hear the failed event first and then the finished event, which is sent for both
    // outcomes.
    FinishCurrentRequest();
}

void URZ_PlayerFastTravelComponent::TriggerFastTravelTasks()
{
    ProcessEventWithArgs(this, TEXT("TriggerFastTravelTasks"));
}

void URZ_PlayerFastTravelComponent::TriggerFastTravelTasks_Implementation()
{
    UWorld* World = GetWorld();
    if (!GetOwner() || !World) return;
    // On a server's local player this is still inside the call that moved the pawn; the tasks wait
    // for the next tick.
    World->GetTimerManager().SetTimerForNextTick(this, &ThisClass::StartFastTravelTasks);
}

void URZ_PlayerFastTravelComponent::StartFastTravelTasks()
{
    URZ_TasksCollection* Collection = FastTravelTasksCollection;
    URZ_TasksSubsystem* Runner = GetWorld() ? GetWorld()->GetSubsystem<URZ_TasksSubsystem>() : nullptr;
    if (!IsValid(Collection) || !Runner)
    {
        // With nothing to run, the journey counts as finished straight away. Otherwise the camera
        // would stay faded and the queue would stand still.
        OnFastTravelTasksFinished(FRZ_TaskHandle());
        return;
    }
    // An empty queue has no options to read, so the PCG wait is kept by default.
    const bool bWaitForPCG = Requests.Num() == 0 || Requests[0].Options.bWaitForPCG;
    TArray<URZ_Task*> Tasks;
    for (const TObjectPtr<URZ_Task>& Task : Collection->Tasks)
    {
        // Leaves out just the tasks that wait for PCG; the others run in their original order.
        if (!bWaitForPCG && Cast<URZ_WaitForAllPCGTasks_Task>(Task.Get())) continue;
        Tasks.Add(Task.Get());
    }
    bLastFastTravelSucceeded = true;
    Runner->RunTasks(Collection->GetFName(), Tasks, FRZ_OnTasksFinished::CreateUObject(this, &ThisClass::OnFastTravelTasksFinished));
}

void URZ_PlayerFastTravelComponent::OnFastTravelTasksFinished(FRZ_TaskHandle /*InTaskHandle*/)
{
    bLastFastTravelSucceeded = true;
    FinishCurrentRequest();
}

void URZ_PlayerFastTravelComponent::FinishCurrentRequest()
{
    if (UMeshBlendActivatorSubsystem* MeshBlend = UMeshBlendActivatorSubsystem::GetInstance(GetOwner())) MeshBlend->RequestRestart();
    if (ARZ_PlayerCameraManager* Camera =
            IsValid(PlayerController.Get()) ? Cast<ARZ_PlayerCameraManager>(PlayerController->PlayerCameraManager.Get()) : nullptr)
    {
        Camera->FadeIn(CameraFadeDuration);
    }
    // The request is still in the queue here, so a listener that triggers another journey finds a
    // count of 2 and only queues it. The lines below then remove the finished one and start the
    // new one.
    OnFastTravelFinishedDelegate.Broadcast();
    if (Requests.Num() > 0) Requests.RemoveAt(0);
    if (Requests.Num() > 0) StartNextRequest();
}
