/*
 * Provides the single definition of LogCommonUI that its extern declaration needs.
 */
#include "CommonUILog.h"

DEFINE_LOG_CATEGORY(LogCommonUI);
