#pragma once

#include "CoreMinimal.h"
#include "Dialogue/RZ_DialogueParticipantInterface.h"
#include "GameplayTag.h"
#include "GameplayTagAssetInterface.h"
#include "Pawn/RZ_PlayerStateChangeSource.h"
#include "UObject/DynamicDelegates.h"
#include "VoxelCharacter.h"

class APlayerState;
class UAbilitySystemComponent;
class UActorComponent;
class UCharacterPrimaryDataAsset;
class UEnhancedInputComponent;
class USkeletalMeshComponent;
class UPrimitiveComponent;
struct FHitResult;

DECLARE_MULTICAST_DELEGATE(FRZ_CharacterEvent);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FRZ_CharacterLaunched, const FVector& /*LaunchVelocity*/, bool /*bXYOverride*/, bool /*bZOverride*/);
DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_CharacterPostLanded, const FHitResult& /*HitResult*/);
DECLARE_MULTICAST_DELEGATE_TwoParams(FRZ_CharacterDeadChanged, class ARZ_CharacterBase* /*Character*/, bool /*bIsDead*/);

// Every character of the game derives from this: the player's gnome, AI gnomes, creatures. It
// drives its components' hooks (pre- and post-initialization, restart, input set-up), keeps the
// replicated dead state and the actors its movement ignores, and raises events for scripts.
//
// On a locally controlled player's character it makes the player input component and puts it on
// the local player's input stack when possessed (its restart), and takes it off when unpossessed.
class ARZ_CharacterBase : public AVoxelCharacter,
                          public IGameplayTagAssetInterface,
                          public IRZ_DialogueParticipantInterface,
                          public IRZ_PlayerStateChangeSource
{
    DECLARE_CLASS(ARZ_CharacterBase, AVoxelCharacter)

public:
    ARZ_CharacterBase();

    // Engine hooks.
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void PreInitializeComponents() override;
    void PostInitializeComponents() override;
    void PossessedBy(AController* NewController) override;
    void UnPossessed() override;
    void NotifyControllerChanged() override;
    void SpawnDefaultController() override;
    void Tick(float DeltaSeconds) override;

    // The character restarts (possessed, or its controller restarted it): components' Restart hooks.
    virtual void Restart();
    // The owning client restarted the pawn: tells the server it is ready.
    virtual void PawnClientRestart();
    // Makes the player input component (when there is none) and hands it to the components.
    virtual void SetupPlayerInputComponent(UEnhancedInputComponent* PlayerInputComponent);
    // The player state changed (new, old).
    virtual void OnPlayerStateChanged(APlayerState* NewPlayerState, APlayerState* OldPlayerState);
    // A crouched character may jump too.
    bool CanJumpInternal() const override { return JumpIsAllowedInternal(); }
    void LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride) override;
    void OnJumped() override;
    void Landed(const FHitResult& Hit) override;
    void OnStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust) override;
    void OnEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust) override;
    // A real teleport of a player's character refreshes its blended meshes on the owning client.
    void TeleportSucceeded(bool bIsATest) override;

    // The building drone's request to put the character DroneTeleportHeight units above the drone,
    // upright. The server grants it only while its own "Drone.CanTeleportToDrone" (a cheat) is on,
    // for finite places, and through TeleportTo's checks of the spot; a refusal changes nothing.
    void Server_TeleportToDrone(FVector DroneLocation);
    virtual void Server_TeleportToDrone_Implementation(FVector DroneLocation);
    bool Server_TeleportToDrone_Validate(FVector DroneLocation);
    static constexpr double DroneTeleportHeight = 150.0;
    void SetMovementBase(UPrimitiveComponent* NewBase, FName BoneName, bool NotifyActor) { SetBase(NewBase, BoneName, NotifyActor); }
    UPrimitiveComponent* DoGetMovementBase() const { return GetMovementBase(); }

    // IGameplayTagAssetInterface: the ability system component's tags.
    void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const override;
    // IRZ_DialogueParticipantInterface: the speaker tag (the character tag unless a script answers).
    FGameplayTag GetDialogueParticipantTag() const override { return ReceiveGetSpeakerTag(); }

    // Server-driven visibility: with authority, hides or shows the character on every machine; a
    // client's call changes nothing.
    void Server_SetCharacterHiddenInGame(bool NewHiddenInGame);
    void OnRep_ReplicatedHiddenInGame();

    // Ability hand-shake: the owning client's pawn restart reaches the server here.
    void Server_ClientReady();
    void Server_ClientReady_Implementation();
    // Client call: refreshes the world's blended meshes when locally controlled.
    void ClientRefreshMeshBlend();
    void ClientRefreshMeshBlend_Implementation();

    // Script events: a script class's override runs, else the native body below.
    void ResetCamera(bool SkipCameraBlend);
    FTransform GetDialogueViewTransform() const;
    FGameplayTag ReceiveGetSpeakerTag() const;
    FText ReceiveGetSpeakerName() const;
    void ReceivePostInitializeComponents();
    void ReceiveRestart();
    void ReceiveSetupPlayerInputComponent(UEnhancedInputComponent* InPlayerInputComponent);
    void ReceiveOnPlayerStateChanged(APlayerState* NewPlayerState, APlayerState* OldPlayerState);
    virtual void ResetCamera_Implementation(bool SkipCameraBlend) {}
    // The root component's world transform; identity without one.
    virtual FTransform GetDialogueViewTransform_Implementation() const;
    virtual FGameplayTag ReceiveGetSpeakerTag_Implementation() const { return GetCharacterTag(); }
    // The display name of the identity attached to the character; empty without one.
    virtual FText ReceiveGetSpeakerName_Implementation() const;
    virtual void ReceivePostInitializeComponents_Implementation() {}
    virtual void ReceiveRestart_Implementation() {}
    virtual void ReceiveSetupPlayerInputComponent_Implementation(UEnhancedInputComponent* InPlayerInputComponent) {}
    virtual void ReceiveOnPlayerStateChanged_Implementation(APlayerState* NewPlayerState, APlayerState* OldPlayerState) {}
    void OnSpawned();
    void OnDespawned();
    void OnSpawned_Implementation() {}
    void OnDespawned_Implementation() {}

    UCharacterPrimaryDataAsset* GetCharacterDataAsset() const { return CharacterDataAsset; }
    UAbilitySystemComponent* GetTarnwickAbilitySystemComponent() const { return AbilitySystemComponent; }
    bool GetIsDead() const { return IsDead; }
    FVector GetCharacterHeadOffset() const { return CharacterHeadOffset; }
    // The character's tag from its data asset; the empty tag (logged) without one.
    FGameplayTag GetCharacterTag() const;

    // Dead state: raises OnDeadChanged when it changes; a revived locally controlled player's
    // character refreshes its blended meshes.
    void SetIsDead(bool NewDead);
    void OnRep_IsDead();

    // Movement ignore list, mirrored to every machine from the server.
    void IgnoreActorWhenMoving(AActor* Actor, bool ShouldIgnore);
    void OnRep_MoveIgnoreActorsReplicated(const TArray<TObjectPtr<AActor>>& OldArray);
    bool IsIgnoringActorWhenMoving(const AActor* Actor) const;

    // Control input of the player (the controller's rotation stands for the control rotation).
    void AddControllerYawInput(float Value);
    void AddControllerPitchInput(float Value);
    FRotator GetControlRotation() const;

    UEnhancedInputComponent* GetPlayerInputComponent() const { return PlayerInputComponent; }
    bool IsColliderShrunk() const { return bColliderShrunk; }

    FRZ_CharacterEvent JumpDelegate;
    FRZ_CharacterEvent ShrinkColliderDelegate;
    FRZ_CharacterEvent UnshrinkColliderDelegate;
    // Raised by the launch of the character's movement.
    FRZ_CharacterLaunched OnCharacterBaseLaunched;
    FRZ_CharacterPostLanded OnPostLanded;
    FRZ_CharacterDeadChanged OnDeadChanged;
    FRZ_CharacterPlayerStateChanged OnPlayerStateChange;
    // IRZ_PlayerStateChangeSource: OnPlayerStateChange.
    FRZ_CharacterPlayerStateChanged& GetOnPlayerStateChange() override { return OnPlayerStateChange; }
    // Raised on the server when the owning client has restarted this character (Server_ClientReady):
    // the ability system component initialises from it.
    FRZ_CharacterEvent OnServerClientReady;

    TObjectPtr<UAbilitySystemComponent> AbilitySystemComponent;
    TObjectPtr<USkeletalMeshComponent> Mesh;
    TObjectPtr<UCharacterPrimaryDataAsset> CharacterDataAsset;
    FVector CharacterHeadOffset = FVector::ZeroVector;
    float Mass = 45.0f;
    TArray<TObjectPtr<AActor>> MoveIgnoreActorsReplicated;
    bool IsDead = false;
    bool HasInitializedStartEquipment = false;
    bool ReplicatedHiddenInGame = false;

    // Counts the client calls to refresh blended meshes this character made (for its owner's view).
    int32 MeshBlendRefreshRequests = 0;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    // The game's ability system component and input component classes, by their names in the game's
    // script package (the engine's classes when the game's are not part of the program).
    static UClass* FindAbilitySystemComponentClass();
    static UClass* FindInputComponentClass();

protected:
    // A character class may choose the class of its ability system component.
    explicit ARZ_CharacterBase(UClass* AbilitySystemComponentClass);

private:
    void InitAbilityActorInfo();
    void RefreshMeshBlendIfRevived(bool bNowDead);
    void ForEachCharacterComponent(TFunctionRef<void(UActorComponent&, class IRZ_CharacterActorComponentInterface&)> Visit);
    void ReleasePlayerInput();

    TObjectPtr<UEnhancedInputComponent> PlayerInputComponent;
    TWeakObjectPtr<APlayerState> LastPlayerState;
    bool bColliderShrunk = false;
    bool bClientRestarted = false;
};
