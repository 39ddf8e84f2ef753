/*
 * Runs the character's side of movement: it makes the capsule and the movement component, keeps
 * the jump and crouch state the component reads, and passes remote calls on to it. Jump, Crouch
 * and LaunchCharacter record a request, which the component acts on in its next update, with
 * CheckJumpInput before the physics and ClearJumpInput after it. On a simulated copy, replicated
 * values arrive through the OnRep functions, which move the actor or set flags for the component.
 * After construction, methods that use the component test it for null first.
 */
#include "GameFramework/Character.h"

#include "Components/CapsuleComponent.h"
#include "Components/PrimitiveComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "UObject/ReflectionBuilder.h"

#include <mutex>
#include <unordered_map>

const FName ACharacter::CapsuleComponentName(TEXT("CollisionCylinder"));
const FName ACharacter::CharacterMovementComponentName(TEXT("CharMoveComp"));

// The function names here must equal the strings given to ProcessEventWithArgs further down. The
// two mode fields share one notify, since either of them changing means that the mode must be
// applied again.
IMPLEMENT_CLASS(ACharacter)
    .Property("CapsuleComponent", &ThisClass::CapsuleComponent, CPF_None)
    .Property("CharacterMovement", &ThisClass::CharacterMovement, CPF_None)
    .Property("BaseEyeHeight", &ThisClass::BaseEyeHeight, CPF_Edit)
    .Property("CrouchedEyeHeight", &ThisClass::CrouchedEyeHeight, CPF_Edit)
    .Property("JumpMaxHoldTime", &ThisClass::JumpMaxHoldTime, CPF_Edit)
    .Property("JumpMaxCount", &ThisClass::JumpMaxCount, CPF_Edit)
    .Property("bIsCrouched", &ThisClass::bIsCrouched, CPF_None)
        .Replicated(COND_SimulatedOnly, &ThisClass::OnRep_IsCrouched)
    .Property("ReplicatedMovementMode", &ThisClass::ReplicatedMovementMode, CPF_None)
        .Replicated(COND_SimulatedOnly, &ThisClass::OnRep_ReplicatedMovementMode)
    .Property("ReplicatedCustomMode", &ThisClass::ReplicatedCustomMode, CPF_None)
        .Replicated(COND_SimulatedOnly, &ThisClass::OnRep_ReplicatedMovementMode)
    .Property("bSimGravityDisabled", &ThisClass::bSimGravityDisabled, CPF_None)
        .Replicated(COND_SimulatedOnly)
    .Function("ServerMove", &ThisClass::ServerMove_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetValidate,
              {"TimeStamp", "InAccel", "ClientLoc", "MoveFlags", "ClientMovementMode"})
    .Function("ServerMove_Validate", &ThisClass::ServerMove_Validate, FUNC_None,
              {"TimeStamp", "InAccel", "ClientLoc", "MoveFlags", "ClientMovementMode"})
    .Function("ClientAdjustPosition", &ThisClass::ClientAdjustPosition_Implementation, FUNC_Net | FUNC_NetClient,
              {"TimeStamp", "NewLoc", "NewVel", "ServerMovementMode", "ServerCustomMode"})
    .Function("ClientAckGoodMove", &ThisClass::ClientAckGoodMove_Implementation, FUNC_Net | FUNC_NetClient, {"TimeStamp"});

namespace
{
// Movement component classes by character class. Both the setter and the getter hold Mutex while
// they touch Classes.
struct FMovementClassRegistry
{
    std::mutex Mutex;
    std::unordered_map<const UClass*, UClass*> Classes;
};

// The local static is built on the first call, so classes can be registered during static
// initialisation in whatever order that runs.
FMovementClassRegistry& MovementClassRegistry()
{
    static FMovementClassRegistry Registry;
    return Registry;
}
}

