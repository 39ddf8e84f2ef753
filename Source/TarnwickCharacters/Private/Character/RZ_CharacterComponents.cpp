/*
 * Registers the character component classes for reflection and implements what they share: cached
 * links from a component to its owner, walking input, a counted item inventory and static queries
 * about actors. For walking, SetupInput reads settings from the character's data asset through the
 * function library, binds the input action and then raises a script event; each later Move goes
 * through the cached character, so caching has to succeed before input has an effect. Inventory
 * changes run only where the owner has authority, and the item array is registered as replicated
 * so that other machines receive them.
 */
#include "AbilitySystemComponent.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_ActorComponent.h"
#include "Character/RZ_CharacterActorComponent.h"
#include "Character/RZ_CharacterBase.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "Character/TarnwickInventoryComponent.h"
#include "Character/TarnwickWalkComponent.h"
#include "Components/CapsuleComponent.h"
#include "EnhancedInputComponent.h"
#include "Engine/World.h"
#include "GameFramework/Controller.h"
#include "GameFramework/PlayerController.h"
#include "InputAction.h"
#include "DeveloperSettings/TarnwickTags.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(URZ_ActorComponentInterface);
IMPLEMENT_CLASS(URZ_CharacterActorComponentInterface);

// The event names registered here have to stay identical to the strings passed to
// ProcessEventWithArgs in the Receive functions below, because the events are addressed by name.
IMPLEMENT_CLASS(URZ_ActorComponent)
    .Implements<URZ_ActorComponentInterface, IRZ_ActorComponentInterface>()
    .Event("ReceivePreInitialize", &ThisClass::ReceivePreInitialize_Implementation, FUNC_BlueprintEvent)
    .Event("ReceivePostInitialize", &ThisClass::ReceivePostInitialize_Implementation, FUNC_BlueprintEvent);

IMPLEMENT_CLASS(URZ_CharacterActorComponent)
    .Implements<URZ_CharacterActorComponentInterface, IRZ_CharacterActorComponentInterface>()
    .Event("ReceiveRestart", &ThisClass::ReceiveRestart_Implementation, FUNC_BlueprintEvent)
    .Event("ReceiveSetupInput", &ThisClass::ReceiveSetupInput_Implementation, FUNC_BlueprintEvent, {"EnhancedInputComponent"})
    // What scripts call: the owner and its components, cached.
    .Function("CacheOwnerAsBaseCharacter", &ThisClass::CacheOwnerAsBaseCharacter, FUNC_BlueprintCallable)
    .Function("CacheTarnwickCharacterMovementComponent", &ThisClass::CacheTarnwickCharacterMovementComponent, FUNC_BlueprintCallable)
    .Function("CacheDarerOroriCharacterMovementComponent", &ThisClass::CacheDarerOroriCharacterMovementComponent, FUNC_BlueprintCallable)
    .Function("CacheTarnwickAbilitySystemComponent", &ThisClass::CacheTarnwickAbilitySystemComponent, FUNC_BlueprintCallable)
    .Function("GetAsBaseCharacter", &ThisClass::GetAsBaseCharacter, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetAsCharacterMovementComponent", &ThisClass::GetAsCharacterMovementComponent, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetAsDarerOroriCharacterMovementComponent", &ThisClass::GetAsDarerOroriCharacterMovementComponent, FUNC_BlueprintCallable | FUNC_BlueprintPure);

// These settings are copied one by one in UTarnwickWalkComponent::InitializeFromDataAsset. A new
// setting needs an entry here, one on the walk component and a line in that copy.
IMPLEMENT_CLASS(UWalkComponentDataAsset)
    .Property("InputActionMove", &ThisClass::InputActionMove, CPF_Edit)
    .Property("LowStaminaGE", &ThisClass::LowStaminaGE, CPF_Edit)
    .Property("RunSpeedPercentageAt0Stamina", &ThisClass::RunSpeedPercentageAt0Stamina, CPF_Edit)
    .Property("MoveSpeedTag", &ThisClass::MoveSpeedTag, CPF_Edit);

// DeadTag has no counterpart in the data asset, so loading the asset leaves it alone. The effect
// handle is transient because it refers to runtime state that means nothing once saved.
IMPLEMENT_CLASS(UTarnwickWalkComponent)
    .Property("InputActionMove", &ThisClass::InputActionMove, CPF_Edit)
    .Property("RunSpeedPercentageAt0Stamina", &ThisClass::RunSpeedPercentageAt0Stamina, CPF_Edit)
    .Property("MoveSpeedTag", &ThisClass::MoveSpeedTag, CPF_Edit)
    .Property("DeadTag", &ThisClass::DeadTag, CPF_Edit)
    .Property("LowStaminaGE", &ThisClass::LowStaminaGE, CPF_Edit)
    .Property("LowStaminaEffectHandle", &ThisClass::LowStaminaEffectHandle, CPF_Transient);

