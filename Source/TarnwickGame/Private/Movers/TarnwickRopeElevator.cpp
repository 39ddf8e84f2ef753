/*
 * Carries characters up a rope with a state machine of Idle, GoingUp and Returning, decided on the
 * authority. CurrentRopeLength is the measure everything shares: MaxRopeLength means fully down
 * and zero fully up, so BeginPlay has to measure the rope before it can move. An interaction adds
 * a rider and starts the climb; the rope pays out again once nobody is left on it. State changes
 * are multicast with the current length, and remote machines then move their own copy of the rope
 * each tick until the next change corrects it.
 */
#include "Movers/TarnwickRopeElevator.h"

#include "Character/RZ_DarerOroriCharacterMovementComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Components/TarnwickAbilityTriggers.h"
#include "Components/TarnwickInteractableComponent.h"
#include "Engine/CollisionQueryParams.h"
#include "Engine/HitResult.h"
#include "Engine/NetConnection.h"
#include "Engine/World.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GAS/TarnwickGameplayAbility.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/PlayerController.h"
#include "DeveloperSettings/TarnwickTags.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERopeElevatorState)
    .Value("Idle", ERopeElevatorState::Idle)
    .Value("GoingUp", ERopeElevatorState::GoingUp)
    .Value("Returning", ERopeElevatorState::Returning)
    .Value("MAX", ERopeElevatorState::MAX);

IMPLEMENT_CLASS(ATarnwickRopeElevator)
    .Property("TopSphereComponent", &ThisClass::TopSphereComponent, CPF_Edit)
    .Property("BottomSphereComponent", &ThisClass::BottomSphereComponent, CPF_Edit)
    .Property("RopeMeshActor", &ThisClass::RopeMeshActor, CPF_Edit)
    .Property("AbilitySystemComponent", &ThisClass::AbilitySystemComponent, CPF_Edit)
    .Property("InteractableComponent", &ThisClass::InteractableComponent, CPF_Edit)
    .Property("RopeElevatorAbility", &ThisClass::RopeElevatorAbility, CPF_Edit)
    .Property("ElevatorSpeedZ", &ThisClass::ElevatorSpeedZ, CPF_Edit)
    .Property("ElevatorDelay", &ThisClass::ElevatorDelay, CPF_Edit)
    .Property("FloorCheckDistance", &ThisClass::FloorCheckDistance, CPF_Edit)
    .Property("TopCheckMargin", &ThisClass::TopCheckMargin, CPF_Edit)
    .Property("DistanceFromFloor", &ThisClass::DistanceFromFloor, CPF_Edit)
    .Property("RopeLengthAtScale1", &ThisClass::RopeLengthAtScale1, CPF_Edit)
    .Property("InteractRange", &ThisClass::InteractRange, CPF_Edit)
    .Property("CurrentRivivo", &ThisClass::CurrentRivivo, CPF_None)
        .Replicated(COND_None)
    .Function("OnInteract", &ThisClass::OnInteract, FUNC_BlueprintCallable, {"InteractingActor"})
    .Function("OnInteractWithConstCastHack", &ThisClass::OnInteractWithConstCastHack, FUNC_BlueprintCallable, {"InteractingActor"})
    .Event("ServerOnInteract", &ThisClass::ServerOnInteract_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"InteractingActor"})
    .Event("ServerEnterState", &ThisClass::ServerEnterState_Implementation, FUNC_Net | FUNC_NetMulticast | FUNC_NetReliable,
           {"NewState", "RopeLength"})
    .Event("ActorLeavesMover", &ThisClass::ActorLeavesElevator, FUNC_BlueprintEvent, {"Actor"});

ATarnwickRopeElevator::ATarnwickRopeElevator()
{
    bReplicates = true;
    PrimaryActorTick.bCanEverTick = true;
    TopSphereComponent = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("TopSphereComponent"));
    RootComponent = TopSphereComponent.Get();
    BottomSphereComponent = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("BottomSphereComponent"));
    BottomSphereComponent->SetupAttachment(TopSphereComponent);
    RopeMeshActor = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("RopeMeshActor"));
    RopeMeshActor->SetupAttachment(TopSphereComponent);
    AbilitySystemComponent = CreateDefaultSubobject<UTarnwickAbilitySystemComponent>(TEXT("AbilitySystemComponent"));
    AbilitySystemComponent->SetIsReplicatedByDefault(true);
}

