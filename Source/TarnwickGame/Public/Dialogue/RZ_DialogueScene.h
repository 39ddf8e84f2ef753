#pragma once

#include "CoreMinimal.h"
#include "Dialogue/RZ_DialogueInstance.h"
#include "LevelSequencePlayer.h"
#include "RZ_CallbackSubsystem.h"
#include "Templates/SubclassOf.h"

class APawn;
class ATarnwickPlayerController;
class UCameraComponent;
class URZ_DialogueWidget;

// How long the view takes to move into or out of a scene, for those that blend it.
struct FRZ_DialogueSceneTransitionParams
{
    DECLARE_STRUCT(FRZ_DialogueSceneTransitionParams)

    float TransitionDuration = 0.0f;
};

// Emitted on "Triggers.DialogueFinished" when a scene's dialogue reaches its end (not when it is
// left through a quit node).
struct FTriggerPayload_DialogueFinished : public FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FTriggerPayload_DialogueFinished)

    TObjectPtr<URZ_Dialogue> Dialogue;
};

// A dialogue as the game presents it: a camera placed at the first participant, handed to the
// leading player's dialogue component; speakers get their characters' names, participants play the
// lines' dialogue animations and the lines' sounds play from them. When the dialogue reaches its
// end the server announces it as a gameplay callback and removes the actors it was asked to.
class ARZ_DialogueScene : public ARZ_DialogueInstance
{
    DECLARE_CLASS(ARZ_DialogueScene, ARZ_DialogueInstance)

public:
    ARZ_DialogueScene();

    // Server only: moves to the first participant's dialogue view, hands the scene to the player's
    // dialogue component and starts the dialogue.
    void EnterDialogueScene(ATarnwickPlayerController* InLocalPlayerController, bool InIsParticipant);
    void AddActorToDestroyOnDialogueFinish(AActor* InActor);

    void OnDialogueLineStarted(const FRZ_DialogueLineContext& LineContext) override;
    void OnDialogueLineEnded(const FRZ_DialogueLineContext& LineContext) override;
    void FinishDialogue(bool bReachedEnd) override;
    FText GetSpeakerName(FGameplayTag SpeakerTag) const override;

    // Script events.
    void ReceiveFinishDialogue();
    void ReceiveDialoguePlayerRepossessed();
    void ReceiveFinishDialogue_Implementation() {}
    void ReceiveDialoguePlayerRepossessed_Implementation() {}

    TObjectPtr<UCameraComponent> DialogueCamera;
    TObjectPtr<APawn> PrimaryPlayerPawn;
    TObjectPtr<URZ_DialogueWidget> DialogueWidget;
    TSubclassOf<UObject> LoadedDialogueWidgetClass;
    TArray<TWeakObjectPtr<AActor>> ActorsToDestroyOnDialogueFinish;

private:
    // The first live participant answering the tag.
    AActor* FindParticipant(FGameplayTag Tag) const;
    void PlayParticipantAnimation(const FRZ_DialogueAnimation& Animation);
    void PlayLineAudio(const FRZ_DialogueLineContext& LineContext);
    void ApplyLineEndAnimation(const FRZ_DialogueAnimation& Animation);
};

// Plays a level sequence relative to the dialogue and lets the dialogue go on (by choice 0) when it
// ends; by default the dialogue is locked ("Sequence") while it plays.
class URZ_DialogueSequencePlayerAction : public URZ_DialogueDelayedAction
{
    DECLARE_CLASS(URZ_DialogueSequencePlayerAction, URZ_DialogueDelayedAction)

public:
    static const TCHAR* const SequenceLock;

    URZ_DialogueSequencePlayerAction() = default;

    void StartDelayedAction(const FRZ_DialogueContext& Context, ARZ_DialogueInstance* Instance) override;
    void OnDialogueSequenceFinished();

    ULevelSequencePlayer* GetSequencePlayer() const { return SequencePlayer.Get(); }
    ALevelSequenceActor* GetSequenceActor() const { return SequenceActor.Get(); }

    TObjectPtr<ULevelSequence> CinematicSequence;
    bool LockDialogueDuringSequence = true;

private:
    TWeakObjectPtr<ULevelSequencePlayer> SequencePlayer;
    TWeakObjectPtr<ALevelSequenceActor> SequenceActor;
};
