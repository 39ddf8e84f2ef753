/*
 * Keeps the set of UI gameplay tags that are visible for a player, with the server holding the
 * deciding copy. The public add and remove methods change the set directly on the authority;
 * elsewhere they forward to a server RPC, whose _Implementation checks the request and calls the
 * same public method again. The replicated property carries the result back, and its OnRep repeats
 * the broadcast there, so listeners on both sides hear of a change. From BeginPlay the server also
 * waits for unlocked lore and for an active quest, and adds a pair of tags for each.
 */
#include "UI/RZ_UIVisibilityComponent.h"

#include "Compendium/RZ_LoreComponent.h"
#include "Engine/NetConnection.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Quest/RZ_QuestReplicationActor.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "System/TarnwickGameplayTags.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// Two tags that one unlock adds together. The members are references that are read only when the
// pair is used, so building the constants below does not depend on the native tags having been
// constructed first.
struct FTagPair
{
    const FNativeGameplayTag& Shortcut;
    const FNativeGameplayTag& WidgetSelector;
};
const FTagPair FieldGuideTags{TarnwickGameplayTags::UI_HUD_Shortcut_FieldGuide, TarnwickGameplayTags::UI_HUD_WidgetSelector_FieldGuide};
const FTagPair QuestJournalTags{TarnwickGameplayTags::UI_HUD_Shortcut_QuestJournal, TarnwickGameplayTags::UI_HUD_WidgetSelector_QuestJournal};

// The lore that unlocks the field guide: any unlocked entry, at begin play and when the list changes.
bool HasUnlockedLore(const URZ_LoreComponent& Lore)
{
    return !Lore.GetAllUnlockedLoreEntries().IsEmpty();
}

// The prefix includes the dot: "UI.HUD" passes, while the bare root "UI" and a name such as
// "UIX.Menu" do not.
bool IsUITag(const FGameplayTag& Tag)
{
    return Tag.IsValid() && Tag.GetTagName().ToString().StartsWith(TEXT("UI."));
}
}

URZ_UIVisibilityComponent::URZ_UIVisibilityComponent()
{
    SetIsReplicatedByDefault(true);
}

// Authority alone is not enough. An owner that is being destroyed also gives false, so a late
// delegate or RPC no longer changes the tags.
bool URZ_UIVisibilityComponent::IsOnServer() const
{
    const AActor* Owner = GetOwner();
    return IsValid(Owner) && !Owner->IsActorBeingDestroyed() && Owner->HasAuthority();
}

void URZ_UIVisibilityComponent::AddVisibleUIGameplayTag(FGameplayTag UIGameplayTag)
{
    const AActor* Owner = GetOwner();
    if (!IsValid(Owner) || Owner->IsActorBeingDestroyed()) return;
    // Without authority the local set stays as it is. The change becomes visible here only when
    // the server accepts the request and the property replicates back.
    if (!Owner->HasAuthority())
    {
        ServerAddVisibleUIGameplayTag(UIGameplayTag);
        return;
    }
    if (!UIGameplayTag.IsValid()) return;
    PlayerVisibleUIGameplayTags.AddTag(UIGameplayTag);
    // The OnRep runs on the receiving side of replication, so the authority has to announce its
    // own change. It does so even if the tag was already held and the set is the same as before.
    BroadcastVisibleUIGameplayTags();
}

void URZ_UIVisibilityComponent::AddVisibleUIGameplayTags(FGameplayTagContainer UIGameplayTags)
{
    const AActor* Owner = GetOwner();
    if (!IsValid(Owner) || Owner->IsActorBeingDestroyed()) return;
    if (!Owner->HasAuthority())
    {
        ServerAddVisibleUIGameplayTags(UIGameplayTags);
        return;
    }
    // An empty container ends here without a broadcast, whereas one that holds only tags already
    // in the set still causes one.
    if (UIGameplayTags.IsEmpty()) return;
    PlayerVisibleUIGameplayTags.AppendTags(UIGameplayTags);
    BroadcastVisibleUIGameplayTags();
}

