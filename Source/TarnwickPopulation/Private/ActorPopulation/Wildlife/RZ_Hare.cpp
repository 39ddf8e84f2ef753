/*
 * Gives a hare its movement settings, a remedy for a capsule stuck in the floor, and a state tree
 * task that makes it graze and hop around the spot where it entered the state. The task alternates
 * between a grazing timer and a hop, and the hop is driven by the controller's path following.
 * Home and the random stream are set on entry, and later hops draw from them. Waiting times and
 * targets come from that one stream, so their order of drawing matters.
 */
#include "ActorPopulation/Wildlife/RZ_Hare.h"

#include "AIController.h"
#include "AISystem/Components/RZ_StateTreeComponent.h"
#include "AISystem/StateTree/RZ_StateTreeNavigationTasks.h"
#include "Components/CapsuleComponent.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "Physics/CollisionShape.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "Misc/Crc.h"
#include "StateTreeExecutionContext.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(ARZ_HareCharacter).Property("StateTreeComponent", &ThisClass::StateTreeComponent, CPF_None);
IMPLEMENT_CLASS(URZ_HareGrazeTask)
    .Property("GrazeRadius", &ThisClass::GrazeRadius, CPF_Edit)
    .Property("MinGrazeSeconds", &ThisClass::MinGrazeSeconds, CPF_Edit)
    .Property("MaxGrazeSeconds", &ThisClass::MaxGrazeSeconds, CPF_Edit)
    .Property("AcceptableRadius", &ThisClass::AcceptableRadius, CPF_Edit);

ARZ_HareCharacter::ARZ_HareCharacter()
{
    StateTreeComponent = CreateDefaultSubobject<URZ_StateTreeComponent>(TEXT("StateTreeComponent"));
    // The path following steers the hare through its movement's acceleration, as a walker's input does.
    // A grazing hare hops along unhurried.
    if (UCharacterMovementComponent* Movement = GetCharacterMovement())
    {
        Movement->bUseAccelerationForPaths = true;
        Movement->MaxWalkSpeed = 200.0f;
    }
}

void ARZ_HareCharacter::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Only the authority moves the hare out of the floor; other roles leave its position alone.
    if (HasAuthority()) StandClearOfFloor();
}

// Returns true only if the hare was moved. It acts when the last floor check began inside the
// floor, a case in which a sweep from the hare's own position finds no usable surface. With a half
// height of 30 and the hare at height 100, the sweep runs from 160 down to 100.
bool ARZ_HareCharacter::StandClearOfFloor()
{
    const UCharacterMovementComponent* Movement = GetCharacterMovement();
    const UCapsuleComponent* Capsule = GetCapsuleComponent();
    UWorld* World = GetWorld();
    if (!Movement || !Capsule || !World || !Movement->CurrentFloor.bBlockingHit || !Movement->CurrentFloor.HitResult.bStartPenetrating) return false;
    const double HalfHeight = Capsule->GetScaledCapsuleHalfHeight();
    const FVector At = GetActorLocation();
    // From a capsule's height above, down to where the hare is: the first free spot on what is below.
    const FVector Above = At + FVector(0.0, 0.0, 2.0 * HalfHeight);
    // The hare ignores itself, or its own capsule could be what the sweep finds.
    FCollisionQueryParams Params(FName(TEXT("HareStandClear")), false, this);
    FHitResult Hit;
    const FCollisionShape Shape = FCollisionShape::MakeCapsule(Capsule->GetScaledCapsuleRadius(), HalfHeight);
    // No hit means there is nothing to stand on along the way, and a start in penetration means
    // the space above is blocked as well. The hare then stays where it is.
    if (!World->SweepSingleByChannel(Hit, Above, At, FQuat::Identity, Capsule->GetCollisionObjectType(), Shape, Params) || Hit.bStartPenetrating)
    {
        return false;
    }
    // Over the floor by the distance walking keeps, not touching it.
    const double Hover = 0.5 * (UCharacterMovementComponent::MIN_FLOOR_DIST + UCharacterMovementComponent::MAX_FLOOR_DIST);
    // Hit.Location is the centre of the swept capsule at contact, not the touched point, so it can
    // serve as the actor's location without adding the half height.
    SetActorLocation(Hit.Location + FVector(0.0, 0.0, Hover));
    return true;
}

