/*
 * Runs the state tree of a smart object activity on behalf of an AI controller's pawn, as an AI
 * task. The task starts from an already claimed slot, finds the activity definition and its shared
 * activity context, fills in the definition context and lets that start, tick and stop the tree.
 * The tree's lasting state sits in StateTreeInstanceData, while a fresh execution context is built
 * for each call and needs its inputs set again. Whatever ends the task, OnDestroy stops the tree,
 * gives back the activity context, then the claim, and finally broadcasts the result.
 */
#include "AISystem/SmartObjects/RZ_UseActivityDefinitionStateTree.h"

#include "AIController.h"
#include "AISystem/SmartObjects/RZ_ActivityContext.h"
#include "AISystem/SmartObjects/RZ_SmartObjectActivityDefinition.h"
#include "AISystem/SmartObjects/RZ_SmartObjectComponent.h"
#include "AISystem/SmartObjects/RZ_SmartObjectSubsystem.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "SmartObjectSubsystem.h"
#include "StateTreeExecutionContext.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY(LogGameplayInteractions);

IMPLEMENT_CLASS(URZ_ActivityStateTreeSchema);

URZ_ActivityStateTreeSchema::URZ_ActivityStateTreeSchema()
{
    // SetContextRequirements supplies this entry by name, so the text, including its space, must
    // stay the same in both places or the tree will not receive its activity context.
    ContextDataDescs.Add(FStateTreeExternalDataDesc{FName(TEXT("Activity Context")), URZ_ActivityContext::StaticClass()});
}

IMPLEMENT_STRUCT(FActivityDefinitionContext)
    .Property("StateTreeInstanceData", &ThisStruct::StateTreeInstanceData)
    .Property("ClaimedHandle", &ThisStruct::ClaimedHandle)
    .Property("SlotEntranceHandle", &ThisStruct::SlotEntranceHandle)
    .Property("AbortContext", &ThisStruct::AbortContext)
    .Property("ContextActor", &ThisStruct::ContextActor)
    .Property("SmartObjectActor", &ThisStruct::SmartObjectActor)
    .Property("Definition", &ThisStruct::Definition)
    .Property("LastRunStatus", &ThisStruct::LastRunStatus)
    .Property("ActivityContext", &ThisStruct::ActivityContext);

IMPLEMENT_CLASS(URZ_UseActivityDefinitionStateTree)
    .Property("OnFinished", &ThisClass::OnFinished, CPF_BlueprintAssignable)
    .Property("OnSucceeded", &ThisClass::OnSucceeded, CPF_BlueprintAssignable)
    .Property("OnFailed", &ThisClass::OnFailed, CPF_BlueprintAssignable)
    .Property("TaskDefinitionContext", &ThisClass::TaskDefinitionContext)
    .Property("ClaimedHandle", &ThisClass::ClaimedHandle)
    .Property("ActivityContext", &ThisClass::ActivityContext)
    .Property("AbortContext", &ThisClass::AbortContext)
    .Function("UseActivityDefinitionStateTree", &ThisClass::UseActivityDefinitionStateTree, FUNC_BlueprintCallable | FUNC_Static,
              {"Controller", "ClaimHandle", "InActivityDefinitionClass"});

namespace
{
// Null gives "None", so the log calls below can pass pointers they have not checked.
FString NameOf(const UObject* Object)
{
    return Object ? Object->GetName() : FString(TEXT("None"));
}

const URZ_SmartObjectActivityDefinition* ActivityOf(const URZ_ActivityContext* Context)
{
    return Context ? Context->ActivityDefinition.Get() : nullptr;
}
}

// ---- The activity's tree ----

const UStateTree* FActivityDefinitionContext::GetStateTree() const
{
    // The tree is looked up through the activity context on each call instead of being cached, so
    // a missing context, definition or asset shows up as null to Activate, Tick and Deactivate
    // alike.
    const URZ_SmartObjectActivityDefinition* Activity = ActivityOf(ActivityContext.Get());
    return Activity ? Activity->StateTree.GetStateTree() : nullptr;
}