void ATarnwickRopeElevator::ServerOnInteract(AActor* InteractingActor)
{
    ProcessEventWithArgs(this, TEXT("ServerOnInteract"), InteractingActor);
}

void ATarnwickRopeElevator::ServerEnterState(ERopeElevatorState NewState, float RopeLength)
{
    // Despite its prefix, this event is registered as a multicast: the authority calls it and the
    // remote machines act on it.
    ProcessEventWithArgs(this, TEXT("ServerEnterState"), NewState, RopeLength);
}

double ATarnwickRopeElevator::TopZ() const
{
    return GetActorLocation().Z;
}

// Riders are held weakly, so a destroyed character drops out of this list even though its entry
// stays in CurrentRivivo. Code that asks whether anyone is aboard should use this and not the raw
// array.
TArray<ACharacter*> ATarnwickRopeElevator::GetRiders() const
{
    TArray<ACharacter*> Riders;
    for (const TWeakObjectPtr<ACharacter>& Rider : CurrentRivivo)
    {
        if (ACharacter* Character = Rider.Get()) Riders.Add(Character);
    }
    return Riders;
}

void ATarnwickRopeElevator::BeginPlay()
{
    Super::BeginPlay();
    if (!BottomSphereComponent) return;
    const FVector Top = GetActorLocation();
    const FVector End = Top - FVector(0.0, 0.0, FloorCheckDistance);
    FHitResult Hit;
    // Passing this actor as ignored keeps the elevator's own meshes from stopping the trace.
    FCollisionQueryParams Params(FName(TEXT("RopeElevatorFloor")), false, this);
    const bool bHit = GetWorld() && GetWorld()->LineTraceSingleByObjectType(Hit, Top, End, FCollisionObjectQueryParams(ECC_WorldStatic), Params);
    // The rope ends DistanceFromFloor above the static floor found below, or at the full check
    // distance if there is none. With the top at Z 1000, a floor at 200 and a distance of 50, the
    // bottom is at 250 and MaxRopeLength becomes 750.
    const FVector Bottom = bHit ? Hit.Location + FVector(0.0, 0.0, DistanceFromFloor) : End;
    BottomSphereComponent->SetWorldLocation(Bottom);
    if (RopeMeshActor)
    {
        MaxRopeLength = float(Top.Z - Bottom.Z);
        CurrentRopeLength = MaxRopeLength;
        UpdateRope();
    }
    // Abilities are granted on the authority, and only when the configured class derives from
    // UTarnwickGameplayAbility; otherwise the elevator works without one.
    if (HasAuthority() && AbilitySystemComponent && RopeElevatorAbility && RopeElevatorAbility->IsChildOf(UTarnwickGameplayAbility::StaticClass()))
    {
        AbilitySystemComponent->GiveAbility(FGameplayAbilitySpec(RopeElevatorAbility->GetDefaultObject<UGameplayAbility>(), 1, INDEX_NONE, nullptr));
    }
}

// Climbing needs rope left to shorten, at least one rider, and no rider already near the top. A
// single rider at the top is enough to hold back the rest: with the top at 1000 and a margin of
// 50, someone at 960 gives a gap of 40 and the answer is false.
bool ATarnwickRopeElevator::ShouldGoUp() const
{
    if (CurrentRopeLength <= 0.0f) return false;
    const TArray<ACharacter*> Riders = GetRiders();
    for (const ACharacter* Rider : Riders)
    {
        if (FMath::Abs(Rider->GetActorLocation().Z - TopZ()) <= TopCheckMargin) return false;
    }
    return Riders.Num() > 0;
}

