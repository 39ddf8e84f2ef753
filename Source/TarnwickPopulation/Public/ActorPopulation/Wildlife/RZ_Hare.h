#pragma once

#include "AISystem/StateTree/RZ_StateTreeTaskBlueprintBase.h"
#include "Character/RZ_CharacterBase.h"
#include "Math/RandomStream.h"
#include "UObject/WeakObjectPtrTemplates.h"

class AAIController;
class URZ_StateTreeComponent;

// The hare of the wildlife population: a creature with the state-tree brain, which runs the tree its
// behaviour data asset names once its controller possesses it (on the authority only).
// Population places a hare at a spawn point on the ground, which puts its capsule half into it, and the
// terrain's collision may come only after the hare does: on the authority, once its movement finds the
// capsule inside the floor, the hare stands up on top of what it is stuck in.
class ARZ_HareCharacter : public ARZ_CharacterBase
{
    DECLARE_CLASS(ARZ_HareCharacter, ARZ_CharacterBase)

public:
    ARZ_HareCharacter();

    void Tick(float DeltaSeconds) override;
    // Moves the hare on top of the floor its capsule is stuck in; false when it is not stuck or
    // there is no free spot up to a capsule's height above.
    bool StandClearOfFloor();

    TObjectPtr<URZ_StateTreeComponent> StateTreeComponent;
};

// How a hare grazes: it nibbles where it stands for a while (GrazeSeconds, drawn anew each time),
// then hops to a spot within GrazeRadius of where its run began, walked by the controller's path
// following along a straight path (the hare's own brain hands the points over), and nibbles there.
// It runs until its state is left, which stops a hop under way. The draws come from a stream seeded
// by where the run began, so a hare placed in the same spot grazes the same way.
class URZ_HareGrazeTask : public URZ_StateTreeTaskBlueprintBase
{
    DECLARE_CLASS(URZ_HareGrazeTask, URZ_StateTreeTaskBlueprintBase)

public:
    URZ_HareGrazeTask() = default;

    EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) override;
    EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) override;
    void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) override;

    const FVector& GetHome() const { return Home; }
    bool IsHopping() const { return bHopping; }
    int32 GetHopCount() const { return Hops; }

    float GrazeRadius = 800.0f;
    float MinGrazeSeconds = 2.0f;
    float MaxGrazeSeconds = 6.0f;
    float AcceptableRadius = 50.0f;

private:
    void StartGrazing();
    void StartHop(FStateTreeExecutionContext& Context, AAIController& Controller);

    TWeakObjectPtr<AAIController> Controller;
    FRandomStream Stream;
    FVector Home = FVector::ZeroVector;
    float GrazeLeft = 0.0f;
    bool bHopping = false;
    int32 Hops = 0;
};
