#pragma once

// Quest graphs built in memory for the tests, with verbs and actions whose answers the tests set.

#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "NativeGameplayTags.h"
#include "Quest/RZ_QuestTypes.h"
#include "RZ_CallbackSubsystem.h"
#include "UObject/Package.h"

// The payload the test verbs listen to.
struct FQuestTestPayload : public FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FQuestTestPayload)
    int32 Amount = 0;
};

// Its progress, replicated.
struct FQuestTestProgress
{
    DECLARE_STRUCT(FQuestTestProgress)
    int32 Count = 0;
};

// Completes once the amounts it received reach Needed; keeps the running sum in its auxiliary state.
class UQuestTestVerb : public URZ_QuestVerbAngelscriptBase
{
    DECLARE_CLASS(UQuestTestVerb, URZ_QuestVerbAngelscriptBase)

public:
    bool ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const override;
    bool ShouldComplete(UWorld* World) const override { return bCompleteAtOnce; }
    FInstancedStruct GetToReplicateVerbRepresentationState(UWorld* World) const override;
    FInstancedStruct SetupAuxState(UWorld* World) const override { return FInstancedStruct::Make(FQuestTestProgress()); }
    void RemoveWorldState(UWorld* World) const override { ++Mutable().Removed; }
    const UScriptStruct* GetPayloadType() const override { return StaticStruct<FQuestTestPayload>(); }
    FGameplayTag GetPayloadCategory() const override;

    UQuestTestVerb& Mutable() const { return const_cast<UQuestTestVerb&>(*this); }

    int32 Needed = 1;
    bool bCompleteAtOnce = false;
    int32 Removed = 0;
};

// An action whose preflight the test decides; counts its runs.
class UQuestTestAction : public URZ_QuestAction
{
    DECLARE_CLASS(UQuestTestAction, URZ_QuestAction)

public:
    bool CanExecute(UWorld* World, APlayerState* Player) const override { return bCan; }
    void ExecuteAction(UWorld* World, APlayerState* Player) const override { ++const_cast<UQuestTestAction*>(this)->Runs; }
    bool bCan = true;
    int32 Runs = 0;
};

namespace QuestTestTags
{
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Event);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(QuestA);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(QuestB);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(QuestC);
}

// Builds one quest asset: nodes get ids 1, 2, 3... (in the first word), links go through output 0.
class FQuestTestGraph
{
public:
    FQuestTestGraph(FGameplayTag Tag);
    ~FQuestTestGraph();
    FQuestTestGraph(const FQuestTestGraph&) = delete;
    FQuestTestGraph& operator=(const FQuestTestGraph&) = delete;

    URZ_QuestVerbNode* Objective(const TCHAR* Title, int32 Needed = 1);
    URZ_QuestFlowNode* Flow(ERZ_QuestFlowType Type);
    static void Link(URZ_CommonGraphNode* From, URZ_CommonGraphNode* To);
    static UQuestTestVerb* VerbOf(URZ_QuestVerbNode* Node) { return Cast<UQuestTestVerb>(Node->Verb.Get()); }
    FRZ_QuestObjective Key(const URZ_CommonGraphNode* Node) const { return FRZ_QuestObjective(Asset->QuestTag, Node->NodeID); }

    URZ_QuestAsset* Asset = nullptr;
    URZ_QuestStartNode* Start = nullptr;
    URZ_QuestEndNode* End = nullptr;

private:
    template <typename T>
    T* AddNode(const TCHAR* Name);
};
