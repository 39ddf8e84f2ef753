#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameFramework/Actor.h"

class ARZ_DialogueInstance;

// One line of a dialogue: who speaks, what, for how long the subtitle stays, how many answers the
// player may choose from once it is shown (at least one: go on), and whether it ends the dialogue.
struct FRZ_DialogueLine
{
    DECLARE_STRUCT(FRZ_DialogueLine)

    FText Speaker;
    FText Text;
    float SubtitleDuration = 0.0f;
    int32 NumChoices = 1;
    bool bIsLastLine = false;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnDialogueInstanceEvent, ARZ_DialogueInstance*);
DECLARE_MULTICAST_DELEGATE_TwoParams(FRZ_OnDialogueLineStarted, ARZ_DialogueInstance*, const FRZ_DialogueLine&);

// A running dialogue, replicated to everybody: its lines, the choices registered so far and the
// line being shown. The first choice (0) starts the first line; each further choice moves to the
// next line, and a choice on the last line finishes the dialogue. The dialogue graphs that decide
// which line follows which choice belong to the quest and dialogue system; until it exists a dialogue
// is its list of lines in order.
class ARZ_DialogueInstance : public AActor
{
    DECLARE_CLASS(ARZ_DialogueInstance, AActor)

public:
    ARZ_DialogueInstance();

    // Starts the dialogue when it is neither active nor finished (logged otherwise).
    void StartDialogue();
    // Appends the choice, applies it and forces a net update. Callers check IsValidChoice first.
    void RegisterChoice(int32 Choice);
    // Whether Choice is one the current line offers: 0 before the first line, 0 to NumChoices - 1
    // on a line; none once the dialogue is not active.
    bool IsValidChoice(int32 Choice) const;
    // The line being shown (an empty line before the first).
    FRZ_DialogueLine GetCurrentDialogueLine() const;
    bool IsDialogueActive() const { return bActive; }
    bool IsDialogueFinished() const { return bFinished; }

    // Clients hear of new lines and of the end through replication.
    void OnRep_CurrentLineIndex();
    void OnRep_Finished();

    TArray<FRZ_DialogueLine> Lines;
    TArray<int32> Choices;
    int32 CurrentLineIndex = INDEX_NONE;
    bool bActive = false;
    bool bFinished = false;

    FRZ_OnDialogueInstanceEvent OnDialogueFinished;
    FRZ_OnDialogueInstanceEvent OnDialogueNodeAdvanced;
    FRZ_OnDialogueLineStarted OnDialogueLineStartedDelegate;
};
