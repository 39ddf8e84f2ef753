#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "RZ_ReplicatedObject.h"
#include "Templates/SubclassOf.h"
#include "UObject/WeakObjectPtr.h"

class APawn;
class APlayerState;
class URZ_CallbackSubsystem;
class URZ_RevelMemberComponent;
class URZ_RevelMemberListComponent;

// A member's place in the Revel: 0, 1, 2 ... in the order members registered, never reused while
// the list lives; -1 for no member. Not saved.
struct FRevelId
{
    DECLARE_STRUCT(FRevelId)

    FRevelId() = default;
    explicit FRevelId(int32 InId) : Id(InId) {}

    int32 Id = -1;

    friend bool operator==(const FRevelId& A, const FRevelId& B) { return A.Id == B.Id; }
    friend uint32 GetTypeHash(const FRevelId& Value) { return ::GetTypeHash(Value.Id); }
};

// One member's state, replicated to every machine; scripts derive from it to keep per-member state and
// to follow the member's player state and gameplay callbacks.
class URZ_RevelMemberDataObject : public URZ_ReplicatedObject
{
    DECLARE_CLASS(URZ_RevelMemberDataObject, URZ_ReplicatedObject)

public:
    URZ_RevelMemberDataObject() = default;

    FRevelId GetRevelId() const { return RevelId; }
    URZ_RevelMemberComponent* GetRevelMemberComponent() const { return RevelMemberComponent.Get(); }
    // The member character's player-state event.
    void OnPlayerStateChanged_Response(APawn* InPawn, APlayerState* InNewPlayerState);

    // Script events.
    void ReceiveInitialize(UObject* WorldContext, AActor* OwnerActor);
    virtual void ReceiveInitialize_Implementation(UObject* WorldContext, AActor* OwnerActor) {}
    void ReceiveDeinitialize(UObject* WorldContext);
    virtual void ReceiveDeinitialize_Implementation(UObject* WorldContext) {}
    void ReceiveRegisterCallbacks(URZ_CallbackSubsystem* InCallbackSubsystem);
    virtual void ReceiveRegisterCallbacks_Implementation(URZ_CallbackSubsystem* InCallbackSubsystem) {}
    void ReceiveUnregisterCallbacks(URZ_CallbackSubsystem* InCallbackSubsystem);
    virtual void ReceiveUnregisterCallbacks_Implementation(URZ_CallbackSubsystem* InCallbackSubsystem) {}
    void ReceiveOnPlayerStateChanged(bool IsPlayerController, APlayerState* InPlayerState);
    virtual void ReceiveOnPlayerStateChanged_Implementation(bool IsPlayerController, APlayerState* InPlayerState) {}

    // Replicated.
    FRevelId RevelId;
    // Set on the server when the member registers.
    TWeakObjectPtr<URZ_RevelMemberComponent> RevelMemberComponent;
};

// Makes its actor a member of the Revel: on the server it registers with the Revel's member list,
// which makes the member's data object and gives it its id. Finds the list at begin play on every
// machine, so the member's data object is found on clients too.
class URZ_RevelMemberComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_RevelMemberComponent, UActorComponent)

public:
    URZ_RevelMemberComponent();

    FRevelId GetRevelId() const { return RevelId; }
    bool IsRegisteredToRevel() const { return RevelId.Id >= 0; }
    URZ_RevelMemberListComponent* GetRevelMemberListComponent() const { return CachedListComponent.Get(); }
    URZ_RevelMemberDataObject* GetRevelMemberDataObject() const;
    // Server only: registers with the list (nothing without a data class or a list).
    void RegisterToRevel();
    void UnregisterFromRevel();

    void BeginPlay() override;
    void EndPlay(EEndPlayReason::Type EndPlayReason) override;

    // Script events.
    void ReceiveRevelMemberRegistered();
    virtual void ReceiveRevelMemberRegistered_Implementation() {}
    void ReceiveRevelMemberUnregistered();
    virtual void ReceiveRevelMemberUnregistered_Implementation() {}

    TSubclassOf<URZ_RevelMemberDataObject> RevelMemberObjectTypeClass;
    // Replicated.
    FRevelId RevelId;
    bool RegisterToRevelOnBeginPlay = false;

private:
    // Finds the Revel actor's member list; false (with an error) without the subsystem or its actor.
    bool TryInitialize();
    // Whether this machine may register or unregister (bLeaving) the member.
    bool CanChangeMembership(bool bLeaving) const;

    TWeakObjectPtr<URZ_RevelMemberListComponent> CachedListComponent;
};
