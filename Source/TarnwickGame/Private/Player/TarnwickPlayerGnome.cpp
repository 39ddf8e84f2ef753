/*
 * Builds the gnome pawn that a player controls, dresses it and ties it to the player's identity.
 * The constructor makes the components; during initialization a default data asset is filled in
 * and the server applies the default look from a preset. Possession by a player controller then
 * schedules the identity attachment for the next frame, when the controller already has the gnome
 * as its pawn. A registered summary line reports the look and identity of the first controlled
 * gnome in a new world.
 */
#include "Player/TarnwickPlayerGnome.h"

#include "Camera/CameraComponent.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/TarnwickCameraComponent.h"
#include "Character/TarnwickInventoryComponent.h"
#include "Character/TarnwickSpringArmComponent.h"
#include "Character/TarnwickWalkComponent.h"
#include "Components/CapsuleComponent.h"
#include "Customization/RZ_CharacterCustomizationComponent.h"
#include "Customization/RZ_CharacterCustomizationCollection.h"
#include "Customization/RZ_CharacterCustomizationPreset.h"
#include "Customization/RZ_CharacterCustomizationSubsystem.h"
#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"
#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "GameFramework/PlayerController.h"
#include "Player/RZ_PlayerIdentityComponent.h"
#include "GameFramework/PlayerState.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "System/TarnwickGameplayTags.h"
#include "System/TarnwickSummaryLines.h"
#include "TimerManager.h"
#include "NativeGameplayTags.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(ATarnwickPlayerGnome)
    .Property("Walk", &ThisClass::Walk)
    .Property("Look", &ThisClass::Look)
    .Property("Inventory", &ThisClass::Inventory)
    .Property("CameraBoom", &ThisClass::CameraBoom)
    .Property("FollowCamera", &ThisClass::FollowCamera)
    .Property("Customization", &ThisClass::Customization)
    .Property("Identity", &ThisClass::Identity);

// The character type gnome customization content is filed under.
UE_DEFINE_GAMEPLAY_TAG_STATIC(GnomeCustomizationType, "Character.Gnome");

namespace
{
// The new-world report tells which gnome the first player got.
const FTarnwickSummaryLine GPlayerGnomeLine(TEXT("Game.PlayerGnome"), {{ETarnwickReport::NewWorld, 200}},
                                            [](UWorld* World) { return TEXT("Player gnome: ") + ATarnwickPlayerGnome::DescribeFirstPlayerGnome(World); });
}

// Both defaults are full object paths, package name and then object name, because LoadObject
// resolves them by string. Moving or renaming either asset means changing its path here.
const TCHAR* ATarnwickPlayerGnome::DefaultDataAsset = TEXT("/Game/Characters/Gnome/DA_PlayerGnome.DA_PlayerGnome");
const TCHAR* ATarnwickPlayerGnome::DefaultCustomizationPreset = TEXT("/Game/Characters/Gnome/Customization/CP_PlayerGnome.CP_PlayerGnome");

ATarnwickPlayerGnome::ATarnwickPlayerGnome()
{
    // A gnome is smaller than the engine's default capsule.
    if (UCapsuleComponent* Capsule = GetCapsuleComponent())
    {
        // The arguments are radius and half height in engine units, so the capsule is 50 wide and
        // 100 tall, end caps included.
        Capsule->SetCapsuleSize(25.0f, 50.0f);
    }
    Walk = CreateDefaultSubobject<UTarnwickWalkComponent>(TEXT("WalkComponent"));
    Look = CreateDefaultSubobject<UTarnwickCameraComponent>(TEXT("CameraInputComponent"));
    Inventory = CreateDefaultSubobject<UTarnwickInventoryComponent>(TEXT("InventoryComponent"));
    CameraBoom = CreateDefaultSubobject<UTarnwickSpringArmComponent>(TEXT("CameraBoom"));
    CameraBoom->SetupAttachment(GetCapsuleComponent());
    // The boom turns with the controller's view rotation and carries the camera around the gnome,
    // so looking around need not turn the body.
    CameraBoom->bUsePawnControlRotation = true;
    FollowCamera = CreateDefaultSubobject<UCameraComponent>(TEXT("FollowCamera"));
    // Attaching to the spring arm's end socket keeps the camera at the far end of the boom, also
    // when the arm shortens; attached without the socket it would sit at the boom's origin.
    FollowCamera->SetupAttachment(CameraBoom, USpringArmComponent::SocketName);
    Customization = CreateDefaultSubobject<URZ_CharacterCustomizationComponent>(TEXT("CustomizationComponent"));
    Identity = CreateDefaultSubobject<URZ_TovelkIdentityComponent>(TEXT("IdentityComponent"));
}

