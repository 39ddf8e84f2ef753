#pragma once

#include "CoreMinimal.h"
#include "NativeGameplayTags.h"

namespace TarnwickAITags
{
// While a character's ability system counts this tag, neither of its brains runs.
inline const FName BrainStopTagName(TEXT("Status.AI.Brain.Stop"));
}

UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Status_AI_Brain_Stop);
