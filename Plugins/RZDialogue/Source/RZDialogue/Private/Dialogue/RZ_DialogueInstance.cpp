#include "Dialogue/RZ_DialogueInstance.h"

#include "RZDialogueLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_DialogueLine)
    .Property("Speaker", &ThisStruct::Speaker, CPF_Edit | CPF_BlueprintVisible)
    .Property("Text", &ThisStruct::Text, CPF_Edit | CPF_BlueprintVisible)
    .Property("SubtitleDuration", &ThisStruct::SubtitleDuration, CPF_Edit | CPF_BlueprintVisible)
    .Property("NumChoices", &ThisStruct::NumChoices, CPF_Edit | CPF_BlueprintVisible)
    .Property("bIsLastLine", &ThisStruct::bIsLastLine, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_CLASS(ARZ_DialogueInstance)
    .Property("Lines", &ThisClass::Lines, CPF_Edit)
        .Replicated(COND_None)
    .Property("Choices", &ThisClass::Choices, CPF_None)
        .Replicated(COND_None)
    .Property("CurrentLineIndex", &ThisClass::CurrentLineIndex, CPF_None)
        .Replicated(COND_None, &ThisClass::OnRep_CurrentLineIndex)
    .Property("bActive", &ThisClass::bActive, CPF_None)
        .Replicated(COND_None)
    .Property("bFinished", &ThisClass::bFinished, CPF_None)
        .Replicated(COND_None, &ThisClass::OnRep_Finished);

ARZ_DialogueInstance::ARZ_DialogueInstance()
{
    bReplicates = true;
    bAlwaysRelevant = true;
}

void ARZ_DialogueInstance::StartDialogue()
{
    if (bActive || bFinished)
    {
        UE_LOG(LogRZDialogueInstance, Warning, TEXT("Trying to start a dialogue [%s] while it is already active/finished"), *GetName());
        return;
    }
    bActive = true;
    CurrentLineIndex = INDEX_NONE;
}

bool ARZ_DialogueInstance::IsValidChoice(int32 Choice) const
{
    if (!bActive || Choice < 0) return false;
    if (!Lines.IsValidIndex(CurrentLineIndex)) return Choice == 0;
    return Choice < FMath::Max(1, Lines[CurrentLineIndex].NumChoices);
}

void ARZ_DialogueInstance::RegisterChoice(int32 Choice)
{
    if (!bActive) return;
    Choices.Add(Choice);
    const bool bOnLastLine = Lines.IsValidIndex(CurrentLineIndex) && (Lines[CurrentLineIndex].bIsLastLine || CurrentLineIndex == Lines.Num() - 1);
    if (bOnLastLine || Lines.Num() == 0)
    {
        bActive = false;
        bFinished = true;
        ForceNetUpdate();
        OnDialogueFinished.Broadcast(this);
        return;
    }
    ++CurrentLineIndex;
    ForceNetUpdate();
    OnDialogueNodeAdvanced.Broadcast(this);
    OnDialogueLineStartedDelegate.Broadcast(this, Lines[CurrentLineIndex]);
}

FRZ_DialogueLine ARZ_DialogueInstance::GetCurrentDialogueLine() const
{
    return Lines.IsValidIndex(CurrentLineIndex) ? Lines[CurrentLineIndex] : FRZ_DialogueLine();
}

void ARZ_DialogueInstance::OnRep_CurrentLineIndex()
{
    if (!Lines.IsValidIndex(CurrentLineIndex)) return;
    OnDialogueNodeAdvanced.Broadcast(this);
    OnDialogueLineStartedDelegate.Broadcast(this, Lines[CurrentLineIndex]);
}

void ARZ_DialogueInstance::OnRep_Finished()
{
    if (bFinished) OnDialogueFinished.Broadcast(this);
}
