/*
 * Copies quest progress between the running game and a save object. Saving reads the quest lists
 * from the replication actor and the tracked quest from the state subsystem. Loading writes them
 * back in an order the subsystem depends on, then has it rebuild its listeners from the restored
 * lists. Loading does nothing on a client or in a world that is being torn down.
 */
#include "Quest/RZ_QuestSaveObject.h"

#include "Engine/World.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "UObject/ReflectionBuilder.h"

// A new piece of saved state needs an entry here and a copy in both PrepareSave and OnLoaded.
IMPLEMENT_CLASS(URZ_QuestSubsystemSaveObject)
    .Property("CurrentlyTrackedQuest", &ThisClass::CurrentlyTrackedQuest, CPF_SaveGame)
    .Property("CompletedQuests", &ThisClass::CompletedQuests, CPF_SaveGame)
    .Property("CompletedObjectives", &ThisClass::CompletedObjectives, CPF_SaveGame)
    .Property("ActiveQuests", &ThisClass::ActiveQuests, CPF_SaveGame)
    .Property("ActiveObjectives", &ThisClass::ActiveObjectives, CPF_SaveGame)
    .Property("QuestsReadyForTurnIn", &ThisClass::QuestsReadyForTurnIn, CPF_SaveGame);

IMPLEMENT_CLASS(URZ_QuestStateSubsystemSaveHandler);

namespace
{
// The quest state the save object belongs to (its outer), else the one of the handler's world.
URZ_QuestStateSubsystem* FindQuestState(const UObject* Object, const UObject* Handler)
{
    // TryInitializeQuestState creates its save object with the subsystem as outer, which is what
    // this search finds.
    URZ_QuestStateSubsystem* Owner = Object ? Object->GetTypedOuter<URZ_QuestStateSubsystem>() : nullptr;
    return Owner ? Owner : URZ_QuestStateSubsystem::Get(Handler);
}
}

void URZ_QuestStateSubsystemSaveHandler::PrepareSave(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::PrepareSave(Object, Record);
    URZ_QuestSubsystemSaveObject* Saved = Cast<URZ_QuestSubsystemSaveObject>(Object);
    const URZ_QuestStateSubsystem* Subsystem = FindQuestState(Object, this);
    ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(Subsystem);
    // Checked before the first copy, so a missing actor leaves the save object's earlier values
    // untouched.
    if (!Saved || !Subsystem || !Actor) return;
    Saved->ActiveObjectives = Actor->GetActiveObjectives();
    Saved->CompletedObjectives = Actor->GetCompletedObjectives();
    Saved->ActiveQuests = Actor->GetActiveQuests();
    Saved->CompletedQuests = Actor->GetCompletedQuests();
    Saved->QuestsReadyForTurnIn = Actor->GetQuestsReadyForTurnIn();
    Saved->CurrentlyTrackedQuest = Subsystem->GetCurrentlyTrackedQuest();
}

void URZ_QuestStateSubsystemSaveHandler::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    URZ_QuestStateSubsystem* Subsystem = FindQuestState(Object, this);
    const UWorld* World = Subsystem ? Subsystem->GetWorld() : nullptr;
    if (!World || World->IsTearingDown() || World->GetNetMode() == NM_Client) return;
    // A save can arrive before the quest state exists. This call spawns the actor that the lists
    // below are written to.
    if (!Subsystem->IsQuestStateInitialized()) Subsystem->TryInitializeQuestState();
    ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(Subsystem);
    if (!IsValid(Actor)) return;
    if (const URZ_QuestSubsystemSaveObject* Restored = Cast<URZ_QuestSubsystemSaveObject>(Object))
    {
        Actor->MutableCompletedObjectives() = Restored->CompletedObjectives;
        Actor->MutableActiveObjectives() = Restored->ActiveObjectives;
        Actor->MutableActiveQuests() = Restored->ActiveQuests;
        Actor->MutableCompletedQuests() = Restored->CompletedQuests;
        Actor->MutableQuestsReadyForTurnIn() = Restored->QuestsReadyForTurnIn;
        // Must follow the restored lists: TrackQuest refuses a valid tag unless the actor reports
        // that quest as active.
        Subsystem->TrackQuest(Restored->CurrentlyTrackedQuest);
        // Listeners made before the restore reflect the old lists, so they are replaced once the
        // new ones are in place.
        Subsystem->RebuildQuestListeners();
    }
    Subsystem->MarkInitializedFromSave();
}
