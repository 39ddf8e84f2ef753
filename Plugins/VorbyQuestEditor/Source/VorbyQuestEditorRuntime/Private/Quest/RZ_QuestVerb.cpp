/*
 * Turns gameplay callbacks into quest progress and lets verbs be written in script. HandleCallback
 * identifies its objective through the verb's outers and asks ProcessTrigger about the payload; it
 * then either completes the objective through the subsystem or stores and multicasts new progress
 * through the replication actor. The script base class answers the native calls by running
 * reflected K2_ events of the same purpose. Those calls are const, and a script verb's changing
 * data goes into the AuxState of its active objective entry, which exists only on the server.
 */
#include "Quest/RZ_QuestVerb.h"

#include "Engine/World.h"
#include "Quest/RZ_QuestAsset.h"
#include "Quest/RZ_QuestReplicationActor.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_QuestVerb).Abstract().Implements<URZ_CallbackObjectInterface, IRZ_CallbackObjectInterface>();
// Each event name here must match the string passed to ProcessEventWithArgs further down, and the
// parameter names must follow the order of the arguments, as with WorldContext then Payload for
// K2_ProcessTrigger. The compiler does not compare these strings. K2_GetAuxState and
// K2_SetAuxState go the other way: scripts call them and native code answers.
IMPLEMENT_CLASS(URZ_QuestVerbAngelscriptBase)
    .Abstract()
    .Event("K2_ProcessTrigger", &ThisClass::K2_ProcessTrigger_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"WorldContext", "Payload"})
    .Event("K2_ShouldComplete", &ThisClass::K2_ShouldComplete_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"WorldContext"})
    .Event("K2_SetupWorldState", &ThisClass::K2_SetupWorldState_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"WorldContext", "QuestAsset"})
    .Event("K2_RemoveWorldState", &ThisClass::K2_RemoveWorldState_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"WorldContext"})
    .Event("K2_GetVerbState", &ThisClass::K2_GetVerbState_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"WorldContext", "RepresentationState"})
    .Event("K2_GetToReplicateVerbRepresentationState", &ThisClass::K2_GetToReplicateVerbRepresentationState_Implementation,
           FUNC_BlueprintEvent | FUNC_Const, {"WorldContext"})
    .Event("K2_GetVerbEditorTitle", &ThisClass::K2_GetVerbEditorTitle_Implementation, FUNC_BlueprintEvent | FUNC_Const, {})
    .Event("K2_SetupAuxState", &ThisClass::K2_SetupAuxState_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"WorldContext"})
    .Event("K2_GetPayloadType", &ThisClass::K2_GetPayloadType_Implementation, FUNC_BlueprintEvent | FUNC_Const, {})
    .Event("K2_GetPayloadCategory", &ThisClass::K2_GetPayloadCategory_Implementation, FUNC_BlueprintEvent | FUNC_Const, {})
    .Event("K2_Validate", &ThisClass::K2_Validate_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"ValidationContext"})
    .Function("K2_GetAuxState", &ThisClass::K2_GetAuxState, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"WorldContext"})
    .Function("K2_SetAuxState", &ThisClass::K2_SetAuxState, FUNC_BlueprintCallable | FUNC_Const, {"WorldContext", "AuxData"});

URZ_QuestVerbNode* URZ_QuestVerb::GetObjectiveNode() const
{
    // Null when the verb is not nested in a verb node, so callers check the result before reading
    // NodeID.
    return GetTypedOuter<URZ_QuestVerbNode>();
}

void URZ_QuestVerb::HandleCallback(UWorld* World, const FInstancedStruct& Payload, TWeakObjectPtr<URZ_QuestStateSubsystem> Subsystem) const
{
    URZ_QuestStateSubsystem* QuestState = Subsystem.Get();
    const URZ_QuestVerbNode* Node = GetObjectiveNode();
    const URZ_QuestAsset* Quest = FindOwningQuestAsset(this);
    // The weak subsystem pointer can be empty if its world went away before the callback ran;
    // without both outers there is no quest tag or node id to build the key from.
    if (!QuestState || !Node || !Quest) return;
    const FRZ_QuestObjective Key(Quest->QuestTag, Node->NodeID);
    // True asks for completion. False can still mean progress, for example the second of three
    // pickups, so that path publishes the state below.
    if (ProcessTrigger(World, Payload))
    {
        // Base is null when the payload does not derive from the common payload type; the
        // objective is then completed with no player credited.
        const FRZ_CallbackSubsystemPayloadType* Base = Payload.GetPtr<FRZ_CallbackSubsystemPayloadType>();
        QuestState->CompleteObjective(Key.Quest, Key.Objective, Base ? Base->PlayerContext.Get() : nullptr, ERZ_ObjectiveCompletionMode::Normal);
        return;
    }
    // The state is built before the entry is looked up, because this call can run script. Entry
    // points into the actor's ActiveObjectives array, and a change to that array in between could
    // leave it dangling.
    const FInstancedStruct State = GetToReplicateVerbRepresentationState(QuestState->GetWorld());
    ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(QuestState);
    FRZ_ActiveQuestObjective* Entry = Actor ? Actor->FindActiveObjective(Key) : nullptr;
    if (!Entry) return;
    // The server's list is written before the multicast, so the replicated list and the
    // announcement carry the same state.
    Entry->RepresentationState = State;
    Actor->MC_OnRepresentationChanged(Key, State);
}