// A null component class takes the entry away, so that lookups fall back to the parent's entry. A
// class that is not a character movement component is ignored and leaves the earlier entry in
// place.
void ACharacter::SetMovementComponentClass(const UClass* CharacterClass, UClass* MovementComponentClass)
{
    if (!CharacterClass) return;
    if (MovementComponentClass && !MovementComponentClass->IsChildOf(UCharacterMovementComponent::StaticClass())) return;
    FMovementClassRegistry& Registry = MovementClassRegistry();
    std::lock_guard Lock(Registry.Mutex);
    if (MovementComponentClass) Registry.Classes[CharacterClass] = MovementComponentClass;
    else Registry.Classes.erase(CharacterClass);
}

UClass* ACharacter::GetMovementComponentClass(const UClass* CharacterClass)
{
    FMovementClassRegistry& Registry = MovementClassRegistry();
    std::lock_guard Lock(Registry.Mutex);
    // The nearest registered ancestor wins. If a base class has an entry and its child has none,
    // the child gets the base's component class.
    for (const UClass* Class = CharacterClass; Class; Class = Class->GetSuperClass())
    {
        const auto Found = Registry.Classes.find(Class);
        if (Found != Registry.Classes.end()) return Found->second;
    }
    return UCharacterMovementComponent::StaticClass();
}

ACharacter::ACharacter()
{
    bReplicateMovement = true;
    CapsuleComponent = CreateDefaultSubobject<UCapsuleComponent>(CapsuleComponentName);
    CapsuleComponent->SetCapsuleSize(34.0f, 88.0f);
    CapsuleComponent->SetCollisionObjectType(ECC_Pawn);
    RootComponent = CapsuleComponent.Get();
    // The class is looked up while the character is being constructed, so
    // SetMovementComponentClass must have run before the character is spawned to have an effect on
    // it.
    CharacterMovement = Cast<UCharacterMovementComponent>(
        CreateDefaultSubobject(CharacterMovementComponentName, UCharacterMovementComponent::StaticClass(), GetMovementComponentClass(GetClass())));
    CharacterMovement->SetUpdatedComponent(CapsuleComponent);
}

void ACharacter::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    // Constructors of derived classes have run by now. Binding again lets the component take its
    // standing half height from the capsule size they left.
    if (CharacterMovement && CapsuleComponent) CharacterMovement->SetUpdatedComponent(CapsuleComponent);
}

void ACharacter::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    ACharacter* This = static_cast<ACharacter*>(InThis);
    Collector.AddReferencedObject(This->CapsuleComponent);
    Collector.AddReferencedObject(This->CharacterMovement);
    Super::AddReferencedObjects(InThis, Collector);
}

// ---- Input.

void ACharacter::AddMovementInput(FVector WorldDirection, float ScaleValue, bool bForce)
{
    if (CharacterMovement && ScaleValue != 0.0f) CharacterMovement->AddInputVector(WorldDirection * static_cast<double>(ScaleValue), bForce);
}

FVector ACharacter::GetPendingMovementInputVector() const
{
    return CharacterMovement ? CharacterMovement->GetPendingInputVector() : FVector::ZeroVector;
}

FVector ACharacter::ConsumeMovementInputVector()
{
    return CharacterMovement ? CharacterMovement->ConsumeInputVector() : FVector::ZeroVector;
}

FVector ACharacter::GetVelocity() const
{
    return CharacterMovement ? CharacterMovement->Velocity : FVector::ZeroVector;
}

// ---- Jumping.

void ACharacter::Jump()
{
    // This only notes the key press. CheckJumpInput starts the jump in the next movement update,
    // and the hold time counts from zero for it.
    bPressedJump = true;
    JumpKeyHoldTime = 0.0f;
}

void ACharacter::StopJumping()
{
    bPressedJump = false;
    ResetJumpState();
}

bool ACharacter::CanJump() const
{
    return CanJumpInternal();
}

bool ACharacter::CanJumpInternal() const
{
    return !bIsCrouched && JumpIsAllowedInternal();
}

