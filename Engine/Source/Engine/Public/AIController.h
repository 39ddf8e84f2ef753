#pragma once

#include "GameFramework/Controller.h"
#include "GameplayTasks/GameplayTask.h"
#include "UObject/ObjectPtr.h"

#include <limits>

class UBehaviorTree;
class UBrainComponent;
class UPathFollowingComponent;

namespace FAISystem
{
// The location that stands for none: each coordinate the largest double.
inline const FVector InvalidLocation{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
}

// A controller driven by the game's AI rather than a player. It owns its AI tasks and a
// path-following component ("PathFollowingComponent").
class AAIController : public AController, public IGameplayTaskOwnerInterface
{
    DECLARE_CLASS(AAIController, AController)

public:
    AAIController();

    UPathFollowingComponent* GetPathFollowingComponent() const { return PathFollowingComponent; }
    AActor* GetGameplayTaskOwner(const UGameplayTask* Task) const override;

    // Runs the tree on the brain slot's behaviour-tree component, made (and put into the slot) when
    // the slot holds none. False without a tree.
    virtual bool RunBehaviorTree(UBehaviorTree* BTAsset);
    UBrainComponent* GetBrainComponent() const { return BrainComponent; }

    TObjectPtr<UPathFollowingComponent> PathFollowingComponent;
    // The brain slot: the component this controller thinks with (brains claim and release it).
    TObjectPtr<UBrainComponent> BrainComponent;
};
