/*
 * Defines the gameplay tags that C++ code refers to by variable instead of by string. Each macro
 * creates a native tag object that registers its string with the gameplay tag manager, so the tag
 * exists without an entry in a config file or tag table. Registering a tag also creates its
 * parents: Customization.Slot.Hat brings in Customization.Slot and Customization. The variable
 * name is the string with dots turned into underscores, but the compiler does not check this, so
 * both must be changed together. Assets and configs store the string, so renaming one needs a tag
 * redirect to keep old references working.
 */
#include "System/TarnwickGameplayTags.h"

namespace TarnwickGameplayTags
{
UE_DEFINE_GAMEPLAY_TAG(Ability_ActivateFail_Cost, "Ability.ActivateFail.Cost");
UE_DEFINE_GAMEPLAY_TAG(Gameplay_AbilityInputBlocked, "Gameplay.AbilityInputBlocked");

// The COMMENT form also stores a developer description with the tag; it has no effect on matching.
UE_DEFINE_GAMEPLAY_TAG_COMMENT(ActorBudgetSource_Biome, "ActorBudgetSource.Biome",
                               "Budgets for actor spawning based on biome distribution.");
UE_DEFINE_GAMEPLAY_TAG_COMMENT(ActorBudgetSource_Location, "ActorBudgetSource.Location",
                               "Actor budget source that uses locations as a basis for calculating budget.");

UE_DEFINE_GAMEPLAY_TAG(BehaviorTree_Internal_GameplayAsyncReady, "BehaviorTree.Internal.GameplayAsyncReady");

// Any is a sibling of Female and Male, not their parent, so tag matching does not make Female
// match it. Code that wants Any to accept either has to test for it explicitly.
UE_DEFINE_GAMEPLAY_TAG(Customization_Gender_Any, "Customization.Gender.Any");
UE_DEFINE_GAMEPLAY_TAG(Customization_Gender_Female, "Customization.Gender.Female");
UE_DEFINE_GAMEPLAY_TAG(Customization_Gender_Male, "Customization.Gender.Male");
// The slots share the parent Customization.Slot, so Hat matches a query for that parent but not
// one for Head.
UE_DEFINE_GAMEPLAY_TAG(Customization_Slot_Accessory, "Customization.Slot.Accessory");
UE_DEFINE_GAMEPLAY_TAG(Customization_Slot_Back, "Customization.Slot.Back");
UE_DEFINE_GAMEPLAY_TAG(Customization_Slot_Body, "Customization.Slot.Body");
UE_DEFINE_GAMEPLAY_TAG(Customization_Slot_ClothingBottom, "Customization.Slot.ClothingBottom");
UE_DEFINE_GAMEPLAY_TAG(Customization_Slot_ClothingTop, "Customization.Slot.ClothingTop");
UE_DEFINE_GAMEPLAY_TAG(Customization_Slot_FacialHair, "Customization.Slot.FacialHair");
UE_DEFINE_GAMEPLAY_TAG(Customization_Slot_Hair, "Customization.Slot.Hair");
UE_DEFINE_GAMEPLAY_TAG(Customization_Slot_Hat, "Customization.Slot.Hat");
UE_DEFINE_GAMEPLAY_TAG(Customization_Slot_Head, "Customization.Slot.Head");
UE_DEFINE_GAMEPLAY_TAG(Customization_Slot_Skin, "Customization.Slot.Skin");
UE_DEFINE_GAMEPLAY_TAG(Customization_Slot_UnderwearBottom, "Customization.Slot.UnderwearBottom");
UE_DEFINE_GAMEPLAY_TAG(Customization_Slot_UnderwearTop, "Customization.Slot.UnderwearTop");

UE_DEFINE_GAMEPLAY_TAG(Platform_Trait_BinauralSettingControlledByOS, "Platform.Trait.BinauralSettingControlledByOS");
UE_DEFINE_GAMEPLAY_TAG(Platform_Trait_NeedsBrightnessAdjustment, "Platform.Trait.NeedsBrightnessAdjustment");
UE_DEFINE_GAMEPLAY_TAG(Platform_Trait_SupportsBackgroundAudio, "Platform.Trait.SupportsBackgroundAudio");
UE_DEFINE_GAMEPLAY_TAG(Platform_Trait_SupportsWindowedMode, "Platform.Trait.SupportsWindowedMode");

// A root tag: it has no dot, hence no parent that a broader query could match.
UE_DEFINE_GAMEPLAY_TAG(Duvude, "Duvude");

UE_DEFINE_GAMEPLAY_TAG(Triggers_DialogueFinished, "Triggers.DialogueFinished");
UE_DEFINE_GAMEPLAY_TAG(Triggers_Gather, "Triggers.Gather");
// One level deeper than the other triggers, so Triggers.Tags comes into being as its parent.
UE_DEFINE_GAMEPLAY_TAG(Triggers_Tags_Granted, "Triggers.Tags.Granted");

UE_DEFINE_GAMEPLAY_TAG(UI_HUD_EquipmentHotbar, "UI.HUD.EquipmentHotbar");
UE_DEFINE_GAMEPLAY_TAG(UI_HUD_Shortcut_Crafting, "UI.HUD.Shortcut.Crafting");
UE_DEFINE_GAMEPLAY_TAG(UI_HUD_Shortcut_FieldGuide, "UI.HUD.Shortcut.FieldGuide");
UE_DEFINE_GAMEPLAY_TAG(UI_HUD_Shortcut_Inventory, "UI.HUD.Shortcut.Inventory");
UE_DEFINE_GAMEPLAY_TAG(UI_HUD_Shortcut_QuestJournal, "UI.HUD.Shortcut.QuestJournal");
// The leaf names repeat those under Shortcut, but the tags are distinct: the two Crafting tags
// meet only at UI.HUD.
UE_DEFINE_GAMEPLAY_TAG(UI_HUD_WidgetSelector_Crafting, "UI.HUD.WidgetSelector.Crafting");
UE_DEFINE_GAMEPLAY_TAG(UI_HUD_WidgetSelector_FieldGuide, "UI.HUD.WidgetSelector.FieldGuide");
UE_DEFINE_GAMEPLAY_TAG(UI_HUD_WidgetSelector_Inventory, "UI.HUD.WidgetSelector.Inventory");
UE_DEFINE_GAMEPLAY_TAG(UI_HUD_WidgetSelector_QuestJournal, "UI.HUD.WidgetSelector.QuestJournal");

UE_DEFINE_GAMEPLAY_TAG(UI_Layer_Modal, "UI.Layer.Modal");

UE_DEFINE_GAMEPLAY_TAG(UI_Map_Pin_FoundGnome, "UI.Map.Pin.FoundGnome");
UE_DEFINE_GAMEPLAY_TAG(UI_Map_Pin_LostRivivOearchArea, "UI.Map.Pin.LostRivivOearchArea");
UE_DEFINE_GAMEPLAY_TAG(UI_Map_Pin_SearchArea, "UI.Map.Pin.SearchArea");
}
