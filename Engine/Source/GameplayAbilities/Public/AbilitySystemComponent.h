#pragma once

#include "ActiveGameplayEffect.h"
#include "AttributeSet.h"
#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "GameplayAbilityTypes.h"
#include "GameplayAbilityTargetTypes.h"
#include "GameplayEffectTypes.h"
#include "GameplayTagCountContainer.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"

class UGameplayAbility;
class UGameplayEffect;

DECLARE_MULTICAST_DELEGATE_TwoParams(FAbilityTargetDataSetDelegate, const FGameplayAbilityTargetDataHandle&, FGameplayTag);
DECLARE_MULTICAST_DELEGATE(FSimpleMulticastDelegate);
DECLARE_MULTICAST_DELEGATE_OneParam(FGenericAbilityDelegate, UGameplayAbility*);

// One ended activation: the ability (instance, or the class default object of a non-instanced one),
// its grant and whether it was cancelled.
struct FAbilityEndedData
{
    UGameplayAbility* AbilityThatEnded = nullptr;
    FGameplayAbilitySpecHandle AbilitySpecHandle;
    bool bWasCancelled = false;
};
DECLARE_MULTICAST_DELEGATE_OneParam(FAbilityEndedDelegate, const FAbilityEndedData&);
DECLARE_MULTICAST_DELEGATE_OneParam(FAbilityGivenDelegate, const FGameplayAbilitySpec&);
DECLARE_MULTICAST_DELEGATE_TwoParams(FAbilityFailedDelegate, const UGameplayAbility*, const FGameplayTagContainer&);

// Input and other events of one activation that an ability may wait for.
namespace EAbilityGenericReplicatedEvent
{
enum Type : uint8
{
    InputPressed = 0,
    InputReleased,
    MAX
};
}

// A granted ability as it travels to the owning client.
struct FGameplayAbilitySpecRepItem
{
    DECLARE_STRUCT(FGameplayAbilitySpecRepItem)

    int32 Handle = INDEX_NONE;
    TSubclassOf<UGameplayAbility> AbilityClass;
    int32 Level = 1;
    int32 InputID = INDEX_NONE;
    FGameplayTagContainer DynamicAbilityTags;
    TObjectPtr<UObject> SourceObject;
};

// An active effect as it travels to the owning client (the full form).
struct FActiveGameplayEffectRepItem
{
    DECLARE_STRUCT(FActiveGameplayEffectRepItem)

    int32 Handle = INDEX_NONE;
    TSubclassOf<UGameplayEffect> EffectClass;
    float Level = 1.0f;
    int32 StackCount = 1;
    float Duration = 0.0f;
    float StartServerWorldTime = 0.0f;
    // The key a client predicted the effect under (0: none).
    int32 PredictionKey = 0;
    TArray<float> ModifierMagnitudes;
    FGameplayTagContainer DynamicGrantedTags;
    // The server's effect is inhibited (its ongoing tag requirements do not hold there).
    bool bIsInhibited = false;
};

// The component through which an actor takes part in the ability system: attribute sets and their
// aggregated values, granted abilities with activation, input and prediction, owned and blocked tags
// with their events, active gameplay effects, and the target data abilities send to the server.
//
// The component knows the attribute sets it was given (AddSpawnedAttribute) and the sets that are
// sub-objects of its owner or of itself: those are gathered when it is registered and again when it
// is initialized, so the sets of an actor whose spawn is still deferred are known as well.
//
// Replication: granted abilities and the full list of active effects go to the owning client; other
// clients get the tags of the effects (the minimal form); attribute sets travel as sub-objects of the
// owner. The owning client activates predicted abilities at once under a prediction key and asks the
// server, which confirms or rejects; a rejection ends the activation there and removes what was
// applied under its key.
class UAbilitySystemComponent : public UActorComponent
{
    DECLARE_CLASS(UAbilitySystemComponent, UActorComponent)

public:
    UAbilitySystemComponent();

