#pragma once

#include "NativeGameplayTags.h"

// Callback categories the quest runtime raises.
namespace QuestTriggerTags
{
// Raised when a quest is finished.
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Triggers_FinishedQuest);
}
