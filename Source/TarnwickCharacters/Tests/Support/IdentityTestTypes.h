#pragma once

#include "Character/RZ_CharacterBase.h"
#include "Components/ActorComponent.h"
#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Data/Characters/Identity/RZ_IdentityAvatarSpawner.h"
#include "Data/Characters/Identity/RZ_IdentityBed.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "RZ_PersistentReferenceTypes.h"

class URZ_CharacterCustomizationComponent;
class URZ_TovelkIdentityComponent;

// An avatar character: carries an identity component (and a customization component driving its mesh).
class AIdentityTestAvatar : public ARZ_CharacterBase
{
    DECLARE_CLASS(AIdentityTestAvatar, ARZ_CharacterBase)

public:
    AIdentityTestAvatar();
    void PostInitializeComponents() override;

    TObjectPtr<URZ_TovelkIdentityComponent> Identity;
    TObjectPtr<URZ_CharacterCustomizationComponent> Customization;
};

// The same avatar, but it must never live without its identity.
class AIdentityTestStrictAvatar : public AIdentityTestAvatar
{
    DECLARE_CLASS(AIdentityTestStrictAvatar, AIdentityTestAvatar)

public:
    AIdentityTestStrictAvatar();
};

// Identity data of two gnomes and an authored creature, each its own class as content classes are;
// their avatar is AIdentityTestAvatar. Counts InitializeAvatar calls.
class UIdentityTestFernData : public URZ_BaseTovelkIdentityData
{
    DECLARE_CLASS(UIdentityTestFernData, URZ_BaseTovelkIdentityData)

public:
    UIdentityTestFernData();
    UClass* GetAvatarClass() const override;
    void InitializeAvatar(ARZ_CharacterBase* Avatar) override { ++InitializedAvatars; }
    int32 InitializedAvatars = 0;
    // The avatar is AIdentityTestStrictAvatar while set.
    bool bStrictAvatar = false;
};

class UIdentityTestMossData : public UIdentityTestFernData
{
    DECLARE_CLASS(UIdentityTestMossData, UIdentityTestFernData)

public:
    UIdentityTestMossData();
};

class UIdentityTestGrubData : public UIdentityTestFernData
{
    DECLARE_CLASS(UIdentityTestGrubData, UIdentityTestFernData)

public:
    UIdentityTestGrubData();
};

// A bed: publishes itself under a persistent reference and may be owned by one identity.
class UIdentityTestBed : public UActorComponent, public IRZ_IdentityBed
{
    DECLARE_CLASS(UIdentityTestBed, UActorComponent)

public:
    // Binds and publishes the bed in its world's reference registry.
    bool PublishBed();
    FRZ_PersistentReference GetBedReference() const override { return Reference; }
    URZ_TovelkIdentityRuntimeData* GetBedOwner() const override { return BedOwner.Get(); }
    bool IsAvailableForIdentity() const override;
    bool CanBeUsedByIdentity(const URZ_TovelkIdentityRuntimeData* InIdentity) const override;

    FRZ_PersistentReference Reference;
    FRZ_ReferenceBinding Binding;
    TWeakObjectPtr<URZ_TovelkIdentityRuntimeData> BedOwner;
    int32 Charges = 1;
};

// A spawner that only records: spawns finish when the test says so.
class FIdentityTestRecordingSpawner final : public IRZ_IdentityAvatarSpawner
{
public:
    int32 RequestAvatarSpawn(UObject* WorldContextObject, FRZ_AvatarSpawnRequest&& Request) override;
    void CancelAvatarSpawn(int32 Handle) override { Cancelled.Add(Handle); }

    TArray<FRZ_AvatarSpawnRequest> Requests;
    TArray<int32> Cancelled;
    bool bRefuse = false;
};