// ContextActor, SmartObjectActor and ClaimedHandle have to be filled in before this call, as
// StartInteraction does. Each failure returns false before the tree is started, but
// ActivityContext and Definition are set by then, so a later Deactivate still gets past its first
// check.
bool FActivityDefinitionContext::Activate(URZ_ActivityContext* InActivityContext)
{
    ActivityContext = InActivityContext;
    const URZ_SmartObjectActivityDefinition* Activity = ActivityOf(InActivityContext);
    Definition = Activity;
    if (!IsSetUp())
    {
        UE_LOG(LogGameplayInteractions, Error, TEXT("Failed to activate interaction. Context is not properly setup."));
        return false;
    }
    const UStateTree* Tree = GetStateTree();
    if (!Tree)
    {
        UE_LOG(LogGameplayInteractions, Error, TEXT("Failed to activate interaction for %s. Definition %s doesn't point to a valid StateTree asset."),
               *NameOf(ContextActor), Activity ? *Activity->GetFullName() : TEXT("None"));
        return false;
    }
    // This object lives only for the length of the call. What must survive until the next tick is
    // kept in StateTreeInstanceData, which Start, Tick and Stop are each handed.
    FStateTreeExecutionContext Context(*ContextActor, *Tree);
    if (!Context.IsValid())
    {
        UE_LOG(LogGameplayInteractions, Error,
               TEXT("Failed to activate interaction for %s. Unable to initialize StateTree execution context for StateTree asset: %s."), *NameOf(ContextActor),
               *NameOf(Tree));
        return false;
    }
    // No message here, because ValidateSchema logs the precise mismatch itself.
    if (!ValidateSchema(Context)) return false;
    if (!SetContextRequirements(Context))
    {
        UE_LOG(LogGameplayInteractions, Error, TEXT("Failed to activate interaction for %s. Unable to provide all external data views for StateTree asset: %s."),
               *NameOf(ContextActor), *NameOf(Tree));
        return false;
    }
    USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(ContextActor->GetWorld());
    if (!IsValid(Subsystem))
    {
        UE_LOG(LogGameplayInteractions, Error, TEXT("Failed to retrieve %s. The subsystem should exist at this point."), *NameOf(Subsystem));
        return false;
    }
    // The slot is marked before Start so that it already names its user when the tree's first
    // states are entered.
    Subsystem->MutateSlotData(ClaimedHandle.SlotHandle, [this](const FSmartObjectSlotView& Slot) { MarkSlotInteractionUser(Slot); });
    Context.Start(StateTreeInstanceData, *ContextActor);
    return true;
}

// Checks that the tree was authored for this kind of interaction and these two actors. IsA accepts
// subclasses: a schema asking for APawn takes an ACharacter, but one asking for ACharacter rejects
// a plain APawn.
bool FActivityDefinitionContext::ValidateSchema(const FStateTreeExecutionContext& Context) const
{
    const UStateTree* Tree = Context.GetStateTree();
    const auto* Schema = Cast<UGameplayInteractionStateTreeSchema>(Tree->GetSchema());
    if (!Schema)
    {
        UE_LOG(LogGameplayInteractions, Error, TEXT("Failed to activate interaction for %s. Expecting %s schema for StateTree asset: %s."), *NameOf(ContextActor),
               *UGameplayInteractionStateTreeSchema::StaticClass()->GetName(), *NameOf(Tree));
        return false;
    }
    if (!ContextActor->IsA(Schema->GetContextActorClass()))
    {
        UE_LOG(LogGameplayInteractions, Error, TEXT("Failed to activate interaction for %s. Expecting Actor to be of type %s (found %s) for StateTree asset: %s."),
               *NameOf(ContextActor), *NameOf(Schema->GetContextActorClass()), *NameOf(ContextActor->GetClass()), *NameOf(Tree));
        return false;
    }
    // SmartObjectActor may still be null here, whereas ContextActor was already dereferenced to
    // build the execution context.
    if (!SmartObjectActor || !SmartObjectActor->IsA(Schema->GetSmartObjectActorClass()))
    {
        UE_LOG(LogGameplayInteractions, Error,
               TEXT("Failed to activate interaction for %s. SmartObject Actor to be of type %s (found %s) for StateTree asset: %s."), *NameOf(ContextActor),
               *NameOf(Schema->GetSmartObjectActorClass()), SmartObjectActor ? *NameOf(SmartObjectActor->GetClass()) : TEXT("None"), *NameOf(Tree));
        return false;
    }
    return true;
}

