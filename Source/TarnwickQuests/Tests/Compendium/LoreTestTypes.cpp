/*
 * Builds lore entries, slots and debug triggers in memory and hands the entries to the asset
 * manager, so tests need no content on disk. A test adds its entries first, spawns a game state
 * whose lore component can load them, then emits a debug callback whose text matches a trigger's
 * expected message. The listener hooks five of the component's delegates and keeps what it hears
 * in one list, so a test can check both counts and order.
 */
#include "LoreTestTypes.h"

#include "Engine/AssetManager.h"
#include "GameplayTagsManager.h"
#include "RZCallbackTags.h"
#include "RZ_CallbackSubsystem.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTestCreatureLore);
IMPLEMENT_CLASS(UTestUnlistedLore);
IMPLEMENT_CLASS(UTestLoreSlot);
// Dynamic delegates call their target by function name, so the handlers that Listen binds have to
// be registered here.
IMPLEMENT_CLASS(UTestLoreListener)
    .Function("OnEntry", &ThisClass::OnEntry, FUNC_None, {"LoreDataAsset", "UnlockedByDefault"})
    .Function("OnSlot", &ThisClass::OnSlot, FUNC_None, {"LoreDataAsset", "UnlockedByDefault"})
    .Function("OnEntriesChanged", &ThisClass::OnEntriesChanged)
    .Function("OnSlotsChanged", &ThisClass::OnSlotsChanged)
    .Function("OnFirstTimeChanged", &ThisClass::OnFirstTimeChanged);
IMPLEMENT_CLASS(ATestLoreGameState).Property("Lore", &ThisClass::Lore);

ATestLoreGameState::ATestLoreGameState()
{
    Lore = CreateDefaultSubobject<URZ_LoreComponent>(TEXT("Lore"));
}

void UTestLoreListener::Listen(URZ_LoreComponent* Lore)
{
    Lore->OnLoreEntryUnlocked.AddDynamic(this, &UTestLoreListener::OnEntry);
    Lore->OnLoreEntryChildSlotUnlocked.AddDynamic(this, &UTestLoreListener::OnSlot);
    Lore->OnUnlockedLoreEntriesChanged.AddDynamic(this, &UTestLoreListener::OnEntriesChanged);
    Lore->OnUnlockedAdditionalSlotsChanged.AddDynamic(this, &UTestLoreListener::OnSlotsChanged);
    Lore->OnFirstTimeUnlockedEntriesChanged.AddDynamic(this, &UTestLoreListener::OnFirstTimeChanged);
}

int32 UTestLoreListener::CountOf(const TCHAR* Event) const
{
    int32 Count = 0;
    // Whole strings are compared: "Entry:Lore_Moss" is counted for an unlock of Lore_Moss, while
    // "Entry" alone matches nothing.
    for (const FString& Seen : Events) Count += Seen == Event ? 1 : 0;
    return Count;
}

namespace LoreTesting
{
FGameplayTag Tag(const TCHAR* Name)
{
    // The tag is registered first, because requesting an unknown one is an error in Unreal.
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}

namespace
{
URZ_LoreDebugTrigger* MakeTrigger(UObject* Outer, const TCHAR* Message)
{
    // Only a null message means no trigger; an empty string still makes one.
    if (!Message) return nullptr;
    URZ_LoreDebugTrigger* Trigger = NewObject<URZ_LoreDebugTrigger>(Outer);
    Trigger->DebugMessageStringToExpect = Message;
    return Trigger;
}
}

URZ_LoreDataAsset* AddEntryOfClass(UClass* Class, const TCHAR* Name, const TCHAR* TriggerMessage, bool bUnlockedByDefault)
{
    const FString PackageName = FString(TEXT("/Game/LoreTests/")) + Name;
    // Flagged as loaded content, so peers can name it on the network as they name loaded assets.
    UPackage* Package = CreatePackage(*PackageName);
    Package->SetFlags(RF_WasLoaded);
    URZ_LoreDataAsset* Entry = NewObject<URZ_LoreDataAsset>(Package, Class, FName(Name), RF_Public | RF_WasLoaded);
    Entry->Name = FText::FromString(Name);
    Entry->bUnlockedByDefault = bUnlockedByDefault;
    Entry->Trigger = MakeTrigger(Entry, TriggerMessage);
    // The id joins the class's asset type and the object name, as in TestCreature:Lore_Moss, so
    // two entries of one type need different names.
    UAssetManager::Get().AddPrimaryAsset(Entry->GetPrimaryAssetId(), FSoftObjectPath(Entry));
    return Entry;
}

UTestLoreSlot* AddSlot(URZ_LoreDataAsset* Entry, FGameplayTag SlotTag, const TCHAR* TriggerMessage)
{
    UTestLoreSlot* Slot = NewObject<UTestLoreSlot>(Entry);
    Slot->AdditionalSlotTag = SlotTag;
    Slot->Trigger = MakeTrigger(Slot, TriggerMessage);
    Entry->AdditionalSlots.Add(Slot);
    return Slot;
}

void EmitDebug(UWorld* World, APlayerState* Player, const TCHAR* Message)
{
    FRZ_CallbackSubsystemDebugPayloadType Payload;
    Payload.PlayerContext = Player;
    Payload.Message = Message;
    URZ_CallbackSubsystem::Get(World)->EmitCallback(RZCallbackTags::RZ_Callback_DebugCallback, FInstancedStruct::Make(Payload));
}
}
