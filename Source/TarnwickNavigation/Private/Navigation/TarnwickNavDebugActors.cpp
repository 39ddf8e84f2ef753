#include "Navigation/TarnwickNavDebugActors.h"

#include "Navigation/PurroTrace.h"
#include "Components/SceneComponent.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATarnwickTraceTester)
    .Property("StartPosition", &ThisClass::StartPosition, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("EndPosition", &ThisClass::EndPosition, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("CollisionProfile", &ThisClass::CollisionProfile, CPF_Edit)
    .Property("DoOverlapTest", &ThisClass::DoOverlapTest, CPF_Edit)
    .Property("DoLineTrace", &ThisClass::DoLineTrace, CPF_Edit)
    .Property("DoSweepTrace", &ThisClass::DoSweepTrace, CPF_Edit)
    .Property("ShapeSize", &ThisClass::ShapeSize, CPF_Edit);
IMPLEMENT_CLASS(URZ_AIMovementTracer);

ATarnwickTraceTester::ATarnwickTraceTester()
{
    PrimaryActorTick.bCanEverTick = true;
    StartPosition = CreateDefaultSubobject<USceneComponent>(TEXT("Start Position"));
    RootComponent = StartPosition.Get();
    EndPosition = CreateDefaultSubobject<USceneComponent>(TEXT("End Position"));
    EndPosition->SetupAttachment(StartPosition);
}

void ATarnwickTraceTester::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    PurroTrace::SetNavigationWorld(GetWorld());
    LastTest = ERanTest::None;
    LastResultCount = 0;
    if (!EndPosition)
    {
        return;
    }
    const FVector Start = GetRootComponent() ? GetRootComponent()->GetComponentLocation() : FVector::ZeroVector;
    const FVector End = EndPosition->GetComponentLocation();
    TraceProfile.CollisionProfile = CollisionProfile;
    const FTraceShapeArgs Shape{TraceProfile.ShapeType, ShapeSize, ShapeSize};
    const TSharedPtr<const FWorldCollisionSnapshot> Collision = PurroTrace::CaptureNavigationCollision();
    if (DoOverlapTest)
    {
        TArray<FOverlapResult> Overlaps;
        PurroTrace::DoOverlappingTest(Collision.get(), Overlaps, Start, TraceProfile, Shape);
        LastTest = ERanTest::Overlap;
        LastResultCount = Overlaps.Num();
    }
    else if (DoLineTrace)
    {
        TArray<FHitResult> Hits;
        PurroTrace::DoLineTrace(Collision.get(), Hits, Start, End, TraceProfile);
        LastTest = ERanTest::Line;
        LastResultCount = Hits.Num();
    }
    else if (DoSweepTrace)
    {
        TArray<FHitResult> Hits;
        PurroTrace::DoSweepTrace(Collision.get(), Hits, Start, End, TraceProfile, Shape);
        LastTest = ERanTest::Sweep;
        LastResultCount = Hits.Num();
    }
}

URZ_AIMovementTracer::URZ_AIMovementTracer()
{
    PrimaryComponentTick.bCanEverTick = true;
    SetComponentTickInterval(0.1f);
}

void URZ_AIMovementTracer::BeginPlay()
{
    Super::BeginPlay();
    OwnerPawn = Cast<ACharacter>(GetOwner());
}
