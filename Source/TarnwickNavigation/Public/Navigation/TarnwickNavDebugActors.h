#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Navigation/PurroTraceTypes.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ACharacter;
struct FHitResult;
class USceneComponent;

// Runs one navigation trace from its start point to its end point every tick, for checking trace
// profiles: an overlap test at the start, else a line trace, else a sweep (the first switch set).
// Each tick draws what it ran, for that frame, in the colours of TraceProfileDebugData: the line, the
// sweep's shape at both ends, the overlap's shape (found something or nothing) and every hit's impact
// point with its normal.
class ATarnwickTraceTester : public AActor
{
    DECLARE_CLASS(ATarnwickTraceTester, AActor)

public:
    ATarnwickTraceTester();

    void Tick(float DeltaSeconds) override;

    enum class ERanTest : uint8
    {
        None,
        Overlap,
        Line,
        Sweep,
    };
    // What the last tick ran and how many hits or overlaps it found.
    ERanTest GetLastTest() const { return LastTest; }
    int32 GetLastResultCount() const { return LastResultCount; }

    TObjectPtr<USceneComponent> StartPosition;
    TObjectPtr<USceneComponent> EndPosition;
    FName CollisionProfile = FName(TEXT("Gnome"));
    bool DoOverlapTest = false;
    bool DoLineTrace = false;
    bool DoSweepTrace = false;
    float ShapeSize = 0.0f;
    FTraceProfile TraceProfile;
    FTraceProfileDebugData TraceProfileDebugData;

private:
    void DrawLastTest(const FVector& Start, const FVector& End, const FTraceShapeArgs& Shape, const TArray<FHitResult>& Hits) const;

    ERanTest LastTest = ERanTest::None;
    int32 LastResultCount = 0;
};

// Remembers the character that owns it.
class URZ_AIMovementTracer : public UActorComponent
{
    DECLARE_CLASS(URZ_AIMovementTracer, UActorComponent)

public:
    URZ_AIMovementTracer();

    void BeginPlay() override;

    TWeakObjectPtr<ACharacter> OwnerPawn;
};
