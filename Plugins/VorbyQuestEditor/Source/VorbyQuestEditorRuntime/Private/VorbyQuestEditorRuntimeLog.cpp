/*
 * Holds the single definition of the quest state log category.
 */
#include "VorbyQuestEditorRuntimeLog.h"

DEFINE_LOG_CATEGORY(LogRZQuestStateSubsystem);
