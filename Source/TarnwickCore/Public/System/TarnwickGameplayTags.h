#pragma once

#include "NativeGameplayTags.h"

// The gameplay tags the game defines in code. They exist in the tag dictionary whatever the
// project's tag tables hold; code reads them through these records, data assets and scripts by
// name. A record converts to its FGameplayTag.
namespace TarnwickGameplayTags
{
// Abilities.
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Ability_ActivateFail_Cost);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Gameplay_AbilityInputBlocked);

// Sources of actor spawn budgets.
UE_DECLARE_GAMEPLAY_TAG_EXTERN(ActorBudgetSource_Biome);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(ActorBudgetSource_Location);

// Behaviour trees.
UE_DECLARE_GAMEPLAY_TAG_EXTERN(BehaviorTree_Internal_GameplayAsyncReady);

// Character customization: genders and slots.
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Customization_Gender_Any);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Customization_Gender_Female);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Customization_Gender_Male);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Customization_Slot_Accessory);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Customization_Slot_Back);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Customization_Slot_Body);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Customization_Slot_ClothingBottom);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Customization_Slot_ClothingTop);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Customization_Slot_FacialHair);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Customization_Slot_Hair);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Customization_Slot_Hat);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Customization_Slot_Head);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Customization_Slot_Skin);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Customization_Slot_UnderwearBottom);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Customization_Slot_UnderwearTop);

// Traits of the platform the game runs on.
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Platform_Trait_BinauralSettingControlledByOS);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Platform_Trait_NeedsBrightnessAdjustment);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Platform_Trait_SupportsBackgroundAudio);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Platform_Trait_SupportsWindowedMode);

// Words of the game's world, read by procedural generation.
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Duvude);

// Callback categories raised by the game module.
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Triggers_DialogueFinished);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Triggers_Gather);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Triggers_Tags_Granted);

// HUD.
UE_DECLARE_GAMEPLAY_TAG_EXTERN(UI_HUD_EquipmentHotbar);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(UI_HUD_Shortcut_Crafting);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(UI_HUD_Shortcut_FieldGuide);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(UI_HUD_Shortcut_Inventory);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(UI_HUD_Shortcut_QuestJournal);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(UI_HUD_WidgetSelector_Crafting);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(UI_HUD_WidgetSelector_FieldGuide);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(UI_HUD_WidgetSelector_Inventory);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(UI_HUD_WidgetSelector_QuestJournal);

// User interface layers.
UE_DECLARE_GAMEPLAY_TAG_EXTERN(UI_Layer_Modal);

// World map pins.
UE_DECLARE_GAMEPLAY_TAG_EXTERN(UI_Map_Pin_FoundGnome);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(UI_Map_Pin_LostRivivOearchArea);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(UI_Map_Pin_SearchArea);
}
