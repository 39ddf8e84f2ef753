#pragma once

#include "AI/AITypes.h"
#include "AI/PathFollowingComponent.h"
#include "GameFramework/Controller.h"
#include "GameplayTasks/GameplayTask.h"
#include "UObject/ObjectPtr.h"

#include <limits>

class UBehaviorTree;
class UBrainComponent;

namespace FAISystem
{
// The location that stands for none: each coordinate the largest double.
inline const FVector InvalidLocation{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
// False for a location with a coordinate at or beyond the largest float (InvalidLocation among them).
inline bool IsValidLocation(const FVector& Location)
{
    constexpr double Limit = std::numeric_limits<float>::max();
    return Location.X > -Limit && Location.X < Limit && Location.Y > -Limit && Location.Y < Limit && Location.Z > -Limit && Location.Z < Limit;
}
}

// The priorities of an AI controller's focus, lowest first; the highest one set decides.
namespace EAIFocusPriority
{
using Type = uint8;
inline constexpr Type Default = 0;
inline constexpr Type Move = 1;
inline constexpr Type Gameplay = 2;
}

// What an AI controller looks at, per priority: an actor, or else a point.
struct FFocusKnowledge
{
    struct FFocusItem
    {
        TWeakObjectPtr<AActor> Actor;
        FVector Position = FAISystem::InvalidLocation;
    };
    TArray<FFocusItem> Priorities;
};

// A controller driven by the game's AI rather than a player. It owns its AI tasks and a
// path-following component ("PathFollowingComponent").
class AAIController : public AController, public IGameplayTaskOwnerInterface
{
    DECLARE_CLASS(AAIController, AController)

public:
    AAIController();

    UPathFollowingComponent* GetPathFollowingComponent() const { return PathFollowingComponent; }

    // Moves the pawn as the request asks. A request that uses path finding asks the navigation data
    // that serves the pawn for a path from its feet to the goal and is Failed when there is none (or
    // when it is partial and partial paths are not allowed). Without navigation data in the world (the
    // engine builds no mesh of its own), or without path finding, the path is the straight line from
    // the feet to the goal. Failed without a pawn, a movement component or a valid request;
    // AlreadyAtGoal when the feet stand within the acceptance radius of the goal.
    virtual FPathFollowingRequestResult MoveTo(const FAIMoveRequest& MoveRequest, FNavPathSharedPtr* OutPath = nullptr);
    // The path a move of the pawn would follow from Start to Goal (see MoveTo); null when there is none.
    FNavPathSharedPtr FindPathForMove(const FAIMoveRequest& MoveRequest, const APawn& ForPawn, const FVector& Start, const FVector& Goal) const;
    // Follows a path made elsewhere (its points are taken as they are).
    virtual FAIRequestID RequestMove(const FAIMoveRequest& MoveRequest, FNavPathSharedPtr Path);
    // Aborts the running move.
    virtual void StopMovement();
    EPathFollowingStatus::Type GetMoveStatus() const;
    // The navigation filter of moves that name none.
    UClass* DefaultNavigationFilterClass = nullptr;
    AActor* GetGameplayTaskOwner(const UGameplayTask* Task) const override;

    // Runs the tree on the brain slot's behaviour-tree component, made (and put into the slot) when
    // the slot holds none. False without a tree.
    virtual bool RunBehaviorTree(UBehaviorTree* BTAsset);
    UBrainComponent* GetBrainComponent() const { return BrainComponent; }

    // Focus at a priority: an actor (its point follows the actor) or a fixed point; clearing forgets both.
    void SetFocus(AActor* NewFocus, EAIFocusPriority::Type Priority = EAIFocusPriority::Gameplay);
    void SetFocalPoint(FVector NewFocus, EAIFocusPriority::Type Priority = EAIFocusPriority::Gameplay);
    void ClearFocus(EAIFocusPriority::Type Priority);
    AActor* GetFocusActorForPriority(EAIFocusPriority::Type Priority) const;
    // The focus actor's location, else the focal point; InvalidLocation when the priority has neither.
    FVector GetFocalPointForPriority(EAIFocusPriority::Type Priority) const;

    FFocusKnowledge FocusInformation;

    TObjectPtr<UPathFollowingComponent> PathFollowingComponent;
    // The brain slot: the component this controller thinks with (brains claim and release it).
    TObjectPtr<UBrainComponent> BrainComponent;

protected:
    // For controllers that follow paths with their own kind of path-following component (a subclass of
    // UPathFollowingComponent), made in place of the default one under the same name.
    explicit AAIController(UClass* PathFollowingClass);
};
