/*
 * Represents one activity on a smart object slot, linking the slot, its owner actor, the activity
 * definition and the task performing it. Callers ask it whether the activity can be performed or
 * continued and at what effort; these questions are dispatched as reflected events, so Blueprint
 * subclasses can answer them. State changes are stored and then broadcast to listeners.
 * CanBeReached and the debug report share FindEntranceLocation, which needs the owner actor, the
 * smart object component and its definition to be set, and gives up without them.
 */
#include "AISystem/SmartObjects/RZ_ActivityContext.h"

#include "AISystem/SmartObjects/RZ_SmartObjectActivityDefinition.h"
#include "AISystem/SmartObjects/RZ_SmartObjectComponent.h"
#include "AISystem/SmartObjects/RZ_SmartObjectSubsystem.h"
#include "AISystem/SmartObjects/RZ_UseActivityDefinitionStateTree.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameplayTasks/GameplayTask.h"
#include "AI/NavigationSystem.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(EActivityContextState)
    .Value("Ready", EActivityContextState::Ready)
    .Value("Continue", EActivityContextState::Continue)
    .Value("End", EActivityContextState::End);

IMPLEMENT_STRUCT(FActivityRequestContext)
    .Property("Station", &ThisStruct::Station, CPF_BlueprintVisible)
    .Property("Performer", &ThisStruct::Performer, CPF_BlueprintVisible)
    .Property("OptionalPayload", &ThisStruct::OptionalPayload, CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FActivityContextDebugData)
    .Property("DebugStrings", &ThisStruct::DebugStrings, CPF_BlueprintVisible)
    .Property("DrawLocation", &ThisStruct::DrawLocation, CPF_BlueprintVisible);