    // The granted specs keep their abilities, instances and source objects alive.
    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    void OnRegister() override;
    void InitializeComponent() override;
    void BeginPlay() override;
    void OnUnregister() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    void PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker) override;

    // ---- Actor info.
    const FGameplayAbilityActorInfo* AbilityActorInfo() const { return &ActorInfo; }
    void InitAbilityActorInfo(AActor* InOwnerActor, AActor* InAvatarActor);
    AActor* GetAvatarActor() const { return ActorInfo.AvatarActor.Get(); }
    // Moves whenever any component's actor info is set (ActorInfo is written only through
    // InitAbilityActorInfo): while it has not moved, no component's owner or avatar has changed.
    static uint64 GetActorInfoSerial() { return ActorInfoSerial; }
    // Whether the owning actor has authority. A component without an owner has none.
    bool IsOwnerActorAuthoritative() const;
    double GetWorldTime() const;

    // ---- Attribute sets.
    // Adds a set to the spawned attributes (once; null and garbage sets are ignored).
    void AddSpawnedAttribute(UAttributeSet* Attribute);
    // Takes a set out of the spawned attributes.
    void RemoveSpawnedAttribute(UAttributeSet* Attribute);
    const TArray<TObjectPtr<UAttributeSet>>& GetSpawnedAttributes() const { return SpawnedAttributes; }
    // The first spawned set of that class (or of a class derived from it); null when there is none.
    const UAttributeSet* GetAttributeSet(TSubclassOf<UAttributeSet> AttributeSetClass) const;
    template <typename T>
    const T* GetSet() const
    {
        return static_cast<const T*>(GetAttributeSet(T::StaticClass()));
    }
    // The set of the class, made (with the owner as outer) and added when there is none.
    const UAttributeSet* InitStats(TSubclassOf<UAttributeSet> Attributes);
    // Whether a spawned set holds the attribute.
    bool HasAttributeSetForAttribute(const FGameplayAttribute& Attribute) const;

    // ---- Attributes.
    // The attributes of every spawned set, set by set in the order they were added.
    void GetAllAttributes(TArray<FGameplayAttribute>& OutAttributes) const;
    // The attribute's base value; 0 when no spawned set holds it.
    float GetNumericAttributeBase(const FGameplayAttribute& Attribute) const;
    // The attribute's current value; 0 when no spawned set holds it.
    float GetNumericAttribute(const FGameplayAttribute& Attribute) const;
    // Sets the base value; the current value is the base with the attribute's modifiers. Logs a
    // warning and changes nothing when no spawned set holds the attribute.
    void SetNumericAttributeBase(const FGameplayAttribute& Attribute, float NewBaseValue);
    // Changes the attribute's base value by one modifier operation. Only the authority changes
    // attributes this way; elsewhere, and for an attribute no spawned set holds, nothing happens.
    void ApplyModToAttribute(const FGameplayAttribute& Attribute, TEnumAsByte<EGameplayModOp::Type> ModifierOp, float ModifierMagnitude);
    // The attribute's aggregator, made when missing (null when no spawned set holds the attribute).
    FAggregator* FindOrCreateAttributeAggregator(const FGameplayAttribute& Attribute);
    // Raised with the new current value whenever it changes.
    FOnGameplayAttributeValueChange& GetGameplayAttributeValueChangeDelegate(const FGameplayAttribute& Attribute);

    // ---- Abilities.
    // Grants an ability (authority only); its handle, or none.
    FGameplayAbilitySpecHandle GiveAbility(const FGameplayAbilitySpec& Spec);
    // Grants and activates once, then removes the grant when the activation ends.
    FGameplayAbilitySpecHandle GiveAbilityAndActivateOnce(FGameplayAbilitySpec& Spec, const FGameplayEventData* EventData = nullptr);
    // Removes a grant (authority only), ending its activations.
    void ClearAbility(const FGameplayAbilitySpecHandle& Handle);
    void ClearAllAbilities();
    FGameplayAbilitySpec* FindAbilitySpecFromHandle(FGameplayAbilitySpecHandle Handle);
    const FGameplayAbilitySpec* FindAbilitySpecFromHandle(FGameplayAbilitySpecHandle Handle) const;
    FGameplayAbilitySpec* FindAbilitySpecFromClass(TSubclassOf<UGameplayAbility> AbilityClass);
    TArray<FGameplayAbilitySpec>& GetActivatableAbilities() { return ActivatableAbilities; }
    const TArray<FGameplayAbilitySpec>& GetActivatableAbilities() const { return ActivatableAbilities; }
    // Activates a grant on this machine as its policy allows: the authority activates it, the owning
    // client predicts it and asks the server (when bAllowRemoteActivation). True when it started.
    bool TryActivateAbility(FGameplayAbilitySpecHandle AbilityToActivate, bool bAllowRemoteActivation = true);
    // Activates, as TryActivateAbility does, every grant with a gameplay-event trigger whose tag is
    // EventTag or a parent of it, with the event's data; how many started.
    int32 HandleGameplayEvent(FGameplayTag EventTag, const FGameplayEventData* Payload);
    // Every grant whose ability tags match; true when any started.
    bool TryActivateAbilitiesByTag(const FGameplayTagContainer& Tags, bool bAllowRemoteActivation = true);
    void CancelAbilityHandle(const FGameplayAbilitySpecHandle& Handle);
    // Cancels the active abilities with any of WithTags (all when empty) and none of WithoutTags.
    void CancelAbilities(const FGameplayTagContainer* WithTags = nullptr, const FGameplayTagContainer* WithoutTags = nullptr,
                         UGameplayAbility* Ignore = nullptr);
    void CancelAllAbilities(UGameplayAbility* Ignore = nullptr) { CancelAbilities(nullptr, nullptr, Ignore); }
    // Marks the grant pressed and tells the active ability (each instance).
    virtual void AbilitySpecInputPressed(FGameplayAbilitySpec& Spec);
    virtual void AbilitySpecInputReleased(FGameplayAbilitySpec& Spec);
    // Called by an ability when an activation ended.
    virtual void NotifyAbilityEnded(FGameplayAbilitySpecHandle Handle, UGameplayAbility* Ability, bool bWasCancelled);
    // Raised when an activation ends.
    FGenericAbilityDelegate AbilityEndedCallbacks;
    // Raised when an activation ends, after AbilityEndedCallbacks, with its grant and how it ended.
    FAbilityEndedDelegate OnAbilityEnded;
    // Raised when an activation starts, before the ability's ActivateAbility runs.
    FGenericAbilityDelegate AbilityActivatedCallbacks;
    // Raised when an activation is refused by the ability's checks, with the tags that refused it.
    FAbilityFailedDelegate AbilityFailedCallbacks;
    // Raised with a copy of each grant once it is made (on a client, when the server's grant arrives).
    FAbilityGivenDelegate OnAbilityGiven;

    // ---- Replicated events of an activation (input): kept per (grant, prediction key).
    // Records the event and fires its delegate; a client sends it to the server as well when asked.
    void InvokeReplicatedEvent(EAbilityGenericReplicatedEvent::Type EventType, FGameplayAbilitySpecHandle AbilityHandle,
                               FPredictionKey AbilityOriginalPredictionKey, bool bSendToServer = false);
    FSimpleMulticastDelegate& AbilityReplicatedEventDelegate(EAbilityGenericReplicatedEvent::Type EventType,
                                                             FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey);
    // Whether the event happened (and was not consumed).
    bool HasReplicatedEvent(EAbilityGenericReplicatedEvent::Type EventType, FGameplayAbilitySpecHandle AbilityHandle,
                            FPredictionKey AbilityOriginalPredictionKey) const;
    void ConsumeGenericReplicatedEvent(EAbilityGenericReplicatedEvent::Type EventType, FGameplayAbilitySpecHandle AbilityHandle,
                                       FPredictionKey AbilityOriginalPredictionKey);

    // ---- Target data.
    FAbilityTargetDataSetDelegate& AbilityTargetDataSetDelegate(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey);
    // The data set for (grant, key); null when there is none.
    const FGameplayAbilityTargetDataHandle* GetReplicatedTargetData(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey Key) const;
    // Whether the data for (grant, key) came from a client (it is the client's claim, not the server's finding).
    bool IsReplicatedTargetDataFromClient(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey Key) const;
    void ConsumeClientReplicatedTargetData(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey);
    // Records data for (grant, key) on this machine and fires its delegate.
    void SetReplicatedTargetData(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey Key, const FGameplayAbilityTargetDataHandle& Data,
                                 FGameplayTag ApplicationTag, bool bFromClient);
    // A client sends its target data to the server; on the server (or standalone) it is recorded at once.
    void CallServerSetReplicatedTargetData(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey,
                                           const FGameplayAbilityTargetDataHandle& ReplicatedTargetDataHandle, FGameplayTag ApplicationTag,
                                           FPredictionKey CurrentPredictionKey);
    // The server's check of target data a client sent; refused data is not recorded. By default the
    // data must be well formed and name a grant of this component.
    virtual bool ValidateClientTargetData(FGameplayAbilitySpecHandle AbilityHandle, const FGameplayAbilityTargetDataHandle& Data) const;

    // ---- Prediction.
    // The key of the prediction window open now (none outside a window).
    FPredictionKey ScopedPredictionKey;

    // ---- Owned tags.
    bool HasMatchingGameplayTag(FGameplayTag TagToCheck) const { return GameplayTagCountContainer.HasMatchingGameplayTag(TagToCheck); }
    bool HasAllMatchingGameplayTags(const FGameplayTagContainer& Tags) const { return GameplayTagCountContainer.HasAllMatchingGameplayTags(Tags); }
    bool HasAnyMatchingGameplayTags(const FGameplayTagContainer& Tags) const { return GameplayTagCountContainer.HasAnyMatchingGameplayTags(Tags); }
    void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const;
    const FGameplayTagContainer& GetOwnedGameplayTags() const { return GameplayTagCountContainer.GetExplicitGameplayTags(); }
    int32 GetTagCount(FGameplayTag TagToCheck) const { return GameplayTagCountContainer.GetTagCount(TagToCheck); }
    // Tags added by hand (not by effects), on this machine only.
    void AddLooseGameplayTag(const FGameplayTag& GameplayTag, int32 Count = 1);
    void AddLooseGameplayTags(const FGameplayTagContainer& GameplayTags, int32 Count = 1);
    void RemoveLooseGameplayTag(const FGameplayTag& GameplayTag, int32 Count = 1);
    void RemoveLooseGameplayTags(const FGameplayTagContainer& GameplayTags, int32 Count = 1);
    FOnGameplayEffectTagCountChanged& RegisterGameplayTagEvent(FGameplayTag Tag,
                                                               EGameplayTagEventType::Type EventType = EGameplayTagEventType::NewOrRemoved);
    bool UnregisterGameplayTagEvent(FDelegateHandle DelegateHandle, FGameplayTag Tag,
                                    EGameplayTagEventType::Type EventType = EGameplayTagEventType::NewOrRemoved);
    FOnGameplayEffectTagCountChanged& RegisterGenericGameplayTagEvent() { return GameplayTagCountContainer.OnAnyTagChangeDelegate; }

    // ---- Blocked ability tags.
    void BlockAbilitiesWithTags(const FGameplayTagContainer& Tags);
    void UnBlockAbilitiesWithTags(const FGameplayTagContainer& Tags);
    bool AreAbilityTagsBlocked(const FGameplayTagContainer& Tags) const;
    const FGameplayTagContainer& GetBlockedAbilityTags() const { return BlockedAbilityTags.GetExplicitGameplayTags(); }

    // ---- Effects.
    FGameplayEffectContextHandle MakeEffectContext() const;
    FGameplayEffectSpecHandle MakeOutgoingSpec(TSubclassOf<UGameplayEffect> GameplayEffectClass, float Level, FGameplayEffectContextHandle Context) const;
    // Applies a prepared effect to this component. The authority applies; a client applies only under a valid
    // prediction key (what it applies so stays until the key is resolved). Instant effects change
    // base values; the others become active effects. The handle of the active effect (none for an
    // instant one or a refused application).
    FActiveGameplayEffectHandle ApplyGameplayEffectSpecToSelf(const FGameplayEffectSpec& GameplayEffect, FPredictionKey PredictionKey = FPredictionKey());
    FActiveGameplayEffectHandle ApplyGameplayEffectSpecToTarget(const FGameplayEffectSpec& GameplayEffect, UAbilitySystemComponent* Target,
                                                                FPredictionKey PredictionKey = FPredictionKey());
    FActiveGameplayEffectHandle ApplyGameplayEffectToSelf(const UGameplayEffect* GameplayEffect, float Level, const FGameplayEffectContextHandle& Context,
                                                          FPredictionKey PredictionKey = FPredictionKey());
    // Removes StacksToRemove stacks (-1: the effect); true when something was removed.
    virtual bool RemoveActiveGameplayEffect(FActiveGameplayEffectHandle Handle, int32 StacksToRemove = -1);
    // Whether the active effect is inhibited: its ongoing tag requirements do not hold, so it grants
    // nothing and modifies nothing until they hold again.
    bool IsActiveGameplayEffectInhibited(FActiveGameplayEffectHandle Handle) const;
    // Removes the active effects of a definition (stacks as above); how many were removed.
    int32 RemoveActiveGameplayEffectBySourceEffect(TSubclassOf<UGameplayEffect> GameplayEffect, int32 StacksToRemove = -1);
    const FActiveGameplayEffect* GetActiveGameplayEffect(FActiveGameplayEffectHandle Handle) const;
    FActiveGameplayEffect* GetActiveGameplayEffectMutable(FActiveGameplayEffectHandle Handle) { return ActiveGameplayEffects.Find(Handle); }
    const FActiveGameplayEffectsContainer& GetActiveGameplayEffects() const { return ActiveGameplayEffects; }
    TArray<FActiveGameplayEffectHandle> GetActiveEffectHandles() const;
    int32 GetGameplayEffectCount(TSubclassOf<UGameplayEffect> SourceGameplayEffect) const;
    // Moves the effect's start time by Delta seconds (its expiry follows) and marks it changed.
    void ModifyActiveEffectStartTime(FActiveGameplayEffectHandle Handle, float StartTimeDiff);
    // Sets an active effect's duration and re-arms its expiry.
    void SetActiveEffectDuration(FActiveGameplayEffectHandle Handle, float NewDuration);
    // Expires finished effects and runs periodic ones due by the world time (each changed attribute
    // is evaluated once, after all of them); called by the tick.
    void TickActiveEffects(double WorldTime);
    // Re-evaluates every attribute that has modifiers.
    void RefreshAllAttributes();

    FOnGameplayEffectAppliedDelegate OnActiveGameplayEffectAddedDelegateToSelf;
    FOnGameplayEffectAppliedDelegate OnGameplayEffectAppliedDelegateToSelf;
    FOnActiveGameplayEffectRemoved& OnAnyGameplayEffectRemovedDelegate() { return OnAnyGameplayEffectRemoved; }

    // How active effects travel: Full sends the full list to every client; Mixed sends it to the
    // owner and only the effects' granted tags to the others; Minimal sends no effect to anyone, only
    // the granted tags, to every client. Attribute values travel in every mode. The mode is the
    // server's and travels with the component.
    enum class EGameplayEffectReplicationMode : uint8
    {
        Minimal,
        Mixed,
        Full,
    };
    void SetReplicationMode(EGameplayEffectReplicationMode NewReplicationMode);
    EGameplayEffectReplicationMode GetReplicationMode() const { return EGameplayEffectReplicationMode(ReplicationModeValue); }

    // ---- Remote calls (reflected; the ones below are their bodies).
    void ServerTryActivateAbility_Implementation(int32 AbilityHandle, bool InputPressed, int32 PredictionKey);
    void ClientActivateAbilitySucceed_Implementation(int32 AbilityHandle, int32 PredictionKey);
    void ClientActivateAbilityFailed_Implementation(int32 AbilityHandle, int32 PredictionKey);
    void ServerSetReplicatedTargetData_Implementation(int32 AbilityHandle, int32 AbilityOriginalPredictionKey,
                                                      const FGameplayAbilityTargetDataHandle& ReplicatedTargetDataHandle,
                                                      FGameplayTag ApplicationTag, int32 CurrentPredictionKey);
    void ServerSetReplicatedEvent_Implementation(uint8 EventType, int32 AbilityHandle, int32 AbilityOriginalPredictionKey);
    void ServerEndAbility_Implementation(int32 AbilityHandle, int32 PredictionKey);
    void ClientEndAbility_Implementation(int32 AbilityHandle, int32 PredictionKey);
    void OnRep_ActivateAbilities();
    void OnRep_ActiveGameplayEffects();
    void OnRep_MinimalReplicationTags();

