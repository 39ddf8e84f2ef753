/*
 * Defines the log category that the task code writes to.
 */
#include "RZTasksLog.h"

DEFINE_LOG_CATEGORY(LogRZTasks);
