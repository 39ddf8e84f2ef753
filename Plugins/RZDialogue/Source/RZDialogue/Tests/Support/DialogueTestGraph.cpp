/*
 * Builds small dialogue assets in memory and records what an instance does with them, so that a
 * test can compare an ordered journal. A graph begins as a package, an asset and a start node; the
 * node makers all go through AddNode, and Link then joins the nodes by output index. The recording
 * instance fills one journal from two sources, its overridden presentation methods and its own
 * events.
 */
#include "DialogueTestGraph.h"

#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

namespace DialogueTestTags
{
UE_DEFINE_GAMEPLAY_TAG(Gnome, "Test.Dialogue.Gnome");
UE_DEFINE_GAMEPLAY_TAG(Trader, "Test.Dialogue.Trader");
UE_DEFINE_GAMEPLAY_TAG(Guard, "Test.Dialogue.Guard");
UE_DEFINE_GAMEPLAY_TAG(Elder, "Test.Dialogue.Elder");
}

IMPLEMENT_CLASS(UDialogueTestCondition);
IMPLEMENT_CLASS(UDialogueTestAction);
IMPLEMENT_CLASS(UDialogueTestDelayedAction);
IMPLEMENT_CLASS(ADialogueRecordingInstance)
    .Function("RecordAdvanced", &ThisClass::RecordAdvanced, FUNC_None, {"Instance"})
    .Function("RecordResumed", &ThisClass::RecordResumed, FUNC_None, {"Instance"})
    .Function("RecordInterrupted", &ThisClass::RecordInterrupted, FUNC_None, {"Instance"});
IMPLEMENT_CLASS(ADialogueTestParticipant).Implements<URZ_DialogueParticipantInterface, IRZ_DialogueParticipantInterface>();

bool UDialogueTestDelayedAction::Finish()
{
    ARZ_DialogueInstance* Instance = OwningDialogueInstance.Get();
    // False when the owning instance is gone, otherwise whatever the instance reports for the
    // advance.
    return Instance && Instance->AdvanceDialogue(0, false);
}

void ADialogueRecordingInstance::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    // Dynamic delegates bind by function name, which is why the three handlers are registered with
    // the class above.
    OnDialogueNodeAdvanced.AddDynamic(this, &ThisClass::RecordAdvanced);
    OnDialogueResumed.AddDynamic(this, &ThisClass::RecordResumed);
    OnDialogueInterrupted.AddDynamic(this, &ThisClass::RecordInterrupted);
}

void ADialogueRecordingInstance::OnDialogueLineStarted(const FRZ_DialogueLineContext& LineContext)
{
    // Written before the base call, so that anything the base sets off appears later in the
    // journal.
    Journal.Add(TEXT("start:") + LineContext.Line.Line.ToString());
    StartedLines.Add(LineContext);
    Super::OnDialogueLineStarted(LineContext);
}

void ADialogueRecordingInstance::OnDialogueLineEnded(const FRZ_DialogueLineContext& LineContext)
{
    // The instance ends "no line" too (before the first one, after an interrupt); those are left out.
    if (!LineContext.Line.Line.IsEmpty()) Journal.Add(TEXT("end:") + LineContext.Line.Line.ToString());
    Super::OnDialogueLineEnded(LineContext);
}

void ADialogueRecordingInstance::FinishDialogue(bool bReachedEnd)
{
    Journal.Add(bReachedEnd ? TEXT("finish:end") : TEXT("finish:quit"));
    Super::FinishDialogue(bReachedEnd);
}

TArray<FString> ADialogueRecordingInstance::Entries(const TCHAR* Prefix) const
{
    TArray<FString> Result;
    for (const FString& Entry : Journal)
    {
        if (Entry.StartsWith(Prefix)) Result.Add(Entry);
    }
    return Result;
}

FDialogueTestGraph::FDialogueTestGraph(const TCHAR* Name)
{
    // The serial gives each graph its own package path, so graphs of the same name don't collide:
    // the first one named Talk lives in /Game/DialogueTests/1/Talk, the second in
    // /Game/DialogueTests/2/Talk.
    static int32 Serial = 0;
    Package = CreatePackage(*FString::Printf(TEXT("/Game/DialogueTests/%d/%s"), ++Serial, Name));
    // As the content loader leaves assets: loaded, so that peers resolve them by path.
    Package->SetFlags(RF_WasLoaded);
    // Package and asset are rooted because the graph holds them by raw pointer, which garbage
    // collection doesn't see. The destructor takes both off the root again.
    Package->AddToRoot();
    Asset = NewObject<URZ_Dialogue>(Package, FName(Name), RF_Public | RF_WasLoaded);
    Asset->AddToRoot();
    Asset->CompilationState = ERZ_CompilationState::Compiled;
    Start = AddNode<URZ_DialogueStartNode>(TEXT("Start"));
    Asset->StartNode = Start;
}