protected:
    // Removes an active effect on this machine whatever the owner's role: the engine's own removals
    // (expiry, a rejected prediction, the server's list, tag requirements) go through here, not
    // through the overridable RemoveActiveGameplayEffect.
    // bPrematureRemoval: the effect goes before its duration ran out (the expiry passes false).
    bool InternalRemoveActiveGameplayEffect(FActiveGameplayEffectHandle Handle, int32 StacksToRemove, bool bPrematureRemoval = true);

    // The first spawned set that is of AttributeClass; null when there is none.
    UAttributeSet* GetAttributeSubobject(const UClass* AttributeClass) const;

    // Hooks for subclasses.
    virtual void OnGiveAbility(FGameplayAbilitySpec& Spec);
    // Raises OnAbilityGiven with a copy of the grant.
    void BroadcastAbilityGiven(FGameplayAbilitySpecHandle Handle);
    virtual void OnRemoveAbility(FGameplayAbilitySpec& Spec);
    // After an active effect was removed (its definition and application are still valid).
    virtual void OnActiveGameplayEffectRemoved(const FActiveGameplayEffect& Effect) {}

    // Runs the checks and the activation on this machine with the given activation info.
    bool InternalTryActivateAbility(FGameplayAbilitySpecHandle Handle, FPredictionKey InPredictionKey,
                                    const FGameplayEventData* TriggerEventData = nullptr, bool bFromClient = false);

    // The sets this component works with. Entries of sets that were collected read null.
    TArray<TObjectPtr<UAttributeSet>> SpawnedAttributes;
    // Granted abilities, in the order they were granted.
    TArray<FGameplayAbilitySpec> ActivatableAbilities;
    FActiveGameplayEffectsContainer ActiveGameplayEffects;
    FGameplayTagCountContainer GameplayTagCountContainer;
    FGameplayTagCountContainer BlockedAbilityTags;
    FGameplayAbilityActorInfo ActorInfo;
    static inline uint64 ActorInfoSerial = 0;

    // Replicated state.
    TArray<FGameplayAbilitySpecRepItem> ReplicatedAbilities;
    TArray<FActiveGameplayEffectRepItem> ReplicatedActiveEffects;
    FGameplayTagContainer MinimalReplicationTags;
    uint8 ReplicationModeValue = uint8(EGameplayEffectReplicationMode::Mixed);