void ATarnwickPlayerGnome::PreInitializeComponents()
{
    // An asset that is already assigned wins; the default only fills a gap. This comes before the
    // parent call so that initialization code running there finds the asset in place.
    if (!CharacterDataAsset)
    {
        CharacterDataAsset = LoadObject<UCharacterPrimaryDataAsset>(nullptr, DefaultDataAsset);
    }
    Super::PreInitializeComponents();
}

void ATarnwickPlayerGnome::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    if (!Customization) return;
    // This step runs on clients as well as on the server, since each machine has its own mesh
    // component to dress. The parent call comes first so that the components are initialized by
    // then.
    Customization->SetMainCustomizationMesh(Mesh);
    // From here on only the server acts: it alone chooses the base look. If the preset cannot be
    // loaded, the gnome keeps whatever look its customization component already has.
    if (!HasAuthority()) return;
    URZ_CharacterCustomizationPreset* Preset = LoadObject<URZ_CharacterCustomizationPreset>(nullptr, DefaultCustomizationPreset);
    if (!Preset) return;
    // The look's collection must be in memory before the component dresses the gnome (character
    // spawning asks for the look's paths first once it spawns gnomes).
    if (URZ_CharacterCustomizationSubsystem* Looks = URZ_CharacterCustomizationSubsystem::Get())
        Looks->GetCustomizationCollection(Preset->CharacterType);
    else
        URZ_CharacterCustomizationCollection::LoadMatchingCollections(Preset->CharacterType);
    Customization->SetBaseCustomizationDescriptorFromPreset(Preset, true);
}

void ATarnwickPlayerGnome::PossessedBy(AController* NewController)
{
    Super::PossessedBy(NewController);
    // The controller takes the gnome as its pawn after this call: the identity follows next frame.
    if (HasAuthority() && Cast<APlayerController>(NewController) && GetWorld())
    {
        GetWorld()->GetTimerManager().SetTimerForNextTick(this, &ATarnwickPlayerGnome::AttachPlayerIdentity);
    }
}

void ATarnwickPlayerGnome::AttachPlayerIdentity()
{
    // The controller's identity component binds the identity (it is added here while content does
    // not place it); the library is finalized here until the world's creation does it.
    APlayerController* Player = Cast<APlayerController>(GetController());
    // A frame has passed since possession, so everything is checked again: the gnome may have lost
    // its controller, or the player may have taken another pawn. In either case nothing is
    // attached.
    if (!Player || Player->GetPawn() != this || !HasAuthority()) return;
    // An identity library that is already ready is left alone, so later possessions do not
    // finalize it again. The finalizing has to come before the attachment refresh below, which
    // binds an identity.
    if (URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(this); Identities && !Identities->IsReady())
    {
        Identities->FinalizeIdentityLibrary();
    }
    URZ_PlayerIdentityComponent::FindOrAddTo(*Player)->RefreshAttachment();
}

// Builds the text for the new-world report from the first valid gnome that has a controller, in
// the iterator's order. Without a world or such a gnome the answer is "no gnome".
FString ATarnwickPlayerGnome::DescribeFirstPlayerGnome(const UWorld* World)
{
    if (!World) return TEXT("no gnome");
    for (TActorIterator<ATarnwickPlayerGnome> It(World); It; ++It)
    {
        const ATarnwickPlayerGnome* Gnome = *It;
        // Gnomes that nobody controls are passed over, so one merely placed in the level does not
        // stand in for the player's.
        if (!IsValid(Gnome) || !Gnome->GetController()) continue;
        // The descriptor is kept in a local because Body, found in it below, is still read when
        // the text is formatted. A gnome without a customization component gets an empty
        // descriptor instead.
        const FRZ_CharacterCustomizationDescriptor Look =
            Gnome->Customization ? Gnome->Customization->CopyFinalCustomizationDescriptor() : FRZ_CharacterCustomizationDescriptor();
        const FRZ_CustomizationSlotDescriptor* Body = Look.FindSlot(TarnwickGameplayTags::Customization_Slot_Body);
        const URZ_TovelkIdentityRuntimeData* PlayerIdentity = Gnome->Identity ? Gnome->Identity->GetIdentityRuntimeData() : nullptr;
        // Each half falls back on its own: a gnome with an identity but no body slot still reports
        // the identity's name after "look none".
        return FString::Printf(TEXT("look %s, identity %s"), Body ? *Body->SlotMesh.ToString() : TEXT("none"),
                               PlayerIdentity ? *PlayerIdentity->GetIdentityDescription().IdentityName.ToString() : TEXT("none"));
    }
    return TEXT("no gnome");
}
