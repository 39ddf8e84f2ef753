#pragma once

#include "Character/RZ_CharacterActorComponent.h"
#include "CoreMinimal.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityTypes.h"
#include "Delegates/Delegate.h"

class URZ_TovelkAvatarRepresentation;
class URZ_TovelkIdentityRuntimeData;

DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnIdentityRuntimeChanged, URZ_TovelkIdentityRuntimeData*);

// Connects a character to the runtime identity it represents. On the server the identity's avatar
// representation attaches it; on clients the replicated identity is attached once the identity
// library is ready, and a character that requires an identity stays hidden until then.
class URZ_TovelkIdentityComponent : public URZ_CharacterActorComponent
{
    DECLARE_CLASS(URZ_TovelkIdentityComponent, URZ_CharacterActorComponent)

public:
    URZ_TovelkIdentityComponent();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void PostInitialize() override;

    void SetIdentity(const FRZ_TovelkIdentityDescription& InCharacterIdentity) { CharacterIdentity = InCharacterIdentity; }
    URZ_TovelkIdentityRuntimeData* GetIdentityRuntimeData() const;
    URZ_TovelkIdentityRuntimeData* GetAttachedIdentityRuntimeData() const { return GetIdentityRuntimeData(); }
    FRZ_TovelkIdentityDescription GetIdentityDescription() const;
    bool IsIdentityAttached() const;
    // True while the owner waits hidden for its identity (clients).
    bool IsWaitingForIdentity() const { return bHiddenStatePending; }

    // Server: accepts the identity from its avatar representation.
    bool AttachIdentityRuntime(URZ_TovelkIdentityRuntimeData* RuntimeIdentity, URZ_TovelkAvatarRepresentation* Representation);
    // Client: attaches the replicated identity once the library caches it.
    bool TryApplyIdentity();
    void NotifyIdentityAttached();

    void OnIdentityLibraryReady();
    void OnIdentityRuntimeInitialized(URZ_TovelkIdentityRuntimeData* InitializedIdentityRuntime);
    void OnRep_IdentityRuntime(URZ_TovelkIdentityRuntimeData* PreviousIdentityRuntime);
    virtual void ReceiveIdentityUpdated() {}

    FRZ_OnIdentityRuntimeChanged OnIdentityRuntimeChanged;
    bool bRequiresIdentityForSpawn = false;
    FRZ_TovelkIdentityDescription CharacterIdentity;
    TObjectPtr<URZ_TovelkIdentityRuntimeData> IdentityRuntime;
    TObjectPtr<URZ_TovelkAvatarRepresentation> AvatarRepresentation;

private:
    void UnbindFromSubsystem();
    void BindForInitialization();
    void HideUntilIdentity();

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    FDelegateHandle LibraryReadyHandle;
    FDelegateHandle IdentityInitializedHandle;
    bool bSavedHiddenInGame = false;
    bool bHiddenStatePending = false;
};