// Activate, Tick and Deactivate all call this because each builds its own execution context, which
// starts without any data. The names are lookup keys and must match those the tree's schema
// declares.
bool FActivityDefinitionContext::SetContextRequirements(FStateTreeExecutionContext& Context)
{
    if (!Context.IsValid()) return false;
    Context.SetContextDataByName(FName(TEXT("Actor")), ContextActor);
    Context.SetContextDataByName(FName(TEXT("SmartObjectActor")), SmartObjectActor);
    Context.SetContextStructByName(FName(TEXT("SmartObjectClaimedHandle")), ClaimedHandle);
    Context.SetContextStructByName(FName(TEXT("SlotEntranceHandle")), SlotEntranceHandle);
    // Because the abort data is handed over again on every call, a reason stored by
    // OnSlotInvalidated is what the tree sees when Deactivate stops it.
    Context.SetContextStructByName(FName(TEXT("AbortContext")), AbortContext);
    Context.SetContextDataByName(FName(TEXT("Activity Context")), ActivityContext);
    AActor* Actor = ContextActor;
    // Resolves what the tree's nodes request by class. A request for USmartObjectSubsystem is a
    // world subsystem and comes from the actor's world; a request for a component class is
    // answered with the one found on ContextActor.
    Context.SetCollectExternalDataCallback([Actor](const FStateTreeExecutionContext&, const UStateTree*, const TArray<FStateTreeExternalDataDesc>& Descs,
                                                   TArray<UObject*>& Views) {
        UWorld* World = Actor ? Actor->GetWorld() : nullptr;
        for (int32 Index = 0; Index < Descs.Num(); ++Index)
        {
            UClass* Class = Descs[Index].Struct;
            // Views runs parallel to Descs, so an entry that cannot be resolved is skipped and its
            // view left untouched, without shifting the others.
            if (!Class || !World) continue;
            if (Class->IsChildOf(UWorldSubsystem::StaticClass())) Views[Index] = World->GetSubsystemBase(Class);
            else if (Class->IsChildOf(UActorComponent::StaticClass())) Views[Index] = Actor->FindComponentByClass(Class);
        }
        return true;
    });
    // Both the collected external data and the named context data have to be in order; otherwise
    // the caller neither starts, ticks nor stops the tree.
    return Context.CollectExternalData() && Context.AreContextDataViewsValid();
}

// Unset stands for "could not run". The task's Tick treats everything except Running as the end,
// so an Unset result ends the task and leads to OnFailed.
EStateTreeRunStatus FActivityDefinitionContext::Tick(float DeltaTime)
{
    const UStateTree* Tree = GetStateTree();
    if (!Tree || !ContextActor) return EStateTreeRunStatus::Unset;
    FStateTreeExecutionContext Context(*ContextActor, *Tree);
    if (!SetContextRequirements(Context)) return EStateTreeRunStatus::Unset;
    return Context.Tick(StateTreeInstanceData, DeltaTime);
}

void FActivityDefinitionContext::Deactivate(EStateTreeRunStatus Status)
{
    // An interaction that ended before Activate was reached has no activity context, so there is
    // no tree to stop and no slot mark to remove.
    if (!ActivityContext || !ContextActor) return;
    const UStateTree* Tree = GetStateTree();
    if (!Tree)
    {
        const URZ_SmartObjectActivityDefinition* Activity = ActivityOf(ActivityContext.Get());
        UE_LOG(LogGameplayInteractions, Error, TEXT("Failed to deactivate interaction for %s. Definition %s doesn't point to a valid StateTree asset."),
               *NameOf(ContextActor), Activity ? *Activity->GetFullName() : TEXT("None"));
        return;
    }
    FStateTreeExecutionContext Context(*ContextActor, *Tree);
    // If the inputs can no longer be gathered, Stop is skipped, but the slot's user is still
    // cleared below.
    if (SetContextRequirements(Context)) Context.Stop(StateTreeInstanceData, Status);
    ClearSlotInteractionUser();
}

void FActivityDefinitionContext::MarkSlotInteractionUser(const FSmartObjectSlotView& Slot) const
{
    // ClearSlotInteractionUser nulls the actor and leaves the struct on the slot. The first use of
    // a slot therefore adds the data, and later uses find it here and only overwrite UserActor,
    // which avoids adding a second copy.
    if (auto* Data = Slot.GetMutableStateDataPtr<FGameplayInteractionSlotUserData>())
    {
        Data->UserActor = ContextActor.Get();
        return;
    }
    Slot.AddStateData(FInstancedStruct::Make(FGameplayInteractionSlotUserData{ContextActor.Get()}));
}

void FActivityDefinitionContext::ClearSlotInteractionUser() const
{
    // Does nothing without an actor or a subsystem, so it can also run while the world is being
    // torn down.
    USmartObjectSubsystem* Subsystem = ContextActor ? USmartObjectSubsystem::GetCurrent(ContextActor->GetWorld()) : nullptr;
    if (!Subsystem) return;
    if (auto* Data = Subsystem->GetMutableSlotData<FGameplayInteractionSlotUserData>(ClaimedHandle.SlotHandle)) Data->UserActor = nullptr;
}