// Both fields carry the save flag, as does the array that holds these entries; an entry saved
// without either half could not be restored.
IMPLEMENT_STRUCT(FInventoryItem)
    .Property("ItemAssetId", &ThisStruct::ItemAssetId, CPF_SaveGame)
    .Property("Amount", &ThisStruct::Amount, CPF_SaveGame);

IMPLEMENT_CLASS(UTarnwickInventoryComponent)
    .Property("InventoryItems", &ThisClass::InventoryItems, CPF_SaveGame)
        .Replicated(COND_None, &ThisClass::OnRep_InventoryItems, TEXT("OnRep_InventoryItems"));

IMPLEMENT_CLASS(UTarnwickAttackReceiverComponent);

IMPLEMENT_CLASS(URZ_CharacterFunctionLibrary);

// ---- Component bases.

URZ_ActorComponent::URZ_ActorComponent()
{
    // Ticking is possible but starts switched off, so a component costs nothing per frame until
    // something enables its tick.
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bStartWithTickEnabled = false;
}

void URZ_ActorComponent::ReceivePreInitialize()
{
    ProcessEventWithArgs(this, TEXT("ReceivePreInitialize"));
}

void URZ_ActorComponent::ReceivePostInitialize()
{
    ProcessEventWithArgs(this, TEXT("ReceivePostInitialize"));
}

void URZ_CharacterActorComponent::ReceiveRestart()
{
    ProcessEventWithArgs(this, TEXT("ReceiveRestart"));
}

void URZ_CharacterActorComponent::ReceiveSetupInput(UEnhancedInputComponent* EnhancedInputComponent)
{
    ProcessEventWithArgs(this, TEXT("ReceiveSetupInput"), EnhancedInputComponent);
}

// The class is looked up by its path, which avoids a compile-time dependency on the type.
// FindObject loads nothing: it gives null if the class is not in memory yet, and the component
// lookup then gives null too.
UClass* IRZ_CharacterActorComponentInterface::FindBaseMovementComponentClass()
{
    return FindObject<UClass>(nullptr, TEXT("/Script/TarnwickGame.RZ_BaseCharacterMovementComponent"));
}

UClass* IRZ_CharacterActorComponentInterface::FindGnomeMovementComponentClass()
{
    return FindObject<UClass>(nullptr, TEXT("/Script/TarnwickGame.RZ_DarerOroriCharacterMovementComponent"));
}

namespace
{
// Accepts a null owner or class and answers null, so callers can pass the result of a class lookup
// straight in.
UActorComponent* FindComponentOfClass(const AActor* Owner, UClass* Class)
{
    return Owner && Class ? Owner->FindComponentByClass(TSubclassOf<UActorComponent>(Class)) : nullptr;
}
}

// Refreshes all the links in one go, overwriting what was cached, whereas the Cache functions
// below keep a link that is still valid. Without a valid owner the three component links are not
// touched.
void IRZ_CharacterActorComponentInterface::CacheReferences(UActorComponent* Component)
{
    if (!IsValid(Component) || Component->IsBeingDestroyed())
    {
        UE_LOG(LogTarnwick, Error, TEXT("%s when Initializing from a component, the component was nullptr"),
               TEXT("IRZ_CharacterActorComponentInterface::CacheReferences"));
        return;
    }
    AActor* Owner = Component->GetOwner();
    CachedCharacter = Cast<ARZ_CharacterBase>(Owner);
    if (IsValid(Owner))
    {
        CachedBaseMovementComponent = FindComponentOfClass(Owner, FindBaseMovementComponentClass());
        CachedGnomeMovementComponent = FindComponentOfClass(Owner, FindGnomeMovementComponentClass());
        CachedAbilitySystemComponent = Owner->FindComponentByClass<UAbilitySystemComponent>();
    }
}

// Null until a cache call has succeeded, and null again once the character is destroyed, so check
// the result on every use.
ARZ_CharacterBase* URZ_CharacterActorComponent::GetAsBaseCharacter() const
{
    return CachedCharacter.Get();
}

