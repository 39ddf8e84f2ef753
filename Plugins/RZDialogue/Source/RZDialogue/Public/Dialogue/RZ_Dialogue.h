#pragma once

#include "CoreMinimal.h"
#include "Dialogue/RZ_DialogueParticipantInterface.h"
#include "GameFramework/Actor.h"
#include "GameplayTagContainer.h"
#include "RZ_CommonGraphAsset.h"
#include "UObject/ScriptInterface.h"
#include "Utils/RZ_ValidationContext.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class APlayerController;
class ARZ_DialogueInstance;
class UAnimMontage;
class USoundBase;
class UWorld;
class URZ_Dialogue;
class URZ_DialogueAction;
class URZ_DialogueCondition;
class URZ_DialogueDelayedAction;

// What a line's animation does once the line ends.
enum class ERZ_DialogueAnimationLineEndMode : uint8
{
    KeepAnimation = 0,
    StopAnimation = 1,
    PlaySection = 2,
};
DECLARE_ENUM(ERZ_DialogueAnimationLineEndMode)

// An animation a participant plays while a line is spoken: which participant, which of its animation
// sets, where in the montage to start, and what happens when the line ends.
struct FRZ_DialogueAnimation
{
    DECLARE_STRUCT(FRZ_DialogueAnimation)

    FGameplayTag AnimationTarget;
    FGameplayTag AnimationTag;
    FName AnimationSectionName;
    ERZ_DialogueAnimationLineEndMode LineEndMode = ERZ_DialogueAnimationLineEndMode::KeepAnimation;
    FName LineEndSection;
};

// A sound played from a participant when a line starts.
struct FRZ_DialogeAudio
{
    DECLARE_STRUCT(FRZ_DialogeAudio)

    FGameplayTag AudioTarget;
    TObjectPtr<USoundBase> Audio;
};

// One spoken line with its animations and sounds.
struct FRZ_DialogueLine
{
    DECLARE_STRUCT(FRZ_DialogueLine)

    FText Line;
    TArray<FRZ_DialogueAnimation> Animations;
    TArray<FRZ_DialogeAudio> Audio;
};

// One answer the player may pick; its index is the output the dialogue follows.
struct FRZ_DialogueChoice
{
    DECLARE_STRUCT(FRZ_DialogueChoice)

    FText ChoiceText;
};

// What conditions and actions are told about the running dialogue.
struct FRZ_DialogueContext
{
    DECLARE_STRUCT(FRZ_DialogueContext)

    // Checks the dialogue and its participants and spawns an instance of InstanceClass owned by the
    // leading player (server only: the subsystem refuses clients before this runs). Null, logged,
    // when a check fails.
    ARZ_DialogueInstance* CreateInstance(UClass* InstanceClass);

    TObjectPtr<UWorld> World;
    TObjectPtr<APlayerController> PrimaryPlayer;
    TObjectPtr<URZ_Dialogue> Dialogue;
    TObjectPtr<ARZ_DialogueInstance> DialogueInstance;
    TArray<TObjectPtr<AActor>> Participants;
};

// Every node of a dialogue graph.
class URZ_DialogueBaseNode : public URZ_CommonGraphNode
{
    DECLARE_CLASS(URZ_DialogueBaseNode, URZ_CommonGraphNode)

public:
    URZ_DialogueBaseNode() = default;

    // The first node of that output, in connection order, that may be entered; null when none may
    // (or the output does not exist).
    virtual URZ_DialogueBaseNode* GetFirstValidOutgoingNode(const FRZ_DialogueContext& Context, int32 OutputIndex) const;
    // Every node of that output that may be entered, in connection order.
    virtual TArray<URZ_DialogueBaseNode*> GetValidOutgoingNodes(const FRZ_DialogueContext& Context, int32 OutputIndex) const;
    virtual bool CanEnter(const FRZ_DialogueContext& Context) const { return true; }
};

// Where every dialogue begins. It has no lines; the first advance leaves it.
class URZ_DialogueStartNode : public URZ_DialogueBaseNode
{
    DECLARE_CLASS(URZ_DialogueStartNode, URZ_DialogueBaseNode)

public:
    URZ_DialogueStartNode() = default;

    bool CanUserDeleteNode() const override { return false; }
};

// Lines of one speaker, then the choices of the last line (output i belongs to choice i).
class URZ_DialogueContentNode : public URZ_DialogueBaseNode
{
    DECLARE_CLASS(URZ_DialogueContentNode, URZ_DialogueBaseNode)

public:
    URZ_DialogueContentNode() = default;

    bool CanEnter(const FRZ_DialogueContext& Context) const override;

    FGameplayTag Speaker;
    TArray<FRZ_DialogueLine> Lines;
    TArray<FRZ_DialogueChoice> Choices;
    // The dialogue may resume here after an interruption.
    bool bReentryNode = false;
    TObjectPtr<URZ_DialogueCondition> Condition;
};

// Actions applied on the way through; the dialogue passes it within one advance.
class URZ_DialogueActionNode : public URZ_DialogueBaseNode
{
    DECLARE_CLASS(URZ_DialogueActionNode, URZ_DialogueBaseNode)

public:
    URZ_DialogueActionNode() = default;