void URZ_UIVisibilityComponent::RemoveVisibleUIGameplayTag(FGameplayTag UIGameplayTag)
{
    const AActor* Owner = GetOwner();
    if (!IsValid(Owner) || Owner->IsActorBeingDestroyed()) return;
    if (!Owner->HasAuthority())
    {
        ServerRemoveVisibleUIGameplayTag(UIGameplayTag);
        return;
    }
    if (!UIGameplayTag.IsValid()) return;
    PlayerVisibleUIGameplayTags.RemoveTag(UIGameplayTag);
    // Removing a tag that was not held also reaches this broadcast, so listeners must accept a set
    // that has not changed.
    BroadcastVisibleUIGameplayTags();
}

void URZ_UIVisibilityComponent::RemoveVisibleUIGameplayTags(FGameplayTagContainer UIGameplayTags)
{
    const AActor* Owner = GetOwner();
    if (!IsValid(Owner) || Owner->IsActorBeingDestroyed()) return;
    if (!Owner->HasAuthority())
    {
        ServerRemoveVisibleUIGameplayTags(UIGameplayTags);
        return;
    }
    if (UIGameplayTags.IsEmpty()) return;
    PlayerVisibleUIGameplayTags.RemoveTags(UIGameplayTags);
    BroadcastVisibleUIGameplayTags();
}

// Raises the RPC by its registered name. The FUNC_NetServer flag in the reflection block makes the
// matching _Implementation run on the server, and FUNC_NetReliable has the call resent if it is
// lost.
void URZ_UIVisibilityComponent::ServerAddVisibleUIGameplayTag(FGameplayTag UIGameplayTag)
{
    ProcessEventWithArgs(this, TEXT("ServerAddVisibleUIGameplayTag"), UIGameplayTag);
}

void URZ_UIVisibilityComponent::ServerAddVisibleUIGameplayTags(FGameplayTagContainer UIGameplayTags)
{
    ProcessEventWithArgs(this, TEXT("ServerAddVisibleUIGameplayTags"), UIGameplayTags);
}

void URZ_UIVisibilityComponent::ServerRemoveVisibleUIGameplayTag(FGameplayTag UIGameplayTag)
{
    ProcessEventWithArgs(this, TEXT("ServerRemoveVisibleUIGameplayTag"), UIGameplayTag);
}

void URZ_UIVisibilityComponent::ServerRemoveVisibleUIGameplayTags(FGameplayTagContainer UIGameplayTags)
{
    ProcessEventWithArgs(this, TEXT("ServerRemoveVisibleUIGameplayTags"), UIGameplayTags);
}

// Gate shared by the four server RPCs: each tag must be a UI tag, and the game mode must allow
// cheats for the player. One wrong tag refuses the whole request, so a container with "UI.HUD" and
// "Quest.Main" changes nothing. An empty container passes the loop but still needs the cheat
// check. Code that already runs on the server, such as the automatic unlocks, calls the public
// methods directly and does not come through here.
bool URZ_UIVisibilityComponent::AcceptsClientRequest(const FGameplayTagContainer& UIGameplayTags, const TCHAR* Request) const
{
    if (!IsOnServer()) return false;
    for (const FGameplayTag& Tag : UIGameplayTags)
    {
        if (!IsUITag(Tag))
        {
            // ShouldLogNetRefusal decides only whether a warning is written; the request is
            // refused either way.
            if (int32 HeldBack = 0; ShouldLogNetRefusal(this, TEXT("UIVisibility"), HeldBack))
            {
                UE_LOG(LogTarnwick, Warning, TEXT("%s: refused the tag '%s' (only UI tags may be asked for)%s"), Request,
                       *Tag.GetTagName().ToString(), *DescribeHeldBackRefusals(HeldBack));
            }
            return false;
        }
    }
    // The controller is found only when the owner is a player state that has one. Otherwise
    // AllowCheats is asked about a null controller.
    const APlayerState* PlayerState = GetOwner<APlayerState>();
    APlayerController* Controller = PlayerState ? PlayerState->GetPlayerController() : nullptr;
    const UWorld* World = GetWorld();
    AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
    // A missing game mode counts as a refusal, because then there is nobody to ask for permission.
    if (!GameMode || !GameMode->AllowCheats(Controller))
    {
        if (int32 HeldBack = 0; ShouldLogNetRefusal(this, TEXT("UIVisibility"), HeldBack))
        {
            UE_LOG(LogTarnwick, Warning, TEXT("%s: refused (cheats are not allowed for this player)%s"), Request, *DescribeHeldBackRefusals(HeldBack));
        }
        return false;
    }
    return true;
}

