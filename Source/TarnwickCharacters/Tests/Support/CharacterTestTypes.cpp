/*
 * Gives tests a character that carries a hook recorder beside the walk, camera and inventory
 * components. The recorder's overrides append their names to one shared list, so its order is the
 * order in which the hooks ran, and a hook that runs twice appears twice.
 */
#include "CharacterTestTypes.h"

#include "Character/TarnwickCameraComponent.h"
#include "Character/TarnwickInventoryComponent.h"
#include "Character/TarnwickWalkComponent.h"
#include "GameplayTagsManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCharacterTestAbilitySystem)
    .Implements<UGameplayTagAssetInterface, IGameplayTagAssetInterface>();
IMPLEMENT_CLASS(ACharacterTestGnome)
    .Property("HookComponent", &ThisClass::HookComponent)
    .Property("Walk", &ThisClass::Walk)
    .Property("Camera", &ThisClass::Camera)
    .Property("Inventory", &ThisClass::Inventory);

// The class passed to the base constructor is the one TestAbilities() casts to; with an unrelated
// class there, that cast would give null.
ACharacterTestGnome::ACharacterTestGnome() : ARZ_CharacterBase(UCharacterTestAbilitySystem::StaticClass())
{
    HookComponent = CreateDefaultSubobject<UCharacterTestHookComponent>(TEXT("Hooks"));
    Walk = CreateDefaultSubobject<UTarnwickWalkComponent>(TEXT("Walk"));
    Camera = CreateDefaultSubobject<UTarnwickCameraComponent>(TEXT("Camera"));
    Inventory = CreateDefaultSubobject<UTarnwickInventoryComponent>(TEXT("Inventory"));
}
IMPLEMENT_CLASS(UCharacterTestHookComponent);

void UCharacterTestHookComponent::OnCharacterPrimaryDataAssetSet()
{
    // Sampled before Super runs, so the flag shows the state on entry, not anything the base hook
    // changes.
    bOwnerCachedAtDataAssetSet = CachedCharacter.IsValid();
    Hooks.push_back("DataAssetSet");
    Super::OnCharacterPrimaryDataAssetSet();
}

void UCharacterTestHookComponent::PreInitialize()
{
    bOwnerCachedAtPreInitialize = CachedCharacter.IsValid();
    Hooks.push_back("PreInitialize");
}

void UCharacterTestHookComponent::PostInitialize()
{
    Hooks.push_back("PostInitialize");
}

void UCharacterTestHookComponent::Restart()
{
    Hooks.push_back("Restart");
    Super::Restart();
}

void UCharacterTestHookComponent::SetupInput(UEnhancedInputComponent* EnhancedInputComponent)
{
    Hooks.push_back("SetupInput");
    InputSeen = EnhancedInputComponent;
    Super::SetupInput(EnhancedInputComponent);
}

FGameplayTag CharacterTestTag(const char* Name)
{
    // Registration comes first because a request finds only tags the manager already knows.
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}
