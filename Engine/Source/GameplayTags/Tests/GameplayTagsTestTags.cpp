/*
 * Defines the shared test tags; "Test", "Test.Weapon" and "Test.Weapon.Sword" are left undefined,
 * so here they arise only as parents.
 */
#include "GameplayTagsTestTags.h"

namespace TestTags
{
UE_DEFINE_GAMEPLAY_TAG_COMMENT(Sword_Long, "Test.Weapon.Sword.Long", "Two-handed blades");
UE_DEFINE_GAMEPLAY_TAG(Sword_Short, "Test.Weapon.Sword.Short");
UE_DEFINE_GAMEPLAY_TAG(Bow, "Test.Weapon.Bow");
UE_DEFINE_GAMEPLAY_TAG(Armor, "Test.Armor");
UE_DEFINE_GAMEPLAY_TAG(Armor_Helmet, "Test.Armor.Helmet");
UE_DEFINE_GAMEPLAY_TAG(Solo, "Solo");
}
