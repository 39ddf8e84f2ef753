#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Engine/DeveloperSettings.h"
#include "GameFramework/Actor.h"
#include "UObject/SoftObjectPtr.h"

class ARZ_DialogueInstance;
class URZ_PlayerDialogueComponent;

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

// A dialogue placed in the world as a scene: the camera moves to it while the player talks.
class ARZ_DialogueScene : public ARZ_DialogueInstance
{
    DECLARE_CLASS(ARZ_DialogueScene, ARZ_DialogueInstance)

public:
    ARZ_DialogueScene() = default;
};

// The dialogue widget: shows the current line; scripts draw it. Here it records what it was given.
class URZ_DialogueWidget : public UObject
{
    DECLARE_CLASS(URZ_DialogueWidget, UObject)

public:
    URZ_DialogueWidget() = default;

    virtual void UpdateDialogueLine_Implementation(const FRZ_DialogueLine& Line)
    {
        LastLine = Line;
        ++LineUpdates;
    }
    void AddToViewport(int32 ZOrder)
    {
        bInViewport = true;
        ViewportZOrder = ZOrder;
    }
    void RemoveFromParent() { bInViewport = false; }

    TObjectPtr<URZ_PlayerDialogueComponent> OwningDialogueComponent;
    FRZ_DialogueLine LastLine;
    int32 LineUpdates = 0;
    int32 ViewportZOrder = 0;
    bool bInViewport = false;
    bool bVisible = false;
};

// Dialogue settings ("Game" configuration): the widget class the player's dialogue shows.
class URZ_DialogueSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_DialogueSettings, UDeveloperSettings)

public:
    URZ_DialogueSettings() = default;

    static URZ_DialogueSettings* GetDefaultSettings();

    // Any class; the dialogue component uses it only when it is a dialogue widget class.
    TSoftClassPtr<UObject> DialogueWidgetClass;
};
