/*
 * Chooses the dialogue a quest-giving character offers now. The provider component asks its quest
 * bundles in order and then the rumour bundle; a bundle first checks its own conditions, then
 * takes the first entry whose quest state yields a valid dialogue. Quest state is read from the
 * replication actor of the world and is not changed here.
 */
#include "Quest/RZ_CharacterQuestBundle.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Dialogue/RZ_Dialogue.h"
#include "Quest/RZ_QuestTypes.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_CharacterQuestBundleEntry)
    .Property("QuestAsset", &FRZ_CharacterQuestBundleEntry::QuestAsset, CPF_Edit)
    .Property("QuestStartDialogue", &FRZ_CharacterQuestBundleEntry::QuestStartDialogue, CPF_Edit)
    .Property("QuestActiveDialogue", &FRZ_CharacterQuestBundleEntry::QuestActiveDialogue, CPF_Edit)
    .Property("QuestFinishDialogue", &FRZ_CharacterQuestBundleEntry::QuestFinishDialogue, CPF_Edit);

IMPLEMENT_CLASS(URZ_CharacterQuestBundle)
    .Property("Entries", &ThisClass::Entries, CPF_Edit)
    .Property("Conditions", &ThisClass::Conditions, CPF_Edit | CPF_InstancedReference)
    .Event("GetCurrentDialogue", &ThisClass::GetCurrentDialogue_Implementation, FUNC_BlueprintCallable, {"WorldContextObject"})
    .Function("GetDialogueFromEntry", &ThisClass::GetDialogueFromEntry, FUNC_BlueprintCallable, {"InEntry", "InQuestReplicationActor"})
    .Function("AreConditionsMet", &ThisClass::AreConditionsMet, FUNC_BlueprintCallable, {"WorldContextObject"})
    .Function("AllQuestsOfTypeCompleted", &ThisClass::AllQuestsOfTypeCompleted, FUNC_BlueprintCallable, {"WorldContextObject", "QuestType"});

// QuestBundles is transient, so bundles added at run time are not serialized with the component
// and have to be added again.
IMPLEMENT_CLASS(URZ_QuestProviderComponent)
    .Property("RumourBundle", &ThisClass::RumourBundle, CPF_Edit)
    .Property("QuestBundles", &ThisClass::QuestBundles, CPF_Transient)
    .Function("AddQuestBundle", &ThisClass::AddQuestBundle, FUNC_BlueprintCallable, {"QuestBundle"})
    .Function("RemoveQuestBundle", &ThisClass::RemoveQuestBundle, FUNC_BlueprintCallable, {"QuestBundle"})
    .Function("GetCurrentQuestDialogue", &ThisClass::GetCurrentQuestDialogue, FUNC_BlueprintCallable, {"WorldContextObject"});

namespace
{
UWorld* QuestBundleWorldOf(const UObject* WorldContextObject)
{
    return IsValid(WorldContextObject) ? WorldContextObject->GetWorld() : nullptr;
}
}

// Goes through the reflected event so that a script override of GetCurrentDialogue is honoured;
// the native fallback is the _Implementation below.
URZ_Dialogue* URZ_CharacterQuestBundle::GetCurrentDialogue(UObject* WorldContextObject)
{
    return ProcessEventWithArgs<URZ_Dialogue*>(this, TEXT("GetCurrentDialogue"), WorldContextObject);
}

URZ_Dialogue* URZ_CharacterQuestBundle::GetCurrentDialogue_Implementation(UObject* WorldContextObject)
{
    if (Entries.IsEmpty() || !QuestBundleWorldOf(WorldContextObject)) return nullptr;
    if (!AreConditionsMet(WorldContextObject)) return nullptr;
    ARZ_QuestReplicationActor* Replication = URZ_QuestStateSubsystem::GetQuestReplicationActor(WorldContextObject);
    if (!IsValid(Replication)) return nullptr;
    for (const FRZ_CharacterQuestBundleEntry& Entry : Entries)
    {
        // Entry order is priority. If the first entry's quest is completed and the second's is
        // active, the first yields null and the second's active dialogue is returned.
        if (URZ_Dialogue* Dialogue = GetDialogueFromEntry(Entry, Replication); IsValid(Dialogue)) return Dialogue;
    }
    return nullptr;
}

