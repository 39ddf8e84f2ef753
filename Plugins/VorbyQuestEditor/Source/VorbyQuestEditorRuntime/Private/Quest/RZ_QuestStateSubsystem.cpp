/*
 * Loads the quest assets, creates the authoritative quest state and keeps the callbacks that start
 * quests and advance objectives in step with it. Control runs from Initialize through the asset
 * load to OnQuestAssetsLoaded, which creates the state unless a save has already supplied it.
 * RebuildQuestListeners then derives the listeners from the loaded quests and the replication
 * actor's lists, and does nothing until both are ready. That lets the assets and a restored save
 * arrive in either order. Clients load quests too, but spawn no actor and register no listeners;
 * they find the replicated actor by searching the world.
 */
#include "Quest/RZ_QuestStateSubsystem.h"

#include "Engine/AssetManager.h"
#include "Engine/StreamableManager.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Quest/RZ_QuestReplicationActor.h"
#include "Quest/RZ_QuestSaveObject.h"
#include "Quest/RZ_QuestStartConditions.h"
#include "Quest/RZ_QuestVerb.h"
#include "QuestTriggerTags.h"
#include "RZ_CallbackSubsystem.h"
#include "Subsystems/SubsystemCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "VorbyQuestEditorRuntimeLog.h"

// The actor, the loaded quests and the tracked quest are transient. Progress reaches a save
// through SaveObject, which the save handler fills. As reflected properties, these references are
// also visible to the garbage collector.
IMPLEMENT_CLASS(URZ_QuestStateSubsystem)
    .Property("OnCurrentlyTrackedQuestChanged", &ThisClass::OnCurrentlyTrackedQuestChanged, CPF_BlueprintAssignable)
    .Property("OnQuestDeactivated", &ThisClass::OnQuestDeactivated, CPF_BlueprintAssignable)
    .Property("OnQuestReplicationActorBecameAvailable", &ThisClass::OnQuestReplicationActorBecameAvailable, CPF_BlueprintAssignable)
    .Property("SaveObject", &ThisClass::SaveObject, CPF_SaveGame)
    .Property("QuestReplicationActor", &ThisClass::QuestReplicationActor, CPF_Transient)
    .Property("LoadedQuests", &ThisClass::LoadedQuests, CPF_Transient)
    .Property("CurrentlyTrackedQuest", &ThisClass::CurrentlyTrackedQuest, CPF_Transient)
    .Function("GetQuestAssetByTag", &ThisClass::GetQuestAssetByTag, FUNC_BlueprintCallable | FUNC_Const, {"QuestTag"})
    .Function("TrackQuest", &ThisClass::TrackQuest, FUNC_BlueprintCallable, {"QuestTag"})
    .Function("GetCurrentlyTrackedQuest", &ThisClass::GetCurrentlyTrackedQuest, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("Get", &ThisClass::Get, FUNC_BlueprintCallable | FUNC_Static, {"WorldContextObject"})
    .Function("GetQuestReplicationActor", &ThisClass::GetQuestReplicationActor, FUNC_BlueprintCallable | FUNC_Static, {"WorldContext"});

namespace
{
// Must equal the primary asset type name the asset manager knows quests by. With another name the
// id list comes back empty and no quest is loaded.
const FPrimaryAssetType QuestAssetType(TEXT("VorbyQuestAsset"));

}

// --- Lookups -------------------------------------------------------------------------------------

URZ_QuestStateSubsystem* URZ_QuestStateSubsystem::Get(const UObject* WorldContextObject)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? World->GetSubsystem<URZ_QuestStateSubsystem>() : nullptr;
}

ARZ_QuestReplicationActor* URZ_QuestStateSubsystem::GetQuestReplicationActor(const UObject* WorldContextObject)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    if (!World) return nullptr;
    // Outside a client the subsystem holds the actor it spawned, so no search is needed. Null here
    // means the quest state has not been initialised or the actor is gone.
    if (World->GetNetMode() != NM_Client)
    {
        const URZ_QuestStateSubsystem* Subsystem = World->GetSubsystem<URZ_QuestStateSubsystem>();
        return Subsystem && IsValid(Subsystem->QuestReplicationActor.Get()) ? Subsystem->QuestReplicationActor.Get() : nullptr;
    }
    // A client never fills QuestReplicationActor, so the replicated copy is looked up among the
    // world's actors. It is null until replication has delivered it.
    for (TActorIterator<ARZ_QuestReplicationActor> It(World); It; ++It)
    {
        if (IsValid(*It)) return *It;
    }
    return nullptr;
}