void ATarnwickRopeElevator::EnterState(ERopeElevatorState NewState)
{
    // Each entry restarts the full delay, so a new rider joining a climb makes the rope pause
    // again.
    DelayRemaining = ElevatorDelay;
    // Set directly because the multicast body returns early on the authority.
    State = NewState;
    ServerEnterState(NewState, CurrentRopeLength);
}

void ATarnwickRopeElevator::StopElevator()
{
    State = ERopeElevatorState::Idle;
    // Sends the exact length so that remote ropes, which run on their own estimate, come to rest
    // where this one did.
    ServerEnterState(ERopeElevatorState::Idle, CurrentRopeLength);
    for (ACharacter* Rider : GetRiders())
    {
        // MoveRider leaves riders with an upward velocity; without this they would carry on after
        // the rope stops.
        if (UCharacterMovementComponent* Movement = Rider->GetCharacterMovement()) Movement->Velocity = FVector::ZeroVector;
    }
}

void ATarnwickRopeElevator::UpdateRope()
{
    const FVector Top = GetActorLocation();
    if (RopeMeshActor)
    {
        // The negative Z scale mirrors the mesh, so one modelled upward from its pivot hangs down
        // from the top. A length of 750 with RopeLengthAtScale1 of 100 gives a Z scale of -7.5.
        RopeMeshActor->SetRelativeScale3D(FVector(0.05, 0.05, -CurrentRopeLength / RopeLengthAtScale1));
        RopeMeshActor->SetWorldLocation(Top);
    }
    if (BottomSphereComponent) BottomSphereComponent->SetWorldLocation(Top - FVector(0.0, 0.0, CurrentRopeLength));
}

void ATarnwickRopeElevator::OnInteract(AActor* InteractingActor)
{
    ACharacter* Character = Cast<ACharacter>(InteractingActor);
    // A character already aboard is ignored, so a repeated request neither adds it twice nor
    // restarts the delay.
    if (!IsValid(Character) || GetRiders().Contains(Character)) return;
    CurrentRivivo.Add(Character);
    // The event is optional: a character without this ability component still becomes a rider.
    if (UTarnwickAbilitySystemComponent* RiderAbilities = Character->FindComponentByClass<UTarnwickAbilitySystemComponent>())
    {
        if (const UTarnwickTags* Tags = UTarnwickTags::Get())
        {
            TarnwickAbilityTriggers::SendGameplayEvent(RiderAbilities, Tags->TagAbilities.StartExternalMovement, this, Character);
        }
    }
    const FVector Top = GetActorLocation();
    const FVector Location = Character->GetActorLocation();
    // Puts the character on the rope's axis and caps its height at the top. With the top at 1000,
    // a character at 1100 is lowered to 1000, while one at 400 keeps its height.
    Character->SetActorLocation(FVector(Top.X, Top.Y, FMath::Min(Location.Z, Top.Z)));
    // The new rider is already in the list, so it counts here; boarding within the top margin
    // stops the elevator instead of starting it.
    if (ShouldGoUp()) EnterState(ERopeElevatorState::GoingUp);
    else StopElevator();
}

bool ATarnwickRopeElevator::IsWithinInteractRange(const AActor* Actor) const
{
    const FVector Top = GetActorLocation();
    const FVector Location = Actor->GetActorLocation();
    // Finds the closest point on the fully extended rope, so the reach does not depend on how far
    // it is drawn up. With the top at 1000 and MaxRopeLength 750, a character at Z 100 is measured
    // to 250 and one at 600 to its own height.
    const double NearestZ = FMath::Clamp(Location.Z, Top.Z - MaxRopeLength, Top.Z);
    return FVector::Dist(Location, FVector(Top.X, Top.Y, NearestZ)) <= InteractRange;
}