FDialogueTestGraph::~FDialogueTestGraph()
{
    Asset->RemoveFromRoot();
    Package->RemoveFromRoot();
}

// The template body lives in this file, so only members defined here can use it.
template <typename T>
T* FDialogueTestGraph::AddNode(const TCHAR* Name)
{
    // The node count before the add makes both name and ID unique within the asset: the start node
    // is Start_0 with ID (1, 0, 0, 2), and a content node made next is Content_1 with (2, 0, 0,
    // 2). The same build order therefore gives the same IDs in each run.
    T* Node = NewObject<T>(Asset, T::StaticClass(), FName(*FString::Printf(TEXT("%s_%d"), Name, Asset->AllNodes.Num())), RF_Public | RF_WasLoaded);
    Node->NodeID = FGuid(uint32(Asset->AllNodes.Num() + 1), 0, 0, 2);
    Asset->AllNodes.Add(Node);
    return Node;
}

URZ_DialogueContentNode* FDialogueTestGraph::Content(FGameplayTag Speaker, std::initializer_list<const TCHAR*> Lines,
                                                     std::initializer_list<const TCHAR*> Choices)
{
    URZ_DialogueContentNode* Node = AddNode<URZ_DialogueContentNode>(TEXT("Content"));
    Node->Speaker = Speaker;
    for (const TCHAR* Text : Lines)
    {
        FRZ_DialogueLine Line;
        Line.Line = FText::FromString(Text);
        Node->Lines.Add(Line);
    }
    for (const TCHAR* Text : Choices)
    {
        FRZ_DialogueChoice Choice;
        Choice.ChoiceText = FText::FromString(Text);
        Node->Choices.Add(Choice);
    }
    return Node;
}

URZ_DialogueActionNode* FDialogueTestGraph::Action(UDialogueTestAction** OutAction)
{
    URZ_DialogueActionNode* Node = AddNode<URZ_DialogueActionNode>(TEXT("Action"));
    UDialogueTestAction* Action = NewObject<UDialogueTestAction>(Node);
    Node->Actions.Add(Action);
    if (OutAction) *OutAction = Action;
    return Node;
}

URZ_DialogueDelayedActionNode* FDialogueTestGraph::Delayed(UDialogueTestDelayedAction** OutAction)
{
    URZ_DialogueDelayedActionNode* Node = AddNode<URZ_DialogueDelayedActionNode>(TEXT("Delayed"));
    UDialogueTestDelayedAction* Action = NewObject<UDialogueTestDelayedAction>(Node);
    Node->Actions.Add(Action);
    if (OutAction) *OutAction = Action;
    return Node;
}

URZ_DialogueQuitNode* FDialogueTestGraph::Quit()
{
    return AddNode<URZ_DialogueQuitNode>(TEXT("Quit"));
}

void FDialogueTestGraph::Link(URZ_CommonGraphNode* From, URZ_CommonGraphNode* To, int32 Output)
{
    // Outputs are made on demand: linking output 2 of a node that has none creates 0 to 2 and
    // leaves 0 and 1 empty. Repeated links on one output add further targets, while the target
    // lists each source once.
    if (From->OutgoingNodes.Num() <= Output) From->OutgoingNodes.SetNum(Output + 1);
    From->OutgoingNodes[Output].OutgoingNodes.Add(To);
    To->IngoingNodes.AddUnique(From);
}

UDialogueTestCondition* FDialogueTestGraph::Condition(URZ_DialogueBaseNode* Node, bool bPass)
{
    UDialogueTestCondition* Condition = NewObject<UDialogueTestCondition>(Node);
    Condition->bPass = bPass;
    // Each node type has its own Condition field, so the types are tried in turn. A node that is
    // none of them gets nothing attached, though the new condition is still returned.
    if (URZ_DialogueContentNode* Content = Cast<URZ_DialogueContentNode>(Node)) Content->Condition = Condition;
    if (URZ_DialogueActionNode* Action = Cast<URZ_DialogueActionNode>(Node)) Action->Condition = Condition;
    if (URZ_DialogueDelayedActionNode* Delayed = Cast<URZ_DialogueDelayedActionNode>(Node)) Delayed->Condition = Condition;
    return Condition;
}
