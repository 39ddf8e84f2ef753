#pragma once

#include "CoreMinimal.h"
#include "RZ_ReplicatedObject.h"
#include "SmartObjectTypes.h"
#include "StructUtils/InstancedStruct.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class URZ_SmartObjectActivityDefinition;
class URZ_SmartObjectComponent;
class URZ_UseActivityDefinitionStateTree;

// Where an activity of a smart object stands.
enum class EActivityContextState : uint8
{
    Ready = 0,
    Continue = 1,
    End = 2,
};
DECLARE_ENUM(EActivityContextState)

// The question put to an activity by scripts: who asks, at which station, with what.
struct FActivityRequestContext
{
    DECLARE_STRUCT(FActivityRequestContext)

    TObjectPtr<UObject> Station;
    TObjectPtr<UObject> Performer;
    FInstancedStruct OptionalPayload;
};

// The debug lines of one activity and where they are drawn.
struct FActivityContextDebugData
{
    DECLARE_STRUCT(FActivityContextDebugData)

    TArray<FString> DebugStrings;
    FVector DrawLocation = FVector::ZeroVector;
};

class URZ_ActivityContext;
DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam(bool, FOnActivityRequest, FActivityRequestContext, InRequest);
DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam(float, FOnActivityEffort, FActivityRequestContext, InRequest);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnActivityContextStateStructData, URZ_ActivityContext*, InContext, TArray<FInstancedStruct>&, OutData);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnActivityContextDebugData, URZ_ActivityContext*, InContext, FActivityContextDebugData&, OutData);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnActivityContextStateChange, URZ_ActivityContext*, InContext, EActivityContextState, InState);

// One activity of one slot of a smart object at run time: made on the server for each activity of each
// slot, replicated to clients as a sub-object of its smart-object component. It holds the activity's
// state and who performs it now.
class URZ_ActivityContext : public URZ_ReplicatedObject
{
    DECLARE_CLASS(URZ_ActivityContext, URZ_ReplicatedObject)

public:
    URZ_ActivityContext() = default;

    UWorld* GetWorld() const override;

    EActivityContextState GetActivityState() const { return ActivityContextState; }
    // Stores the state and announces it, changed or not.
    void SetActivityState(EActivityContextState NewState);
    FSmartObjectSlotHandle GetSlotHandle() const { return SlotHandle; }
    // The AI task that performs the activity now; null when nobody does.
    URZ_UseActivityDefinitionStateTree* GetTaskOwner() const;
    // The first entrance of the slot found valid for the activity's user capsule and validation
    // filter; an invalid result when none is (or the activity is gone).
    FSmartObjectSlotEntranceLocationResult CanBeReached() const;
    // The same search; found tells whether the result is valid.
    bool FindEntranceLocation(const FSmartObjectUserCapsuleParams& Capsule, UClass* ValidationFilter, FSmartObjectSlotEntranceLocationResult& OutResult) const;

    // Script events answered by scripts.
    bool CanPerformActivity(FActivityRequestContext InActivityContext);
    bool CanPerformActivity_Implementation(FActivityRequestContext) { return false; }
    float GetEffort(FActivityRequestContext InActivityContext);
    float GetEffort_Implementation(FActivityRequestContext) { return 0.0f; }
    // True unless the bound answer of OnCanContinueActivity says otherwise.
    bool CanContinueActivity(FActivityRequestContext InActivityContext);
    virtual bool CanContinueActivity_Implementation(FActivityRequestContext InActivityContext);
    // What listeners of OnGetActivityContextStateStructData add.
    TArray<FInstancedStruct> GetActivityContextStateStructData();
    virtual TArray<FInstancedStruct> GetActivityContextStateStructData_Implementation();
    // The lines the debug display shows for this activity (and its draw location).
    FActivityContextDebugData GetActivityContextDebugData();

    // Script events called by native code.
    void OnInitialize(AActor* InOwnerActor, URZ_SmartObjectActivityDefinition* InActivityDefinition);
    void OnInitialize_Implementation(AActor*, URZ_SmartObjectActivityDefinition*) {}
    void OnActivityClaimed(AActor* InTaskPerformer);
    void OnActivityClaimed_Implementation(AActor*) {}
    void OnActivityUnclaimed(AActor* InTaskPerformer);
    void OnActivityUnclaimed_Implementation(AActor*) {}

    FOnActivityRequest OnCanPerformActivity;
    FOnActivityRequest OnCanContinueActivity;
    FOnActivityEffort OnEvaluateEffort;
    FOnActivityContextStateStructData OnGetActivityContextStateStructData;
    FOnActivityContextDebugData OnGetActivityContextDebugData;
    FOnActivityContextStateChange OnActivityContextStateChange;
    FInstancedStruct OptionalPayload;
    TWeakObjectPtr<URZ_SmartObjectComponent> SmartObjectComponent;
    TWeakObjectPtr<AActor> OwnerActor;
    TWeakObjectPtr<URZ_SmartObjectActivityDefinition> ActivityDefinition;
    FSmartObjectSlotHandle SlotHandle;
    TWeakObjectPtr<URZ_UseActivityDefinitionStateTree> TaskOwner;
    TWeakObjectPtr<AActor> TaskPerformer;
    EActivityContextState ActivityContextState = EActivityContextState::Ready;
};
