#pragma once

#include "CoreMinimal.h"
#include "Logging/LogMacros.h"

// Problems of the tag dictionary (unknown tags, malformed tag names in configuration) go here.
DECLARE_LOG_CATEGORY_EXTERN(LogGameplayTags, Log, All);