void URZ_UIVisibilityComponent::ServerAddVisibleUIGameplayTag_Implementation(FGameplayTag UIGameplayTag)
{
    // AcceptsClientRequest has already confirmed authority, so the public method takes its direct
    // branch and does not send the RPC a second time.
    if (AcceptsClientRequest(FGameplayTagContainer(UIGameplayTag), TEXT("ServerAddVisibleUIGameplayTag")))
        AddVisibleUIGameplayTag(UIGameplayTag);
}

void URZ_UIVisibilityComponent::ServerAddVisibleUIGameplayTags_Implementation(FGameplayTagContainer UIGameplayTags)
{
    if (AcceptsClientRequest(UIGameplayTags, TEXT("ServerAddVisibleUIGameplayTags"))) AddVisibleUIGameplayTags(UIGameplayTags);
}

void URZ_UIVisibilityComponent::ServerRemoveVisibleUIGameplayTag_Implementation(FGameplayTag UIGameplayTag)
{
    if (AcceptsClientRequest(FGameplayTagContainer(UIGameplayTag), TEXT("ServerRemoveVisibleUIGameplayTag")))
        RemoveVisibleUIGameplayTag(UIGameplayTag);
}

void URZ_UIVisibilityComponent::ServerRemoveVisibleUIGameplayTags_Implementation(FGameplayTagContainer UIGameplayTags)
{
    if (AcceptsClientRequest(UIGameplayTags, TEXT("ServerRemoveVisibleUIGameplayTags"))) RemoveVisibleUIGameplayTags(UIGameplayTags);
}

bool URZ_UIVisibilityComponent::HasVisibleUIGameplayTag(FGameplayTag UIGameplayTag) const
{
    // The match is exact: holding "UI.HUD.Map" does not answer for its parent "UI.HUD".
    return UIGameplayTag.IsValid() && PlayerVisibleUIGameplayTags.HasTagExact(UIGameplayTag);
}

// Announces one tag without touching the stored set, so HasVisibleUIGameplayTag gives the same
// answer before and after.
void URZ_UIVisibilityComponent::BroadcastVisibleUIGameplayTagEvent(FGameplayTag UIGameplayTag, bool Visible)
{
    OnUIGameplayTagVisibilityEvent.Broadcast(UIGameplayTag, Visible);
}

void URZ_UIVisibilityComponent::OnRep_PlayerVisibleUIGameplayTags()
{
    BroadcastVisibleUIGameplayTags();
}

void URZ_UIVisibilityComponent::BroadcastVisibleUIGameplayTags()
{
    OnVisibleUIGameplayTagsChangedEvent.Broadcast(PlayerVisibleUIGameplayTags);
}

// ---- Automatic unlocks (server only: the tags replicate to the player's machine).

void URZ_UIVisibilityComponent::BeginPlay()
{
    Super::BeginPlay();
    SetIsReplicated(true);
    // Clients stop here and bind no unlock listeners; the tags those listeners add reach them
    // through replication.
    if (!IsOnServer()) return;
    StartLoreUnlock();
    StartQuestUnlock();
}

void URZ_UIVisibilityComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // The listeners go before the parent ends play, so no lore or quest event can call into a
    // component that has finished.
    StopUnlockListeners();
    Super::EndPlay(EndPlayReason);
}