// ---- The AI task ----

URZ_UseActivityDefinitionStateTree* URZ_UseActivityDefinitionStateTree::UseActivityDefinitionStateTree(
    AAIController* Controller, FSmartObjectClaimHandle ClaimHandle, TSubclassOf<URZ_SmartObjectActivityDefinition> InActivityDefinitionClass)
{
    // Builds the task without activating it. A missing controller or an invalid claim yields null,
    // so callers have to check the result.
    if (!Controller)
    {
        UE_LOG(LogSmartObject, Error, TEXT("AI Controller required to use smart object."));
        return nullptr;
    }
    if (!ClaimHandle.IsValid())
    {
        UE_LOG(LogSmartObject, Error, TEXT("Valid claimed handle required to use smart object."));
        return nullptr;
    }
    auto* Task = NewObject<URZ_UseActivityDefinitionStateTree>(GetTransientPackage());
    // The controller serves both as the AI the task acts for and as the owner of the task.
    Task->InitAITask(*Controller, *Controller, EAITaskPriority::High);
    Task->ClaimedHandle = ClaimHandle;
    UClass* Class = InActivityDefinitionClass.Get();
    // A null class, or one not derived from the activity definition, is replaced by the base
    // class, so StartInteraction has a class to search with in every case.
    const bool bUsable = Class && IsValid(Class) && Class->IsChildOf(URZ_SmartObjectActivityDefinition::StaticClass());
    Task->ActivityDefinitionClass = bUsable ? Class : URZ_SmartObjectActivityDefinition::StaticClass();
    return Task;
}

void URZ_UseActivityDefinitionStateTree::Activate()
{
    Super::Activate();
    const AAIController* Controller = GetAIController();
    USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(GetWorld());
    // StartInteraction uses the subsystem, the controller and its pawn without checking them
    // again, so these tests have to pass before it is called.
    const bool bCanStart = ClaimedHandle.IsValid() && Controller && Controller->GetPawn() && Subsystem &&
                           Subsystem->IsSmartObjectValid(ClaimedHandle.SmartObjectHandle);
    if (bCanStart)
    {
        // Registered before the interaction starts, so a slot lost during startup is reported too.
        // ReleaseClaim removes the callback.
        Subsystem->RegisterSlotInvalidationCallback(
            ClaimedHandle, USmartObjectSubsystem::FOnSlotInvalidated::CreateUObject(this, &URZ_UseActivityDefinitionStateTree::OnSlotInvalidated));
        if (StartInteraction()) return;
    }
    // Ending the task here still goes through OnDestroy, which frees the slot and broadcasts
    // OnFailed and OnFinished, so listeners hear about an interaction that never started.
    EndTask();
}

bool URZ_UseActivityDefinitionStateTree::StartInteraction()
{
    USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(GetWorld());
    // The definition found for the claimed slot and the component that owns the slot together
    // select the activity context. If one of them is missing, nothing has been changed yet and the
    // start fails.
    auto* Activity = Cast<URZ_SmartObjectActivityDefinition>(Subsystem->GetBehaviorDefinition(ClaimedHandle, ActivityDefinitionClass));
    auto* Component = Cast<URZ_SmartObjectComponent>(Subsystem->GetSmartObjectComponent(ClaimedHandle.SmartObjectHandle));
    URZ_ActivityContext* Context = Activity && IsValid(Component) ? Component->GetActivityContext(ClaimedHandle.SlotHandle, Activity) : nullptr;
    if (!Context) return false;
    // Stored before the claim is announced, so that if the tree then fails to start,
    // ReleaseActivityContext can undo the steps below.
    ActivityContext = Context;
    APawn* Pawn = GetAIController()->GetPawn();
    TaskDefinitionContext.ContextActor = Pawn;
    TaskDefinitionContext.SmartObjectActor = Component->GetOwner();
    TaskDefinitionContext.ClaimedHandle = ClaimedHandle;

    // State, owner and performer are set before the component and the context are notified, so
    // both handlers see a fully claimed context. The tree starts last, on top of that.
    Context->SetActivityState(EActivityContextState::Continue);
    Context->TaskOwner = this;
    Context->TaskPerformer = Pawn;
    if (URZ_SmartObjectComponent* Owner = Context->SmartObjectComponent.Get()) Owner->ActivityContextClaimed(Context);
    Context->OnActivityClaimed(Pawn);
    return TaskDefinitionContext.Activate(Context);
}

