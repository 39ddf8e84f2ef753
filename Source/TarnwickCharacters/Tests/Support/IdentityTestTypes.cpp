/*
 * Builds the avatars, identity data, bed and spawner that identity tests run against. An identity
 * data object picks the avatar class, and the avatar constructs its own identity and customization
 * components on top of one character asset shared by the whole process. The bed publishes itself
 * in its world's reference registry and counts as available only while the registry still resolves
 * its id to that same publication. The spawner stores requests instead of carrying them out.
 */
#include "IdentityTestTypes.h"

#include "Character/CharacterPrimaryDataAsset.h"
#include "Components/SkeletalMeshComponent.h"
#include "Customization/RZ_CharacterCustomizationComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"
#include "Engine/World.h"
#include "RZ_ReferenceSubsystem.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(AIdentityTestAvatar)
    .Property("Identity", &ThisClass::Identity)
    .Property("Customization", &ThisClass::Customization);
IMPLEMENT_CLASS(AIdentityTestStrictAvatar);
IMPLEMENT_CLASS(UIdentityTestFernData);
IMPLEMENT_CLASS(UIdentityTestMossData);
IMPLEMENT_CLASS(UIdentityTestGrubData);
IMPLEMENT_CLASS(UIdentityTestBed);

namespace
{
UCharacterPrimaryDataAsset* IdentityTestCharacterAsset()
{
    // Made on first use and rooted, so garbage collection cannot take it while the static pointer
    // still refers to it.
    static UCharacterPrimaryDataAsset* Asset = [] {
        UCharacterPrimaryDataAsset* Made = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage(), FName("IdentityTestCharacter"));
        Made->AddToRoot();
        return Made;
    }();
    return Asset;
}
}

AIdentityTestAvatar::AIdentityTestAvatar()
{
    bReplicates = true;
    CharacterDataAsset = IdentityTestCharacterAsset();
    Identity = CreateDefaultSubobject<URZ_TovelkIdentityComponent>(TEXT("Identity"));
    Customization = CreateDefaultSubobject<URZ_CharacterCustomizationComponent>(TEXT("Customization"));
}

void AIdentityTestAvatar::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    if (Customization && Mesh) Customization->SetMainCustomizationMesh(Mesh);
}

AIdentityTestStrictAvatar::AIdentityTestStrictAvatar() { Identity->bRequiresIdentityForSpawn = true; }

UIdentityTestFernData::UIdentityTestFernData()
{
    IdentityName = FName("Fern");
    IdentityType = ERZ_TovelkIdentityType::Gnome;
}

UClass* UIdentityTestFernData::GetAvatarClass() const
{
    // The flag is read on each call, so a test can switch it between spawns of the same data.
    return bStrictAvatar ? AIdentityTestStrictAvatar::StaticClass() : AIdentityTestAvatar::StaticClass();
}

// The identity type stays Gnome, set by the Fern constructor that runs first.
UIdentityTestMossData::UIdentityTestMossData() { IdentityName = FName("Moss"); }

UIdentityTestGrubData::UIdentityTestGrubData()
{
    IdentityName = FName("Grub");
    IdentityType = ERZ_TovelkIdentityType::AuthoredTovelk;
}

bool UIdentityTestBed::PublishBed()
{
    URZ_ReferenceSubsystem* References = URZ_ReferenceSubsystem::Get(this);
    if (!References) return false;
    // Each call takes a fresh id, so publishing again replaces both Reference and Binding.
    Reference.Id = FGuid::NewGuid();
    Binding = References->BeginBinding(this, Reference);
    return References->Publish(Binding);
}

bool UIdentityTestBed::IsAvailableForIdentity() const
{
    const URZ_ReferenceSubsystem* References = URZ_ReferenceSubsystem::Get(this);
    if (!References || Reference.IsEmpty()) return false;
    const FRZ_ReferenceResolution Resolution = References->Resolve(Reference.Id, UActorComponent::StaticClass(), nullptr);
    // Resolving to this object is not enough: the generation must also be the one Binding
    // recorded.
    return Resolution.Object == this && Resolution.Generation == Binding.Generation;
}

bool UIdentityTestBed::CanBeUsedByIdentity(const URZ_TovelkIdentityRuntimeData* InIdentity) const
{
    if (!IsValid(GetOwner()) || GetOwner()->IsActorBeingDestroyed() || Charges == 0 || !IsAvailableForIdentity()) return false;
    // The owner is held weakly, so a bed whose owner is gone is open to other identities again.
    return !BedOwner.IsValid() || BedOwner.Get() == InIdentity;
}

int32 FIdentityTestRecordingSpawner::RequestAvatarSpawn(UObject* WorldContextObject, FRZ_AvatarSpawnRequest&& Request)
{
    if (bRefuse) return -1;
    Requests.Add(MoveTemp(Request));
    // The handle is the count after adding: the first request gets 1 and sits at Requests[0]. A
    // refused one returns -1 and is not recorded.
    return Requests.Num();
}
