#pragma once

#include "CoreMinimal.h"
#include "Customization/RZ_CustomizationTypes.h"
#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityTypes.h"
#include "Data/Characters/Identity/RZ_TovelkAvatarRepresentation.h"
#include "Internationalization/Text.h"
#include "RZ_PersistentReferenceTypes.h"
#include "RZ_ReplicatedObject.h"
#include "RZ_SpawnPointTypes.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class ACharacter;
class ARZ_TovelkIdentityLibraryState;
class UActorComponent;
class URZ_BaseTovelkIdentityData;
class URZ_TovelkIdentityRuntimeData;

DECLARE_MULTICAST_DELEGATE_ThreeParams(FRZ_OnIdentityAvatarChanged, URZ_TovelkIdentityRuntimeData*, AActor*, AActor*);
DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnIdentityBedChanged, URZ_TovelkIdentityRuntimeData*);
DECLARE_MULTICAST_DELEGATE(FRZ_OnIdentityDisplayNameChanged);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FRZ_OnIdentityWorldPlacementChanged, URZ_TovelkIdentityRuntimeData*, ERZ_TovelkWorldPlacement,
                                       ERZ_TovelkWorldPlacement);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FRZ_OnIdentityRepresentationChanged, URZ_TovelkIdentityRuntimeData*, URZ_TovelkAvatarRepresentation*,
                                       URZ_TovelkAvatarRepresentation*);

// One identity at run time: made on the server, owned by the world's identity library state,
// replicated to every client as a sub-object and saved with the world. Every writer acts only
// where the owning library state has authority. An identity may own spawn points.
class URZ_TovelkIdentityRuntimeData : public URZ_SpawnPointOwner
{
    DECLARE_CLASS(URZ_TovelkIdentityRuntimeData, URZ_SpawnPointOwner)

public:
    URZ_TovelkIdentityRuntimeData();

    const FRZ_TovelkIdentityDescription& GetIdentityDescription() const { return IdentityDescription; }
    bool IsPlayerIdentity() const { return IdentityDescription.IdentityType == ERZ_TovelkIdentityType::Player; }
    ERZ_TovelkWorldPlacement GetWorldPlacementState() const;

    bool TrySetDisplayName(const FText& DisplayName);
    // False for a descriptor without type or slots; otherwise stores it and applies it to the
    // current avatar.
    bool TrySetCustomization(const FRZ_CharacterCustomizationDescriptor& Customization);
    // False for None or an event already recorded.
    bool TryRecordPersonalEvent(FName Event);
    const TArray<FName>& GetPersonalFlags() const { return PersonalFlags; }
    // Stores where the current avatar stands (its root's world transform and the level's name),
    // only with authority over that avatar and for a finite transform on a named level.
    void CaptureWorldLocation(AActor* Character);
    TOptional<FRZ_IdentityWorldLocation> GetSavedWorldLocation() const { return SavedWorldLocation.Value; }

    URZ_BaseTovelkIdentityData* GetBaseTovelkIdentityData() const { return BaseTovelkIdentityData.Get(); }
    AActor* GetCurrentAvatar() const { return CurrentAvatar.Get(); }
    void ClearCurrentAvatar(AActor* Avatar);

    // The bed the identity sleeps at (an actor component that is an IRZ_IdentityBed) while its
    // reference resolves; on the server also with the generation recorded when it was set.
    UActorComponent* GetCurrentBedSpawnPoint() const;
    const FRZ_PersistentReference& GetCurrentBedReference() const { return CurrentBedReference; }
    const TOptional<int64>& GetCurrentBedGeneration() const { return CurrentBedGeneration; }
    // Sets both and broadcasts OnCurrentBedChanged when either changed (the identity subsystem).
    void SetCurrentBed(const FRZ_PersistentReference& Reference, int64 Generation);
    void ClearCurrentBed();

