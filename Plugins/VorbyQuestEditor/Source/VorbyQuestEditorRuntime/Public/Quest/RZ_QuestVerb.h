#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Internationalization/Text.h"
#include "RZ_CallbackObjects.h"
#include "StructUtils/InstancedStruct.h"
#include "UObject/WeakObjectPtr.h"

class URZ_QuestAsset;
class URZ_QuestStateSubsystem;
class URZ_QuestVerbNode;

// What an objective asks of the player. The verb object belongs to the quest asset and is shared
// by every world; the objective's progress lives in its entry on the replication actor
// (representation state for everybody, auxiliary state for the server).
class URZ_QuestVerb : public UObject, public IRZ_CallbackObjectInterface
{
    DECLARE_CLASS(URZ_QuestVerb, UObject)

public:
    URZ_QuestVerb() = default;

    // Whether this payload completes the objective.
    virtual bool ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const { return false; }
    virtual bool ShouldComplete(UWorld* World) const { return false; }
    virtual void SetupWorldState(UWorld* World, URZ_QuestAsset* QuestAsset) const {}
    virtual void RemoveWorldState(UWorld* World) const {}
    virtual FText GetVerbState(UWorld* World, const FInstancedStruct& RepresentationState) const { return FText::GetEmpty(); }
    virtual FInstancedStruct GetToReplicateVerbRepresentationState(UWorld* World) const { return FInstancedStruct(); }
    virtual FText GetVerbEditorTitle() const { return FText::GetEmpty(); }
    virtual FInstancedStruct SetupAuxState(UWorld* World) const { return FInstancedStruct(); }

    // A payload of the verb's category while its objective is active: completes the objective when
    // ProcessTrigger accepts it, otherwise sends the new representation state to every machine.
    void HandleCallback(UWorld* World, const FInstancedStruct& Payload, TWeakObjectPtr<URZ_QuestStateSubsystem> Subsystem) const;

    URZ_QuestVerbNode* GetObjectiveNode() const;
};

// A verb written in script: every operation asks its script event, with native defaults (complete
// on every payload, never at once, empty texts and states, no category and no type).
class URZ_QuestVerbAngelscriptBase : public URZ_QuestVerb
{
    DECLARE_CLASS(URZ_QuestVerbAngelscriptBase, URZ_QuestVerb)

public:
    URZ_QuestVerbAngelscriptBase() = default;

    bool ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const override;
    bool ShouldComplete(UWorld* World) const override;
    void SetupWorldState(UWorld* World, URZ_QuestAsset* QuestAsset) const override;
    void RemoveWorldState(UWorld* World) const override;
    FText GetVerbState(UWorld* World, const FInstancedStruct& RepresentationState) const override;
    FInstancedStruct GetToReplicateVerbRepresentationState(UWorld* World) const override;
    FText GetVerbEditorTitle() const override;
    FInstancedStruct SetupAuxState(UWorld* World) const override;
    const UScriptStruct* GetPayloadType() const override;
    FGameplayTag GetPayloadCategory() const override;

    // The auxiliary state of this verb's active objective in the context's world; empty on clients
    // or when the objective is not active.
    FInstancedStruct K2_GetAuxState(UObject* WorldContext) const;
    // Replaces that auxiliary state on the server; nothing is replicated or broadcast.
    void K2_SetAuxState(UObject* WorldContext, const FInstancedStruct& AuxData) const;

    bool K2_ProcessTrigger_Implementation(UObject* WorldContext, const FInstancedStruct& Payload) { return true; }
    bool K2_ShouldComplete_Implementation(UObject* WorldContext) { return false; }
    void K2_SetupWorldState_Implementation(UObject* WorldContext, URZ_QuestAsset* QuestAsset) {}
    void K2_RemoveWorldState_Implementation(UObject* WorldContext) {}
    FText K2_GetVerbState_Implementation(UObject* WorldContext, const FInstancedStruct& RepresentationState) { return FText::GetEmpty(); }
    FInstancedStruct K2_GetToReplicateVerbRepresentationState_Implementation(UObject* WorldContext) { return FInstancedStruct(); }
    FText K2_GetVerbEditorTitle_Implementation() { return FText::GetEmpty(); }
    FInstancedStruct K2_SetupAuxState_Implementation(UObject* WorldContext) { return FInstancedStruct(); }
    UScriptStruct* K2_GetPayloadType_Implementation() { return nullptr; }
    FGameplayTag K2_GetPayloadCategory_Implementation() { return FGameplayTag(); }
    // Editor validation by the script class; the running game does not call it.
    void K2_Validate_Implementation(FRZ_ValidationContext& ValidationContext) {}
};
