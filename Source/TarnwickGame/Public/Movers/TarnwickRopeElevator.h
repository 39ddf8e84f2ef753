#pragma once

#include "Character/TarnwickCharacterActors.h"
#include "CoreMinimal.h"
#include "Templates/SubclassOf.h"
#include "UObject/WeakObjectPtr.h"

class ACharacter;
class UGameplayAbility;
class UStaticMeshComponent;
class UTarnwickAbilitySystemComponent;
class UTarnwickInteractableComponent;

enum class ERopeElevatorState : uint8
{
    Idle = 0,
    GoingUp = 1,
    Returning = 2,
    MAX = 3,
};
DECLARE_ENUM(ERopeElevatorState)

// A rope hanging from the actor's top point down to the floor. A character that interacts with it is
// pulled up to the top; when nobody rides it, the rope lowers back to the floor. The server runs it;
// every state change is multicast with the rope's length, and clients simulate the rope from there.
class ATarnwickRopeElevator : public ATarnwickExternalMover
{
    DECLARE_CLASS(ATarnwickRopeElevator, ATarnwickExternalMover)

public:
    ATarnwickRopeElevator();

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    // Authority: takes a character on board (a rider already on board is ignored).
    void OnInteract(AActor* InteractingActor);
    void OnInteractWithConstCastHack(const AActor* InteractingActor) { OnInteract(const_cast<AActor*>(InteractingActor)); }
    // A client's request. The server never takes the actor the client names: it uses the calling
    // player's own pawn (the pawn of the controller that owns this elevator's connection), and only
    // when that pawn is within InteractRange of the rope.
    void ServerOnInteract(AActor* InteractingActor);
    // Multicast to every machine despite the name; machines without authority restart their rope
    // simulation from the server's length after the delay.
    void ServerEnterState(ERopeElevatorState NewState, float RopeLength);

    ERopeElevatorState GetElevatorState() const { return State; }
    float GetRopeLength() const { return CurrentRopeLength; }
    float GetMaxRopeLength() const { return MaxRopeLength; }
    float GetDelayRemaining() const { return DelayRemaining; }
    TArray<ACharacter*> GetRiders() const;

    TObjectPtr<UStaticMeshComponent> TopSphereComponent;
    TObjectPtr<UStaticMeshComponent> BottomSphereComponent;
    TObjectPtr<UStaticMeshComponent> RopeMeshActor;
    TObjectPtr<UTarnwickAbilitySystemComponent> AbilitySystemComponent;
    TObjectPtr<UTarnwickInteractableComponent> InteractableComponent;

    TSubclassOf<UGameplayAbility> RopeElevatorAbility;
    float ElevatorSpeedZ = 2500.0f;
    float ElevatorDelay = 1.0f;
    float FloorCheckDistance = 100000.0f;
    float TopCheckMargin = 0.1f;
    float DistanceFromFloor = 20.0f;
    float RopeLengthAtScale1 = 100.0f;
    // How far from the rope (top to bottom) a client's pawn may be when it asks to ride.
    float InteractRange = 300.0f;

    TArray<TWeakObjectPtr<ACharacter>> CurrentRivivo;

protected:
    void ServerOnInteract_Implementation(AActor* InteractingActor);
    void ServerEnterState_Implementation(ERopeElevatorState NewState, float RopeLength);
    void ActorLeavesElevator(AActor* Actor);

private:
    double TopZ() const;
    bool ShouldGoUp() const;
    void EnterState(ERopeElevatorState NewState);
    void StopElevator();
    void UpdateRope();
    void MoveRider(ACharacter* Rider, float Step);
    void TickAuthority(float DeltaSeconds);
    void TickRemote(float DeltaSeconds);
    bool IsWithinInteractRange(const AActor* Actor) const;

    ERopeElevatorState State = ERopeElevatorState::Idle;
    float CurrentRopeLength = 0.0f;
    float DelayRemaining = 0.0f;
    float MaxRopeLength = 0.0f;
};
