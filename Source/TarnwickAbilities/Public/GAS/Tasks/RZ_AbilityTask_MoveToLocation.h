#pragma once

#include "CoreMinimal.h"
#include "GAS/Tasks/RZ_TickingAbilityTask.h"
#include "Math/Transform.h"
#include "UObject/WeakObjectPtr.h"

class ACharacter;
class AController;
class ARZ_SplineActorProxy;
class URZ_PathSplineComponent;

DECLARE_MULTICAST_DELEGATE(FOnMoveToLocationSimple);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnMoveToLocationFailed, FName /*Reason*/);

// A message the task would show on screen while debugging (kept for whoever shows it).
struct FRZ_TaskDebugMessage
{
    int32 Key = 0;
    FString Text;
    float Seconds = 0.0f;
    FColor Color = FColor::White;
};

// Walks the ability's avatar character to a target transform along the path the server builds in a
// path proxy, turns it to the target's yaw, and reports arrival or a named failure (at most once).
// The task never ends itself; its ability ends it.
class URZ_AbilityTask_MoveToLocation : public URZ_TickingAbilityTask
{
    DECLARE_CLASS(URZ_AbilityTask_MoveToLocation, URZ_TickingAbilityTask)

public:
    URZ_AbilityTask_MoveToLocation() = default;

    static URZ_AbilityTask_MoveToLocation* MoveToLocationTask(UGameplayAbility* OwningAbility, FName TaskInstanceName,
                                                              FTransform InTargetWorldTransform, bool InDebugDraw, float RotationSpeed);
    static URZ_AbilityTask_MoveToLocation* MoveToLocationTask_Granular(UGameplayAbility* OwningAbility, FName TaskInstanceName, bool InDebugDraw,
                                                                       FTransform InTargetWorldTransform, float InAcceptanceRadius,
                                                                       float InMaxDurationSeconds, float InRepathIntervalSeconds,
                                                                       float InLookAheadDistance, bool InUseCurvedSpline);

    void Activate() override;
    void TickTask(float DeltaTime) override;

    // ---- Path geometry (horizontal plane; 0 or the zero vector without a valid character and path).
    float GetPathSplineLength2D() const;
    float GetDistanceAlongPath2D() const;
    FVector GetPointAtDistanceAlongPath2D(float Distance) const;
    bool IsWithinAcceptanceRadius(float Distance) const;

    FOnMoveToLocationSimple OnTargetLocationReached;
    FOnMoveToLocationFailed OnFailed;
    TObjectPtr<ARZ_SplineActorProxy> SplineActor;

    // ---- Settings.
    FTransform TargetWorldTransform = FTransform::Identity;
    float MaxDurationSeconds = 5.0f;
    float RepathIntervalSeconds = 2.5f;
    float AcceptanceRadius = 3.0f;
    float LookAheadDistance = 20.0f;
    float RotationSpeed = 800.0f;
    float FinalYawTolerance = 1.0f;
    bool bUseCurvedSpline = true;
    bool bDebugDraw = false;

    // ---- Run-time state (read by tests and debugging).
    float GetElapsedSeconds() const { return ElapsedSeconds; }
    float GetStuckSeconds() const { return StuckSeconds; }
    bool IsRotatingToFinalYaw() const { return bRotatingToFinalYaw; }
    bool HasFinished() const { return bFinished; }
    // The reason of the failure that finished the task; none while it runs or after an arrival.
    FName GetFailureReason() const { return FailureReason; }
    ACharacter* GetCharacterOwner() const { return CharacterOwner.Get(); }
    const TArray<FRZ_TaskDebugMessage>& GetDebugMessages() const { return DebugMessages; }

protected:
    void OnDestroy(bool bInOwnerFinished) override;

private:
    static URZ_AbilityTask_MoveToLocation* MakeForAvatar(UGameplayAbility* OwningAbility, FName TaskInstanceName);
    bool FindSplineActor();
    void StartFollowing();
    void FinalTurnStep(float DeltaTime);
    void Fail(FName Reason);
    void Arrive();
    void StopCharacter() const;
    bool IsSteeringMachine() const;
    void AddDebugMessage(const TCHAR* KeyName, FString Text, FColor Color);

    TWeakObjectPtr<URZ_PathSplineComponent> PathSpline;
    TWeakObjectPtr<ACharacter> CharacterOwner;
    TWeakObjectPtr<AController> ControllerOwner;
    // Whether the factory had a character and a controller to remember (a weak pointer that went
    // stale reads the same as one never set).
    bool bHadCharacterOwner = false;
    bool bHadControllerOwner = false;
    float ElapsedSeconds = 0.0f;
    float StuckSeconds = 0.0f;
    float LastProgressDistance = 0.0f;
    bool bRotatingToFinalYaw = false;
    bool bFinished = false;
    FName FailureReason;
    TArray<FRZ_TaskDebugMessage> DebugMessages;
};

// Angle helpers of the turning tasks.
namespace RZ_TaskAngles
{
// Into (-180, 180]: the floating remainder by 360, raised by 360 below 0, lowered by 360 above 180.
float Reduce(float Degrees);
// Turns Current toward Desired by at most DeltaRate degrees, the short way; the result in [0, 360).
float FixedTurn(float Current, float Desired, float DeltaRate);
}
