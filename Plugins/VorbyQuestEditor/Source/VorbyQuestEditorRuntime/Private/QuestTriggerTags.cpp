/*
 * Defines the native gameplay tag under which finished quests are announced.
 */
#include "QuestTriggerTags.h"

namespace QuestTriggerTags
{
UE_DEFINE_GAMEPLAY_TAG(Triggers_FinishedQuest, "Triggers.FinishedQuest");
}
