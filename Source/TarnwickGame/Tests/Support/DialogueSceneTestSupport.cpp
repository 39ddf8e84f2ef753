/*
 * Builds dialogue graphs in code and turns them into running scenes. Chain makes its nodes through
 * Content and links them one after another from the graph's start; MakeScene then hands the
 * graph's asset to the world's dialogue subsystem. The speaker tag ties the two together: content
 * nodes name it as their speaker, and the participant spawned by default answers to it.
 */
#include "DialogueSceneTestSupport.h"

#include "Dialogue/RZ_DialogueScene.h"
#include "Dialogue/RZ_DialogueSubsystem.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

namespace TwDialogueTestTags
{
UE_DEFINE_GAMEPLAY_TAG(Speaker, "Test.TwDialogue.Speaker");
UE_DEFINE_GAMEPLAY_TAG(Listener, "Test.TwDialogue.Listener");
UE_DEFINE_GAMEPLAY_TAG(CharacterKind, "Test.TwDialogue.CharacterKind");
UE_DEFINE_GAMEPLAY_TAG(Wave, "Test.TwDialogue.Wave");
}

IMPLEMENT_CLASS(ATwDialogueTestCharacter);

URZ_DialogueContentNode* FTwDialogueGraph::Content(const TCHAR* Line, int32 NumChoices)
{
    URZ_DialogueContentNode* Node = FDialogueTestGraph::Content(TwDialogueTestTags::Speaker, {Line});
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

ARZ_DialogueScene* FTwDialogueGraph::MakeScene(UWorld* World, APlayerController* Leader, TArray<AActor*> Participants)
{
    if (Participants.IsEmpty())
    {
        ARZ_DialogueExampleParticipant* Speaker = World->SpawnActor<ARZ_DialogueExampleParticipant>();
        Speaker->ParticipantTag = TwDialogueTestTags::Speaker;
        Participants.Add(Speaker);
    }
    URZ_DialogueSubsystem* Subsystem = URZ_DialogueSubsystem::Get(World);
    // Null when the world has no dialogue subsystem, or when the instance made is not a scene.
    return Subsystem ? Cast<ARZ_DialogueScene>(Subsystem->CreateDialogueInstance(Asset, ARZ_DialogueScene::StaticClass(), Leader, Participants))
                     : nullptr;
}
