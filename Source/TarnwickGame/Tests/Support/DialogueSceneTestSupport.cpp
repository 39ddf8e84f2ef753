#include "DialogueSceneTestSupport.h"

#include "Dialogue/RZ_DialogueScene.h"
#include "Dialogue/RZ_DialogueSubsystem.h"
#include "Engine/World.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

namespace TwDialogueTestTags
{
UE_DEFINE_GAMEPLAY_TAG(Speaker, "Test.TwDialogue.Speaker");
UE_DEFINE_GAMEPLAY_TAG(Listener, "Test.TwDialogue.Listener");
UE_DEFINE_GAMEPLAY_TAG(CharacterKind, "Test.TwDialogue.CharacterKind");
UE_DEFINE_GAMEPLAY_TAG(Wave, "Test.TwDialogue.Wave");
}

IMPLEMENT_CLASS(ATwDialogueTestCharacter);

FTwDialogueGraph::FTwDialogueGraph(const TCHAR* Name)
{
    static int32 Serial = 0;
    Package = CreatePackage(*FString::Printf(TEXT("/Game/TwDialogueTests/%d/%s"), ++Serial, Name));
    Package->SetFlags(RF_WasLoaded);
    Package->AddToRoot();
    Asset = NewObject<URZ_Dialogue>(Package, FName(Name), RF_Public | RF_WasLoaded);
    Asset->AddToRoot();
    Asset->CompilationState = ERZ_CompilationState::Compiled;
    Start = AddNode<URZ_DialogueStartNode>(TEXT("Start"));
    Asset->StartNode = Start;
}

FTwDialogueGraph::~FTwDialogueGraph()
{
    Asset->RemoveFromRoot();
    Package->RemoveFromRoot();
}

template <typename T>
T* FTwDialogueGraph::AddNode(const TCHAR* Name)
{
    T* Node = NewObject<T>(Asset, T::StaticClass(), FName(*FString::Printf(TEXT("%s_%d"), Name, Asset->AllNodes.Num())), RF_Public | RF_WasLoaded);
    Node->NodeID = FGuid(uint32(Asset->AllNodes.Num() + 1), 0, 0, 3);
    Asset->AllNodes.Add(Node);
    return Node;
}

URZ_DialogueContentNode* FTwDialogueGraph::Content(const TCHAR* Line, int32 NumChoices)
{
    URZ_DialogueContentNode* Node = AddNode<URZ_DialogueContentNode>(TEXT("Content"));
    Node->Speaker = TwDialogueTestTags::Speaker;
    FRZ_DialogueLine Spoken;
    Spoken.Line = FText::FromString(Line);
    Node->Lines.Add(Spoken);
    for (int32 Index = 0; Index < NumChoices; ++Index)
    {
        FRZ_DialogueChoice Choice;
        Choice.ChoiceText = FText::FromString(FString::Printf(TEXT("choice %d"), Index));
        Node->Choices.Add(Choice);
    }
    return Node;
}

void FTwDialogueGraph::Chain(std::initializer_list<int32> ChoicesPerLine)
{
    URZ_CommonGraphNode* Previous = Start;
    int32 PreviousChoices = 1;
    int32 Index = 0;
    for (const int32 Count : ChoicesPerLine)
    {
        URZ_DialogueContentNode* Node = Content(*FString::Printf(TEXT("line %d"), Index++), Count);
        for (int32 Output = 0; Output < FMath::Max(1, PreviousChoices); ++Output) Link(Previous, Node, Output);
        Previous = Node;
        PreviousChoices = Count;
    }
}

URZ_DialogueQuitNode* FTwDialogueGraph::Quit()
{
    return AddNode<URZ_DialogueQuitNode>(TEXT("Quit"));
}

void FTwDialogueGraph::Link(URZ_CommonGraphNode* From, URZ_CommonGraphNode* To, int32 Output)
{
    if (From->OutgoingNodes.Num() <= Output) From->OutgoingNodes.SetNum(Output + 1);
    From->OutgoingNodes[Output].OutgoingNodes.Add(To);
    To->IngoingNodes.AddUnique(From);
}

ARZ_DialogueScene* FTwDialogueGraph::MakeScene(UWorld* World, APlayerController* Leader, TArray<AActor*> Participants)
{
    if (Participants.IsEmpty())
    {
        ARZ_DialogueExampleParticipant* Speaker = World->SpawnActor<ARZ_DialogueExampleParticipant>();
        Speaker->ParticipantTag = TwDialogueTestTags::Speaker;
        Participants.Add(Speaker);
    }
    URZ_DialogueSubsystem* Subsystem = URZ_DialogueSubsystem::Get(World);
    return Subsystem ? Cast<ARZ_DialogueScene>(Subsystem->CreateDialogueInstance(Asset, ARZ_DialogueScene::StaticClass(), Leader, Participants))
                     : nullptr;
}