bool ACharacter::JumpIsAllowedInternal() const
{
    if (!CharacterMovement || !CharacterMovement->CanAttemptJump()) return false;
    // A fresh press, or a jump without hold time, is judged by the count alone. With JumpMaxCount
    // 1, a character that walked off a ledge gets 0 + 1 < 1, so no jump; with 2 it gets one jump
    // in the air.
    if (!bWasJumping || GetJumpMaxHoldTime() <= 0.0f)
    {
        // A first jump begun in the air counts as one already used.
        if (JumpCurrentCount == 0 && CharacterMovement->IsFalling()) return JumpCurrentCount + 1 < JumpMaxCount;
        return JumpCurrentCount < JumpMaxCount;
    }
    // Held: the jump goes on while the key is held within the hold time.
    const bool bJumpKeyHeld = bPressedJump && JumpKeyHoldTime < GetJumpMaxHoldTime();
    // The count was already raised when the held jump began, so equality with the maximum must
    // still pass here. Otherwise a single jump would end after its first update.
    return bJumpKeyHeld && (JumpCurrentCount < JumpMaxCount || (bWasJumping && JumpCurrentCount == JumpMaxCount));
}

void ACharacter::CheckJumpInput(float DeltaTime)
{
    JumpCurrentCountPreJump = JumpCurrentCount;
    if (!CharacterMovement || !bPressedJump) return;
    const bool bFirstJump = JumpCurrentCount == 0;
    // Leaving the ground without a jump uses up the first one, so the count goes up before CanJump
    // is asked.
    if (bFirstJump && CharacterMovement->IsFalling()) ++JumpCurrentCount;
    const bool bDidJump = CanJump() && CharacterMovement->DoJump(CharacterMovement->bUpdatingFromReplay);
    // While the key is held, DoJump succeeds again in each update. Counting and OnJumped happen
    // only at the first success, which bWasJumping tells apart.
    if (bDidJump && !bWasJumping)
    {
        ++JumpCurrentCount;
        JumpForceTimeRemaining = GetJumpMaxHoldTime();
        OnJumped();
    }
    bWasJumping = bDidJump;
}

void ACharacter::ClearJumpInput(float DeltaTime)
{
    if (bPressedJump)
    {
        JumpKeyHoldTime += DeltaTime;
        // With a hold time of 0 this is true at once, so one press gives one jump. bWasJumping is
        // cleared in the following call, when the key no longer counts as pressed.
        if (JumpKeyHoldTime >= GetJumpMaxHoldTime()) bPressedJump = false;
    }
    else
    {
        JumpForceTimeRemaining = 0.0f;
        bWasJumping = false;
    }
}

void ACharacter::ResetJumpState()
{
    bPressedJump = false;
    bWasJumping = false;
    JumpKeyHoldTime = 0.0f;
    JumpForceTimeRemaining = 0.0f;
    // In the air the count is kept, or releasing the key would hand back the jumps already used.
    if (CharacterMovement && !CharacterMovement->IsFalling()) JumpCurrentCount = 0;
    JumpCurrentCountPreJump = 0;
}

bool ACharacter::IsJumpProvidingForce() const
{
    return JumpForceTimeRemaining > 0.0f;
}

// ---- Crouching.

void ACharacter::Crouch(bool bClientSimulation)
{
    // Only the wish is stored; the component resizes the capsule in PerformMovement, where the
    // state is checked again.
    if (CharacterMovement && CanCrouch()) CharacterMovement->bWantsToCrouch = true;
}

void ACharacter::UnCrouch(bool bClientSimulation)
{
    if (CharacterMovement) CharacterMovement->bWantsToCrouch = false;
}

bool ACharacter::CanCrouch() const
{
    return !bIsCrouched && CharacterMovement && CharacterMovement->CanEverCrouch() && GetRootComponent();
}

void ACharacter::OnStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust)
{
}

void ACharacter::OnEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust)
{
}

void ACharacter::OnRep_IsCrouched()
{
    if (!CharacterMovement) return;
    // Replication has already written bIsCrouched. Passing true makes the component resize the
    // capsule without writing the flag or moving the character.
    if (bIsCrouched) CharacterMovement->Crouch(true);
    else CharacterMovement->UnCrouch(true);
}

// ---- Launching, landing, modes.