// Keeps a live link and searches only when there is none. A failed search is not remembered, so
// calling again later can succeed; the three functions below follow the same pattern.
bool URZ_CharacterActorComponent::CacheOwnerAsBaseCharacter()
{
    if (CachedCharacter.IsValid()) return true;
    CachedCharacter = Cast<ARZ_CharacterBase>(GetOwner());
    return CachedCharacter.IsValid();
}

bool URZ_CharacterActorComponent::CacheTarnwickCharacterMovementComponent()
{
    if (CachedBaseMovementComponent.IsValid()) return true;
    CachedBaseMovementComponent = FindComponentOfClass(GetOwner(), FindBaseMovementComponentClass());
    return CachedBaseMovementComponent.IsValid();
}

bool URZ_CharacterActorComponent::CacheDarerOroriCharacterMovementComponent()
{
    if (CachedGnomeMovementComponent.IsValid()) return true;
    CachedGnomeMovementComponent = FindComponentOfClass(GetOwner(), FindGnomeMovementComponentClass());
    return CachedGnomeMovementComponent.IsValid();
}

bool URZ_CharacterActorComponent::CacheTarnwickAbilitySystemComponent()
{
    if (CachedAbilitySystemComponent.IsValid()) return true;
    CachedAbilitySystemComponent = GetOwner() ? GetOwner()->FindComponentByClass<UAbilitySystemComponent>() : nullptr;
    return CachedAbilitySystemComponent.IsValid();
}

// ---- Walk component.

void UTarnwickWalkComponent::InitializeFromDataAsset()
{
    const UWalkComponentDataAsset* Asset = URZ_CharacterFunctionLibrary::GetComponentDataAssetByType<UWalkComponentDataAsset>(GetOwner());
    if (!Asset)
    {
        UE_LOG(LogTarnwick, Error, TEXT("%s No UWalkComponentDataAsset found for %s"), TEXT("UTarnwickWalkComponent::InitializeFromDataAsset"),
               GetOwner() ? *GetOwner()->GetName() : TEXT("None"));
        // The fields keep their current values when no asset is found, and SetupInput carries on
        // with those.
        return;
    }
    InputActionMove = Asset->InputActionMove;
    LowStaminaGE = Asset->LowStaminaGE;
    RunSpeedPercentageAt0Stamina = Asset->RunSpeedPercentageAt0Stamina;
    MoveSpeedTag = Asset->MoveSpeedTag;
}

void UTarnwickWalkComponent::SetupInput(UEnhancedInputComponent* EnhancedInputComponent)
{
    // Has to come before the binding, since the asset supplies InputActionMove.
    InitializeFromDataAsset();
    if (IsValid(EnhancedInputComponent))
    {
        // Makes repeated calls harmless: without it a second setup would stack another binding and
        // one input would move the character twice. It drops every binding made for this object,
        // so bindings added by the script event must come after it.
        EnhancedInputComponent->ClearBindingsForObject(this);
        EnhancedInputComponent->BindAction(InputActionMove, ETriggerEvent::Triggered, this, &UTarnwickWalkComponent::Move);
        EnhancedInputComponent->BindAction(InputActionMove, ETriggerEvent::None, this, &UTarnwickWalkComponent::Move);
    }
    // Raised even when the input component is invalid, so a script handler has to check its
    // argument.
    ReceiveSetupInput(EnhancedInputComponent);
}

// Turns one input value into movement relative to the view. Input is dropped without a cached
// character that has a valid controller, or while a blocking tag is owned.
void UTarnwickWalkComponent::Move(const FInputActionValue& Value)
{
    ARZ_CharacterBase* Character = CachedCharacter.Get();
    if (!Character || !IsValid(Character->GetController()))
    {
        return;
    }
    FGameplayTagContainer OwnedTags;
    Character->GetOwnedGameplayTags(OwnedTags);
    const UTarnwickTags* Tags = UTarnwickTags::Get();
    const FGameplayTag MovementTag = Tags ? Tags->TagAbilities.Movement : FGameplayTag();
    // HasTag also matches child tags, so owning any child of the movement tag or of DeadTag stops
    // movement as well. A tag that is not set blocks nothing.
    if ((MovementTag.IsValid() && OwnedTags.HasTag(MovementTag)) || (DeadTag.IsValid() && OwnedTags.HasTag(DeadTag)))
    {
        return;
    }
    const FVector2D Axes = Value.Get<FVector2D>();
    // Only yaw is used, so looking up or down neither tilts nor shortens the movement. With yaw 90
    // and Axes.Y 0.5, forward (1,0,0) turns into (0,1,0) and the input added is (0,0.5,0).
    const FRotator YawRotation(0.0, Character->GetControlRotation().Yaw, 0.0);
    // The water stream of a swimming gnome bends the direction and scales it; that adjustment
    // comes with the gnome movement component.
    if (Axes.Y != 0.0)
    {
        Character->AddMovementInput(YawRotation.RotateVector(FVector(1.0, 0.0, 0.0)) * Axes.Y, 1.0f);
        // Counts applied axes rather than calls: a diagonal input adds two.
        ++MoveInputsApplied;
    }
    if (Axes.X != 0.0)
    {
        Character->AddMovementInput(YawRotation.RotateVector(FVector(0.0, 1.0, 0.0)) * Axes.X, 1.0f);
        ++MoveInputsApplied;
    }
}

