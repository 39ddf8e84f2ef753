#pragma once

#include "CoreMinimal.h"
#include "Logging/LogMacros.h"

// Messages of ability system components.
DECLARE_LOG_CATEGORY_EXTERN(LogAbilitySystemComponent, Log, All);