// Editor and preview worlds get no instance, so Get returns null there and callers must handle
// that.
bool URZ_QuestStateSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return WorldType == EWorldType::Game || WorldType == EWorldType::PIE;
}

// Returns the first exact tag match. A quest refused by IsRunnableQuest is not in the list and so
// cannot be found here.
URZ_QuestAsset* URZ_QuestStateSubsystem::GetQuestAssetByTag(FGameplayTag QuestTag) const
{
    for (URZ_QuestAsset* Quest : LoadedQuests)
    {
        if (Quest && Quest->QuestTag == QuestTag) return Quest;
    }
    return nullptr;
}

// The key is a pair: the tag picks the quest, the id picks the node within it. Null means the
// quest is not loaded or the id gives no node of the needed type.
URZ_QuestBaseNode* URZ_QuestStateSubsystem::FindQuestNode(const FRZ_QuestObjective& Objective) const
{
    const URZ_QuestAsset* Quest = GetQuestAssetByTag(Objective.Quest);
    return Quest ? Cast<URZ_QuestBaseNode>(Quest->FindNodeByID(Objective.Objective)) : nullptr;
}

bool URZ_QuestStateSubsystem::AreQuestStartConditionsMet(FGameplayTag QuestTag) const
{
    const URZ_QuestAsset* Quest = GetQuestAssetByTag(QuestTag);
    const URZ_QuestStartNode* Start = Quest ? Quest->GetStartNode() : nullptr;
    // A missing quest or start node means no, while a start node with an empty condition list
    // means yes. A null condition also blocks the start.
    if (!Start) return false;
    for (const URZ_QuestStartCondition* Condition : Start->StartConditions)
    {
        if (!Condition || !Condition->IsConditionMet(GetWorld())) return false;
    }
    return true;
}

APlayerState* URZ_QuestStateSubsystem::GetFirstPlayerState() const
{
    // There may be no player controller yet, for instance on a dedicated server nobody has joined,
    // so callers must accept null.
    const APlayerController* Controller = GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr;
    return Controller ? Controller->PlayerState.Get() : nullptr;
}

// --- Life ----------------------------------------------------------------------------------------

bool URZ_QuestStateSubsystem::IsRunnableWorld() const
{
    const UWorld* World = GetWorld();
    // Standalone, listen server and dedicated server worlds pass. Only these may create quest
    // state or hold listeners.
    return World && !World->IsTearingDown() && World->GetNetMode() != NM_Client;
}

// The event is shared by the subsystems of all worlds, so listeners must use the passed subsystem
// to tell them apart. As a function-local static it can be bound before any subsystem exists.
URZ_QuestStateSubsystem::FOnLifetimeEvent& URZ_QuestStateSubsystem::OnSubsystemInitialized()
{
    static FOnLifetimeEvent Event;
    return Event;
}

URZ_QuestStateSubsystem::FOnLifetimeEvent& URZ_QuestStateSubsystem::OnSubsystemDeinitialized()
{
    static FOnLifetimeEvent Event;
    return Event;
}

void URZ_QuestStateSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // Listeners are registered with the callback subsystem, so it has to be initialised before
    // this one.
    Collection.InitializeDependency<URZ_CallbackSubsystem>();
    OnSubsystemInitialized().Broadcast(this);
    UAssetManager* Assets = UAssetManager::GetIfInitialized();
    if (!Assets) return;
    TArray<FPrimaryAssetId> Ids;
    Assets->GetPrimaryAssetIdList(QuestAssetType, Ids);
    // The load can outlive the subsystem, so the callback holds it weakly and gives up when it is
    // gone.
    TWeakObjectPtr<URZ_QuestStateSubsystem> WeakThis(this);
    bInitializing = true;
    LoadHandle = Assets->LoadPrimaryAssets(Ids, {}, FStreamableDelegate::CreateLambda([WeakThis] {
        URZ_QuestStateSubsystem* Self = WeakThis.Get();
        if (!Self) return;
        // A load that is done at once (nothing to read) must not spawn actors while the world is
        // still being set up: it is taken up when the world begins play.
        if (Self->bInitializing) Self->bLoadDoneDuringInitialize = true;
        else Self->OnQuestAssetsLoaded();
    }));
    // From here on a finished load goes straight to OnQuestAssetsLoaded. Only one that completes
    // inside the LoadPrimaryAssets call is put off to OnWorldBeginPlay.
    bInitializing = false;
}

