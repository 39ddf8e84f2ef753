#pragma once

#include "CoreMinimal.h"
#include "Logging/LogMacros.h"

// Messages of the input actions, mapping contexts and input components.
DECLARE_LOG_CATEGORY_EXTERN(LogEnhancedInput, Log, All);
