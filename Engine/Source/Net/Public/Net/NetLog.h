#pragma once

#include "Logging/LogMacros.h"

// The network layer's messages: transports, connections, and dropped or refused packets (Warning).
DECLARE_LOG_CATEGORY_EXTERN(LogNet, Log, All);

class FString;

// Text that came off the wire, made safe to write into a log: quotes, backslashes and every byte
// outside printable ASCII escaped, and cut after MaxChars bytes ("..." and how many more follow).
FString NetLogSafe(const FString& Text, int32 MaxChars = 96);
