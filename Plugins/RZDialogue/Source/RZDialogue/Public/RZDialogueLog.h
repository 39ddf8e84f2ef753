/*
 * Declares two log categories; each needs one DEFINE_LOG_CATEGORY in a source file.
 */
#pragma once

#include "Logging/LogMacros.h"

DECLARE_LOG_CATEGORY_EXTERN(LogRZDialogueInstance, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZDialogueSubsystem, Log, All);
