/*
 * Declares LogCommonUI with default verbosity Log and all levels compiled in.
 */
#pragma once

#include "CoreMinimal.h"

DECLARE_LOG_CATEGORY_EXTERN(LogCommonUI, Log, All);
