#pragma once

#include "Logging/LogMacros.h"

// The network layer's messages: transports, connections, and dropped or refused packets (Warning).
DECLARE_LOG_CATEGORY_EXTERN(LogNet, Log, All);
