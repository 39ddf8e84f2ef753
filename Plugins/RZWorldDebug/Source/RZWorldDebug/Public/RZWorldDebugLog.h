#pragma once

#include "CoreMinimal.h"
#include "Logging/LogMacros.h"

// The legend's tracing.
DECLARE_LOG_CATEGORY_EXTERN(LogRZWorldDebugLegend, Log, All);
// The transport's travel feedback.
DECLARE_LOG_CATEGORY_EXTERN(LogRZWorldDebugTravel, Log, All);