void URZ_QuestStateSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    if (!bLoadDoneDuringInitialize) return;
    // Cleared before the work starts, so the delayed load is handled once. If the load is still
    // running at this point, its own callback does the work.
    bLoadDoneDuringInitialize = false;
    OnQuestAssetsLoaded();
}

void URZ_QuestStateSubsystem::Deinitialize()
{
    // Sent first, while the loaded quests and the save object can still be read by listeners.
    OnSubsystemDeinitialized().Broadcast(this);
    // Cancelling keeps a pending load from calling back into a subsystem that is shutting down.
    if (LoadHandle) LoadHandle->CancelHandle();
    LoadHandle.reset();
    LoadedQuests.Empty();
    if (SaveObject) SaveObject->MarkAsGarbage();
    SaveObject = nullptr;
    Super::Deinitialize();
}

void URZ_QuestStateSubsystem::OnQuestAssetsLoaded()
{
    const UWorld* World = GetWorld();
    if (!World || World->IsTearingDown())
    {
        LoadHandle.reset();
        return;
    }
    // Has to be set before RebuildQuestListeners, which returns early while it is false.
    bQuestsLoaded = true;
    LoadHandle.reset();
    if (UAssetManager* Assets = UAssetManager::GetIfInitialized())
    {
        TArray<FPrimaryAssetId> Ids;
        Assets->GetPrimaryAssetIdList(QuestAssetType, Ids);
        for (const FPrimaryAssetId& Id : Ids)
        {
            URZ_QuestAsset* Quest = Assets->GetPrimaryAssetObject<URZ_QuestAsset>(Id);
            if (IsRunnableQuest(Quest)) LoadedQuests.Add(Quest);
        }
    }
    // Has an effect only if the state already exists, as when a save was restored before the
    // assets arrived. Otherwise TryInitializeQuestState below creates the state and rebuilds the
    // listeners itself.
    RebuildQuestListeners();
    if (!bInitializedFromSave && World->GetNetMode() != NM_Client) TryInitializeQuestState();
}

// Gate for both ways into LoadedQuests, the asset load and RegisterQuest. Code that walks a
// quest's graph can therefore count on it having compiled and passed CheckGraph.
bool URZ_QuestStateSubsystem::IsRunnableQuest(const URZ_QuestAsset* Quest) const
{
    if (!Quest || Quest->CompilationState != ERZ_CompilationState::Compiled)
    {
        UE_LOG(LogRZQuestStateSubsystem, Error, TEXT("Cannot initiate quest [%s] because its compile state is not valid"),
               Quest ? *Quest->GetName() : TEXT("None"));
        return false;
    }
    // Content is outside input: a graph the walkers cannot finish is refused whole, with the node named.
    FString Problem;
    if (!Quest->CheckGraph(Problem))
    {
        UE_LOG(LogRZQuestStateSubsystem, Error, TEXT("Cannot initiate quest [%s] because its graph is not valid: %s"), *Quest->GetName(), *Problem);
        return false;
    }
    return true;
}

// Adds a quest at run time. A quest that is invalid, untagged or not runnable is refused before
// anything changes.
bool URZ_QuestStateSubsystem::RegisterQuest(URZ_QuestAsset* Quest)
{
    if (!IsValid(Quest) || !Quest->QuestTag.IsValid()) return false;
    if (!IsRunnableQuest(Quest)) return false;
    LoadedQuests.Add(Quest);
    // Lets listeners be built for this quest even if the asset load has not finished or never ran.
    bQuestsLoaded = true;
    RebuildQuestListeners();
    return true;
}

void URZ_QuestStateSubsystem::TryInitializeQuestState()
{
    // A repeated call does nothing, so OnQuestAssetsLoaded and the save handler can both call this
    // without spawning a second actor.
    if (!IsRunnableWorld() || bInitialized || !ObjectiveCallbacks.IsEmpty() || !StartTriggerCallbacks.IsEmpty()) return;
    QuestReplicationActor = GetWorld()->SpawnActor<ARZ_QuestReplicationActor>();
    if (!QuestReplicationActor) return;
    // The subsystem is the outer so that the save handler can find its way back from the object to
    // this subsystem.
    SaveObject = NewObject<URZ_QuestSubsystemSaveObject>(this);
    // Set only once the actor exists, so a failed spawn can be tried again, and before the
    // rebuild, which requires it.
    bInitialized = true;
    RebuildQuestListeners();
}