private:
    struct FReplicatedEventRecord
    {
        FGameplayAbilitySpecHandle Handle;
        FPredictionKey Key;
        bool bTriggered[EAbilityGenericReplicatedEvent::MAX] = {};
        FSimpleMulticastDelegate Delegates[EAbilityGenericReplicatedEvent::MAX];
    };
    struct FTargetDataRecord
    {
        FGameplayAbilitySpecHandle Handle;
        FPredictionKey Key;
        FGameplayAbilityTargetDataHandle TargetData;
        FGameplayTag ApplicationTag;
        bool bHasData = false;
        bool bFromClient = false;
        FAbilityTargetDataSetDelegate TargetSetDelegate;
    };
    struct FAttributeDelegates
    {
        FGameplayAttribute Attribute;
        FOnGameplayAttributeValueChange Delegate;
    };

    // Adds the sets that are direct sub-objects of the owner and of this component.
    void GatherAttributeSubobjects();
    FReplicatedEventRecord& FindOrAddEventRecord(FGameplayAbilitySpecHandle Handle, FPredictionKey Key);
    const FReplicatedEventRecord* FindEventRecord(FGameplayAbilitySpecHandle Handle, FPredictionKey Key) const;
    FTargetDataRecord& FindOrAddTargetDataRecord(FGameplayAbilitySpecHandle Handle, FPredictionKey Key);
    const FTargetDataRecord* FindTargetDataRecord(FGameplayAbilitySpecHandle Handle, FPredictionKey Key) const;
    UGameplayAbility* CreateNewInstanceOfAbility(FGameplayAbilitySpec& Spec, const UGameplayAbility* Ability);
    // Applies an active effect's tags, blocks and modifiers (Sign 1) or takes them back (Sign -1);
    // an inhibited effect has none of them.
    void ApplyEffectPresence(FActiveGameplayEffect& Effect, int32 Sign);
    void SetEffectInhibited(FActiveGameplayEffectHandle Handle, bool bInhibited);

    // Owned tags changes are answered (tag requirements of effects) once the operation that made
    // them is complete: inside a scope they wait, and the outermost scope's end handles them.
    struct FTagChangeScope
    {
        explicit FTagChangeScope(UAbilitySystemComponent& InComponent);
        ~FTagChangeScope();
        FTagChangeScope(const FTagChangeScope&) = delete;
        FTagChangeScope& operator=(const FTagChangeScope&) = delete;
        UAbilitySystemComponent& Component;
    };
    void OnOwnedTagCountChanged(FGameplayTag Tag, int32 NewCount);
    void ProcessPendingTagChanges();
    // Inhibits, restores or removes the effects whose ongoing or removal requirements changed.
    void EvaluateEffectTagRequirements();
    // Activates the grants triggered by an owned tag that appeared (owned-tag-added and -present
    // triggers) and cancels those whose owned-tag-present trigger tag went.
    void HandleOwnedTagTriggers(const FGameplayTag& Tag, bool bPresent);
    bool TryActivateAbilityWithEvent(FGameplayAbilitySpecHandle Handle, bool bAllowRemoteActivation, const FGameplayEventData* EventData);
    // Runs an effect's modifiers and executions on base values.
    void ExecuteEffectOnBase(const FGameplayEffectSpec& Spec);
    void ExecuteModOnBase(const FGameplayAttribute& Attribute, EGameplayModOp::Type ModifierOp, float Magnitude);
    void RemoveActiveEffectAt(int32 Index, bool bPrematureRemoval);
    // Recomputes one aggregator's value into its attribute set and tells the listeners.
    void UpdateAggregatorValue(int32 AggregatorIndex);
    void RebuildReplicatedAbilities();
    void RebuildReplicatedEffects();
    // Undoes what was applied under a key on this client (effects); the server answered.
    void RemovePredictedEffects(FPredictionKey Key, bool bInstantOnly = false);
    // Makes the local copy of an effect the server sent.
    void AddReplicatedEffect(const FActiveGameplayEffectRepItem& Item);
    bool IsPredictingClient() const;

    TArray<FReplicatedEventRecord> ReplicatedEvents;
    TArray<FTargetDataRecord> TargetDataRecords;
    TArray<FAttributeDelegates> AttributeDelegates;
    FOnActiveGameplayEffectRemoved OnAnyGameplayEffectRemoved;
    // Scratch of one tick, kept so that steady ticks allocate nothing.
    TArray<FActiveGameplayEffectHandle> ExpiredScratch;
    TArray<int32> DirtyAggregatorsScratch;
    // While a tick executes periodic effects, base changes only mark their aggregator.
    bool bDeferAggregatorUpdates = false;
    // Effects received from the server, by handle, and the local effects made for them.
    // The minimal tags last applied from the server (other clients' copies).
    FGameplayTagContainer AppliedMinimalTags;
    int32 ActiveEffectsVersion = 0;
    // Set while the server's list of granted abilities is applied on a client.
    bool bReplicatedStateDirty = false;
    // Owned tags that appeared (true) or went (false) and are not answered yet.
    TArray<TPair<FGameplayTag, bool>> PendingTagChanges;
    TArray<TPair<FGameplayTag, bool>> ProcessingTagChanges;
    int32 TagChangeScopeDepth = 0;
    bool bProcessingTagChanges = false;
};
