/*
 * Defines the log category, which needs exactly one definition in the program.
 */
#include "RZCommonMultiplayerLog.h"

DEFINE_LOG_CATEGORY(LogRZSubsystemBackedByRepActor);