// Drops the current listeners and derives new ones from the actor's state, so it can be called
// after any change to the lists. Take one pending quest, one active quest with two active
// objectives and one completed quest: the pending one gets its start triggers, the active one gets
// two objective callbacks, the completed one gets none.
void URZ_QuestStateSubsystem::RebuildQuestListeners()
{
    if (!bQuestsLoaded || !bInitialized || !IsRunnableWorld() || !IsValid(QuestReplicationActor.Get())) return;
    // The quests are gathered first because UnregisterStartTriggers removes entries from the array
    // being read here. AddUnique means a quest with three triggers is handled once.
    TArray<URZ_QuestAsset*> WithTriggers;
    for (const auto& Entry : StartTriggerCallbacks)
    {
        URZ_QuestAsset* Quest = FindOwningQuestAsset(Entry.Key.Get());
        if (Quest) WithTriggers.AddUnique(Quest);
    }
    for (URZ_QuestAsset* Quest : WithTriggers) UnregisterStartTriggers(Quest);
    // The keys are copied because UnregisterObjectiveCallback removes from the map while the loop
    // runs.
    TArray<FRZ_QuestObjective> Keys;
    ObjectiveCallbacks.GetKeys(Keys);
    for (const FRZ_QuestObjective& Key : Keys) UnregisterObjectiveCallback(Key);
    ObjectiveCallbacks.Empty();
    StartTriggerCallbacks.Empty();
    for (URZ_QuestAsset* Quest : LoadedQuests)
    {
        if (Quest && QuestReplicationActor->IsQuestPendingActivation(Quest->QuestTag)) RegisterStartTriggers(Quest);
    }
    for (const FRZ_ActiveQuestObjective& Entry : QuestReplicationActor->GetActiveObjectives()) RegisterObjectiveCallback(Entry.QuestObjective);
}

// --- Listeners -----------------------------------------------------------------------------------

void URZ_QuestStateSubsystem::RegisterStartTriggers(URZ_QuestAsset* Quest)
{
    URZ_QuestStartNode* Start = Quest ? Quest->GetStartNode() : nullptr;
    if (!Start) return;
    TWeakObjectPtr<URZ_QuestStateSubsystem> WeakThis(this);
    // The callback can outlast the quest assets, so start node and trigger are held weakly and
    // checked again when it fires.
    TWeakObjectPtr<URZ_QuestStartNode> WeakStart(Start);
    for (URZ_CallbackObjectTriggerBase* Trigger : Start->Triggers)
    {
        if (!IsValid(Trigger)) continue;
        TWeakObjectPtr<URZ_CallbackObjectTriggerBase> WeakTrigger(Trigger);
        const TOptional<FDelegateHandle> Handle = URZ_CallbackSubsystem::RegisterTrigger(
            Trigger, GetWorld(), FRZ_OnCallbackTriggered::CreateLambda([WeakThis, WeakStart, WeakTrigger](const FInstancedStruct& Payload) {
                if (URZ_QuestStateSubsystem* Self = WeakThis.Get()) Self->OnStartTriggerFired(Payload, WeakStart, WeakTrigger);
            }));
        // Only successful registrations are stored. The trigger is the key by which
        // UnregisterStartTriggers finds the handle.
        if (Handle.IsSet()) StartTriggerCallbacks.Add({WeakTrigger, Handle.GetValue()});
    }
}

void URZ_QuestStateSubsystem::UnregisterStartTriggers(URZ_QuestAsset* Quest)
{
    const URZ_QuestStartNode* Start = Quest ? Quest->GetStartNode() : nullptr;
    if (!Start) return;
    for (URZ_CallbackObjectTriggerBase* Trigger : Start->Triggers)
    {
        const int32 Index = StartTriggerCallbacks.IndexOfByPredicate([Trigger](const auto& Entry) { return Entry.Key.Get() == Trigger; });
        if (Index == INDEX_NONE) continue;
        URZ_CallbackSubsystem::UnregisterNativeCallback(GetWorld(), Trigger->GetPayloadCategory(), StartTriggerCallbacks[Index].Value);
        StartTriggerCallbacks.RemoveAt(Index);
    }
}

