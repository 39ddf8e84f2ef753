#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Internationalization/Text.h"
#include "RZ_CallbackObjects.h"
#include "RZ_CallbackSubsystem.h"

class APlayerState;

// A condition, created inline on a quest's start node or a quest giver's bundle, that must hold
// before the quest may start. The base never holds.
class URZ_QuestStartCondition : public UObject
{
    DECLARE_CLASS(URZ_QuestStartCondition, UObject)

public:
    URZ_QuestStartCondition() = default;

    virtual bool IsConditionMet(UWorld* World) const { return false; }
    virtual FText GetDebugConditionContext(UWorld* World) const { return FText::GetEmpty(); }

    // Every condition is a live object that holds in World (an empty list holds); asks in order and
    // stops at the first that fails.
    static bool AreAllMet(const TArray<TObjectPtr<URZ_QuestStartCondition>>& Conditions, UWorld* World);
};

// A condition written in script; holds unless its script says otherwise.
class URZ_QuestStartConditionAngelscriptBase : public URZ_QuestStartCondition
{
    DECLARE_CLASS(URZ_QuestStartConditionAngelscriptBase, URZ_QuestStartCondition)

public:
    URZ_QuestStartConditionAngelscriptBase() = default;

    bool IsConditionMet(UWorld* World) const override;
    FText GetDebugConditionContext(UWorld* World) const override;

    bool K2_IsConditionMet_Implementation(UObject* WorldContext) { return true; }
    FText K2_GetDebugConditionContext_Implementation(UObject* WorldContextObject) { return FText::GetEmpty(); }
    // Editor validation by the script class; the running game does not call it.
    void K2_Validate_Implementation(FRZ_ValidationContext& ValidationContext) {}
};

// The base of the conditions that combine others; its debug lines are indented by its depth.
class URZ_QuestStartCondition_Logic : public URZ_QuestStartCondition
{
    DECLARE_CLASS(URZ_QuestStartCondition_Logic, URZ_QuestStartCondition)

public:
    URZ_QuestStartCondition_Logic() = default;

    // "----" once per logic condition among this one and its outers up to the quest asset.
    FString GetIndentation() const;

protected:
    FText DescribeConditions(UWorld* World, const TCHAR* Prefix) const;

public:
    TArray<TObjectPtr<URZ_QuestStartCondition>> Conditions;
};

// Holds when every live sub-condition holds (missing ones are skipped; an empty list holds).
class URZ_QuestStartCondition_And : public URZ_QuestStartCondition_Logic
{
    DECLARE_CLASS(URZ_QuestStartCondition_And, URZ_QuestStartCondition_Logic)

public:
    bool IsConditionMet(UWorld* World) const override;
    FText GetDebugConditionContext(UWorld* World) const override { return DescribeConditions(World, TEXT("AND: ")); }
};

// Holds when a live sub-condition holds (an empty list does not).
class URZ_QuestStartCondition_Or : public URZ_QuestStartCondition_Logic
{
    DECLARE_CLASS(URZ_QuestStartCondition_Or, URZ_QuestStartCondition_Logic)

public:
    bool IsConditionMet(UWorld* World) const override;
    FText GetDebugConditionContext(UWorld* World) const override { return DescribeConditions(World, TEXT("OR: ")); }
};

// Holds when the world's replicated state lists QuestTag as completed.
class URZ_QuestStartCondition_CompletedQuest : public URZ_QuestStartCondition
{
    DECLARE_CLASS(URZ_QuestStartCondition_CompletedQuest, URZ_QuestStartCondition)

public:
    bool IsConditionMet(UWorld* World) const override;
    FText GetDebugConditionContext(UWorld* World) const override;

    FGameplayTag QuestTag;
};

// A step run when a quest starts or finishes, after every action of the step agreed to run.
class URZ_QuestAction : public UObject
{
    DECLARE_CLASS(URZ_QuestAction, UObject)

public:
    URZ_QuestAction() = default;

    virtual bool CanExecute(UWorld* World, APlayerState* Player) const { return true; }
    virtual void ExecuteAction(UWorld* World, APlayerState* Player) const {}
};

// An action written in script.
class URZ_QuestActionAngelscriptBase : public URZ_QuestAction
{
    DECLARE_CLASS(URZ_QuestActionAngelscriptBase, URZ_QuestAction)

public:
    URZ_QuestActionAngelscriptBase() = default;

    bool CanExecute(UWorld* World, APlayerState* Player) const override;
    void ExecuteAction(UWorld* World, APlayerState* Player) const override;

    bool K2_CanExecute_Implementation(UObject* WorldContext, APlayerState* PlayerContext) { return true; }
    void K2_ExecuteAction_Implementation(UObject* WorldContext, APlayerState* PlayerContext) {}
    // Editor validation by the script class; the running game does not call it.
    void K2_Validate_Implementation(FRZ_ValidationContext& ValidationContext) {}
};

// Emitted on "Triggers.FinishedQuest" when a quest finishes, for the player who finished it.
struct FRZ_QuestTrigger_FinishedQuest : public FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FRZ_QuestTrigger_FinishedQuest)

    FGameplayTag QuestTag;
};

// Starts the quest that holds it when the quest QuestTag finishes.
class URZ_QuestStartTrigger_FinishedQuest : public URZ_CallbackObjectTriggerBase
{
    DECLARE_CLASS(URZ_QuestStartTrigger_FinishedQuest, URZ_CallbackObjectTriggerBase)

public:
    URZ_QuestStartTrigger_FinishedQuest() = default;

    const UScriptStruct* GetPayloadType() const override;
    FGameplayTag GetPayloadCategory() const override;
    bool ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const override;
    FText DescribeCallback(const UObject* WorldContextObject) const override;

    FGameplayTag QuestTag;
};