EStateTreeRunStatus URZ_HareGrazeTask::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition)
{
    const EStateTreeRunStatus Status = Super::EnterState(Context, Transition);
    AAIController* Found = Cast<AAIController>(Context.GetContextDataByName(FName(TEXT("AIController"))));
    const APawn* Pawn = IsValid(Found) ? Found->GetPawn() : nullptr;
    // Without a valid pawn there is no home to graze around, so the state fails before the
    // controller is stored.
    if (!IsValid(Pawn)) return EStateTreeRunStatus::Failed;
    Controller = Found;
    Home = Pawn->GetActorLocation();
    const double Where[3] = {Home.X, Home.Y, Home.Z};
    // Seeded by the home position, so a hare entering at exactly the same spot repeats the same
    // waits and targets. This must come before StartGrazing, which already draws from the stream.
    Stream.Initialize(static_cast<int32>(FCrc::MemCrc32(Where, sizeof(Where))));
    bHopping = false;
    Hops = 0;
    StartGrazing();
    return Status;
}

// The timer only runs while the hare is not hopping. With 0.05 seconds left and a frame of 0.1, it
// falls to -0.05 and the hop starts in this frame.
EStateTreeRunStatus URZ_HareGrazeTask::Tick(FStateTreeExecutionContext& Context, float DeltaTime)
{
    AAIController* Brain = Controller.Get();
    if (!IsValid(Brain) || !IsValid(Brain->GetPawn())) return EStateTreeRunStatus::Failed;
    if (bHopping)
    {
        // The hop is over once the path following has let go of it, however it ended.
        if (Brain->GetMoveStatus() == EPathFollowingStatus::Idle)
        {
            bHopping = false;
            StartGrazing();
        }
    }
    else if ((GrazeLeft -= DeltaTime) <= 0.0f)
    {
        StartHop(Context, *Brain);
    }
    return Super::Tick(Context, DeltaTime);
}

void URZ_HareGrazeTask::ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition)
{
    // Stops only a hop this task has begun, so a move started elsewhere is not cut off.
    if (AAIController* Brain = Controller.Get(); IsValid(Brain) && bHopping) Brain->StopMovement();
    bHopping = false;
    Super::ExitState(Context, Transition);
}

// Bad limits are repaired before the draw: a negative minimum becomes 0, and a maximum below the
// minimum is raised to it. A minimum of 3 with a maximum of 1 therefore waits exactly 3 seconds.
void URZ_HareGrazeTask::StartGrazing()
{
    const float Shortest = std::max(0.0f, MinGrazeSeconds);
    GrazeLeft = Stream.FRandRange(Shortest, std::max(Shortest, MaxGrazeSeconds));
}

// Relies on Tick having checked the pawn, which is used here without a test.
void URZ_HareGrazeTask::StartHop(FStateTreeExecutionContext& Context, AAIController& Brain)
{
    APawn* Pawn = Brain.GetPawn();
    URZ_StateTreeComponent* Tree = Pawn->FindComponentByClass<URZ_StateTreeComponent>();
    // Evenly over the disc around home, at the height the hare stands (it walks over the ground).
    const double Angle = Stream.FRandRange(0.0f, 2.0f * UE_PI);
    // The square root keeps the targets from crowding around home, since area grows with the
    // square of the distance. With a radius of 400 a draw of 0.25 reaches 200, and the disc within
    // 200 does hold a quarter of the area.
    const double Reach = std::max(0.0f, GrazeRadius) * std::sqrt(Stream.FRand());
    const FVector From = Pawn->GetActorLocation();
    const FVector To(Home.X + Reach * std::cos(Angle), Home.Y + Reach * std::sin(Angle), From.Z);
    FStateTreeRZPurroMoveToInstanceData Move;
    Move.AIController = &Brain;
    Move.Destination = To;
    Move.AcceptableRadius = AcceptableRadius;
    // The path is a straight line of two points, from the hare to the target.
    if (Tree) Tree->SetPathPoints({From, To});
    // The move task is a temporary that is entered once and not ticked here; Tick follows the hop
    // through the controller's move status instead. Without a state tree component no move is
    // tried.
    bHopping = Tree && FStateTree_RZ_PurroMoveTo().EnterState(Context, Move) == EStateTreeRunStatus::Succeeded;
    // Only hops that really started are counted. After a refused one the hare grazes again, so the
    // next try waits for a new timer instead of coming every frame.
    if (bHopping) ++Hops;
    else StartGrazing();
}