namespace
{
// Makes template deduction in ProcessEventWithArgs see a UObject* argument instead of UWorld*.
UObject* AsContext(UWorld* World) { return World; }

// The active entry of the verb's objective in the context's world: null on clients, without the
// outers or when the objective is not active.
FRZ_ActiveQuestObjective* FindOwnEntry(const URZ_QuestVerb& Verb, const UObject* WorldContext)
{
    const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    // Clients are refused even though they receive the active list, because AuxState is not
    // replicated and would be empty there.
    if (!World || World->GetNetMode() == NM_Client) return nullptr;
    ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(WorldContext);
    const URZ_QuestVerbNode* Node = Verb.GetObjectiveNode();
    const URZ_QuestAsset* Quest = FindOwningQuestAsset(&Verb);
    if (!Actor || !Node || !Quest) return nullptr;
    return Actor->FindActiveObjective(FRZ_QuestObjective(Quest->QuestTag, Node->NodeID));
}
}

bool URZ_QuestVerbAngelscriptBase::ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const
{
    // The const_cast is needed because events are dispatched on a non-const object. When no script
    // overrides the event, the bound _Implementation supplies the result. The other forwarding
    // methods below work the same way.
    return ProcessEventWithArgs<bool>(const_cast<URZ_QuestVerbAngelscriptBase*>(this), TEXT("K2_ProcessTrigger"), AsContext(World), Payload);
}

bool URZ_QuestVerbAngelscriptBase::ShouldComplete(UWorld* World) const
{
    return ProcessEventWithArgs<bool>(const_cast<URZ_QuestVerbAngelscriptBase*>(this), TEXT("K2_ShouldComplete"), AsContext(World));
}

void URZ_QuestVerbAngelscriptBase::SetupWorldState(UWorld* World, URZ_QuestAsset* QuestAsset) const
{
    ProcessEventWithArgs(const_cast<URZ_QuestVerbAngelscriptBase*>(this), TEXT("K2_SetupWorldState"), AsContext(World), QuestAsset);
}

void URZ_QuestVerbAngelscriptBase::RemoveWorldState(UWorld* World) const
{
    ProcessEventWithArgs(const_cast<URZ_QuestVerbAngelscriptBase*>(this), TEXT("K2_RemoveWorldState"), AsContext(World));
}

FText URZ_QuestVerbAngelscriptBase::GetVerbState(UWorld* World, const FInstancedStruct& RepresentationState) const
{
    return ProcessEventWithArgs<FText>(const_cast<URZ_QuestVerbAngelscriptBase*>(this), TEXT("K2_GetVerbState"), AsContext(World), RepresentationState);
}

FInstancedStruct URZ_QuestVerbAngelscriptBase::GetToReplicateVerbRepresentationState(UWorld* World) const
{
    return ProcessEventWithArgs<FInstancedStruct>(const_cast<URZ_QuestVerbAngelscriptBase*>(this), TEXT("K2_GetToReplicateVerbRepresentationState"), AsContext(World));
}

FText URZ_QuestVerbAngelscriptBase::GetVerbEditorTitle() const
{
    return ProcessEventWithArgs<FText>(const_cast<URZ_QuestVerbAngelscriptBase*>(this), TEXT("K2_GetVerbEditorTitle"));
}

FInstancedStruct URZ_QuestVerbAngelscriptBase::SetupAuxState(UWorld* World) const
{
    return ProcessEventWithArgs<FInstancedStruct>(const_cast<URZ_QuestVerbAngelscriptBase*>(this), TEXT("K2_SetupAuxState"), AsContext(World));
}

const UScriptStruct* URZ_QuestVerbAngelscriptBase::GetPayloadType() const
{
    return ProcessEventWithArgs<UScriptStruct*>(const_cast<URZ_QuestVerbAngelscriptBase*>(this), TEXT("K2_GetPayloadType"));
}

FGameplayTag URZ_QuestVerbAngelscriptBase::GetPayloadCategory() const
{
    return ProcessEventWithArgs<FGameplayTag>(const_cast<URZ_QuestVerbAngelscriptBase*>(this), TEXT("K2_GetPayloadCategory"));
}

// Returns a copy, so editing the result changes nothing until it is passed to K2_SetAuxState: a
// script that reads a count of 2 must write back 3. An empty struct can mean either no entry or
// nothing stored yet.
FInstancedStruct URZ_QuestVerbAngelscriptBase::K2_GetAuxState(UObject* WorldContext) const
{
    const FRZ_ActiveQuestObjective* Entry = FindOwnEntry(*this, WorldContext);
    return Entry ? Entry->AuxState : FInstancedStruct();
}

void URZ_QuestVerbAngelscriptBase::K2_SetAuxState(UObject* WorldContext, const FInstancedStruct& AuxData) const
{
    // The entry pointer is used at once and not kept, since it points into an array that changes
    // as objectives start and finish. Without an entry the data is dropped silently.
    if (FRZ_ActiveQuestObjective* Entry = FindOwnEntry(*this, WorldContext)) Entry->AuxState = AuxData;
}
