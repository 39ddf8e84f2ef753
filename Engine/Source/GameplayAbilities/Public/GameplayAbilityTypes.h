#pragma once

#include "CoreMinimal.h"
#include "GameplayAbilityTargetTypes.h"
#include "GameplayEffectTypes.h"
#include "GameplayTagContainer.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class UAbilitySystemComponent;
class UGameplayAbility;

// Names one granted ability of one component; -1 is none.
struct FGameplayAbilitySpecHandle
{
    DECLARE_STRUCT(FGameplayAbilitySpecHandle)

    bool IsValid() const { return Handle != INDEX_NONE; }
    static FGameplayAbilitySpecHandle GenerateNewHandle();
    friend bool operator==(const FGameplayAbilitySpecHandle& A, const FGameplayAbilitySpecHandle& B) { return A.Handle == B.Handle; }
    friend bool operator!=(const FGameplayAbilitySpecHandle& A, const FGameplayAbilitySpecHandle& B) { return A.Handle != B.Handle; }
    friend uint32 GetTypeHash(const FGameplayAbilitySpecHandle& H) { return ::GetTypeHash(H.Handle); }
    FString ToString() const { return FString::FromInt(Handle); }

    int32 Handle = INDEX_NONE;
};

// Where an activation stands with respect to the server.
enum class EGameplayAbilityActivationMode : uint8
{
    // Runs on the authority.
    Authority,
    // Runs on a client that did not predict it (the server started it).
    NonAuthority,
    // Runs on the client ahead of the server's answer.
    Predicting,
    // The server accepted the client's prediction.
    Confirmed,
    // The server refused the client's prediction.
    Rejected,
};

// One activation: its mode and the key it was predicted under.
struct FGameplayAbilityActivationInfo
{
    EGameplayAbilityActivationMode ActivationMode = EGameplayAbilityActivationMode::Authority;
    FPredictionKey PredictionKeyWhenActivated;
    const FPredictionKey& GetActivationPredictionKey() const { return PredictionKeyWhenActivated; }
};

// The actors and component an ability acts through.
struct FGameplayAbilityActorInfo
{
    TWeakObjectPtr<AActor> OwnerActor;
    TWeakObjectPtr<AActor> AvatarActor;
    TWeakObjectPtr<UAbilitySystemComponent> AbilitySystemComponent;

    // Whether the owner has network authority.
    bool IsNetAuthority() const;
    // Whether the avatar is controlled on this machine (a pawn's local controller, or an actor
    // without a controller on its authority).
    bool IsLocallyControlled() const;
};

// Data an ability is activated with by a trigger or an event.
struct FGameplayEventData
{
    DECLARE_STRUCT(FGameplayEventData)

    FGameplayTag EventTag;
    TWeakObjectPtr<AActor> Instigator;
    TWeakObjectPtr<AActor> Target;
    float EventMagnitude = 0.0f;
    // What the event targets; copies share the data.
    FGameplayAbilityTargetDataHandle TargetData;
};

// A granted ability: the definition (the class default object), its level, input id, source object,
// dynamic tags, input state and its instances.
struct FGameplayAbilitySpec
{
    DECLARE_STRUCT(FGameplayAbilitySpec)

    FGameplayAbilitySpec() = default;
    FGameplayAbilitySpec(UGameplayAbility* InAbility, int32 InLevel = 1, int32 InInputID = INDEX_NONE, UObject* InSourceObject = nullptr);

    bool IsActive() const { return ActiveCount > 0; }
    // The one instance of an ability instanced per actor (non-replicated first); null otherwise.
    UGameplayAbility* GetPrimaryInstance() const;
    // Every instance: replicated ones first, then the others.
    TArray<UGameplayAbility*> GetAbilityInstances() const;
    UObject* GetSourceObject() const { return SourceObject.Get(); }

    FGameplayAbilitySpecHandle Handle;
    TObjectPtr<UGameplayAbility> Ability;
    int32 Level = 1;
    int32 InputID = INDEX_NONE;
    TWeakObjectPtr<UObject> SourceObject;
    FGameplayTagContainer DynamicAbilityTags;
    bool InputPressed = false;
    bool RemoveAfterActivation = false;
    bool PendingRemove = false;
    uint8 ActiveCount = 0;
    FGameplayAbilityActivationInfo ActivationInfo;
    TArray<TObjectPtr<UGameplayAbility>> ReplicatedInstances;
    TArray<TObjectPtr<UGameplayAbility>> NonReplicatedInstances;
};
