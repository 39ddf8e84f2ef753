/*
 * Defines the log categories that dialogue creation reports its refusals under.
 */
#include "RZDialogueLog.h"

DEFINE_LOG_CATEGORY(LogRZDialogueInstance);
DEFINE_LOG_CATEGORY(LogRZDialogueSubsystem);
