#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "GameplayTag.h"
#include "GameplayTagContainer.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APlayerState;
class ARZ_QuestReplicationActor;
class URZ_LoreComponent;
class URZ_QuestStateSubsystem;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FRZ_OnUIGameplayTagVisibilityEvent, FGameplayTag, UIGameplayTag, bool, Visible);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FRZ_OnVisibleUIGameplayTagsChanged, FGameplayTagContainer, VisibleUIGameplayTags);

// Tells the widgets of a player which tagged parts of the UI are to be shown. The set of visible
// tags lives on the server (of the player state that owns the component), replicates to every
// client and is saved with the player. A client's change is a request to the server, which takes
// it only for tags under "UI." and only where the game allows that player cheats. On the server the
// component unlocks the field guide once lore is unlocked and the quest journal once a quest is
// active.
class URZ_UIVisibilityComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_UIVisibilityComponent, UActorComponent)

public:
    URZ_UIVisibilityComponent();

    // On the server: adds a valid tag (appends a non-empty container) and broadcasts the whole set.
    // Elsewhere: asks the server.
    void AddVisibleUIGameplayTag(FGameplayTag UIGameplayTag);
    void AddVisibleUIGameplayTags(FGameplayTagContainer UIGameplayTags);
    // On the server: removes a valid tag (the tags of a non-empty container) and broadcasts the
    // whole set. Elsewhere: asks the server.
    void RemoveVisibleUIGameplayTag(FGameplayTag UIGameplayTag);
    void RemoveVisibleUIGameplayTags(FGameplayTagContainer UIGameplayTags);

    // The requests a client sends; the server refuses (and logs) any that carries a tag outside
    // "UI." or comes from a player who may not cheat.
    void ServerAddVisibleUIGameplayTag(FGameplayTag UIGameplayTag);
    void ServerAddVisibleUIGameplayTags(FGameplayTagContainer UIGameplayTags);
    void ServerRemoveVisibleUIGameplayTag(FGameplayTag UIGameplayTag);
    void ServerRemoveVisibleUIGameplayTags(FGameplayTagContainer UIGameplayTags);
    void ServerAddVisibleUIGameplayTag_Implementation(FGameplayTag UIGameplayTag);
    void ServerAddVisibleUIGameplayTags_Implementation(FGameplayTagContainer UIGameplayTags);
    void ServerRemoveVisibleUIGameplayTag_Implementation(FGameplayTag UIGameplayTag);
    void ServerRemoveVisibleUIGameplayTags_Implementation(FGameplayTagContainer UIGameplayTags);

    // Exact membership (a parent tag does not match its children); false for the empty tag.
    bool HasVisibleUIGameplayTag(FGameplayTag UIGameplayTag) const;
    const FGameplayTagContainer& GetPlayerVisibleUIGameplayTags() const { return PlayerVisibleUIGameplayTags; }

    // Broadcasts OnUIGameplayTagVisibilityEvent with the same arguments.
    void BroadcastVisibleUIGameplayTagEvent(FGameplayTag UIGameplayTag, bool Visible);
    void OnRep_PlayerVisibleUIGameplayTags();
    // Tells the widgets the whole set (after a load, for instance).
    void BroadcastVisibleUIGameplayTags();

    // On the server only: the automatic unlocks start listening.
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // Handlers of the automatic unlocks.
    void OnUnlockedLoreEntriesChanged();
    void OnQuestReplicationActorBecameAvailable(ARZ_QuestReplicationActor* ReplicationActor);
    void OnQuestActivated(FGameplayTag QuestTag, APlayerState* EffectingPlayer);

    FRZ_OnUIGameplayTagVisibilityEvent OnUIGameplayTagVisibilityEvent;
    // Broadcast with the whole set after every change.
    FRZ_OnVisibleUIGameplayTagsChanged OnVisibleUIGameplayTagsChangedEvent;

private:
    // The owner exists, is not being destroyed and has authority.
    bool IsOnServer() const;
    // Whether a client's request for these tags is taken: every tag lies under "UI." and the
    // owning player may cheat.
    bool AcceptsClientRequest(const FGameplayTagContainer& UIGameplayTags, const TCHAR* Request) const;
    void StartLoreUnlock();
    void StartQuestUnlock();
    void StopUnlockListeners();

    FGameplayTagContainer PlayerVisibleUIGameplayTags;
    TWeakObjectPtr<URZ_LoreComponent> BoundLoreComponent;
    TWeakObjectPtr<URZ_QuestStateSubsystem> BoundQuestState;
    TWeakObjectPtr<ARZ_QuestReplicationActor> BoundQuestActor;
    FDelegateHandle QuestStateHandle;
};
