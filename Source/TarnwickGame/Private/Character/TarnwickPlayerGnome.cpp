/*
 * Assembles the player's gnome character: a small capsule, components for walking, looking and
 * inventory, and a camera on a spring arm. The constructor creates the parts, and
 * PreInitializeComponents fills in a character data asset if none was chosen.
 */
#include "Character/TarnwickPlayerGnome.h"

#include "Camera/CameraComponent.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/TarnwickCameraComponent.h"
#include "Character/TarnwickInventoryComponent.h"
#include "Character/TarnwickSpringArmComponent.h"
#include "Character/TarnwickWalkComponent.h"
#include "Components/CapsuleComponent.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(ATarnwickPlayerGnome)
    .Property("Walk", &ThisClass::Walk)
    .Property("Look", &ThisClass::Look)
    .Property("Inventory", &ThisClass::Inventory)
    .Property("CameraBoom", &ThisClass::CameraBoom)
    .Property("FollowCamera", &ThisClass::FollowCamera);

const TCHAR* ATarnwickPlayerGnome::DefaultDataAsset = TEXT("/Game/Characters/Gnome/DA_PlayerGnome.DA_PlayerGnome");

ATarnwickPlayerGnome::ATarnwickPlayerGnome()
{
    // A gnome is smaller than the engine's default capsule.
    if (UCapsuleComponent* Capsule = GetCapsuleComponent())
    {
        // Radius and half-height, so the gnome is 50 units wide and 100 units tall.
        Capsule->SetCapsuleSize(25.0f, 50.0f);
    }
    Walk = CreateDefaultSubobject<UTarnwickWalkComponent>(TEXT("WalkComponent"));
    Look = CreateDefaultSubobject<UTarnwickCameraComponent>(TEXT("CameraInputComponent"));
    Inventory = CreateDefaultSubobject<UTarnwickInventoryComponent>(TEXT("InventoryComponent"));
    CameraBoom = CreateDefaultSubobject<UTarnwickSpringArmComponent>(TEXT("CameraBoom"));
    CameraBoom->SetupAttachment(GetCapsuleComponent());
    // The boom turns with the controller's rotation, so looking around swings the camera without
    // having to turn the body.
    CameraBoom->bUsePawnControlRotation = true;
    FollowCamera = CreateDefaultSubobject<UCameraComponent>(TEXT("FollowCamera"));
    // Attached to the socket at the end of the arm, so the camera moves along when the arm's
    // length changes.
    FollowCamera->SetupAttachment(CameraBoom, USpringArmComponent::SocketName);
}

void ATarnwickPlayerGnome::PreInitializeComponents()
{
    // An asset that is already set wins over the default. The load comes before Super so that the
    // parent's work in this phase already sees the asset; if loading fails, the pointer stays
    // null.
    if (!CharacterDataAsset)
    {
        CharacterDataAsset = LoadObject<UCharacterPrimaryDataAsset>(nullptr, DefaultDataAsset);
    }
    Super::PreInitializeComponents();
}
