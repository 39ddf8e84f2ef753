#pragma once

// Dialogues for the game's tests: a chain of content nodes made in a loaded package (so peers name
// the asset by path), participants, and characters that carry a character tag and an animation
// instance that records montages.

#include "Character/RZ_CharacterBase.h"
#include "Dialogue/RZ_Dialogue.h"
#include "DialogueTestGraph.h"
#include "NativeGameplayTags.h"

#include <initializer_list>

class ARZ_DialogueScene;
class APlayerController;
class UWorld;

namespace TwDialogueTestTags
{
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Speaker);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Listener);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(CharacterKind);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Wave);
}

// A character answering a participant tag; its character tag comes from its data asset.
class ATwDialogueTestCharacter : public ARZ_CharacterBase
{
    DECLARE_CLASS(ATwDialogueTestCharacter, ARZ_CharacterBase)

public:
    FGameplayTag ReceiveGetSpeakerTag_Implementation() const override { return ParticipantTag; }
    FText ReceiveGetSpeakerName_Implementation() const override { return SpeakerName; }
    FTransform GetDialogueViewTransform_Implementation() const override { return ViewTransform; }

    FGameplayTag ParticipantTag;
    FText SpeakerName;
    FTransform ViewTransform;
};

// The dialogue plugin's test graph, with every content node spoken by the speaker tag.
class FTwDialogueGraph : public FDialogueTestGraph
{
public:
    explicit FTwDialogueGraph(const TCHAR* Name) : FDialogueTestGraph(Name) {}

    // One content node per entry, spoken by the speaker, each line "line <n>" offering that many
    // choices (0: none), every choice leading to the next node; the last one leads nowhere.
    void Chain(std::initializer_list<int32> ChoicesPerLine);
    // A line of the speaker offering "choice 0" … "choice <NumChoices - 1>".
    URZ_DialogueContentNode* Content(const TCHAR* Line, int32 NumChoices = 0);

    // A scene of this dialogue led by the player (the participants: a speaker when none are given).
    ARZ_DialogueScene* MakeScene(UWorld* World, APlayerController* Leader, TArray<AActor*> Participants = {});
};