    // Avatars (server): a representation that spawns the avatar at SpawnTransform, or one that
    // adopts the player's current pawn. None when refused.
    URZ_TovelkAvatarRepresentation* TryBeginAvatarRepresentation(UObject* Provider, ERZ_TovelkWorldPlacement ExpectedPlacement,
                                                                 const FTransform& SpawnTransform);
    URZ_TovelkAvatarRepresentation* TryBeginExistingAvatarRepresentation(UObject* Provider, ERZ_TovelkWorldPlacement ExpectedPlacement,
                                                                         AActor* Avatar);
    URZ_TovelkAvatarRepresentation* CreateAvatarRepresentation(UObject* Provider, ERZ_TovelkWorldPlacement ExpectedPlacement,
                                                               FRZ_AvatarProviderCallback ProviderCallback);
    URZ_TovelkAvatarRepresentation* GetAvatarRepresentation() const { return ActiveAvatarRepresentation; }
    // Clients: the replicated avatar becomes the current one.
    bool AdoptAvatar(AActor* Character);
    // Releases Representation (without destroying) when it is the active one and Character the current avatar.
    void ReleaseIfCurrentAvatar(URZ_TovelkAvatarRepresentation* Representation, AActor* Character);
    // The placement an avatar provider must expect: Player for a player identity (the provider must
    // then be a player controller), else the stored one.
    bool MatchesExpectedPlacement(const UObject* Provider, ERZ_TovelkWorldPlacement ExpectedPlacement) const;

    // Set by the identity subsystem when it creates or restores the identity (server only).
    void SetIdentityDescription(const FRZ_TovelkIdentityDescription& Description) { IdentityDescription = Description; }
    void SetBaseTovelkIdentityData(URZ_BaseTovelkIdentityData* Data) { BaseTovelkIdentityData = Data; }
    void SetCurrentAvatar(AActor* Avatar);

    void OnRep_IdentityDescription();
    void OnRep_WorldPlacementState(const FRZ_TovelkWorldPlacementState& PreviousPlacementState);
    void OnRep_DisplayName();
    void OnRep_Customization();
    void OnRep_CurrentBed() { OnCurrentBedChanged.Broadcast(this); }

    FRZ_TovelkIdentityDescription IdentityDescription;
    FRZ_TovelkWorldPlacementState WorldPlacementState;
    FText TovelkDisplayName;
    ECharacterGender TovelkGender = ECharacterGender::Male;
    FRZ_CharacterCustomizationDescriptor TovelkCustomization;
    FRZ_OnIdentityAvatarChanged OnAvatarChanged;
    FRZ_OnIdentityBedChanged OnCurrentBedChanged;
    FRZ_OnIdentityDisplayNameChanged OnDisplayNameChanged;
    FRZ_OnIdentityWorldPlacementChanged OnWorldPlacementStateChanged;
    FRZ_OnIdentityRepresentationChanged OnAvatarRepresentationChanged;
    FRZ_IdentitySavedLocation SavedWorldLocation;
    FRZ_PersistentReference CurrentBedReference;
    TArray<FName> PersonalFlags;
    TWeakObjectPtr<URZ_BaseTovelkIdentityData> BaseTovelkIdentityData;
    TWeakObjectPtr<AActor> CurrentAvatar;
    TObjectPtr<URZ_TovelkAvatarRepresentation> ActiveAvatarRepresentation;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

protected:
    bool TrySetCampsiteSystemPlacementState() { return TrySetPlacement(ERZ_TovelkInitialWorldPlacement::CampsiteSystem); }
    bool TrySetNoAvatarPlacementState() { return TrySetPlacement(ERZ_TovelkInitialWorldPlacement::NoAvatar); }

private:
    friend class ARZ_TovelkIdentityLibraryState;
    friend class URZ_TovelkAvatarRepresentation;
    // The current avatar becomes Avatar, wears the identity's look and OnAvatarChanged is broadcast
    // when it changed.
    void TakeAvatar(AActor* Avatar);
    TOptional<int64> CurrentBedGeneration;
    ARZ_TovelkIdentityLibraryState* GetLibraryState() const;
    bool MayWrite() const;
    bool TrySetPlacement(ERZ_TovelkInitialWorldPlacement Target);
};