// ---- Item-count inventory.

UTarnwickInventoryComponent::UTarnwickInventoryComponent()
{
    // The array is sent only if the component itself replicates.
    SetIsReplicatedByDefault(true);
}

bool UTarnwickInventoryComponent::HasOwnerAuthority() const
{
    // A component without an owner reports no role, so this is false and the mutating functions do
    // nothing.
    return GetOwnerRole() == ROLE_Authority;
}

// Merges into the first entry with the same id, or appends a new one. Holding 3 and adding 2
// leaves a single entry of 5.
void UTarnwickInventoryComponent::AddInventoryItem(const FPrimaryAssetId& NewItemId, int32 AddedAmount)
{
    if (!HasOwnerAuthority())
    {
        return;
    }
    if (AddedAmount < 1)
    {
        UE_LOG(LogTarnwickInventory, Display, TEXT("Inventory: Tried adding < 1 items"));
        return;
    }
    bool bAdded = false;
    for (FInventoryItem& Item : InventoryItems)
    {
        if (Item.ItemAssetId == NewItemId)
        {
            Item.Amount += AddedAmount;
            bAdded = true;
            break;
        }
    }
    if (!bAdded)
    {
        InventoryItems.Emplace(NewItemId, AddedAmount);
    }
    // In C++ a RepNotify function does not run on the authority by itself, so local listeners are
    // told here.
    InventoryUpdatedDelegate.Broadcast();
}

// Takes the amount from the end of the array and may span several entries. Asking for more than is
// held is not refused; it removes everything of that id.
void UTarnwickInventoryComponent::RemoveInventoryItem(const FPrimaryAssetId& ItemIdToRemove, int32 AmountToRemove)
{
    if (!HasOwnerAuthority())
    {
        return;
    }
    if (AmountToRemove < 1)
    {
        UE_LOG(LogTarnwickInventory, Display, TEXT("Inventory: Tried removing < 1 items"));
        return;
    }
    // With entries of 2 and 3, removing 5 or more ends here. The branch below therefore always
    // leaves at least one item.
    if (GetItemCount(ItemIdToRemove) <= AmountToRemove)
    {
        InventoryItems.RemoveAll([&](const FInventoryItem& Item) { return Item.ItemAssetId == ItemIdToRemove; });
    }
    else
    {
        int32 Remaining = AmountToRemove;
        // Walking backwards keeps the unvisited indices correct after RemoveAt. With entries 4 and
        // 3 and 5 to remove, the 3 goes first, 2 remain to be taken, and the 4 becomes 2.
        for (int32 Index = InventoryItems.Num() - 1; Index >= 0 && Remaining > 0; --Index)
        {
            FInventoryItem& Item = InventoryItems[Index];
            if (Item.ItemAssetId != ItemIdToRemove) continue;
            if (Item.Amount == Remaining)
            {
                InventoryItems.RemoveAt(Index);
                break;
            }
            if (Item.Amount > Remaining)
            {
                Item.Amount -= Remaining;
                break;
            }
            // Must be read before RemoveAt, after which the Item reference no longer refers to
            // this entry.
            Remaining -= Item.Amount;
            InventoryItems.RemoveAt(Index);
        }
    }
    // Also fires when no entry matched, so listeners cannot take it as proof of a change.
    InventoryUpdatedDelegate.Broadcast();
}

void UTarnwickInventoryComponent::RemoveAllItemsOfId(const FPrimaryAssetId& ItemIdToRemove)
{
    if (!HasOwnerAuthority())
    {
        return;
    }
    InventoryItems.RemoveAll([&](const FInventoryItem& Item) { return Item.ItemAssetId == ItemIdToRemove; });
    InventoryUpdatedDelegate.Broadcast();
}

