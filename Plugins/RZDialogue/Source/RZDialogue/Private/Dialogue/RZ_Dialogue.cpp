/*
 * Registers the dialogue asset, its nodes, lines, conditions and actions with the reflection
 * system, and answers what a running dialogue asks of its graph. When an asset has loaded,
 * PostLoad runs CheckGraph and logs what it finds. At run time the dialogue instance asks its
 * current node for the next one; the node tries its connections in order and calls CanEnter on
 * each, which for content and action nodes evaluates an optional condition. Conditions and actions
 * written in script are reached through reflected events called by name. The position in the
 * dialogue is kept by the instance, not by the nodes, and comes in through the context.
 */
#include "Dialogue/RZ_Dialogue.h"

#include "Dialogue/RZ_DialogueInstance.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "RZDialogueLog.h"
#include "Sound/SoundBase.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_DialogueAnimationLineEndMode)
    .Value("KeepAnimation", ERZ_DialogueAnimationLineEndMode::KeepAnimation)
    .Value("StopAnimation", ERZ_DialogueAnimationLineEndMode::StopAnimation)
    .Value("PlaySection", ERZ_DialogueAnimationLineEndMode::PlaySection);

IMPLEMENT_STRUCT(FRZ_DialogueAnimation)
    .Property("AnimationTarget", &ThisStruct::AnimationTarget, CPF_Edit | CPF_BlueprintVisible)
    .Property("AnimationTag", &ThisStruct::AnimationTag, CPF_Edit | CPF_BlueprintVisible)
    .Property("AnimationSectionName", &ThisStruct::AnimationSectionName, CPF_Edit | CPF_BlueprintVisible)
    .Property("LineEndMode", &ThisStruct::LineEndMode, CPF_Edit | CPF_BlueprintVisible)
    .Property("LineEndSection", &ThisStruct::LineEndSection, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_STRUCT(FRZ_DialogeAudio)
    .Property("AudioTarget", &ThisStruct::AudioTarget, CPF_Edit | CPF_BlueprintVisible)
    .Property("Audio", &ThisStruct::Audio, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_STRUCT(FRZ_DialogueLine)
    .Property("Line", &ThisStruct::Line, CPF_Edit | CPF_BlueprintVisible)
    .Property("Animations", &ThisStruct::Animations, CPF_Edit | CPF_BlueprintVisible)
    .Property("Audio", &ThisStruct::Audio, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_STRUCT(FRZ_DialogueChoice).Property("ChoiceText", &ThisStruct::ChoiceText, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_STRUCT(FRZ_DialogueContext)
    .Property("World", &ThisStruct::World, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("PrimaryPlayer", &ThisStruct::PrimaryPlayer, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Dialogue", &ThisStruct::Dialogue, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("DialogueInstance", &ThisStruct::DialogueInstance, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Participants", &ThisStruct::Participants, CPF_BlueprintVisible | CPF_BlueprintReadOnly);

IMPLEMENT_CLASS(URZ_DialogueBaseNode).Abstract();
IMPLEMENT_CLASS(URZ_DialogueStartNode);
// The registered strings are also the keys of the asset's JSON document ("Speaker", "Lines",
// "Choices"), so a renamed property no longer matches documents already written. Condition is an
// instanced reference: the object is written inline in the node that uses it.
IMPLEMENT_CLASS(URZ_DialogueContentNode)
    .Property("Speaker", &ThisClass::Speaker, CPF_Edit)
    .Property("Lines", &ThisClass::Lines, CPF_Edit)
    .Property("Choices", &ThisClass::Choices, CPF_Edit)
    .Property("bReentryNode", &ThisClass::bReentryNode, CPF_Edit)
    .Property("Condition", &ThisClass::Condition, CPF_Edit | CPF_InstancedReference);
IMPLEMENT_CLASS(URZ_DialogueActionNode)
    .Property("Actions", &ThisClass::Actions, CPF_Edit | CPF_InstancedReference)
    .Property("Condition", &ThisClass::Condition, CPF_Edit | CPF_InstancedReference);
IMPLEMENT_CLASS(URZ_DialogueDelayedActionNode)
    .Property("Actions", &ThisClass::Actions, CPF_Edit | CPF_InstancedReference)
    .Property("Condition", &ThisClass::Condition, CPF_Edit | CPF_InstancedReference);
IMPLEMENT_CLASS(URZ_DialogueQuitNode);
IMPLEMENT_CLASS(URZ_Dialogue).Property("ExpectedParticipants", &ThisClass::ExpectedParticipants, CPF_Edit | CPF_EditConst | CPF_AdvancedDisplay);

IMPLEMENT_CLASS(URZ_DialogueCondition).Abstract();
IMPLEMENT_CLASS(URZ_DialogueConditionAngelscriptBase)
    .Abstract()
    .Event("K2_DoesConditionPass", &ThisClass::K2_DoesConditionPass_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"ExecutionContext"})
    .Event("K2_Validate", &ThisClass::K2_Validate_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"ValidationContext"});
IMPLEMENT_CLASS(URZ_DialogueAction).Abstract();
IMPLEMENT_CLASS(URZ_DialogueActionAngelscriptBase)
    .Abstract()
    .Event("K2_ApplyAction", &ThisClass::K2_ApplyAction_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"ExecutionContext"})
    .Event("K2_DescribeAction", &ThisClass::K2_DescribeAction_Implementation, FUNC_BlueprintEvent | FUNC_Const)
    .Event("K2_Validate", &ThisClass::K2_Validate_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"ValidationContext"});
IMPLEMENT_CLASS(URZ_DialogueDelayedAction).Abstract();
IMPLEMENT_CLASS(URZ_DialogueParticipantInterface);
IMPLEMENT_CLASS(ARZ_DialogueExampleParticipant)
    .Implements<URZ_DialogueParticipantInterface, IRZ_DialogueParticipantInterface>()
    .Property("ParticipantTag", &ThisClass::ParticipantTag, CPF_Edit);

namespace
{
// A node without a condition can be entered at any time. IsValid also turns away an object marked
// as garbage, so such a condition counts as absent instead of being evaluated.
bool PassesCondition(const URZ_DialogueCondition* Condition, const FRZ_DialogueContext& Context)
{
    if (!IsValid(Condition)) return true;
    return Condition->DoesConditionPass(Context);
}
}

// Two action nodes linked to each other are a problem, because one advance runs straight through
// action nodes and would not come to rest. A loop such as action, content, action is accepted,
// since the advance stops at the content node. Connection problems are reported first, and the
// loop search runs only when there are none.
bool URZ_Dialogue::CheckGraph(FString& OutProblem) const
{
    if (!CheckConnections(OutProblem)) return false;
    const URZ_CommonGraphNode* Looping = FindNodeOnCycle([](const URZ_CommonGraphNode& Node, TArray<const URZ_CommonGraphNode*>& OutNext) {
        // Giving no successors for other kinds of node ends the search there, so a cycle is found
        // only if every node on it is an action node.
        if (!Cast<URZ_DialogueActionNode>(&Node)) return;
        // Connections of all outputs count and conditions are not evaluated, so a loop is reported
        // even if a condition would break it at run time.
        for (const FRZ_OutgoingNodesList& Output : Node.OutgoingNodes)
        {
            for (const URZ_CommonGraphNode* Next : Output.OutgoingNodes)
            {
                if (Cast<URZ_DialogueActionNode>(Next)) OutNext.Add(Next);
            }
        }
    });
    if (Looping)
    {
        OutProblem = FString::Printf(TEXT("action node %s leads back to itself through action nodes alone"), *DescribeNode(Looping));
        return false;
    }
    return true;
}

void URZ_Dialogue::PostLoad()
{
    // The problem is only logged here; the asset object stays loaded, and code that wants to run
    // it has to call CheckGraph for itself.
    Super::PostLoad();
    FString Problem;
    if (!CheckGraph(Problem)) UE_LOG(LogRZDialogueInstance, Error, TEXT("Dialogue [%s] cannot be run: %s"), *GetName(), *Problem);
}

// The order of the connections is their priority: with three connected nodes of which the first
// fails its condition, the second is returned and the third is not evaluated. A fallback without a
// condition therefore belongs last. Null means that nothing can be entered now, which may change
// when the conditions do.
URZ_DialogueBaseNode* URZ_DialogueBaseNode::GetFirstValidOutgoingNode(const FRZ_DialogueContext& Context, int32 OutputIndex) const
{
    for (URZ_CommonGraphNode* Node : GetOutgoingNodes(OutputIndex).OutgoingNodes)
    {
        // The cast gives null for an empty entry as well as for a node of another kind, so both
        // are passed over.
        URZ_DialogueBaseNode* DialogueNode = Cast<URZ_DialogueBaseNode>(Node);
        if (DialogueNode && DialogueNode->CanEnter(Context)) return DialogueNode;
    }
    return nullptr;
}

// Unlike GetFirstValidOutgoingNode this evaluates the condition of each connected dialogue node,
// and it keeps the connection order in the result.
TArray<URZ_DialogueBaseNode*> URZ_DialogueBaseNode::GetValidOutgoingNodes(const FRZ_DialogueContext& Context, int32 OutputIndex) const
{
    const TArray<TObjectPtr<URZ_CommonGraphNode>>& Outgoing = GetOutgoingNodes(OutputIndex).OutgoingNodes;
    TArray<URZ_DialogueBaseNode*> Valid;
    Valid.Reserve(Outgoing.Num());
    for (URZ_CommonGraphNode* Node : Outgoing)
    {
        URZ_DialogueBaseNode* DialogueNode = Cast<URZ_DialogueBaseNode>(Node);
        if (DialogueNode && DialogueNode->CanEnter(Context)) Valid.Add(DialogueNode);
    }
    return Valid;
}

bool URZ_DialogueContentNode::CanEnter(const FRZ_DialogueContext& Context) const
{
    return PassesCondition(Condition.Get(), Context);
}

bool URZ_DialogueActionNode::CanEnter(const FRZ_DialogueContext& Context) const
{
    return PassesCondition(Condition.Get(), Context);
}

bool URZ_DialogueDelayedActionNode::CanEnter(const FRZ_DialogueContext& Context) const
{
    return PassesCondition(Condition.Get(), Context);
}

bool URZ_DialogueCondition::DoesConditionPass(const FRZ_DialogueContext& Context) const
{
    // A Fatal log ends the process, so a concrete condition has to override this method; the
    // return only satisfies the signature.
    UE_LOG(LogRZDialogueInstance, Fatal, TEXT("Pure virtual not implemented (%s)"), TEXT("URZ_DialogueCondition::DoesConditionPass"));
    return false;
}

bool URZ_DialogueConditionAngelscriptBase::DoesConditionPass(const FRZ_DialogueContext& Context) const
{
    // The event is found by its name, which must equal the string registered for it above. The
    // const_cast is there because reflected calls take a non-const object, while the event itself
    // is registered as const.
    return ProcessEventWithArgs<bool>(const_cast<URZ_DialogueConditionAngelscriptBase*>(this), TEXT("K2_DoesConditionPass"), Context);
}

void URZ_DialogueActionAngelscriptBase::ApplyAction(const FRZ_DialogueContext& Context) const
{
    ProcessEventWithArgs(const_cast<URZ_DialogueActionAngelscriptBase*>(this), TEXT("K2_ApplyAction"), Context);
}

void URZ_DialogueDelayedAction::StartDelayedAction(const FRZ_DialogueContext& Context, ARZ_DialogueInstance* Instance)
{
    // The base keeps the instance so that the action can advance it once it is done. An override
    // that does not call this leaves the pointer as it was.
    OwningDialogueInstance = Instance;
}