void ACharacter::LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride)
{
    if (!CharacterMovement) return;
    // Without an override the launch adds to the present velocity. Moving at (100, 0, -50) and
    // launched with (0, 0, 400), the character gets (100, 0, 350), or (100, 0, 400) with
    // bZOverride.
    FVector FinalVel = LaunchVelocity;
    const FVector Velocity = GetVelocity();
    if (!bXYOverride)
    {
        FinalVel.X += Velocity.X;
        FinalVel.Y += Velocity.Y;
    }
    if (!bZOverride) FinalVel.Z += Velocity.Z;
    CharacterMovement->Launch(FinalVel);
    OnLaunched(LaunchVelocity, bXYOverride, bZOverride);
}

void ACharacter::Landed(const FHitResult& Hit)
{
    OnLanded(Hit);
    LandedDelegate.Broadcast(Hit);
}

void ACharacter::OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode)
{
    // A jump changes the mode to falling while the key is pressed, and its state must outlive that
    // change. Other changes reset it, and landing thereby sets the count back to 0.
    if (!bPressedJump || !CharacterMovement || !CharacterMovement->IsFalling()) ResetJumpState();
    MovementModeChangedDelegate.Broadcast(this, PrevMovementMode, PreviousCustomMode);
}

void ACharacter::OnWalkingOffLedge(const FVector& PreviousFloorImpactNormal, const FVector& PreviousFloorContactNormal,
                                   const FVector& PreviousLocation, float TimeDelta)
{
}

// ---- Bases and ignored actors.

void ACharacter::SetBase(UPrimitiveComponent* NewBase, FName BoneName, bool bNotifyActor)
{
    if (BasedMovement.MovementBase.Get() == NewBase && BasedMovement.BoneName == BoneName) return;
    BasedMovement.MovementBase = NewBase;
    BasedMovement.BoneName = BoneName;
    BasedMovement.bServerHasBaseComponent = NewBase != nullptr;
    // The new base's place is stored at once, so that the next update carries the character by
    // what the base moves from now on.
    if (CharacterMovement) CharacterMovement->SaveBaseLocation();
}

UPrimitiveComponent* ACharacter::GetMovementBase() const
{
    return BasedMovement.MovementBase.Get();
}

void ACharacter::MoveIgnoreActorAdd(AActor* ActorToIgnore)
{
    if (!ActorToIgnore || !CharacterMovement) return;
    for (const TWeakObjectPtr<AActor>& Existing : CharacterMovement->MoveIgnoreActors)
    {
        if (Existing.Get() == ActorToIgnore) return;
    }
    CharacterMovement->MoveIgnoreActors.Add(ActorToIgnore);
}

void ACharacter::MoveIgnoreActorRemove(AActor* ActorToIgnore)
{
    if (!CharacterMovement) return;
    // Entries whose actor is gone are dropped along with the one asked for.
    CharacterMovement->MoveIgnoreActors.RemoveAll([&](const TWeakObjectPtr<AActor>& Existing) { return Existing.Get() == ActorToIgnore || !Existing.IsValid(); });
}

TArray<AActor*> ACharacter::GetMoveIgnoreActors() const
{
    TArray<AActor*> Result;
    if (!CharacterMovement) return Result;
    for (const TWeakObjectPtr<AActor>& Existing : CharacterMovement->MoveIgnoreActors)
    {
        if (AActor* Actor = Existing.Get()) Result.Add(Actor);
    }
    return Result;
}

// ---- Replication.

void ACharacter::GatherCurrentMovement()
{
    Super::GatherCurrentMovement();
    if (CharacterMovement)
    {
        ReplicatedMovementMode = CharacterMovement->MovementMode;
        ReplicatedCustomMode = CharacterMovement->CustomMovementMode;
    }
    ReplicatedBasedMovement = BasedMovement;
}

void ACharacter::OnRep_ReplicatedMovementMode()
{
    // This only raises a flag. SimulateMovement applies the mode once a movement update has
    // arrived as well.
    if (CharacterMovement) CharacterMovement->bNetworkMovementModeChanged = true;
}

void ACharacter::OnRep_ReplicatedMovement()
{
    if (GetLocalRole() != ROLE_SimulatedProxy || !CharacterMovement)
    {
        Super::OnRep_ReplicatedMovement();
        return;
    }
    // The old place must be read before the actor moves, as SmoothCorrection needs the distance
    // between the two.
    const FVector OldLocation = GetActorLocation();
    SetActorLocationAndRotation(ReplicatedMovement.Location, ReplicatedMovement.Rotation);
    CharacterMovement->Velocity = ReplicatedMovement.LinearVelocity;
    CharacterMovement->bNetworkUpdateReceived = true;
    CharacterMovement->SmoothCorrection(OldLocation, ReplicatedMovement.Location);
}