// Sums over all entries, so an id split across several is counted in full; an unknown id gives 0.
int32 UTarnwickInventoryComponent::GetItemCount(const FPrimaryAssetId& ItemId) const
{
    int32 Count = 0;
    for (const FInventoryItem& Item : InventoryItems)
    {
        if (Item.ItemAssetId == ItemId) Count += Item.Amount;
    }
    return Count;
}

// Tests for the presence of an entry and does not look at its amount.
bool UTarnwickInventoryComponent::HasItem(const FPrimaryAssetId& ItemId) const
{
    for (const FInventoryItem& Item : InventoryItems)
    {
        if (Item.ItemAssetId == ItemId) return true;
    }
    return false;
}

UTarnwickAttackReceiverComponent::UTarnwickAttackReceiverComponent()
{
    PrimaryComponentTick.bCanEverTick = false;
}

// ---- Function library.

UCharacterPrimaryDataAsset* URZ_CharacterFunctionLibrary::GetCharacterDataAsset(const AActor* InActor)
{
    const ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(InActor);
    if (!IsValid(Character))
    {
        return nullptr;
    }
    UCharacterPrimaryDataAsset* Asset = Character->GetCharacterDataAsset();
    return IsValid(Asset) ? Asset : nullptr;
}

// Gives an empty tag when there is no asset, so test it with IsValid before comparing.
FGameplayTag URZ_CharacterFunctionLibrary::GetCharacterTag(const AActor* InActor)
{
    const UCharacterPrimaryDataAsset* Asset = GetCharacterDataAsset(InActor);
    return Asset ? Asset->CharacterTag : FGameplayTag();
}

UCharacterComponentDataAsset* URZ_CharacterFunctionLibrary::GetComponentDataAssetByType(const AActor* InActor,
                                                                                       TSubclassOf<UCharacterComponentDataAsset> InType)
{
    const UCharacterPrimaryDataAsset* Asset = GetCharacterDataAsset(InActor);
    return Asset ? Asset->GetDataAssetForComponent(InType) : nullptr;
}

// Moves the root transform straight down the world Z axis by the capsule's half height, keeping
// rotation and scale. A root at Z 100 with a half height of 88 gives feet at 12. An unusable actor
// yields the identity transform.
FTransform URZ_CharacterFunctionLibrary::GetFeetTransform(const AActor* InActor)
{
    const ACharacter* Character = Cast<ACharacter>(InActor);
    if (!IsValid(Character) || Character->IsActorBeingDestroyed() || !Character->GetRootComponent())
    {
        return FTransform();
    }
    FTransform Feet = Character->GetRootComponent()->GetComponentTransform();
    const UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
    if (Capsule)
    {
        FVector Location = Feet.GetLocation();
        Location.Z -= Capsule->GetUnscaledCapsuleHalfHeight();
        Feet.SetLocation(Location);
    }
    return Feet;
}

// Null and actors of other types count as not dead.
bool URZ_CharacterFunctionLibrary::IsDead(const AActor* InActor)
{
    const ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(InActor);
    return Character && Character->GetIsDead();
}

bool URZ_CharacterFunctionLibrary::IsLocallyControlled(const AActor* InActor)
{
    const APawn* Pawn = Cast<APawn>(InActor);
    if (!Pawn)
    {
        return false;
    }
    // Without authority the pawn's own answer is enough. With authority,
    // APawn::IsLocallyControlled would also accept AI-controlled pawns, so the pawn's controller
    // is compared with a local player controller instead.
    if (!Pawn->HasAuthority())
    {
        return Pawn->IsLocallyControlled();
    }
    const UWorld* World = Pawn->GetWorld();
    if (!World)
    {
        return false;
    }
    for (const APlayerController* Controller : World->GetPlayerControllers())
    {
        if (Controller && Controller->IsLocalController())
        {
            return Pawn->GetController() == Controller;
        }
    }
    // Reached when no player controller is local, as on a dedicated server.
    return false;
}

// Restores a saved transform with authority only. An unset optional means there is nothing to
// restore, and the character stays where it is.
void URZ_CharacterFunctionLibrary_ApplySavedPlayerTransform(ARZ_CharacterBase* Character, const TOptional<FTransform>& Transform)
{
    if (IsValid(Character) && Character->HasAuthority() && Transform.IsSet())
    {
        Character->SetActorTransform(Transform.GetValue());
    }
}
