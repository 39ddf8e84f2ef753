#pragma once

// Dialogue graphs built in memory for the tests, an instance that records what it presents, and
// conditions, actions and delayed actions whose answers the tests set.

#include "Dialogue/RZ_Dialogue.h"
#include "Dialogue/RZ_DialogueInstance.h"
#include "NativeGameplayTags.h"

namespace DialogueTestTags
{
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Gnome);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Trader);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Guard);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Elder);
}

// Passes as the test says; counts its questions.
class UDialogueTestCondition : public URZ_DialogueCondition
{
    DECLARE_CLASS(UDialogueTestCondition, URZ_DialogueCondition)

public:
    bool DoesConditionPass(const FRZ_DialogueContext& Context) const override
    {
        ++const_cast<UDialogueTestCondition*>(this)->Asked;
        return bPass;
    }
    bool bPass = true;
    int32 Asked = 0;
};

// Counts how often it was applied.
class UDialogueTestAction : public URZ_DialogueAction
{
    DECLARE_CLASS(UDialogueTestAction, URZ_DialogueAction)

public:
    void ApplyAction(const FRZ_DialogueContext& Context) const override { ++const_cast<UDialogueTestAction*>(this)->Applied; }
    int32 Applied = 0;
};

// Waits until the test calls Finish, which advances the instance by choice 0.
class UDialogueTestDelayedAction : public URZ_DialogueDelayedAction
{
    DECLARE_CLASS(UDialogueTestDelayedAction, URZ_DialogueDelayedAction)

public:
    void StartDelayedAction(const FRZ_DialogueContext& Context, ARZ_DialogueInstance* Instance) override
    {
        Super::StartDelayedAction(Context, Instance);
        ++Started;
    }
    bool Finish();
    int32 Started = 0;
};

// An instance that writes down what it presents: "start:<line>", "end:<line>", "finish:end" or
// "finish:quit", "advanced", "resumed" and "interrupted", in order.
class ADialogueRecordingInstance : public ARZ_DialogueInstance
{
    DECLARE_CLASS(ADialogueRecordingInstance, ARZ_DialogueInstance)

public:
    ADialogueRecordingInstance() = default;

    // Listens to its own events (the copies a client is sent too).
    void PostInitializeComponents() override;

    void OnDialogueLineStarted(const FRZ_DialogueLineContext& LineContext) override;
    void OnDialogueLineEnded(const FRZ_DialogueLineContext& LineContext) override;
    void FinishDialogue(bool bReachedEnd) override;

    void RecordAdvanced(ARZ_DialogueInstance* Instance) { Journal.Add(TEXT("advanced")); }
    void RecordResumed(ARZ_DialogueInstance* Instance) { Journal.Add(TEXT("resumed")); }
    void RecordInterrupted(ARZ_DialogueInstance* Instance) { Journal.Add(TEXT("interrupted")); }

    // Only the entries that start with Prefix.
    TArray<FString> Entries(const TCHAR* Prefix) const;

    TArray<FString> Journal;
    TArray<FRZ_DialogueLineContext> StartedLines;
};

// A participant answering a tag, for the tests (the example participant the game ships is another).
class ADialogueTestParticipant : public AActor, public IRZ_DialogueParticipantInterface
{
    DECLARE_CLASS(ADialogueTestParticipant, AActor)

public:
    FGameplayTag GetDialogueParticipantTag() const override { return Tag; }
    FGameplayTag Tag;
};

// One dialogue asset in a loaded package (so peers name it by path). Nodes link through output 0
// unless told otherwise; the start node is made with the graph.
class FDialogueTestGraph
{
public:
    explicit FDialogueTestGraph(const TCHAR* Name);
    ~FDialogueTestGraph();
    FDialogueTestGraph(const FDialogueTestGraph&) = delete;
    FDialogueTestGraph& operator=(const FDialogueTestGraph&) = delete;

    // A content node of the speaker with these lines and, when given, these choices.
    URZ_DialogueContentNode* Content(FGameplayTag Speaker, std::initializer_list<const TCHAR*> Lines, std::initializer_list<const TCHAR*> Choices = {});
    URZ_DialogueActionNode* Action(UDialogueTestAction** OutAction = nullptr);
    URZ_DialogueDelayedActionNode* Delayed(UDialogueTestDelayedAction** OutAction = nullptr);
    URZ_DialogueQuitNode* Quit();
    static void Link(URZ_CommonGraphNode* From, URZ_CommonGraphNode* To, int32 Output = 0);
    // A condition on the node's entry.
    static UDialogueTestCondition* Condition(URZ_DialogueBaseNode* Node, bool bPass);

    URZ_Dialogue* Asset = nullptr;
    URZ_DialogueStartNode* Start = nullptr;

private:
    template <typename T>
    T* AddNode(const TCHAR* Name);
    UPackage* Package = nullptr;
};