bool ACharacter::TeleportTo(const FVector& DestLocation, const FRotator& DestRotation, bool bIsATest, bool bNoCheck)
{
    const bool bTeleported = Super::TeleportTo(DestLocation, DestRotation, bIsATest, bNoCheck);
    if (bTeleported) TeleportSucceeded(bIsATest);
    return bTeleported;
}

void ACharacter::TeleportSucceeded(bool bIsATest)
{
    if (bIsATest || !CharacterMovement) return;
    // These flags tell the movement code that the change of place was no real motion and that the
    // old floor no longer holds.
    CharacterMovement->bJustTeleported = true;
    CharacterMovement->bForceNextFloorCheck = true;
    if (CharacterMovement->MovementMode == MOVE_Walking || CharacterMovement->MovementMode == MOVE_NavWalking)
    {
        // Where it lands decides whether it still walks.
        FFindFloorResult Floor;
        CharacterMovement->FindFloor(GetActorLocation(), Floor, false);
        if (!Floor.IsWalkableFloor()) CharacterMovement->SetMovementMode(MOVE_Falling);
        else CharacterMovement->CurrentFloor = Floor;
    }
}

// ---- Remote calls.

void ACharacter::ServerMove(float TimeStamp, FVector InAccel, FVector ClientLoc, uint8 MoveFlags, uint8 ClientMovementMode)
{
    // The call goes through the reflection system by name, which leads to
    // ServerMove_Implementation where the call is to run.
    ProcessEventWithArgs(this, TEXT("ServerMove"), TimeStamp, InAccel, ClientLoc, MoveFlags, ClientMovementMode);
}

void ACharacter::ServerMove_Implementation(float TimeStamp, FVector InAccel, FVector ClientLoc, uint8 MoveFlags, uint8 ClientMovementMode)
{
    if (CharacterMovement) CharacterMovement->ServerMove_Implementation(TimeStamp, InAccel, ClientLoc, MoveFlags, ClientMovementMode);
}

bool ACharacter::ServerMove_Validate(float TimeStamp, FVector InAccel, FVector ClientLoc, uint8 MoveFlags, uint8 ClientMovementMode)
{
    // Numbers that are not finite break the move; the rest is judged by the move's own checks.
    const auto IsFiniteVector = [](const FVector& V) { return FMath::IsFinite(V.X) && FMath::IsFinite(V.Y) && FMath::IsFinite(V.Z); };
    // A single NaN in the location or acceleration would spread into the velocity and position, so
    // such a call is refused before the move is run.
    return FMath::IsFinite(TimeStamp) && TimeStamp >= 0.0f && IsFiniteVector(InAccel) && IsFiniteVector(ClientLoc);
}

void ACharacter::ClientAdjustPosition(float TimeStamp, FVector NewLoc, FVector NewVel, uint8 ServerMovementMode, uint8 ServerCustomMode)
{
    ProcessEventWithArgs(this, TEXT("ClientAdjustPosition"), TimeStamp, NewLoc, NewVel, ServerMovementMode, ServerCustomMode);
}

void ACharacter::ClientAdjustPosition_Implementation(float TimeStamp, FVector NewLoc, FVector NewVel, uint8 ServerMovementMode, uint8 ServerCustomMode)
{
    if (CharacterMovement) CharacterMovement->ClientAdjustPosition_Implementation(TimeStamp, NewLoc, NewVel, ServerMovementMode, ServerCustomMode);
}

void ACharacter::ClientAckGoodMove(float TimeStamp)
{
    ProcessEventWithArgs(this, TEXT("ClientAckGoodMove"), TimeStamp);
}

void ACharacter::ClientAckGoodMove_Implementation(float TimeStamp)
{
    if (CharacterMovement) CharacterMovement->ClientAckGoodMove_Implementation(TimeStamp);
}