void URZ_UseActivityDefinitionStateTree::Tick(float DeltaTime)
{
    // Losing the context, the setup or the tree during the run counts as the end of the
    // interaction, just like a tree that stops by itself.
    const bool bRunnable = TaskDefinitionContext.ActivityContext && TaskDefinitionContext.IsSetUp() && TaskDefinitionContext.GetStateTree();
    if (bRunnable)
    {
        TaskDefinitionContext.LastRunStatus = TaskDefinitionContext.Tick(DeltaTime);
        if (TaskDefinitionContext.LastRunStatus == EStateTreeRunStatus::Running) return;
    }
    // Set even when the tree failed or could not run. It only says that the end came from here;
    // OnDestroy also requires a Succeeded status before it reports success.
    bInteractionCompleted = true;
    EndTask();
}

void URZ_UseActivityDefinitionStateTree::OnSlotInvalidated(const FSmartObjectClaimHandle& /*ClaimHandle*/, ESmartObjectSlotState /*State*/)
{
    // The reason is kept twice: the task's own copy makes OnDestroy report failure, and the copy
    // in TaskDefinitionContext is passed to the tree. The second is left alone once the
    // interaction has completed.
    AbortContext.Reason = EGameplayInteractionAbortReason::InternalAbort;
    if (!bInteractionCompleted) TaskDefinitionContext.AbortContext.Reason = EGameplayInteractionAbortReason::InternalAbort;
    EndTask();
}

// The order matters: the tree is stopped while the activity context and slot are still held, and
// the slot is freed only after the context is Ready again, so the next claimant does not meet
// stale state. Listeners are told last, when everything has been released.
void URZ_UseActivityDefinitionStateTree::OnDestroy(bool bInOwnerFinished)
{
    const bool bTreeRunning = TaskDefinitionContext.StateTreeInstanceData.Status == EStateTreeRunStatus::Running;
    // A tree still running at this point was cut short, so it is stopped as Failed. One that
    // finished by itself gets Stopped, and its real outcome stays in LastRunStatus.
    TaskDefinitionContext.Deactivate(bTreeRunning ? EStateTreeRunStatus::Failed : EStateTreeRunStatus::Stopped);
    ReleaseActivityContext();
    ReleaseClaim();
    // A tree that returned Succeeded in Tick with no abort reason broadcasts OnSucceeded, then
    // OnFinished. If the slot is invalidated while the tree runs, the reason is InternalAbort, so
    // OnFailed comes first instead.
    const bool bSucceeded = AbortContext.Reason == EGameplayInteractionAbortReason::Unset &&
                            TaskDefinitionContext.LastRunStatus == EStateTreeRunStatus::Succeeded && bInteractionCompleted;
    if (bSucceeded) OnSucceeded.Broadcast();
    else OnFailed.Broadcast();
    OnFinished.Broadcast();
    // Called last because the base class marks the task as finished and ready for garbage
    // collection.
    Super::OnDestroy(bInOwnerFinished);
}

// Undoes the claim steps of StartInteraction. The context outlives this task, so performer, owner
// and payload must be cleared or they would carry over to its next user.
void URZ_UseActivityDefinitionStateTree::ReleaseActivityContext()
{
    URZ_ActivityContext* Context = ActivityContext.Get();
    if (!IsValid(Context)) return;
    Context->SetActivityState(EActivityContextState::Ready);
    if (URZ_SmartObjectComponent* Owner = Context->SmartObjectComponent.Get()) Owner->ActivityContextUnclaimed(Context);
    // Has to run before TaskPerformer is cleared, since the handler is told who is leaving.
    Context->OnActivityUnclaimed(Context->TaskPerformer.Get());
    Context->TaskPerformer = nullptr;
    Context->TaskOwner = nullptr;
    Context->OptionalPayload.Reset();
    ActivityContext = nullptr;
}

void URZ_UseActivityDefinitionStateTree::ReleaseClaim()
{
    if (!ClaimedHandle.IsValid()) return;
    if (USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(GetWorld()))
    {
        // Unregistering first keeps the freeing of the slot from calling OnSlotInvalidated on a
        // task that is already ending.
        Subsystem->UnregisterSlotInvalidationCallback(ClaimedHandle);
        Subsystem->MarkSlotAsFree(ClaimedHandle);
    }
    // With the handle reset, a second call returns at the top and cannot free a slot that someone
    // else has claimed meanwhile.
    ClaimedHandle = FSmartObjectClaimHandle();
}