namespace
{
// Goes through the public method twice, so listeners get two broadcasts, and the first one carries
// the shortcut without the selector.
void AddTagPair(URZ_UIVisibilityComponent& Component, const FTagPair& Pair)
{
    Component.AddVisibleUIGameplayTag(Pair.Shortcut);
    Component.AddVisibleUIGameplayTag(Pair.WidgetSelector);
}
}

// Either adds the field guide tags at once or subscribes and waits, never both. Without a game
// state, or a lore component on it, nothing is bound.
void URZ_UIVisibilityComponent::StartLoreUnlock()
{
    const UWorld* World = GetWorld();
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    URZ_LoreComponent* Lore = GameState ? GameState->FindComponentByClass<URZ_LoreComponent>() : nullptr;
    if (!Lore) return;
    if (HasUnlockedLore(*Lore))
    {
        AddTagPair(*this, FieldGuideTags);
        return;
    }
    Lore->OnUnlockedLoreEntriesChanged.AddDynamic(this, &ThisClass::OnUnlockedLoreEntriesChanged);
    // Remembered so that the handler and StopUnlockListeners unbind from the same component that
    // was bound here.
    BoundLoreComponent = Lore;
}

void URZ_UIVisibilityComponent::OnUnlockedLoreEntriesChanged()
{
    URZ_LoreComponent* Lore = BoundLoreComponent.Get();
    // The delegate reports changes to the list, not unlocks as such, so a change that leaves the
    // list empty keeps the listener in place.
    if (!Lore || !IsOnServer() || !HasUnlockedLore(*Lore)) return;
    // Unbinding before the tags are added makes this a one-time unlock: if the tags are removed
    // later, the next lore entry does not bring them back.
    Lore->OnUnlockedLoreEntriesChanged.RemoveDynamic(this, &ThisClass::OnUnlockedLoreEntriesChanged);
    BoundLoreComponent.Reset();
    AddTagPair(*this, FieldGuideTags);
}

// First stage of the quest unlock: get hold of the replication actor. If it exists, the handler is
// called directly; if not, the subsystem's delegate calls the same handler once the actor appears.
void URZ_UIVisibilityComponent::StartQuestUnlock()
{
    if (ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(this))
    {
        OnQuestReplicationActorBecameAvailable(Actor);
        return;
    }
    URZ_QuestStateSubsystem* QuestState = URZ_QuestStateSubsystem::Get(this);
    if (!QuestState) return;
    QuestStateHandle = QuestState->OnQuestReplicationActorBecameAvailableNative.AddUObject(this, &ThisClass::OnQuestReplicationActorBecameAvailable);
    BoundQuestState = QuestState;
}

// Second stage, reached from StartQuestUnlock or from the subsystem's delegate. The wait for the
// actor is ended first; on the direct path BoundQuestState is empty and there is nothing to
// remove. An active quest then adds the journal tags at once, otherwise the first activation is
// awaited.
void URZ_UIVisibilityComponent::OnQuestReplicationActorBecameAvailable(ARZ_QuestReplicationActor* ReplicationActor)
{
    if (URZ_QuestStateSubsystem* QuestState = BoundQuestState.Get()) QuestState->OnQuestReplicationActorBecameAvailableNative.Remove(QuestStateHandle);
    BoundQuestState.Reset();
    QuestStateHandle.Reset();
    if (!IsValid(ReplicationActor) || !IsOnServer()) return;
    if (!ReplicationActor->GetActiveQuests().IsEmpty())
    {
        AddTagPair(*this, QuestJournalTags);
        return;
    }
    ReplicationActor->OnQuestActivated.AddUniqueDynamic(this, &ThisClass::OnQuestActivated);
    BoundQuestActor = ReplicationActor;
}

// Neither argument is read: the first activation counts, whichever quest or player it concerns.
// The listener is removed before the tags are added, so later quests do not repeat the unlock.
void URZ_UIVisibilityComponent::OnQuestActivated(FGameplayTag QuestTag, APlayerState* EffectingPlayer)
{
    if (ARZ_QuestReplicationActor* Actor = BoundQuestActor.Get()) Actor->OnQuestActivated.RemoveDynamic(this, &ThisClass::OnQuestActivated);
    BoundQuestActor.Reset();
    if (IsOnServer()) AddTagPair(*this, QuestJournalTags);
}