void ATarnwickRopeElevator::ServerOnInteract_Implementation(AActor* InteractingActor)
{
    if (!HasAuthority()) return;
    // The caller is the player whose connection owns this elevator; its own pawn rides, whatever
    // actor the request names.
    APlayerController* Caller = nullptr;
    // Climbs the owner chain until a player controller turns up. An elevator with no owner, or
    // none leading to a controller, leaves Caller null and the request is refused.
    for (AActor* Link = GetOwner(); Link && !Caller; Link = Link->GetOwner()) Caller = Cast<APlayerController>(Link);
    ACharacter* Pawn = Caller ? Cast<ACharacter>(Caller->GetPawn()) : nullptr;
    // A player who keeps asking is told about a few times, then counted.
    int32 HeldBack = 0;
    if (!Pawn)
    {
        if (ShouldLogNetRefusal(this, TEXT("RopeElevator"), HeldBack))
        {
            UE_LOG(LogTarnwick, Warning, TEXT("Rope elevator request refused: %s: the caller has no character%s"), *GetName(),
                   *DescribeHeldBackRefusals(HeldBack));
        }
        return;
    }
    // A null actor is accepted and means the caller's own character; only a different actor is
    // refused.
    if (InteractingActor && InteractingActor != Pawn)
    {
        if (ShouldLogNetRefusal(this, TEXT("RopeElevator"), HeldBack))
        {
            UE_LOG(LogTarnwick, Warning, TEXT("Rope elevator request refused: %s: the request names an actor other than the caller's character%s"),
                   *GetName(), *DescribeHeldBackRefusals(HeldBack));
        }
        return;
    }
    // Uses the positions known on this machine, not anything sent with the request.
    if (!IsWithinInteractRange(Pawn))
    {
        if (ShouldLogNetRefusal(this, TEXT("RopeElevator"), HeldBack))
        {
            UE_LOG(LogTarnwick, Warning, TEXT("Rope elevator request refused: %s: %s is out of range%s"), *GetName(), *Pawn->GetName(),
                   *DescribeHeldBackRefusals(HeldBack));
        }
        return;
    }
    OnInteract(Pawn);
}

void ATarnwickRopeElevator::ServerEnterState_Implementation(ERopeElevatorState NewState, float RopeLength)
{
    // EnterState or StopElevator has already set the state here, and running on would restart the
    // delay after a stop.
    if (HasAuthority()) return;
    DelayRemaining = ElevatorDelay;
    // Replaces the local estimate, removing any drift gathered since the last state change.
    CurrentRopeLength = RopeLength;
    State = NewState;
    UpdateRope();
}

void ATarnwickRopeElevator::ActorLeavesElevator(AActor* Actor)
{
    ACharacter* Character = Cast<ACharacter>(Actor);
    if (!Character) return;
    CurrentRivivo.RemoveAll([Character](const TWeakObjectPtr<ACharacter>& Rider) { return Rider.Get() == Character; });
    // While others are still aboard the state is left alone; only the last one leaving sends the
    // rope back down, or stops it if it is already fully out.
    if (!GetRiders().IsEmpty()) return;
    if (CurrentRopeLength >= MaxRopeLength) StopElevator();
    else EnterState(ERopeElevatorState::Returning);
}

// Below the top, a rider is only given the climbing velocity and its movement component does the
// moving. Within the margin, or when this step would reach the top, it is placed exactly at the
// top and halted, so it cannot overshoot. With the top at 1000 and a margin of 50, a rider at 960
// goes straight to 1000.
void ATarnwickRopeElevator::MoveRider(ACharacter* Rider, float Step)
{
    UCharacterMovementComponent* Movement = Rider->GetCharacterMovement();
    if (!Movement) return;
    const double Top = TopZ();
    const FVector Location = Rider->GetActorLocation();
    if (Location.Z >= Top || FMath::Abs(Location.Z - Top) <= TopCheckMargin || Location.Z + Step >= Top)
    {
        Rider->SetActorLocation(FVector(Location.X, Location.Y, Top));
        Movement->Velocity = FVector::ZeroVector;
        return;
    }
    Movement->Velocity = FVector(0.0, 0.0, ElevatorSpeedZ);
}

void ATarnwickRopeElevator::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (HasAuthority()) TickAuthority(DeltaSeconds);
    else TickRemote(DeltaSeconds);
}