// Replicated() applies to the property just before it. TaskOwner and TaskPerformer do not have it,
// so a client cannot rely on them to learn who is using the slot.
IMPLEMENT_CLASS(URZ_ActivityContext)
    .Property("OnCanPerformActivity", &ThisClass::OnCanPerformActivity, CPF_BlueprintVisible)
    .Property("OnCanContinueActivity", &ThisClass::OnCanContinueActivity, CPF_BlueprintVisible)
    .Property("OnEvaluateEffort", &ThisClass::OnEvaluateEffort, CPF_BlueprintVisible)
    .Property("OnGetActivityContextStateStructData", &ThisClass::OnGetActivityContextStateStructData, CPF_BlueprintVisible | CPF_BlueprintAssignable)
    .Property("OnGetActivityContextDebugData", &ThisClass::OnGetActivityContextDebugData, CPF_BlueprintVisible | CPF_BlueprintAssignable)
    .Property("OnActivityContextStateChange", &ThisClass::OnActivityContextStateChange, CPF_BlueprintVisible | CPF_BlueprintAssignable)
    .Property("OptionalPayload", &ThisClass::OptionalPayload, CPF_BlueprintVisible)
    .Property("SmartObjectComponent", &ThisClass::SmartObjectComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Replicated()
    .Property("OwnerActor", &ThisClass::OwnerActor, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Replicated()
    .Property("ActivityDefinition", &ThisClass::ActivityDefinition, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Replicated()
    .Property("SlotHandle", &ThisClass::SlotHandle, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Replicated()
    .Property("TaskOwner", &ThisClass::TaskOwner, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("TaskPerformer", &ThisClass::TaskPerformer, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("ActivityContextState", &ThisClass::ActivityContextState, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Replicated()
    .Function("GetActivityState", &ThisClass::GetActivityState, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("SetActivityState", &ThisClass::SetActivityState, FUNC_BlueprintCallable, {"NewState"})
    .Function("GetSlotHandle", &ThisClass::GetSlotHandle, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetTaskOwner", &ThisClass::GetTaskOwner, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("CanBeReached", &ThisClass::CanBeReached, FUNC_BlueprintCallable | FUNC_Const)
    .Event("CanPerformActivity", &ThisClass::CanPerformActivity_Implementation, FUNC_BlueprintEvent | FUNC_BlueprintCallable, {"InActivityContext"})
    .Event("GetEffort", &ThisClass::GetEffort_Implementation, FUNC_BlueprintEvent | FUNC_BlueprintCallable, {"InActivityContext"})
    .Event("CanContinueActivity", &ThisClass::CanContinueActivity_Implementation, FUNC_BlueprintEvent | FUNC_BlueprintCallable, {"InActivityContext"})
    .Event("GetActivityContextStateStructData", &ThisClass::GetActivityContextStateStructData_Implementation,
           FUNC_BlueprintEvent | FUNC_BlueprintCallable)
    .Event("OnInitialize", &ThisClass::OnInitialize_Implementation, FUNC_BlueprintEvent, {"InOwnerActor", "InActivityDefinition"})
    .Event("OnActivityClaimed", &ThisClass::OnActivityClaimed_Implementation, FUNC_BlueprintEvent, {"InTaskPerformer"})
    .Event("OnActivityUnclaimed", &ThisClass::OnActivityUnclaimed_Implementation, FUNC_BlueprintEvent, {"InTaskPerformer"});

URZ_UseActivityDefinitionStateTree* URZ_ActivityContext::GetTaskOwner() const
{
    return TaskOwner.Get();
}

UWorld* URZ_ActivityContext::GetWorld() const
{
    // The component is asked first, then the owner, and the base class only when both are gone.
    // FindEntranceLocation depends on this world to find the smart object and navigation systems.
    if (const URZ_SmartObjectComponent* Component = SmartObjectComponent.Get()) return Component->GetWorld();
    if (const AActor* Owner = OwnerActor.Get()) return Owner->GetWorld();
    return Super::GetWorld();
}

void URZ_ActivityContext::SetActivityState(EActivityContextState NewState)
{
    // The state is stored before the broadcast, so a listener that calls GetActivityState sees the
    // new value. Setting the same state again still notifies listeners.
    ActivityContextState = NewState;
    OnActivityContextStateChange.Broadcast(this, NewState);
}

bool URZ_ActivityContext::CanPerformActivity(FActivityRequestContext InActivityContext)
{
    // Dispatching by name lets a Blueprint override run in place of the native implementation. The
    // string must match the event name registered in IMPLEMENT_CLASS, and the other event wrappers
    // below follow the same rule.
    return ProcessEventWithArgs<bool>(this, TEXT("CanPerformActivity"), InActivityContext);
}

float URZ_ActivityContext::GetEffort(FActivityRequestContext InActivityContext)
{
    return ProcessEventWithArgs<float>(this, TEXT("GetEffort"), InActivityContext);
}

bool URZ_ActivityContext::CanContinueActivity(FActivityRequestContext InActivityContext)
{
    return ProcessEventWithArgs<bool>(this, TEXT("CanContinueActivity"), InActivityContext);
}

bool URZ_ActivityContext::CanContinueActivity_Implementation(FActivityRequestContext InActivityContext)
{
    const UObject* Bound = OnCanContinueActivity.GetUObject();
    // With nothing bound, or when the bound object has been destroyed or lacks the named function,
    // the activity may continue. Testing this first also keeps Execute from being called on an
    // unbound delegate, which would assert.
    if (!IsValid(Bound) || !Bound->FindFunction(OnCanContinueActivity.GetFunctionName())) return true;
    return OnCanContinueActivity.Execute(InActivityContext);
}

TArray<FInstancedStruct> URZ_ActivityContext::GetActivityContextStateStructData()
{
    return ProcessEventWithArgs<TArray<FInstancedStruct>>(this, TEXT("GetActivityContextStateStructData"));
}

TArray<FInstancedStruct> URZ_ActivityContext::GetActivityContextStateStructData_Implementation()
{
    TArray<FInstancedStruct> Data;
    // Every listener is handed the same array, and multicast order is not guaranteed, so listeners
    // should not depend on the position of their entries. With no listeners the result is empty.
    OnGetActivityContextStateStructData.Broadcast(this, Data);
    return Data;
}

void URZ_ActivityContext::OnInitialize(AActor* InOwnerActor, URZ_SmartObjectActivityDefinition* InActivityDefinition)
{
    ProcessEventWithArgs(this, TEXT("OnInitialize"), InOwnerActor, InActivityDefinition);
}

void URZ_ActivityContext::OnActivityClaimed(AActor* InTaskPerformer)
{
    ProcessEventWithArgs(this, TEXT("OnActivityClaimed"), InTaskPerformer);
}

void URZ_ActivityContext::OnActivityUnclaimed(AActor* InTaskPerformer)
{
    ProcessEventWithArgs(this, TEXT("OnActivityUnclaimed"), InTaskPerformer);
}

FSmartObjectSlotEntranceLocationResult URZ_ActivityContext::CanBeReached() const
{
    FSmartObjectSlotEntranceLocationResult Result;
    const URZ_SmartObjectActivityDefinition* Definition = ActivityDefinition.Get();
    if (IsValid(Definition))
    {
        // The returned bool is dropped because the result carries its own bIsValid. Without a
        // valid definition the caller gets a default-constructed result.
        FindEntranceLocation(Definition->GetSmartObjectUserCapsuleParams(), Definition->GetSmartObjectSlotValidationFilter(), Result);
    }
    return Result;
}

bool URZ_ActivityContext::FindEntranceLocation(const FSmartObjectUserCapsuleParams& Capsule, UClass* ValidationFilter,
                                               FSmartObjectSlotEntranceLocationResult& OutResult) const
{
    UWorld* World = GetWorld();
    auto* Subsystem = Cast<URZ_SmartObjectSubsystem>(USmartObjectSubsystem::GetCurrent(World));
    const AActor* Owner = OwnerActor.Get();
    const URZ_SmartObjectComponent* Component = SmartObjectComponent.Get();
    USmartObjectDefinition* Definition = Component ? Component->GetDefinition() : nullptr;
    // Leaving here does not touch OutResult, so callers pass in a fresh result and see its
    // defaults.
    if (!Subsystem || !IsValid(Owner) || Owner->IsActorBeingDestroyed() || !Definition) return false;

    FSmartObjectSlotEntranceLocationRequest Request;
    Request.ValidationFilter = ValidationFilter;
    // Navigation data may be null here; a world without a navigation system does not end the query
    // at this point.
    Request.NavigationData = UNavigationSystemV1::GetCurrent(World) ? UNavigationSystemV1::GetCurrent(World)->GetDefaultNavDataInstance() : nullptr;
    Request.UserCapsuleParams = Capsule;
    Request.SearchLocation = Owner->GetRootComponent() ? Owner->GetActorLocation() : FVector::ZeroVector;
    Request.SelectMethod = FSmartObjectSlotEntrySelectionMethod::First;
    Request.LocationType = ESmartObjectSlotNavigationLocationType::Entry;
    Request.bProjectNavigationLocation = true;
    Request.bTraceGroundLocation = true;
    Request.bCheckTransitionTrajectory = true;
    Request.bCheckEntranceLocationOverlap = true;
    Request.bCheckSlotLocationOverlap = true;
    // With the fallback off, a slot whose entrances all fail is reported as unreachable instead of
    // being given its own position as the entrance.
    Request.bUseSlotLocationAsFallback = false;

    TArray<FSmartObjectSlotEntranceLocationResult> Results;
    // This query works from the definition and the owner's current transform, so the locations
    // follow an owner that has moved.
    URZ_SmartObjectSubsystem::QueryAllValidatedEntranceLocations(World, *Definition, Owner->GetActorTransform(), Owner, Request, SlotHandle, Results);
    // A slot's results end at its first valid one: that one when there is one, else its first.
    const FSmartObjectSlotEntranceLocationResult* OfSlot = nullptr;
    // Suppose the results are a valid one for another slot, then an invalid and two valid ones for
    // this slot. The first is skipped, the second is held provisionally, the third replaces it and
    // ends the loop, and the fourth is not looked at.
    for (const FSmartObjectSlotEntranceLocationResult& Found : Results)
    {
        if (!(Found.EntranceHandle.SlotHandle == SlotHandle)) continue;
        // OfSlot points into Results, so the array must not be modified until the entry has been
        // copied out below.
        if (!OfSlot || Found.bIsValid) OfSlot = &Found;
        if (Found.bIsValid) break;
    }
    // No entry at all for this slot is different from an invalid entry: only then is the subsystem
    // asked about the slot handle directly, with the same request.
    if (!OfSlot) return Subsystem->FindEntranceLocationForSlot(SlotHandle, Request, OutResult);
    // The entry is copied even when it is invalid, so a caller that gets false can still see which
    // location was rejected.
    OutResult = *OfSlot;
    return OfSlot->bIsValid;
}

FActivityContextDebugData URZ_ActivityContext::GetActivityContextDebugData()
{
    FActivityContextDebugData Data;
    TArray<FString>& Lines = Data.DebugStrings;
    const auto Line = [&Lines](const FString& Text) { Lines.Add(Text); };
    const URZ_SmartObjectActivityDefinition* Definition = ActivityDefinition.Get();
    const bool bDefinition = IsValid(Definition);
    // An invalid definition leaves out both the tag lines here and the reachability line further
    // down; the context lines are still written.
    if (bDefinition)
    {
        Line(FString(TEXT("---Activity Definition ---")));
        Line(FString(TEXT("Activity Tag: ")) + Definition->GetActivityTag().ToString());
    }
    Line(FString(TEXT("--- Activity Context ---")));
    Line(FString(TEXT("Activity Context Name: ")) + GetName());
    // The printed text is the name registered in IMPLEMENT_ENUM, such as Ready or Continue, so
    // renaming a value there changes this output.
    Line(FString(TEXT("Activity Context State: ")) + StaticEnum<EActivityContextState>()->GetNameStringByValue(static_cast<int64>(ActivityContextState)));
    const auto* Performing = Cast<UGameplayTask>(TaskOwner.Get());
    const AActor* Performer = Performing ? Performing->GetOwnerActor() : nullptr;
    // The two empty cases read differently: No one means there is no task, while None means a task
    // exists but has no owner actor to name.
    if (!TaskOwner.Get()) Line(FString(TEXT("Task Performer: No one")));
    else Line(FString(TEXT("Task Performer: ")) + (Performer ? Performer->GetName() : FString(TEXT("None"))));
    if (bDefinition)
    {
        FSmartObjectSlotEntranceLocationResult Entrance;
        // This runs the full entrance query each time the report is built, using the same capsule
        // and filter as CanBeReached, so both judge the slot by the same rules.
        const bool bFound = FindEntranceLocation(Definition->GetSmartObjectUserCapsuleParams(), Definition->GetSmartObjectSlotValidationFilter(), Entrance);
        Line(FString(TEXT("Is Slot Reachable: ")) + (bFound ? TEXT("true") : TEXT("false")));
        // The location is taken even when the slot is unreachable, so the report can point at the
        // rejected entrance. If the query gave up early, it is the default location of an empty
        // result.
        Data.DrawLocation = Entrance.Location;
    }
    // Listeners run last, so they receive the report with the standard lines and the draw location
    // already filled in.
    OnGetActivityContextDebugData.Broadcast(this, Data);
    return Data;
}