// Can run at whichever stage the unlocks have reached, since a listener that was not bound, or was
// already dropped, has an empty pointer and is skipped. Tags that were already added stay in the
// set.
void URZ_UIVisibilityComponent::StopUnlockListeners()
{
    if (URZ_LoreComponent* Lore = BoundLoreComponent.Get())
        Lore->OnUnlockedLoreEntriesChanged.RemoveDynamic(this, &ThisClass::OnUnlockedLoreEntriesChanged);
    if (URZ_QuestStateSubsystem* QuestState = BoundQuestState.Get()) QuestState->OnQuestReplicationActorBecameAvailableNative.Remove(QuestStateHandle);
    if (ARZ_QuestReplicationActor* Actor = BoundQuestActor.Get()) Actor->OnQuestActivated.RemoveDynamic(this, &ThisClass::OnQuestActivated);
    BoundLoreComponent.Reset();
    BoundQuestState.Reset();
    BoundQuestActor.Reset();
    QuestStateHandle.Reset();
}

// Dynamic delegates find their handlers by name through reflection, so
// OnUnlockedLoreEntriesChanged and OnQuestActivated have to be registered here although scripts
// cannot call them. COND_None puts no condition on who receives the tag set, so it is not limited
// to the owning client.
IMPLEMENT_CLASS(URZ_UIVisibilityComponent)
    .Property("PlayerVisibleUIGameplayTags", &ThisClass::PlayerVisibleUIGameplayTags, CPF_SaveGame)
        .Replicated(COND_None, &ThisClass::OnRep_PlayerVisibleUIGameplayTags)
    .Property("OnUIGameplayTagVisibilityEvent", &ThisClass::OnUIGameplayTagVisibilityEvent, CPF_BlueprintAssignable)
    .Property("OnVisibleUIGameplayTagsChangedEvent", &ThisClass::OnVisibleUIGameplayTagsChangedEvent, CPF_BlueprintAssignable)
    .Event("ServerAddVisibleUIGameplayTag", &ThisClass::ServerAddVisibleUIGameplayTag_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"UIGameplayTag"})
    .Event("ServerAddVisibleUIGameplayTags", &ThisClass::ServerAddVisibleUIGameplayTags_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"UIGameplayTags"})
    .Event("ServerRemoveVisibleUIGameplayTag", &ThisClass::ServerRemoveVisibleUIGameplayTag_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"UIGameplayTag"})
    .Event("ServerRemoveVisibleUIGameplayTags", &ThisClass::ServerRemoveVisibleUIGameplayTags_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"UIGameplayTags"})
    .Function("AddVisibleUIGameplayTag", &ThisClass::AddVisibleUIGameplayTag, FUNC_BlueprintCallable, {"UIGameplayTag"})
    .Function("AddVisibleUIGameplayTags", &ThisClass::AddVisibleUIGameplayTags, FUNC_BlueprintCallable, {"UIGameplayTags"})
    .Function("RemoveVisibleUIGameplayTag", &ThisClass::RemoveVisibleUIGameplayTag, FUNC_BlueprintCallable, {"UIGameplayTag"})
    .Function("RemoveVisibleUIGameplayTags", &ThisClass::RemoveVisibleUIGameplayTags, FUNC_BlueprintCallable, {"UIGameplayTags"})
    .Function("HasVisibleUIGameplayTag", &ThisClass::HasVisibleUIGameplayTag, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"UIGameplayTag"})
    .Function("BroadcastVisibleUIGameplayTagEvent", &ThisClass::BroadcastVisibleUIGameplayTagEvent, FUNC_BlueprintCallable,
              {"UIGameplayTag", "Visible"})
    .Function("OnUnlockedLoreEntriesChanged", &ThisClass::OnUnlockedLoreEntriesChanged, FUNC_None)
    .Function("OnQuestActivated", &ThisClass::OnQuestActivated, FUNC_None, {"QuestTag", "EffectingPlayer"});