void ATarnwickRopeElevator::TickAuthority(float DeltaSeconds)
{
    const TArray<ACharacter*> Riders = GetRiders();
    switch (State)
    {
    case ERopeElevatorState::Idle:
        // Catches a raised rope whose riders vanished without ActorLeavesElevator being called.
        // Riders waiting at the top keep the list filled, so the rope stays up for them.
        if (CurrentRopeLength < MaxRopeLength && Riders.IsEmpty()) EnterState(ERopeElevatorState::Returning);
        else if (ShouldGoUp()) EnterState(ERopeElevatorState::GoingUp);
        break;
    case ERopeElevatorState::GoingUp:
    {
        if (!ShouldGoUp())
        {
            // The climbing step below draws the rope before shortening it, so the last length has
            // not been drawn yet.
            UpdateRope();
            StopElevator();
            break;
        }
        if (DelayRemaining > 0.0f)
        {
            DelayRemaining -= DeltaSeconds;
            break;
        }
        // Lower than any real height, so the first rider replaces it; ShouldGoUp has ensured there
        // is at least one.
        double Highest = -1.0e300;
        for (const ACharacter* Rider : Riders) Highest = FMath::Max(Highest, Rider->GetActorLocation().Z);
        // The step is the smallest of the highest rider's gap to the top, this frame's travel and
        // the rope left, and never negative. With a gap of 200, a speed of 300 over 0.1 seconds
        // and 20 of rope left, it is 20 and not 30.
        const float Step = FMath::Max(0.0f, FMath::Min(float(TopZ() - Highest), FMath::Min(DeltaSeconds * ElevatorSpeedZ, CurrentRopeLength)));
        for (ACharacter* Rider : Riders) MoveRider(Rider, Step);
        UpdateRope();
        CurrentRopeLength -= Step;
        break;
    }
    case ERopeElevatorState::Returning:
        if (CurrentRopeLength >= MaxRopeLength)
        {
            StopElevator();
            break;
        }
        // Anyone aboard holds a returning rope still.
        if (!Riders.IsEmpty()) break;
        if (DelayRemaining > 0.0f)
        {
            DelayRemaining -= DeltaSeconds;
            break;
        }
        // Capped so the length lands exactly on MaxRopeLength and the test above stops the
        // elevator on the next tick: at 740 of 750, a travel of 30 gives 750.
        CurrentRopeLength = FMath::Min(CurrentRopeLength + DeltaSeconds * ElevatorSpeedZ, MaxRopeLength);
        UpdateRope();
        break;
    default:
        break;
    }
}

// Makes no state decisions: it keeps riders from rising past the top and extends or shortens the
// local rope until the authority sends the next state.
void ATarnwickRopeElevator::TickRemote(float DeltaSeconds)
{
    if (State == ERopeElevatorState::GoingUp)
    {
        const double Top = TopZ();
        for (ACharacter* Rider : GetRiders())
        {
            const FVector Location = Rider->GetActorLocation();
            // Riders below the top are left to their own movement; those at or above it are held
            // at the top, even during the start delay.
            if (Location.Z < Top) continue;
            Rider->SetActorLocation(FVector(Location.X, Location.Y, Top));
            if (auto* Gnome = Cast<URZ_DarerOroriCharacterMovementComponent>(Rider->GetCharacterMovement())) Gnome->Velocity.Z = 0.0;
        }
    }
    if (State != ERopeElevatorState::GoingUp && State != ERopeElevatorState::Returning) return;
    if (DelayRemaining > 0.0f)
    {
        DelayRemaining -= DeltaSeconds;
        return;
    }
    const float Direction = State == ERopeElevatorState::Returning ? 1.0f : -1.0f;
    // Returning lengthens and GoingUp shortens: 750 becomes 720 after 0.1 seconds of climbing at
    // speed 300. Rider heights are not considered here, so the clamp is the only limit until a new
    // state arrives.
    CurrentRopeLength = FMath::Clamp(CurrentRopeLength + Direction * DeltaSeconds * ElevatorSpeedZ, 0.0f, MaxRopeLength);
    UpdateRope();
}