    bool CanEnter(const FRZ_DialogueContext& Context) const override;

    TArray<TObjectPtr<URZ_DialogueAction>> Actions;
    TObjectPtr<URZ_DialogueCondition> Condition;
};

// Actions the dialogue waits in; they advance it themselves when they are done.
class URZ_DialogueDelayedActionNode : public URZ_DialogueBaseNode
{
    DECLARE_CLASS(URZ_DialogueDelayedActionNode, URZ_DialogueBaseNode)

public:
    URZ_DialogueDelayedActionNode() = default;

    bool CanEnter(const FRZ_DialogueContext& Context) const override;

    TArray<TObjectPtr<URZ_DialogueDelayedAction>> Actions;
    TObjectPtr<URZ_DialogueCondition> Condition;
};

// Leaves the dialogue (it does not count as reaching its end).
class URZ_DialogueQuitNode : public URZ_DialogueBaseNode
{
    DECLARE_CLASS(URZ_DialogueQuitNode, URZ_DialogueBaseNode)

public:
    URZ_DialogueQuitNode() = default;
};

// A dialogue graph. The editor compiles it: start node, every node, connections and the participant
// tags it needs; at run time it is read only.
class URZ_Dialogue : public URZ_CommonGraphAsset
{
    DECLARE_CLASS(URZ_Dialogue, URZ_CommonGraphAsset)

public:
    URZ_Dialogue() = default;

    // Whether an instance can run the graph: every connection leads to a node of the graph (the common
    // graph's check) and no action node leads back to itself through action nodes alone (an advance
    // passes action nodes within one call, so such a loop would never return). False with OutProblem
    // naming the node. Checked as the dialogue loads and before an instance is made of it.
    bool CheckGraph(FString& OutProblem) const;
    void PostLoad() override;

    FGameplayTagContainer ExpectedParticipants;
};

// Decides whether a node may be entered. Concrete conditions override DoesConditionPass.
class URZ_DialogueCondition : public UObject
{
    DECLARE_CLASS(URZ_DialogueCondition, UObject)

public:
    URZ_DialogueCondition() = default;

    // The base has no answer: calling it is a fatal error.
    virtual bool DoesConditionPass(const FRZ_DialogueContext& Context) const;
};

// A condition written in script: K2_DoesConditionPass answers, true when the script leaves it out.
// (Editor validation of script conditions and actions belongs to the graph editor.)
class URZ_DialogueConditionAngelscriptBase : public URZ_DialogueCondition
{
    DECLARE_CLASS(URZ_DialogueConditionAngelscriptBase, URZ_DialogueCondition)

public:
    URZ_DialogueConditionAngelscriptBase() = default;

    bool DoesConditionPass(const FRZ_DialogueContext& Context) const override;

    bool K2_DoesConditionPass_Implementation(const FRZ_DialogueContext& ExecutionContext) { return true; }
    // Editor validation by the script class; the running game does not call it.
    void K2_Validate_Implementation(FRZ_ValidationContext& ValidationContext) {}
};

// Something done between lines.
class URZ_DialogueAction : public UObject
{
    DECLARE_CLASS(URZ_DialogueAction, UObject)

public:
    URZ_DialogueAction() = default;

    virtual void ApplyAction(const FRZ_DialogueContext& Context) const {}
};

// An action written in script: K2_ApplyAction runs it.
class URZ_DialogueActionAngelscriptBase : public URZ_DialogueAction
{
    DECLARE_CLASS(URZ_DialogueActionAngelscriptBase, URZ_DialogueAction)

public:
    URZ_DialogueActionAngelscriptBase() = default;

    void ApplyAction(const FRZ_DialogueContext& Context) const override;

    void K2_ApplyAction_Implementation(const FRZ_DialogueContext& ExecutionContext) {}
    FText K2_DescribeAction_Implementation() { return FText::GetEmpty(); }
    // Editor validation by the script class; the running game does not call it.
    void K2_Validate_Implementation(FRZ_ValidationContext& ValidationContext) {}
};

// An action the dialogue waits for. It advances its instance (or releases the lock it took) itself
// once the thing it waits for is done.
class URZ_DialogueDelayedAction : public UObject
{
    DECLARE_CLASS(URZ_DialogueDelayedAction, UObject)

public:
    URZ_DialogueDelayedAction() = default;

    // The base remembers the instance.
    virtual void StartDelayedAction(const FRZ_DialogueContext& Context, ARZ_DialogueInstance* Instance);

    TWeakObjectPtr<ARZ_DialogueInstance> OwningDialogueInstance;
};

// A participant placed in a level that answers the tag it is given.
class ARZ_DialogueExampleParticipant : public AActor, public IRZ_DialogueParticipantInterface
{
    DECLARE_CLASS(ARZ_DialogueExampleParticipant, AActor)

public:
    ARZ_DialogueExampleParticipant() = default;

    FGameplayTag GetDialogueParticipantTag() const override { return ParticipantTag; }

    FGameplayTag ParticipantTag;
};
