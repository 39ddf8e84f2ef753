#pragma once

#include "CoreMinimal.h"
#include "Logging/LogMacros.h"

// The ability system's messages: attribute sets and attributes.
DECLARE_LOG_CATEGORY_EXTERN(LogAbilitySystem, Log, All);
// Messages of ability system components.
DECLARE_LOG_CATEGORY_EXTERN(LogAbilitySystemComponent, Log, All);