// Maps the quest's state to one of the entry's three dialogues. Null means that this entry has
// nothing to say, either because no state fits or because the matching dialogue is not set, and
// the caller then tries the next entry.
URZ_Dialogue* URZ_CharacterQuestBundle::GetDialogueFromEntry(const FRZ_CharacterQuestBundleEntry& InEntry,
                                                             ARZ_QuestReplicationActor* InQuestReplicationActor) const
{
    const URZ_QuestAsset* Quest = InEntry.QuestAsset.Get();
    if (!IsValid(Quest) || !Quest->QuestTag.IsValid() || !IsValid(InQuestReplicationActor)) return nullptr;
    const FGameplayTag QuestTag = Quest->QuestTag;
    if (InQuestReplicationActor->IsQuestCompleted(QuestTag)) return nullptr;
    if (InQuestReplicationActor->IsQuestPendingActivation(QuestTag))
    {
        const URZ_QuestStateSubsystem* QuestState = URZ_QuestStateSubsystem::Get(InQuestReplicationActor);
        // A pending quest whose start conditions fail does not return here; it falls through to
        // the checks below.
        if (QuestState && QuestState->AreQuestStartConditionsMet(QuestTag)) return InEntry.QuestStartDialogue.Get();
    }
    // Tested before the active state, so a quest that reports both gets its finish dialogue.
    if (InQuestReplicationActor->IsQuestReadyForTurnIn(QuestTag)) return InEntry.QuestFinishDialogue.Get();
    if (InQuestReplicationActor->IsQuestActive(QuestTag)) return InEntry.QuestActiveDialogue.Get();
    return nullptr;
}

bool URZ_CharacterQuestBundle::AreConditionsMet(UObject* WorldContextObject) const
{
    UWorld* World = QuestBundleWorldOf(WorldContextObject);
    // A missing world counts as conditions not met, so the bundle stays silent.
    return World && URZ_QuestStartCondition::AreAllMet(Conditions, World);
}

// Needs a world even for an empty bundle, which then counts as complete without asking the
// replication actor. If no entry has the requested type, the answer is also true.
bool URZ_CharacterQuestBundle::AllQuestsOfTypeCompleted(UObject* WorldContextObject, FGameplayTag QuestType) const
{
    if (!QuestBundleWorldOf(WorldContextObject)) return false;
    if (Entries.IsEmpty()) return true;
    const ARZ_QuestReplicationActor* Replication = URZ_QuestStateSubsystem::GetQuestReplicationActor(WorldContextObject);
    if (!IsValid(Replication)) return false;
    for (const FRZ_CharacterQuestBundleEntry& Entry : Entries)
    {
        const URZ_QuestAsset* Quest = Entry.QuestAsset.Get();
        // The type must match exactly; a parent or child tag does not count. With one completed
        // quest of type A and one open quest of type B, asking for A gives true and asking for B
        // gives false.
        if (!IsValid(Quest) || Quest->QuestType != QuestType) continue;
        // A quest of the right type without a valid tag cannot be looked up, so it counts as not
        // completed.
        if (!Quest->QuestTag.IsValid() || !Replication->IsQuestCompleted(Quest->QuestTag)) return false;
    }
    return true;
}

void URZ_QuestProviderComponent::AddQuestBundle(URZ_CharacterQuestBundle* QuestBundle)
{
    // Keeping each bundle once means that adding it twice does not call for two removals.
    if (!IsValid(QuestBundle) || QuestBundles.Contains(QuestBundle)) return;
    QuestBundles.Add(QuestBundle);
}

void URZ_QuestProviderComponent::RemoveQuestBundle(URZ_CharacterQuestBundle* QuestBundle)
{
    QuestBundles.Remove(QuestBundle);
}

URZ_Dialogue* URZ_QuestProviderComponent::GetCurrentQuestDialogue(UObject* WorldContextObject)
{
    // A copy: a script answer may add or remove bundles.
    const TArray<TObjectPtr<URZ_CharacterQuestBundle>> Bundles = QuestBundles;
    for (const TObjectPtr<URZ_CharacterQuestBundle>& Bundle : Bundles)
    {
        if (!IsValid(Bundle.Get())) continue;
        if (URZ_Dialogue* Dialogue = Bundle->GetCurrentDialogue(WorldContextObject); IsValid(Dialogue)) return Dialogue;
    }
    if (IsValid(RumourBundle.Get()))
    {
        // Reached when no quest bundle gave a valid dialogue. The world context is the component's
        // owner here, not the caller's argument.
        if (URZ_Dialogue* Dialogue = RumourBundle->GetCurrentDialogue(GetOwner()); IsValid(Dialogue)) return Dialogue;
    }
    return nullptr;
}
