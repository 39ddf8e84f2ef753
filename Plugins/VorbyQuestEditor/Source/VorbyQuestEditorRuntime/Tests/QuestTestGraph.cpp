/*
 * Builds small quest assets in memory and implements the verb that adds up test payloads. The
 * constructor makes a rooted asset with its start and end nodes; tests then add objectives and
 * flow nodes and join them with Link, and the destructor unroots the asset. The verb keeps its sum
 * in the auxiliary state instead of in itself, and both its trigger and its replicated
 * representation read it from there.
 */
#include "QuestTestGraph.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FQuestTestPayload).Super<FRZ_CallbackSubsystemPayloadType>().Property("Amount", &ThisStruct::Amount);
IMPLEMENT_STRUCT(FQuestTestProgress).Property("Count", &ThisStruct::Count);
IMPLEMENT_CLASS(UQuestTestVerb).Property("Needed", &ThisClass::Needed).Property("bCompleteAtOnce", &ThisClass::bCompleteAtOnce);
IMPLEMENT_CLASS(UQuestTestAction).Property("bCan", &ThisClass::bCan);

namespace QuestTestTags
{
UE_DEFINE_GAMEPLAY_TAG(Event, "Test.Quest.Event");
UE_DEFINE_GAMEPLAY_TAG(QuestA, "Test.Quest.A");
UE_DEFINE_GAMEPLAY_TAG(QuestB, "Test.Quest.B");
UE_DEFINE_GAMEPLAY_TAG(QuestC, "Test.Quest.C");
}

bool UQuestTestVerb::ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const
{
    FInstancedStruct Aux = K2_GetAuxState(World);
    // A missing state counts from zero. With Needed at 3, an amount of 2 stores 2 and returns
    // false; a further 1 stores 3 and returns true.
    FQuestTestProgress Progress = Aux.GetPtr<FQuestTestProgress>() ? Aux.Get<FQuestTestProgress>() : FQuestTestProgress();
    Progress.Count += Payload.Get<FQuestTestPayload>().Amount;
    K2_SetAuxState(World, FInstancedStruct::Make(Progress));
    return Progress.Count >= Needed;
}

FInstancedStruct UQuestTestVerb::GetToReplicateVerbRepresentationState(UWorld* World) const
{
    const FInstancedStruct Aux = K2_GetAuxState(World);
    return Aux.GetPtr<FQuestTestProgress>() ? Aux : FInstancedStruct::Make(FQuestTestProgress());
}

FGameplayTag UQuestTestVerb::GetPayloadCategory() const
{
    return QuestTestTags::Event;
}

FQuestTestGraph::FQuestTestGraph(FGameplayTag Tag)
{
    // Dots separate the parts of an object path, so Test.Quest.A becomes the object name
    // Test_Quest_A.
    Asset = NewObject<URZ_QuestAsset>(GetTransientPackage(), URZ_QuestAsset::StaticClass(), FName(*Tag.ToString().Replace(TEXT("."), TEXT("_"))));
    Asset->AddToRoot();
    Asset->QuestTag = Tag;
    Asset->CompilationState = ERZ_CompilationState::Compiled;
    Start = AddNode<URZ_QuestStartNode>(TEXT("Start"));
    End = AddNode<URZ_QuestEndNode>(TEXT("End"));
    Asset->StartNode = Start;
    Asset->EndNode = End;
}

FQuestTestGraph::~FQuestTestGraph()
{
    Asset->RemoveFromRoot();
}

template <typename T>
T* FQuestTestGraph::AddNode(const TCHAR* Name)
{
    T* Node = NewObject<T>(Asset, T::StaticClass(), FName(*FString::Printf(TEXT("%s_%d"), Name, Asset->AllNodes.Num() + 1)));
    // The node is not in AllNodes yet, hence the + 1: Start gets 1, End 2 and the first added node
    // 3.
    Node->NodeID = FGuid(uint32(Asset->AllNodes.Num() + 1), 0, 0, 1);
    Asset->AllNodes.Add(Node);
    return Node;
}

URZ_QuestVerbNode* FQuestTestGraph::Objective(const TCHAR* Title, int32 Needed)
{
    URZ_QuestVerbNode* Node = AddNode<URZ_QuestVerbNode>(Title);
    UQuestTestVerb* Verb = NewObject<UQuestTestVerb>(Node);
    Verb->Needed = Needed;
    Node->Verb = Verb;
    Node->VerbTitle = FText::FromString(Title);
    return Node;
}

URZ_QuestFlowNode* FQuestTestGraph::Flow(ERZ_QuestFlowType Type)
{
    URZ_QuestFlowNode* Node = AddNode<URZ_QuestFlowNode>(Type == ERZ_QuestFlowType::And ? TEXT("And") : TEXT("Or"));
    Node->QuestFlowType = Type;
    return Node;
}

void FQuestTestGraph::Link(URZ_CommonGraphNode* From, URZ_CommonGraphNode* To)
{
    // Both ends record the link, and From must already have its output 0.
    From->OutgoingNodes[0].OutgoingNodes.Add(To);
    To->IngoingNodes.Add(From);
}
