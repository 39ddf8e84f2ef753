#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"

#include <limits>

class UClass;

// The id of one move request of an AI controller. 0 stands for any request, all bits set for none.
struct FAIRequestID
{
    static constexpr uint32 AnyRequestID = 0;
    static constexpr uint32 InvalidRequestID = std::numeric_limits<uint32>::max();

    static const FAIRequestID AnyRequest;
    static const FAIRequestID InvalidRequest;

    constexpr FAIRequestID(uint32 InID = InvalidRequestID) : RequestID(InID) {}

    bool IsValid() const { return RequestID != InvalidRequestID; }
    // Equal ids, or one of them is the any-request id.
    bool IsEquivalent(FAIRequestID Other) const
    {
        return IsValid() && Other.IsValid() && (RequestID == Other.RequestID || RequestID == AnyRequestID || Other.RequestID == AnyRequestID);
    }
    uint32 GetID() const { return RequestID; }
    bool operator==(const FAIRequestID& Other) const { return RequestID == Other.RequestID; }

    uint32 RequestID;
};

inline constexpr FAIRequestID FAIRequestID::AnyRequest{FAIRequestID::AnyRequestID};
inline constexpr FAIRequestID FAIRequestID::InvalidRequest{FAIRequestID::InvalidRequestID};

// What an AI controller is asked to move to, and how.
struct FAIMoveRequest
{
    FAIMoveRequest() = default;
    explicit FAIMoveRequest(AActor* InGoalActor) { SetGoalActor(InGoalActor); }
    explicit FAIMoveRequest(const FVector& InGoalLocation) { SetGoalLocation(InGoalLocation); }

    void SetGoalActor(AActor* InGoalActor)
    {
        GoalActor = InGoalActor;
        bMoveToActor = true;
        bInitialized = true;
    }
    void SetGoalLocation(const FVector& InGoalLocation)
    {
        GoalActor = nullptr;
        GoalLocation = InGoalLocation;
        bMoveToActor = false;
        bInitialized = true;
    }

    // A goal was given and, for an actor goal, the actor still exists.
    bool IsValid() const { return bInitialized && (!bMoveToActor || GoalActor.IsValid()); }
    bool IsMoveToActorRequest() const { return bMoveToActor; }
    AActor* GetGoalActor() const { return bMoveToActor ? GoalActor.Get() : nullptr; }
    // The goal actor's location for an actor goal, else the goal location.
    FVector GetDestination() const;
    const FVector& GetGoalLocation() const { return GoalLocation; }

    float AcceptanceRadius = -1.0f;
    UClass* NavigationFilter = nullptr;
    bool bUsePathfinding = true;
    bool bAllowPartialPath = true;
    bool bCanStrafe = false;
    bool bReachTestIncludesAgentRadius = true;
    bool bReachTestIncludesGoalRadius = true;
    bool bRequireNavigableEndLocation = true;
    bool bProjectGoalLocation = true;

private:
    TWeakObjectPtr<AActor> GoalActor;
    FVector GoalLocation = FVector::ZeroVector;
    bool bMoveToActor = false;
    bool bInitialized = false;
};

// The answer of an AI controller to a move request.
namespace EPathFollowingRequestResult
{
enum Type : uint8
{
    Failed,
    AlreadyAtGoal,
    RequestSuccessful,
};
}

struct FPathFollowingRequestResult
{
    FAIRequestID MoveId = FAIRequestID::InvalidRequest;
    EPathFollowingRequestResult::Type Code = EPathFollowingRequestResult::Failed;
};
