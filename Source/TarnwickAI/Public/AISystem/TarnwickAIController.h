#pragma once

#include "AIController.h"
#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"

class UBehaviorTree;
class UBehaviorTreeComponent;

// The controller that possesses the game's creatures. The creature's own brains (state tree or
// behaviour tree) claim its brain slot themselves; beside them the controller can run an engine
// behaviour tree, started on possession and stopped on unpossession.
class ATarnwickAIController : public AAIController
{
    DECLARE_CLASS(ATarnwickAIController, AAIController)

public:
    ATarnwickAIController();

    // Runs BehaviourTree (looped): on the component of the first start when it is still alive,
    // else through RunBehaviorTree, which makes the component. Nothing without a tree.
    void StartTreeLogic();
    // Stops the tree of the started component (safely); nothing before any start.
    void StopTreeLogic();

    TObjectPtr<UBehaviorTreeComponent> BehaviourTreeComponent;
    TObjectPtr<UBehaviorTree> BehaviourTree;

protected:
    void OnPossess(APawn* InPawn) override;
    void OnUnPossess() override;
};