// Conditions are tested when the trigger fires, not when it is registered. If one fails, the
// listener stays, so a later firing can still start the quest. Should the trigger fire before a
// required quest is completed, nothing happens until it fires again.
void URZ_QuestStateSubsystem::OnStartTriggerFired(const FInstancedStruct& Payload, TWeakObjectPtr<URZ_QuestStartNode> StartNode,
                                                  TWeakObjectPtr<URZ_CallbackObjectTriggerBase> Trigger)
{
    const URZ_QuestStartNode* Start = StartNode.Get();
    const URZ_QuestAsset* Quest = FindOwningQuestAsset(Start);
    if (!Start || !Trigger.IsValid() || !Quest) return;
    for (const URZ_QuestStartCondition* Condition : Start->StartConditions)
    {
        if (!Condition || !Condition->IsConditionMet(GetWorld())) return;
    }
    // The player is optional: a payload not derived from the base struct, or one without a player,
    // starts the quest with a null player.
    const FRZ_CallbackSubsystemPayloadType* Base = Payload.GetPtr<FRZ_CallbackSubsystemPayloadType>();
    StartQuest(Quest->QuestTag, Base ? Base->PlayerContext.Get() : nullptr);
}

// Listens on behalf of the objective's verb. An objective whose node is not a verb node, or has no
// valid verb, gets no callback.
void URZ_QuestStateSubsystem::RegisterObjectiveCallback(const FRZ_QuestObjective& Key)
{
    const URZ_QuestVerbNode* Node = Cast<URZ_QuestVerbNode>(FindQuestNode(Key));
    const URZ_QuestVerb* Verb = Node ? Node->Verb.Get() : nullptr;
    URZ_CallbackSubsystem* Callbacks = URZ_CallbackSubsystem::Get(this);
    if (!IsValid(Verb) || !Callbacks) return;
    TWeakObjectPtr<URZ_QuestStateSubsystem> WeakThis(this);
    const TOptional<FDelegateHandle> Handle = Callbacks->RegisterNativeCallback(
        Verb->GetPayloadCategory(), Verb->GetPayloadType(),
        FRZ_NativeCallbackDelegate::CreateWeakLambda(Verb, [Verb, WeakThis](UWorld* World, const FInstancedStruct& Payload) {
            Verb->HandleCallback(World, Payload, WeakThis);
        }));
    // There is one handle per objective. Adding the same key again would overwrite the handle
    // needed to unregister the first callback, so unregister before registering anew.
    if (Handle.IsSet()) ObjectiveCallbacks.Add(Key, Handle.GetValue());
}

void URZ_QuestStateSubsystem::UnregisterObjectiveCallback(const FRZ_QuestObjective& Key)
{
    const FDelegateHandle* Handle = ObjectiveCallbacks.Find(Key);
    const URZ_QuestVerbNode* Node = Cast<URZ_QuestVerbNode>(FindQuestNode(Key));
    if (!Handle || !Node || !IsValid(Node->Verb.Get())) return;
    if (URZ_CallbackSubsystem* Callbacks = URZ_CallbackSubsystem::Get(this)) Callbacks->UnregisterNativeCallback(Node->Verb->GetPayloadCategory(), *Handle);
    // Handle points into this map, so the entry may be removed only after the handle has been
    // used.
    ObjectiveCallbacks.Remove(Key);
}

// --- Tracking ------------------------------------------------------------------------------------

bool URZ_QuestStateSubsystem::TrackQuest(FGameplayTag QuestTag)
{
    if (QuestTag == CurrentlyTrackedQuest) return false;
    if (QuestTag.IsValid())
    {
        const ARZ_QuestReplicationActor* Actor = GetQuestReplicationActor(this);
        if (!Actor || !Actor->IsQuestActive(QuestTag)) return false;
    }
    // Stored before the broadcasts, so listeners that read the tracked quest already see the new
    // one.
    CurrentlyTrackedQuest = QuestTag;
    OnCurrentlyTrackedQuestChanged.Broadcast(QuestTag);
    OnCurrentlyTrackedQuestChangedNative.Broadcast(QuestTag);
    return true;
}

// Blueprint listeners and native listeners have separate delegates, and both must be told.
void URZ_QuestStateSubsystem::BroadcastQuestReplicationActorAvailable(ARZ_QuestReplicationActor* ReplicationActor)
{
    OnQuestReplicationActorBecameAvailable.Broadcast(ReplicationActor);
    OnQuestReplicationActorBecameAvailableNative.Broadcast(ReplicationActor);
}
