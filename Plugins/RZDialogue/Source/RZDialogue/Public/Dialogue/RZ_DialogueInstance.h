#pragma once

#include "CoreMinimal.h"
#include "Dialogue/RZ_Dialogue.h"
#include "Engine/TimerHandle.h"
#include "GameFramework/Actor.h"
#include "UObject/DynamicDelegates.h"

class APlayerController;
class ARZ_DialogueInstance;

// What the listeners of a line are told. Choices are only filled on the last line of a node.
struct FRZ_DialogueLineContext
{
    DECLARE_STRUCT(FRZ_DialogueLineContext)

    FGameplayTag Speaker;
    FText SpeakerName;
    FRZ_DialogueLine Line;
    double Duration = 0.0;
    TArray<FRZ_DialogueChoice> Choices;
};

// How far a dialogue got on this machine.
struct FRZ_DialogueState
{
    DECLARE_STRUCT(FRZ_DialogueState)

    // The node CurrentNodeIndex names in the context's dialogue (cached by index); null for none.
    URZ_DialogueBaseNode* GetCurrentNode(const FRZ_DialogueContext& Context);
    // Makes Node current by its index in the dialogue's nodes (-1 when it is not one of them).
    void SetCurrentNode(const FRZ_DialogueContext& Context, const URZ_CommonGraphNode* Node);

    bool bStarted = false;
    bool bActive = false;
    bool bInterrupted = false;
    bool bFinished = false;
    int32 SpeakingLineIndex = INDEX_NONE;
    // The index in the dialogue's nodes of every content node entered, in order.
    TArray<int32> DialoguePath;
    FTimerHandle SpeakingLineTimerHandle;
    int32 CurrentNodeIndex = INDEX_NONE;
    int32 CachedNodeIndex = INDEX_NONE;
    TObjectPtr<URZ_DialogueBaseNode> CachedCurrentNode;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnDialogueEvent, ARZ_DialogueInstance*, Instance);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnDialogueLineEvent, ARZ_DialogueInstance*, Instance, const FRZ_DialogueLineContext&, LineContext);

// Runs one dialogue graph for a group of participants, the same way on every machine: only the
// context and the choices registered on the server replicate, and each client replays the choices.
// The instance walks from node to node by choice, speaks the lines of content nodes one by one,
// applies action nodes on the way, waits in delayed action nodes, and ends at a quit node or where
// the graph goes no further. Presenting the lines (and timing them) is left to subclasses and to the
// listeners of its events.
class ARZ_DialogueInstance : public AActor
{
    DECLARE_CLASS(ARZ_DialogueInstance, AActor)

public:
    ARZ_DialogueInstance();

    bool StartDialogue();
    bool InterruptDialogue();
    bool ResumeDialogue();
    // Back to not started; the choices, context, locks and speakers stay.
    void ResetDialogue();
    // Records the choice, applies it and replicates it at the next opportunity (server).
    void RegisterChoice(int32 Choice, bool bWarnOnMissingNextNode);
    // The most choices one instance registers; the next one finishes the dialogue instead.
    static constexpr int32 MaxRegisteredChoices = 4096;
    FRZ_DialogueLineContext GetCurrentDialogueLine() const;
    FRZ_DialogueContext GetDialogueContext() const { return Context; }
    bool HasStarted() const { return State.bStarted; }
    bool IsActive() const { return State.bActive; }
    bool IsInterrupted() const { return State.bInterrupted; }
    bool HasEnded() const { return State.bFinished; }

    // Remote calls of the leading player's client. A choice a client sends is checked against the
    // running dialogue before it is registered.
    void Server_StartDialogue();
    void Server_AdvanceDialogue(int32 Choice, bool bWarnOnMissingNextNode);
    void Server_InterruptDialogue();
    void Server_ResumeDialogue();
    void Server_ResetDialogue();
    void Server_StartDialogue_Implementation() { StartDialogue(); }
    void Server_AdvanceDialogue_Implementation(int32 Choice, bool bWarnOnMissingNextNode);
    void Server_InterruptDialogue_Implementation() { InterruptDialogue(); }
    void Server_ResumeDialogue_Implementation() { ResumeDialogue(); }
    void Server_ResetDialogue_Implementation() { ResetDialogue(); }
    // Whether a choice sent by a client may be registered now: the dialogue runs, nothing locks it,
    // and the choice is one the current node offers (0 where there is nothing to choose).
    bool CanAcceptChoice(int32 Choice) const;

    bool AdvanceDialogue(int32 Choice, bool bWarnOnMissingNextNode);
    void SpeakLine(int32 LineIndex);
    void LockDialogue(FName Reason);
    void UnlockDialogue(FName Reason);

    void OnRep_Choices(const TArray<int32>& PreviousChoices);
    // The end of a line's time; with bContinueAfterFinish the dialogue moves on by itself.
    void OnSpeakingLineFinished(bool bContinueAfterFinish);

    virtual void CacheSpeakers();
    virtual void OnDialogueLineStarted(const FRZ_DialogueLineContext& LineContext);
    virtual void OnDialogueLineEnded(const FRZ_DialogueLineContext& LineContext);
    virtual void FinishDialogue(bool bReachedEnd);
    virtual FText GetSpeakerName(FGameplayTag SpeakerTag) const { return FText::GetEmpty(); }

    URZ_DialogueBaseNode* GetCurrentNode() { return State.GetCurrentNode(Context); }
    const FRZ_DialogueState& GetState() const { return State; }
    FRZ_DialogueState& GetMutableState() { return State; }

    FOnDialogueEvent OnDialogueResumed;
    FOnDialogueEvent OnDialogueInterrupted;
    FOnDialogueEvent OnDialogueFinished;
    FOnDialogueEvent OnDialogueNodeAdvanced;
    FOnDialogueLineEvent OnDialogueLineStartedDelegate;
    FOnDialogueLineEvent OnDialogueLineEndedDelegate;

    FRZ_DialogueContext Context;
    TArray<int32> Choices;
    TObjectPtr<APlayerController> LocalPlayerController;
    TMap<FGameplayTag, TObjectPtr<AActor>> SpeakerTagToActorMap;
    TArray<FName> DialogueLocks;

protected:
    FRZ_DialogueState State;

private:
    FString DialogueName() const;
    FRZ_DialogueLineContext MakeLineContext(const URZ_DialogueContentNode& Node, int32 LineIndex) const;
    URZ_DialogueBaseNode* FindResumptionNode();
    void ClearSpeakingLineTimer();
    // The world the instance runs in (the context's, or its own on a machine the context's world
    // did not travel to).
    UWorld* GetDialogueWorld() const;
};
