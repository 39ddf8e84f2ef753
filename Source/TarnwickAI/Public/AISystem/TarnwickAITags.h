#pragma once

#include "CoreMinimal.h"

namespace TarnwickAITags
{
// While a character's ability system counts this tag, neither of its brains runs. It is a content tag
// (Config/DefaultGameplayTags.ini), requested by name; without it nothing holds a brain.
inline const FName BrainStopTagName(TEXT("Status.AI.Brain.Stop"));
}
